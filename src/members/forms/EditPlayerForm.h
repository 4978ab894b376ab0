#pragma once
// "Members Administration": the member list of the association. One grid row
// per member (or, in the season view, per current season registration),
// narrowed by the status filter, the season, a view, cell filters, a typed or
// date search, tags, the selected members or a custom where clause, sorted by
// up to three fields; the stored grid and sort order come back at the next
// opening. The list's query, filters and sort are the logic of
// members/MemberList.h; this window holds their state and shows the rows. Its
// searches and filters are TMemberListSearch (MemberListSearch.h), its grid
// and sorting TMemberListGrid (MemberListGrid.h), the commands on the
// selected members TMemberListBulkCommands.

#include "members/MemberFilterBuilder.h"
#include "members/MemberList.h"
#include "members/MemberListReads.h"
#include "members/MemberRecord.h"
#include "platform/db/DataSet.h"
#include "platform/ui/Form.h"

#include <QHash>

#include <functional>
#include <memory>
#include <optional>

class QAction;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QRadioButton;
class QTableView;
class QToolButton;

namespace pennant::db {
class Connection;
}
namespace pennant::ui {
class DataGrid;
class TFetchingQueryModel;
class TFilterHeader;
struct GridPageDesign;
class TFrozenColumns;
class RowCommands;
} // namespace pennant::ui

namespace pennant::members {

class TMemberListBulkCommands;
class TMemberListGrid;
class TMemberListSearch;

class TEditPlayerForm : public ui::Form
{
    Q_OBJECT
    friend class TMemberListBulkCommands;
    friend class TMemberListGrid;
    friend class TMemberListSearch;

public:
    // MatchOfficialMode opens the list as the match-official list (view 3).
    TEditPlayerForm(db::Connection &conn, bool matchOfficialMode, QWidget *parent = nullptr);
    ~TEditPlayerForm() override;

    // What the window asks of other windows; each defaults to the real one.
    // The pick list: the chosen key ("0" when cancelled), Description the chosen row's text.
    std::function<QVariant(const QString &sql, const QString &sortColumn, const QString &captions,
                           QString &description, bool multiSelect)>
        pickFromList;
    // The filter editor: the edited where clause, nothing when cancelled.
    std::function<std::optional<QString>(const QString &queryText, const QString &where)> editFilter;
    // The filter builder on the list's columns: true (and the filter changed) after OK.
    std::function<bool(const QList<TFilterColumn> &columns, TMemberFilter &filter)> editMemberFilters;
    // Opens a member in the Member Details window.
    std::function<void(int memberId)> showMember;
    // The Add Member Wizard on a new member's defaults: true after OK.
    std::function<bool(NewMemberRecord &rec)> addMemberWizard;
    // The Member Details window for a new member with the wizard's record:
    // its modal result (1 saved), NewId the member's id.
    std::function<int(const NewMemberRecord &rec, int &newId)> addMemberDetails;
    // The "Sort by" dialog: true (and the choice changed) after OK.
    std::function<bool(const QStringList &choices, TSortChoice &sortChoice)> editSortOrder;
    // The label printer with the list's select text and where line.
    std::function<void(const QString &selectText, const TBoundSql &where)> showLabels;

    // The first-show steps (the view, the season and view lists, the first
    // refresh), once: run when the window is first shown, or by its opener
    // before it lays the grid out while the window is not on screen yet.
    void FormShow();

    // --- the list
    void RefreshMemberList(const TBoundSql &where, bool focusSearch);
    // Reads the list again with the filters in force (F5, and after other
    // windows changed members, an import among them).
    void RefreshShownMembers();
    void ComposeMemberFilter();
    void SetClubView(bool seasonView);
    void ResetViewAndTagFilters();
    void ViewChosen(int viewId);
    void StatusFilterChosen(int index);
    void SeasonChosen(int seasonId);
    void ClubViewChosen(bool seasonView);
    void InvertClicked(bool on);

    // --- searches and filters (MemberListSearch.h), grid and sort (MemberListGrid.h)
    TMemberListSearch &searches() const { return *search_; }
    TMemberListGrid &listGrid() const { return *grid_; }

