/*
 * Maintains leagues and tours through two pairs of windows: a list, and a record window that the
 * list opens for one key. For an add, the list draws a new key first and the record window starts
 * a row when it finds none for that key. The mode string given to the league list travels on to
 * the league window and selects other SQL, tables, key codes and tabs for transfer leagues. A
 * league and its transfer method are edited as cached rows in one shared transaction and reach the
 * database together in store(). OpenFormWith must run before a league window or list is shown,
 * since it builds their contents.
 */
#include "organisation/forms/LeaguesForms.h"


#include "members/forms/AddMemberWizardForm.h"

#include "organisation/Clubs.h"
#include "organisation/Officials.h"
#include "organisation/forms/CachedRows.h"
#include "platform/ui/DataGrid.h"
#include "organisation/forms/ClubsForm.h"
#include "organisation/forms/CodesForms.h"
#include "organisation/forms/SeasonForms.h"

#include "core/EPYCException.h"
#include "core/ErrorBox.h"
#include "core/GlobalState.h"
#include "core/KeyAllocation.h"
#include "core/CommandWindowRights.h"
#include "core/SqlHelpers.h"
#include "core/Terminology.h"
#include "core/Rights.h"
#include "mail/forms/MessageEditorForm.h"
#include "members/MemberServices.h"
#include "members/forms/MemberForm.h"
#include "shell/forms/EditorHelpers.h"

#include <platform/db/DbError.h>
#include <platform/dialogs/Dialogs.h>
#include <platform/ui/GridLayout.h>

#include <QComboBox>
#include <QEvent>
#include <QShowEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace pennant::organisation {

namespace {

// Draws the next key for a named counter. Callers do this before the record window opens, so an
// add that is then cancelled has already taken its number. toInt() gives 0 if the result is not a
// number.
int newKey(const QString &code)
{
    return NextTableID(code, true).toInt();
}

const QString LeagueGridKey = QStringLiteral("Software\\Kestrelby\\Pennantry\\v7\\EditLeagueFormGrid");
const QString LeagueGridName = QStringLiteral("Edit League Grid Layout");
const QString TourGridKey = QStringLiteral("Software\\Kestrelby\\Pennantry\\v7\\EditTourFormGrid");
const QString TourGridName = QStringLiteral("Edit Tour Grid Layout");

} // namespace

// ---------------------------------------------------------------- TLeaguesForm

TLeaguesForm::TLeaguesForm(db::Connection &connection, QWidget *parent)
    : TTabbedRecordForm(connection, QStringLiteral("LeaguesForm"), QStringLiteral("League/Association Administration"),
                        QStringLiteral("updating league data"), parent),
      league_(tr_), method_(tr_),
      officials_(connection, db::TransactionOptions::readOnlyCommitted()),
      clubs_(connection, db::TransactionOptions::readOnlyCommitted()),
      members_(connection, db::TransactionOptions::readOnlyCommitted()),
      seasons_(connection, db::TransactionOptions::readOnlyCommitted()),
      zones_(connection, db::TransactionOptions::readOnlyCommitted()),
      tours_(connection, db::TransactionOptions::readOnlyCommitted()),
      sports_(connection, db::TransactionOptions::readOnlyCommitted()),
      countries_(connection, db::TransactionOptions::readOnlyCommitted()),
      officialsPage_(*this, connection, officials_,
                     {EntityLeague, [this] { return id_; }, [] { return 0; }, [](int member) { ShowMemberForm(member); }})
{
    // The club, season and tour windows are opened through these callables, so replacing one
    // changes what the buttons open without touching the click handlers.
    showClubForm = [](TClubsForm &f) { return f.exec(); };
    ui::declareCommand(this, CommandWindowRights(MainCommand::Leagues1Click));
    showSeasonWindow = [this] { OpenSeasons(connection_, this); };
    showTourList = [this] {
        TEditTourForm form(connection_, this);
        form.exec();
    };
    // These eight only feed lookups and grids, each in its own read-only transaction. league_ and
    // method_ are the two that write, and both run in tr_.
    for (db::DataSet *ds : {&officials_, &clubs_, &members_, &seasons_, &zones_, &tours_, &sports_, &countries_})
        ds->setUpdateMode(db::UpdateMode::ReadOnly);
    // With cached updates, post() keeps a change in memory and applyUpdates() in store() writes
    // it, so nothing typed reaches the database before the user saves. The league's SQL and table
    // are missing here because they depend on the mode, which OpenFormWith sets.
    league_.setCachedUpdates(true);
    league_.setUpdateMode(db::UpdateMode::EditInsert);
    method_.setCachedUpdates(true);
    method_.setUpdateMode(db::UpdateMode::EditInsert);
    method_.setSelectSql(LeagueTransferMethodSql());
    // A transfer method has no id of its own: these three columns together pick the row to update.
    method_.setUpdateTable(QStringLiteral("TRANSFERMETHODS"),
                           {QStringLiteral("ENTITYID"), QStringLiteral("ENTITYTYPE"), QStringLiteral("LOCATIONTYPE")});
    members_.setSelectSql(LeagueMemberChoiceSql());
    seasons_.setSelectSql(LeagueSeasonChoiceSql());
    zones_.setSelectSql(LeagueZoneChoiceSql());
    tours_.setSelectSql(TourChoiceSql());
    sports_.setSelectSql(LeagueSportNameChoiceSql());
    countries_.setSelectSql(CountryChoiceSql());
    officials_.setSelectSql(EntityOfficialsSql(Globals().InterfaceLanguage, EntityLeague));
}

