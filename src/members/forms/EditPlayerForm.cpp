/*
 * Shows the members as a filtered, sorted grid with the season rows of the current member below
 * it, and starts the commands that work on them. A choice of view, season, status or inversion
 * changes filters_, ComposeMemberFilter joins its parts into one where clause, and
 * RefreshMemberList builds and runs the query. Searching, grid layout and bulk actions sit in
 * three helper objects that share this form's widgets and state. Changes to the list run through
 * runListCommand, which puts the previous filters, order and query back when one fails. The
 * controls are built in the constructor, but the first query waits until the form is shown.
 */
#include "members/forms/EditPlayerForm.h"

#include "core/CommandWindowRights.h"
#include "members/MemberOuterWindows.h"
#include <QKeyEvent>
#include "core/Language.h"

#include "core/ErrorBox.h"
#include "core/GlobalState.h"
#include "core/SqlHelpers.h"
#include "core/Terminology.h"
#include "core/WorkstationSettings.h"
#include "members/MemberBulkActions.h"
#include "members/MemberDetails.h"
#include "members/MemberServices.h"
#include "members/forms/AddMemberWizardForm.h"
#include "members/forms/LabelPrinter.h"
#include "members/forms/MemberForm.h"
#include "members/forms/MemberListBulkCommands.h"
#include "members/forms/MemberListGrid.h"
#include "members/forms/MemberListSearch.h"
#include "members/forms/MemberFilterBuilderForm.h"
#include "members/forms/SortbyForm.h"
#include "platform/db/Connection.h"
#include "platform/db/Query.h"
#include "platform/db/Statements.h"
#include "platform/db/Transaction.h"
#include "platform/dialogs/Dialogs.h"
#include "core/Rights.h"
#include "members/forms/MemberSeasonForm.h"
#include "platform/sys/MessageText.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/FetchingQueryModel.h"
#include "platform/ui/FilterHeader.h"
#include "platform/ui/RowCommands.h"
#include "reports/forms/ParamExpertForm.h"
#include "reports/forms/ShowInfo.h"
#include "reports/forms/MemberExportGrid.h"
#include "reports/ReportSupport.h"
#include "platform/ui/WaitCursor.h"

#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QSplitter>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

#include <climits>