    // The named layout of slot 1 to 6 (MemberListLayoutCommands.cpp); any
    // other slot gives the default column set.
    void ApplyLayout(int layoutId);

    // --- layouts, printing, exports and the merge (MemberListLayoutCommands.cpp)
    void SaveLayout(int layoutId, const QString &name, bool announce);
    void SaveLayoutClick(int layoutId);
    void RefreshLayoutCaptions();
    bool HasHiddenColumns() const;
    void HideColumnClick();
    // "Freeze columns to left": the clicked column and those left of it stay in view.
    void FreezeColumnsClick();
    ui::TFrozenColumns *frozenColumns() const { return Frozen; }
    void ShowHiddenColumnsClick();
    void GridModeOverrideClick(bool on);
    // "Grid Edit": the member's own columns typed in the grid, each change
    // saved and committed at once; a refused change is shown and undone.
    void GridEditClick(bool on);
    void PrintMemberReportClick();
    void PrintIdCardsClick();
    void PrintGridClick(int how); // 0 design preview, 1 print preview, 2 print
    void ExportGridClick(int format); // 0 Word document, else ExportGrid's (6 the clipboard)
    void ExportMemberPhotosClick();
    void MergeSelectedMembersClick();
    int CurrentLayoutID = 0;
    // The report preview (file, title, selection formula replacing the report's own).
    std::function<void(const QString &file, const QString &title, const QString &selection)> showReport;
    // The ID-card report: file, then the selection of the chosen members.
    std::function<void(const QString &file, const QString &selection)> showIdCards;
    // The grid print: preview (false) or print with the print dialog (true),
    // on the pages of GridDesign.
    std::function<void(bool print)> printListGrid;
    // How the grid is printed: the page design "Design Preview" edits (its
    // title until one is given: the caption and the filter), kept while the program runs.
    static ui::GridPageDesign &GridDesign();
    QString gridPrintTitle() const;
    // The merge's primary member picked from the two: its id, 0 when cancelled.
    std::function<int(int first, int second)> pickPrimaryMember;

    // --- for the bulk actions
    void CollectSelectedMemberIDs();
    void RefocusSearchBox();
    bool ConfirmMergeNames();
    QStringList SelectedMemberIDs;

    // --- commands
    void AddClick();
    // "Edit" and Enter in the search box: a search still waiting for the
    // typing pause is applied first, then the current member opens.
    void EditClick();
    // A double click or Enter on the grid: the member of the current row.
    void EditRowClick();
    // "Edit Member Season Record" (also a double-click on a season row).
    void EditMemberSeasonClick();
    // The season rows of the current member (single-member view).
    void LoadMemberSeasonRows();
    void MemberLabelsClick();
    void MenuClick();

    // State read by the bulk actions, reports and tests.
    const TMemberFilterState &filters() const { return filters_; }
    TMemberFilterState &filters() { return filters_; }
    TSortFields SortFields;
    int SearchFieldNo = 1;
    int MemberCount = 0;
    bool GridModeActive = false;
    bool GridModeOverride = false;
    int ClickedFieldIndex = -1; // 0-based field position
    QString ClickedFieldName;
    QStringList HiddenFieldList;
    QString MemberSelectList;
    bool seasonView() const { return seasonView_; }
    int currentMemberId() const;
    QString selectText() const; // the query's text as last opened

