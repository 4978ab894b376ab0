/*
 * Runs the team window, and the home venue and club windows that lead to it, against a database,
 * with the answers to their questions scripted in advance. A test stores rows through the
 * fixture's helpers, opens a window, changes fields through its dataset or its edit boxes, and
 * calls the click handlers directly. Answers have to be queued before the handler that asks for
 * them, because the handler runs to its end within the call. Results are then checked in the
 * tables by SQL as well as in the window, so that a value merely shown is told apart from one that
 * was saved.
 */
#include "TeamFixture.h"
#include "TestOuterWindows.h"

#include "LevelLetters.h"
#include "OnModal.h"

#include "app/TeamWindows.h"
#include "core/Rights.h"
#include "core/Terminology.h"
#include "competitions/forms/TeamListForms.h"
#include "fixtures/forms/FixtureWizardForm.h"
#include "members/MemberServices.h"
#include "organisation/forms/ClubsForm.h"
#include "organisation/forms/CodesForms.h"
#include "organisation/forms/PostcodeForms.h"
#include "organisation/forms/TeamHomeVenuesForm.h"
#include "organisation/forms/TeamsForm.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QImage>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <utility>

using namespace pennant;
using namespace pennant::organisation;
using pennant::organisation::test::TeamTest;

namespace {

// Helpers shared by the team window tests and, through HomeVenues, by the home venue tests. A new
// team is opened with the id -999, and its real key is then asked from GetTeamID, which has it
// before anything is saved.
class TeamForms : public TeamTest {
protected:
    // A competition of TeamCount teams numbered 1..n (ids 1000 + n).
    void fullRoundRobin(int compId, int teamCount)
    {
        // Places and registered teams are the same number, so the competition has no vacancy and
        // the next team added has to raise the question about expanding.
        comp({.id = compId, .style = 1, .numTeams = teamCount, .registered = teamCount});
        for (int n = 1; n <= teamCount; ++n) {
            // Ids are built as compId * 100 + n: competition 50 with ten teams gets 5001 to 5010,
            // and competition 120 with four gets 12001 to 12004. Keep other ids in a test clear of
            // that range.
            team(compId * 100 + n, QStringLiteral("Team %1").arg(n));
            competitor(compId, compId * 100 + n, n);
        }
    }
    // Mode and record status are set before OpenFormWith, which loads the window from them and the
    // ids. With isPlayer 'T', p1 and p2 are the members the team is made from, and 0 stands for no
    // second member. The last argument passed on is true for a window the user works in; the test
    // of a team saved without being shown passes false there.
    std::unique_ptr<TTeamsForm> open(int mode, int compId, int teamId, QChar isPlayer = QLatin1Char('F'), int p1 = 0,
                                     int p2 = 0)
    {
        auto f = std::make_unique<TTeamsForm>(conn());
        f->OpenMode = mode;
        f->NewRecStatus = 1;
        f->OpenFormWith(compId, teamId, false, isPlayer, p1, p2, true);
        return f;
    }
    // Enters text through the edit box, so the path from widget to record is tested too, where
    // team().setValue would write to the record directly. A failed ASSERT returns from this helper
    // alone; the calling test carries on.
    void type(TTeamsForm &f, const char *field, const QString &text)
    {
        auto *box = qobject_cast<QLineEdit *>(f.editor(QString::fromLatin1(field)));
        ASSERT_NE(box, nullptr) << field;
        box->setText(text);
    }
};

} // namespace

TEST_F(TeamForms, AnEleventhTeamExpandsAFullRoundRobinAndReadsBackAsEntered)
{
    fullRoundRobin(50, 10);
    auto f = open(TTeamsForm::ModeInsert, 50, -999);
    const int key = f->GetTeamID();
    EXPECT_GT(key, 0);
    // isVisibleTo asks whether the button would show if the window did. The window has not been
    // shown here, so isVisible would be false for a button that is merely waiting for its parent.
    EXPECT_TRUE(f->btnOKPlus->isVisibleTo(f.get()));
    // The order of the next steps matters. Choosing club 5 fills in the name "Eastside", and a new
    // name is copied to the nickname, so a value of its own is set after the one it is derived
    // from: club, then name, then nickname.
    f->team().setValue("CLUB_ID", 5);
    EXPECT_EQ(f->team().value("NAME").toString(), QStringLiteral("Eastside"));
    f->team().setValue("NAME", QStringLiteral("Kangaroos"));
    EXPECT_EQ(f->team().value("NICKNAME").toString(), QStringLiteral("Kangaroos"));
    f->team().setValue("NICKNAME", QStringLiteral("Roos"));
    type(*f, "PHONE", QStringLiteral("03 9999 1111"));
    type(*f, "SUBURB", QStringLiteral("Nowhere Flats"));
    type(*f, "UNIFORMTOPCOLOUR", QStringLiteral("Blue"));
    type(*f, "CUSTOMTF1", QStringLiteral("Extra"));
    f->team().setValue("NOTES", QStringLiteral("Joined late"));
    f->team().setValue("START_PREF", QTime(13, 45));
    // The ten places are taken, so saving has to ask; Yes lets the competition grow to eleven.
    dialogs.answer(ui::Button::Yes, QStringLiteral("no vacancies"));
    // The argument true is the "OK and add another" way out, which AddAnotherTeam reports
    // afterwards. The plain OK used in the other tests passes false.
    ASSERT_TRUE(f->OKBtnClick(true));
    EXPECT_EQ(f->result(), QDialog::Accepted);
    EXPECT_TRUE(f->AddAnotherTeam());
    f.reset();

    // Expanding raises both counts from 10 to 11 and marks the draw for renewal. The team takes
    // the next number after the ten stored competitors, and its entry has GroupNo -1 and the
    // alternate id made of the club's "EAS" and the competition's "AFL".
    EXPECT_EQ(compValue(50, "Num_Teams").toInt(), 11);
    EXPECT_EQ(compValue(50, "Teams_Registered").toInt(), 11);
    EXPECT_EQ(compValue(50, "NeedsRedraw").toString(), QStringLiteral("T"));
    EXPECT_EQ(scalar("select Team_Number from Teams where Team_ID=?", {key}).toInt(), 11);
    EXPECT_EQ(count("select count(*) from Competitors where CompID=50 and CompetitorID=? and GroupNo=-1 and "
                    "RecStatus=1 and CompetitorNo=11 and Alternate_ID='EASAFL'",
                    {key}),
              1);

    // A second window reads the team afresh from the database, which shows that the values were
    // stored and not just held by the first one. LADDER_NAME was not entered by the test; it
    // followed the name.
    auto again = open(TTeamsForm::ModeEdit, 50, key);
    db::DataSet &t = again->team();
    const std::pair<const char *, QVariant> expected[] = {
        {"NAME", QStringLiteral("Kangaroos")},     {"LADDER_NAME", QStringLiteral("Kangaroos")},
        {"NICKNAME", QStringLiteral("Roos")},      {"CLUB_ID", 5},
        {"PHONE", QStringLiteral("03 9999 1111")}, {"SUBURB", QStringLiteral("Nowhere Flats")},
        {"UNIFORMTOPCOLOUR", QStringLiteral("Blue")}, {"CUSTOMTF1", QStringLiteral("Extra")},
        {"NOTES", QStringLiteral("Joined late")},  {"START_PREF", QTime(13, 45)},
        {"SEX", QStringLiteral("Men")},            {"ALTERNATE_ID", QStringLiteral("EASAFL")},
        {"COMP_ID", 50},                           {"RECSTATUS", 1},
        {"TEAM_NUMBER_LOCKED", QStringLiteral("F")}, {"INCLUDEINCHAMP", QStringLiteral("F")},
        {"TEAMISPLAYER", QStringLiteral("F")},
    };
    // Both sides are compared as text, so an integer or time column need not come back with the
    // same QVariant type as the expected value.
    for (const auto &[field, value] : expected)
        EXPECT_EQ(t.value(QString::fromLatin1(field)).toString(), value.toString()) << field;
    EXPECT_FALSE(again->btnOKPlus->isVisibleTo(again.get()));
}