TLeaguesForm::~TLeaguesForm() = default;

// Call this once for each form object. It creates the tab widget and the pages, so a second call
// would add a second set; the callers construct a fresh form for each record.
void TLeaguesForm::OpenFormWith(int id, const QString &mode)
{
    // The officials page reads id_ through the lambda given to it in the constructor, so it must
    // be set before LoadOfficials runs further down.
    id_ = id;
    mode_ = mode;
    transfer_ = IsTransferMode(mode);
    const QString table = LeagueTable(transfer_);
    // The lookup lists are read before the field definitions below refer to them.
    for (db::DataSet *ds : {&members_, &seasons_, &zones_, &tours_, &sports_, &countries_})
        RefreshDataSet(*ds, {RefreshTransaction::Commit});
    if (transfer_) {
        method_.setParam(QStringLiteral("EntityID"), id);
        method_.setParam(QStringLiteral("LocationType"), QStringLiteral("E"));
        method_.open();
        // A league without a stored method gets a new row preset to "E", which the lookup on the
        // League page shows as Email. Outside transfer mode method_ is never opened, which is why
        // store() and hasUnsavedChanges() test isOpen() first.
        if (method_.isEmpty()) {
            method_.append();
            method_.setValue(QStringLiteral("ENTITYID"), id);
            method_.setValue(QStringLiteral("ENTITYTYPE"), 1);
            method_.setValue(QStringLiteral("LOCATIONTYPE"), QStringLiteral("E"));
            method_.setValue(QStringLiteral("METHOD"), QStringLiteral("E"));
        } else {
            method_.edit();
        }
    }
    league_.setSelectSql(LeagueRecordSql(transfer_));
    league_.setUpdateTable(table, {QStringLiteral("ID")});
    league_.setParam(QStringLiteral("ID"), id);
    league_.open();
    // No row for the id means a new league. For example, key 812 just drawn by the list finds
    // nothing, so a row with ID 812 is appended and given the defaults; an existing league goes
    // into edit instead.
    if (league_.isEmpty()) {
        league_.append();
        league_.setValue(QStringLiteral("ID"), id);
        ApplyNewLeagueDefaults(league_);
    } else {
        league_.edit();
    }

    // buildRecord supplies the window's outer layout. The tabs are inserted at its top with
    // stretch 1, so they take up the extra height when the window grows.
    QVBoxLayout *root = buildRecord(league_);
    pages_ = new QTabWidget(this);
    root->insertWidget(0, pages_, 1);

    QList<ui::FieldDef> details{
        {"NAME", "League/Association Name"},
        {"ZONE_ID", "Zone/Region", ui::FieldKind::Lookup,
         ui::Lookup::fromDataSet(zones_, QStringLiteral("UNIQUEID"), QStringLiteral("NAME"))},
        {"SEASON", "Season", ui::FieldKind::Lookup,
         ui::Lookup::fromDataSet(seasons_, QStringLiteral("SEASON_ID"), QStringLiteral("SEASONNAME"))},
        {"ABBREVIATION", "Abbreviation"},
        {"CONTACT", "Contact", ui::FieldKind::Lookup,
         ui::Lookup::fromDataSet(members_, QStringLiteral("PLAYER_ID"), QStringLiteral("FULLNAME"))},
        {"SPORT", "Sport", ui::FieldKind::Lookup,
         ui::Lookup::fromDataSet(sports_, QStringLiteral("ID"), QStringLiteral("SPORTNAME"))},
        {"ADDRESS1", "Address 1"}, {"ADDRESS2", "Address 2"}, {"SUBURB", "Suburb"}, {"STATE", "State"},
        {"POSTCODE", "Postcode"}, {"PHONE", "Phone No"}, {"ALT_PHONE", "Alt. Phone"}, {"FACSIMILE", "Fax"},
        {"PAGER", "Mobile"}, {"INTERNET", "Email"},
        {"ESTAB_YEAR", "Established", ui::FieldKind::Number, {}, 0},
        {"INCORPORATED", "Incorporated", ui::FieldKind::Check}, {"INC_DATE", "Incorporation Date", ui::FieldKind::Date},
        {"ACN", "Corporation Number"}, {"ABN", "Business Number"}};
    // These fields exist only in transfer mode. The same flag chose the record SQL above, so a
    // field added here has to be a column of the transfer variant.
    if (transfer_)
        details += QList<ui::FieldDef>{{"TRANSFERLIMIT", "Time Limit (in days)", ui::FieldKind::Number, {}, 0},
                                       {"WORKINGDAYS", "Working Days", ui::FieldKind::Check},
                                       {"SECRETARY", "Secretary"}, {"PRESIDENT", "President"}, {"MANAGER", "Manager"}};
    QWidget *leaguePage = addFieldPage(QStringLiteral("tabLeague"), QStringLiteral("League"), details, league_);
    if (transfer_) {
        // METHOD belongs to the row in method_, not to the league row, so it needs a separate set
        // of bindings although it sits on the same page.
        auto *methodFields = new ui::FieldBindings(
            method_,
            {{"METHOD", "Communicate with this league by", ui::FieldKind::Lookup,
              ui::Lookup::fromPairs({{QStringLiteral("E"), QStringLiteral("Email")}, {QStringLiteral("F"), QStringLiteral("Fax")}})}},
            leaguePage);
        leaguePage->layout()->addWidget(methodFields->panel());
    }
    auto *quick = new QHBoxLayout;
    btnQuickAddZone = ui::AddButton(leaguePage, quick, "btnQuickAddZone", QStringLiteral("Add Zone"));
    btnQuickAddSeason = ui::AddButton(leaguePage, quick, "btnQuickAddSeason", QStringLiteral("Add Season"));
    btnQuickAddContact = ui::AddButton(leaguePage, quick, "btnQuickAddContact", QStringLiteral("Add Contact"));
    auto *email = ui::AddButton(leaguePage, quick, "btnEmail", QStringLiteral("Email"));
    quick->addStretch(1);
    // The cast is unchecked: it relies on addFieldPage giving its page a QVBoxLayout. The same
    // holds for the Tournament page below.
    static_cast<QVBoxLayout *>(leaguePage->layout())->addLayout(quick);
    connect(btnQuickAddZone, &QPushButton::clicked, this, &TLeaguesForm::QuickAddZoneClick);
    connect(btnQuickAddSeason, &QPushButton::clicked, this, &TLeaguesForm::QuickAddSeasonClick);
    connect(btnQuickAddContact, &QPushButton::clicked, this, &TLeaguesForm::QuickAddContactClick);
    connect(email, &QPushButton::clicked, this, &TLeaguesForm::EmailClick);

    // This page edits the same league_ row as the League page; NAME, SEASON, ADDRESS1 and SUBURB
    // appear on both. The COUNTRY lookup uses NAME as key and as text, so the league stores the
    // country's name rather than an id.
    QWidget *tournament = addFieldPage(QStringLiteral("tabTournament"), QStringLiteral("Tavrix 3x3"),
                                  {{"NAME", "Tournament"},
                                   {"SEASON", "Season", ui::FieldKind::Lookup,
                                    ui::Lookup::fromDataSet(seasons_, QStringLiteral("SEASON_ID"), QStringLiteral("SEASONNAME"))},
                                   {"TOURID", "Tour", ui::FieldKind::Lookup,
                                    ui::Lookup::fromDataSet(tours_, QStringLiteral("TOURID"), QStringLiteral("NAME"))},
                                   {"STARTDATE", "Start Date", ui::FieldKind::Date},
                                   {"ENDDATE", "End Date", ui::FieldKind::Date},
                                   {"PUBLISHDATE", "Publish Date", ui::FieldKind::Date},
                                   {"REGISTRATIONSTARTDATE", "Registration Start", ui::FieldKind::Date},
                                   {"REGISTRATIONENDDATE", "Registration End", ui::FieldKind::Date},
                                   {"URL", "Web Address"},
                                   {"LEVELNAME", "Level", ui::FieldKind::Text, {}, -1, ui::ReadOnlyRule::ReadOnly},
                                   {"STATUS", "Status", ui::FieldKind::Text, {}, -1, ui::ReadOnlyRule::ReadOnly},
                                   {"TAVRIXID", "Tavrix ID", ui::FieldKind::Text, {}, -1, ui::ReadOnlyRule::ReadOnly},
                                   {"ADDRESS1", "Address 1"}, {"SUBURB", "Suburb/City"},
                                   {"COUNTRY", "Country", ui::FieldKind::Lookup,
                                    ui::Lookup::fromDataSet(countries_, QStringLiteral("NAME"), QStringLiteral("NAME"))}},
                                  league_);
    auto *tourRow = new QHBoxLayout;
    btnQuickAddTour = ui::AddButton(tournament, tourRow, "btnQuickAddTour", QStringLiteral("Add Tour"));
    tourRow->addStretch(1);
    static_cast<QVBoxLayout *>(tournament->layout())->addLayout(tourRow);
    connect(btnQuickAddTour, &QPushButton::clicked, this, &TLeaguesForm::QuickAddTourClick);
    addFieldPage(QStringLiteral("tabNotes"), QStringLiteral("Notes"), {{"NOTES", "Notes"}}, league_);

    // Officials.
    auto *offPage = new QWidget(pages_);
    auto *offLayout = new QVBoxLayout(offPage);
    auto *officialsGrid = new ui::DataGrid(officials_, TOfficialsPage::Columns(), offPage);
    offLayout->addWidget(officialsGrid, 1);
    officialsPage_.addButtons(officialsGrid, offLayout);
    addPage(offPage, QStringLiteral("tabOfficials"), QStringLiteral("Officials"));

    // Clubs.
    auto *clubPage = new QWidget(pages_);
    auto *clubLayout = new QVBoxLayout(clubPage);
    clubsGrid_ = new ui::DataGrid(clubs_,
                                {{"NAME", "Club Name"}, {"ADDRESS1", "Address"}, {"SUBURB", "Suburb"},
                                 {"PHONE", "Phone No"}, {"INTERNET", "Email Address"}},
                                clubPage);
    clubLayout->addWidget(clubsGrid_, 1);
    auto *clubButtons = new QHBoxLayout;
    btnAddClub = ui::AddButton(clubPage, clubButtons, "btnAddClub", QStringLiteral("Add"));
    btnEditClub = ui::AddButton(clubPage, clubButtons, "btnEditClub", QStringLiteral("Edit"));
    clubButtons->addStretch(1);
    clubLayout->addLayout(clubButtons);
    addPage(clubPage, QStringLiteral("tabClubs"), QStringLiteral("Clubs"));
    connect(btnAddClub, &QPushButton::clicked, this, &TLeaguesForm::AddClubClick);
    connect(btnEditClub, &QPushButton::clicked, this, &TLeaguesForm::EditClubClick);
    connect(clubsGrid_, &ui::DataGrid::rowActivated, this, &TLeaguesForm::EditClubClick);

    // The club SQL differs by mode, so it is set here and not in the constructor. SQL and
    // parameters must be in place before the two loads.
    clubs_.setSelectSql(LeagueClubsSql(transfer_));
    clubs_.setParam(QStringLiteral("LeagueID"), id);
    officials_.setParam(QStringLiteral("EntityID"), id);
    LoadClubs();
    LoadOfficials();

    const int officialsIndex = pages_->indexOf(offPage);
    const int tournamentIndex = pages_->indexOf(tournament);
    const int leagueIndex = pages_->indexOf(leaguePage);
    // Transfer mode wins over the 3x3 setting. Tabs are hidden, not removed, so their fields stay
    // bound to league_, and validate() has to ask which page is shown. With neither condition
    // true, all tabs stay visible and the title set in the constructor remains.
    if (transfer_) {
        pages_->setTabVisible(officialsIndex, false);
        pages_->setTabVisible(tournamentIndex, false);
        setWindowTitle(ApplyTerminology(QStringLiteral("Leagues for Clearance Administration")));
    } else if (Globals().Idctrl.Enable3x3) {
        pages_->setTabVisible(leagueIndex, false);
        pages_->setCurrentIndex(tournamentIndex);
        setWindowTitle(QStringLiteral("Tournament Administration"));
    }

    registerDataSet(QStringLiteral("FIBLeagueQuery"), league_);
    registerDataSet(QStringLiteral("FIBClubsQuery"), clubs_);
    registerDataSet(QStringLiteral("FIBOfficialsQuery"), officials_);
}