namespace pennant::members {

namespace {

// How the list's commands show a failure: a refusal, a database error or any
// other failure, its message alone in the error box.
const CommandFailures ListFailures = EveryFailureIn(QString());

} // namespace

// Builds the form without listing members. The helpers and controls depend on each other, so the
// order of the last steps matters: buildControls calls search_ and connects to grid_,
// buildListMenu lets bulk_ add its own entries, and InstallCommands runs once the menu entries
// exist.
TEditPlayerForm::TEditPlayerForm(db::Connection &conn, bool matchOfficialMode, QWidget *parent)
    : ui::Form(parent), conn_(conn), matchOfficialMode_(matchOfficialMode),
      seasonRows_(conn, db::TransactionOptions::readOnlyCommitted())
{
    ui::declareCommand(this, CommandWindowRights(MainCommand::MemberAdminClick));
    seasonRows_.setUpdateMode(db::UpdateMode::ReadOnly);
    seasonRows_.setSelectSql(MemberSeasonRowsSql());
    // No member is current yet, so the season query starts with -1, the same value
    // LoadMemberSeasonRows uses for the season view.
    seasonRows_.setParam(QStringLiteral("PID"), -1);
    setObjectName(QStringLiteral("EditPlayerForm"));
    setWindowTitle(QStringLiteral("Members Administration"));
    // The dialogs are reached through function members, so the code that needs an answer calls a
    // function and does not depend on the window behind it. Each can be replaced on the form after
    // construction.
    pickFromList = [](const QString &sql, const QString &sortColumn, const QString &captions, QString &description,
                      bool multi) {
        return PickFromSQLList(sql, sortColumn, captions, description, {}, true, multi);
    };
    // Gives nullopt when the editor is dismissed, which keeps a cancelled edit apart from a filter
    // text that was emptied and accepted.
    editFilter = [this](const QString &queryText, const QString &where) -> std::optional<QString> {
        TShowInfo editor(this);
        editor.SetUpFilterEditor(queryText, where);
        if (editor.exec() != QDialog::Accepted)
            return std::nullopt;
        return editor.Text();
    };
    // The caller's filter is overwritten on acceptance alone, so cancelling the builder leaves it
    // as it was.
    editMemberFilters = [this](const QList<TFilterColumn> &columns, TMemberFilter &filter) {
        TMemberFilterBuilderForm builder(this);
        builder.OpenFilter(columns, filter);
        if (builder.exec() != QDialog::Accepted)
            return false;
        filter = builder.GetFilter();
        return true;
    };
    showMember = [this](int id) { ShowMemberForm(id, matchOfficialMode_); };
    addMemberWizard = [](NewMemberRecord &rec) { return ShowAddMemberWizard(rec); };
    // newId is filled before the window runs, so it has a value even when the user cancels. The
    // caller must look at the returned result before using it; AddClick takes 1 as saved.
    addMemberDetails = [this](const NewMemberRecord &rec, int &newId) {
        TMemberForm form;
        form.NewMember = rec;
        newId = form.OpenMember(-9999);
        return form.exec();
    };
    editSortOrder = [this](const QStringList &choices, TSortChoice &sortChoice) {
        TSortbyForm dialog(this);
        dialog.OpenSortOrder(choices, sortChoice);
        if (dialog.exec() != QDialog::Accepted)
            return false;
        sortChoice = dialog.GetSortOrder();
        return true;
    };
    showLabels = [this](const QString &select, const TBoundSql &where) {
        TLabelPrinter printer(conn_, this);
        printer.LoadLabels(select, where, 3);
        printer.exec();
    };

    // Creation: the hidden fields of the settings row, and the two never shown.
    RunCommand([&] { HiddenFieldList = db::readOnly(conn_, [](db::Transaction &tr) { return ReadHiddenFieldNames(tr); }); });
    HiddenFieldList << QStringLiteral("PLAYER_ACTIVE") << QStringLiteral("COACH_ACTIVE");
    search_ = std::make_unique<TMemberListSearch>(*this);
    grid_ = std::make_unique<TMemberListGrid>(*this);
    buildControls();
    bulk_ = std::make_unique<TMemberListBulkCommands>(*this);
    buildListMenu();
    bulk_->InstallCommands();
}

TEditPlayerForm::~TEditPlayerForm() = default;

// ------------------------------------------------------------------ controls

void TEditPlayerForm::buildControls()
{
    // Creates the widgets and connects them, then stacks the tool row, the search row, the two
    // grids and the bottom row. Signals that follow user action, such as clicked and activated,
    // are used for the choices, so setting a box or button from code does not start a query.
    auto *tools = new QHBoxLayout;
    auto button = [this, tools](const QString &caption, const QString &name) {
        auto *b = new QPushButton(caption, this);
        b->setObjectName(name);
        tools->addWidget(b);
        return b;
    };
    AddButton = button(QStringLiteral("Add"), QStringLiteral("AddButton"));
    EditButton = button(QStringLiteral("Edit"), QStringLiteral("EditButton"));
    DeleteButton = button(QStringLiteral("Delete"), QStringLiteral("DeleteButton"));
    IdCardButton = button(QStringLiteral("ID cards"), QStringLiteral("IdCardButton"));
    PhotoButton = button(QStringLiteral("Photo"), QStringLiteral("PhotoButton"));
    // Hidden until firstShow has looked at the workstation's camera setting.
    PhotoButton->setVisible(false);
    AddButton->setToolTip(QStringLiteral("Add a new member\nBy default the member is added to the new registration season "
                                         "selected in preferences"));
    EditButton->setToolTip(QStringLiteral("Edit the full details for the selected member"));
    connect(AddButton, &QPushButton::clicked, this, &TEditPlayerForm::AddClick);
    connect(EditButton, &QPushButton::clicked, this, &TEditPlayerForm::EditClick);
    // Delete, ID cards and Photo run the list's bulk and layout commands (connected when those come).

    auto *statusGroup = new QGroupBox(QStringLiteral("Status Filter"), this);
    MemFilter = new QComboBox(statusGroup);
    MemFilter->addItems({QStringLiteral("Record Active"), QStringLiteral("Record Inactive"), QStringLiteral("All Records")});
    (new QHBoxLayout(statusGroup))->addWidget(MemFilter);
    connect(MemFilter, &QComboBox::activated, this, &TEditPlayerForm::StatusFilterChosen);

    auto *seasonGroup = new QGroupBox(QStringLiteral("Filter by Season"), this);
    SeasonBox = new QComboBox(seasonGroup);
    SeasonBox->setMinimumWidth(160);
    (new QHBoxLayout(seasonGroup))->addWidget(SeasonBox);
    connect(SeasonBox, &QComboBox::activated, this, [this](int index) { SeasonChosen(SeasonBox->itemData(index).toInt()); });

    auto *viewGroup = new QGroupBox(QStringLiteral("Season View Options"), this);
    ViewOptions = viewGroup;
    SingleView = new QRadioButton(QStringLiteral("Single Member"), viewGroup);
    SeasonView = new QRadioButton(QStringLiteral("Season View"), viewGroup);
    SingleView->setChecked(true);
    auto *viewLayout = new QHBoxLayout(viewGroup);
    viewLayout->addWidget(SingleView);
    viewLayout->addWidget(SeasonView);
    connect(SingleView, &QRadioButton::clicked, this, [this] { ClubViewChosen(false); });
    connect(SeasonView, &QRadioButton::clicked, this, [this] { ClubViewChosen(true); });

    tools->addSpacing(12);
    tools->addWidget(statusGroup);
    tools->addWidget(seasonGroup);
    tools->addWidget(viewGroup);
    tools->addStretch();

    // The panel is built before the search row is laid out, because that row places SearchPrompt,
    // SearchEdit, the date editors and the operator button, none of which is created here.
    search_->buildPanel();

    ViewBox = new QComboBox(this);
    ViewBox->setObjectName(QStringLiteral("ViewChooser"));
    ViewBox->setMinimumWidth(180);
    connect(ViewBox, &QComboBox::activated, this, [this](int index) { ViewChosen(ViewBox->itemData(index).toInt()); });
    InvertView = new QCheckBox(QStringLiteral("Invert View"), this);
    connect(InvertView, &QCheckBox::clicked, this, &TEditPlayerForm::InvertClicked);

    auto *search = new QHBoxLayout;
    search->addWidget(SearchPrompt);
    search->addWidget(SearchEdit);
    search->addWidget(StartDate);
    search->addWidget(EndDate);
    search->addWidget(SearchTypeBox);
    search->addWidget(OperatorButton);
    search->addSpacing(12);
    search->addWidget(new QLabel(QStringLiteral("View"), this));
    search->addWidget(ViewBox);
    search->addWidget(InvertView);
    search->addStretch();

    Model = new ui::TFetchingQueryModel(conn_, this);
    // The model counts columns from 0 and the field numbers start at 1, hence the added one:
    // column 68 is field 69 and shows T as Yes and any other value as No. The fields not listed
    // return nullopt, which means no replacement text.
    Model->displayHook = [](int column, const QVariant &v) -> std::optional<QString> {
        switch (column + 1) {
        case 26: // MAI
            return MajorAreaText(v.toString());
        case 69: // IS_ACTIVE
            return v.toString() == QLatin1String("T") ? QStringLiteral("Yes") : QStringLiteral("No");
        case 71: // IMAGETYPE
            return v.toInt() > 0 ? QStringLiteral("Yes") : QStringLiteral("No");
        default:
            return std::nullopt;
        }
    };
    Grid = new QTableView(this);
    Grid->setObjectName(QStringLiteral("MemberGrid"));
    Header = new ui::TFilterHeader(Grid);
    // The filter header has to be in place before the settings and connections below, since they
    // go to whatever horizontalHeader() returns at that moment.
    Grid->setHorizontalHeader(Header);
    connect(Header, &ui::TFilterHeader::filterChanged, this, [this] { search_->GridFilterChanged(); });
    // Setting the model gives the view a new selection model, so the connections to
    // selectionModel() further down must come after this line.
    Grid->setModel(Model);
    Grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    Grid->setSelectionMode(QAbstractItemView::ExtendedSelection);
    Grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Grid->horizontalHeader()->setSectionsMovable(true);
    Grid->horizontalHeader()->setSectionsClickable(true);
    Grid->horizontalHeader()->setSortIndicatorShown(true);
    Grid->horizontalHeader()->setContextMenuPolicy(Qt::CustomContextMenu);
    Grid->verticalHeader()->setDefaultSectionSize(22);
    Grid->setContextMenuPolicy(Qt::CustomContextMenu);
    // Lets eventFilter see Enter in the grid before the view handles it.
    Grid->installEventFilter(this);
    connect(Grid->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] { updateSelectedLabel(); });
    // Edit, Delete, ID cards and Photo act on the members shown as current
    // and selected: without a row shown (a filter that leaves none) they wait.
    rowCommands_ = new ui::RowCommands(Grid);
    // The rights are looked up inside the function, so a check made later uses the rights in force
    // then and not those at construction.
    rowCommands_->add(EditButton, [] { return Globals().ClientMemberRights.CanEdit; });
    rowCommands_->add(DeleteButton, [] { return Globals().ClientMemberRights.CanDelete; });
    rowCommands_->add(IdCardButton);
    rowCommands_->add(PhotoButton);
    // A column clicked (a cell or its heading, either button) is the one the column commands act on.
    connect(Grid, &QAbstractItemView::pressed, this, [this](const QModelIndex &i) { grid_->ColumnClicked(i.column()); });
    connect(Grid->horizontalHeader(), &QHeaderView::sectionPressed, this, [this](int c) { grid_->ColumnClicked(c); });
    connect(Grid->horizontalHeader(), &QHeaderView::sectionClicked, grid_.get(), &TMemberListGrid::HeaderClicked);
    connect(Grid, &QTableView::doubleClicked, this, [this] { EditRowClick(); });
    // The clicked column is passed on and the row made current before PrepareListMenu runs,
    // because the captions of the filter and hide entries are made from them. A click below the
    // last row changes neither.
    connect(Grid, &QWidget::customContextMenuRequested, this, [this](const QPoint &at) {
        const QModelIndex index = Grid->indexAt(at);
        if (index.isValid()) {
            grid_->ColumnClicked(index.column());
            // The row clicked becomes current; the selection the menu acts on stays.
            Grid->selectionModel()->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
        }
        PrepareListMenu();
        ListMenu->exec(Grid->viewport()->mapToGlobal(at));
    });
    connect(Grid->horizontalHeader(), &QWidget::customContextMenuRequested, this, [this](const QPoint &at) {
        grid_->ColumnClicked(Grid->horizontalHeader()->logicalIndexAt(at));
        PrepareListMenu();
        ListMenu->exec(Grid->horizontalHeader()->mapToGlobal(at));
    });

