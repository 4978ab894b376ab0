/*
 * Shows and edits one team in a tabbed window, either on its own or as an entrant of a
 * competition. The team, its competitor row and its registered players are three cached data sets
 * on the single transaction tr_, so writeTeam() can put their changes in the database with one
 * commit, while the choice lists read through transactions of their own. OpenFormWith() must run
 * before the window is shown: it finds or appends the rows, fills the lists, builds the widgets
 * and last of all subscribes to field changes. Officials, groups and competitions are read when
 * their page is entered. Adding or removing players and groups writes straight away, so reject()
 * has to withdraw registrations made for a team that was never saved.
 */
#include "organisation/forms/TeamsForm.h"
#include "core/CommandWindowRights.h"
#include "mail/forms/EditCategoryForm.h"

#include "organisation/forms/OrganisationOuterWindows.h"
#include "organisation/CustomFields.h"
#include "organisation/Officials.h"
#include "organisation/forms/EditClubForm.h"
#include "organisation/forms/CachedRows.h"
#include "organisation/PostalCodes.h"
#include "organisation/TeamEntry.h"
#include "organisation/forms/StoredLogo.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/ListEditForm.h"
#include "organisation/forms/CodesForms.h"
#include "organisation/forms/CustomFieldsForm.h"
#include "organisation/forms/PostcodeForms.h"

#include "core/EPYCException.h"
#include "core/ErrorBox.h"
#include "core/RecordChanged.h"
#include "core/GlobalState.h"
#include "core/KeyAllocation.h"
#include "core/MaindataModule.h"
#include "core/Pictures.h"
#include "core/ShellHelpers.h"
#include "core/SqlHelpers.h"
#include "core/Terminology.h"
#include "core/Rights.h"
#include "ladders/PlayerTeams.h"
#include "mail/MailingGroups.h"
#include "mail/forms/MessageEditorForm.h"
#include "members/MemberDetails.h"
#include "members/MemberServices.h"
#include "members/forms/MemberForm.h"
#include "shell/forms/EditorHelpers.h"
#include "shell/forms/ExportGrid.h"
#include "shell/forms/PreviewForm.h"

#include <platform/db/DbError.h>
#include <platform/dialogs/Dialogs.h>

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDate>
#include <QDateTime>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace pennant::organisation {

namespace {

// The base name for an exported player list. A separator is added only when a folder is set and
// does not already end in one: folder "out" and team "Reds" give "out/Players for Reds", while an
// empty folder gives just "Players for Reds".
QString exportBase(const QString &name)
{
    QString folder = Globals().ExportFolder;
    if (!folder.isEmpty() && !folder.endsWith(QLatin1Char('/')) && !folder.endsWith(QLatin1Char('\\')))
        folder += QLatin1Char('/');
    return folder + QStringLiteral("Players for %1").arg(name);
}

// Puts the grid on the clipboard as tab-separated text, one line a row, which a spreadsheet can
// paste into cells. It walks the model and not the view, so columns come in model order, and no
// heading line is written.
void copyGrid(QTableView *grid)
{
    QStringList lines;
    QAbstractItemModel *m = grid->model();
    for (int r = 0; r < m->rowCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < m->columnCount(); ++c)
            cells << m->index(r, c).data().toString();
        lines << cells.join(QLatin1Char('\t'));
    }
    QApplication::clipboard()->setText(lines.join(QLatin1Char('\n')));
}

// Null, empty and nothing but spaces all count as blank, so a name made of spaces is treated as
// missing by validate() and by the club name offer.
bool blank(const QVariant &v)
{
    return v.isNull() || v.toString().trimmed().isEmpty();
}

} // namespace

// The team, competitor and player sets share tr_ so that they are saved or rolled back together;
// the lists each get a read-only transaction that a save does not touch. The logo and officials
// parts take the team's id through a function and not as a value, because TeamID is set later, in
// OpenFormWith(), and changes again when a new team is given its key.
TTeamsForm::TTeamsForm(db::Connection &connection, QWidget *parent)
    : TTabbedRecordForm(connection, QStringLiteral("TeamsForm"), QStringLiteral("Team Administration"),
                        QStringLiteral("updating team data"), parent),
      team_(tr_), competitor_(tr_), players_(tr_),
      clubs_(connection, db::TransactionOptions::readOnlyCommitted()),
      venues_(connection, db::TransactionOptions::readOnlyCommitted()),
      levels_(connection, db::TransactionOptions::readOnlyCommitted()),
      countries_(connection, db::TransactionOptions::readOnlyCommitted()),
      roles_(connection, db::TransactionOptions::readOnlyCommitted()),
      positions_(connection, db::TransactionOptions::readOnlyCommitted()),
      officials_(connection, db::TransactionOptions::readOnlyCommitted()),
      groups_(connection, db::TransactionOptions::readOnlyCommitted()),
      memberships_(connection, db::TransactionOptions::readOnlyCommitted()),
      matches_(connection, db::TransactionOptions::readOnlyCommitted()),
      played_(connection, db::TransactionOptions::readOnlyCommitted()),
      playedChoice_(connection, db::TransactionOptions::readOnlyCommitted()),
      logo_(connection, [this] { return TeamPhotoSlot(TeamID); }, previewLogo, QStringLiteral("updating team logo")),
      officialsPage_(*this, connection, officials_,
                     {EntityTeam, [this] { return TeamID; },
                      [this] {
                          // A null club is passed on as -1, the same value OpenFormWith() stores
                          // for a new team that has no club.
                          const QVariant club = team_.value(QStringLiteral("CLUB_ID"));
                          return club.isNull() ? -1 : club.toInt();
                      },
                      [this](int member) { showMemberForm(member); }, true})
{
    // The officials page was handed a function that calls showMemberForm through this window when
    // it is used, so it is enough to set it here, after the member initialisers have run.
    showMemberForm = [](int member) { ShowMemberForm(member); };
    ui::declareCommand(this, CommandWindowRights(MainCommand::Teams1Click));
    previewLogo = [this](const QString &file, QString *accepted) { return PreviewImageFile(file, this, accepted); };
    // These sets fill lists and grids and are never written through; changes to what they show go
    // through helper functions that take a connection or a transaction.
    for (db::DataSet *ds : {&clubs_, &venues_, &levels_, &countries_, &roles_, &positions_, &officials_, &groups_,
                            &memberships_, &matches_, &played_, &playedChoice_})
        ds->setUpdateMode(db::UpdateMode::ReadOnly);
    // With cached updates a posted row stays in memory until applyUpdates() in writeTeam(), so the
    // user can still cancel after moving between fields and pages.
    team_.setCachedUpdates(true);
    team_.setUpdateMode(db::UpdateMode::EditInsert);
    team_.setSelectSql(TeamRecordSql());
    team_.setUpdateTable(QStringLiteral("TEAMS"), {QStringLiteral("TEAM_ID")});
    competitor_.setCachedUpdates(true);
    competitor_.setUpdateMode(db::UpdateMode::EditInsert);
    competitor_.setSelectSql(TeamCompetitorSql());
    competitor_.setUpdateTable(QStringLiteral("COMPETITORS"),
                               {QStringLiteral("COMPID"), QStringLiteral("COMPETITORID"), QStringLiteral("GROUPNO")});
    // Registrations can be edited here but not inserted or deleted: new ones come from the window
    // that AddPlayerClick() opens, and removal goes through DeregisterTeamPlayer(). The select
    // text is left to LoadPlayers(), since it depends on whether the window was opened for a
    // competition.
    players_.setCachedUpdates(true);
    players_.setUpdateMode(db::UpdateMode::Edit);
    players_.setUpdateTable(QStringLiteral("REGPLAY"), {QStringLiteral("REGPLAY_ID")});

    clubs_.setSelectSql(TeamClubChoiceSql());
    venues_.setSelectSql(TeamVenueChoiceSql());
    levels_.setSelectSql(TeamLevelChoiceSql());
    countries_.setSelectSql(PostcodeCountriesSql());
    groups_.setSelectSql(TeamGroupChoiceSql());
    memberships_.setSelectSql(TeamGroupsSql());
    customDefs_.setSelectSql(CustomFieldLayoutSql());
    customDefs_.setParam(QStringLiteral("TableName"), QStringLiteral("TEAMS"));
    // One choice list for each custom lookup field, told apart by its code type: field 1 reads
    // type -71 and field 10 reads -80. They are stored in field order, so field n finds its list
    // at index n - 1 in build(), and changing the order here would give fields each other's
    // choices.
    for (int n = 1; n <= 10; ++n) {
        auto ds = std::make_unique<db::DataSet>(connection_, db::TransactionOptions::readOnlyCommitted());
        ds->setUpdateMode(db::UpdateMode::ReadOnly);
        ds->setSelectSql(TeamLookupChoicesSql());
        ds->setParam(QStringLiteral("CodeType"), -70 - n);
        customLookups_.push_back(std::move(ds));
    }
}

// The subscription is dropped first, so that no change notice can reach fieldChanged() while the
// members it uses are being destroyed.
TTeamsForm::~TTeamsForm()
{
    teamWatch_.reset();
}

// The sport whose player roles and positions are offered. It is the competition's sport when the
// window was opened for one that can be read, and the default sport otherwise.
int TTeamsForm::sportIdForLists() const
{
    if (InCompetition) {
        if (const auto comp = ReadTeamCompetition(connection_, CompID))
            return comp->SportID;
    }
    return Globals().DefaultSport;
}