void TLeaguesForm::LoadOfficials()
{
    officialsPage_.load();
}

void TLeaguesForm::LoadClubs()
{
    RefreshDataSet(clubs_, {.transaction = RefreshTransaction::Commit, .keyField = QStringLiteral("CLUB_ID")});
    // Edit needs a club to work on. Because openClub reloads through this method, the button
    // follows the list, for instance becoming enabled after the first club is added.
    btnEditClub->setEnabled(!clubs_.isEmpty());
}

// Shared by add and edit. An unused clubId makes it an add, and id_ tells the club window which
// league the club was opened from.
void TLeaguesForm::openClub(int clubId)
{
    TClubsForm form(connection_, this);
    form.OpenFormWith(clubId, transfer_ ? QStringLiteral("TransferClubs") : QStringLiteral("Clubs"), id_);
    showClubForm(form);
    // The window's result is not looked at: the list is reread after a cancel too. The locate that
    // follows then selects the club by its id if it is in the list.
    LoadClubs();
    clubs_.locate(QStringLiteral("CLUB_ID"), clubId);
}

void TLeaguesForm::AddClubClick()
{
    RunCommand(QStringLiteral("updating club data"), [this] {
        // Asked before a key is taken; the club window asks again.
        CheckCommandWrite(MainCommand::Clubs1Click, wkAdd);
        // The two kinds of club take their numbers from different counters, so the code must match
        // the mode that openClub passes on.
        openClub(newKey(transfer_ ? QStringLiteral("ToFromClubs") : QStringLiteral("Clubs")));
    });
}