    CountLabel = new QLabel(this);
    CountLabel->setObjectName(QStringLiteral("CountLabel"));
    SelectedLabel = new QLabel(this);
    LabelFilter = new QLabel(this);
    LabelMemEdit = new QLabel(this);
    LabelMemEdit->setObjectName(QStringLiteral("LabelMemEdit"));
    GridEdit = new QCheckBox(QStringLiteral("Grid Edit"), this);
    GridEdit->setObjectName(QStringLiteral("GridEdit"));
    connect(GridEdit, &QCheckBox::clicked, this, &TEditPlayerForm::GridEditClick);
    auto *menu = new QPushButton(QStringLiteral("Menu"), this);
    auto *close = new QPushButton(QStringLiteral("Close"), this);
    close->setObjectName(QStringLiteral("btnClose"));
    auto *help = new QPushButton(QStringLiteral("Help"), this);
    connect(menu, &QPushButton::clicked, this, [this, menu] {
        PrepareListMenu();
        ListMenu->exec(menu->mapToGlobal(QPoint(0, menu->height())));
    });
    // Goes through closeEvent, so the layout and the sort order are saved on this path too.
    connect(close, &QPushButton::clicked, this, &QWidget::close);
    connect(help, &QPushButton::clicked, this, [this] { helpRequested(); });
    auto *bottom = new QHBoxLayout;
    bottom->addWidget(CountLabel);
    bottom->addSpacing(12);
    bottom->addWidget(SelectedLabel);
    bottom->addSpacing(12);
    bottom->addWidget(LabelFilter, 1);
    bottom->addWidget(LabelMemEdit);
    bottom->addWidget(GridEdit);
    bottom->addWidget(menu);
    bottom->addWidget(close);
    bottom->addWidget(help);

    // The season rows of the current member, under the list (single-member view).
    SeasonGrid = new ui::DataGrid(seasonRows_,
                                  {{"CLUBNAME", "Club"},
                                   {"SEASONNAME", "Season"},
                                   {"PLAYER", "Player", ui::FieldKind::Check},
                                   {"UMPIRE", "Match Official", ui::FieldKind::Check},
                                   {"COACH", "Coach", ui::FieldKind::Check},
                                   {"MEMBERPACKAGE", "Member Package"},
                                   {"AGEGROUP", "Age Group"},
                                   {"STATUS", "Status"}},
                                  this);
    SeasonGrid->setObjectName(QStringLiteral("GridViewMemberSeasons"));
    // With this policy Qt builds the context menu from the actions added to the grid, so adding
    // the action is all that is needed to show it.
    SeasonGrid->setContextMenuPolicy(Qt::ActionsContextMenu);
    auto *editSeason = new QAction(QStringLiteral("Edit Member Season Record"), SeasonGrid);
    editSeason->setObjectName(QStringLiteral("Edit Member Season Record"));
    SeasonGrid->addAction(editSeason);
    connect(editSeason, &QAction::triggered, this, &TEditPlayerForm::EditMemberSeasonClick);
    connect(SeasonGrid, &ui::DataGrid::rowActivated, this, &TEditPlayerForm::EditMemberSeasonClick);
    // Covers each move of the current row, by mouse, keyboard or code. The grid above and the
    // season rows below are tied together here.
    connect(Grid->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this] {
        LoadMemberSeasonRows();
        showMemberBeingEdited();
    });
    // A click on the row that is already current raises no currentRowChanged, so the member label
    // is brought up to date from the click as well.
    connect(Grid, &QTableView::clicked, this, [this] { showMemberBeingEdited(); });
    auto *split = new QSplitter(Qt::Vertical, this);
    split->addWidget(Grid);
    split->addWidget(SeasonGrid);
    split->setStretchFactor(0, 4);
    split->setStretchFactor(1, 1);
    // Neither grid can be dragged down to nothing, so the user cannot lose one of them by moving
    // the splitter.
    split->setChildrenCollapsible(false);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(tools);
    layout->addLayout(search);
    layout->addWidget(split, 1);
    layout->addLayout(bottom);
    resize(1100, 600);
}