TEST_F(TeamForms, CompetitionEntryFollowsTheStyleAndTheAnswers)
{
    // The numbers after the answers are what the competition holds after OK. Expanding pools adds
    // a whole pool: 8 places and 4 more make 12, and 2 groups become 3, while the registered count
    // stays at 8. Declining to expand still saves the team and an entry, but both numbers stay
    // null and the count stays 4. The new teams get number 1 although the competitions count 2, 3
    // or 8 registered teams, because comp() stores no Competitors rows and the numbering goes by
    // those rows. A knockout entry keeps competitor number 0.
    struct Case {
        const char *what;
        Comp comp;
        std::optional<ui::Button> startedAnswer, expandAnswer;
        bool saved;
        int numTeams, registered, numGroups;
        const char *redraw;
        QVariant teamNumber, competitorNo;
    } cases[] = {
        {"full round robin, not expanded", {.id = 70, .style = 1, .numTeams = 4, .registered = 4}, {},
         ui::Button::No, true, 4, 4, 0, "F", QVariant(), QVariant()},
        {"pools of 2x4 expanded", {.id = 71, .style = 3, .numTeams = 8, .registered = 8, .numGroups = 2, .perGroup = 4},
         {}, ui::Button::Yes, true, 12, 8, 3, "T", 1, 1},
        {"knockout with room", {.id = 72, .style = 2, .numTeams = 8, .registered = 3}, {}, {}, true, 8, 3, 0, "F", 1, 0},
        {"round robin with room", {.id = 73, .style = 1, .numTeams = 6, .registered = 2}, {}, {}, true, 6, 3, 0, "F", 1,
         1},
        {"started, not confirmed", {.id = 74, .style = 1, .numTeams = 6, .registered = 2, .started = true},
         ui::Button::No, {}, false, 6, 2, 0, "F", QVariant(), QVariant()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        comp(c.comp);
        // Drops what the previous case queued or was asked, so the check of pending() below speaks
        // for this case alone.
        dialogs.clear();
        if (c.startedAnswer)
            dialogs.answer(*c.startedAnswer, QStringLiteral("fixture drawn up"));
        if (c.expandAnswer)
            dialogs.answer(*c.expandAnswer, QStringLiteral("Do you want to expand it?"));
        auto f = open(TTeamsForm::ModeInsert, c.comp.id, -999);
        const int key = f->GetTeamID();
        f->team().setValue("CLUB_ID", 5);
        type(*f, "NAME", QStringLiteral("New %1").arg(c.comp.id));
        EXPECT_EQ(f->OKBtnClick(false), c.saved);
        // Nothing left over means that the questions this case prepared for were really asked. A
        // case with no answer queued passes trivially here and is judged by the stored values.
        EXPECT_EQ(dialogs.pending(), 0);
        // The refused save must leave neither a team nor an entry; the saved ones must have
        // exactly one of both, including the case that was not expanded.
        EXPECT_EQ(count("select count(*) from Teams where Team_ID=?", {key}), c.saved ? 1 : 0);
        EXPECT_EQ(count("select count(*) from Competitors where CompetitorID=?", {key}), c.saved ? 1 : 0);
        EXPECT_EQ(compValue(c.comp.id, "Num_Teams").toInt(), c.numTeams);
        EXPECT_EQ(compValue(c.comp.id, "Teams_Registered").toInt(), c.registered);
        EXPECT_EQ(compValue(c.comp.id, "NumGroups").toInt(), c.numGroups);
        EXPECT_EQ(compValue(c.comp.id, "NeedsRedraw").toString(), QString::fromLatin1(c.redraw));
        if (c.saved) {
            EXPECT_EQ(scalar("select Team_Number from Teams where Team_ID=?", {key}), c.teamNumber);
            EXPECT_EQ(scalar("select CompetitorNo from Competitors where CompetitorID=?", {key}), c.competitorNo);
        } else {
            EXPECT_NE(f->result(), QDialog::Accepted);
        }
    }
}

TEST_F(TeamForms, TheUnassignedClubIsRefusedBeforeAnythingIsWrittenUnlessAllowed)
{
    for (const bool allowed : {false, true}) {
        SCOPED_TRACE(allowed);
        // Each pass has a competition of its own, so the counts start from 2 registered teams and
        // no entries both times.
        const int compId = allowed ? 81 : 80;
        comp({.id = compId, .style = 1, .numTeams = 6, .registered = 2});
        Globals().Idctrl.NoClubAllowed = allowed;
        dialogs.clear();
        auto f = open(TTeamsForm::ModeInsert, compId, -999);
        // A new team starts on club -1, the generic unassigned club. The test leaves it there and
        // types just a name, so the club is the one reason for a refusal.
        EXPECT_EQ(f->team().value("CLUB_ID").toInt(), -1);
        type(*f, "NAME", QStringLiteral("Drifters"));
        EXPECT_EQ(f->OKBtnClick(false), allowed);
        EXPECT_EQ(asked(QStringLiteral("You cannot assign a team to the generic unassigned club")), !allowed);
        // The refusal comes before the count is raised: 2 stays 2 when it is not allowed and
        // becomes 3 when it is.
        EXPECT_EQ(compValue(compId, "Teams_Registered").toInt(), allowed ? 3 : 2);
        EXPECT_EQ(count("select count(*) from Competitors where CompID=?", {compId}), allowed ? 1 : 0);
    }
}

TEST_F(TeamForms, APairTeamIsNamedFromItsMembersAndRegistersThemOnlyWhenSaved)
{
    // Competitor type 2 together with the 'T' passed to open() below makes a team that stands for
    // its members, here a pair.
    comp({.id = 90, .style = 2, .numTeams = 16, .registered = 0, .competitorType = 2});
    member(901, "Smith", "John");
    member(902, "Brown", "Jane");
    // The cancelled pass runs first and has to leave no team and no registrations; the second pass
    // then starts from the same state with a key of its own.
    for (const bool ok : {false, true}) {
        SCOPED_TRACE(ok);
        auto f = open(TTeamsForm::ModeInsert, 90, -999, QLatin1Char('T'), 901, 902);
        const int key = f->GetTeamID();
        // Both names are ready as soon as the window opens. The long form joins "Surname,First"
        // with " & ", and the ladder form shortens the first names to an initial and joins with a
        // bare "&". The club is 5 without the test having set it.
        EXPECT_EQ(f->team().value("NAME").toString(), QStringLiteral("Smith,John & Brown,Jane"));
        EXPECT_EQ(f->team().value("LADDER_NAME").toString(), QStringLiteral("J Smith&J Brown"));
        EXPECT_EQ(f->team().value("CLUB_ID").toInt(), 5);
        // The members are known to the window at this point, but their registrations must wait for
        // OK; otherwise a cancelled window would leave rows for a team that does not exist.
        EXPECT_EQ(count("select count(*) from RegPlay where Team_ID=?", {key}), 0);
        if (ok)
            ASSERT_TRUE(f->OKBtnClick(false));
        else
            f->reject();
        EXPECT_EQ(count("select count(*) from Teams where Team_ID=?", {key}), ok ? 1 : 0);
        QStringList numbers;
        // The transaction starts after the save or the cancel, so it reads what the window has
        // committed.
        db::Transaction tr(conn(), db::TransactionOptions::readOnlyCommitted());
        db::Query q(tr, QStringLiteral("select PlayNo, Player_ID from RegPlay where Team_ID=? and Comp_ID=90 and "
                                       "Is_Active='T' and RecStatus=1 order by PlayNo"));
        q.setParams({key});
        for (q.open(); !q.eof(); q.next())
            numbers << q.asString(0) + QLatin1Char(':') + q.asString(1);
        // The play numbers follow the order in which the members were passed: 901 came first and
        // gets 1, 902 gets 2.
        EXPECT_EQ(numbers, ok ? QStringList({"1:901", "2:902"}) : QStringList());
    }
}

TEST_F(TeamForms, ATeamSavedWithoutBeingShownWhenNotInteractive)
{
    comp({.id = 91, .style = 2, .numTeams = 16, .competitorType = 2});
    member(903, "Lee", "Bo");
    TTeamsForm f(conn());
    f.OpenMode = TTeamsForm::ModeInsert;
    f.NewRecStatus = 1;
    // The second member is 0, so the name is "Lee,Bo" with no "&" part. The last argument false
    // makes the window save by itself once it is shown, with no click from the test.
    f.OpenFormWith(91, -999, false, QLatin1Char('T'), 903, 0, false);
    f.show();
    // The window saves and closes while events are processed, so the loop keeps the queue moving
    // until it has gone. The limit of 50 rounds makes a window that stays open fail the checks
    // below instead of hanging the test.
    for (int i = 0; i < 50 && f.isVisible(); ++i)
        QApplication::processEvents();
    EXPECT_EQ(f.result(), QDialog::Accepted);
    EXPECT_EQ(scalar("select Name from Teams where Team_ID=?", {f.GetTeamID()}).toString(), QStringLiteral("Lee,Bo"));
}

TEST_F(TeamForms, DeregisteringKeepsMembersWithGameRecordsAsInactive)
{
    comp({.id = 100});
    comp({.id = 101});
    team(1001, "Hawks");
    team(1002, "Owls");
    // One match in each competition: football lines are stored against 8001 in competition 100 and
    // cricket innings against 8002 in competition 101.
    match(8001, 100, 1001, 1002);
    match(8002, 101, 1001, 1002);
    // De-registering asks for confirmation, and asks a second question when the member has game
    // records for this team in this competition. Yes there keeps the registration at status 1 but
    // inactive, and No keeps it active. Without records the registration goes to -1 and Is_Active
    // is left as it was. The last case has a line in match 8001, but the window is open on
    // competition 0, so that line does not count, just as TeamGameRecordCount gives 0 for
    // competition 0.
    struct Case {
        const char *what;
        int member, compId;
        const char *gameTable;  // the member's game record, if any
        std::optional<ui::Button> inactiveAnswer;
        int recStatus;
        const char *active;
    } cases[] = {
        {"footballer with game lines", 911, 100, "GamePlayers", ui::Button::Yes, 1, "F"},
        {"cricketer with innings", 912, 101, "PlayerInnings", ui::Button::Yes, 1, "F"},
        {"footballer who stays active", 913, 100, "GamePlayers", ui::Button::No, 1, "T"},
        {"member without records", 914, 100, nullptr, {}, -1, "T"},
        {"outside a competition", 915, 0, "GamePlayers", {}, -1, "T"},
    };
    int reg = 5000;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        member(c.member, "Player", "Some");
        registration(++reg, c.member, 1001, c.compId);
        // The match is picked by competition, and the case outside a competition falls to 8001 as
        // well, so its member does have a game line that the window must pass over.
        if (c.gameTable && QByteArray(c.gameTable) == "GamePlayers")
            exec("insert into GamePlayers (MatchID, PlayerID, TeamID) values (?, ?, 1001)",
                 {c.compId == 101 ? 8002 : 8001, c.member});
        else if (c.gameTable)
            exec("insert into PlayerInnings (Match_ID, Player_ID, Team_ID, Innings_Num) values (8002, ?, 1001, 1)",
                 {c.member});
        dialogs.clear();
        dialogs.answer(ui::Button::Yes, QStringLiteral("de-register Some Player"));
        if (c.inactiveAnswer)
            dialogs.answer(*c.inactiveAnswer, QStringLiteral("flag them as inactive"));
        auto f = open(TTeamsForm::ModeEdit, c.compId, 1001);
        // DeregisterClick works on the current row of the player list. The cases share team 1001,
        // and members kept by earlier cases are still listed, so the right row has to be found
        // first.
        ASSERT_TRUE(f->players().locate(QStringLiteral("PLAYER_ID"), c.member));
        f->DeregisterClick();
        EXPECT_EQ(dialogs.pending(), 0);
        EXPECT_EQ(scalar("select RecStatus from RegPlay where RegPlay_ID=?", {reg}).toInt(), c.recStatus);
        EXPECT_EQ(scalar("select Is_Active from RegPlay where RegPlay_ID=?", {reg}).toString(),
                  QString::fromLatin1(c.active));
        // The list has to agree with the table at once: a member kept at status 1 can still be
        // found, one set to -1 cannot.
        EXPECT_EQ(f->players().locate(QStringLiteral("PLAYER_ID"), c.member), c.recStatus == 1);
    }
}

