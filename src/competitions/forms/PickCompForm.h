#pragma once
// "Pick a Competition": the list through which the daily commands reach their
// competition. The opener sets Mode and Tag (and may set a caption); the mode
// decides which competitions are listed and what "Select" does, the tag the
// caption, the shape buttons and the option menus. The picker stays open
// while the action it started runs, so one competition after another can be
// worked on; "Close" ends it.

#include "competitions/CompetitionPicker.h"
#include "competitions/PickerRebuilds.h"

#include <platform/db/Connection.h>
#include <platform/db/DataSet.h>
#include <platform/ui/DataSetModel.h>
#include <platform/ui/Form.h>

#include <QList>

class QAction;
class QComboBox;
class QGroupBox;
class QLabel;
class QMenu;
class QMenuBar;
class QPushButton;
class QRadioButton;
class QTableView;
class QToolButton;

namespace pennant {
class WaitProgress;
}

namespace pennant::competitions {

class TPickCompForm : public ui::Form
{
    Q_OBJECT
public:
    explicit TPickCompForm(db::Connection &conn, QWidget *parent = nullptr);
    ~TPickCompForm() override;

    // Set by the opener before the form is shown.
    int Mode = 0;
    int Tag = 0;

    // State.
    int CompID = 0;
    bool Busy = false;
    int ListStatus = 1;

    // Closes and reopens the list; moves to CompId unless it is -1.
    void ReopenList(int compId);
    // The where clause of Mode with the filters, then ReopenList(-1).
    void ApplyModeFilter(int mode);
    // The list's current row (a default row when the list is empty).
    TPickerRow CurrentRow() const;
    int RowCount() const;
    // The Comp_IDs listed, in order.
    QList<int> ListedIds() const;
    // Moves the list to the competition; false when it is not listed.
    bool MoveTo(int compId);
    // The rows the user selected (ladder mode), in selection order.
    QList<TPickerRow> SelectedRows() const;

    // The commands.
    void SelectClick();
    void RebuildClick();
    void BuildAllClick();
    void AdjustClick();
    void SetDayFilter(int dayIndex);  // 0 all days, 1..7 Sunday..Saturday
    void SetHistorical(bool historical);
    void SetSeason(int seasonId);     // -1 or 0: no season filter
    void StatisticTypeChanged(int index);
    void CellClicked();

    // The analyses and exports of the pop-up menu (updated for the current list).
    void UpdatePopupMenu();

    // A long rebuild's progress in place of the wait window (tests).
    WaitProgress *ProgressOverride = nullptr;

    QTableView *cxCompGrid = nullptr;
    QComboBox *DBLookupComboSeason = nullptr;
    QRadioButton *rbCurrent = nullptr, *rbHistorical = nullptr;
    QGroupBox *GroupStatisticType = nullptr;
    QRadioButton *rbCompStats = nullptr, *rbRoundStats = nullptr;
    QLabel *LabelRecNum = nullptr, *LabelSelected = nullptr;
    QPushButton *btnSelect = nullptr, *btnClose = nullptr, *btnHelp = nullptr;
    QPushButton *btnRebuild = nullptr, *btnBuildAll = nullptr, *btnAdjust = nullptr;
    QToolButton *btnPrint = nullptr;
    QPushButton *SpeedButtonGrid = nullptr;
    QMenuBar *MainMenu = nullptr;
    QMenu *LadderOptions = nullptr, *StatisticsOptions = nullptr, *FilterByDay = nullptr;
    QAction *IncludeAllRounds = nullptr, *RebuildAlways = nullptr, *UpdateHistory = nullptr, *UpdateCareer = nullptr;
    QList<QAction *> DayItems;  // "All Days", then Sunday..Saturday
    QMenu *PopupMenu = nullptr;
    QAction *SaveAsTemplate = nullptr, *HomeAway = nullptr, *DoubleUpAll = nullptr, *DoubleUpSelected = nullptr,
            *TimeSlot = nullptr, *ExportExcel = nullptr, *ExportCsv = nullptr, *RepairAll = nullptr,
            *RepairSelected = nullptr, *ExportCourtwise = nullptr, *Renumber = nullptr;
    QMenu *PrintMenu = nullptr;

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void reject() override;
    void done(int result) override;

private:
    void SetupForTag();
    void OpenSeasons();
    void UpdateCounts();
    void SetRebuildHints();
    void runGuarded(const std::function<void()> &action, const QString &where);
    void openBracket();
    void printLadders(int resultsKind, bool onePerPage);

    db::Connection &conn_;
    db::DataSet FIBCompQuery;
    ui::DataSetModel *model_ = nullptr;
    TPickFilters filters_;
    bool shown_ = false;
};

} // namespace pennant::competitions