// Fills the popup and the actions_ table together. The caption given at creation becomes the key
// in actions_ and the object name, and it stays the key when PrepareListMenu changes the visible
// text later. Keys must therefore be unique over all submenus.
void TEditPlayerForm::buildListMenu()
{
    ListMenu = new QMenu(this);
    auto add = [this](QMenu *menu, const QString &caption, std::function<void()> run) {
        QAction *a = menu->addAction(caption);
        a->setObjectName(caption);
        actions_.insert(caption, a);
        // The signal's checked flag is dropped here, so the entries can be plain functions without
        // arguments.
        connect(a, &QAction::triggered, this, [run] { run(); });
        return a;
    };
    // Run by the list's bulk and layout commands, which connect these entries when they come.
    const auto byCommands = [] {};
    // The commands of the bulk actions, the layouts, printing and exports come with their own windows.
    bulk_->BuildStatusMenus(ListMenu);
    add(ListMenu, QStringLiteral("Assign to Club"), byCommands);
    add(ListMenu, QStringLiteral("Merge the 2 selected members"), byCommands);
    QMenu *clearance = ListMenu->addMenu(QStringLiteral("Clearance/Transfer Player"));
    for (const char *c : {"Internal ...", "Inward...", "Outward..."})
        add(clearance, QString::fromLatin1(c), byCommands);
    QMenu *tribunal = ListMenu->addMenu(QStringLiteral("Tribunal"));
    tribunal->menuAction()->setObjectName(QStringLiteral("Tribunal"));
    // A submenu does not pass through add, so its action is entered by hand; PrepareListMenu needs
    // it to show or hide the whole submenu.
    actions_.insert(QStringLiteral("Tribunal"), tribunal->menuAction());
    // Needs a current member, the right to add, and access to the tribunal area. A missing one
    // ends the command before any window opens.
    add(tribunal, QStringLiteral("Add Tribunal Appearance"), [this] {
        const int id = currentMemberId();
        if (id <= 0 || !AllowedWrite(NoArea, wkAdd) || !AllowedWrite(raTribunals, wkNone))
            return;
        RunCommand(QStringLiteral("adding a tribunal appearance"), [id] { MemberWindows().addTribunalAppearance(id); });
    });
    add(tribunal, QStringLiteral("Tribunal Report"), [this] {
        if (const int id = currentMemberId(); id > 0)
            RunCommand(QStringLiteral("printing the tribunal report"), [id] { PrintTribunalReport(id); });
    });
    ListMenu->addSeparator();
    add(ListMenu, QStringLiteral("Filter by"), [this] { search_->FilterByClick(); });
    QMenu *dates = ListMenu->addMenu(QStringLiteral("Filter by date"));
    dates->menuAction()->setObjectName(QStringLiteral("FilterByDate"));
    actions_.insert(QStringLiteral("FilterByDate"), dates->menuAction());
    const std::pair<const char *, const char *> dateOps[] = {{"On this date", "="},
                                                             {"Before this date", "<"},
                                                             {"After this date", ">"},
                                                             {"On or After this date", ">="},
                                                             {"On or Before this date", "<="}};
    for (const auto &[caption, op] : dateOps) {
        // Each entry keeps its own copy of the operator, since the loop variable is gone by the
        // time the entry is clicked. The entry for on or after, for example, hands >= to the
        // search.
        const QString o = QString::fromLatin1(op);
        add(dates, QString::fromLatin1(caption), [this, o] { search_->FilterByDateClick(o); });
    }
    QMenu *tags = ListMenu->addMenu(QStringLiteral("Filter by Tag"));
    add(tags, QStringLiteral("Add/Change Filter"), [this] { search_->TagFilterAddClick(); })->setShortcut(QKeySequence(QStringLiteral("Ctrl+F")));
    add(tags, QStringLiteral("Remove Tag Filter"), [this] { search_->TagFilterRemoveClick(); })->setShortcut(QKeySequence(QStringLiteral("Ctrl+R")));
    // The entry is created under another name because Remove Filter is also the key of a top-level
    // entry added below; two entries with one key would leave just the later one in actions_. Only
    // the visible text is made the same.
    actions_.value(QStringLiteral("Remove Tag Filter"))->setText(QStringLiteral("Remove Filter"));
    add(ListMenu, QStringLiteral("Filter by Currently Selected Members"), [this] { search_->FilterBySelectedClick(); });
    add(ListMenu, QStringLiteral("Remove Filter"), [this] { search_->RemoveFilterClick(); });
    add(ListMenu, QStringLiteral("Show/Edit Filter"), [this] { search_->ShowEditFilterClick(); });
    add(ListMenu, QStringLiteral("Add/Edit member filters"), [this] { search_->EditMemberFiltersClick(); });
    ListMenu->addSeparator();
    add(ListMenu, QStringLiteral("Edit Sort Order"), [this] { grid_->EditSortOrderClick(); });
    add(ListMenu, QStringLiteral("Hide this column"), byCommands);
    add(ListMenu, QStringLiteral("Show hidden columns"), byCommands);
    ListMenu->addSeparator();
    add(ListMenu, QStringLiteral("Member Labels"), [this] { MemberLabelsClick(); });
    add(ListMenu, QStringLiteral("Print"), byCommands);
    QMenu *importFile = ListMenu->addMenu(QStringLiteral("Make member import file"));
    // The where clause is read at the click and not when the menu is built, so the file follows
    // the list as it stands then.
    add(importFile, QStringLiteral("With currently displayed members"), [this] { makeImportFile(Globals().CurrentMemberWhere); });
    add(importFile, QStringLiteral("With all Members"), [this] { makeImportFile(TBoundSql(QStringLiteral("where p.Recstatus in (0,1)"))); });
    // The condition 0>1 is true for no row, so the query runs as usual but selects no members.
    add(importFile, QStringLiteral("Make a blank file"), [this] { makeImportFile(TBoundSql(QStringLiteral("where 0>1"))); });
    bulk_->BuildTagMenus(ListMenu);
    buildLayoutCommands();
    // The top-level entries, submenus included, are added to the form as well, so that shortcuts
    // such as Ctrl+F work while the popup is closed. The loop comes last in order to take in the
    // entries of the bulk and layout commands.
    for (QAction *a : ListMenu->actions())
        addAction(a);
}

QAction *TEditPlayerForm::menuAction(const QString &name) const
{
    // An unknown name gives null, so a caller has to use the exact caption under which the entry
    // was added.
    return actions_.value(name);
}

// "Make member import file": the import spreadsheet of the members Where selects.
void TEditPlayerForm::makeImportFile(const TBoundSql &where)
{
    RunCommand([&] {
        ExportMemberImportFile(conn_, where);
    });
}

// ------------------------------------------------------------------ showing

void TEditPlayerForm::showEvent(QShowEvent *event)
{
    ui::Form::showEvent(event);
    FormShow();
}

void TEditPlayerForm::FormShow()
{
    // A form can be shown several times, but the lists are loaded on the first occasion. The flag
    // is set before the work starts, so a failed first load is not repeated by the next show
    // event; F5 or another choice reads the list again.
    if (shown_)
        return;
    shown_ = true;
    RunCommand(ListFailures, [this] { firstShow(); });
}

// Prepares everything RefreshMemberList reads before calling it: the sort fields, the select list
// and joins of the view, the season and view boxes, an empty filter, the operator and the search
// fields. Moving the refresh ahead of one of these would build the query from unset state.
void TEditPlayerForm::firstShow()
{
    ui::WaitCursor wait;
    SortFields = LoadSortOrder(LastChoices().LastMemberOrder);
    SetClubView(false);
    loadSeasonList();
    loadViewList();
    filters_ = TMemberFilterState();
    search_->ResetOperator();
    grid_->fillSearchFields();
    if (matchOfficialMode_) {
        setWindowTitle(ApplyTerminology(QStringLiteral("Match Official Administration")));
        const int at = ViewBox->findData(3);
        // Setting the index from code does not raise activated, so ViewChosen is called directly
        // to apply the view.
        ViewBox->setCurrentIndex(at);
        ViewChosen(3);
    } else {
        // The ordinary list starts on view 1 with no conditions, so the box is just set to match
        // and the refresh gets an empty where clause.
        ViewBox->setCurrentIndex(ViewBox->findData(1));
        runListCommand([this] { RefreshMemberList({}, true); });
    }
    if (SearchEdit->isVisible()) {
        SearchEdit->selectAll();
        SearchEdit->setFocus();
    }
    PhotoButton->setVisible(WorkstationValues().UseWebCamera); // the workstation has a camera
    grid_->ApplyCustomFieldCaptions();
    SearchTypeBox->setCurrentIndex(1);
    search_->SearchTypeChanged(true);
    // Add does not depend on a row and is set from the rights once, while the buttons that act on
    // a row are left to rowCommands_.
    AddButton->setEnabled(Globals().ClientMemberRights.CanAdd);
    rowCommands_->update();
}

// Selects the season used last, or the entry with id -1 when that season is no longer offered. If
// neither is found the box has no current entry, and RefreshMemberList then uses -1 as the season.
void TEditPlayerForm::loadSeasonList()
{
    SeasonBox->clear();
    for (const auto &[id, name] : db::readOnly(conn_, [](db::Transaction &tr) { return ReadSeasonChoices(tr); }))
        SeasonBox->addItem(name, id);
    const int at = SeasonBox->findData(LastChoices().LastMemberSeasonID);
    SeasonBox->setCurrentIndex(at >= 0 ? at : SeasonBox->findData(-1));
}

// Keeps the box and views_ in step: an item carries just the view's id, and ViewChosen finds the
// full record by that id. The terminology is applied to the display name alone, so the stored name
// stays as it was read.
void TEditPlayerForm::loadViewList()
{
    ViewBox->clear();
    views_.clear();
    const auto views = db::readOnly(conn_, [](db::Transaction &tr) {
        return ReadMemberListViews(tr, InterfaceLanguageCode());
    });
    for (TMemberListView v : views) {
        v.displayName = ApplyTerminology(v.displayName);
        views_ << v;
        ViewBox->addItem(v.displayName, v.id);
    }
}





// ------------------------------------------------------------------ the list