// Runs the window modally and returns whether it was accepted. addAnother may be null; when given,
// it becomes true only if the window was accepted and the save asked for another team. The window
// lives on the stack, so the flag has to be read before returning.
bool TTeamsForm::Open(db::Connection &connection, int mode, int compId, int teamId, int newRecStatus, bool *addAnother)
{
    // A negative competition id means the same as 0 here: the team is opened outside any
    // competition.
    compId = compId > 0 ? compId : 0;
    TTeamsForm form(connection);
    // The mode and record status go in before OpenFormWith(), which reads both while it prepares
    // the row and the buttons.
    form.OpenMode = mode;
    form.InCompetition = compId > 0;
    form.CompID = compId;
    form.NewRecStatus = newRecStatus;
    form.OpenFormWith(compId, teamId, false, QLatin1Char('F'), 0, 0, true);
    const bool ok = form.exec() == QDialog::Accepted;
    if (addAnother)
        *addAnother = ok && form.AddAnotherTeam();
    return ok;
}

// Prepares the window for one team. The order matters: rows first, then the lists, then the
// widgets that are bound to them, then the parts that depend on the mode, and the change
// subscription at the very end. A teamId with no row in the database makes the window create a new
// team.
void TTeamsForm::OpenFormWith(int compId, int teamId, bool openOnPlayersPage, QChar teamIsPlayer, int playerId,
                              int player2Id, bool interactive)
{
    InCompetition = compId > 0;
    CompID = compId;
    // Two competition ids are kept on purpose. CompID is the one the team is saved under and stays
    // fixed, while listCompId_ says whose registrations the Players page shows and follows the
    // combo box there.
    listCompId_ = InCompetition ? compId : 0;
    TeamID = teamId;
    interactive_ = interactive;
    openOnPlayers_ = openOnPlayersPage;
    teamIsPlayer_ = teamIsPlayer;
    std::optional<TTeamCompetition> comp;
    if (InCompetition) {
        comp = ReadTeamCompetition(connection_, CompID);
        compStyle_ = comp ? comp->CompStyle : 0;
        compName_ = comp ? comp->Name : QString();
    }
    RefreshDataSet(countries_, {RefreshTransaction::Commit});

    team_.setParam(QStringLiteral("TeamID"), teamId);
    team_.open();
    // Whether the team is new is decided by the missing row and not by OpenMode, so the two can
    // differ: a team that already exists can be opened in insert mode to be added to a
    // competition.
    isNew_ = team_.isEmpty();
    if (isNew_) {
        // The key is allocated now and not at save time, because players can be registered against
        // the team before it is saved. The id passed in is replaced.
        TeamID = NextTableID(QStringLiteral("TEAMS"), true).toInt();
        team_.append();
        team_.setValue(QStringLiteral("TEAM_ID"), TeamID);
        team_.setValue(QStringLiteral("RECSTATUS"), NewRecStatus);
        team_.setValue(QStringLiteral("COMP_ID"), CompID);
        team_.setValue(QStringLiteral("TEAMISPLAYER"), QString(teamIsPlayer));
        // A new team starts with the competition's default start time and gender where these are
        // set; a null default leaves the field null.
        if (comp) {
            if (!comp->DefStartTime.isNull())
                team_.setValue(QStringLiteral("START_PREF"), comp->DefStartTime);
            if (!comp->Sex.isNull())
                team_.setValue(QStringLiteral("SEX"), comp->Sex);
        }
        // -1 stands for no club. A team made from players takes the first player's club instead,
        // along with full and short names built from both players.
        int club = -1;
        if (teamIsPlayer == QLatin1Char('T')) {
            const TPlayerTeamNames names = db::readOnly(connection_, [&](db::Transaction &tr) {
                club = MemberClub(tr, playerId);
                return PlayerTeamNames(tr, playerId, player2Id);
            });
            team_.setValue(QStringLiteral("NAME"), names.FullName);
            team_.setValue(QStringLiteral("LADDER_NAME"), names.ShortName);
            // Kept for writeTeam(), which registers these two players once the team's own row has
            // been written.
            playerId_ = playerId;
            player2Id_ = player2Id;
        }
        team_.setValue(QStringLiteral("CLUB_ID"), club);
        team_.setValue(QStringLiteral("PLAYERID"), playerId);
        team_.setValue(QStringLiteral("PLAYER2ID"), player2Id);
        team_.setValue(QStringLiteral("INCLUDEINCHAMP"), QStringLiteral("F"));
    } else {
        team_.edit();
    }

    if (InCompetition) {
        competitor_.setParam(QStringLiteral("CompID"), CompID);
        competitor_.setParam(QStringLiteral("TeamID"), TeamID);
        competitor_.open();
        // A team that has no row in this competition yet gets one here, in memory only; it reaches
        // the database together with the team. An existing row is put in edit mode so the
        // championship fields can change it.
        if (competitor_.isEmpty()) {
            competitor_.append();
            competitor_.setValue(QStringLiteral("COMPID"), CompID);
            competitor_.setValue(QStringLiteral("COMPETITORID"), TeamID);
            competitor_.setValue(QStringLiteral("GROUPNO"), -1);
            competitor_.setValue(QStringLiteral("GROUPCOMPETITORNO"), -1);
            competitor_.setValue(QStringLiteral("RECSTATUS"), 1);
        } else {
            competitor_.edit();
        }
    }
    // Opening on the Players page is treated as editing even if the caller asked for something
    // else. That hides OK+, stops names from following each other and keeps writeTeam() from
    // joining the competition again.
    if (openOnPlayersPage)
        OpenMode = ModeEdit;

    // The lists are filled before build() because the field editors and grid columns take their
    // choices from these sets.
    RefreshDataSet(clubs_, {RefreshTransaction::Commit});
    RefreshDataSet(levels_, {RefreshTransaction::Commit});
    refreshVenues();
    for (auto &ds : customLookups_)
        RefreshDataSet(*ds, {RefreshTransaction::Commit});
    RefreshDataSet(customDefs_, {RefreshTransaction::Commit});
    refreshPlayerRolesAndPositions();
    build();

    // The flag is read from the record and not from the teamIsPlayer argument, since Open() passes
    // F for it even when the stored team is a player team. Such a team has no use for the team
    // options or for these four pages.
    const bool playerTeam = team_.value(QStringLiteral("TEAMISPLAYER")).toString() == QLatin1String("T");
    grpTeamOptions->setVisible(!playerTeam);
    for (const char *name : {"tabOfficials", "tabGroups", "tabCustomFields", "tabColours"})
        pages_->setTabVisible(pages_->indexOf(page(QString::fromLatin1(name))), !playerTeam);
    if (!playerTeam)
        ApplyCustomFieldLayout();

    // For a new row the club was already filled in above; the null test catches an existing team
    // without a club that is opened in insert mode.
    if (OpenMode == ModeInsert) {
        team_.setValue(QStringLiteral("TEAM_NUMBER_LOCKED"), QStringLiteral("F"));
        if (team_.isNull(QStringLiteral("CLUB_ID")))
            team_.setValue(QStringLiteral("CLUB_ID"), -1);
    }
    // Saving and going straight on to another team makes sense only while adding, so OK+ stays
    // hidden in the other modes.
    btnOKPlus->setVisible(OpenMode == ModeInsert && !openOnPlayersPage);
    btnGenerateName->setVisible(Globals().DefaultSportKind == 3);
    loadPlayedChoice();
    LoadPlayers();
    // Outside a competition the heading is given the team's competitions of the current season.
    // Inside one, the name of that competition is used and this list stays empty.
    enteredIn_.clear();
    if (!InCompetition && TeamID > 0)
        RunCommand(QStringLiteral("reading the team's competitions"), [&] {
            enteredIn_ = TeamSeasonCompetitions(connection_, TeamID, Globals().Idctrl.CurrentSeasonID);
        });
    updateHeader();
    logo_.show();
    if (openOnPlayersPage)
        pages_->setCurrentWidget(playersPage_);
    else
        pages_->setCurrentIndex(0);  // the Team Details
    // These hold the values that fieldChanged() compares the next change with, so they must match
    // the record at the moment the subscription starts.
    clubOnEntry_ = team_.value(QStringLiteral("CLUB_ID"));
    lastName_ = team_.value(QStringLiteral("NAME"));
    lastLadderName_ = team_.value(QStringLiteral("LADDER_NAME"));
    // Subscribed last, so that the values set while preparing the row do not count as the user's
    // changes. Earlier, filling in the name would already have set off the copying to the ladder
    // name.
    teamWatch_ = team_.subscribe([this](const db::DataSetChange &c) { fieldChanged(c); });
}

void TTeamsForm::refreshVenues()
{
    RefreshDataSet(venues_, {RefreshTransaction::Commit});
}

// The lists are read again before the bindings are reverted, so that the editors work from the new
// rows.
void TTeamsForm::refreshLookups()
{
    RefreshDataSet(levels_, {RefreshTransaction::Commit});
    RefreshDataSet(clubs_, {RefreshTransaction::Commit});
    refreshVenues();
    for (const auto &b : bindings_)
        b->revert();
}

// The query text depends on the interface language, and for positions also on whether there is a
// competition, so it is set again on each call. The positions query takes a sport only in the
// competition form, hence the test around its parameter.
void TTeamsForm::refreshPlayerRolesAndPositions()
{
    const QString lang = Globals().InterfaceLanguage;
    const int sport = sportIdForLists();
    roles_.setSelectSql(TeamPlayerRoleChoiceSql(lang));
    roles_.setParam(QStringLiteral("SportID"), sport);
    RefreshDataSet(roles_, {RefreshTransaction::Commit});
    positions_.setSelectSql(TeamPlayerPositionChoiceSql(lang, InCompetition));
    if (InCompetition)
        positions_.setParam(QStringLiteral("SportID"), sport);
    RefreshDataSet(positions_, {RefreshTransaction::Commit});
}

