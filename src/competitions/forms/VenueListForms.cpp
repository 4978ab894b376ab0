/*
 * Provides three list windows on the shared ListEditForm: venues with their sub-venues, exception
 * dates and round descriptors. Each constructor gives a read-only data set its SQL and opens it,
 * describes the grid in a ListEditDef, hooks its own actions into editor() and then calls build;
 * filter rows, the extra grid and further buttons follow after that. Adding and editing open a
 * separate window, and deleting goes through a function given the row's key. Filters change a
 * query parameter or the SQL text first and then reload.
 */
#include "competitions/forms/VenueListForms.h"

#include "core/CommandWindowRights.h"
#include "core/Rights.h"
#include "platform/ui/WeekdayLookup.h"
#include "core/Language.h"

#include <core/EPYCException.h>
#include <core/ErrorBox.h>
#include <core/GlobalState.h>
#include <core/KeyAllocation.h>
#include <core/SqlHelpers.h>
#include <core/Terminology.h>
#include <core/UserRights.h>
#include <fixtures/forms/DateDialogs.h>
#include <fixtures/forms/GroundsForm.h>
#include <platform/db/DbError.h>
#include <platform/dialogs/Dialogs.h>
#include <platform/settings/SettingsStore.h>
#include "competitions/CompetitionOuterWindows.h"
#include <shell/forms/ExportGrid.h>

#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSplitter>
#include <QTableView>
#include <QVBoxLayout>