void TEditPlayerForm::SetClubView(bool seasonView)
{
    // Switches between one row per member and the season view. The select list and the joins are
    // built from the same flag and have to change together, since the select list relies on the
    // joined tables. No query runs here, so the caller must refresh the list afterwards; until
    // then the model is empty.
    seasonView_ = seasonView;
    Model->clear();
    MemberSelectList = BuildMemberSelectList(seasonView, InterfaceLanguageCode());
    Globals().MemberListJoins = TBoundSql(MemberListJoinsText(seasonView));
    GridEdit->setEnabled(!seasonView);
    SeasonGrid->setVisible(!seasonView);
    // The view buttons are connected to clicked, which setChecked does not raise, so
    // ClubViewChosen is not entered again from here.
    SingleView->setChecked(!seasonView);
    SeasonView->setChecked(seasonView);
}


// Builds and runs the list's query, then brings the grid, the season rows, the buttons and the
// counts in line with the result. The caller's where clause covers the filters; status, season and
// view are added from the boxes and filters_. SortFields must hold at least one entry. A database
// failure is left to the caller, which is why the calls are wrapped in runListCommand or
// RunCommand.
void TEditPlayerForm::RefreshMemberList(const TBoundSql &where, bool focusSearch)
{
    ui::WaitCursor wait;
    TMemberQueryOptions o;
    // The clamp turns an index of -1, a box without a current entry, into 0, the first choice.
    o.status = MemberStatusFilter(std::clamp(MemFilter->currentIndex(), 0, 2));
    o.seasonId = SeasonBox->currentIndex() >= 0 ? SeasonBox->currentData().toInt() : -1;
    o.viewKind = filters_.ViewKind;
    o.seasonView = seasonView_;
    o.customFilter = !filters_.CustomWhere.isEmpty();
    // The search looks in the column the list is sorted by. When that field has no entry among the
    // search fields, both fall back to field 1, and this must happen before the order clause is
    // built so that order and search agree.
    SearchFieldNo = SortFields[0].FieldNo;
    if (grid_->searchFieldEntry() < 0) {
        SortFields[0].FieldNo = 1;
        SearchFieldNo = 1;
    }
    const QString order = BuildOrderByClause(SortFields);
    const TBoundSql full = MemberQueryWhere(where, o);
    const QString select = MemberSelectList + QLatin1Char('\n') + Globals().MemberListJoins.Text + QLatin1Char('\n') + full.Text;
    // Widths, column order and visibility live in the header's state, which is taken before the
    // new query and put back after it, so that a reset of the model does not cost the user the
    // layout.
    const QByteArray header = Grid->horizontalHeader()->saveState();
    // The override asks for all rows whatever their number; otherwise 500 is the limit given to
    // the model.
    Model->setFetchFrom(GridModeOverride ? INT_MAX : 500);
    Model->setQuery(select, order, {}, full.Params);
    // What follows is recorded after setQuery has returned. If the query throws, these members
    // still describe the last one that worked, and runListCommand uses them to bring that list
    // back.
    Globals().CurrentMemberWhere = full;
    lastSelect_ = select;
    lastOrder_ = order;
    lastParams_ = full.Params;
    if (!header.isEmpty())
        Grid->horizontalHeader()->restoreState(header);
    MemberCount = Model->totalRows();
    // Grid mode starts at 500 rows: with 499 members it is off, with 500 it is on, and the
    // override keeps it off at any size.
    GridModeActive = MemberCount > 499 && !GridModeOverride;
    grid_->ApplyGridMode();
    grid_->applyHidingRules();
    grid_->setCaptions();
    search_->applyGridFilterRows();
    Grid->clearSelection();
    // The first row that is not hidden by the filter row gets selected; when none is shown the
    // index is raised to 0.
    if (MemberCount > 0)
        grid_->selectRow(std::max(0, grid_->firstShownRow()));
    LoadMemberSeasonRows();
    // Grid editing needs a row, the right to edit and the single-member view. SetClubView knows
    // just the last of these, so the final state is set here.
    GridEdit->setEnabled(MemberCount > 0 && Globals().ClientMemberRights.CanEdit && !seasonView_);
    rowCommands_->update();
    // Field numbers start at 1 and header sections at 0, so a list sorted by field 3 marks section
    // 2. The restored header state carries the previous sort mark, which is why this comes after
    // restoreState.
    const int sortColumn = SortFields[0].FieldNo - 1;
    Grid->horizontalHeader()->setSortIndicator(sortColumn, SortFields[0].Descending ? Qt::DescendingOrder : Qt::AscendingOrder);
    updateSelectedLabel();
    if (focusSearch)
        SearchEdit->selectAll();
    search_->applyDateDefaults(true);
    search_->UpdateSearchPrompt();
    updateCounts();
}

// In grid mode the header's filter does not enter the count. With 120 rows loaded and 7 of them
// passing the filter, the label says 7; with 3000 rows in grid mode it gives the total of the
// query.
void TEditPlayerForm::updateCounts()
{
    // The rows passing the grid's own filter while it filters, else every row of the query.
    const int n = !GridModeActive && Header->hasFilter() ? grid_->shownRowCount() : MemberCount;
    CountLabel->setText(QString::number(n) + QLatin1Char(' ') +
                        ApplyTerminology(sys::nounFor(n, QStringLiteral("members"))));
}








void TEditPlayerForm::updateSelectedLabel()
{
    const int n = Grid->selectionModel() ? int(Grid->selectionModel()->selectedRows().size()) : 0;
    SelectedLabel->setText(QStringLiteral("%1 selected").arg(n));
}




// Gives 0 when there is no current row, and the callers treat an id of 0 or less as nothing to do.
int TEditPlayerForm::currentMemberId() const
{
    const QModelIndex i = Grid->currentIndex();
    // A row the filter row hides is not current for the commands.
    return i.isValid() && !Grid->isRowHidden(i.row()) ? Model->value(i.row(), QStringLiteral("PLAYER_ID")).toInt() : 0;
}

// Joins the same parts as the running query, with the order clause kept from the last successful
// refresh and not the one the sort fields would give now.
QString TEditPlayerForm::selectText() const
{
    return MemberListSelectText(MemberSelectList, Globals().MemberListJoins.Text, Globals().CurrentMemberWhere.Text,
                                lastOrder_);
}




// Runs a command that may change the filters, the sort order or the invert box, and undoes those
// changes if it fails. The three are copied beforehand, so the command may alter them freely at
// any point. After a failure the last query that worked is run again, because the command may
// already have emptied the model.
void TEditPlayerForm::runListCommand(const std::function<void()> &command)
{
    const TMemberFilterState before = filters_;
    const TSortFields sortBefore = SortFields;
    const bool invertBefore = InvertView->isChecked();
    if (RunCommand(ListFailures, command))
        return;
    // Failed: the filters, order and list as they were before.
    filters_ = before;
    SortFields = sortBefore;
    InvertView->setChecked(invertBefore);
    // The global clause mirrors filters_ and has to go back with it, or other readers would see
    // the filter that failed.
    Globals().MemberListWhere = filters_.MemberListWhere;
    try {
        // An empty text means that no query has succeeded yet, so there is no earlier list to
        // return to.
        if (!lastSelect_.isEmpty()) {
            Model->setQuery(lastSelect_, lastOrder_, {}, lastParams_);
            MemberCount = Model->totalRows();
            grid_->applyHidingRules();
            grid_->setCaptions();
            updateCounts();
        }
    } catch (const std::exception &) {
        // the list stays empty until the next refresh succeeds
    }
}