void TTeamsForm::build()
{
    // The widgets and their connections are made once. Without this guard a second OpenFormWith()
    // on the same window would add the pages again and connect the buttons twice.
    if (built_)
        return;
    built_ = true;
    QVBoxLayout *root = buildRecord(team_);
    lblHeader = new QLabel(this);
    lblHeader->setObjectName(QStringLiteral("lblHeader"));
    root->addWidget(lblHeader);
    auto *top = new QHBoxLayout;
    pages_ = new QTabWidget(this);
    top->addWidget(pages_, 1);
    root->addLayout(top, 1);

    using ui::FieldDef;
    using ui::FieldKind;
    using ui::Lookup;
    // Team Details.
    detailsPage_ = addFieldPage(
        QStringLiteral("fldTeamDetails"), QStringLiteral("Team Details"),
        {FieldDef("CLUB_ID", "Club", FieldKind::Lookup, Lookup::fromDataSet(clubs_, QStringLiteral("CLUB_ID"), QStringLiteral("NAME"))),
         FieldDef("NAME", "Team Name"), FieldDef("LADDER_NAME", "Ladder Name"), FieldDef("NICKNAME", "Nickname"),
         FieldDef("ALTERNATE_ID", "Alternate ID"), FieldDef("TEAMCODE", "Team Code"),
         FieldDef("SEX", "Team Gender", FieldKind::Lookup,
                  Lookup::fromPairs({{QStringLiteral("Men"), QStringLiteral("Men")},
                                     {QStringLiteral("Women"), QStringLiteral("Women")},
                                     {QStringLiteral("Mixed"), QStringLiteral("Mixed")}})),
         FieldDef("TEAMISPLAYER", "Team is Player", FieldKind::Check),
         FieldDef("CONTACTNAME", "Contact Name"), FieldDef("PHONE", "Phone"), FieldDef("MOBILE", "Mobile"),
         FieldDef("FACSIMILE", "Fax"), FieldDef("INTERNET", "Email Address"), FieldDef("WEBURL", "Team Website"),
         FieldDef("ADDRESS1", "Address"), FieldDef("ADDRESS2", " "), FieldDef("SUBURB", "Suburb"),
         FieldDef("STATE", "State"), FieldDef("POSTCODE", "Postal Code"),
         FieldDef("COUNTRY", "Country", FieldKind::Lookup,
                  Lookup::fromDataSet(countries_, QStringLiteral("NAME"), QStringLiteral("NAME")))},
        team_);
    // The cast is not checked at run time: the layout that addFieldPage() gives a page has to be a
    // QVBoxLayout.
    auto *detailsLayout = static_cast<QVBoxLayout *>(detailsPage_->layout());
    // Two rows of buttons: in one they would make the page wider than the window.
    auto *quick = new QHBoxLayout;
    btnGenerateName = ui::AddButton(detailsPage_, quick, "btnGenerateName", QStringLiteral("Generate Team Name"));
    btnAddClub = ui::AddButton(detailsPage_, quick, "btnAddClub", QStringLiteral("Add/Edit Clubs"));
    btnAddVenue = ui::AddButton(detailsPage_, quick, "btnAddVenue", QStringLiteral("Add/Edit Venues"));
    btnAddTeamLevel = ui::AddButton(detailsPage_, quick, "btnAddTeamLevel", QStringLiteral("Add/Edit Team Levels"));
    quick->addStretch(1);
    detailsLayout->addLayout(quick);
    auto *contact = new QHBoxLayout;
    btnEmail = ui::AddButton(detailsPage_, contact, "btnEmail", QStringLiteral("Send an email"));
    btnWebsite = ui::AddButton(detailsPage_, contact, "btnWebsite", QStringLiteral("Go to Team Website"));
    btnPostcode = ui::AddButton(detailsPage_, contact, "btnPostcode", QStringLiteral("Lookup postal code data"));
    contact->addStretch(1);
    detailsLayout->addLayout(contact);
    grpTeamOptions = new QGroupBox(QStringLiteral("Team Options"), detailsPage_);
    grpTeamOptions->setObjectName(QStringLiteral("grpTeamOptions"));
    auto *optionsLayout = new QVBoxLayout(grpTeamOptions);
    // One lookup serves the three home venue fields, so they offer the same venues and a refresh
    // of venues_ reaches all three.
    const Lookup venueLookup = Lookup::fromDataSet(venues_, QStringLiteral("GROUND_ID"), QStringLiteral("VENUENAME"));
    // A group of fields that stands in its own box gets its own binding to team_. Keeping it in
    // bindings_ matters, because the code that refreshes the lists walks that container to revert
    // the editors.
    bindings_.push_back(std::make_unique<ui::FieldBindings>(
        team_,
        QList<FieldDef>{FieldDef("GROUND_ID", "Home Venue", FieldKind::Lookup, venueLookup),
                        FieldDef("START_PREF", "Start Time", FieldKind::Time),
                        FieldDef("GROUND2_ID", "Home Venue 2", FieldKind::Lookup, venueLookup),
                        FieldDef("START_PREF2", "Start Time 2", FieldKind::Time),
                        FieldDef("GROUND3_ID", "Home Venue 3", FieldKind::Lookup, venueLookup),
                        FieldDef("START_PREF3", "Start Time 3", FieldKind::Time),
                        FieldDef("TEAMLEVEL", "Team Level", FieldKind::Lookup,
                                 Lookup::fromDataSet(levels_, QStringLiteral("UNIQUEID"), QStringLiteral("DISPLAYNAME")))},
        grpTeamOptions));
    optionsLayout->addWidget(bindings_.back()->panel());
    detailsLayout->addWidget(grpTeamOptions);
    auto *extra = new QGroupBox(QStringLiteral("Extra Contact Details"), detailsPage_);
    auto *extraLayout = new QVBoxLayout(extra);
    bindings_.push_back(std::make_unique<ui::FieldBindings>(
        team_,
        QList<FieldDef>{FieldDef("CONTACT2TITLE", "Title"), FieldDef("CONTACT2NAME", "Name"),
                        FieldDef("CONTACT2EMAIL", "Email"), FieldDef("CONTACT3TITLE", "Title"),
                        FieldDef("CONTACT3NAME", "Name"), FieldDef("CONTACT3EMAIL", "Email")},
        extra));
    extraLayout->addWidget(bindings_.back()->panel());
    detailsLayout->addWidget(extra);

    // The details scroll on a small screen rather than push the buttons below it.
    {
        // The index is taken before the tab is removed, so that the scroll area goes back in the
        // same place. removeTab() does not delete the page, and setWidget() then makes the scroll
        // area its owner.
        const int at = pages_->indexOf(detailsPage_);
        auto *scroll = new QScrollArea(pages_);
        // validate() passes this name to showPage() to bring the details forward when the team has
        // no name, so the two must stay the same.
        scroll->setObjectName(QStringLiteral("scrTeamDetails"));
        scroll->setWidgetResizable(true);
        scroll->setFrameShape(QFrame::NoFrame);
        pages_->removeTab(at);
        scroll->setWidget(detailsPage_);
        pages_->insertTab(at, scroll, QStringLiteral("Team Details"));
    }
    // Players.
    playersPage_ = new QWidget(pages_);
    {
        auto *layout = new QVBoxLayout(playersPage_);
        auto *choice = new QHBoxLayout;
        choice->addWidget(new QLabel(QStringLiteral("Competitions Played In"), playersPage_));
        cbCompetitions = new QComboBox(playersPage_);
        cbCompetitions->setObjectName(QStringLiteral("cbCompetitions"));
        choice->addWidget(cbCompetitions, 1);
        layout->addLayout(choice);
        // The choice of competition has a meaning only when the window was opened for one;
        // otherwise loadPlayedChoice() leaves the box empty and it stays hidden.
        cbCompetitions->setVisible(InCompetition);
        // The id, the names and the number of games are shown but cannot be changed here. The
        // other columns are edited in the grid and wait in players_ until they are committed.
        playersGrid_ = new ui::DataGrid(
            players_,
            {FieldDef("PLAYER_ID", "Player ID", FieldKind::Number, {}, 0, ui::ReadOnlyRule::ReadOnly),
             FieldDef("SURNAME", "Surname", FieldKind::Text, {}, -1, ui::ReadOnlyRule::ReadOnly),
             FieldDef("FIRST_NAME", "First Name", FieldKind::Text, {}, -1, ui::ReadOnlyRule::ReadOnly),
             FieldDef("IS_ACTIVE", "Active", FieldKind::Check), FieldDef("FINANCIAL", "Financial", FieldKind::Check),
             FieldDef("PLAYNO", "Player No", FieldKind::Text), FieldDef("FINALS", "Finals", FieldKind::Check),
             FieldDef("FINALSQUAL", "Games", FieldKind::Number, {}, 0, ui::ReadOnlyRule::ReadOnly),
             FieldDef("PLAYPOS", "Player Position", FieldKind::Lookup,
                      Lookup::fromDataSet(positions_, QStringLiteral("UNIQUEID"), QStringLiteral("DISPLAYNAME"))),
             FieldDef("STATUS", "Player Roles", FieldKind::Lookup,
                      Lookup::fromDataSet(roles_, QStringLiteral("UNIQUEID"), QStringLiteral("DISPLAYNAME")))},
            playersPage_);
        playersGrid_->setObjectName(QStringLiteral("grdPlayers"));
        // Edited in place by a click on the selected cell or a key; a double
        // click opens the member.
        playersGrid_->setEditTriggers(QAbstractItemView::EditKeyPressed | QAbstractItemView::SelectedClicked |
                                      QAbstractItemView::AnyKeyPressed);
        // Each column gets an editor that suits its field, such as a list for a lookup or a box to
        // tick for a check.
        for (int c = 0; c < playersGrid_->dataModel()->columnCount(); ++c)
            playersGrid_->setItemDelegateForColumn(c, ui::createFieldDelegate(playersGrid_->dataModel()->def(c).kind, playersGrid_));
        layout->addWidget(playersGrid_, 1);
        lblNoPlayers = new QLabel(QStringLiteral("<No registered players to display>"), playersPage_);
        layout->addWidget(lblNoPlayers);
        auto *row = new QHBoxLayout;
        lblPlayerCount = new QLabel(playersPage_);
        lblPlayerCount->setObjectName(QStringLiteral("lblPlayerCount"));
        row->addWidget(lblPlayerCount);
        row->addStretch(1);
        btnAddPlayer = ui::AddButton(playersPage_, row, "btnAddPlayer", QStringLiteral("Add"));
        btnEditPlayer = ui::AddButton(playersPage_, row, "btnEditPlayer", QStringLiteral("Edit"));
        btnDeregister = ui::AddButton(playersPage_, row, "btnDeregister", QStringLiteral("De-register"));
        layout->addLayout(row);
        addPage(playersPage_, QStringLiteral("tabPlayers"), QStringLiteral("Players"));
        playersGrid_->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(playersGrid_, &QWidget::customContextMenuRequested, this, [this](const QPoint &pos) {
            QMenu menu(playersGrid_);
            menu.addAction(QStringLiteral("Excel"), this, [this] { ExportPlayersClick(1); });
            menu.addAction(QStringLiteral("CSV File"), this, [this] { ExportPlayersClick(3); });
            menu.addAction(QStringLiteral("HMTL Web Page"), this, [this] { ExportPlayersClick(2); });
            menu.addAction(QStringLiteral("Clipboard"), this, [this] { copyGrid(playersGrid_); });
            menu.addAction(QStringLiteral("Edit Player Details"), this, &TTeamsForm::EditPlayerClick);
            menu.addAction(QStringLiteral("Clear Player &Position"), this, [this] { ClearPlayerField(QStringLiteral("PLAYPOS")); });
            menu.addAction(QStringLiteral("Clear Player &Status"), this, [this] { ClearPlayerField(QStringLiteral("STATUS")); });
            menu.exec(playersGrid_->viewport()->mapToGlobal(pos));
        });
        connect(btnAddPlayer, &QPushButton::clicked, this, &TTeamsForm::AddPlayerClick);
        connect(btnEditPlayer, &QPushButton::clicked, this, &TTeamsForm::EditPlayerClick);
        connect(playersGrid_, &ui::DataGrid::rowActivated, this, &TTeamsForm::EditPlayerClick);
        connect(btnDeregister, &QPushButton::clicked, this, &TTeamsForm::DeregisterClick);
        // The activated signal comes from the user's own choice and not from setCurrentIndex(), so
        // filling the box in loadPlayedChoice() does not reload the players.
        connect(cbCompetitions, qOverload<int>(&QComboBox::activated), this, &TTeamsForm::CompetitionChosen);
    }

    // Officials.
    {
        officialsPage_.buildPage(pages_);
        officialsGrid_ = officialsPage_.grid;
        officialsGrid_->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(officialsGrid_, &QWidget::customContextMenuRequested, this, [this](const QPoint &pos) {
            QMenu menu(officialsGrid_);
            menu.addAction(QStringLiteral("Excel"), this, [this] { ExportPlayersClick(1); });
            menu.addAction(QStringLiteral("CSV File"), this, [this] { ExportPlayersClick(3); });
            menu.addAction(QStringLiteral("HMTL Web Page"), this, [this] { ExportPlayersClick(2); });
            menu.addAction(QStringLiteral("Clipboard"), this, [this] { copyGrid(playersGrid_); });
            menu.addAction(QStringLiteral("Edit Official Details"), this, [this] { officialsPage_.memberClick(true); });
            menu.exec(officialsGrid_->viewport()->mapToGlobal(pos));
        });
    }

    // Groups.
    {
        auto *page = new QWidget(pages_);
        auto *layout = new QVBoxLayout(page);
        membershipsGrid_ = new ui::DataGrid(memberships_,
                                          {{"CATEGORYID", "Group No"}, {"NAME", "Group Name"},
                                           {"CATDATE", "Date", FieldKind::Date},
                                           {"IS_ACTIVE", "Active", FieldKind::Lookup,
                                            Lookup::fromPairs({{QStringLiteral("T"), QStringLiteral("Yes")},
                                                               {QStringLiteral("F"), QStringLiteral("No")}})}},
                                          page);
        membershipsGrid_->setObjectName(QStringLiteral("grdGroups"));
        layout->addWidget(membershipsGrid_, 1);
        auto *row = new QHBoxLayout;
        row->addWidget(new QLabel(QStringLiteral("Available Groups"), page));
        cbGroups = new QComboBox(page);
        cbGroups->setObjectName(QStringLiteral("cbGroups"));
        row->addWidget(cbGroups, 1);
        btnAddGroup = ui::AddButton(page, row, "btnAddGroup", QStringLiteral("Add"));
        btnRemoveGroup = ui::AddButton(page, row, "btnRemoveGroup", QStringLiteral("Remove"));
        btnEditGroups = ui::AddButton(page, row, "btnEditGroups", QStringLiteral("Add/Edit Groups"));
        layout->addLayout(row);
        groupsPage_ = addPage(page, QStringLiteral("tabGroups"), QStringLiteral("Groups"));
        // The blank first entry carries the value 0, so Add stays off until a real group is
        // chosen.
        connect(cbGroups, qOverload<int>(&QComboBox::currentIndexChanged), this,
                [this] { btnAddGroup->setEnabled(cbGroups->currentData().toInt() > 0); });
        connect(btnAddGroup, &QPushButton::clicked, this, &TTeamsForm::AddGroupClick);
        connect(btnRemoveGroup, &QPushButton::clicked, this, &TTeamsForm::RemoveGroupClick);
        connect(btnEditGroups, &QPushButton::clicked, this, &TTeamsForm::EditGroupsClick);
    }

    // Competitions.
    {
        auto *page = new QWidget(pages_);
        auto *layout = new QVBoxLayout(page);
        playedGrid_ = new ui::DataGrid(played_,
                                     {{"COMP_ID", "Comp ID"}, {"NAME", "Competition Name"},
                                      {"START_DATE", "Start Date", FieldKind::Date}, {"SEX", "Sex"},
                                      {"ROUNDS", "Rounds"}, {"LAST_ROUND_PLAYED", "Last Round"}, {"STATUS", "Status"}},
                                     page);
        playedGrid_->setObjectName(QStringLiteral("grdCompetitions"));
        layout->addWidget(playedGrid_, 2);
        matchesGrid_ = new ui::DataGrid(matches_,
                                      {{"MATCH_DATE", "Match Date", FieldKind::Date}, {"MATCH_TIME", "Time", FieldKind::Time},
                                       {"TEAM1", "Team 1"}, {"TEAM2", "Team 2"}, {"VENUE", "Venue"}},
                                      page);
        matchesGrid_->setObjectName(QStringLiteral("grdMatches"));
        layout->addWidget(matchesGrid_, 2);
        auto *champ = new QGroupBox(QStringLiteral("Club Championship Details"), page);
        auto *champLayout = new QVBoxLayout(champ);
        // These fields belong to the competitor row and not to the team. That row is opened only
        // for a competition, so outside one there is no record behind them.
        bindings_.push_back(std::make_unique<ui::FieldBindings>(
            competitor_,
            QList<FieldDef>{FieldDef("INCLUDEINCHAMP", "Include in Club Championship", FieldKind::Check),
                            FieldDef("POINTSPERWIN", "Points per win", FieldKind::Number, {}, 2),
                            FieldDef("POINTSPERDRAW", "Points per draw", FieldKind::Number, {}, 2),
                            FieldDef("POINTSPERLOSS", "Points per Loss", FieldKind::Number, {}, 2),
                            FieldDef("POINTSPERBYE", "Points per Bye", FieldKind::Number, {}, 2),
                            FieldDef("TEAMCHAMPPTS", "Current Points", FieldKind::Number, {}, 2,
                                     ui::ReadOnlyRule::ReadOnly)},
            champ));
        champLayout->addWidget(bindings_.back()->panel());
        layout->addWidget(champ);
        competitionsPage_ = addPage(page, QStringLiteral("tabCompetitions"), QStringLiteral("Competitions"));
        // The matches below are those of the competition chosen above.
        played_.afterScroll = [this](db::DataSet &) { ShowCompetitionMatches(); };
    }

    // Custom Fields.
    {
        // The fields are made from numbered column names, 45 in all: 15 text, 10 lookup, 10
        // number, 5 date and 5 true or false. The columns of TEAMS have to match these names and
        // counts.
        QList<FieldDef> custom;
        for (int n = 1; n <= 15; ++n)
            custom.append(FieldDef(QStringLiteral("CUSTOMTF%1").arg(n), QStringLiteral("Custom Text Field %1").arg(n)));
        // The column numbers start at 1 and the list of choices at 0, so CUSTOMLUF1 takes
        // customLookups_[0], the list read with code type -71.
        for (int n = 1; n <= 10; ++n)
            custom.append(FieldDef(QStringLiteral("CUSTOMLUF%1").arg(n), QStringLiteral("Custom Lookup Field %1").arg(n),
                                   FieldKind::Lookup,
                                   Lookup::fromDataSet(*customLookups_[n - 1], QStringLiteral("UNIQUEID"),
                                                       QStringLiteral("DISPLAYNAME"))));
        for (int n = 1; n <= 10; ++n)
            custom.append(FieldDef(QStringLiteral("CUSTOMNF%1").arg(n), QStringLiteral("Custom Number Field %1").arg(n),
                                   FieldKind::Number));
        for (int n = 1; n <= 5; ++n)
            custom.append(FieldDef(QStringLiteral("CUSTOMDTF%1").arg(n), QStringLiteral("Custom Date Field %1").arg(n),
                                   FieldKind::Date));
        for (int n = 1; n <= 5; ++n)
            custom.append(FieldDef(QStringLiteral("CUSTOMBF%1").arg(n), QStringLiteral("Custom T/F Field %1").arg(n),
                                   FieldKind::Check));
        addCustomFieldPage(custom, team_, QStringLiteral("TEAMS"), QStringLiteral("Teams"));
        // Shown once the user gives it a definition.
        if (QWidget *e = customBindings_->editor(QStringLiteral("CUSTOMTF6")))
            e->setVisible(false);
        if (QLabel *l = customBindings_->label(QStringLiteral("CUSTOMTF6")))
            l->setVisible(false);
    }

    // Colours and logo.
    {
        QWidget *colours = addFieldPage(
            QStringLiteral("tabColours"), QStringLiteral("Colours"),
            {FieldDef("UNIFORMTOPCOLOUR", "Top Colour"), FieldDef("UNIFORMBOTTOMCOLOUR", "Bottom Colour"),
             FieldDef("UNIFORMNUMBER", "Number"), FieldDef("ALTUNIFORMTOPCOLOUR", "Alternative Top Colour"),
             FieldDef("ALTUNIFORMBOTTOMCOLOUR", "Alternative Bottom Colour"),
             FieldDef("ALTUNIFORMNUMBER", "Alternative Number")},
            team_);
        auto *layout = static_cast<QVBoxLayout *>(colours->layout());
        logo_.build(colours, layout, {.side = 148, .alignment = Qt::AlignHCenter | Qt::AlignTop, .buttonsInARow = true});
        // The logo part creates these widgets; the window only keeps pointers to them under its
        // own names.
        lblLogo = logo_.label;
        btnLoadLogo = logo_.btnLoad;
        btnCameraLogo = logo_.btnCamera;
        btnClearLogo = logo_.btnClear;
    }

    // Notes.
    addFieldPage(QStringLiteral("tabNotes"), QStringLiteral("Notes"), {FieldDef("NOTES", "Team Notes")}, team_);

    // OK+ stands beside OK: it saves and asks for another team.
    btnOKPlus = ui::AddButton(this, nullptr, "btnOKPlus", QStringLiteral("OK+"));
    // The button is created without a layout so that it can be placed by hand; inserting it at the
    // index of OK puts it just before OK.
    buttonRow()->insertWidget(buttonRow()->indexOf(btnOK), btnOKPlus);
    connect(btnOKPlus, &QPushButton::clicked, this, [this] { OKBtnClick(true); });
    // GenerateTeamName() has no error handling of its own because validate() calls it too, so the
    // button supplies the RunCommand() around it.
    connect(btnGenerateName, &QPushButton::clicked, this, [this] { RunCommand(QString(), [this] { GenerateTeamName(true); }); });
    connect(btnAddClub, &QPushButton::clicked, this, &TTeamsForm::QuickAddClubClick);
    connect(btnAddVenue, &QPushButton::clicked, this, &TTeamsForm::QuickAddVenueClick);
    connect(btnAddTeamLevel, &QPushButton::clicked, this, &TTeamsForm::QuickAddTeamLevelClick);
    connect(btnEmail, &QPushButton::clicked, this, &TTeamsForm::EmailClick);
    connect(btnWebsite, &QPushButton::clicked, this, &TTeamsForm::WebsiteClick);
    connect(btnPostcode, &QPushButton::clicked, this, &TTeamsForm::PostcodeClick);
    // Connected after the pages have been added: QTabWidget also reports a change when its first
    // tab goes in, and that must not start loading a page.
    connect(pages_, &QTabWidget::currentChanged, this, &TTeamsForm::pageEntered);

    registerDataSet(QStringLiteral("FIBTeamQuery"), team_);
    registerDataSet(QStringLiteral("FIBCompetitorQuery"), competitor_);
    registerDataSet(QStringLiteral("FIBRegPlayQuery"), players_);
    registerDataSet(QStringLiteral("FIBOfficialsQuery"), officials_);
    registerDataSet(QStringLiteral("FIBGroupMembersQuery"), memberships_);
}