void TLeaguesForm::EditClubClick()
{
    RunCommand(QStringLiteral("updating club data"), [this] {
        CheckWrite(NoArea, wkEdit);
        // Activating a grid row also leads here without passing the button, so the button being
        // disabled is not enough to rule out an empty list.
        if (clubs_.isEmpty())
            return;
        openClub(clubs_.value(QStringLiteral("CLUB_ID")).toInt());
    });
}

void TLeaguesForm::QuickAddSeasonClick()
{
    // The season choice lists SEASONS rows: the season administration adds
    // one, and the choice is read again. Nothing is written into the league.
    RunCommand(QString(), [this] {
        CheckWrite(NoArea, wkAdd);
        // Typed values are moved into the league row first, because the revert at the end refills
        // the editors from that row and would otherwise drop them. If a value is not accepted, the
        // exception ends the command before the season window opens. The zone and tour buttons
        // follow the same pattern.
        if (const QString problem = submitAll(); !problem.isEmpty())
            throw EPYCException(problem);
        // The season administration as its command opens it, with its checks.
        OpenAsMainCommand(MainCommand::SeasonsClick, showSeasonWindow);
        RefreshDataSet(seasons_, {RefreshTransaction::Commit});
        for (const auto &b : bindings_)
            b->revert();
    });
}