// Reads the invert box, lets the free function of the same name join the parts of filters_, and
// publishes the result. The qualified name is needed, as the plain one would call this method
// again. It must run after a part of the filter or the box has changed and before the refresh that
// uses it.
void TEditPlayerForm::ComposeMemberFilter()
{
    filters_.Invert = InvertView->isChecked();
    members::ComposeMemberFilter(filters_);
    Globals().MemberListWhere = filters_.MemberListWhere;
}

void TEditPlayerForm::ResetViewAndTagFilters()
{
    members::ResetViewAndTagFilters(filters_);
    // Keeps the box silent while it returns to view 1, the view without a choice of its own that
    // firstShow also starts on.
    const QSignalBlocker block(ViewBox);
    ViewBox->setCurrentIndex(ViewBox->findData(1));
}

// Reads the list again with the filters unchanged; F5, a closed member window and
// RefreshOpenMemberLists come through here. The current id is taken before the refresh, because
// the refresh selects the first shown row. If the member no longer appears, that first row stays
// selected.
void TEditPlayerForm::RefreshShownMembers()
{
    runListCommand([this] {
        // The member current before stays current where the list still shows him.
        const int current = currentMemberId();
        RefreshMemberList(filters_.MemberListWhere, false);
        if (current > 0)
            selectMember(current);
    });
}

void TEditPlayerForm::keyPressEvent(QKeyEvent *event)
{
    // F5 reads the list again (a key its grid and editors leave alone).
    if (event->key() == Qt::Key_F5 && event->modifiers() == Qt::NoModifier) {
        RefreshShownMembers();
        return;
    }
    ui::Form::keyPressEvent(event);
}

void TEditPlayerForm::StatusFilterChosen(int index)
{
    // activated is raised even when the user picks the entry that was already chosen, and this
    // test saves reading the same list again.
    if (index == lastStatus_)
        return;
    lastStatus_ = index;
    runListCommand([this] { RefreshMemberList(filters_.MemberListWhere, true); });
}

// Stores the season as the user's last choice before the list is read, so the choice is kept even
// if the query fails. The typed search is dropped, while the other parts of the filter stay and
// are joined anew.
void TEditPlayerForm::SeasonChosen(int seasonId)
{
    LastChoices().LastMemberSeasonID = seasonId;
    SaveLastChoice(QStringLiteral("Last Member Season"), QString::number(seasonId), QStringLiteral("I"));
    runListCommand([this] {
        filters_.SearchWhere.clear();
        ComposeMemberFilter();
        RefreshMemberList(filters_.MemberListWhere, true);
    });
}

void TEditPlayerForm::ClubViewChosen(bool seasonView)
{
    // The new select list and joins are set first, then the view and tag filters are cleared, and
    // the refresh starts with an empty where clause.
    runListCommand([this, seasonView] {
        SetClubView(seasonView);
        ResetViewAndTagFilters();
        RefreshMemberList({}, true);
    });
}

void TEditPlayerForm::InvertClicked(bool)
{
    // The box already has its new state when clicked arrives, so composing the filter again is
    // enough to turn the condition round.
    runListCommand([this] {
        ComposeMemberFilter();
        RefreshMemberList(filters_.MemberListWhere, false);
    });
}

// Applies a view from views_; an unknown id does nothing. A view is either a fixed condition or
// one that asks the user to pick a row first, in which case the condition is made from the key of
// that row. The outcome goes into filters_, is composed with the other parts and refreshes the
// list.
void TEditPlayerForm::ViewChosen(int viewId)
{
    const auto it = std::find_if(views_.cbegin(), views_.cend(), [viewId](const TMemberListView &v) { return v.id == viewId; });
    if (it == views_.cend())
        return;
    const TMemberListView view = *it;
    const TViewFilter parsed = ParseViewFilter(view.filterText);
    if (parsed.hasPick) {
        // The view's pick query is tested before a filter is touched, so an invalid one is named
        // in a message and the list remains as it is.
        const QString problem = CheckReadOnlySql(conn_, parsed.pickSql);
        if (!problem.isEmpty()) {
            ui::dialogs().message(QStringLiteral("%1 is an invalid query").arg(parsed.pickSql), ui::Icon::Error);
            return;
        }
    }
    runListCommand([this, view, parsed] {
        filters_.ViewKind = view.id;
        filters_.ViewName = view.name;
        if (!parsed.hasPick) {
            filters_.ViewWhere = TBoundSql(parsed.condition);
            filters_.ViewReportFilter = view.crystalFilter;
            LabelFilter->clear();
        } else {
            QString description = parsed.description;
            QVariant key = pickFromList(parsed.pickSql, parsed.sortColumn, parsed.captions, description, false);
            // A pick that was dismissed or came back empty is treated as key 0, which stands for
            // no choice.
            if (!key.isValid() || key.isNull() || key.toString().isEmpty())
                key = QStringLiteral("0");
            if (key.toString() != QLatin1String("0")) {
                ViewBox->setToolTip(QStringLiteral("Filtering by %1").arg(description));
                filters_.ViewWhere = ViewWhereForKey(parsed, key);
                filters_.ViewReportFilter = ViewReportFilterForKey(view.crystalFilter, key);
                // The title names the row picked.
                LabelFilter->setText(ApplyTerminology(QStringLiteral("Showing")) + QLatin1Char(' ') + description);
            } else {
                // Without a pick the view's condition, its report filter and its label are cleared
                // and the view kind becomes 0, so the list falls back to the remaining filters.
                ViewBox->setToolTip({});
                filters_.ViewWhere.clear();
                filters_.ViewReportFilter.clear();
                filters_.ViewKind = 0;
                LabelFilter->clear();
            }
        }
        // A new view starts uninverted. The box is cleared before ComposeMemberFilter, since that
        // is where it is read.
        InvertView->setChecked(false);
        ComposeMemberFilter();
        // The search text is selected only when no search is in force, so that a running search is
        // not overwritten by the next key typed.
        RefreshMemberList(filters_.MemberListWhere, filters_.SearchWhere.isEmpty());
    });
    // ViewChosen is also called with an id from code, so the box is set to that id here without
    // raising its signals.
    const QSignalBlocker block(ViewBox);
    ViewBox->setCurrentIndex(ViewBox->findData(viewId));
}

// ------------------------------------------------------------------ searches










// ------------------------------------------------------------------ filters









// ------------------------------------------------------------------ grid and sort






// ------------------------------------------------------------------ services

void TEditPlayerForm::CollectSelectedMemberIDs()
{
    // With nothing selected the earlier contents of SelectedMemberIDs stay, so the caller has to
    // make sure of a selection first.
    QItemSelectionModel *sel = Grid->selectionModel();
    if (!sel || !sel->hasSelection())
        return;
    SelectedMemberIDs.clear();
    QList<int> rows;
    for (const QModelIndex &i : sel->selectedRows())
        rows << i.row();
    // The selection lists rows in its own order; sorting gives the order of the list. Rows
    // selected as 7, 2, 5 are collected as 2, 5, 7, which also settles the two members
    // ConfirmMergeNames compares.
    std::sort(rows.begin(), rows.end());
    for (int row : rows)
        SelectedMemberIDs << grid_->rowValue(row, QStringLiteral("PLAYER_ID")).toString();
    // The rows are read from the model: the current row never moves.
}

void TEditPlayerForm::RefocusSearchBox()
{
    if (!SearchEdit->isVisible())
        return;
    // Signals of the box are held back while it takes the focus, so returning to it is not
    // mistaken for typing.
    const QSignalBlocker block(SearchEdit);
    SearchEdit->setFocus();
    SearchEdit->selectAll();
}