// An unknown name leaves the current page as it is.
void TTeamsForm::showPage(const QString &name)
{
    if (QWidget *p = page(name))
        pages_->setCurrentWidget(p);
}

void TTeamsForm::updateHeader()
{
    lblHeader->setText(TeamHeading(team_.value(QStringLiteral("NAME")).toString(),
                                   InCompetition ? compName_ : QString(), enteredIn_));
}

// Reacts to a changed field of the team by filling in the fields that depend on it. The values it
// sets are field changes too, so it is entered again: a new NAME sets LADDER_NAME, and that change
// then carries the text on to NICKNAME.
void TTeamsForm::fieldChanged(const db::DataSetChange &c)
{
    // Other kinds of change, and notices that name no field, have nothing to follow.
    if (c.kind != db::DataSetChange::FieldChanged || c.field < 0)
        return;
    // Put in capitals so that the comparisons below do not depend on how the data set spells the
    // column.
    const QString field = team_.field(c.field).name.toUpper();
    RunCommand(QString(), [&] {
        // A new team's ladder name follows its name, and its nickname its
        // ladder name, until the user gives them another text.
        // The copy is cut to what the shorter column keeps.
        const auto follow = [this](const QString &target, const QVariant &before, const QVariant &now) {
            // A length of 0 or less is taken to mean that the column has no limit, and the text is
            // copied whole.
            const int length = team_.field(team_.fieldIndex(target)).length;
            const auto fitted = [length](const QVariant &v) {
                return length > 0 ? v.toString().left(length) : v.toString();
            };
            // The target follows only while it still equals the old source cut to its length. Say
            // the column holds 10 characters: "Northern Rovers" was copied as "Northern R", and
            // when the name becomes "Northern United" the old copy still matches and turns into
            // "Northern U". Without the cut, a long name would look like the user's own text and
            // stop following.
            if (OpenMode == ModeInsert && team_.value(target).toString() == fitted(before))
                team_.setValue(target, now.isNull() ? now : QVariant(fitted(now)));
        };
        if (field == QLatin1String("NAME")) {
            // The old name is saved before lastName_ is overwritten, since follow() needs both.
            // lastName_ is updated first, so it is already right if setting the ladder name leads
            // back into this method.
            const QVariant before = lastName_;
            lastName_ = team_.value(QStringLiteral("NAME"));
            updateHeader();
            follow(QStringLiteral("LADDER_NAME"), before, lastName_);
        } else if (field == QLatin1String("LADDER_NAME")) {
            const QVariant before = lastLadderName_;
            lastLadderName_ = team_.value(QStringLiteral("LADDER_NAME"));
            follow(QStringLiteral("NICKNAME"), before, lastLadderName_);
        } else if (field == QLatin1String("CLUB_ID")) {
            // Choosing a club offers its name as the team name, but only when the club really
            // changed and no name has been entered. locate() moves clubs_ to the chosen row, which
            // is why the name can be read from it directly afterwards.
            const QVariant club = team_.value(QStringLiteral("CLUB_ID"));
            if (club != clubOnEntry_ && blank(team_.value(QStringLiteral("NAME"))) && !club.isNull() &&
                clubs_.locate(QStringLiteral("CLUB_ID"), club)) {
                const QString name = clubs_.value(QStringLiteral("NAME")).toString();
                if (!name.isEmpty()) {
                    team_.setValue(QStringLiteral("NAME"), name);
                    offerClubName();
                }
            }
            // Remembered whether or not a name was offered, so that the next change is compared
            // with the club chosen last.
            clubOnEntry_ = club;
        } else if (field == QLatin1String("SUBURB")) {
            // The lookup gets the present postcode and may replace it. The field is set only when
            // the answer is not empty and differs, so a suburb that is not found leaves a typed
            // postcode alone.
            QString postcode = team_.value(QStringLiteral("POSTCODE")).toString();
            const QString before = postcode;
            LookupPostcode(connection_, team_.value(QStringLiteral("SUBURB")).toString(),
                           team_.value(QStringLiteral("STATE")).toString(), postcode);
            if (!postcode.isEmpty() && postcode != before)
                team_.setValue(QStringLiteral("POSTCODE"), postcode);
        }
    });
}

