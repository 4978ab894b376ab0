#pragma once
// "Player Statistics" / "Team Statistics": the season statistics of one
// competition, one column per active statistic; for players the leaders of
// one statistic, the games of the chosen player, and the commands that rebuild
// or remove a player's row.
#include "ladders/StatsViewSQL.h"

#include "platform/ui/Form.h"

#include <platform/db/DataSet.h>

#include <functional>
#include <memory>

class QCheckBox;
class QPrinter;
class QLabel;
class QMenu;
class QSpinBox;
class QTableView;

namespace pennant {

namespace db { class Connection; }
class TStatsModule;
namespace ui { class DataSetModel; }

class TViewStatsForm : public ui::Form
{
    Q_OBJECT
public:
    TViewStatsForm(db::Connection &conn, TStatsModule &stats, QWidget *parent = nullptr);
    ~TViewStatsForm() override;

    // Kind "Player": player statistics; any other text: team statistics.
    void SetStatsKind(int compId, const QString &kind);
    int CompID = -1;
    int SportID = 0;
    int StatsKind = PlayerSeasonStatsKind;

    // The full select of the active statistics (the view shown on opening).
    void BuildStatsSQL();
    // Opens the statistics and lays out the grid.
    void RefreshGrid();
    // The leaders of the filter statistic with the spin edit's N.
    void FilterBy();
    void RemoveFilter();
    // The column right-clicked: chooses (or clears) the filter statistic.
    void ChooseFilterColumn(int column);
    // The pop-up menu as it would open on the current row.
    QMenu *popupMenu();
    void RebuildPlayerStats();
    void RemoveStats();
    // "Edit Stats": the active statistics editor of the view's kind
    // (ladders/StatsViewActions.h), then the select is built again.
    void EditActiveStats();
    // "Player Game Results": the selected player's games in the competition.
    void PlayerGameResults();
    void ExportStats(int format);
    void CopyToClipboard(bool selectionOnly);
    void DesignPrint();
    void PrintPreview();
    void Print();
    QPrinter &printer();

    QTableView *grid() const { return Grid; }
    QTableView *gamesGrid() const { return GamesGrid; }
    QString countText() const;
    QStringList shownCaptions() const;
    int filterStat() const { return FilterStatNo; }
    QString filterCaption() const { return FilterCaption; }
    QSpinBox *topNEdit() const { return TopNEdit; }
    QCheckBox *showEqualBox() const { return ShowEqual; }
    const TStatsViewSQL &current() const { return View; }

    db::DataSet FIBStatsQuery;
    db::DataSet FIBGamesQuery;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void currentRowChanged();
    int selectedPlayer() const;
    int selectedTeam() const;
    QString compName() const;

    db::Connection &conn_;
    TStatsModule &stats_;
    TStatsViewSQL View;
    TStatsViewSQL FullView;
    int FilterStatNo = 0;
    QString FilterCaption;
    bool prepared_ = false;

    QTableView *Grid = nullptr;
    QTableView *GamesGrid = nullptr;
    ui::DataSetModel *Model = nullptr;
    QLabel *CountLabel = nullptr;
    QLabel *FilterLabel = nullptr;
    QSpinBox *TopNEdit = nullptr;
    QCheckBox *ShowEqual = nullptr;
    QMenu *Popup = nullptr;
    std::unique_ptr<QPrinter> Printer;
};

// The active statistics editor of kind Kind of competition CompID
// (ladders/StatsViewActions.h) with a wait window over Parent; its failures
// are shown. True when the editor changed anything.
bool EditActiveStatsShown(TStatsModule &stats, int compId, int sportId, int kind, const QString &compName,
                          QWidget *parent);

} // namespace pennant
