/*
 * Lists clearances under a set of filters, with the action log of the current one and, on request,
 * the archived ones. The filter controls write into filter_, and RefreshGrid turns that into the
 * list's select and parameters and reads the rows again. Moving through the list fires
 * afterScroll, which reloads the log and re-evaluates the buttons. Adding and editing go through
 * ShowClearanceForm, while deleting, archiving and unarchiving run as one transaction each; after
 * a success the list is read again. The list and archive data sets belong to the main data module
 * and are shared, so the hook set on the list must be removed before the form goes.
 */
#include "members/forms/EditClearanceForm.h"

#include "core/EPYCException.h"
#include "core/ErrorBox.h"
#include "core/GlobalState.h"
#include "core/KeyAllocation.h"
#include "core/MaindataModule.h"
#include "core/SharedDataSets.h"
#include "core/SqlHelpers.h"
#include "core/ShellHelpers.h"
#include "core/Terminology.h"
#include "core/TextHelpers.h"
#include "core/Rights.h"
#include "core/WorkstationSettings.h"
#include "members/forms/InternalClearanceForm.h"
#include "members/forms/InwardClearanceForm.h"
#include "members/forms/OutwardClearanceForm.h"
#include "platform/settings/SettingsStore.h"
#include "platform/sys/MessageText.h"
#include "reports/ReportSupport.h"
#include "reports/forms/ParamExpertForm.h"
#include "shell/forms/ExportGrid.h"
#include "platform/ui/WaitCursor.h"

#include <platform/db/DbError.h>
#include <platform/dialogs/Dialogs.h>
#include <platform/ui/DataGrid.h>
#include <platform/ui/GridFilterRow.h>
#include <platform/ui/RowCommands.h>
#include <platform/ui/GridLayout.h>

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSpinBox>
#include <QTimer>
#include <QVBoxLayout>