void TLeaguesForm::QuickAddZoneClick()
{
    RunCommand(QString(), [this] {
        CheckWrite(NoArea, wkAdd);
        if (const QString problem = submitAll(); !problem.isEmpty())
            throw EPYCException(problem);
        const int code = ShowCodesWindow(connection_, -7, true, false);
        RefreshDataSet(zones_, {RefreshTransaction::Commit});
        // Unlike a new season or tour, the chosen zone goes straight into the league: a returned
        // code of 34 sets ZONE_ID to 34. Zero or a negative result leaves the zone alone. This has
        // to come after the zones are reread and before the revert, so that the editor can show
        // the new value with its name.
        if (code > 0)
            league_.setValue(QStringLiteral("ZONE_ID"), code);
        for (const auto &b : bindings_)
            b->revert();
    });
}

void TLeaguesForm::QuickAddTourClick()
{
    RunCommand(QString(), [this] {
        CheckWrite(NoArea, wkAdd);
        if (const QString problem = submitAll(); !problem.isEmpty())
            throw EPYCException(problem);
        // Only the choice of tours is renewed afterwards; the user still has to pick the tour for
        // this league.
        showTourList();
        RefreshDataSet(tours_, {RefreshTransaction::Commit});
        for (const auto &b : bindings_)
            b->revert();
    });
}

void TLeaguesForm::QuickAddContactClick()
{
    RunCommand(QString(), [] { AddMemberWithWizard(); });
}

void TLeaguesForm::EmailClick()
{
    RunCommand(QString(), [this] {
        // Submitting first means an address just typed is used even though the league has not been
        // saved. It changes the row in memory only.
        if (const QString problem = submitAll(); !problem.isEmpty())
            throw EPYCException(problem);
        const QString to = league_.value(QStringLiteral("INTERNET")).toString().trimmed();
        if (to.isEmpty())
            return;
        // The message key is drawn after the check for an empty address, so a click without an
        // address uses up no number.
        const int id = newKey(QStringLiteral("Messages"));
        mail::TMessageEditorForm editor(this);
        editor.OpenFormWith(id, to, QString(), QString(), QString(), QString(), QString(), false, QString(),
                            QStringLiteral("MailBox"));
        editor.exec();
    });
}

QString TLeaguesForm::validate()
{
    // The editors are submitted before the name is tested, since the test reads the row and not
    // the editor. An empty result means the record may be stored.
    if (const QString problem = submitAll(); !problem.isEmpty())
        return problem;
    // A name of blanks alone counts as missing, because it is trimmed before the test.
    if (league_.value(QStringLiteral("NAME")).toString().trimmed().isEmpty()) {
        const bool leagueShown = pageShown(QStringLiteral("tabLeague"));
        // Turns to the page where the name can be typed. When the League tab is hidden in 3x3
        // mode, that is the Tournament page, and the message changes with it.
        pages_->setCurrentWidget(page(leagueShown ? QStringLiteral("tabLeague") : QStringLiteral("tabTournament")));
        return leagueShown ? QStringLiteral("Please enter a League Name") : QStringLiteral("Please enter a Tournament Name");
    }
    return {};
}

void TLeaguesForm::store()
{
    // The league and its transfer method, in the form's one transaction.
    if (ui::HasPendingEdits(league_))
        league_.post();
    // Posting only moves the row into the cache. Both rows have to be posted before the updates
    // are applied, or the last edits would be left out of the save.
    if (ui::HasPendingEdits(method_))
        method_.post();
    tr_.ensureStarted();
    league_.applyUpdates();
    if (method_.isOpen())
        method_.applyUpdates();
    // The commit comes last, so league and method are stored together or not at all. If either
    // applyUpdates() throws, this line is not reached.
    tr_.commit();
}

// Outside transfer mode method_ is still closed when it is passed here and in reject().
void TLeaguesForm::saveFailed() { EditAgain({&league_, &method_}); }

bool TLeaguesForm::hasUnsavedChanges() const
{
    // Changes can sit in two places: typed into an editor but not yet submitted, or already held
    // in the cached rows. The quick-add buttons move them from the first to the second, so
    // checking the editors alone would miss them.
    for (const auto &b : bindings_)
        if (b->isModified())
            return true;
    return (league_.isOpen() && league_.hasPendingUpdates()) || (method_.isOpen() && method_.hasPendingUpdates());
}

void TLeaguesForm::reject()
{
    // The pending rows and their shared transaction are dealt with before the base class closes
    // the window.
    DiscardRows(tr_, {&league_, &method_});
    RecordDialog::reject();
}