TEST_F(TeamForms, OutsideACompetitionOnlyRegistrationsWithoutOneAreListed)
{
    comp({.id = 102});
    team(1003, "Kites");
    member(921, "Alpha", "A");
    member(922, "Beta", "B");
    // The same team has one registration without a competition (0) and one in competition 102.
    // Each window must list its own and leave the other out, so a count of 1 alone would not prove
    // it and the player ids are checked as well.
    registration(5101, 921, 1003, 0);
    registration(5102, 922, 1003, 102);
    auto outside = open(TTeamsForm::ModeEdit, 0, 1003);
    EXPECT_EQ(outside->players().recordCount(), 1);
    EXPECT_EQ(outside->players().value("PLAYER_ID").toInt(), 921);
    // The label keeps the plural even for a single player.
    EXPECT_EQ(outside->lblPlayerCount->text(), QStringLiteral("1 Registered Players"));
    auto inside = open(TTeamsForm::ModeEdit, 102, 1003);
    EXPECT_EQ(inside->players().recordCount(), 1);
    EXPECT_EQ(inside->players().value("PLAYER_ID").toInt(), 922);
}

// Outside a competition the heading names the current season's competitions
// the team is entered in; "No current competition" only when there is none.
TEST_F(TeamForms, TheHeadingNamesTheSeasonsCompetitionsOfTheTeam)
{
    // exchange sets season 7 and hands back the former value, which the last line of the test
    // restores. The setting is global, so it would otherwise reach the tests that follow.
    const int seasonBefore = std::exchange(Globals().Idctrl.CurrentSeasonID, 7);
    comp({.id = 104, .numTeams = 16, .registered = 0});
    comp({.id = 105});
    comp({.id = 106});
    // Competitions 104 and 105 belong to the current season 7 and 106 to season 6. That makes 106
    // a current competition of another season, to be named when it is opened itself or when no
    // season is set.
    exec("update Comp set Season_ID_New=7 where Comp_ID in (104, 105)");
    exec("update Comp set Season_ID_New=6 where Comp_ID=106");
    team(1004, "Hawks A");
    team(1005, "Hawks B");
    competitor(104, 1004, 1);
    competitor(106, 1004, 1);
    competitor(106, 1005, 1);
    competitor(105, 1005, 2, 0); // an entry taken back
    // Team 1004 is entered in 104 and 106, but just 104 is of this season. Team 1005 has 106 from
    // the other season and a withdrawn entry in 105, so nothing is left to name.
    EXPECT_EQ(open(TTeamsForm::ModeEdit, 0, 1004)->lblHeader->text(), QStringLiteral("Hawks A - Competition 104"));
    EXPECT_EQ(open(TTeamsForm::ModeEdit, 0, 1005)->lblHeader->text(),
              QStringLiteral("Hawks B - No current competition"));
    // Opened in a competition, the window names that one whatever its season.
    EXPECT_EQ(open(TTeamsForm::ModeEdit, 106, 1004)->lblHeader->text(), QStringLiteral("Hawks A - Competition 106"));
    competitor(105, 1004, 3);
    EXPECT_EQ(open(TTeamsForm::ModeEdit, 0, 1004)->lblHeader->text(),
              QStringLiteral("Hawks A - Competition 104, Competition 105"));
    // A new database names no current season yet: the team's current
    // competitions of any season (Team Administration's "All Teams").
    Globals().Idctrl.CurrentSeasonID = 0;
    // With season 0 the season no longer filters, so 106 appears for team 1005. The withdrawn
    // entry in 105 stays out, as it does with a season set.
    EXPECT_EQ(open(TTeamsForm::ModeEdit, 0, 1005)->lblHeader->text(), QStringLiteral("Hawks B - Competition 106"));
    Globals().Idctrl.CurrentSeasonID = seasonBefore;
}

TEST_F(TeamForms, RegistrationEditsAreSavedWithTheTeamOrNotAtAll)
{
    comp({.id = 103});
    team(1004, "Gulls");
    member(923, "Gamma", "G");
    registration(5103, 923, 1004, 103, "4");
    // The registration is given some position first, because a column that is null from the start
    // could not show whether clearing it was saved. The code chosen does not matter.
    exec("update RegPlay set PlayPos=(select first 1 UniqueID from Codes where CodeType=-1) where RegPlay_ID=5103");
    // Cancelling has to come first: it expects the stored "4" to survive, and the pass with OK
    // replaces it with "7".
    for (const bool ok : {false, true}) {
        SCOPED_TRACE(ok);
        auto f = open(TTeamsForm::ModeEdit, 103, 1004);
        db::DataSet &players = f->players();
        ASSERT_EQ(players.recordCount(), 1);
        // post() ends the edit of the row in the window's dataset. The table must still hold the
        // old number until OK, which is what the cancelled pass proves.
        players.edit();
        players.setValue("PLAYNO", QStringLiteral("7"));
        players.setValue("FINANCIAL", QStringLiteral("T"));
        players.post();
        f->ClearPlayerField(QStringLiteral("PLAYPOS"));
        if (ok)
            ASSERT_TRUE(f->OKBtnClick(false));
        else
            f->reject();
        EXPECT_EQ(scalar("select PlayNo from RegPlay where RegPlay_ID=5103").toString(), ok ? "7" : "4");
        // The position is null after OK and untouched after the cancel, so the result equals ok in
        // both passes.
        EXPECT_EQ(scalar("select PlayPos from RegPlay where RegPlay_ID=5103").isNull(), ok);
    }
    // Adding players opens the registration window on the team's club and competition.
    auto f = open(TTeamsForm::ModeEdit, 103, 1004);
    // Takes the place of the windows that the team window opens, and records what they were asked
    // for. The tuple holds the club, the competition and the team, in that order.
    organisation::test::TestOuterWindows windows;
    dialogs.clear();
    f->AddPlayerClick();
    EXPECT_EQ(windows.opened, QStringList{QStringLiteral("register")});
    EXPECT_EQ(windows.registered, std::make_tuple(5, 103, 1004));
    EXPECT_EQ(windows.registeredTeamName, scalar("select Name from Teams where Team_ID=1004").toString());
    // A new team, not saved yet: the window is told the name as typed.
    auto added = open(TTeamsForm::ModeInsert, 103, -999);
    type(*added, "NAME", QStringLiteral("Harbour Hawks B"));
    windows.opened.clear();
    added->AddPlayerClick();
    EXPECT_EQ(windows.opened, QStringList{QStringLiteral("register")});
    // The unsaved team already has its key, and that key is handed to the registration window, so
    // players can be registered to a team that is not in the table yet.
    EXPECT_EQ(std::get<2>(windows.registered), added->GetTeamID());
    EXPECT_EQ(windows.registeredTeamName, "Harbour Hawks B");
}