namespace pennant::members {

namespace {

// showEvent restores and closeEvent saves the layout under this same pair; with different values a
// saved layout would not be found again.
const QString GridKey = QStringLiteral("Software\\Kestrelby\\Pennantry\\v7\\ClearanceFormGrid");
const QString GridName = QStringLiteral("Clearance Grid Layout");

// Stores one filter choice as an integer under LauncherKey; the status and year handlers use it.
void writeLauncher(const char *name, int value)
{
    WriteSetting(QString::fromLatin1(name), value, QStringLiteral("I"), true, LauncherKey);
}

// The order is relied on elsewhere: typeChanged hides columns 5 to 8 by number, and search turns
// the sorted column's number into a field name. The optional Reason sits at 12, behind those, so
// leaving it out does not shift them.
QList<ui::FieldDef> gridColumns(bool withReason)
{
    QList<ui::FieldDef> c{{"CLEARANCETYPE", "Type"},
                          {"PLAYER_ID", "Member ID"},
                          {"SURNAME", "Surname"},
                          {"FIRST_NAME", "First Name"},
                          {"CRESULT", "Result"},
                          {"SOURCECLUB", "Source Club"},
                          {"DESTINATIONCLUB", "Destination Club"},
                          {"SOURCELEAGUE", "Source League"},
                          {"DESTINATIONLEAGUE", "Destination League"},
                          {"APPLICATION_DATE", "Application Date", ui::FieldKind::Date},
                          {"TIME_LIMIT_DATE", "Time Limit Date", ui::FieldKind::Date},
                          {"FINALISATION_DATE", "Finalisation Date", ui::FieldKind::Date}};
    if (withReason)
        c << ui::FieldDef{"REASON", "Reason"};
    c << ui::FieldDef{"CLEARANCEYEAR", "Clearance Year"};
    return c;
}

} // namespace

// Returns true only when the dialog was accepted, which callers take as the sign to read the list
// again. A kind without a form of its own returns false and opens nothing.
bool ShowClearanceForm(db::Connection &conn, int kind, int id, int appealOf, int playerId)
{
    std::unique_ptr<TClearanceForm> form;
    switch (kind) {
    case ctInternal: form = std::make_unique<TInternalClearanceForm>(conn); break;
    case ctInward: form = std::make_unique<TInwardClearanceForm>(conn); break;
    case ctOutward: form = std::make_unique<TOutwardClearanceForm>(conn); break;
    default: return false;
    }
    // Given before Prepare, so the form already knows the clearance appealed against when it is
    // prepared.
    form->SetAppealOf(appealOf);
    form->Prepare(id, playerId);
    return form->exec() == QDialog::Accepted;
}

// The order matters: controls are created, then their signals connected, then the starting filters
// set under loading_, and last the list is read once. The log is the one data set the form owns,
// with a read-only transaction of its own.
TEditClearanceForm::TEditClearanceForm(db::Connection &conn, QWidget *parent)
    : FormWidget(parent), conn_(conn), log_(conn, db::TransactionOptions::readOnlyCommitted())
{
    setObjectName(QStringLiteral("EditClearanceForm"));
    setWindowTitle(QStringLiteral("Clearance Administration"));
    log_.setName(QStringLiteral("FIBLogQuery"));
    log_.setSelectSql(ClearanceLogSelect());
    log_.setUpdateMode(db::UpdateMode::ReadOnly);
    const TWorkstationValues &w = WorkstationValues();
    // Keeps a stored value within the four entries of StatusFilter: a stored 7 would become 3.
    filter_.StatusIndex = qBound(0, w.ViewPending, 3);
    filter_.YearOn = w.RestrictYear;
    filter_.Year = w.ClearanceYear > 0 ? w.ClearanceYear : QDate::currentDate().year();
    filter_.TypeFilter = MaindataModule().ClearanceTypeFilter;

    auto *root = new QVBoxLayout(this);
    auto *filters = new QHBoxLayout;
    filters->addWidget(new QLabel(QStringLiteral("Status"), this));
    StatusFilter = new QComboBox(this);
    StatusFilter->setObjectName(QStringLiteral("StatusFilter"));
    // The position in this list is the StatusIndex that filter_ works with, so entries cannot be
    // reordered on their own.
    StatusFilter->addItems({QStringLiteral("All"), QStringLiteral("Pending"), QStringLiteral("Approved"),
                            QStringLiteral("Refused")});
    filters->addWidget(StatusFilter);
    filters->addWidget(new QLabel(QStringLiteral("Type"), this));
    TypeFilter = new QComboBox(this);
    TypeFilter->setObjectName(QStringLiteral("TypeFilter"));
    // After All, the entries follow the numbering of the clearance kinds: typeChanged takes the
    // position less one as the kind.
    TypeFilter->addItems({QStringLiteral("All"), QStringLiteral("Internal"), QStringLiteral("Inward"),
                          QStringLiteral("Outward"), QStringLiteral("Online")});
    filters->addWidget(TypeFilter);
    YearFilter = new QCheckBox(QStringLiteral("Year Filter"), this);
    YearFilter->setObjectName(QStringLiteral("YearFilter"));
    filters->addWidget(YearFilter);
    YearBox = new QSpinBox(this);
    YearBox->setObjectName(QStringLiteral("YearBox"));
    YearBox->setRange(1900, 2999);
    filters->addWidget(YearBox);
    filters->addWidget(new QLabel(QStringLiteral("Search:"), this));
    SearchBox = new QLineEdit(this);
    SearchBox->setObjectName(QStringLiteral("SearchBox"));
    filters->addWidget(SearchBox, 1);
    CheckBoxArchive = new QCheckBox(QStringLiteral("Show Archive"), this);
    CheckBoxArchive->setObjectName(QStringLiteral("CheckBoxArchive"));
    filters->addWidget(CheckBoxArchive);
    root->addLayout(filters);

    auto *labels = new QHBoxLayout;
    LabelClearanceNumber = new QLabel(this);
    LabelClearanceNumber->setObjectName(QStringLiteral("LabelClearanceNumber"));
    LabelClubFilter = new QLabel(QStringLiteral("Filtering by Club : None"), this);
    LabelClubFilter->setObjectName(QStringLiteral("LabelClubFilter"));
    LabelLeagueFilter = new QLabel(QStringLiteral("Filtering by League: None"), this);
    LabelLeagueFilter->setObjectName(QStringLiteral("LabelLeagueFilter"));
    labels->addWidget(LabelClearanceNumber);
    labels->addStretch(1);
    labels->addWidget(LabelClubFilter);
    labels->addSpacing(20);
    labels->addWidget(LabelLeagueFilter);
    root->addLayout(labels);

    db::DataSet &current = list();
    ClearanceGrid = new ui::DataGrid(current, gridColumns(true), this);
    ClearanceGrid->setObjectName(QStringLiteral("cxClearanceGrid"));
    ClearanceFilters = new ui::GridFilterRow(ClearanceGrid);
    // Edit and Delete act on the clearance shown as current: with none shown
    // (a filter row that leaves no rows) they wait.
    rowCommands_ = new ui::RowCommands(ClearanceGrid);
    connect(ClearanceFilters, &ui::GridFilterRow::shownRowsChanged, this, [this] { showCount(); });
    root->addWidget(ClearanceGrid, 3);
    LabelArchived = new QLabel(this);
    LabelArchived->setObjectName(QStringLiteral("LabelArchived"));
    ArchiveGrid = new ui::DataGrid(archive(), gridColumns(false), this);
    ArchiveGrid->setObjectName(QStringLiteral("cxArchiveClearanceGrid"));
    root->addWidget(LabelArchived);
    root->addWidget(ArchiveGrid, 3);
    // The archive starts hidden; ShowArchiveClick swaps it with the log below.
    LabelArchived->hide();
    ArchiveGrid->hide();
    LogLabel = new QLabel(QStringLiteral("Clearance Log (Actions taken)"), this);
    LogGrid = new ui::DataGrid(log_,
                               {{"CRESULT", "Clearance Status"},
                                {"PROCESSMETHOD", "Process Method"},
                                {"PROCESSTIME", "Time of Action", ui::FieldKind::DateTime},
                                {"PROCESSED", "Processed", ui::FieldKind::Check}},
                               this);
    LogGrid->setObjectName(QStringLiteral("cxLogGrid"));
    root->addWidget(LogLabel);
    root->addWidget(LogGrid, 1);

    auto *buttons = new QHBoxLayout;
    auto button = [&](const char *name, const char *text) {
        auto *b = new QPushButton(QString::fromLatin1(text), this);
        b->setObjectName(QString::fromLatin1(name));
        buttons->addWidget(b);
        return b;
    };
    btnAdd = button("btnAdd", "Add");
    btnEdit = button("btnEdit", "Edit");
    btnDelete = button("btnDelete", "Delete");
    buttons->addStretch(1);
    btnClose = button("btnClose", "Close");
    btnHelp = button("btnHelp", "Help");
    root->addLayout(buttons);
    // These conditions run again at each rowCommands_->update(), so they follow the current row.
    // Online clearances can be neither edited nor deleted here, and deleting also depends on the
    // UseClearances mode.
    rowCommands_->add(btnEdit, [this] { return !onlineRow(); });
    rowCommands_->add(btnDelete, [this] {
        const int mode = Globals().Idctrl.UseClearances;
        return !onlineRow() && (mode == 0 || mode == 2);
    });

    // The pop-up menu of the grid and the filter labels.
    GridMenu = new QMenu(this);
    // The numbers are the modes of ClubFilterClick: 0 clears the filter, the others are passed on
    // to filter_ together with the club picked.
    QMenu *clubMenu = GridMenu->addMenu(QStringLiteral("&Filter by Club"));
    clubMenu->addAction(QStringLiteral("&No Club Filter"), this, [this] { ClubFilterClick(0); });
    clubMenu->addAction(QStringLiteral("Source Club"), this, [this] { ClubFilterClick(1); });
    clubMenu->addAction(QStringLiteral("Destination Club"), this, [this] { ClubFilterClick(2); });
    clubMenu->addAction(QStringLiteral("Source and Destination"), this, [this] { ClubFilterClick(3); });
    QMenu *leagueMenu = GridMenu->addMenu(QStringLiteral("Filter by League"));
    leagueMenu->addAction(QStringLiteral("No League Filter"), this, [this] { LeagueFilterClick(false); });
    leagueMenu->addAction(QStringLiteral("League Filter"), this, [this] { LeagueFilterClick(true); });
    GridMenu->addSeparator();
    GridMenu->addAction(QStringLiteral("&Archive Clearance"), this, &TEditClearanceForm::ArchiveClick);
    GridMenu->addAction(QStringLiteral("Unarchive Multiple Clearances"), this,
                        &TEditClearanceForm::UnarchiveMultipleClick);
    GridMenu->addAction(QStringLiteral("Print"), this, &TEditClearanceForm::PrintClick);
    QMenu *exportMenu = GridMenu->addMenu(QStringLiteral("Export Grid to"));
    // The numbers are ExportGrid's formats, except 0, which ExportClick handles itself by filling
    // the clipboard.
    exportMenu->addAction(QStringLiteral("Excel Format"), this, [this] { ExportClick(1); });
    exportMenu->addAction(QStringLiteral("XML Format"), this, [this] { ExportClick(4); });
    exportMenu->addAction(QStringLiteral("HTML Web Page"), this, [this] { ExportClick(2); });
    exportMenu->addAction(QStringLiteral("CSV File"), this, [this] { ExportClick(3); });
    exportMenu->addAction(QStringLiteral("Clipboard"), this, [this] { ExportClick(0); });
    ClearanceGrid->setContextMenuPolicy(Qt::CustomContextMenu);
    // A scrolling view reports the position relative to its viewport, so the viewport does the
    // mapping; the grid itself would be off by its headers.
    connect(ClearanceGrid, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &p) { GridMenu->popup(ClearanceGrid->viewport()->mapToGlobal(p)); });
    // The archive grid's pop-up: its exports.
    ArchiveMenu = new QMenu(this);
    QMenu *archiveExports = ArchiveMenu->addMenu(QStringLiteral("Export"));
    // The clipboard is 6 here, not 0 as in the main grid's menu, because ExportArchiveClick sends
    // it by another route.
    const std::pair<const char *, int> archiveFormats[] = {
        {"Excel Format", 1}, {"HTML Web Page", 2}, {"CSV File", 3}, {"Clipboard", 6}};
    // The init-capture gives each action its own copy of the format; the loop variable is gone by
    // the time the action is chosen.
    for (const auto &[caption, format] : archiveFormats)
        archiveExports->addAction(QString::fromLatin1(caption), this, [this, f = format] { ExportArchiveClick(f); });
    ArchiveGrid->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(ArchiveGrid, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &p) { ArchiveMenu->popup(ArchiveGrid->viewport()->mapToGlobal(p)); });
    for (QLabel *l : {LabelClubFilter, LabelLeagueFilter}) {
        l->setContextMenuPolicy(Qt::CustomContextMenu);
        // The labels borrow the two submenus of GridMenu. addMenu does not take ownership, so the
        // temporary menu can be destroyed after exec without taking them along.
        connect(l, &QWidget::customContextMenuRequested, this, [clubMenu, leagueMenu, l](const QPoint &p) {
            QMenu m;
            m.addMenu(clubMenu);
            m.addMenu(leagueMenu);
            m.exec(l->mapToGlobal(p));
        });
    }

    // Each change of the text starts the second again, so the search runs once typing has paused
    // and not for every letter.
    searchTimer_ = new QTimer(this);
    searchTimer_->setInterval(1000);
    searchTimer_->setSingleShot(true);
    connect(searchTimer_, &QTimer::timeout, this, &TEditClearanceForm::search);
    connect(SearchBox, &QLineEdit::textChanged, this, [this] { searchTimer_->start(); });
    connect(SearchBox, &QLineEdit::returnPressed, this, [this] {
        // A search still waiting would otherwise fire while the edit dialog is open and move the
        // list's current row.
        searchTimer_->stop();
        EditClick();
    });
    connect(StatusFilter, &QComboBox::currentIndexChanged, this, &TEditClearanceForm::statusChanged);
    connect(TypeFilter, &QComboBox::currentIndexChanged, this, &TEditClearanceForm::typeChanged);
    connect(YearFilter, &QCheckBox::toggled, this, [this] { yearChanged(); });
    connect(YearBox, &QSpinBox::valueChanged, this, [this] { yearChanged(); });
    connect(CheckBoxArchive, &QCheckBox::toggled, this, &TEditClearanceForm::ShowArchiveClick);
    connect(btnAdd, &QPushButton::clicked, this, [this] { AddClick(0); });
    connect(btnEdit, &QPushButton::clicked, this, &TEditClearanceForm::EditClick);
    connect(btnDelete, &QPushButton::clicked, this, &TEditClearanceForm::DeleteClick);
    connect(btnClose, &QPushButton::clicked, this, &QWidget::close);
    connect(btnHelp, &QPushButton::clicked, this, [this] { helpRequested(); });
    // With the Online type selected a double click does nothing; under All, EditClick turns online
    // rows away by their kind.
    connect(ClearanceGrid, &ui::DataGrid::rowActivated, this, [this] {
        if (TypeFilter->currentIndex() != 4)
            EditClick();
    });
    connect(ArchiveGrid, &ui::DataGrid::rowActivated, this, &TEditClearanceForm::UnarchiveClick);
    // The hook captures this form but sits on a shared data set that lives longer, so closeEvent
    // and the destructor both clear it.
    current.afterScroll = [this](db::DataSet &) {
        refreshLog();
        updateButtons();
    };

    // The remembered filters, without a refresh for each.
    loading_ = true;
    StatusFilter->setCurrentIndex(filter_.StatusIndex);
    // The reverse of typeChanged: kinds 0 to 3 become entries 1 to 4, so 1 selects entry 2, and
    // any other value, such as the 6 used for All, selects entry 0.
    TypeFilter->setCurrentIndex(filter_.TypeFilter >= 0 && filter_.TypeFilter <= 3 ? filter_.TypeFilter + 1 : 0);
    YearFilter->setChecked(filter_.YearOn);
    YearBox->setValue(filter_.Year);
    // toggled is not sent when the check box already has the wanted state, so a filter that starts
    // switched off needs this to disable the year.
    YearBox->setEnabled(filter_.YearOn);
    loading_ = false;
    RefreshGrid();
    resize(1200, 640);
}

