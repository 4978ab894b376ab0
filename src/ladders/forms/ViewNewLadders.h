#pragma once
// "View Ladders": the standings of one competition after a chosen round, for
// the whole competition or the pools of one stage, with the commands that
// rebuild, correct (move, hide, adjust), annotate, print and analyse them.
#include "ladders/LadderView.h"
#include "platform/ui/Form.h"

#include <platform/db/DataSet.h>

#include <QStringList>
#include <QVariantList>

#include <functional>

class QAction;
class QComboBox;
class QLabel;
class QMenu;
class QPushButton;
class QSpinBox;
class QTableView;
class QToolButton;

namespace pennant {

namespace db { class Connection; }
namespace fixtures { struct InfoText; }
namespace ui { class DataSetModel; }
class TStatsModule;

class TViewNewLadders : public ui::Form
{
    Q_OBJECT
public:
    TViewNewLadders(db::Connection &conn, TStatsModule &stats, QWidget *parent = nullptr);
    ~TViewNewLadders() override;

    int CompID = 0;
    int LadderID = 0;

    // What showing the form does (the first time it is shown). False, after
    // telling the user, when the competition has no played round: the form closes.
    bool OpenLadder();

    // Refreshes the rows for the round (the current team is kept).
    void Refresh(int round);
    // The round as typed: clamped to the stage's rounds, then the rows refreshed.
    void SetRound(int round);
    int Round() const;
    // Chooses a group of the chooser by its key (0 all pools of the first stage).
    void ChooseGroup(int groupKey);
    // "Initial Groups", "Promotional Group 1", "Final Group".
    void ShowStage(TLadderStageKind kind);

    void RebuildClick();
    void BuildAllClick();
    // "Up" or "Down" for the current row.
    void MoveUpDown(const QString &direction);
    void HideClick();
    void AdjustClick();
    void ResultsToDateClick();
    void HeadToHeadClick();
    void NotesClick();
    void ResultEntryClick();
    // 0 with all results, 1 with last round results, 2 without results.
    void PrintClick(int mode);
    void ExportClick(int format);

    // The choice of another competition's ladder row to adopt as an
    // adjustment (PickManyFromSQLList by default): the chosen row's values.
    std::function<QVariantList(const QString &sql, const QString &captions)> pickOtherLadderRow;
    // The ladder adjustment window of a team at a round (LaddAdjForm.h by default).
    std::function<void(int compId, int teamId, int roundNo, int groupNo, bool allowChange)> openLadderAdjustment;
    // The information viewer of the results to date and head to head
    // (ShowInfoText by default).
    std::function<void(const fixtures::InfoText &text)> showInfoText;

    const TLadderStage &stage() const { return Stage; }
    const TLadderComp &comp() const { return Comp; }
    QTableView *grid() const { return Grid; }
    QTableView *gamesGrid() const { return GamesGrid; }
    QSpinBox *roundEdit() const { return SpinEditRound; }
    QComboBox *groupBox() const { return DBLookupComboBoxGroup; }
    QLabel *poolLabel() const { return PoolLabel; }
    QString headerText() const;
    QMenu *popupMenu() const { return PopupMenu; }
    QAction *headToHeadAction() const { return HeadToHeadAction; }
    QToolButton *viewButton() const { return SpeedbuttonView; }
    QAction *initialAction() const { return InitialAction; }
    QAction *promotionalAction() const { return PromotionalAction; }
    QAction *finalAction() const { return FinalAction; }
    // Moves the grid's current row (0-based).
    void setCurrentRow(int row);
    // The ladder select's captions and formulas from the template.
    const QStringList &captions() const { return Captions; }
    const QStringList &formulas() const { return Formulas; }

    QPushButton *btnRebuild = nullptr;
    QPushButton *btnBuildAll = nullptr;
    QToolButton *btnPrint = nullptr;
    QPushButton *ResultsButton = nullptr;
    QPushButton *Notesbutton = nullptr;

    db::DataSet FIBLadders;
    db::DataSet FIBGroups;
    db::DataSet FIBGames;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void loadGroupChooser();
    void groupChooserRule();
    void applyStage(const TLadderStage &stage);
    void setupColumns();
    void openGames();
    int currentTeam() const;
    int currentGroup() const;
    QString currentLadderName() const;

    db::Connection &conn_;
    TStatsModule &stats_;
    TLadderComp Comp;
    TLadderStage Stage;
    QStringList Lines, Formulas, Captions, Formats;
    bool opened_ = false;
    int keptTeam_ = 0; // the team to find again when the rows were closed for a change
    bool loading_ = false;

    QLabel *HeaderLabel = nullptr;
    QLabel *PoolLabel = nullptr;
    QSpinBox *SpinEditRound = nullptr;
    QComboBox *DBLookupComboBoxGroup = nullptr;
    QToolButton *SpeedbuttonView = nullptr;
    QAction *InitialAction = nullptr;
    QAction *PromotionalAction = nullptr;
    QAction *FinalAction = nullptr;
    QTableView *Grid = nullptr;
    QTableView *GamesGrid = nullptr;
    ui::DataSetModel *Model = nullptr;
    QMenu *PopupMenu = nullptr;
    QAction *HeadToHeadAction = nullptr;
};

} // namespace pennant