// Players registered from the window of a team being added (the registration
// window commits them at once) are taken off again when the team is not added
// after all; a saved team's window cancelled keeps its registrations.
TEST_F(TeamForms, PlayersRegisteredFromATeamThatIsNotAddedBelongToNoTeam)
{
    comp({.id = 104, .numTeams = 16, .registered = 0});
    team(1005, "Gulls");
    member(924, "Delta", "D");
    organisation::test::TestOuterWindows windows;
    // The status expected depends on both mode and outcome: the one combination that takes the
    // registration back to -1 is a new team that is cancelled. The same cancel on a saved team
    // must leave the registration at 1.
    const struct Case {
        const char *what;
        int mode;
        bool ok;
        int recStatus;
    } cases[] = {
        {"a new team cancelled", TTeamsForm::ModeInsert, false, -1},
        {"a new team saved", TTeamsForm::ModeInsert, true, 1},
        {"a saved team's window cancelled", TTeamsForm::ModeEdit, false, 1},
    };
    int reg = 5200;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        auto f = open(c.mode, 104, c.mode == TTeamsForm::ModeInsert ? -999 : 1005);
        if (c.mode == TTeamsForm::ModeInsert) {
            type(*f, "NAME", QStringLiteral("Harbour Hawks %1").arg(reg));
            f->team().setValue("CLUB_ID", 5);
        }
        f->AddPlayerClick();
        // Plays the part of the registration window by storing a registration at once, under the
        // team key that window was given. The team window has to find the row by that key when it
        // closes.
        registration(++reg, 924, std::get<2>(windows.registered), 104);
        // On failure the text of the first message is printed. value(0) gives an empty entry when
        // there was none, where at(0) would run past the end of the list.
        if (c.ok)
            ASSERT_TRUE(f->OKBtnClick(false)) << dialogs.asked().value(0).text.toStdString();
        else
            f->reject();
        EXPECT_EQ(scalar("select RecStatus from RegPlay where RegPlay_ID=?", {reg}).toInt(), c.recStatus);
    }
}

TEST_F(TeamForms, LawnBowlsNamesANamelessTeamFromItsPlayers)
{
    // Sport kind 3 selects the lawn bowls behaviour: the window offers the button that generates a
    // name, and OK generates one when the name is blank.
    Globals().DefaultSportKind = 3;
    comp({.id = 110, .style = 1, .numTeams = 6, .registered = 1});
    team(1101, "Rinks");
    competitor(110, 1101, 1);
    team(1102, "Empty");
    competitor(110, 1102, 2);
    member(931, "Smith", "John");
    member(932, "Brown", "Jane");
    registration(5201, 931, 1101, 110, "1");
    registration(5202, 932, 1101, 110, "2");
    // Team 1101 has two registered players, whose names are joined with " ;" in order of play
    // number. Team 1102 has none, so no name can be made: OK is refused with a message and the
    // stored name "Empty" stays.
    struct Case {
        int teamId;
        bool saved;
        const char *name;
    } cases[] = {{1101, true, "Smith, John ;Brown, Jane"}, {1102, false, "Empty"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.teamId);
        dialogs.clear();
        auto f = open(TTeamsForm::ModeEdit, 110, c.teamId);
        EXPECT_TRUE(f->btnGenerateName->isVisibleTo(f.get()));
        type(*f, "NAME", QString());
        EXPECT_EQ(f->OKBtnClick(false), c.saved);
        EXPECT_EQ(asked(QStringLiteral("Please enter a name for the team")), !c.saved);
        EXPECT_EQ(scalar("select Name from Teams where Team_ID=?", {c.teamId}).toString(), QString::fromLatin1(c.name));
    }
}

TEST_F(TeamForms, AFailedTeamInsertKeepsTheCompetitionAndTheWindowOpen)
{
    fullRoundRobin(120, 4);
    // The new team's key is drawn when the window opens and not when it is saved. That leaves room
    // for the clash that the test brings about below.
    auto f = open(TTeamsForm::ModeInsert, 120, -999);
    f->team().setValue("CLUB_ID", 5);
    type(*f, "NAME", QStringLiteral("Latecomers"));
    // Someone else takes the new team's key first.
    team(f->GetTeamID(), QStringLiteral("Squatters"));
    dialogs.answer(ui::Button::Yes, QStringLiteral("Do you want to expand it?"));
    // The answer Yes has already been given, so the expansion is part of the work that fails.
    // Team, entry and competition have to be undone together: 4 places, 4 registered teams, no
    // redraw and 4 entries, as before.
    EXPECT_FALSE(f->OKBtnClick(false));
    EXPECT_NE(f->result(), QDialog::Accepted);
    EXPECT_TRUE(asked(QStringLiteral("updating team data")));
    EXPECT_EQ(compValue(120, "Num_Teams").toInt(), 4);
    EXPECT_EQ(compValue(120, "Teams_Registered").toInt(), 4);
    EXPECT_EQ(compValue(120, "NeedsRedraw").toString(), QStringLiteral("F"));
    EXPECT_EQ(count("select count(*) from Competitors where CompID=120"), 4);
    EXPECT_EQ(scalar("select Name from Teams where Team_ID=?", {f->GetTeamID()}).toString(), QStringLiteral("Squatters"));

    // The window still holds the whole entry: once the key is free it saves once.
    exec("delete from Teams where Team_ID=?", {f->GetTeamID()});
    // The question comes again because the failed save left the competition full.
    dialogs.answer(ui::Button::Yes, QStringLiteral("Do you want to expand it?"));
    ASSERT_TRUE(f->OKBtnClick(false));
    // The counts must go from 4 to 5. A 6 would mean that the first attempt had left its increase
    // behind.
    EXPECT_EQ(compValue(120, "Num_Teams").toInt(), 5);
    EXPECT_EQ(compValue(120, "Teams_Registered").toInt(), 5);
    EXPECT_EQ(scalar("select Name from Teams where Team_ID=?", {f->GetTeamID()}).toString(), QStringLiteral("Latecomers"));
    EXPECT_EQ(count("select count(*) from Competitors where CompID=120 and CompetitorID=? and CompetitorNo=5",
                    {f->GetTeamID()}),
              1);
}

TEST_F(TeamForms, AnotherUsersSaveOfTheTeamIsToldAndReloadShowsIt)
{
    team(1810, QStringLiteral("Read Here"));
    auto f = open(TTeamsForm::ModeEdit, 0, 1810);
    type(*f, "NAME", QStringLiteral("Typed Here"));
    // The window read the team before this update, so its picture of the row is now out of date.
    // This is what the save has to notice.
    exec("update Teams set Name='Saved Elsewhere' where Team_ID=1810");

    dialogs.answer(ui::Button::No, QStringLiteral("changed or deleted this record"));
    // OK returns false after either answer. No keeps the typed name in the window and the other
    // user's name in the table; Yes replaces the typed name with the stored one. Neither answer
    // writes to the table.
    EXPECT_FALSE(f->OKBtnClick(false));
    EXPECT_EQ(dialogs.pending(), 0);
    EXPECT_NE(f->result(), QDialog::Accepted);
    EXPECT_EQ(scalar("select Name from Teams where Team_ID=1810").toString(), QStringLiteral("Saved Elsewhere"));
    EXPECT_EQ(f->team().value("NAME").toString(), QStringLiteral("Typed Here"));  // kept to copy

    dialogs.answer(ui::Button::Yes, QStringLiteral("changed or deleted this record"));
    EXPECT_FALSE(f->OKBtnClick(false));
    EXPECT_EQ(f->team().value("NAME").toString(), QStringLiteral("Saved Elsewhere"));
    // Reloaded, the window saves over what it now shows.
    type(*f, "NAME", QStringLiteral("Typed Again"));
    // This save goes through without a question, since the reload made the window's picture of the
    // row current again.
    ASSERT_TRUE(f->OKBtnClick(false));
    EXPECT_EQ(scalar("select Name from Teams where Team_ID=1810").toString(), QStringLiteral("Typed Again"));
}

TEST_F(TeamForms, ClosingWithATypedChangeAsksAndNoKeepsTheTeamWindowOpen)
{
    team(1811, QStringLiteral("As Stored"));
    auto f = open(TTeamsForm::ModeEdit, 0, 1811);
    // The window must really be shown here: the checks below use isVisible to tell whether close()
    // was turned down, and it would be false for a window that was not shown.
    f->show();
    type(*f, "NAME", QStringLiteral("Typed Only"));
    // Answering No to leaving without saving makes the window refuse the close and stay open with
    // the typed name. Yes lets it close, and the typed name is dropped.
    dialogs.answer(ui::Button::No, QStringLiteral("without saving"));
    f->close();
    EXPECT_TRUE(f->isVisible());
    dialogs.answer(ui::Button::Yes, QStringLiteral("without saving"));
    f->close();
    EXPECT_FALSE(f->isVisible());
    EXPECT_EQ(dialogs.pending(), 0);
    EXPECT_EQ(scalar("select Name from Teams where Team_ID=1811").toString(), QStringLiteral("As Stored"));
}