// ---------------------------------------------------------------- TEditLeaguesForm

TEditLeaguesForm::TEditLeaguesForm(db::Connection &connection, QWidget *parent)
    : ListEditForm(leagues_, parent), connection_(connection),
      leagues_(connection, db::TransactionOptions::readOnlyCommitted()),
      sports_(connection, db::TransactionOptions::readOnlyCommitted())
{
    // The base class was handed leagues_ before that member was constructed, so the ListEditForm
    // constructor may keep the reference but must not use the dataset. The same applies to tours_
    // in TEditTourForm.
    setObjectName(QStringLiteral("EditLeaguesForm"));
    ui::declareCommand(this, CommandWindowRights(MainCommand::Leagues1Click));
    setWindowTitle(QStringLiteral("League/Association Administration"));
    showLeagueForm = [](TLeaguesForm &f) { return f.exec(); };
    leagues_.setUpdateMode(db::UpdateMode::ReadOnly);
    sports_.setUpdateMode(db::UpdateMode::ReadOnly);
}

TEditLeaguesForm::~TEditLeaguesForm() = default;

void TEditLeaguesForm::OpenFormWith(const QString &mode)
{
    // An existing grid means the window has been built. Later calls do nothing, so the mode of the
    // first call stays for the life of the window.
    if (grid())
        return;
    mode_ = mode;
    transfer_ = mode.compare(QLatin1String("TransferLeagues"), Qt::CaseInsensitive) == 0;
    sports_.setSelectSql(LeagueSportChoiceSql(Globals().InterfaceLanguage, Globals().ClientSportFilter));
    sports_.open();
    cbSport = new QComboBox(this);
    cbSport->setObjectName(QStringLiteral("cbSport"));
    const QVariant defaultSport = SettingsValue(connection_, QStringLiteral("DEFAULT_SPORT"));
    for (sports_.first(); !sports_.eof(); sports_.next())
        cbSport->addItem(sports_.value(QStringLiteral("SPORTNAME")).toString(), sports_.value(QStringLiteral("ID")));
    // findData returns -1 when the default sport is not among the listed ones, and qMax turns that
    // into 0, the first entry. If there are no sports at all, the box has no current data and the
    // list SQL is built with sport 0.
    cbSport->setCurrentIndex(qMax(0, cbSport->findData(defaultSport.toInt())));

    ui::ListEditDef def;
    if (transfer_) {
        setWindowTitle(ApplyTerminology(QStringLiteral("Leagues for Clearance Administration")));
    } else if (Globals().Idctrl.Enable3x3) {
        setWindowTitle(QStringLiteral("Tournament Administration"));
        def.grid = {{"ID", "ID"}, {"NAME", "Tournament"}, {"STARTDATE", "Start Date", ui::FieldKind::Date},
                    {"ENDDATE", "End Date", ui::FieldKind::Date}, {"PUBLISHDATE", "Publish Date", ui::FieldKind::Date},
                    {"STATUS", "Status"}, {"TAVRIXID", "Tavrix ID"}};
    }
    // Only the tournament branch has filled the columns by now, so transfer leagues and ordinary
    // leagues share this set.
    if (def.grid.isEmpty())
        def.grid = {{"ID", "ID"}, {"NAME", "League/Association Name"}, {"PHONE", "Phone No"},
                    {"ADDRESS1", "Address 1"}, {"POSTCODE", "Postcode"}, {"ZONENAME", "Zone/Region"},
                    {"INTERNET", "Email"}};
    leagues_.setSelectSql(LeagueListSql(transfer_, cbSport->currentData().toInt()));
    leagues_.open();
    def.gridName = QStringLiteral("grdLeagues");
    def.dataSetName = QStringLiteral("FIBLeagueQuery");
    def.gridKey = LeagueGridKey;
    def.gridLayoutName = LeagueGridName;
    def.keyField = QStringLiteral("ID");
    def.countNoun = QStringLiteral("league(s)");
    def.postPhrase = QStringLiteral("updating league data");
    def.deletePhrase = QStringLiteral("deleting league data");
    def.readPhrase = QStringLiteral("reading the leagues");
    def.closeText = QStringLiteral("Close");
    def.rights = ListWriteRights();
    // The list's buttons work through these hooks: openRecord shows the record window and returns
    // a key, beforeDelete asks the user, and removeCurrent deletes the current league from the
    // tables of the mode. They are assigned before build() is called.
    editor().openRecord = [this](bool adding) { return openLeague(adding); };
    editor().beforeDelete = [this] { return askDelete(); };
    editor().removeCurrent = [this] {
        DeleteLeague(connection_, transfer_, leagues_.value(QStringLiteral("ID")).toInt());
    };
    build(def);
    btnAdd->setText(QStringLiteral("Add"));
    btnEdit->setText(QStringLiteral("Edit"));
    btnDelete->setText(QStringLiteral("Delete"));
    btnHelp->setText(QStringLiteral("Help"));

    auto *filterRow = new QHBoxLayout;
    filterRow->addWidget(new QLabel(QStringLiteral("Sport"), this));
    filterRow->addWidget(cbSport);
    filterRow->addWidget(new QLabel(QStringLiteral("Search"), this));
    edtSearch = new QLineEdit(this);
    edtSearch->setObjectName(QStringLiteral("edtSearch"));
    filterRow->addWidget(edtSearch, 1);
    static_cast<QVBoxLayout *>(layout())->insertLayout(0, filterRow);
    // activated fires only when the user picks an entry, so filling the box or setting its index
    // in code does not reload the list.
    connect(cbSport, qOverload<int>(&QComboBox::activated), this, &TEditLeaguesForm::SportChosen);
    // Searching moves to a league by name and leaves the list's SQL alone, whereas choosing a
    // sport runs a new query.
    connect(edtSearch, &QLineEdit::textChanged, this, [this](const QString &text) {
        LocateInDataSet(leagues_, QStringLiteral("NAME"), text);
    });
}