// Covers a form destroyed without having been closed; after closeEvent it changes nothing.
TEditClearanceForm::~TEditClearanceForm()
{
    list().afterScroll = nullptr;
}

// Shared with the rest of the program: its select and its current row are the same for everyone
// who uses it.
db::DataSet &TEditClearanceForm::list()
{
    return MaindataModule().Shared.FIBClearanceQuery;
}

db::DataSet &TEditClearanceForm::archive()
{
    return MaindataModule().Shared.FIBArchiveClearanceQuery;
}

// The last type chosen other than All, since typeChanged leaves kind_ alone for All; AddClick
// offers it as the preselected type.
int TEditClearanceForm::currentKind() const
{
    return kind_;
}

// The parameters are bound after the select is set, because they belong to the new statement. If
// reading fails, the log and the buttons are left as they were.
void TEditClearanceForm::RefreshGrid()
{
    if (!RunCommand([&] {
            ui::WaitCursor hourglass;
            db::DataSet &ds = list();
            ds.setSelectSql(ClearanceListSelect(filter_.Conditions()));
            filter_.BindTo(ds);
            RefreshDataSet(ds, {RefreshTransaction::Commit});
            showCount();
        }))
        return;
    // Done directly so that both are right after each reload, whether or not the reload moved the
    // current row.
    refreshLog();
    updateButtons();
}