// Marks the club's name as a suggestion: it is selected whenever the user comes to the name box,
// so typing replaces it. The event filter goes in with the first offer, while offeredName_ is
// still empty; later offers only change the remembered text.
void TTeamsForm::offerClubName()
{
    auto *name = qobject_cast<QLineEdit *>(editor(QStringLiteral("NAME")));
    if (!name)
        return;
    if (offeredName_.isEmpty())
        name->installEventFilter(this);
    offeredName_ = team_.value(QStringLiteral("NAME")).toString();
    // If the cursor is in the box already, no focus event will follow, so the text is selected at
    // once.
    if (name->hasFocus())
        name->selectAll();
}

// Selects the name on focus as long as it is still the offered one; once the user has changed it,
// clicking into the box behaves as usual. The event is passed on in either case.
bool TTeamsForm::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::FocusIn && !offeredName_.isEmpty())
        if (auto *name = qobject_cast<QLineEdit *>(watched); name && name->text() == offeredName_)
            // After the click that entered the box has placed the cursor.
            QTimer::singleShot(0, name, [name, offered = offeredName_] {
                // Tested again because the text may have changed before the timer ran. The line
                // edit is the timer's context object, so nothing runs if it has been destroyed
                // meanwhile.
                if (name->text() == offered)
                    name->selectAll();
            });
    return RecordDialog::eventFilter(watched, event);
}