void TEditLeaguesForm::RefreshList()
{
    // Before OpenFormWith has run there is neither a grid nor a sport box, and the code below
    // needs both.
    if (!grid())
        return;
    // The current ID is read while the dataset is still open, since it is closed to change the
    // SQL. With league 15 selected, reload receives 15; with an empty or closed list it receives
    // an invalid QVariant.
    const QVariant key = leagues_.isOpen() && !leagues_.isEmpty() ? leagues_.value(QStringLiteral("ID")) : QVariant();
    leagues_.close();
    leagues_.setSelectSql(LeagueListSql(transfer_, cbSport->currentData().toInt()));
    editor().reload(key);
}

void TEditLeaguesForm::SportChosen() { RefreshList(); }

QVariant TEditLeaguesForm::openLeague(bool adding)
{
    // As with clubs, the counter depends on the mode. The key is returned even if the league
    // window was cancelled, which differs from openTour below.
    const int key = adding ? newKey(transfer_ ? QStringLiteral("ToFroms") : QStringLiteral("Leagues"))
                           : leagues_.value(QStringLiteral("ID")).toInt();
    TLeaguesForm form(connection_, this);
    form.OpenFormWith(key, mode_);
    showLeagueForm(form);
    return key;
}

bool TEditLeaguesForm::askDelete()
{
    const ui::Button answer =
        ui::dialogs().ask(QStringLiteral("Are you sure you want to delete this league and all its associated data?"),
                          ui::Button::Yes | ui::Button::No | ui::Button::Help, ui::Icon::Warning);
    // Only Yes deletes; Help opens the help.
    if (answer == ui::Button::Help)
        helpRequested();
    // After Help the result is false, so the deletion does not continue and the user has to start
    // it again.
    return answer == ui::Button::Yes;
}

// ---------------------------------------------------------------- TToursForm

TToursForm::TToursForm(db::Connection &connection, QWidget *parent) : RecordDialog(parent), tour_(connection)
{
    setObjectName(QStringLiteral("ToursForm"));
    setWindowTitle(QStringLiteral("Tour Administration"));
    setSavePhrase(QStringLiteral("saving tour data"));
    tour_.setSelectSql(TourRecordSql());
    tour_.setUpdateTable(QStringLiteral("TOUR"), {QStringLiteral("TOURID")});
    tour_.setUpdateMode(db::UpdateMode::EditInsert);
    // Opened on id -1 so that the editors can be bound here; OpenFormWith supplies the real id.
    // The tour SQL does not depend on a mode, so unlike the league window everything can be built
    // in the constructor.
    tour_.setParam(QStringLiteral("TID"), -1);
    tour_.open();
    buildRecord(tour_, {{"TOURID", "Tour ID", ui::FieldKind::Number, {}, 0, ui::ReadOnlyRule::ReadOnly},
                        {"TAVRIXID", "Tavrix ID", ui::FieldKind::Text, {}, -1, ui::ReadOnlyRule::ReadOnly},
                        {"NAME", "Name"},
                        {"STATUS", "Status"},
                        {"STARTDATE", "Start Date", ui::FieldKind::Date},
                        {"ENDDATE", "End Date", ui::FieldKind::Date}});
    btnHelp->hide();
}

void TToursForm::OpenFormWith(int tourId)
{
    tour_.setParam(QStringLiteral("TID"), tourId);
    RefreshDataSet(tour_, true);
    if (tour_.isEmpty()) {
        tour_.append();
        tour_.setValue(QStringLiteral("TOURID"), tourId);
        // RECSTATUS has no editor in this window, so a new tour gets its value here. Existing
        // tours keep the one they have.
        tour_.setValue(QStringLiteral("RECSTATUS"), 1);
    } else {
        tour_.edit();
    }
    // Done after the row is in insert or edit state. Both id fields are read-only, so the focus
    // passes over them to Name.
    fields()->focusFirstEditable();
}

QString TToursForm::validate()
{
    // The name is trimmed for this test only; the row keeps it as typed. The dates are not
    // compared with each other here.
    if (tour_.value(QStringLiteral("NAME")).toString().trimmed().isEmpty())
        return QStringLiteral("You must enter a name for this tour");
    return {};
}