void TEditClearanceForm::showCount()
{
    // The rows the grid's filter row lets through while it filters.
    const db::DataSet &ds = list();
    // A list that is not open counts as 0 rows.
    LabelClearanceNumber->setText(sys::countOf(ClearanceFilters->countFor(ds.isOpen() ? ds.recordCount() : 0),
                                               ApplyTerminology(QStringLiteral("Clearances")).toLower()));
}

// False also when there is no row at all, so it must not be read as "a row that can be edited";
// rowCommands_ checks separately for a row.
bool TEditClearanceForm::onlineRow()
{
    const db::DataSet &ds = list();
    return ds.isOpen() && !ds.isEmpty() && ds.value(QStringLiteral("CTYPE")).toInt() == ctOnline;
}

void TEditClearanceForm::updateButtons()
{
    const int mode = Globals().Idctrl.UseClearances;
    // Adding needs no current row, so it depends on the mode alone; Edit and Delete are left to
    // rowCommands_.
    btnAdd->setEnabled(mode == 0 || mode == 2);
    rowCommands_->update();
}

void TEditClearanceForm::refreshLog()
{
    RunCommand([&] {
        const db::DataSet &ds = list();
        // Without a current row the log is asked for ID 0, so that it does not stay on the
        // clearance shown before.
        log_.setParam(QStringLiteral("ID"), ds.isOpen() && !ds.isEmpty() ? ds.value(QStringLiteral("ID")) : QVariant(0));
        RefreshDataSet(log_, false);
    });
}