TEST_F(TeamForms, AnExistingTeamWithoutAnEntryIsEnteredOnSave)
{
    comp({.id = 121, .style = 1, .numTeams = 6, .registered = 2});
    team(1211, "Wanderers");
    // The team exists and is opened in the competition without a Competitors row for it. Saving
    // has to add the missing entry even though nothing was typed.
    auto f = open(TTeamsForm::ModeEdit, 121, 1211);
    ASSERT_TRUE(f->OKBtnClick(false));
    EXPECT_EQ(count("select count(*) from Competitors where CompID=121 and CompetitorID=1211 and GroupNo=-1 and "
                    "RecStatus=1"),
              1);
    // Adding the missing entry of an existing team does not raise the registered count, unlike
    // inserting a new team, which takes 2 to 3 in the test of styles and answers.
    EXPECT_EQ(compValue(121, "Teams_Registered").toInt(), 2);
}

// Home venues -------------------------------------------------------------------------------------------

namespace {

// Sets up competition 130 with four sides that between them cover the cases of the venue list: a
// main ground, a ground under another one, a withdrawn entry, and a team with neither ground nor
// time.
class HomeVenues : public TeamForms {
protected:
    void SetUp() override
    {
        // The base set-up has to run first, because the inserts below need the database it
        // prepares.
        TeamForms::SetUp();
        // Ground 31 is its own parent, which marks a main venue; ground 32 has 31 as its parent.
        // The list shows the first as "Central Park" and the second as "Central Park (Oval 2)".
        exec("insert into Grounds (Ground_ID, ParentID, Name, RecStatus) values (31, 31, 'Central Park', 1)");
        exec("insert into Grounds (Ground_ID, ParentID, Name, RecStatus) values (32, 31, 'Oval 2', 1)");
        comp({.id = 130, .style = 1, .numTeams = 4, .registered = 3});
        for (int n = 1; n <= 3; ++n) {
            team(1300 + n, QStringLiteral("Side %1").arg(n));
            // Side 3 gets an entry with status 0. It must be missing from the list, which
            // therefore reads Side 1, Side 2, Side 4.
            competitor(130, 1300 + n, n, n == 3 ? 0 : 1);
        }
        team(1304, "Side 4");
        competitor(130, 1304, 4);
        exec("update Teams set Ground_ID=31, Start_Pref='14:00:00' where Team_ID=1301");
        exec("update Teams set Ground_ID=32, Start_Pref='11:00:00' where Team_ID=1302");
    }
    // Reads by row index and so needs no move of the dataset's current row, on which the windows'
    // click handlers depend.
    QStringList column(db::DataSet &ds, const char *field)
    {
        QStringList out;
        for (int r = 0; r < ds.recordCount(); ++r)
            out << ds.value(r, ds.fieldIndex(QString::fromLatin1(field))).toString();
        return out;
    }
};

} // namespace

TEST_F(HomeVenues, CurrentCompetitorsAreListedWithSubVenuesUnderTheirParent)
{
    TEditTeamHomeVenues f(conn());
    f.OpenFormWith(130);
    EXPECT_EQ(column(f.teams(), "NAME"), QStringList({"Side 1", "Side 2", "Side 4"}));
    EXPECT_EQ(column(f.teams(), "HOMEGROUND"), QStringList({"Central Park", "Central Park (Oval 2)", ""}));
    // The text of the menu entry is made when the menu opens, from the current row; after loading
    // that is the first one, Side 1.
    f.PopupOpening();
    EXPECT_EQ(f.actSetOne->text(), QStringLiteral("Set Start Time for Side 1"));
}

TEST_F(HomeVenues, StartTimesAreSetForOneOrAllTeamsAndCancelChangesNothing)
{
    // The cases build on one another, since they share one window and the same rows. The third
    // sets the three listed teams to 14:00, and the fourth starts from there and moves Side 1
    // alone to 09:30. Putting the cases in another order would change the expected times.
    struct Case {
        const char *what;
        bool all;
        std::optional<QTime> answer;
        QStringList times;  // Side 1, Side 2, Side 4
    } cases[] = {
        {"cancelled", true, std::nullopt, {"14:00:00", "11:00:00", ""}},
        {"one team, same time", false, QTime(14, 0), {"14:00:00", "11:00:00", ""}},
        {"all teams at the current team's time", true, QTime(14, 0), {"14:00:00", "14:00:00", "14:00:00"}},
        {"one team, new time", false, QTime(9, 30), {"09:30:00", "14:00:00", "14:00:00"}},
    };
    TEditTeamHomeVenues f(conn());
    f.OpenFormWith(130);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(f.teams().locate(QStringLiteral("TEAM_ID"), 1301));
        QString shown;
        // Stands in for the time prompt. An empty optional means that the user cancelled, and in
        // that case no time may be written. The text received is kept, to prove below that the
        // prompt was reached.
        f.pickTime = [&](const QString &text, const QString &caption) {
            shown = text;
            EXPECT_EQ(caption, QStringLiteral("Please Enter Start Time"));
            return c.answer;
        };
        c.all ? f.SetAllStartTimesClick() : f.SetStartTimeClick();
        EXPECT_FALSE(shown.isEmpty());
        QStringList times;
        for (int team : {1301, 1302, 1304}) {
            const QVariant t = scalar("select Start_Pref from Teams where Team_ID=?", {team});
            // A null time becomes an empty string, which is how the table of cases writes a team
            // without a start time.
            times << (t.isNull() ? QString() : t.toTime().toString(QStringLiteral("hh:mm:ss")));
        }
        EXPECT_EQ(times, c.times);
        // The list may have been read again after the change, but the selection has to stay on the
        // same team, or the next click would act on another one.
        EXPECT_EQ(f.teams().value("TEAM_ID").toInt(), 1301);
    }
}

TEST_F(HomeVenues, EditingOpensTheTeamInTheCompetitionAndReloads)
{
    TEditTeamHomeVenues f(conn());
    f.OpenFormWith(130);
    ASSERT_TRUE(f.teams().locate(QStringLiteral("TEAM_ID"), 1302));
    // Runs in place of showing the team window, which arrives already opened on the selected team
    // and in this competition. The 1 returned stands for an accepted window, 0 for one that was
    // not.
    f.showTeamForm = [&](TTeamsForm &t) {
        EXPECT_EQ(t.GetTeamID(), 1302);
        EXPECT_TRUE(t.InCompetition);
        t.team().setValue("GROUND_ID", 31);
        return t.OKBtnClick(false) ? 1 : 0;
    };
    f.EditClick();
    EXPECT_EQ(f.teams().value("TEAM_ID").toInt(), 1302);
    // The venue was "Central Park (Oval 2)" before the edit and is now ground 31. Seeing the new
    // text shows that the list was read again, and the check above it that the row is still
    // selected.
    EXPECT_EQ(f.teams().value("HOMEGROUND").toString(), QStringLiteral("Central Park"));
}

// Pages -------------------------------------------------------------------------------------------------

TEST_F(TeamForms, APlayerTeamHasNoOfficialsGroupsCustomFieldsOrColours)
{
    member(941, "Solo", "Han");
    team(1401, "Club Side");
    // TeamIsPlayer 'T' together with PlayerID makes this team stand for one member. The other team
    // is an ordinary one of the same window, so the two passes differ in nothing else that matters
    // to the pages.
    exec("insert into Teams (Team_ID, Name, Club_ID, RecStatus, TeamIsPlayer, PlayerID) values (1402, 'Solo,Han', 5, "
         "1, 'T', 941)");
    for (const auto &[teamId, player] : {std::pair{1401, false}, std::pair{1402, true}}) {
        SCOPED_TRACE(teamId);
        auto f = open(TTeamsForm::ModeEdit, 0, teamId);
        for (const char *name : {"tabOfficials", "tabGroups", "tabCustomFields", "tabColours"})
            EXPECT_EQ(f->pageShown(QString::fromLatin1(name)), !player) << name;
        for (const char *name : {"scrTeamDetails", "tabPlayers", "tabCompetitions", "tabNotes"})
            EXPECT_TRUE(f->pageShown(QString::fromLatin1(name))) << name;
        EXPECT_EQ(f->grpTeamOptions->isVisibleTo(f.get()), !player);
    }
}