// ---------------------------------------------------------------- TEditTourForm

TEditTourForm::TEditTourForm(db::Connection &connection, QWidget *parent)
    : ListEditForm(tours_, parent), connection_(connection), tours_(connection, db::TransactionOptions::readOnlyCommitted())
{
    setObjectName(QStringLiteral("EditTourForm"));
    setWindowTitle(QStringLiteral("Tour Administration"));
    showTourForm = [](TToursForm &f) { return f.exec(); };
    tours_.setSelectSql(TourListSql());
    tours_.setUpdateMode(db::UpdateMode::ReadOnly);
    tours_.open();
    ui::ListEditDef def;
    def.grid = {{"TOURID", "Tour ID"}, {"NAME", "Tour Name"}, {"STARTDATE", "Start Date", ui::FieldKind::Date},
                {"ENDDATE", "End Date", ui::FieldKind::Date}, {"STATUS", "Status"}, {"TAVRIXID", "Tavrix ID"}};
    def.dataSetName = QStringLiteral("FIBTourQuery");
    def.gridKey = TourGridKey;
    def.gridLayoutName = TourGridName;
    def.keyField = QStringLiteral("TOURID");
    def.countNoun = QStringLiteral("tours");
    def.postPhrase = QStringLiteral("saving tour data");
    def.deletePhrase = QStringLiteral("saving tour data");
    def.readPhrase = QStringLiteral("reading the tours");
    def.closeText = QStringLiteral("Close");
    def.rights = ListWriteRights();
    editor().openRecord = [this](bool adding) { return openTour(adding); };
    // Only Yes lets the deletion go on; No and Cancel have the same effect.
    editor().beforeDelete = [] {
        return ui::dialogs().ask(QStringLiteral("Are you sure you want to delete this tour?"),
                                 ui::Button::Yes | ui::Button::No | ui::Button::Cancel, ui::Icon::Warning)
               == ui::Button::Yes;
    };
    editor().removeCurrent = [this] {
        // tours_ is read-only, so the deletion runs in a transaction of its own supplied by
        // inAction. The id comes from the list's current row.
        db::inAction(connection_,
                     [&](db::Transaction &tr) { DeleteTour(tr, tours_.value(QStringLiteral("TOURID")).toInt()); });
    };
    build(def);
    btnAdd->setText(QStringLiteral("Add"));
    btnEdit->setText(QStringLiteral("Edit"));
    btnDelete->setText(QStringLiteral("Delete"));
    btnHelp->hide();

    auto *searchRow = new QHBoxLayout;
    searchRow->addWidget(new QLabel(QStringLiteral("Search"), this));
    edtSearch = new QLineEdit(this);
    edtSearch->setObjectName(QStringLiteral("edtSearch"));
    // Routes the box's key presses through eventFilter, which lets the arrow keys move in the list
    // while the user is typing a search.
    edtSearch->installEventFilter(this);
    searchRow->addWidget(edtSearch, 1);
    static_cast<QVBoxLayout *>(layout())->insertLayout(0, searchRow);
    connect(edtSearch, &QLineEdit::textChanged, this, [this](const QString &text) {
        LocateInDataSet(tours_, QStringLiteral("NAME"), text);
    });
}

TEditTourForm::~TEditTourForm() = default;

bool TEditTourForm::eventFilter(QObject *watched, QEvent *event)
{
    // An empty or closed list leaves the arrow keys to normal handling, as there is no row to move
    // to.
    if (watched == edtSearch && event->type() == QEvent::KeyPress && tours_.isOpen() && !tours_.isEmpty()) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Up) {
            tours_.prior();
            // Returning true consumes the key, so the search box does not receive it and keeps
            // both its text and the focus.
            return true;
        }
        if (key == Qt::Key_Down) {
            tours_.next();
            return true;
        }
    }
    return ListEditForm::eventFilter(watched, event);
}

QVariant TEditTourForm::openTour(bool adding)
{
    // The current id is remembered before the window opens and before the search is cleared,
    // because clearing can move the list to another row. On an empty list it is an invalid
    // QVariant.
    const QVariant current = tours_.isEmpty() ? QVariant() : tours_.value(QStringLiteral("TOURID"));
    const int key = adding ? newKey(QStringLiteral("Tours")) : current.toInt();
    TToursForm form(connection_, this);
    form.OpenFormWith(key);
    const bool saved = showTourForm(form) == QDialog::Accepted;
    if (!adding)
        return current;
    // A new tour is shown with the search cleared.
    edtSearch->clear();
    // Tells the list which tour to stand on after an add. From tour 4 with new key 9, saving
    // returns 9 and cancelling returns 4. The search is cleared in both cases.
    return saved ? QVariant(key) : current;
}

void OpenLeagueList(db::Connection &connection, const QString &mode, QWidget *parent)
{
    TEditLeaguesForm form(connection, parent);
    // The constructor does not create the grid, so the list has to be built here before the window
    // is shown. exec() then blocks until the user closes it.
    form.OpenFormWith(mode);
    form.exec();
}

} // namespace pennant::organisation