    // Widgets (named after what they do), for the tests.
    QTableView *grid() const { return Grid; }
    ui::TFilterHeader *filterHeader() const { return Header; }
    ui::DataGrid *seasonGrid() const { return SeasonGrid; }
    db::DataSet &memberSeasonRows() { return seasonRows_; }
    ui::TFetchingQueryModel *model() const { return Model; }
    QComboBox *statusFilter() const { return MemFilter; }
    QComboBox *seasonChooser() const { return SeasonBox; }
    QComboBox *viewChooser() const { return ViewBox; }
    QRadioButton *singleMemberButton() const { return SingleView; }
    QRadioButton *seasonViewButton() const { return SeasonView; }
    QLineEdit *searchBox() const { return SearchEdit; }
    QLabel *searchPrompt() const { return SearchPrompt; }
    QComboBox *searchType() const { return SearchTypeBox; }
    QCheckBox *invertBox() const { return InvertView; }
    QLabel *countLabel() const { return CountLabel; }
    QLabel *selectedLabel() const { return SelectedLabel; }
    QLabel *filterLabel() const { return LabelFilter; }
    QCheckBox *gridEditBox() const { return GridEdit; }
    QLabel *memberEditLabel() const { return LabelMemEdit; }
    QPushButton *addButton() const { return AddButton; }
    QPushButton *editButton() const { return EditButton; }
    QPushButton *deleteButton() const { return DeleteButton; }
    QPushButton *idCardButton() const { return IdCardButton; }
    QPushButton *photoButton() const { return PhotoButton; }
    QMenu *listMenu() const { return ListMenu; }
    // The menu as it opens (enabled states and captions set).
    void PrepareListMenu();
    // The commands on the selected members (status, clubs, tags, delete ...).
    TMemberListBulkCommands &bulkCommands() const { return *bulk_; }
    QAction *menuAction(const QString &name) const;

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void reject() override;
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void firstShow();
    void buildControls();
    void buildListMenu();
    void loadSeasonList();
    void loadViewList();
    void updateCounts();
    void updateSelectedLabel();
    void selectMember(int memberId);
    void openMember(int id);
    // Runs a command that changes the filters or the sort: on failure the
    // message is shown and the filters, the sort and the rows are as they were.
    void runListCommand(const std::function<void()> &command);
    void makeImportFile(const TBoundSql &where);
    void buildLayoutCommands();
    void showMemberBeingEdited();

    db::Connection &conn_;
    std::unique_ptr<TMemberListSearch> search_;
    std::unique_ptr<TMemberListGrid> grid_;
    std::unique_ptr<TMemberListBulkCommands> bulk_;
    bool matchOfficialMode_ = false;
    bool seasonView_ = false;
    bool shown_ = false;
    bool closing_ = false; // inside closeEvent
    TMemberFilterState filters_;
    int lastStatus_ = 0;
    QString lastSelect_, lastOrder_;
    QVariantMap lastParams_;
    QStringList searchEntries_; // captions of the search-field list
    QList<int> entryFields_;    // the field number of each entry
    QHash<int, QString> captions_; // field number -> caption shown
    QHash<int, bool> fieldVisible_; // custom fields with SHOWFIELD false are not
    QList<TMemberListView> views_;

    ui::TFetchingQueryModel *Model = nullptr;
    QTableView *Grid = nullptr;
    ui::TFilterHeader *Header = nullptr;
    db::DataSet seasonRows_;
    ui::DataGrid *SeasonGrid = nullptr;
    QPushButton *AddButton = nullptr, *EditButton = nullptr, *DeleteButton = nullptr, *IdCardButton = nullptr,
                *PhotoButton = nullptr;
    QComboBox *MemFilter = nullptr, *SeasonBox = nullptr, *ViewBox = nullptr, *SearchTypeBox = nullptr;
    QRadioButton *SingleView = nullptr, *SeasonView = nullptr;
    QLabel *SearchPrompt = nullptr, *CountLabel = nullptr, *SelectedLabel = nullptr, *LabelFilter = nullptr,
           *LabelMemEdit = nullptr;
    QLineEdit *SearchEdit = nullptr;
    QDateEdit *StartDate = nullptr, *EndDate = nullptr;
    QToolButton *OperatorButton = nullptr;
    QMenu *TextMenu = nullptr, *NumberMenu = nullptr, *DateMenu = nullptr, *ListMenu = nullptr;
    QCheckBox *InvertView = nullptr, *GridEdit = nullptr;
    QWidget *ViewOptions = nullptr;
    ui::TFrozenColumns *Frozen = nullptr;
    ui::RowCommands *rowCommands_ = nullptr;
    QHash<QString, QAction *> actions_;
};

// Every member list open reads its rows again, each keeping its current
// member (after an import or a clearance changed members).
void RefreshOpenMemberLists();

} // namespace pennant::members