// Compares the names of the first two collected members and asks when MergeNamesMessage has
// something to say. Fewer than two ids, or an empty message, count as consent without a question.
// CollectSelectedMemberIDs has to run before it.
bool TEditPlayerForm::ConfirmMergeNames()
{
    if (SelectedMemberIDs.size() < 2)
        return true;
    QStringList surnames, firstNames;
    db::readOnly(conn_, [&](db::Transaction &tr) {
        for (int k = 0; k < 2; ++k) {
            const auto [surname, firstName] = ReadUpperNames(tr, SelectedMemberIDs.at(k).toInt());
            surnames << surname;
            firstNames << firstName;
        }
    });
    const QString message = MergeNamesMessage(surnames[0], firstNames[0], surnames[1], firstNames[1]);
    if (message.isEmpty())
        return true;
    return ui::dialogs().confirm(message, ui::Icon::Warning);
}

// ------------------------------------------------------------------ commands

void TEditPlayerForm::AddClick()
{
    if (!AllowedWrite(NoArea, wkAdd))
        return;
    const bool added = RunCommand(ListFailures, [&] {
        NewMemberRecord rec;
        // Leaving the wizard returns normally from the function, so a cancelled add counts as no
        // failure and shows no message.
        if (!InitNewMemberDefaults(rec, -1, matchOfficialMode_) || !addMemberWizard(rec))
            return;
        const bool unusedIds = db::readOnly(conn_, [](db::Transaction &tr) { return UsesUnusedMemberIds(tr); });
        // OK+ in the member window adds another: the wizard again on the same record.
        int lastId = 0;
        bool lastSaved = false;
        // The flag is shared outside this form and is cleared first, so that a value left by an
        // earlier add does not start a second round.
        AddAnotherFlag() = false;
        do {
            int id = 0;
            lastSaved = addMemberDetails(rec, id) == 1;
            if (lastSaved) {
                lastId = id;
                if (unusedIds) {
                    // A member may take an id from anywhere in the list: show it now.
                    RefreshMemberList(filters_.MemberListWhere, true);
                    selectMember(lastId);
                }
            }
            // When another member was asked for, the wizard's answer replaces the flag. Cancelling
            // the wizard therefore ends the loop, and accepting it repeats the member window with
            // the same record.
            if (AddAnotherFlag())
                AddAnotherFlag() = addMemberWizard(rec);
        } while (AddAnotherFlag());
        if (lastSaved && !unusedIds) {
            RefreshMemberList(filters_.MemberListWhere, false);
            selectMember(lastId);
        }
    });
    // A failure in the middle of a round would otherwise leave the shared flag set.
    if (!added)
        AddAnotherFlag() = false;
}

// Walks down the list and fetches rows as it goes, so a member near the top is found without
// loading the rest. A member who is not in the list causes all rows to be fetched, and the
// selection stays as it was.
void TEditPlayerForm::selectMember(int memberId)
{
    for (int row = 0;; ++row) {
        Model->fetchUpTo(row);
        if (row >= Model->rowCount())
            return;
        if (Model->value(row, QStringLiteral("PLAYER_ID")).toInt() == memberId) {
            Grid->clearSelection();
            grid_->selectRow(row);
            Grid->scrollTo(Grid->currentIndex());
            return;
        }
    }
}


void TEditPlayerForm::EditClick()
{
    // Enter in the search box arrives here without the button being pressed, so the button's state
    // is tested as the sign that editing is allowed and a row is shown.
    if (GridEdit->isChecked() || !EditButton->isEnabled())
        return;
    // A search typed less than a second ago is applied first: the member
    // opened is the one the list then shows as current.
    search_->applyPendingSearch();
    openMember(currentMemberId());
}

void TEditPlayerForm::EditRowClick()
{
    if (GridEdit->isChecked() || !EditButton->isEnabled())
        return;
    // The row double-clicked (or current when Enter was pressed in the grid)
    // is the member; a search still waiting is applied before the window opens.
    const int id = currentMemberId();
    search_->applyPendingSearch();
    openMember(id);
}

void TEditPlayerForm::openMember(int id)
{
    if (id <= 0)
        return;
    // The list is read again after the window closes without a failure, whether or not the user
    // saved, as the result of the window is not passed back.
    if (RunCommand(ListFailures, [&] { showMember(id); }))
        RefreshShownMembers();
}

// Called from each change of the current row and from each refresh, so it returns early when the
// rows of that member are already open. The season view and a list without a current row have no
// single member, and their ids, -1 and 0, go to the query in place of a member's.
void TEditPlayerForm::LoadMemberSeasonRows()
{
    const int id = seasonView_ ? -1 : currentMemberId();
    if (seasonRows_.isOpen() && seasonRows_.param(QStringLiteral("PID")).toInt() == id)
        return;
    RunCommand(ListFailures, [&] {
        seasonRows_.setParam(QStringLiteral("PID"), id);
        RefreshDataSet(seasonRows_, {RefreshTransaction::Commit});
    });
}

// Edits the current season row in a transaction of its own. A missing row, an id of 0 or a missing
// right to edit ends the command before the transaction starts.
void TEditPlayerForm::EditMemberSeasonClick()
{
    if (!seasonRows_.isOpen() || seasonRows_.isEmpty())
        return;
    const qint64 id = seasonRows_.value(QStringLiteral("MEMBERSEASON_ID")).toLongLong();
    if (id == 0)
        return;
    if (!AllowedWrite(NoArea, wkEdit))
        return;
    RunCommand(ListFailures, [&] {
        const QModelIndex current = Grid->currentIndex();
        const QString name = current.isValid() ? grid_->rowValue(current.row(), QStringLiteral("FIRST_NAME")).toString() +
                                                     QLatin1Char(' ') +
                                                     grid_->rowValue(current.row(), QStringLiteral("SURNAME")).toString()
                                               : QString();
        // Hand-built: the dialog's OK keeps the row: its transaction commits here, and only then.
        db::Transaction tr(conn_);
        int result = 0;
        {
            // The inner block destroys the dialog, and with it whatever it holds on the
            // transaction, before the commit below.
            TMemberSeasonForm dialog(tr, this);
            dialog.OpenMemberSeason(false, name, id);
            result = dialog.exec();
        }
        if (result != QDialog::Accepted)
            return;
        tr.commit();
        // seasonRows_ reads in a separate transaction and sees the change only after the commit,
        // so the refresh has to follow it. The edited id puts the cursor back on the same row.
        RefreshDataSet(seasonRows_, {RefreshTransaction::Commit, QStringLiteral("MEMBERSEASON_ID"), id});
        SeasonGrid->selectCurrentRow();
    });
}

void TEditPlayerForm::MemberLabelsClick()
{
    RunCommand(ListFailures, [&] {
        // The members listed now, in the list's order: the where line in force
        // (its status and season clauses too) and the order clause.
        TBoundSql where = Globals().CurrentMemberWhere;
        where.Text += QLatin1Char('\n') + lastOrder_;
        showLabels(MemberSelectList + QLatin1Char('\n') + Globals().MemberListJoins.Text, where);
    });
}

void TEditPlayerForm::MenuClick()
{
    PrepareListMenu();
}

