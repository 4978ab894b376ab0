/*
 * Runs the team administration window and its dialog of archived teams. In the main window the
 * combo box and the Current/Historical choice give a filter value, which selects the list
 * statement and decides which buttons are offered. A value above 0 is a competition; the others
 * are team-wide selections. Changes flow from ApplyCompetitionFilter to RefreshTeamList, which
 * reads the list again, and on to updateRegrade. The competition entries cached by
 * RefreshCompetitionList supply the started and finals flags, so they must be loaded before the
 * filter is applied.
 */
#include "competitions/forms/TeamListForms.h"

#include "core/CommandWindowRights.h"
#include "core/Rights.h"
#include "competitions/forms/InsertTeamForm.h"

#include <core/ErrorBox.h>
#include <platform/db/Statements.h>
#include <core/GlobalState.h>
#include <core/MaindataModule.h>
#include <core/SqlHelpers.h>
#include <core/Terminology.h>
#include <core/UserRights.h>
#include <core/WorkstationSettings.h>
#include <fixtures/FixtureQueries.h>
#include <members/MemberServices.h>
#include <organisation/forms/TeamMovementForm.h>
#include <organisation/forms/TeamsForm.h>
#include <platform/db/Query.h>
#include <platform/dialogs/Dialogs.h>
#include <platform/settings/SettingsStore.h>

#include <QAction>
#include <QComboBox>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>

#include <algorithm>

