#pragma once
// "Ladder Adjustment Administration": the adjustments of one competition or
// of all, with add, edit, delete and a rebuild of the adjusted ladder.
#include "platform/ui/Form.h"

#include <platform/db/DataSet.h>

#include <functional>

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QTableView;

namespace pennant {

namespace db { class Connection; }
namespace ui { class DataSetModel; }
class TStatsModule;

class TEditLaddAdjForm2 : public ui::Form
{
    Q_OBJECT
public:
    TEditLaddAdjForm2(db::Connection &conn, TStatsModule &stats, QWidget *parent = nullptr);
    ~TEditLaddAdjForm2() override;

    // CompFilter: 0 current and archived, 1 current, 2 archived.
    void OpenForCompetition(int compId, int compFilter);
    void OpenLaddAdjQuery();

    void AddClick();
    void EditClick();
    void DeleteClick();
    void RebuildClick();
    void setViewAll(bool on);

    // The adjustment window (competition, team, change allowed, group,
    // round); the program's by default.
    std::function<void(int compId, int teamId, bool allowChange, int groupNo, int roundNo)> openAdjustment;

    QComboBox *compBox() const { return CompBox; }
    QCheckBox *viewAllBox() const { return ViewAll; }
    QTableView *grid() const { return Grid; }
    QString countText() const;
    int chosenCompID() const;

    QPushButton *btnAdd = nullptr;
    QPushButton *btnEdit = nullptr;
    QPushButton *btnDelete = nullptr;
    QPushButton *btnRebuild = nullptr;

    db::DataSet FIBComps;
    db::DataSet FIBLaddAdj;

protected:
    void showEvent(QShowEvent *event) override;
    void done(int result) override;

private:
    void loadComps(int compFilter);
    void chooseComp(int compId);

    db::Connection &conn_;
    TStatsModule &stats_;
    QComboBox *CompBox = nullptr;
    QCheckBox *ViewAll = nullptr;
    QTableView *Grid = nullptr;
    ui::DataSetModel *Model = nullptr;
    QLabel *CountLabel = nullptr;
    bool compsLoaded_ = false;
    bool loading_ = false;
    int rememberedComp_ = 0;
};

// The ladder adjustments (the window of the command LadderAdjustments1Click),
// modal over Parent; on the competition CompId (0: none chosen) among those of
// CompFilter (as OpenForCompetition). The menu's handler opens it; a window
// opening it itself runs it as its command (OpenAsMainCommand,
// core/MainCommand.h).
void OpenLadderAdjustments(db::Connection &conn, TStatsModule &stats, QWidget *parent = nullptr, int compId = 0,
                           int compFilter = 1);

} // namespace pennant