void TEditClearanceForm::refreshArchive()
{
    // isVisible() is false for as long as the window itself is not shown, even with the archive
    // switched on; the check box covers that case. With the archive off the read is saved.
    if (!ArchiveGrid->isVisible() && !CheckBoxArchive->isChecked())
        return;
    RunCommand([&] {
        db::DataSet &ds = archive();
        // A fixed condition: the status, type, year, club and league filters do not apply to the
        // archive.
        ds.setSelectSql(ClearanceListSelect(QStringLiteral("c.Recstatus=0")));
        RefreshDataSet(ds, {RefreshTransaction::Commit});
        LabelArchived->setText(QStringLiteral("%1 %2").arg(ds.recordCount()).arg(
            ApplyTerminology(QStringLiteral("Archived Clearances")).toLower()));
    });
}

// The choice is remembered before the loading_ test, but the list is read and the setting written
// only for a change made after loading.
void TEditClearanceForm::statusChanged(int index)
{
    filter_.StatusIndex = index;
    WorkstationValues().ViewPending = index;
    if (loading_)
        return;
    RefreshGrid();
    writeLauncher("View Pending", index);
    // Emptying the box would otherwise start searchTimer_.
    const QSignalBlocker block(SearchBox);
    SearchBox->clear();
}

void TEditClearanceForm::typeChanged(int index)
{
    // All is passed on as 6 and the other entries as their kind, so Inward, entry 2, becomes 1.
    // The shared copy lets a window opened later start with the same type.
    filter_.TypeFilter = index == 0 ? 6 : index - 1;
    MaindataModule().ClearanceTypeFilter = quint8(filter_.TypeFilter);
    if (index > 0)
        kind_ = index - 1;
    // Columns that say nothing for the kind are hidden.
    auto show = [this](int column, bool on) {
        ClearanceGrid->setColumnHidden(column, !on);
        // Runs for each column that stays on, so a width the user gave one of these four goes back
        // to 100 when the type changes.
        if (on)
            ClearanceGrid->setColumnWidth(column, 100);
    };
    // Inward hides the source club, Outward the destination club and Internal both leagues; All
    // matches none of them, so all four are shown.
    show(5, filter_.TypeFilter != ctInward);
    show(6, filter_.TypeFilter != ctOutward);
    show(7, filter_.TypeFilter != ctInternal);
    show(8, filter_.TypeFilter != ctInternal);
    if (loading_)
        return;
    RefreshGrid();
    const QSignalBlocker block(SearchBox);
    SearchBox->clear();
}

void TEditClearanceForm::yearChanged()
{
    filter_.YearOn = YearFilter->isChecked();
    filter_.Year = YearBox->value();
    YearBox->setEnabled(filter_.YearOn);
    WorkstationValues().RestrictYear = filter_.YearOn;
    WorkstationValues().ClearanceYear = filter_.Year;
    if (loading_)
        return;
    RefreshGrid();
    // Written after the reload, and not while loading_ is set, so setting up the controls does not
    // touch the stored settings.
    writeLauncher("Restrict Year", filter_.YearOn ? 1 : 0);
    writeLauncher("Clearance Year", filter_.Year);
}