TEST_F(TeamForms, EveryPageLoadsItsRowsUnderTheCustomersWords)
{
    // The tabs show the customer's words ("Competitions" reads "Events"); the
    // window still knows its pages and reads each one's rows when it is entered.
    const QStringList saved = TerminologyList();
    // The new words have to be in place before the window is made. They rename the tabs, so the
    // test looks up the pages by their fixed names and compares the captions separately.
    InstallTerminology({QStringLiteral("Competition=Event"), QStringLiteral("Official=Steward"),
                        QStringLiteral("Player=Athlete"), QStringLiteral("Team=Squad"), QStringLiteral("Club=Society"),
                        QStringLiteral("Member=Person")});
    comp({.id = 186, .style = 1});
    team(1808, "Wordsmiths");
    team(1809, "Readers");
    member(952, "Whistle", "Walter");
    exec("insert into Category (Category_ID, Name, Is_Active) values (62, 'Newsletter', 'T')");
    {
        // The window lives in a block of its own and is gone before the former terminology is put
        // back.
        auto f = open(TTeamsForm::ModeEdit, 0, 1808);
        f->show();
        // Added after the window opened: only each page's own reading shows them.
        match(9008, 186, 1808, 1809);
        exec("insert into Officials (OfficialID, PlayerID, EntityID, EntityType, TypeID, CodeType, RecStatus) "
             "values (82, 952, 1808, 3, (select first 1 UniqueID from Codes where CodeType=-14), -14, 1)");
        exec("insert into GroupMembers (EntityID, EntityType, CategoryID, CatDate) values (1808, 3, 62, '2025-01-01')");
        const struct {
            const char *name, *shown;
        } pages[] = {{"tabOfficials", "Stewards"}, {"tabGroups", "Groups"}, {"tabCompetitions", "Events"}};
        for (const auto &p : pages) {
            SCOPED_TRACE(p.name);
            QWidget *page = f->page(QString::fromLatin1(p.name));
            ASSERT_NE(page, nullptr);
            EXPECT_EQ(f->pages()->tabText(f->pages()->indexOf(page)), QString::fromLatin1(p.shown));
            // Making the page current is what sets off its reading. The rows were stored after the
            // window opened, so a page that had read its rows at opening would now show none.
            f->pages()->setCurrentWidget(page);
        }
        EXPECT_EQ(f->officials().recordCount(), 1);
        EXPECT_EQ(f->memberships().recordCount(), 1);
        ASSERT_EQ(f->playedCompetitions().recordCount(), 1);
        EXPECT_EQ(f->playedCompetitions().value("COMP_ID").toInt(), 186);
        EXPECT_EQ(f->matches().recordCount(), 1);
        // A missing name brings the details page forward, whatever its tab says.
        f->team().setValue("NAME", QVariant());
        EXPECT_FALSE(f->OKBtnClick());
        EXPECT_EQ(f->pages()->currentWidget(), f->page(QStringLiteral("scrTeamDetails")));
        f->reject();
    }
    InstallTerminology(saved);
}

TEST_F(TeamForms, AGroupIsJoinedOnceAndASecondTimeOnlyWarns)
{
    team(1501, "Grouped");
    exec("insert into Category (Category_ID, Name, Is_Active) values (61, 'Newsletter', 'T')");
    auto f = open(TTeamsForm::ModeEdit, 0, 1501);
    f->showPage(QStringLiteral("tabGroups"));
    f->LoadGroups();
    // No group is selected yet, so the button is disabled. The handler is called directly all the
    // same, to show that it checks the selection itself and answers with a message.
    EXPECT_FALSE(f->btnAddGroup->isEnabled());
    dialogs.clear();
    f->AddGroupClick();
    EXPECT_TRUE(asked(QStringLiteral("There is no selected group to add the team to.")));
    // The group is found by its key, which the combo box keeps as item data, so its position in
    // the list does not matter.
    f->cbGroups->setCurrentIndex(f->cbGroups->findData(61));
    EXPECT_TRUE(f->btnAddGroup->isEnabled());
    f->AddGroupClick();
    // Joining stores EntityType 3, the value used for teams, and the server's current date. The
    // test compares with Current_Date in SQL, so the clock of the machine running it does not come
    // into it.
    EXPECT_EQ(count("select count(*) from GroupMembers where EntityID=1501 and EntityType=3 and CategoryID=61 and "
                    "CatDate=Current_Date"),
              1);
    dialogs.clear();
    f->AddGroupClick();
    EXPECT_TRUE(asked(QStringLiteral("Team is already in this group")));
    // The table and the list are both checked, because a second row in either would mean that the
    // warning came too late.
    EXPECT_EQ(count("select count(*) from GroupMembers where EntityID=1501"), 1);
    EXPECT_EQ(f->memberships().recordCount(), 1);
    dialogs.answer(ui::Button::Yes, QStringLiteral("remove the team from this group"));
    f->RemoveGroupClick();
    EXPECT_EQ(count("select count(*) from GroupMembers where EntityID=1501"), 0);
}

TEST_F(TeamForms, CustomFieldDefinitionsNameAndHideTheirFields)
{
    team(1601, "Custom");
    // Clears the definitions for teams except CUSTOMBF1, which one case needs as the database
    // ships it. The definitions the other cases expect are then just those inserted below.
    exec("delete from CustomFields where Upper(TableName)='TEAMS' and FieldName<>'CUSTOMBF1'");
    exec("insert into CustomFields (FieldID, TableName, FieldName, CustomName, ShowField) values "
         "(701, 'teams', 'CUSTOMTF1', 'Sponsor', 'Y')");
    exec("insert into CustomFields (FieldID, TableName, FieldName, CustomName, ShowField) values "
         "(702, 'TEAMS', 'CUSTOMNF2', 'Budget', 'N')");
    exec("insert into CustomFields (FieldID, TableName, FieldName, CustomName, ShowField) values "
         "(703, 'CLUBS', 'CUSTOMTF2', 'Not ours', 'N')");
    auto f = open(TTeamsForm::ModeEdit, 0, 1601);
    // A definition gives a field its caption and decides whether it shows. The table name matches
    // in any case, as 'teams' and 'TEAMS' do here, but one for 'CLUBS' must not reach the team's
    // CUSTOMTF2, which keeps its standard caption and shows. CUSTOMTF6 has no definition either,
    // and stays hidden.
    struct Case {
        const char *field, *caption;
        bool shown;
    } cases[] = {
        {"CUSTOMTF1", "Sponsor", true},
        {"CUSTOMNF2", "Budget", false},
        {"CUSTOMTF2", "Custom Text Field 2", true},
        {"CUSTOMTF6", "Custom Text Field 6", false},
        {"CUSTOMBF1", "", false},  // as the database ships it: no name, not shown
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.field);
        EXPECT_EQ(f->customCaption(QString::fromLatin1(c.field)), QString::fromLatin1(c.caption));
        EXPECT_EQ(f->customShown(QString::fromLatin1(c.field)), c.shown);
    }
}

TEST_F(TeamForms, AJpegLogoIsStoredAsTypeFourAndCleared)
{
    team(1701, "Logos");
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("logo.jpg"));
    QImage picture(40, 30, QImage::Format_RGB32);
    picture.fill(Qt::red);
    // The picture is written as a real JPEG because the stored type is found from the file that is
    // loaded. The ASSERT stops the test here if Qt cannot write JPEG, rather than letting the load
    // fail for a reason of its own.
    ASSERT_TRUE(picture.save(file, "JPG"));
    auto f = open(TTeamsForm::ModeEdit, 0, 1701);
    EXPECT_FALSE(f->hasLogo());
    // Replaces the preview with one that accepts at once; the file name is supplied through the
    // scripted dialogs in the next step.
    f->previewLogo = [](const QString &, QString *) { return true; };
    dialogs.answerText(file);
    f->LoadLogoClick();
    EXPECT_TRUE(f->hasLogo());
    EXPECT_EQ(scalar("select ImageType from TeamPhoto where Team_ID=1701").toInt(), 4);
    dialogs.answer(ui::Button::Yes, QStringLiteral("delete this logo"));
    f->ClearLogoClick();
    EXPECT_FALSE(f->hasLogo());
    // A stored 0 and a null both read as 0 through toInt, so this says that the type is no longer
    // 4, and hasLogo says that the window agrees.
    EXPECT_EQ(scalar("select ImageType from TeamPhoto where Team_ID=1701").toInt(), 0);
    dialogs.clear();
    // With no logo left there is nothing to delete, so a second clear must not ask.
    f->ClearLogoClick();
    EXPECT_TRUE(dialogs.asked().isEmpty());
}

TEST_F(TeamForms, TheCompetitionsPageLeavesOutSinglesKnockoutsOfPlayers)
{
    comp({.id = 180, .style = 1});
    // Style 2 with competitor type 2 and 'S' makes a singles knockout between players. The team
    // has a match in it as well, so that it stays out because of its kind and not for want of
    // matches.
    exec("insert into Comp (Comp_ID, Name, CompStyle, CompetitorType, SinglesOrDoubles, RecStatus) values "
         "(181, 'Singles Cup', 2, 2, 'S', 1)");
    team(1801, "Travellers");
    team(1802, "Hosts");
    match(9001, 180, 1801, 1802);
    match(9002, 181, 1802, 1801);
    auto f = open(TTeamsForm::ModeEdit, 180, 1801);
    f->showPage(QStringLiteral("tabCompetitions"));
    ASSERT_TRUE(f->playedCompetitions().isOpen());
    EXPECT_EQ(f->playedCompetitions().recordCount(), 1);
    EXPECT_EQ(f->playedCompetitions().value("COMP_ID").toInt(), 180);
    EXPECT_EQ(f->playedCompetitions().value("STATUS").toString(), QStringLiteral("Current"));
    // Only the matches of the competition shown above.
    EXPECT_EQ(f->matches().recordCount(), 1);
    EXPECT_EQ(f->matches().value("MATCH_ID").toInt(), 9001);
}