namespace pennant::competitions {

using organisation::TTeamsForm;
using ui::dialogs;
using ui::FieldKind;
using ui::Icon;

namespace {

constexpr TRightArea ArchiveArea = raArchives;

// Accepts T or Y in either case with blanks around it: " y " counts as started, while "F" and an
// empty value do not.
bool startedValue(const QString &v)
{
    const QString s = v.trimmed().toUpper();
    return s == QLatin1String("T") || s == QLatin1String("Y");
}

} // namespace

// list_ is a member and is constructed after the base class that receives it, so the base
// constructor must not use it yet. The real set-up happens in build, called from this body.
TEditTeamForm::TEditTeamForm(db::Connection &conn, QWidget *parent)
    : ListEditForm(list_, parent), conn_(conn), list_(conn, db::TransactionOptions::readOnlyCommitted())
{
    setObjectName(QStringLiteral("EditTeamForm"));
    ui::declareCommand(this, CommandWindowRights(MainCommand::Teams1Click));
    setWindowTitle(QStringLiteral("Team Administration"));
    list_.setName(QStringLiteral("CompetitorQuery"));
    list_.setUpdateMode(db::UpdateMode::ReadOnly);
    cbCompetition = new QComboBox(this);
    cbCompetition->setObjectName(QStringLiteral("cbCompetition"));
    rbCurrent = new QRadioButton(QStringLiteral("Current"), this);
    rbHistorical = new QRadioButton(QStringLiteral("Historical"), this);
    // Must come before RefreshCompetitionList, which asks current() which competitions to read.
    // The toggled signal is connected further down, so this call starts no refresh.
    rbCurrent->setChecked(true);
    RefreshCompetitionList();
    const int last = LastChoices().LastCompID;
    const int i = cbCompetition->findData(last);
    // A remembered competition that is not among the current ones is not found, and the first
    // entry is taken instead.
    cbCompetition->setCurrentIndex(i >= 0 ? i : 0);
    SetTeamListStatement(list_, filterValue(), current(), ApplyTerminology(QStringLiteral("No Competition")));
    RunCommand(QStringLiteral("reading the list"), [this] { OpenDataSet(list_); });

    ui::ListEditDef def;
    def.dataSetName = QStringLiteral("CompetitorQuery");
    def.grid = {{"TEAM_NAME", "Team Name"},
                {"COMPETITORNO", "Team No", FieldKind::Number},
                {"CLUB_NAME", "Club Name"},
                {"TEAM_ID", "Team ID", FieldKind::Number},
                {"COMPETITION_NAME", "Competition"},
                {"HOMEGROUND", "Home Venue"}};
    def.gridKey = ProductKey + QStringLiteral("\\v7\\EditTeamFormGrid");
    def.gridLayoutName = QStringLiteral("Edit Team Grid Layout");
    def.keyField = QStringLiteral("TEAM_ID");
    def.countNoun = QStringLiteral("teams");
    def.deletePhrase = QStringLiteral("deleting team data");
    def.rights = ListWriteRights();
    // These hooks are where the shared editor hands over to this window: openTeam shows the team
    // form, askDelete puts the question, and removeTeam does the work.
    editor().openRecord = [this](bool adding) { return openTeam(adding); };
    editor().beforeDelete = [this] { return askDelete(); };
    editor().removeCurrent = [this] { removeTeam(); };
    build(def);
    QHBoxLayout *filters = editor().filterRow();
    filters->addWidget(new QLabel(QStringLiteral("Competition"), this));
    filters->addWidget(cbCompetition, 1);
    filters->addWidget(new QLabel(QStringLiteral("Team Filter"), this));
    filters->addWidget(rbCurrent);
    filters->addWidget(rbHistorical);
    btnInsert = editor().addButton("btnInsert", QStringLiteral("Insert"));
    btnRegrade = editor().addButton("btnRegrade", QStringLiteral("Regrade"));
    btnArchive = editor().addButton("btnArchive", QStringLiteral("Archive"));
    btnUnarchive = editor().addButton("btnUnarchive", QStringLiteral("Unarchive"));
    // Add, Edit and Delete also say afterwards whether Regrade is offered.
    for (QPushButton *b : {btnAdd, btnEdit, btnDelete})
        disconnect(b, nullptr, &editor(), nullptr);
    // Row activation takes the same path as the Edit button, so Regrade is worked out again after
    // either.
    editor().rowActivated = [this] { EditClick(); };
    connect(btnAdd, &QPushButton::clicked, this, [this] { AddClick(); });
    connect(btnEdit, &QPushButton::clicked, this, [this] { EditClick(); });
    connect(btnDelete, &QPushButton::clicked, this, [this] { DeleteClick(); });

    popup = new QMenu(this);
    QMenu *assign = popup->addMenu(QStringLiteral("Assign Team Name using Player Names"));
    actAssignName = assign->addAction(QStringLiteral("For the selected Team"));
    actAssignAll = assign->addAction(QStringLiteral("For all teams in this competition"));
    grid()->setContextMenuPolicy(Qt::CustomContextMenu);
    // Visibility is decided each time the menu is asked for, because the filter can change between
    // two openings. Naming all teams is offered only for a real competition, since a team-wide
    // selection could cover far more teams.
    connect(grid(), &QWidget::customContextMenuRequested, this, [this, assign](const QPoint &at) {
        assign->menuAction()->setVisible(SportKind(Globals().DefaultSport) == 3);
        actAssignAll->setVisible(filterValue() > 0);
        popup->exec(grid()->viewport()->mapToGlobal(at));
    });
    connect(actAssignName, &QAction::triggered, this,
            [this] { RunCommand(QStringLiteral("naming the team"), [this] { AssignTeamNameFromPlayers(true, true); }); });
    connect(actAssignAll, &QAction::triggered, this,
            [this] { RunCommand(QStringLiteral("naming the teams"), [this] { AssignAllTeamNames(); }); });
    // activated is sent for a user's choice only, not for setCurrentIndex. Code that moves the
    // combo box itself, such as setFilterValue, must therefore apply the filter too.
    connect(cbCompetition, &QComboBox::activated, this, [this] { ApplyCompetitionFilter(); });
    // The two radio buttons exclude each other, so this one signal covers a switch in either
    // direction. Connecting rbHistorical as well would load everything twice.
    connect(rbCurrent, &QRadioButton::toggled, this, [this] {
        RefreshCompetitionList();
        cbCompetition->setCurrentIndex(0);
        ApplyCompetitionFilter();
    });
    connect(btnInsert, &QPushButton::clicked, this, [this] { RunCommand([this] { InsertClick(); }); });
    connect(btnRegrade, &QPushButton::clicked, this, [this] { RunCommand([this] { RegradeClick(); }); });
    connect(btnArchive, &QPushButton::clicked, this, [this] { RunCommand([this] { ArchiveClick(); }); });
    connect(btnUnarchive, &QPushButton::clicked, this, [this] { RunCommand([this] { UnarchiveClick(); }); });

    // Comes last because it enables buttons, sets tooltips and changes the grid, all of which have
    // to exist by now.
    ApplyCompetitionFilter();
    // Opens showing a list of teams, not a row and a half.
    resize(900, 600);
}

TEditTeamForm::~TEditTeamForm() = default;

bool TEditTeamForm::current() const { return rbCurrent->isChecked(); }

// Rebuilds the cached entries and the combo box, keeping the chosen id where it still exists. If
// the database read fails, the four fixed selections are still offered. The team list is not read
// again here; callers that need that do it themselves.
void TEditTeamForm::RefreshCompetitionList()
{
    entries_.clear();
    // The flags given to the fixed selections decide nothing, because the code that tests them
    // first requires a filter value above 0.
    const auto fixed = [this](int id, const char *name) {
        CompEntry e;
        e.id = id;
        e.name = ApplyTerminology(QString::fromUtf8(name));
        e.started = QStringLiteral("T");
        e.finalsDrawnUp = QStringLiteral("F");
        entries_ << e;
    };
    fixed(AllTeams, " All Teams");
    fixed(TeamsNotInCurrentComps, " Teams not in current Competitions");
    fixed(TeamsNotInAnyComps, " Teams not in Current/Historical Competitions");
    fixed(TeamsInCurrentComps, " Teams in Current Competitions");
    RunCommand(QStringLiteral("reading the competitions"), [this] {
        db::readOnly(conn_, [this](db::Transaction &tr) {
            db::Query q(tr, TeamCompetitionsStatement(current()));
            for (q.open(); !q.eof(); q.next()) {
                CompEntry e;
                e.id = q.asInt(0);
                e.name = q.asString(1);
                e.started = q.asString(2).trimmed();
                e.finalsDrawnUp = q.asString(3).trimmed();
                e.teamsRegistered = q.asInt(4);
                e.numTeams = q.asInt(5);
                entries_ << e;
            }
        });
    });
    // The sort is stable, so competitions with equal names stay in the order the statement
    // returned them.
    std::stable_sort(entries_.begin(), entries_.end(),
                     [](const CompEntry &a, const CompEntry &b) { return a.name.localeAwareCompare(b.name) < 0; });
    // Clearing and refilling moves the current index several times; blocking the signals keeps
    // those passing states from any listener.
    const QSignalBlocker block(cbCompetition);
    const QVariant was = cbCompetition->currentData();
    cbCompetition->clear();
    for (const CompEntry &e : entries_)
        cbCompetition->addItem(e.name, e.id);
    // Up to 20 entries open as a list of 8 visible lines, and 21 or more as a list of 20.
    cbCompetition->setMaxVisibleItems(entries_.size() <= 20 ? 8 : 20);
    // The id is looked up again because its position may have moved. If it is gone, the combo box
    // stays on the first entry, which became current when the items were added.
    if (was.isValid() && cbCompetition->findData(was) >= 0)
        cbCompetition->setCurrentIndex(cbCompetition->findData(was));
}

// Gives 0 when nothing is selected, so the tests for a value above 0 treat that as no competition.
int TEditTeamForm::filterValue() const
{
    return cbCompetition->currentIndex() < 0 ? 0 : cbCompetition->currentData().toInt();
}

// An id that is not listed selects the first entry, so the filter applied may differ from the
// value passed in.
void TEditTeamForm::setFilterValue(int value)
{
    const int i = cbCompetition->findData(value);
    cbCompetition->setCurrentIndex(i >= 0 ? i : 0);
    ApplyCompetitionFilter();
}

// The pointer leads into entries_ and is valid only until RefreshCompetitionList clears that list.
// Fetch it again after a refresh rather than keeping it.
const TEditTeamForm::CompEntry *TEditTeamForm::entry() const
{
    const int v = filterValue();
    for (const CompEntry &e : entries_)
        if (e.id == v)
            return &e;
    return nullptr;
}

// Brings selection mode, buttons and tooltips into line with the filter before the list is read.
// Insert needs a competition that has not started; Archive needs one of the two selections of
// teams outside competitions.
void TEditTeamForm::ApplyCompetitionFilter()
{
    const int v = filterValue();
    const CompEntry *e = entry();
    const bool comp = v > 0;
    // Only an explicit F counts as open. A blank flag, or a competition missing from the entries,
    // leaves Add and Insert disabled.
    const bool open = comp && e && e->started.toUpper() == QLatin1String("F");
    const bool many = v == TeamsNotInCurrentComps || v == TeamsNotInAnyComps;
    // Several rows can be chosen only where Archive is offered, because that command takes the
    // whole selection while Edit and Delete work on one current team.
    grid()->setSelectionMode(many ? QAbstractItemView::ExtendedSelection : QAbstractItemView::SingleSelection);
    btnArchive->setEnabled(many);
    btnInsert->setEnabled(open);
    // For a competition Add follows the open flag. Among the team-wide selections only
    // TeamsInCurrentComps refuses it, as a new team without a competition would not belong in that
    // list.
    btnAdd->setEnabled(comp ? open : v != TeamsInCurrentComps);
    const QString fixtured = ApplyTerminology(QStringLiteral("Competition is fixtured, use the regrade facility to add teams"));
    btnAdd->setToolTip(comp ? (open ? ApplyTerminology(QStringLiteral("Add a team to this competition")) : fixtured)
                       : v == AllTeams ? ApplyTerminology(QStringLiteral("Add a new team without assigning them to a "
                                                                         "competition"))
                       : v == TeamsInCurrentComps ? fixtured
                                                  : QString());
    btnDelete->setToolTip(ApplyTerminology(comp ? QStringLiteral("Remove the team from this competition without "
                                                                 "deleting them")
                                                : QStringLiteral("Delete the selected team")));
    RefreshTeamList();
}

void TEditTeamForm::RefreshTeamList()
{
    SetTeamListStatement(list_, filterValue(), current(), ApplyTerminology(QStringLiteral("No Competition")));
    // The current team's id is passed so that the reload can return to it; a closed list or one
    // without a current record passes an invalid key.
    editor().reload(list_.isOpen() && list_.recNo() > 0 ? list_.value(QStringLiteral("TEAM_ID")) : QVariant());
    updateRegrade();
}

// Offers Regrade only for a competition whose finals flag is F. With started T that is enough;
// with started F the database is also asked, and Regrade is offered only if FinalsTeamsUnset
// answers false. Should that query fail, regrade is still false and the button stays disabled.
void TEditTeamForm::updateRegrade()
{
    const CompEntry *e = entry();
    bool regrade = false;
    if (filterValue() > 0 && e && e->finalsDrawnUp.toUpper() == QLatin1String("F")) {
        regrade = startedValue(e->started);
        if (!regrade)
            RunCommand([&] { regrade = !fixtures::FinalsTeamsUnset(conn_, e->id); });
    }
    btnRegrade->setEnabled(regrade);
}

// The ids are sorted, so the result does not depend on the order in which rows were clicked. A
// closed list or an absent TEAM_ID field gives an empty result.
QList<int> TEditTeamForm::selectedTeamIds() const
{
    QList<int> ids;
    const int f = list_.isOpen() ? list_.fieldIndex(QStringLiteral("TEAM_ID")) : -1;
    if (f < 0)
        return ids;
    for (const QModelIndex &i : grid()->selectionModel()->selectedRows())
        ids << list_.value(i.row(), f).toInt();
    std::sort(ids.begin(), ids.end());
    return ids;
}

void TEditTeamForm::AddClick()
{
    addRecord();
    updateRegrade();
}

void TEditTeamForm::EditClick()
{
    editRecord();
    updateRegrade();
}

void TEditTeamForm::DeleteClick()
{
    deleteRecord();
    updateRegrade();
}

// Returns the id of the team when the edit form reports success and an invalid value when it does
// not. Adding returns the team that was current beforehand, whether or not anything was added.
QVariant TEditTeamForm::openTeam(bool adding)
{
    if (!adding) {
        const int team = list_.value(QStringLiteral("TEAM_ID")).toInt();
        const int comp = list_.value(QStringLiteral("COMP_ID")).toInt();
        return TTeamsForm::Open(conn_, TTeamsForm::ModeEdit, comp, team, current() ? 1 : 0) ? QVariant(team) : QVariant();
    }
    // Taken before the loop because RefreshTeamList reads the list again between two additions and
    // could change the current row.
    const QVariant was = list_.recNo() > 0 ? list_.value(QStringLiteral("TEAM_ID")) : QVariant();
    for (;;) {
        bool another = false;
        TTeamsForm::Open(conn_, TTeamsForm::ModeInsert, filterValue(), -999, current() ? 1 : 0, &another);
        // The next team is added over the list as it now stands.
        if (!another || !AllowedWrite(NoArea, wkAdd))
            return was;
        RefreshTeamList();
    }
}

void TEditTeamForm::InsertClick()
{
    CheckWrite(NoArea, wkAdd);
    const CompEntry *e = entry();
    // The entry is tested as well as the filter value, since its id and team counts are needed for
    // the call below.
    if (filterValue() <= 0 || !e)
        return;
    TInsertTeamForm::Execute(conn_, e->id,
                             QStringLiteral("  %1 of %2 teams registered").arg(e->teamsRegistered).arg(e->numTeams),
                             this);
    RefreshTeamList();
}

// The same test on the filter value picks the action in removeTeam. Keep the two in step, or the
// user would confirm one kind of deletion and get the other.
bool TEditTeamForm::askDelete()
{
    const QString question = filterValue() > 0
        ? QStringLiteral("Are you sure you want to delete this team from the competition?")
        : QStringLiteral("Are you sure you want to delete this team and all its associated data?");
    return dialogs().confirm(ApplyTerminology(question), Icon::Warning);
}

void TEditTeamForm::removeTeam()
{
    // Above 0 the team only leaves that competition; otherwise the team itself is deleted. Both
    // values are read before the command starts, while the list still stands on the chosen row.
    const int comp = filterValue();
    const int team = list_.value(QStringLiteral("TEAM_ID")).toInt();
    RunCommand(QStringLiteral("deleting team data"), [&] {
        try {
            if (comp > 0)
                RemoveTeamFromCompetition(conn_, comp, team);
            else
                DeleteTeam(conn_, team);
        } catch (const std::exception &) {
            // Announced first; the box that follows says what it was.
            dialogs().message(QStringLiteral("An error has occurred deleting this data"), Icon::Error);
            // Passing the exception on lets RunCommand report the cause; swallowing it here would
            // make the failed deletion look finished to its caller.
            throw;
        }
    });
    // The competitions' counts of teams changed.
    RefreshCompetitionList();
}

void TEditTeamForm::RegradeClick()
{
    // The competition of the current row comes first and the filter is the fallback. It has to be
    // read before the next line closes the list.
    const int comp = list_.isOpen() && list_.recNo() > 0 ? list_.value(QStringLiteral("COMP_ID")).toInt() : filterValue();
    // With the list closed, RefreshTeamList has no current team to pass on, so its reload gets an
    // invalid key.
    list_.close();
    organisation::TTeamMovementForm::Execute(conn_, comp, this);
    RefreshTeamList();
}

void TEditTeamForm::ArchiveClick()
{
    // Archiving changes the teams' rows: the Archives area and Edit.
    CheckWrite(ArchiveArea, wkEdit);
    const QList<int> ids = selectedTeamIds();
    // With nothing selected there is no question and no reload. Once the question has been asked,
    // the list is read again whatever the answer.
    if (ids.isEmpty())
        return;
    // The wording is translated before the number goes in, so the terminology step sees the
    // placeholder and not the count.
    if (dialogs().confirm(ApplyTerminology(QStringLiteral("Are you sure you wish to archive the %1 selected team(s)?"))
                              .arg(ids.size())))
        RunCommand(QStringLiteral("archiving teams"), [&] { ArchiveTeams(conn_, ids); });
    RefreshTeamList();
}

void TEditTeamForm::UnarchiveClick()
{
    // Archiving changes the teams' rows: the Archives area and Edit.
    CheckWrite(ArchiveArea, wkEdit);
    {
        // The inner block destroys the dialog, and with it its own data set, before the main list
        // is read again. The reload is unconditional because the result of exec is not looked at.
        TArchiveTeamDialog dialog(conn_, this);
        dialog.exec();
    }
    RefreshTeamList();
}

// Works on the list's current team. warn shows a message if the team yields no player text, and
// reposition reloads the list on that team; the run over all teams turns both off.
void TEditTeamForm::AssignTeamNameFromPlayers(bool warn, bool reposition)
{
    if (!list_.isOpen() || list_.recNo() < 1)
        return;
    // Team-wide selections are not competition ids, so they are passed as 0: filter 12 stays 12,
    // while -1 would become 0.
    const int comp = std::max(0, filterValue());
    const int team = list_.value(QStringLiteral("TEAM_ID")).toInt();
    QString text;
    TeamPlayersText(conn_, team, comp, QLatin1Char(';'), false, false, text);
    // An empty text never reaches NameTeam, so a team without players keeps the name it has.
    if (!text.isEmpty()) {
        NameTeam(conn_, team, text);
        if (reposition)
            editor().reload(team);
    } else if (warn) {
        dialogs().message(ApplyTerminology(QStringLiteral("Please add players to this team before using this option")),
                          Icon::Warning);
    }
}

// Names every team in the list, then returns to the team that was current at the start. Names are
// written one team at a time, so a failure part way leaves the teams already handled to whatever
// NameTeam did.
void TEditTeamForm::AssignAllTeamNames()
{
    const QVariant was = list_.isOpen() && list_.recNo() > 0 ? list_.value(QStringLiteral("TEAM_ID")) : QVariant();
    for (int row = 0; list_.isOpen() && row < list_.recordCount(); ++row) {
        // AssignTeamNameFromPlayers reads the list's current record, so the loop relies on the
        // data set following the grid's current row.
        grid()->setCurrentIndex(grid()->model()->index(row, 0));
        AssignTeamNameFromPlayers(false, false);
    }
    // One reload at the end is enough. Reloading inside the loop could reorder the rows under the
    // counter, so that teams were skipped or named twice.
    editor().reload(was);
}

void TEditTeamForm::done(int result)
{
    // Only a real competition is remembered for the next opening; closing on a team-wide selection
    // leaves the earlier choice in place.
    if (filterValue() > 0)
        LastChoices().LastCompID = filterValue();
    ListEditForm::done(result);
}

// --- archived teams --------------------------------------------------------------------------------

TArchiveTeamDialog::TArchiveTeamDialog(db::Connection &conn, QWidget *parent)
    : ListEditForm(list_, parent), conn_(conn), list_(conn, db::TransactionOptions::readOnlyCommitted())
{
    setObjectName(QStringLiteral("ArchiveTeamDialog"));
    setWindowTitle(QStringLiteral("Archived Teams"));
    list_.setUpdateMode(db::UpdateMode::ReadOnly);
    // This statement takes no filter, so it is set once and RefreshArchiveList only has to reload.
    list_.setSelectSql(ArchivedTeamsStatement());
    RunCommand(QStringLiteral("reading the list"), [this] { OpenDataSet(list_); });
    ui::ListEditDef def;
    def.grid = {{"NAME", "Team Name"},
                {"CLUBNAME", "Club Name"},
                {"TEAM_ID", "Team ID", FieldKind::Number},
                {"TEAMLEVEL", "Team Level", FieldKind::Number},
                {"SEX", "Sex"}};
    def.keepGridLayout = false;
    def.countNoun = QStringLiteral("Teams");
    def.searchFields = {QStringLiteral("NAME")};
    // The list serves only to choose teams, so the shared editing commands are turned off and
    // Unarchive is added as a button of its own.
    def.canAdd = def.canEdit = def.canDelete = false;
    build(def);
    grid()->setSelectionMode(QAbstractItemView::ExtendedSelection);
    btnUnarchive = editor().addButton("btnUnarchive", QStringLiteral("Unarchive"));
    connect(btnUnarchive, &QPushButton::clicked, this, [this] { RunCommand([this] { UnArchiveButtonClick(); }); });
}

TArchiveTeamDialog::~TArchiveTeamDialog() = default;

void TArchiveTeamDialog::RefreshArchiveList()
{
    editor().reload();
}

// Collects the ids of all selected rows before asking, so the question can state their number. A
// closed list or an absent id field gives no ids and ends the command quietly; after the question
// the list is reloaded even if the user declined.
void TArchiveTeamDialog::UnArchiveButtonClick()
{
    // Archiving changes the teams' rows: the Archives area and Edit.
    CheckWrite(ArchiveArea, wkEdit);
    QList<int> ids;
    const int f = list_.isOpen() ? list_.fieldIndex(QStringLiteral("TEAM_ID")) : -1;
    for (const QModelIndex &i : grid()->selectionModel()->selectedRows())
        if (f >= 0)
            ids << list_.value(i.row(), f).toInt();
    if (ids.isEmpty())
        return;
    if (dialogs().confirm(ApplyTerminology(QStringLiteral("Are you sure you wish to unarchive the %1 selected team(s)?"))
                              .arg(ids.size())))
        RunCommand(QStringLiteral("unarchiving teams"), [&] { UnarchiveTeams(conn_, ids); });
    RefreshArchiveList();
}

} // namespace pennant::competitions