void TTeamsForm::showEvent(QShowEvent *event)
{
    RecordDialog::showEvent(event);
    // When opened without interaction, the window saves itself as if OK had been pressed. The flag
    // keeps a later show event from starting a second save.
    if (!interactive_ && !autoSaved_) {
        autoSaved_ = true;
        // The short timer lets the show event finish before saving begins, since the save may
        // close the window or put up a message.
        QTimer::singleShot(1, this, [this] { OKBtnClick(false); });
    }
}

void TTeamsForm::pageEntered(int index)
{
    // By the page itself: its tab shows the customer's words.
    QWidget *entered = pages_->widget(index);
    // Officials and competitions are read on the first visit and kept, whereas groups are read on
    // each visit. The widget is null when there is no current page.
    RunCommand(QString(), [this, entered] {
        if (!entered)
            return;
        if (entered == page(QStringLiteral("tabOfficials")) && !officialsLoaded_)
            LoadOfficials();
        else if (entered == groupsPage_)
            LoadGroups();
        else if (entered == competitionsPage_ && !competitionsLoaded_)
            LoadCompetitions();
    });
}

// Registered players ------------------------------------------------------------------------

void TTeamsForm::loadPlayedChoice()
{
    // Fills the combo box with the competitions in which the team has registrations and selects
    // the one the window was opened for.
    if (!InCompetition)
        return;
    playedChoice_.setSelectSql(TeamRegistrationCompetitionsSql());
    playedChoice_.setParam(QStringLiteral("TeamID"), TeamID);
    playedChoice_.setParam(QStringLiteral("TeamID2"), TeamID);
    RefreshDataSet(playedChoice_, {RefreshTransaction::Commit});
    const QSignalBlocker quiet(cbCompetitions);
    cbCompetitions->clear();
    for (playedChoice_.first(); !playedChoice_.eof(); playedChoice_.next())
        cbCompetitions->addItem(playedChoice_.value(QStringLiteral("COMPNAME")).toString(),
                                playedChoice_.value(QStringLiteral("COMP_ID")));
    // A team with no registrations in this competition is not in the query's result, so the
    // competition is added by hand. For competition 12 called "Summer" the entry reads "12 -
    // Summer", and being the last one its index is the count minus 1.
    int index = cbCompetitions->findData(CompID);
    if (index < 0) {
        cbCompetitions->addItem(QStringLiteral("%1 - %2").arg(CompID).arg(compName_), CompID);
        index = cbCompetitions->count() - 1;
    }
    cbCompetitions->setCurrentIndex(index);
}

// Reads the registered players again, for listCompId_ inside a competition and for the team alone
// outside one, then brings the count and the buttons into line. Callers that may have unsaved
// edits commit them first, because the rows are fetched afresh.
void TTeamsForm::LoadPlayers()
{
    // The current player's id is kept so that the grid can return to the same person after the
    // refresh. A set that is not open yet, or is empty, gives a null key.
    const QVariant member = players_.isOpen() && !players_.isEmpty() ? players_.value(QStringLiteral("PLAYER_ID"))
                                                                     : QVariant();
    players_.setSelectSql(TeamRegisteredPlayersSql(InCompetition));
    if (InCompetition)
        players_.setParam(QStringLiteral("CompID"), listCompId_);
    players_.setParam(QStringLiteral("TeamID"), TeamID);
    RefreshDataSet(players_, {.keyField = QStringLiteral("PLAYER_ID"), .key = member});
    const int rows = players_.recordCount();
    lblPlayerCount->setText(QStringLiteral("%1 Registered Players").arg(rows));
    lblNoPlayers->setVisible(rows == 0);
    btnEditPlayer->setEnabled(rows > 0);
    btnDeregister->setEnabled(rows > 0);
}

// Writes the waiting edits of the player grid before the rows are read again. Only players_ is
// applied, so the commit leaves the cached changes to the team and competitor unsaved. It returns
// true when there was nothing to write, and false tells the caller to stop and leave the list as
// it is.
bool TTeamsForm::commitRegistrationEdits(const QString &where)
{
    // Two things can be waiting: a row still being edited, and rows already posted to the cache
    // but not yet applied.
    if (!players_.isOpen() || (!ui::HasPendingEdits(players_) && !players_.hasPendingUpdates()))
        return true;
    return RunCommand(EveryFailureIn(where), [this] {
        try {
            tr_.ensureStarted();
            players_.applyUpdates();
            tr_.commit();
        } catch (const std::exception &) {
            // A failure of the rollback is swallowed on purpose, so that the user is told of the
            // error that stopped the update and not of a second one that followed from it.
            try {
                if (tr_.isActive())
                    tr_.rollback();
            } catch (const std::exception &) {
            }
            throw;
        }
    });
}

void TTeamsForm::AddPlayerClick()
{
    RunCommand(QStringLiteral("updating registered players"), [this] {
        CheckWrite(NoArea, wkAdd);
        // Edits in the grid are committed before the registration window opens, as LoadPlayers()
        // reads the rows again afterwards. If that fails, nothing is registered.
        if (InCompetition && !commitRegistrationEdits(QStringLiteral("updating registered players")))
            return;
        // The name and club as typed: a new team is not saved yet.
        if (const QString problem = submitAll(); !problem.isEmpty())
            throw EPYCException(problem);
        const QVariant club = team_.value(QStringLiteral("CLUB_ID"));
        // The registrations are made against TeamID, which for a new team is the key allocated in
        // OpenFormWith(). Outside a competition 0 is passed in place of a competition id.
        OuterWindows().registerPlayers(club.isNull() ? -1 : club.toInt(), InCompetition ? listCompId_ : 0, TeamID,
                                       team_.value(QStringLiteral("NAME")).toString().trimmed());
        LoadPlayers();
    });
}

void TTeamsForm::EditPlayerClick()
{
    RunCommand(QStringLiteral("updating member data"), [this] {
        CheckWrite(NoArea, wkEdit);
        if (!players_.isOpen() || players_.isEmpty())
            return;
        showMemberForm(players_.value(QStringLiteral("PLAYER_ID")).toInt());
    });
}

// Empties one column of the current registration. The change is posted to the cache only and
// reaches the database with the next commitRegistrationEdits() or with the save of the team.
void TTeamsForm::ClearPlayerField(const QString &field)
{
    RunCommand(QString(), [this, field] {
        CheckWrite(NoArea, wkEdit);
        if (!players_.isOpen() || players_.isEmpty())
            return;
        // Calling edit() is needed only from the browse state; if the user is already editing the
        // row, the value joins that edit and is posted with it.
        if (players_.state() == db::DataSetState::Browse)
            players_.edit();
        players_.setValue(field, QVariant());
        players_.post();
    });
}

void TTeamsForm::DeregisterClick()
{
    RunCommand(QStringLiteral("deleting team players"), [this] {
        if (!players_.isOpen() || players_.isEmpty())
            return;
        CheckWrite(NoArea, wkDelete);
        const QString who = players_.value(QStringLiteral("FIRST_NAME")).toString() + QLatin1Char(' ') +
                            players_.value(QStringLiteral("SURNAME")).toString();
        if (!ui::dialogs().confirm(QStringLiteral("Are you sure you wish to de-register %1 from this team?").arg(who),
                                   ui::Icon::Warning))
            return;
        // Waiting edits on other players are written first, because the list is read again once
        // the player is gone. If they cannot be written, the player stays registered.
        if (!commitRegistrationEdits(QStringLiteral("updating team players")))
            return;
        // The removal works through the connection and not through tr_, so it takes effect at
        // once, whatever the user later does with the rest of the window.
        DeregisterTeamPlayer(connection_, players_.value(QStringLiteral("REGPLAY_ID")).toInt(),
                             players_.value(QStringLiteral("PLAYER_ID")).toInt(), TeamID,
                             InCompetition ? listCompId_ : 0);
        LoadPlayers();
    });
}

// Edits belong to the competition on show, so they are committed before listCompId_ moves to the
// new one. CompID is not touched: the team is still saved under the competition the window was
// opened for.
void TTeamsForm::CompetitionChosen()
{
    RunCommand(QStringLiteral("updating registered players"), [this] {
        if (!commitRegistrationEdits(QStringLiteral("updating registered players")))
            return;
        listCompId_ = cbCompetitions->currentData().toInt();
        LoadPlayers();
    });
}

// Builds the name from the registered players, separated by semicolons, and writes it over both
// the name and the ladder name. Without players it changes nothing and shows no message.
// validate() passes false for message, since it fills in the name silently during a save.
void TTeamsForm::GenerateTeamName(bool message)
{
    QString text;
    TeamPlayersText(connection_, TeamID, InCompetition ? listCompId_ : 0, QLatin1Char(';'), false, false, text);
    if (text.isEmpty())
        return;
    if (team_.state() == db::DataSetState::Browse)
        team_.edit();
    team_.setValue(QStringLiteral("NAME"), text);
    // Set outright, because the copying in fieldChanged() works in insert mode only and skips a
    // ladder name the user has typed.
    team_.setValue(QStringLiteral("LADDER_NAME"), text);
    if (message)
        ui::dialogs().message(QStringLiteral("Team name has been updated to ") + text);
}