// Adapts the menu to the selection, the status box, the filter and the clicked column, and has to
// run before each popup. The entries are looked up by their first caption and used without a test
// for null, so the names here must match those given when the menu was built.
void TEditPlayerForm::PrepareListMenu()
{
    const int n = Grid->selectionModel() ? int(Grid->selectionModel()->selectedRows().size()) : 0;
    auto a = [this](const char *name) { return actions_.value(QString::fromLatin1(name)); };
    bulk_->PrepareMenu(n);
    const bool plural = n >= 2;
    const std::pair<const char *, const char *> captions[] = {
        {"Make Member Financial", "Make Members Financial"},
        {"Make Member Unfinancial", "Make Members Unfinancial"},
        {"Make Member Record Inactive...", "Make Members Record Inactive..."},
        {"Make Member Record Active...", "Make Members Record Active..."},
        {"Make Member Player Active...", "Make Members Player Active..."},
        {"Make Member Player Inactive...", "Make Members Player Inactive..."}};
    // The singular caption remains the key even while the plural is displayed, so the lookup works
    // on each later call: 1 row gives Make Member Financial, 2 or more give Make Members
    // Financial.
    for (const auto &[one, many] : captions)
        a(one)->setText(QString::fromLatin1(plural ? many : one));
    const int status = MemFilter->currentIndex();
    // Status 0 lists the active records and 1 the inactive ones, so the command that would change
    // nothing for the listed members is switched off. With all records shown, both are available.
    a("Make Member Record Active...")->setEnabled(n > 0 && status != 0);
    a("Make Member Record Inactive...")->setEnabled(n > 0 && status != 1);
    const bool financial = !HiddenFieldList.contains(QStringLiteral("IS_ACTIVE"));
    a("Make Member Financial")->setVisible(financial);
    a("Make Member Unfinancial")->setVisible(financial);
    // Merging takes exactly two rows, and those of the season view are not offered for it.
    a("Merge the 2 selected members")->setEnabled(n == 2 && !seasonView_);
    a("Assign to Club")->setEnabled(!seasonView_);
    a("Tribunal")->setVisible(n == 1);
    QAction *selected = a("Filter by Currently Selected Members");
    // Available for 1 to 1499 selected rows.
    selected->setEnabled(n > 0 && n < 1500);
    selected->setText(QStringLiteral("Filter by the %1 selected member(s)").arg(n));
    QAction *remove = a("Remove Filter");
    remove->setEnabled(!filters_.FieldFilterText.isEmpty());
    remove->setToolTip(remove->isEnabled() ? QStringLiteral("Remove Filter ") + filters_.FieldFilterText : QString());
    QAction *filterBy = a("Filter by");
    QAction *byDate = a("FilterByDate");
    // Both captions go back to their plain form first, so the text of a column clicked earlier
    // does not remain on an entry that does not apply now.
    filterBy->setText(QStringLiteral("Filter by"));
    byDate->setText(QStringLiteral("Filter by"));
    const QModelIndex current = Grid->currentIndex();
    // Column 0 gives no filter. For the others the field number is one higher than the column, so
    // column 4 is looked up as field 5.
    if (ClickedFieldIndex > 0 && current.isValid()) {
        const int no = ClickedFieldIndex + 1;
        const QString shown = grid_->displayValue(current.row(), no);
        const bool date = IsDateField(no);
        // One of the two entries is enabled at a time: dates need an operator from the submenu,
        // other values are compared directly.
        filterBy->setEnabled(!date);
        byDate->setEnabled(date);
        if (date)
            byDate->setText(QStringLiteral("Filter by ") + grid_->fieldCaption(no) + QStringLiteral("  (") + shown + QLatin1Char(')'));
        else if (shown.trimmed().isEmpty()) // the members without a value
            filterBy->setText(QStringLiteral("Filter by ") + grid_->fieldCaption(no) + QStringLiteral(" is empty"));
        else
            filterBy->setText(QStringLiteral("Filter by ") + grid_->fieldCaption(no) + QStringLiteral(" = ") + shown);
        a("Hide this column")->setText(QStringLiteral("Hide column %1").arg(grid_->fieldCaption(no)));
    } else {
        filterBy->setEnabled(false);
        byDate->setEnabled(false);
    }
}

// ------------------------------------------------------------------ events

bool TEditPlayerForm::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == SearchEdit && event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        // Moving in the list starts from the rows the typed search shows; a
        // key that types restarts the pause through the text's change.
        const int k = key->key();
        // Enter opens the member here, and goes no further (to no default button).
        if (k == Qt::Key_Return || k == Qt::Key_Enter) {
            EditClick();
            return true;
        }
        // Only these four keys apply the pending search at once, since a new position makes sense
        // just in the rows that the search leaves.
        if (k == Qt::Key_Up || k == Qt::Key_Down || k == Qt::Key_Home || k == Qt::Key_End)
            search_->applyPendingSearch();
        const QModelIndex i = Grid->currentIndex();
        switch (k) {
        case Qt::Key_Up:
            grid_->selectRow(i.isValid() ? i.row() - 1 : 0);
            return true;
        case Qt::Key_Down:
            // The next row may not be loaded yet, so it is fetched before it is selected.
            Model->fetchUpTo(i.isValid() ? i.row() + 1 : 0);
            grid_->selectRow(i.isValid() ? i.row() + 1 : 0);
            return true;
        case Qt::Key_Home:
            grid_->selectRow(0);
            return true;
        case Qt::Key_End:
            // All rows of the query are fetched, since the last row is otherwise just the last one
            // loaded so far.
            Model->fetchUpTo(MemberCount - 1);
            grid_->selectRow(Model->rowCount() - 1);
            return true;
        default:
            break;
        }
        // While the number operators are attached, the box takes digits, blanks, commas, points
        // and Backspace, so 12,5 can be typed and an x is swallowed. Keys without text or with a
        // control character, such as Tab, pass through.
        if (OperatorButton->menu() == NumberMenu && !key->text().isEmpty()) {
            const QChar c = key->text().at(0);
            const bool allowed = c.isDigit() || c == u' ' || c == u',' || c == u'.' || key->key() == Qt::Key_Backspace ||
                                 key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter || !c.isPrint();
            if (!allowed)
                return true;
        }
    }
    if (watched == Grid && event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            EditRowClick();
            return true;
        }
    }
    return ui::Form::eventFilter(watched, event);
}

void TEditPlayerForm::reject()
{
    // Escape closes the list as its Close button does; while closing, the
    // dialog's own reject (which the close asks for) hides it.
    if (closing_)
        ui::Form::reject();
    else
        close();
}

// Saves the grid layout and the sort order, then closes.
void TEditPlayerForm::closeEvent(QCloseEvent *event)
{
    ui::WaitCursor wait;
    // Saved whatever happened before: each step on its own.
    RunCommand(ListFailures, [this] { grid_->SaveGridToRegistry(); });
    RunCommand(ListFailures, [this] { SaveSortOrder(SortFields); });
    // The base class hides the dialog by calling reject during the close. The flag tells reject to
    // pass that call on instead of asking for another close.
    closing_ = true;
    ui::Form::closeEvent(event);
    closing_ = false;
}

// Finds the open lists among all widgets of the application, so no list has to register itself.
// Each refresh handles its own failure, so one that fails does not keep the others from being read
// again.
void RefreshOpenMemberLists()
{
    for (QWidget *w : QApplication::allWidgets())
        if (auto *list = qobject_cast<TEditPlayerForm *>(w))
            list->RefreshShownMembers();
}

} // namespace pennant::members