TEST_F(TeamForms, TheCompetitionsPageStatusWordsAreValuesNotStatementText)
{
    // A word of the client's terminology holding quotes and SQL: shown as it
    // stands, and the list still reads only this team's competitions.
    comp({.id = 184, .style = 1});
    // Competition 185 has a match between two other teams. It would appear if the words put in for
    // the status changed which rows the list reads.
    comp({.id = 185, .style = 1});
    team(1805, "Quoted");
    team(1806, "Others");
    team(1807, "Elsewhere");
    match(9006, 184, 1805, 1806);
    match(9007, 185, 1806, 1807);
    // Status 0 makes the competition a past one, so the list has to show the word that stands for
    // "Historical" and not the one for "Current".
    exec("update Comp set RecStatus=0 where Comp_ID=184");
    const QString hostile = QStringLiteral("Past' end, (select first 1 Name from USERS) from rdb$database --");
    const QStringList saved = TerminologyList();
    InstallTerminology({QStringLiteral("Historical=") + hostile, QStringLiteral("Current=Club's own")});
    auto f = open(TTeamsForm::ModeEdit, 0, 1805);
    f->showPage(QStringLiteral("tabCompetitions"));
    // The former words come back as soon as the page has been read and before the first ASSERT,
    // which could leave the test early and pass the changed words on to later tests.
    InstallTerminology(saved);
    ASSERT_TRUE(f->playedCompetitions().isOpen());
    ASSERT_EQ(f->playedCompetitions().recordCount(), 1);
    EXPECT_EQ(f->playedCompetitions().value("COMP_ID").toInt(), 184);
    EXPECT_EQ(f->playedCompetitions().value("STATUS").toString(), hostile);
}

TEST_F(TeamForms, TheCompetitionsPageShowsTheMatchesOfTheChosenCompetition)
{
    comp({.id = 182, .style = 1});
    comp({.id = 183, .style = 1});
    team(1803, "Rovers");
    team(1804, "Wanderers");
    match(9003, 182, 1803, 1804);
    match(9004, 183, 1804, 1803);
    match(9005, 183, 1803, 1804);
    auto f = open(TTeamsForm::ModeEdit, 0, 1803);
    f->showPage(QStringLiteral("tabCompetitions"));
    ASSERT_EQ(f->playedCompetitions().recordCount(), 2);
    // Walks the upper list by record number, which starts at 1. A change of row has to bring the
    // matches of that competition below it: one for 182 and two for 183.
    for (int row = 0; row < 2; ++row) {
        f->playedCompetitions().setRecNo(row + 1);
        const int compId = f->playedCompetitions().value("COMP_ID").toInt();
        EXPECT_EQ(f->matches().recordCount(), compId == 182 ? 1 : 2) << compId;
        for (int m = 0; m < f->matches().recordCount(); ++m) {
            f->matches().setRecNo(m + 1);
            // The right number of rows could still hold the wrong matches, so the competition of
            // each one is checked as well.
            EXPECT_EQ(f->matches().value("COMP_ID").toInt(), compId);
        }
    }
}

TEST_F(TeamForms, ARemovedOfficialStaysWithStatusMinusOne)
{
    team(1901, "Officiated");
    member(951, "Whistle", "Wendy");
    exec("insert into Officials (OfficialID, PlayerID, EntityID, EntityType, TypeID, CodeType, RecStatus) "
         "values (81, 951, 1901, 3, (select first 1 UniqueID from Codes where CodeType=-14), -14, 1)");
    auto f = open(TTeamsForm::ModeEdit, 0, 1901);
    f->showPage(QStringLiteral("tabOfficials"));
    ASSERT_EQ(f->officials().recordCount(), 1);
    dialogs.answer(ui::Button::Yes, QStringLiteral("remove Wendy Whistle from the position"));
    // Removing marks the row with -1 instead of deleting it, so the appointment stays in the
    // table. The list leaves it out, and with no row left to act on the delete button is disabled.
    f->officialsPage().deleteClick();
    EXPECT_EQ(scalar("select RecStatus from Officials where OfficialID=81").toInt(), -1);
    EXPECT_EQ(f->officials().recordCount(), 0);
    EXPECT_FALSE(f->officialsPage().btnDelete->isEnabled());
}

// Connections ---------------------------------------------------------------------------------------------

TEST_F(TeamForms, OtherWindowsOpenTheTeamWindowInTheirContext)
{
    comp({.id = 200, .style = 1, .numTeams = 6, .registered = 1});
    // The competition is a past one, and its team must still open in it, both directly and from
    // the club window.
    exec("update Comp set RecStatus=0 where Comp_ID=200");
    team(2001, "Visitors");
    competitor(200, 2001, 1);
    InstallTeamWindows();
    // The starting values of -1 and false belong to no opened window, so a watcher that did not
    // run shows up in the checks that expect a real mode or id.
    struct Seen {
        int mode = -1, compId = -1, teamId = -1, recStatus = -1;
        bool inCompetition = false, newTeam = false;
    };
    // Answers the next team window by cancelling it, noting how it was opened.
    const auto watch = [](Seen &seen) {
        // The timer has to be set before the window opens, because opening blocks until it is
        // closed. The zero timeout then fires inside the modal window's own event loop and cancels
        // it from there. The Seen object is held by reference and must outlive that moment, which
        // it does as a local of the test.
        QTimer::singleShot(0, [&seen] {
            auto *f = qobject_cast<TTeamsForm *>(QApplication::activeModalWidget());
            ASSERT_NE(f, nullptr);
            seen = {f->OpenMode, f->CompID, f->GetTeamID(), f->NewRecStatus, f->InCompetition, f->isNewTeam()};
            f->reject();
        });
    };
    Seen club;
    watch(club);
    ShowTeamWindow(200, 2001);
    EXPECT_EQ(club.mode, TTeamsForm::ModeEdit);
    EXPECT_EQ(club.compId, 200);
    EXPECT_EQ(club.teamId, 2001);
    EXPECT_TRUE(club.inCompetition);
    EXPECT_FALSE(club.newTeam);

    // The team list's add outside a competition (its filter below 1).
    Seen listed;
    watch(listed);
    bool another = true;
    // A filter value below 1, here -2, is no competition: the window receives 0 and is not in a
    // competition. The flag starts as true to show that Open sets it to false when the window is
    // cancelled.
    EXPECT_FALSE(TTeamsForm::Open(conn(), TTeamsForm::ModeInsert, -2, -999, 1, &another));
    EXPECT_FALSE(another);
    EXPECT_EQ(listed.mode, TTeamsForm::ModeInsert);
    EXPECT_EQ(listed.compId, 0);
    EXPECT_FALSE(listed.inCompetition);
    EXPECT_TRUE(listed.newTeam);
    EXPECT_EQ(listed.recStatus, 1);
    // The window had drawn a key for the new team, and after the cancel no row may exist under it.
    EXPECT_EQ(count("select count(*) from Teams where Team_ID=?", {listed.teamId}), 0);

    // The club window's Edit Team: its selected team in the competition selected under it.
    TClubsForm clubWindow(conn());
    clubWindow.OpenFormWith(5, QStringLiteral("Clubs"), 0);
    clubWindow.LoadTeams();
    // Both lists have to be positioned before the click. EditTeamClick takes the team from the
    // first and the competition from the second, which lists the competitions of the selected
    // team.
    ASSERT_TRUE(clubWindow.teams().locate("TEAM_ID", 2001));
    ASSERT_TRUE(clubWindow.teamCompetitions().locate("COMP_ID", 200));
    Seen fromClub;
    watch(fromClub);
    dialogs.clear();
    clubWindow.EditTeamClick();
    EXPECT_EQ(fromClub.mode, TTeamsForm::ModeEdit);
    EXPECT_EQ(fromClub.compId, 200);
    EXPECT_EQ(fromClub.teamId, 2001);
    EXPECT_TRUE(fromClub.inCompetition);
    EXPECT_TRUE(dialogs.asked().isEmpty()) << dialogs.asked().first().text.toStdString();
}