// Moves the current row to a match and leaves the rows shown as they are.
void TEditClearanceForm::search()
{
    const QString text = SearchBox->text();
    if (text == lastSearch_)
        return;
    lastSearch_ = text;
    if (text.isEmpty())
        return;
    // The column the grid is sorted by, else the application date.
    QString field = QStringLiteral("APPLICATION_DATE");
    // The section is the logical column number, which stays the same when the user drags columns
    // about, so it can be used as an index into gridColumns(true).
    const int sorted = ClearanceGrid->horizontalHeader()->isSortIndicatorShown()
                           ? ClearanceGrid->horizontalHeader()->sortIndicatorSection()
                           : -1;
    if (sorted >= 0 && sorted < gridColumns(true).size())
        field = gridColumns(true).at(sorted).field;
    // The match moves the list's current row, which brings up its log through afterScroll.
    LocateInDataSet(list(), field, text, 0);
    if (ArchiveGrid->isVisible())
        LocateInDataSet(archive(), field, text, 0);
}

// appealOf is 0 for a new clearance; otherwise it is the ID of the refused application that
// EditClick is standing on, and the new one takes over that row's kind.
void TEditClearanceForm::AddClick(int appealOf)
{
    if (!AllowedWrite(NoArea, wkAdd))
        return;
    Globals().ClearanceMemberID = 0;
    int kind = ctInternal;
    if (appealOf != 0) {
        kind = list().value(QStringLiteral("CTYPE")).toInt();
    } else if (Globals().Idctrl.UseClearances == 0) {
        // The position in the list is used as the kind, so the three entries must keep the order
        // Internal, Inward, Outward. A negative answer means that nothing was chosen.
        kind = ui::dialogs().chooseFromList(
            ApplyTerminology(QStringLiteral("Clearance Type")), ApplyTerminology(QStringLiteral("Please select the clearance type")),
            {ApplyTerminology(QStringLiteral("Internal")), ApplyTerminology(QStringLiteral("Inward")),
             ApplyTerminology(QStringLiteral("Outward"))},
            currentKind());
        if (kind < 0)
            return;
    } else if (Globals().Idctrl.UseClearances != 2) {
        // Only mode 0 asks and only mode 2 goes on with Internal; in any other mode a new
        // clearance cannot be added.
        return;
    }
    int id = 0;
    // The ID is taken before the dialog opens, so the new row can be found by it after the reload.
    if (!RunCommand(QStringLiteral("adding a clearance"),
                    [&] { id = NextTableID(QStringLiteral("Clearances"), true).toInt(); }))
        return;
    // While the dialog is open the shared type is the kind being added; it is put back to the
    // window's own filter whether or not the clearance was saved.
    MaindataModule().ClearanceTypeFilter = quint8(kind);
    const bool saved = ShowClearanceForm(conn_, kind, id, appealOf, 0);
    MaindataModule().ClearanceTypeFilter = quint8(filter_.TypeFilter);
    if (!saved)
        return;
    RefreshGrid();
    // A new clearance outside the current filters is not in the list, and then there is nothing to
    // move to.
    list().locate(QStringLiteral("ID"), id);
    const QSignalBlocker block(SearchBox);
    SearchBox->clear();
}

// Also reached by Enter in the search box and by a double click, which do not pass the button's
// condition, so the checks are made again here.
void TEditClearanceForm::EditClick()
{
    if (!rowCommands_->hasRow())
        return;
    if (!AllowedWrite(NoArea, wkEdit))
        return;
    db::DataSet &ds = list();
    if (!ds.isOpen() || ds.isEmpty())
        return;
    // Read before the dialog and the reload, since both work on or replace the row these values
    // come from.
    const int id = ds.value(QStringLiteral("ID")).toInt();
    const int kind = ds.value(QStringLiteral("CTYPE")).toInt();
    // A refused first application can lead to a new one: Yes hands its ID to AddClick, which does
    // its own checks and reload, No goes on to edit it, and Cancel does neither.
    if (ds.value(QStringLiteral("STATUS")).toString() == QLatin1String("1st Application")
        && ds.value(QStringLiteral("CSTATUS")).toInt() == csRefused) {
        const ui::Button b = ui::dialogs().askYesNoCancel(
            ApplyTerminology(QStringLiteral("This is a refused 1st Application clearance.  You can edit it or create a "
                                            "new application using the same details.  Yes to create a new clearance "
                                            "application. No to Edit the existing one, Cancel to do neither.")));
        if (b == ui::Button::Cancel)
            return;
        if (b == ui::Button::Yes) {
            AddClick(id);
            return;
        }
    }
    // Stops kinds without an edit form, online clearances among them.
    if (kind < ctInternal || kind > ctOutward)
        return;
    if (!ShowClearanceForm(conn_, kind, id))
        return;
    RefreshGrid();
    list().locate(QStringLiteral("ID"), id);
    ClearanceGrid->selectCurrentRow();
}