// Exports the player grid; the menus pass 1 for Excel, 2 for a web page and 3 for a CSV file.
void TTeamsForm::ExportPlayersClick(int format)
{
    RunCommand(QString(), [this, format] {
        QString name;
        // The name is taken from the editor and not from the record, so the export carries what is
        // on screen even before it is submitted. Reading it as a property avoids relying on the
        // editor's class.
        if (QWidget *e = editor(QStringLiteral("NAME")))
            name = e->property("text").toString();
        ExportGrid(format, playersGrid_, exportBase(name));
    });
}

// Officials -------------------------------------------------------------------------------------

void TTeamsForm::LoadOfficials()
{
    // Once set, pageEntered() does not read the officials again when the user comes back to the
    // page.
    officialsLoaded_ = true;
    officials_.setSelectSql(EntityOfficialsSql(Globals().InterfaceLanguage, EntityTeam));
    officials_.setParam(QStringLiteral("EntityID"), TeamID);
    officialsPage_.load();
}

// Groups ----------------------------------------------------------------------------------------

void TTeamsForm::LoadGroups()
{
    // The available groups are read once and kept as long as the set is open; closing groups_ is
    // how EditGroupsClick() has them read again. The team's own memberships below are refreshed on
    // each call.
    if (!groups_.isOpen()) {
        groups_.open();
        // Filling the box would otherwise fire the index signal for an unfinished list. As the
        // signal is held back, the state of the Add button is set by hand further down.
        const QSignalBlocker quiet(cbGroups);
        cbGroups->clear();
        // The blank entry with the value 0 means that no group is chosen; AddGroupClick() refuses
        // values of 0 or less.
        cbGroups->addItem(QString(), 0);
        for (groups_.first(); !groups_.eof(); groups_.next())
            cbGroups->addItem(groups_.value(QStringLiteral("NAME")).toString(),
                              groups_.value(QStringLiteral("CATEGORY_ID")));
        cbGroups->setCurrentIndex(0);
    }
    memberships_.setParam(QStringLiteral("TeamID"), TeamID);
    RefreshDataSet(memberships_, {RefreshTransaction::Commit});
    btnAddGroup->setEnabled(cbGroups->currentData().toInt() > 0);
    btnRemoveGroup->setEnabled(!memberships_.isEmpty());
}

// Adds the team to the chosen group at once in a transaction of its own, so it does not wait for
// OK and Cancel does not undo it.
void TTeamsForm::AddGroupClick()
{
    RunCommand(QStringLiteral("adding group"), [this] {
        CheckWrite(NoArea, wkAdd);
        const int group = cbGroups->currentData().toInt();
        if (group <= 0) {
            ui::dialogs().message(QStringLiteral("There is no selected group to add the team to. Either select or add "
                                                 "a new group to the list."),
                                  ui::Icon::Error);
            return;
        }
        // The search for a duplicate needs the memberships, so they are read first if the page has
        // not done so.
        if (!memberships_.isOpen())
            LoadGroups();
        // The rows are read by number, which leaves the grid's current row where the user put it.
        for (int r = 0; r < memberships_.recordCount(); ++r)
            if (memberships_.value(r, memberships_.fieldIndex(QStringLiteral("CATEGORYID"))).toInt() == group) {
                ui::dialogs().message(QStringLiteral("Team is already in this group"), ui::Icon::Warning);
                return;
            }
        db::inAction(connection_, [&](db::Transaction &tr) {
            mail::AddGroupMembers(tr, group, mail::GroupEntity::Team, {TeamID}, QDate::currentDate().startOfDay());
        });
        LoadGroups();
    });
}

void TTeamsForm::RemoveGroupClick()
{
    RunCommand(QString(), [this] {
        CheckWrite(NoArea, wkDelete);
        if (!memberships_.isOpen() || memberships_.isEmpty())
            return;
        if (!ui::dialogs().confirm(QStringLiteral("Are you sure you want to remove the team from this group?")))
            return;
        // Like adding, removal is written at once and not with the team. The group comes from the
        // current row of the grid.
        RunAction(QStringLiteral("deleting group"), connection_, [&](db::Transaction &tr) {
            mail::RemoveGroupMembers(tr, memberships_.value(QStringLiteral("CATEGORYID")).toInt(),
                                     {mail::GroupEntry{TeamID, mail::GroupEntity::Team}});
        });
        LoadGroups();
    });
}

void TTeamsForm::EditGroupsClick()
{
    RunCommand(QString(), [this] {
        OpenAsMainCommand(MainCommand::Categories1Click, [this] { mail::OpenMailingGroups(connection_, this); });
        // Closing the set makes LoadGroups() fill the box again, so that groups added, renamed or
        // removed in the other window show up.
        groups_.close();
        LoadGroups();
    });
}

// Competitions ----------------------------------------------------------------------------------

void TTeamsForm::LoadCompetitions()
{
    // The matches query is prepared before played_ is refreshed, because moving to a row of
    // played_ calls ShowCompetitionMatches(), which needs the query and both team parameters.
    competitionsLoaded_ = true;
    matches_.setSelectSql(TeamMatchesSql());
    matches_.setParam(QStringLiteral("T1"), TeamID);
    matches_.setParam(QStringLiteral("T2"), TeamID);
    played_.setSelectSql(TeamPlayedCompetitionsSql());
    // The status words are put into the customer's terminology here and handed to the query, which
    // uses them as text.
    played_.setParam(QStringLiteral("WordDeleted"), ApplyTerminology(QStringLiteral("Deleted")));
    played_.setParam(QStringLiteral("WordHistorical"), ApplyTerminology(QStringLiteral("Historical")));
    played_.setParam(QStringLiteral("WordCurrent"), ApplyTerminology(QStringLiteral("Current")));
    played_.setParam(QStringLiteral("TeamID"), TeamID);
    played_.setParam(QStringLiteral("TeamID2"), TeamID);
    RefreshDataSet(played_, {RefreshTransaction::Commit});
    // Called here as well, so that the matches are also right when the refresh did not move the
    // current row, for example with an empty list.
    ShowCompetitionMatches();
}

// Shows the team's matches in the competition selected above. An empty selection text means that
// LoadCompetitions() has not prepared the query yet, so there is nothing to run.
void TTeamsForm::ShowCompetitionMatches()
{
    if (matches_.selectSql().isEmpty())
        return;
    // With no competition in the list the id 0 is used, so the matches of an earlier selection do
    // not stay on screen.
    const QVariant compId = played_.isOpen() && !played_.isEmpty() ? played_.value(QStringLiteral("COMP_ID")) : QVariant(0);
    // Scrolling and LoadCompetitions() can both ask for the same competition, so a query that
    // already shows it is not run twice.
    if (matches_.isOpen() && matches_.param(QStringLiteral("C1")) == compId)
        return;
    matches_.setParam(QStringLiteral("C1"), compId);
    matches_.setParam(QStringLiteral("C2"), compId);
    RefreshDataSet(matches_, {RefreshTransaction::Commit});
}

// Custom fields -----------------------------------------------------------------------------------

// Logo ----------------------------------------------------------------------------------------------

void TTeamsForm::LoadLogoClick() { logo_.loadClick(); }

void TTeamsForm::CameraLogoClick() { logo_.cameraClick(); }

void TTeamsForm::ClearLogoClick() { logo_.clearClick(); }

// Quick-access buttons ------------------------------------------------------------------------------

void TTeamsForm::QuickAddClubClick()
{
    RunCommand(QString(), [this] {
        CheckWrite(NoArea, wkAdd);
        OpenAsMainCommand(MainCommand::Clubs1Click, [this] { OpenClubList(connection_, QStringLiteral("Clubs"), this); });
        // The club list is read again before the editors are reverted, so that clubs added in the
        // other window can be chosen at once.
        RefreshDataSet(clubs_, {RefreshTransaction::Commit});
        for (const auto &b : bindings_)
            b->revert();
    });
}

void TTeamsForm::QuickAddVenueClick()
{
    RunCommand(QString(), [this] {
        CheckWrite(NoArea, wkAdd);
        OuterWindows().showVenues();
        refreshVenues();
        for (const auto &b : bindings_)
            b->revert();
    });
}

void TTeamsForm::QuickAddTeamLevelClick()
{
    RunCommand(QString(), [this] {
        CheckWrite(NoArea, wkAdd);
        ShowCodesWindow(connection_, -22, false, false);
        RefreshDataSet(levels_, {RefreshTransaction::Commit});
        for (const auto &b : bindings_)
            b->revert();
    });
}

void TTeamsForm::EmailClick()
{
    RunCommand(QString(), [this] {
        CheckWrite(raEmail);
        if (const QString problem = submitAll(); !problem.isEmpty())
            throw EPYCException(problem);
        // Read after submitAll(), so an address that was just typed is used even though the team
        // has not been saved. Without an address the method ends before a message key is
        // allocated.
        const QString to = team_.value(QStringLiteral("INTERNET")).toString().trimmed();
        if (to.isEmpty())
            return;
        const int id = NextTableID(QStringLiteral("Messages"), true).toInt();
        mail::TMessageEditorForm mailEditor(this);
        mailEditor.OpenFormWith(id, to, QString(), QString(), QString(), QString(), QString(), false, QString(),
                                QStringLiteral("MailBox"));
        mailEditor.exec();
    });
}

void TTeamsForm::WebsiteClick()
{
    RunCommand(QString(), [this] {
        if (const QString problem = submitAll(); !problem.isEmpty())
            throw EPYCException(problem);
        // The site as typed, not as saved, because submitAll() has just moved the editors' text
        // into the record.
        const QString site = team_.value(QStringLiteral("WEBURL")).toString().trimmed();
        if (!site.isEmpty())
            ShellOpenFile(site);
    });
}