namespace pennant::competitions {

using ui::dialogs;
using ui::FieldKind;
using ui::Icon;
using ui::Lookup;

// --- venues ---------------------------------------------------------------------------------

namespace {

// What every set-up list asks before Add, Edit and Delete.
void askStandardRights(ui::ListEditDef &def)
{
    def.rights = ListWriteRights();
}

// With ReadOnly the data set serves display alone; writing is left to the delete functions and the
// edit windows.
void makeReadOnlyList(db::DataSet &list, const QString &name)
{
    list.setName(name);
    list.setUpdateMode(db::UpdateMode::ReadOnly);
}

} // namespace

// The base class is built before list_, so it can do no more with the reference than keep it until
// the members exist.
TEditGroundForm::TEditGroundForm(db::Connection &conn, QWidget *parent)
    : ListEditForm(list_, parent), conn_(conn), list_(conn, db::TransactionOptions::readOnlyCommitted()),
      subVenues_(conn, db::TransactionOptions::readOnlyCommitted())
{
    ui::declareCommand(this, CommandWindowRights(MainCommand::VenueAdministrationClick));
    setObjectName(QStringLiteral("EditGroundForm"));
    setWindowTitle(QStringLiteral("Venue Administration"));
    makeReadOnlyList(list_, QStringLiteral("FIBGroundQuery"));
    makeReadOnlyList(subVenues_, QStringLiteral("FIBSubVenueQuery"));
    list_.setSelectSql(VenueListStatement(InterfaceLanguageCode()));
    RunCommand(QStringLiteral("reading the list"), [this] { OpenDataSet(list_); });
    ui::ListEditDef def;
    def.dataSetName = QStringLiteral("FIBGroundQuery");
    def.grid = {{"GROUND_ID", "Ground ID", FieldKind::Number},
                {"ABBREVIATION", "Abbreviation"},
                {"NAME", "Venue Name"},
                {"VENUETYPE", "Venue Type"},
                {"PHONE", "Phone"},
                {"MAPNO", "Map No"},
                {"MAPREF", "Map Ref"},
                {"SHOWINFIXTUREGRID", "Show in Grid", FieldKind::Check},
                {"AVAIL_SAT", "Available Sat", FieldKind::Check},
                {"AVAIL_SUN", "Available Sun", FieldKind::Check},
                {"AVAIL_MON", "Available Mon", FieldKind::Check},
                {"AVAIL_TUE", "Available Tue", FieldKind::Check},
                {"AVAIL_WED", "Available Wed", FieldKind::Check},
                {"AVAIL_THU", "Available Thu", FieldKind::Check},
                {"AVAIL_FRI", "Available Fri", FieldKind::Check},
                {"SUBVENUES", "No. Subvenues", FieldKind::Number},
                {"ONLINEID", "Online ID", FieldKind::Number}};
    def.gridKey = ProductKey + QStringLiteral("\\v7\\EditVenueFormGrid");
    def.gridLayoutName = QStringLiteral("Edit Venue Grid Layout");
    def.keyField = QStringLiteral("GROUND_ID");
    def.countNoun = QStringLiteral("venues");
    def.searchFields = {QStringLiteral("NAME")};
    def.deletePhrase = QStringLiteral("deleting venue data");
    askStandardRights(def);
    // The hooks are set before build(def), so they are in place for whatever build calls.
    // showSubVenues could then run before subVenueGrid exists, which works because it touches the
    // data set and not the grid.
    editor().openRecord = [this](bool adding) { return openVenue(adding); };
    editor().beforeDelete = [this] { return askDelete(); };
    // PARENTID, not GROUND_ID, goes to both askDelete's check and DeleteVenue. Keep the two alike,
    // so that the venue checked is the one deleted.
    editor().removeCurrent = [this] { DeleteVenue(conn_, list_.value(QStringLiteral("PARENTID")).toInt()); };
    editor().rowChanged = [this] { showSubVenues(); };
    build(def);
    // The sub-venues of the venue the grid shows.
    subVenueGrid = new QTableView(this);
    subVenueGrid->setObjectName(QStringLiteral("subVenueGrid"));
    subVenueGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    subVenueGrid->verticalHeader()->hide();
    // The model is tied to subVenues_, so showSubVenues changes what this grid shows by reopening
    // that data set, without touching the view.
    subVenueGrid->setModel(new ui::DataSetModel(subVenues_,
                                                {{"NAME", "Subvenue Name"},
                                                 {"ABBREVIATION", "Abbreviation"},
                                                 {"LEVELNAME", "Level"},
                                                 {"VENUENO", "Number", FieldKind::Number},
                                                 {"ONLINEID", "Online ID", FieldKind::Number}},
                                                this));
    editor().body()->addWidget(subVenueGrid);
    // The venues keep most of the room.
    editor().body()->setStretchFactor(0, 2);
    // The indexes follow the order of adding, 0 the venues and 1 the sub-venues, so this has to
    // come after addWidget. Extra room is shared 2 to 1.
    editor().body()->setStretchFactor(1, 1);
    QPushButton *excel = editor().addButton("btnExcel", QStringLiteral("Excel"));
    connect(excel, &QPushButton::clicked, this, [this] { ExportClick(); });
    // Forced, so that the first read doesn't depend on whether a row change has already been
    // reported.
    showSubVenues(true);
}

TEditGroundForm::~TEditGroundForm() = default;

// Reads both lists again. The reload gets the current GROUND_ID as its key, or a null QVariant
// when the list is closed or has no current row.
void TEditGroundForm::RefreshVenueList()
{
    editor().reload(list_.isOpen() && list_.recNo() > 0 ? list_.value(QStringLiteral("GROUND_ID")) : QVariant());
    // The current venue may be the same as before, and without force showSubVenues would then skip
    // the read.
    showSubVenues(true);
}

// Unforced, it returns early when the venue is the one last shown and the data set is open: two
// calls for venue 12 read once, a move to 15 reads again. A data set left closed is read again
// even for the same venue. No current row counts as venue 0.
void TEditGroundForm::showSubVenues(bool force)
{
    const int parent = list_.isOpen() && list_.recNo() > 0 ? list_.value(QStringLiteral("GROUND_ID")).toInt() : 0;
    if (!force && parent == shownParent_ && subVenues_.isOpen())
        return;
    shownParent_ = parent;
    QString sql = SubVenueListStatement();
    // Slips the condition in ahead of the sort: "... order by" becomes "... and
    // g.ParentID=:ParentID order by". The statement must therefore have a where clause, the alias
    // g and a lower-case " order by", as the replacement is case-sensitive; without a match the
    // ParentID parameter would have no place in the SQL.
    sql.replace(QStringLiteral(" order by"), QStringLiteral(" and g.ParentID=:ParentID order by"));
    subVenues_.setSelectSql(sql);
    subVenues_.setParam(QStringLiteral("ParentID"), parent);
    RunCommand(QStringLiteral("reading the sub-venues"), [this] { OpenDataSet(subVenues_); });
}

// Returns the venue's id even when the window was cancelled, because the result of exec isn't
// looked at.
QVariant TEditGroundForm::openVenue(bool adding)
{
    // A new venue gets its id from NextTableID before the window opens; for an existing one the
    // list must stand on its row.
    const int id = adding ? NextTableID(QStringLiteral("Grounds"), true).toInt()
                          : list_.value(QStringLiteral("GROUND_ID")).toInt();
    {
        TGroundsForm form(conn_, this);
        form.OpenFormWith(id, 0, 0);
        form.exec();
    }
    // Its sub-venues may have changed: read them again with the list.
    shownParent_ = -1;
    // With shownParent_ at -1, which also differs from the 0 used for no row, the next row change
    // reads the sub-venues even if the venue is the same.
    return id;
}

// A refusal text ends the matter with an error message and false. An empty one leads to the
// question, whose answer is returned.
bool TEditGroundForm::askDelete()
{
    const QString refusal = VenueDeletionRefusal(conn_, list_.value(QStringLiteral("PARENTID")).toInt());
    if (!refusal.isEmpty()) {
        dialogs().message(ApplyTerminology(refusal), Icon::Error);
        return false;
    }
    return dialogs().confirm(ApplyTerminology(QStringLiteral("Are you sure you want to delete this venue and all its "
                                                             "associated data?")),
                             Icon::Warning);
}

void TEditGroundForm::ExportClick()
{
    // Exports the venue grid alone; the sub-venues below it aren't included.
    ExportGrid(1, grid(), QStringLiteral("Venues.xls"));
}

// --- exception dates ----------------------------------------------------------------------------

TEditExDateForm::TEditExDateForm(db::Connection &conn, QWidget *parent)
    : ListEditForm(list_, parent), conn_(conn), list_(conn, db::TransactionOptions::readOnlyCommitted())
{
    ui::declareCommand(this, CommandWindowRights(MainCommand::ExceptionDates1Click));
    setObjectName(QStringLiteral("EditExDateForm"));
    setWindowTitle(QStringLiteral("Exception Dates"));
    makeReadOnlyList(list_, QStringLiteral("ExQuery"));
    rbShowAll = new QRadioButton(QStringLiteral("Show All"), this);
    rbFromDate = new QRadioButton(QStringLiteral("From this date on"), this);
    rbFromDate->setChecked(true);
    deFrom = new QDateEdit(this);
    deFrom->setObjectName(QStringLiteral("deFrom"));
    deFrom->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    deFrom->setCalendarPopup(true);
    // Today is the fallback: it is passed in as the default, and it stands if the read fails
    // before a date is assigned.
    QDate start = QDate::currentDate();
    RunCommand(QStringLiteral("reading the first match"), [&] { start = ExceptionDatesStartDate(conn_, start); });
    // A date the editor can't hold is replaced by today. An invalid QDate sorts before valid ones,
    // so the first test catches it too.
    if (start < deFrom->minimumDate() || start > deFrom->maximumDate())
        start = QDate::currentDate();
    deFrom->setDate(start);
    list_.setSelectSql(ExceptionDateStatement());
    list_.setParam(QStringLiteral("AllText"), ApplyTerminology(QStringLiteral("All Competitions")));
    // setFilter reads the radio buttons and deFrom, so those are set up earlier, and the parameter
    // has to be there before the list opens.
    setFilter();
    RunCommand(QStringLiteral("reading the list"), [this] { OpenDataSet(list_); });
    ui::ListEditDef def;
    def.dataSetName = QStringLiteral("ExQuery");
    def.grid = {{"EXCEPTION_DATE", "Exception Date", FieldKind::Date},
                {"DAYOFWEEK", "Day of Week", FieldKind::Lookup, ui::weekdayLookup()},
                {"REASON", "Reason"},
                {"COMPNAME", "Competition(s) for which this applies"}};
    def.gridKey = ProductKey + QStringLiteral("\\v7\\EditPostcodeFormGrid");
    def.gridLayoutName = QStringLiteral("Edit Exception Date Grid Layout");
    def.countNoun = QStringLiteral("exception dates");
    def.deleteQuestion = ApplyTerminology(QStringLiteral("Are you sure you want to delete this exception date?"));
    def.deletePhrase = QStringLiteral("deleting exception date");
    askStandardRights(def);
    editor().openRecord = [this](bool adding) { return openExDate(adding); };
    // Date and competition together pick the record, so both are read from the current row.
    editor().removeCurrent = [this] {
        DeleteExceptionDate(conn_, list_.value(QStringLiteral("EXCEPTION_DATE")).toDate(),
                            list_.value(QStringLiteral("COMP_ID")).toInt());
    };
    build(def);
    QHBoxLayout *filters = editor().filterRow();
    filters->addWidget(new QLabel(QStringLiteral("Show these exception dates"), this));
    filters->addWidget(rbShowAll);
    filters->addWidget(rbFromDate);
    filters->addWidget(deFrom);
    filters->addStretch(1);
    // The two buttons exclude each other, so toggled on this one fires for a switch either way and
    // a single connection serves both.
    connect(rbShowAll, &QRadioButton::toggled, this, [this] { RefreshExceptionDates(); });
    // Connected after deFrom got its start date, which would otherwise ask for a reload before the
    // list was built. Under Show All a new date leaves the query parameter as it was.
    connect(deFrom, &QDateEdit::dateChanged, this, [this] { RefreshExceptionDates(); });
}

TEditExDateForm::~TEditExDateForm() = default;

void TEditExDateForm::setFilter()
{
    // One SQL statement serves both choices: Show All passes the fixed date ExceptionDatesShowAll
    // in place of the chosen one.
    list_.setParam(QStringLiteral("ExDate"), rbFromDate->isChecked() ? deFrom->date() : ExceptionDatesShowAll);
}

void TEditExDateForm::RefreshExceptionDates()
{
    // The parameter goes first, so that the reload runs with the filter now on screen.
    setFilter();
    editor().reload();
}

// Adding passes competition 0 and 1 January 1900 instead of a row's key; editing passes the
// current row's competition and date. The empty result names no row to the editor.
QVariant TEditExDateForm::openExDate(bool adding)
{
    TExDateForm form(conn_, this);
    if (adding)
        form.OpenFormWith(0, QDate(1900, 1, 1));
    else
        form.OpenFormWith(list_.value(QStringLiteral("COMP_ID")).toInt(),
                          list_.value(QStringLiteral("EXCEPTION_DATE")).toDate());
    form.exec();
    return {};
}

// QDialog sends both accept and reject through done, so onClosed hears of either ending. It is
// called last, after the base class has finished, and may be left unset.
void TEditExDateForm::done(int result)
{
    ListEditForm::done(result);
    if (onClosed)
        onClosed();
}

// --- round descriptors --------------------------------------------------------------------------

TEditRoundDescForm::TEditRoundDescForm(db::Connection &conn, QWidget *parent)
    : ListEditForm(list_, parent), conn_(conn), list_(conn, db::TransactionOptions::readOnlyCommitted()),
      comps_(conn, db::TransactionOptions::readOnlyCommitted())
{
    setObjectName(QStringLiteral("EditRoundDescForm"));
    setWindowTitle(QStringLiteral("Round Descriptor Administration"));
    makeReadOnlyList(list_, QStringLiteral("RoundDescQuery"));
    cbCompetition = new QComboBox(this);
    cbCompetition->setObjectName(QStringLiteral("cbCompetition"));
    comps_.setUpdateMode(db::UpdateMode::ReadOnly);
    comps_.setSelectSql(RoundDescriptorCompetitionsStatement());
    comps_.setParam(QStringLiteral("AllText"), ApplyTerminology(QStringLiteral(" All Competitions")));
    RunCommand(QStringLiteral("reading the competitions"), [this] { OpenDataSet(comps_); });
    // Columns are taken by position: 0 the id, kept as item data, and 1 the name shown. If the
    // competitions couldn't be read, the box stays empty.
    for (int i = 0; comps_.isOpen() && i < comps_.recordCount(); ++i)
        cbCompetition->addItem(comps_.value(i, 1).toString(), comps_.value(i, 0).toInt());
    // Starts on the entry with id 0. If there is none, findData gives -1 and filterCompId still
    // answers 0.
    cbCompetition->setCurrentIndex(cbCompetition->findData(0));
    list_.setSelectSql(RoundDescriptorStatement(filterCompId()));
    RunCommand(QStringLiteral("reading the list"), [this] { OpenDataSet(list_); });
    ui::ListEditDef def;
    def.dataSetName = QStringLiteral("RoundDescQuery");
    def.grid = {{"COMPNAME", "Competition"},
                {"GROUPNAME", "Group"},
                {"ROUNDNO", "Round", FieldKind::Number},
                {"ABBREV", "Abbreviation"},
                {"ROUNDNAME", "Round Description"}};
    def.keepGridLayout = false;
    def.countNoun = QStringLiteral("round descriptors");
    def.deletePhrase = QStringLiteral("deleting round descriptor");
    askStandardRights(def);
    editor().openRecord = [this](bool adding) { return openRoundDesc(adding); };
    editor().beforeDelete = [] {
        return dialogs().confirm(ApplyTerminology(QStringLiteral("Are you sure that you wish to delete this Round Descriptor?")));
    };
    editor().removeCurrent = [this] { DeleteRoundDescriptor(conn_, currentKey()); };
    // The competition's column shows while all competitions do.
    editor().rowChanged = [this] { grid()->setColumnHidden(0, filterCompId() != 0); };
    build(def);
    // With sorting off, the rows stay in the order the SQL gives them.
    grid()->setSortingEnabled(false);
    QHBoxLayout *filters = editor().filterRow();
    filters->addWidget(new QLabel(QStringLiteral("Competition:"), this));
    filters->addWidget(cbCompetition, 1);
    // Close ends the window as accepted.
    disconnect(btnClose, nullptr, &editor(), nullptr);
    // The editor's own connection is cut first, and both steps come after build, so that a click
    // on Close ends in accept without also reaching the editor.
    connect(btnClose, &QPushButton::clicked, this, &QDialog::accept);
    // activated reports the user's choice and not changes made in code, so filling the box above
    // couldn't set off a reload.
    connect(cbCompetition, &QComboBox::activated, this, [this] { RefreshRoundDescList(); });
    // The list is already open; this call also brings the competition column to the right state
    // and width for the starting filter.
    RefreshRoundDescList();
}

TEditRoundDescForm::~TEditRoundDescForm() = default;

// An empty box counts as 0, the same as choosing all competitions.
int TEditRoundDescForm::filterCompId() const
{
    return cbCompetition->currentIndex() < 0 ? 0 : cbCompetition->currentData().toInt();
}

// The competition is part of the SQL text and not a parameter, so the statement is set anew before
// the reload. With competition 7 column 0 is hidden, as the filter already names it; with 0 it is
// shown 200 pixels wide.
void TEditRoundDescForm::RefreshRoundDescList()
{
    const int comp = filterCompId();
    list_.setSelectSql(RoundDescriptorStatement(comp));
    editor().reload();
    grid()->setColumnHidden(0, comp != 0);
    if (comp == 0)
        grid()->setColumnWidth(0, 200);
}

// Competition, round and group together identify a descriptor. The values are placed by position,
// so their order has to match the fields of TRoundDescKey, and the list must have a current row.
TRoundDescKey TEditRoundDescForm::currentKey() const
{
    return {list_.value(QStringLiteral("COMPID")).toInt(), list_.value(QStringLiteral("ROUNDNO")).toInt(),
            list_.value(QStringLiteral("GROUPNO")).toInt()};
}

QVariant TEditRoundDescForm::openRoundDesc(bool adding)
{
    TRoundDescKey key;
    if (adding) {
        // A new descriptor takes the competition of the current row, even when the filter is on
        // all: on a row of competition 7 it is proposed for 7. With no rows the filter's
        // competition is used, which may be 0.
        const int comp = list_.isOpen() && !list_.isEmpty() ? list_.value(QStringLiteral("COMPID")).toInt() : filterCompId();
        key = ProposeRoundDescriptor(conn_, comp);
    } else {
        key = currentKey();
    }
    CompetitionWindows().editRoundDescriptor(key);
    return {};
}

// Runs the window modally: the call returns once it is closed, and the form and its data sets are
// destroyed with it, so conn has to last just that long.
void OpenVenueAdministration(db::Connection &conn, QWidget *parent)
{
    TEditGroundForm form(conn, parent);
    form.exec();
}

} // namespace pennant::competitions