// The row is checked first, then the right, and the question comes last, so nobody is asked about
// something that cannot be done.
void TEditClearanceForm::DeleteClick()
{
    if (!rowCommands_->hasRow())
        return;
    if (!AllowedWrite(NoArea, wkDelete))
        return;
    db::DataSet &ds = list();
    if (!ds.isOpen() || ds.isEmpty())
        return;
    if (!ui::dialogs().confirm(
            ApplyTerminology(QStringLiteral("Are you sure you want to delete this clearance and all its associated data?")),
            ui::Icon::Warning))
        return;
    const int id = ds.value(QStringLiteral("ID")).toInt();
    // The delete runs inside the transaction RunAction provides; if it fails, the list is not read
    // again and keeps its row.
    if (!RunAction(QStringLiteral("deleting the clearance"), conn_, [&](db::Transaction &tr) { DeleteClearance(tr, id); }))
        return;
    RefreshGrid();
}

void TEditClearanceForm::ArchiveClick()
{
    if (!AllowedWrite(raArchives))
        return;
    db::DataSet &ds = list();
    if (!ds.isOpen() || ds.isEmpty())
        return;
    // A pending clearance is refused before the question is put.
    if (ds.value(QStringLiteral("CSTATUS")).toInt() == csPending) {
        ui::dialogs().message(ApplyTerminology(QStringLiteral("You may not archive a clearance until it has been finalised.")),
                              ui::Icon::Error);
        return;
    }
    if (!ui::dialogs().confirm(QStringLiteral("Are you sure you wish to archive this clearance?")))
        return;
    const int id = ds.value(QStringLiteral("ID")).toInt();
    if (!RunAction(QStringLiteral("archiving the clearance"), conn_, [&](db::Transaction &tr) { ArchiveClearance(tr, id); }))
        return;
    RefreshGrid();
    // A hidden archive is not read here; ShowArchiveClick reads it when it is switched on.
    if (ArchiveGrid->isVisible()) {
        refreshArchive();
        archive().locate(QStringLiteral("ID"), id);
    }
}

// Started by a double click in the archive grid, so the row comes from archive() and not from the
// list.
void TEditClearanceForm::UnarchiveClick()
{
    db::DataSet &ds = archive();
    if (!ds.isOpen() || ds.isEmpty())
        return;
    if (!ui::dialogs().confirm(QStringLiteral("Are you sure you wish to unarchive this clearance?")))
        return;
    const int id = ds.value(QStringLiteral("ID")).toInt();
    if (!RunAction(QStringLiteral("unarchiving the clearance"), conn_,
                   [&](db::Transaction &tr) { UnarchiveClearance(tr, id); }))
        return;
    // The clearance changes sides, so both data sets are read again before it is looked up in the
    // list. If the filters leave it out, the list stays where the reload put it.
    RefreshGrid();
    refreshArchive();
    list().locate(QStringLiteral("ID"), id);
}

void TEditClearanceForm::UnarchiveMultipleClick()
{
    if (!AllowedWrite(raArchives))
        return;
    QString description = ApplyTerminology(QStringLiteral("Select Clearance(s) to Unarchive"));
    const QString sql = ArchivedClearancesSelect();
    const QString captions = QStringLiteral("Clearance ID\nSurname\nFirst Name\nResult\nApplication Date\n"
                                            "Finalisation Date\nSource Club\nDestination Club");
    bool ok = false;
    const QVariant picked = PickFromSQLList(sql, QStringLiteral("2"), captions, description, {}, true, true, false,
                                            PickNoDefault, 0, {}, false, &ok);
    // Both leaving the picker and an answer of 0 mean that nothing was chosen.
    if (!ok || picked.toString() == QLatin1String("0"))
        return;
    ui::WaitCursor hourglass;
    // The clearances picked are unarchived together, or none of them.
    const bool done = RunAction(QStringLiteral("unarchiving the clearances"), conn_, [&](db::Transaction &tr) {
        // The answer holds one ID to a line: "12\n15\n" gives 12 and 15, and the empty last part
        // is skipped.
        for (const QString &line : picked.toString().split(QLatin1Char('\n'), Qt::SkipEmptyParts))
            UnarchiveClearance(tr, line.trimmed().toInt());
    });
    // RefreshGrid shows a wait cursor of its own, so this one ends first.
    hourglass.restore();
    if (!done)
        return;
    RefreshGrid();
    refreshArchive();
}

void TEditClearanceForm::ShowArchiveClick(bool on)
{
    if (on && !AllowedWrite(raArchives)) {
        // Unchecking the box sends toggled again; blocking the signal keeps this handler from
        // being entered a second time.
        const QSignalBlocker block(CheckBoxArchive);
        CheckBoxArchive->setChecked(false);
        return;
    }
    // The archive and the log take turns in the lower part of the window, so exactly one of them
    // is switched on.
    LabelArchived->setVisible(on);
    ArchiveGrid->setVisible(on);
    LogLabel->setVisible(!on);
    LogGrid->setVisible(!on);
    if (on)
        refreshArchive();
}