void TTeamsForm::PostcodeClick()
{
    RunCommand(QString(), [this] {
        if (const QString problem = submitAll(); !problem.isEmpty())
            throw EPYCException(problem);
        const QString suburb = team_.value(QStringLiteral("SUBURB")).toString();
        const auto pick = TEditPostcodeForm::Pick(connection_, suburb, Globals().Idctrl.DefaultCountry);
        if (!pick)
            return;
        // The postcode is set before the suburb. Changing the suburb starts the lookup in
        // fieldChanged(), which then begins from the code just picked and not from the old one.
        team_.setValue(QStringLiteral("POSTCODE"), pick->PostCode);
        const QString kept = SuburbAfterPostcodePick(suburb, pick->Suburb);
        // Set only when the text differs, so that a suburb which stays the same does not start
        // that lookup for nothing.
        if (kept != suburb)
            team_.setValue(QStringLiteral("SUBURB"), kept);
    });
}

// Saving ----------------------------------------------------------------------------------------------

void TTeamsForm::reloadTeam()
{
    (void)RunCommand(EveryFailureIn(QStringLiteral("reading the team")), [this] {
        // For each set the row being edited is cancelled first, then the cached changes are
        // dropped, and only then are the rows read again; otherwise old edits would remain on top
        // of the new values. The player grid is left out and keeps its edits.
        for (db::DataSet *ds : {&team_, &competitor_}) {
            if (!ds->isOpen())
                continue;
            if (ds->state() != db::DataSetState::Browse)
                ds->cancel();
            ds->cancelUpdates();
            RefreshDataSet(*ds, false);
        }
        // The values that fieldChanged() compares with must match the rows just read, or the next
        // change would be measured against the discarded ones.
        lastName_ = team_.value(QStringLiteral("NAME"));
        lastLadderName_ = team_.value(QStringLiteral("LADDER_NAME"));
        clubOnEntry_ = team_.value(QStringLiteral("CLUB_ID"));
        updateHeader();
    });
    // Stands outside the command, so the window is prepared for editing even when reading the team
    // failed and was reported.
    backToEditing();
}

void TTeamsForm::backToEditing() { EditAgain({&team_, &competitor_}); }

// Remembers for the length of one save whether another team is wanted. afterSave() reads the flag,
// and it is cleared afterwards so that a failed OK+ does not carry over into a later plain OK.
bool TTeamsForm::OKBtnClick(bool another)
{
    another_ = another;
    const bool saved = save();
    another_ = false;
    return saved;
}

// Moves the editors' text into the records, fills in defaults and returns the reason why the team
// cannot be saved, or an empty string when it can.
QString TTeamsForm::validate()
{
    if (const QString problem = submitAll(); !problem.isEmpty())
        return problem;
    // The team's own checks and defaults.
    if (blank(team_.value(QStringLiteral("NAME")))) {
        // For this kind of sport a missing name is first made from the players. The name is tested
        // again below because no text may have come of it.
        if (Globals().DefaultSportKind == 3 && players_.isOpen() && !players_.isEmpty())
            GenerateTeamName(false);
        if (blank(team_.value(QStringLiteral("NAME")))) {
            showPage(QStringLiteral("scrTeamDetails"));
            if (QWidget *name = editor(QStringLiteral("NAME")))
                name->setFocus();
            return QStringLiteral("Please enter a name for the team");
        }
    }
    // Only null is replaced, so a ladder name that holds empty text is left as it is. The same
    // goes for the championship flag, which becomes T here only if null; a new team already got F
    // in OpenFormWith().
    if (team_.isNull(QStringLiteral("LADDER_NAME")))
        team_.setValue(QStringLiteral("LADDER_NAME"), team_.value(QStringLiteral("NAME")));
    if (team_.isNull(QStringLiteral("INCLUDEINCHAMP")))
        team_.setValue(QStringLiteral("INCLUDEINCHAMP"), QStringLiteral("T"));
    const QVariant club = team_.value(QStringLiteral("CLUB_ID"));
    // The generic club, -1, is refused unless the settings allow teams without a club. A null club
    // passes this test.
    if (!Globals().Idctrl.NoClubAllowed && !club.isNull() && club.toInt() == -1)
        return QStringLiteral("You cannot assign a team to the generic unassigned club");
    return {};
}

// Runs writeTeam() and sorts its failures into three: a refusal is shown here, a record changed by
// another user leads to the offer to reload, and other errors go on to the caller. Throwing Shown
// ends the save and says that the user has already been told.
void TTeamsForm::store()
{
    try {
        // A refusal is shown as it stands, with nothing kept.
        if (!RunCommand(CommandFailures{.shows = CommandShows::Refusals}, [this] {
                try {
                    writeTeam();
                } catch (const EPYCException &) {
                    // Rolled back before the exception reaches RunCommand(), which shows the
                    // message, so the transaction is not held open while the user reads it.
                    rollBackSave(false);
                    throw;
                }
            }))
            throw Shown();
    } catch (const Shown &) {
        // Passed on before the general handler below can look at it, since the user has already
        // had the message.
        throw;
    } catch (const std::exception &e) {
        if (!IsRecordChanged(e))
            throw;
        // Another user saved the team since this window read it: nothing
        // was written; Reload shows what the team holds now.
        rollBackSave(false);
        // Reloading gives up the user's changes, so it is done only if they agree. Whatever the
        // answer, the save ends here.
        if (AskReloadChangedRecord())
            reloadTeam();
        throw Shown();
    }
}

// Writes the team, its competitor row and the registrations in one transaction, with the commit as
// the last step, so an exception on the way leaves nothing half saved once store() or its caller
// has rolled back. The values that depend on the competition are filled in first, while the rows
// can still be edited.
void TTeamsForm::writeTeam()
{
    tr_.ensureStarted();
    std::optional<TTeamCompetition> comp;
    if (InCompetition) {
        // Read through tr_ this time, so that the competition is seen by the same transaction that
        // writes the team.
        comp = ReadTeamCompetition(tr_, CompID);
        if (blank(team_.value(QStringLiteral("ALTERNATE_ID"))))
            team_.setValue(QStringLiteral("ALTERNATE_ID"),
                           TeamAlternateID(tr_, team_.value(QStringLiteral("CLUB_ID")), CompID));
        if (team_.isNull(QStringLiteral("SEX")) && comp)
            team_.setValue(QStringLiteral("SEX"), comp->Sex);
        // A team that is merely edited is already in the competition; in the other modes it has to
        // join, which may ask the user a question and may supply a team number.
        if (OpenMode != ModeEdit) {
            const TCompetitionEntry entry = JoinCompetition(tr_, CompID);
            if (entry.Stopped)
                throw Shown();  // the user chose not to add the team: nothing written
            if (OpenMode == ModeInsert && !entry.TeamNumber.isNull())
                team_.setValue(QStringLiteral("TEAM_NUMBER"), entry.TeamNumber);
        }
        if (OpenMode == ModeInsert && competitor_.isOpen() && !competitor_.isEmpty()) {
            // Cut to 20 characters for the competitor row: an id of 26 characters keeps its first
            // 20.
            competitor_.setValue(QStringLiteral("ALTERNATE_ID"),
                                 TeamAlternateID(tr_, team_.value(QStringLiteral("CLUB_ID")), CompID).left(20));
            const int style = comp ? comp->CompStyle : 0;
            // Uses the team number, so it must come after the number from joining the competition
            // has been stored above. If the competition could not be read, the style counts as 0.
            competitor_.setValue(QStringLiteral("COMPETITORNO"),
                                 NewCompetitorNumber(style, team_.value(QStringLiteral("TEAM_NUMBER"))));
        }
    }
    // A row still being edited is not in the cache yet and applyUpdates() would pass it by, so
    // both sets are posted first.
    if (ui::HasPendingEdits(team_))
        team_.post();
    if (competitor_.isOpen() && ui::HasPendingEdits(competitor_))
        competitor_.post();
    // The team goes first, as the competitor row and the registrations carry its id.
    team_.applyUpdates();
    if (competitor_.isOpen())
        competitor_.applyUpdates();
    if (players_.isOpen())
        players_.applyUpdates();
    // For a new player team the players are registered after the team's row exists and inside the
    // same transaction, so there is never a team without them or the reverse.
    if (isNew_ && teamIsPlayer_ == QLatin1Char('T'))
        RegisterTeamPlayers(tr_, TeamID, CompID, playerId_, player2Id_);
    tr_.commit();
}

void TTeamsForm::saveFailed() { backToEditing(); }

// Reached after a successful save. A further team is asked for only when this one was being added
// and was saved with OK+.
void TTeamsForm::afterSave() { addAnother_ = OpenMode == ModeInsert && another_; }

void TTeamsForm::reject()
{
    addAnother_ = false;
    // Drops the edits to the three sets that share tr_. This does not reach registrations that
    // were committed earlier from the Players page.
    DiscardRows(tr_, {&team_, &competitor_, &players_});
    // Players registered from a team that is not added after all belong to
    // no team.
    if (isNew_) {
        // Those registrations were written under the key reserved for the new team, so they are
        // withdrawn in a transaction of their own. The result is not checked: a failure here is
        // not meant to keep the window open.
        RunCommand(QStringLiteral("cancelling the new team"), [this] {
            db::inAction(connection_, [this](db::Transaction &tr) { WithdrawRegistrationsOfUnsavedTeam(tr, TeamID); });
        });
    }
    RecordDialog::reject();
}

// While OK+ is on show, Enter does the same as that button, so several teams can be typed in one
// after another; otherwise it works as OK. The pointer is tested because the button exists only
// after build().
void TTeamsForm::enterPressed() { OKBtnClick(btnOKPlus && btnOKPlus->isVisible()); }

} // namespace pennant::organisation