// The club and team windows look their typed suburb up in the postal code
// list: Cancel there changes nothing; a pick's code goes into the record, and
// its place replaces the typed suburb only after Yes.
TEST_F(TeamForms, TheClubAndTeamPostcodeButtonsWriteWhatIsPickedInThePostalCodeList)
{
    // Empties the table so that the two places stored next are the whole list and "O'Connor" is
    // the single match for the text searched.
    exec("delete from Postcode");
    exec("insert into Postcode (No_, Name, Postcode, State, Region) values (1001, 'O''Connor', '2602', 'ACT', 'Australia')");
    exec("insert into Postcode (No_, Name, Postcode, State, Region) values (1002, 'Oakleigh', '3166', 'VIC', 'Australia')");
    team(2001, QStringLiteral("Visitors"));
    TClubsForm clubWindow(conn());
    clubWindow.OpenFormWith(5, QStringLiteral("Clubs"), 0);
    auto teamWindow = open(TTeamsForm::ModeEdit, 0, 2001);
    // The two windows run through the same steps. They differ in the answer to replacing the
    // suburb: Yes puts in "O'Connor", No leaves the typed "connor", and the postcode is taken over
    // in both cases.
    struct Case {
        const char *window;
        db::DataSet *record;
        std::function<void()> click;
        ui::Button replace;
        QString suburbAfter;
    };
    const Case cases[] = {
        {"club", &clubWindow.club(), [&] { clubWindow.PostcodeClick(); }, ui::Button::Yes, QStringLiteral("O'Connor")},
        {"team", &teamWindow->team(), [&] { teamWindow->PostcodeClick(); }, ui::Button::No, QStringLiteral("connor")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.window);
        // A dataset that is just being browsed must be put into edit state before values are set;
        // one already being edited is left as it is.
        if (c.record->state() == db::DataSetState::Browse)
            c.record->edit();
        c.record->setValue("SUBURB", QStringLiteral("connor"));
        c.record->setValue("POSTCODE", QStringLiteral("0000"));
        QString searched;
        {
            // The handler waits for the postcode list and acts on it while the click below is
            // blocked by the modal window. It sits in its own block so that it is gone before the
            // second handler is made and cannot cancel that list too.
            pennant::test::OnModal<TEditPostcodeForm> cancel([&](TEditPostcodeForm &list) {
                searched = list.edSearch->text();
                list.reject();
            });
            c.click();
            EXPECT_EQ(cancel.count, 1);
        }
        // The typed suburb is handed over in capitals, and the cancelled list leaves both fields
        // as they were typed.
        EXPECT_EQ(searched, QStringLiteral("CONNOR"));
        EXPECT_EQ(c.record->value("POSTCODE").toString(), QStringLiteral("0000"));
        EXPECT_EQ(c.record->value("SUBURB").toString(), QStringLiteral("connor"));

        dialogs.clear();
        dialogs.answer(c.replace, QStringLiteral("replace suburb"));
        {
            pennant::test::OnModal<TEditPostcodeForm> pick([&](TEditPostcodeForm &list) {
                // If the place is not in the list the window is closed by a cancel, so the test
                // fails on the values below and does not hang in the modal window.
                if (list.postcodes().locate("NAME", QStringLiteral("O'Connor")))
                    list.OKBtnClick();
                else
                    list.reject();
            });
            c.click();
            EXPECT_EQ(pick.count, 1);
        }
        EXPECT_EQ(dialogs.pending(), 0);
        EXPECT_EQ(c.record->value("POSTCODE").toString(), QStringLiteral("2602"));
        EXPECT_EQ(c.record->value("SUBURB").toString(), c.suburbAfter);
    }
}

// "Edit Lookup Field Data" of the club and team windows needs the
// configuration right, and opens the code list on the window's own custom
// lookup lists only.
TEST_F(TeamForms, TheLookupDataButtonOpensTheCodeListOnTheWindowsOwnLookupLists)
{
    team(2001, QStringLiteral("Visitors"));
    TClubsForm clubWindow(conn());
    clubWindow.OpenFormWith(5, QStringLiteral("Clubs"), 0);
    auto teamWindow = open(TTeamsForm::ModeEdit, 0, 2001);
    // The types run downwards from the first to the last, ten for each window: -81 to -90 for the
    // club and -71 to -80 for the team.
    const struct {
        const char *window;
        TTabbedRecordForm *form;
        int firstType, lastType;
    } cases[] = {{"club", &clubWindow, -81, -90}, {"team", teamWindow.get(), -71, -80}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.window);
        QList<int> types;
        for (int t = c.firstType; t >= c.lastType; --t)
            types << t;
        int opened = 0, openedOn = 0;
        QList<int> offered;
        // Stays in place for both clicks of a pass. It counts the openings, so the refused click
        // can be told from the permitted one, and notes what the list was opened on before closing
        // it.
        pennant::test::OnModal<TEditCodesForm> codeList([&](TEditCodesForm &list) {
            ++opened;
            openedOn = list.CodeType;
            offered = list.AreaRestriction;
            list.reject();
        });

        // Takes away the configuration right alone, so the refusal can be put down to it. The
        // click must give one message and open nothing.
        UserRights().LoadFromLevelStr(pennant::test::LevelWithout(raConfig));
        dialogs.clear();
        c.form->EditLookupDataClick();
        ASSERT_EQ(dialogs.asked().size(), 1);
        EXPECT_EQ(dialogs.asked().at(0).text, AreaRefusalText());
        EXPECT_EQ(opened, 0);

        // Gives the full rights back for the second half of the pass; the next pass takes the
        // right away again itself.
        signInAsAdmin();
        dialogs.clear();
        c.form->EditLookupDataClick();
        EXPECT_EQ(opened, 1);
        EXPECT_EQ(openedOn, c.firstType);
        EXPECT_EQ(offered, types);
        EXPECT_TRUE(dialogs.asked().isEmpty());
    }
}

// A new team of a club whose name is long: the club's name is offered in the
// team name (selected, so the name typed over it replaces it), each box takes
// no more than its column keeps, the ladder name and nickname take what of
// the name fits, and a text set too long for its column is refused by its
// caption before anything is written - never by the engine's words.
TEST_F(TeamForms, ANewTeamsNamesFitTheirColumnsAndTheClubsNameIsOnlyOffered)
{
    exec("insert into Clubs (Club_ID, Name, Abbreviation, RecStatus) values (6, 'Northside Hawks', 'NTH', 1)");
    auto f = open(TTeamsForm::ModeInsert, 0, -999);
    f->show();
    // Focus goes to a box properly only in the active window, and the selection checked below is
    // made when the name box receives the focus.
    QApplication::setActiveWindow(f.get());
    for (const auto &[field, length] : {std::pair{"NAME", 50}, {"LADDER_NAME", 30}, {"NICKNAME", 20}}) {
        auto *box = qobject_cast<QLineEdit *>(f->editor(QString::fromLatin1(field)));
        ASSERT_NE(box, nullptr) << field;
        EXPECT_EQ(box->maxLength(), length) << field;
    }
    f->team().setValue("CLUB_ID", 6);
    auto *name = qobject_cast<QLineEdit *>(f->editor("NAME"));
    EXPECT_EQ(name->text(), "Northside Hawks");
    // The reason given is the mouse because a line edit selects its text by itself when it is
    // reached by the Tab key. With a mouse click the selection has to come from the window's own
    // handling.
    name->setFocus(Qt::MouseFocusReason);
    // Lets a selection that is made after the focus event take place before it is checked.
    QApplication::processEvents();
    EXPECT_EQ(name->selectedText(), "Northside Hawks");
    // The keys replace the selected text. Without the selection they would be added to the club's
    // name.
    QTest::keyClicks(name, "Hawks A");
    EXPECT_EQ(name->text(), "Hawks A");

    // A name longer than the nickname keeps: the nickname takes its first 20 characters.
    f->team().setValue("NAME", QStringLiteral("Northside Hawks Reserves A"));
    // The name has 26 characters: it fits the 30 of the ladder name whole, and the nickname takes
    // the first 20, which end at "Rese".
    EXPECT_EQ(f->team().value("LADDER_NAME").toString(), "Northside Hawks Reserves A");
    EXPECT_EQ(f->team().value("NICKNAME").toString(), "Northside Hawks Rese");

    // Set too long by the window itself: refused by its caption, nothing written.
    f->team().setValue("NICKNAME", QStringLiteral("Northside Hawks Reserves"));
    EXPECT_FALSE(f->OKBtnClick(false));
    ASSERT_FALSE(dialogs.asked().isEmpty());
    EXPECT_EQ(dialogs.asked().last().text, "Nickname: The text is longer than 20 characters.");
    EXPECT_EQ(count("select count(*) from Teams where Team_ID=?", {f->GetTeamID()}), 0);

    // Shortening the nickname is enough: the same window then saves, which shows that the refusal
    // left the rest of the entry intact.
    f->team().setValue("NICKNAME", QStringLiteral("Hawks"));
    ASSERT_TRUE(f->OKBtnClick(false));
    // Joining with || gives null as soon as one part is null, so the comparison also proves that
    // none of the three columns was left empty.
    EXPECT_EQ(scalar("select Name||'/'||Ladder_Name||'/'||Nickname from Teams where Team_ID=?", {f->GetTeamID()})
                  .toString(),
              "Northside Hawks Reserves A/Northside Hawks Reserves A/Hawks");
}