void TEditClearanceForm::PrintClick()
{
    if (!AllowedWrite(raReports))
        return;
    // The report's selection comes from the same filter_ as the list, so the two follow the same
    // choices.
    const QString folder = ReportFolder(false, Globals().InterfaceLanguage);
    ShowReportWithFilter(folder + QStringLiteral("Clearances_O.rpt"), ApplyTerminology(QStringLiteral("Clearance Report")),
                         filter_.ReportSelection(), false);
}

void TEditClearanceForm::ClubFilterClick(int mode)
{
    if (mode == 0) {
        filter_.SetClubFilter(0, 0);
        LabelClubFilter->setText(QStringLiteral("Filtering by Club : None"));
        RefreshGrid();
        return;
    }
    // Goes in as the picker's prompt and is read again after the pick to make the label's text.
    QString description = QStringLiteral("Select the club to filter by");
    bool ok = false;
    const QVariant picked = PickFromSQLList(ClubChoicesSelect(), QStringLiteral("2"),
                                            QStringLiteral("Club ID\nClub Name"), description, {}, true, false, false,
                                            PickNoDefault, 0, {}, false, &ok);
    // Leaving the picker keeps the present filter and its label.
    if (!ok || picked.toInt() == 0)
        return;
    filter_.SetClubFilter(mode, picked.toInt());
    LabelClubFilter->setText(QStringLiteral("Filtering by ") + description);
    // Choosing a club sets the league label back to None, and LeagueFilterClick does the same the
    // other way round: the labels show one of the two filters at a time.
    LabelLeagueFilter->setText(QStringLiteral("Filtering by League : None"));
    RefreshGrid();
}

// The counterpart of ClubFilterClick, without a mode because there is just one kind of league
// filter.
void TEditClearanceForm::LeagueFilterClick(bool on)
{
    if (!on) {
        filter_.SetLeagueFilter(0);
        LabelLeagueFilter->setText(QStringLiteral("Filtering by League : None"));
        RefreshGrid();
        return;
    }
    QString description = QStringLiteral("Select the league to filter by");
    bool ok = false;
    const QVariant picked = PickFromSQLList(TransferLeagueChoicesSelect(), QStringLiteral("2"),
                                            QStringLiteral("League ID\nLeague Name"), description, {}, true, false,
                                            false, PickNoDefault, 0, {}, false, &ok);
    if (!ok || picked.toInt() == 0)
        return;
    filter_.SetLeagueFilter(picked.toInt());
    LabelLeagueFilter->setText(QStringLiteral("Filtering by ") + description);
    LabelClubFilter->setText(QStringLiteral("Filtering by Club : None"));
    RefreshGrid();
}

void TEditClearanceForm::ExportClick(int format)
{
    if (format == 0) {
        // The clipboard text is built here: cells parted by tabs, rows by line breaks, hidden
        // columns left out and no line of headings.
        ClearanceGrid->selectAll();
        QStringList rows;
        for (int r = 0; r < ClearanceGrid->model()->rowCount(); ++r) {
            QStringList cells;
            for (int c = 0; c < ClearanceGrid->model()->columnCount(); ++c)
                if (!ClearanceGrid->isColumnHidden(c))
                    cells << ClearanceGrid->model()->index(r, c).data().toString();
            rows << cells.join(QLatin1Char('\t'));
        }
        QApplication::clipboard()->setText(rows.join(QLatin1Char('\n')));
        return;
    }
    ExportGrid(format, ClearanceGrid, ApplyTerminology(QStringLiteral("Clearances")));
}

void TEditClearanceForm::ExportArchiveClick(int format)
{
    RunCommand(QStringLiteral("exporting data"), [this, format] {
        // 6 is the clipboard entry of the archive's menu; the other formats go the same way as the
        // main grid's.
        if (format == 6)
            ExportGridToFile(6, ArchiveGrid, {}, false, false);
        else
            ExportGrid(format, ArchiveGrid, ApplyTerminology(QStringLiteral("Archived Clearances")));
    });
}

void TEditClearanceForm::showEvent(QShowEvent *event)
{
    FormWidget::showEvent(event);
    // A window gets this event each time it is shown again; restoring the layout then would undo
    // what the user has changed since.
    if (shownOnce_)
        return;
    shownOnce_ = true;
    RestoreGridLayout(ClearanceGrid, GridKey, GridName);
    SearchBox->setFocus();
}

void TEditClearanceForm::closeEvent(QCloseEvent *event)
{
    // Saved at closing, while the grid still has the user's columns; the hook is then removed
    // because a closed form may live on for a while and should no longer react to the shared list.
    SaveGridLayout(ClearanceGrid, GridKey, GridName);
    list().afterScroll = nullptr;
    FormWidget::closeEvent(event);
}

} // namespace pennant::members
