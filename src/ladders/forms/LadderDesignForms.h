#pragma once
// "Ladder Templates" (the list of ladder templates by sport: new as a copy,
// edit, delete, export as a definition file) and "Ladder Template Designer"
// (one template's columns, sort columns, captions, decimal places, sports and
// the competitions that use it).

#include "fixtures/CompetitionDialogs.h"
#include "fixtures/forms/Pickers.h"
#include "ladders/LadderDesign.h"

#include "platform/ui/Form.h"

#include <platform/db/DataSet.h>

#include <functional>

class QAction;
class QComboBox;
class QLabel;
class QListWidget;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QTableView;

namespace pennant {

namespace db { class Connection; }
namespace ui { class DataSetModel; class FieldBindings; }

class TLadderDesign : public ui::Form
{
    Q_OBJECT
public:
    explicit TLadderDesign(db::Connection &conn, QWidget *parent = nullptr);
    ~TLadderDesign() override;

    // Set by the opener before showing: the template, and 0 new, 1 edit, 2 read only.
    int LadderID = 0;
    int EditMode = 1;

    void FormShow();
    bool isModified() const { return Lists.Modified; }
    const TLadderDesignLists &lists() const { return Lists; }

    // The commands (the selected rows of the lists are what they act on).
    void AddClick();
    void RemoveClick();
    void MoveUsed(int delta);
    void AddSortClick();
    void RemoveSortClick();
    void MoveSort(int delta);
    void SortOrderClick(QChar direction);
    void EditDisplayName();
    void EditDecimalPlaces();
    void QuickAssignClick();
    // The competition list of QuickAssignClick (the pick list by default).
    std::function<TPickListResult(const TPickListRequest &request)> PickCompetition = PickFromList;
    void PreviewClick();
    // Saves and closes; false (the form stays open) when refused or failed.
    bool OKClick();
    // Cancel: asks first when something changed.
    void reject() override;
    void SportAddClick();
    void SportRemoveClick();

    db::DataSet FIBTemplate;
    db::DataSet FIBComps;
    db::DataSet FIBActiveSports;
    db::DataSet FIBInactiveSports;

    ui::FieldBindings *Fields = nullptr;
    QTabWidget *Tabs = nullptr;
    QListWidget *UsedList = nullptr;
    QListWidget *AvailableList = nullptr;
    QListWidget *SortList = nullptr;
    QLabel *FieldDescription = nullptr;
    QPushButton *UsedUp = nullptr;
    QPushButton *UsedDown = nullptr;
    QPushButton *AddButton = nullptr;
    QPushButton *RemoveButton = nullptr;
    QPushButton *AddSortButton = nullptr;
    QPushButton *RemoveSortButton = nullptr;
    QPushButton *SortUp = nullptr;
    QPushButton *SortDown = nullptr;
    QRadioButton *AscButton = nullptr;
    QRadioButton *DescButton = nullptr;
    QComboBox *CompsBox = nullptr;
    QPushButton *QuickAssignButton = nullptr;
    QPushButton *PreviewButton = nullptr;
    QAction *EditDisplayNameAction = nullptr;
    QAction *EditDecimalPlacesAction = nullptr;
    QTableView *ActiveSportsGrid = nullptr;
    QTableView *InactiveSportsGrid = nullptr;
    QPushButton *SportAddButton = nullptr;
    QPushButton *SportRemoveButton = nullptr;
    QPushButton *btnOK = nullptr;
    QPushButton *btnCancel = nullptr;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void showLists(int usedRow, int availableRow, int sortRow);
    void showFieldDescription(int fieldId);
    void usedSelected();
    void sortSelected();
    void openComps(int selectCompId = 0);
    void openSports();
    bool save();

    db::Connection &conn_;
    QString lang_;
    TLadderDesignLists Lists;
    bool shown_ = false;
};

class TLadderTemplates : public ui::Form
{
    Q_OBJECT
public:
    explicit TLadderTemplates(db::Connection &conn, QWidget *parent = nullptr);
    ~TLadderTemplates() override;

    // In: the template selected when the list opens (0: none). Out, once
    // closed: the template selected then (0 when the list is empty).
    int LadderID = 0;

    void FormShow();
    // The sport chosen in "Sport Filter" (-1: all sports), and the list reread.
    void SetSportFilter(int sportId);
    int sportFilter() const;
    void OpenTemplates(int selectLadderId = 0);
    int SelectedLadderID() const;
    QString countText() const;

    void AddClick();
    void EditClick();
    void DeleteClick();
    void ExportClick();

    // The designer window (default: TLadderDesign, modal) for a template in a mode.
    std::function<void(int ladderId, int editMode)> DesignerWindow;

    db::DataSet FIBSports;
    db::DataSet FIBTemplates;
    QComboBox *SportBox = nullptr;
    QTableView *Grid = nullptr;
    QLabel *CountLabel = nullptr;
    QPushButton *btnAdd = nullptr;
    QPushButton *btnEdit = nullptr;
    QPushButton *btnDelete = nullptr;
    QAction *ExportAction = nullptr;

protected:
    void showEvent(QShowEvent *event) override;
    void done(int result) override;

private:
    void select(int ladderId);
    void openDesigner(int ladderId, int editMode);

    db::Connection &conn_;
    QString lang_;
    bool shown_ = false;
};

// The ladder templates (the window of the command LadderDesignClick), modal
// over Parent, on the template LadderId (0: the first); the template chosen
// there when it closes. The menu's handler opens it; a window opening it
// itself runs it as its command (OpenAsMainCommand, core/MainCommand.h).
int OpenLadderTemplates(db::Connection &conn, QWidget *parent = nullptr, int ladderId = 0);

} // namespace pennant
