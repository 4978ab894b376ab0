#pragma once
// "Clearance Administration": the current clearances with filters by
// decision, kind, year, club or league and a search, the notices of the
// selected one, the archived clearances on request, and the commands to add,
// edit, appeal, delete, archive, unarchive, print and export. It opens the
// internal, inward and outward clearance windows.

#include "members/Clearances.h"
#include "platform/db/DataSet.h"
#include "platform/ui/Form.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QSpinBox;
class QTimer;

namespace pennant::ui {
class DataGrid;
class GridFilterRow;
class RowCommands;
}

namespace pennant::members {

// Opens the clearance window of Kind on clearance ID (a new one when it does
// not exist; AppealOf: the refused clearance it appeals; PlayerID: the member
// it is for) modally; true after OK or Process.
bool ShowClearanceForm(db::Connection &conn, int kind, int id, int appealOf = 0, int playerId = 0);

class TEditClearanceForm : public ui::FormWidget
{
    Q_OBJECT
public:
    explicit TEditClearanceForm(db::Connection &conn, QWidget *parent = nullptr);
    ~TEditClearanceForm() override;

    // Reads the list again with the filters (and the archive when shown).
    void RefreshGrid();
    const ClearanceListFilter &filter() const { return filter_; }
    db::DataSet &list();
    db::DataSet &archive();

    QComboBox *StatusFilter = nullptr, *TypeFilter = nullptr;
    QCheckBox *YearFilter = nullptr, *CheckBoxArchive = nullptr;
    QSpinBox *YearBox = nullptr;
    QLineEdit *SearchBox = nullptr;
    QLabel *LabelClearanceNumber = nullptr, *LabelArchived = nullptr, *LabelClubFilter = nullptr,
           *LabelLeagueFilter = nullptr, *LogLabel = nullptr;
    ui::DataGrid *ClearanceGrid = nullptr, *ArchiveGrid = nullptr, *LogGrid = nullptr;
    ui::GridFilterRow *ClearanceFilters = nullptr;  // the clearance grid's filter row
    QPushButton *btnAdd = nullptr, *btnEdit = nullptr, *btnDelete = nullptr, *btnClose = nullptr, *btnHelp = nullptr;
    QMenu *GridMenu = nullptr;
    QMenu *ArchiveMenu = nullptr;  // the archive grid's pop-up

public slots:
    void AddClick(int appealOf = 0);
    void EditClick();
    void DeleteClick();
    void ArchiveClick();
    void UnarchiveClick();
    void UnarchiveMultipleClick();
    void ShowArchiveClick(bool on);
    void PrintClick();
    // Club filter: 0 none, 1 source, 2 destination, 3 either; asks for the club.
    void ClubFilterClick(int mode);
    // League filter: false none; true asks for the league.
    void LeagueFilterClick(bool on);
    void ExportClick(int format);
    // The archive grid to a file (1 Excel, 2 HTML, 3 CSV) or 6 the clipboard.
    void ExportArchiveClick(int format);

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void statusChanged(int index);
    void typeChanged(int index);
    void yearChanged();
    void search();
    void updateButtons();
    bool onlineRow();  // the current clearance came from online
    ui::RowCommands *rowCommands_ = nullptr;
    void showCount();
    void refreshLog();
    void refreshArchive();
    int currentKind() const;

    db::Connection &conn_;
    db::DataSet log_;
    ClearanceListFilter filter_;
    QTimer *searchTimer_ = nullptr;
    QString lastSearch_;
    bool shownOnce_ = false;
    bool loading_ = false;
    int kind_ = ctInternal;  // the kind last chosen in the type filter
};

} // namespace pennant::members
