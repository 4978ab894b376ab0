// "Register a Player" offscreen from the team window, the scorecard and the
// full match entry; the scorecard's votes, officials and reported offences.
#include "CricketFixture.h"
#include "MatchFixture.h"
#include "RegistrationFixture.h"

#include <results/forms/CricketResultsForm.h>
#include <results/forms/GeneralResultsForm.h>
#include <results/forms/MatchEntryPages.h>
#include <results/forms/RegisterPlayerForm2.h>
#include <shell/forms/FormDataSets.h>
#include <shell/forms/FormHooks.h>

#include <platform/db/Query.h>

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QGroupBox>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>

using namespace pennant;
using namespace pennant::results;

namespace {

// Ids come back in the list's own order, so comparing them with a QList checks the order of the
// candidates as well as which players are there.
QList<int> listed(TRegisterPlayerForm2 &f)
{
    QList<int> ids;
    db::DataSet &d = f.candidates();
    for (int r = 0; r < d.recordCount(); ++r)
        ids << d.value(r, d.fieldIndex("PLAYER_ID")).toInt();
    return ids;
}

// Replaces the grid's selection with the given players. An ASSERT in a helper returns from the
// helper alone, so after a player is not found the test goes on with the players selected so far.
void select(TRegisterPlayerForm2 &f, const QList<int> &players)
{
    db::DataSet &d = f.candidates();
    f.Grid->clearSelection();
    for (int p : players) {
        ASSERT_TRUE(d.locate("PLAYER_ID", p)) << p;
        // recNo() counts from 1 and model rows from 0, so record 1 is row 0. The Rows flag selects
        // the whole row although the index names column 0.
        f.Grid->selectionModel()->select(f.Grid->model()->index(d.recNo() - 1, 0),
                                         QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
}

// Texts of the dialogs asked since the script was last cleared, oldest first, so last() is the
// most recent message.
QStringList texts(const ui::ScriptedDialogs &script)
{
    QStringList out;
    for (const ui::Question &q : script.asked())
        out << q.text;
    return out;
}

// Puts the registration data on top of the cricket fixture. The tests for the full match entry
// further down use the same layer over the match fixture.
class RegisterFormTest : public pennant::testing::RegistrationTest<pennant::testing::CricketTest>
{
protected:
    // Context is set before OpenFormWith, and FormShow is called directly because the window is
    // never put on the screen. A comp of 0 opens the form without a competition, and the last
    // argument of OpenFormWith, the match, is 0 because a team window has none.
    std::unique_ptr<TRegisterPlayerForm2> openForTeam(int comp)
    {
        auto f = std::make_unique<TRegisterPlayerForm2>(conn());
        f->Context = RegisterFromTeam;
        f->OpenFormWith(HomeClub, comp, Team1, 0);
        f->FormShow();
        return f;
    }
};

} // namespace

TEST_F(RegisterFormTest, FromTheTeamWindowTheChosenMembersAreRegisteredAndLeaveTheList)
{
    InstallFormHooks();   // F12's list of data sets
    // A known text is put on the clipboard first, so that a load that copied its select text there
    // would be noticed below.
    QApplication::clipboard()->setText(QStringLiteral("the user's own text"));
    auto f = openForTeam(Comp);
    EXPECT_EQ(f->windowTitle(), "Register a Player");
    EXPECT_EQ(f->TeamLabel->text(), "Side 701");
    EXPECT_EQ(f->CompLabel->text(), "Cricket A");
    // A current competition: active members of its season and age group; the permit is not current today.
    EXPECT_EQ(f->RecordStatusFilter->currentText(), "Active Only");
    EXPECT_EQ(f->PlayerStatusFilter->currentText(), "Active Only");
    EXPECT_EQ(f->SexFilter->currentText(), "No Sex Filter");
    EXPECT_EQ(f->SeasonFilter->currentText(), "Winter");
    EXPECT_EQ(f->AgeGroupFilter->currentText(), "Open");
    EXPECT_EQ(listed(*f), (QList<int>{9001, 9002}));
    EXPECT_EQ(f->CountLabel->text(), "2 available players");
    // Loading leaves the clipboard alone; the select text is there for support.
    EXPECT_EQ(QApplication::clipboard()->text(), "the user's own text");
    EXPECT_TRUE(FormSQLText(f.get()).contains("PlayerQuery\nSELECT p.Player_ID"));

    // Choosing "No Season Filter" and "No Age Group Filter" widens the list.
    f->SeasonFilter->setCurrentIndex(f->SeasonFilter->findData(-1));
    f->AgeGroupFilter->setCurrentIndex(f->AgeGroupFilter->findData(-1));
    f->LoadPlayers();
    EXPECT_EQ(listed(*f), (QList<int>{9001, 9002, 9003, 9004}));

    // The first and the last of the four are picked, so the registration has to work on a
    // selection with a gap in it.
    select(*f, {9001, 9004});
    EXPECT_EQ(f->SelectedLabel->text(), "2 selected");
    f->RegisterSelected();
    EXPECT_EQ(texts(script).last(), "2 of 2 selected players have been registered.");
    // The list is read again without another LoadPlayers here, so RegisterSelected itself has to
    // take the two registered players out of it.
    EXPECT_EQ(listed(*f), (QList<int>{9002, 9003}));
    EXPECT_EQ(count("select count(*) from REGPLAY where PLAYER_ID in (9001, 9004) and TEAM_ID=? and COMP_ID=? and"
                    " IS_ACTIVE='T' and RECSTATUS=1",
                    {Team1, Comp}),
              2);
    // Registering from the team window makes no season statistics row. From the full match entry
    // it does, as ARegisteredPlayerJoinsTheSidesLineupWithHisSeasonRow expects.
    EXPECT_EQ(count("select count(*) from SEASONSTATS where PLAYERID in (9001, 9004)"), 0);

    // Registering needs the add right, whichever window opened the list.
    UserRights().LoadFromLevelStr(QString(50, QLatin1Char('F')));
    script.clear();
    select(*f, {9002});
    f->RegisterSelected();
    // This must be an ASSERT, because the next line indexes the first dialog and would read past
    // the end of an empty list. A count of one also shows that no total message follows the
    // refusal.
    ASSERT_EQ(script.asked().size(), 1);
    EXPECT_EQ(script.asked()[0].icon, ui::Icon::Error);
    EXPECT_EQ(count("select count(*) from REGPLAY where PLAYER_ID=9002"), 0);
}

// Opened from the window of a team being added (not in the database yet),
// the team label shows the name typed there.
TEST_F(RegisterFormTest, ATeamNotSavedYetShowsTheNameTypedForIt)
{
    const int newTeam = 7999;
    // Checks the test's own premise: if the fixture ever gained a team with this number, the label
    // could come from the database and the test would prove nothing.
    ASSERT_EQ(count("select count(*) from Teams where Team_ID=?", {newTeam}), 0);
    auto f = std::make_unique<TRegisterPlayerForm2>(conn());
    f->Context = RegisterFromTeam;
    // The caption is handed over before OpenFormWith, as the Context is, because there is no Teams
    // row to read a name from.
    f->TeamCaption = QStringLiteral("Harbour Hawks B");
    f->OpenFormWith(HomeClub, Comp, newTeam, 0);
    f->FormShow();
    EXPECT_EQ(f->TeamLabel->text(), "Harbour Hawks B");
    // Saves a picture of the window when PENNANT_SHOT_DIR names a directory, and is skipped when
    // it is unset or empty. The result of save is not looked at, so a directory that cannot be
    // written to does not fail the test.
    if (const QString shots = qEnvironmentVariable("PENNANT_SHOT_DIR"); !shots.isEmpty()) {
        f->show();
        f->grab().save(shots + QStringLiteral("/register-player-new-team.png"));
        f->hide();
    }
}

TEST_F(RegisterFormTest, RefusalsAndFailuresAreNotCounted)
{
    // The competition stores 'MEN' while the filter shows "Male", so the form has to map the
    // stored word to its own item.
    exec("update COMP set SEX='MEN' where COMP_ID=?", {Comp});
    auto f = openForTeam(Comp);
    EXPECT_EQ(f->SexFilter->currentText(), "Male");
    // The filter is moved off "Male" so that Ann is listed and can be selected. Her refusal then
    // has to come from the check made while registering and not from the filter.
    f->SexFilter->setCurrentIndex(0);
    f->LoadPlayers();
    // Ann: a woman in a "MEN" competition; Bob (33) passes.
    select(*f, {9001, 9002});
    f->RegisterSelected();
    // The whole list of messages is compared: one refusal, then the total. Ann's refusal does not
    // stop the run, so Bob is still registered and the total is 1 of 2.
    EXPECT_EQ(texts(script), (QStringList{"Ann Adams is a female player and cannot be registered in a male competition",
                                          "1 of 2 selected players have been registered."}));
    EXPECT_EQ(count("select count(*) from REGPLAY where PLAYER_ID=9001"), 0);

    // Under the non-compulsory minimum age: No refuses.
    exec("update COMP set SEX='Mixed', AGE_GROUP=0, MIN_AGE=30, MIN_AGE_DATE='2024-01-01', MIN_AGE_COMPULSORY='F'"
         " where COMP_ID=?",
         {Comp});
    // A new form is opened because the competition has just been changed. It is built before the
    // assignment destroys the old one, so for a moment both exist.
    f = openForTeam(Comp);
    script.clear();
    select(*f, {9003});
    // Answers are queued before the call, since the question is asked while RegisterSelected is
    // running. The text is a part of the question that the answer belongs to.
    script.answer(ui::Button::No, "non-compulsory minimum age");
    f->RegisterSelected();
    EXPECT_EQ(texts(script).last(), "0 of 1 selected players have been registered.");

    // A registration the database refuses is reported and not counted.
    exec("create exception E_NO_REG 'registrations are closed'");
    // The trigger refuses each insert into REGPLAY, so this time the form's own checks are passed
    // with a Yes and the failure comes from the database.
    exec("create trigger T_NO_REG for REGPLAY before insert as begin exception E_NO_REG; end");
    script.clear();
    select(*f, {9003});
    script.answer(ui::Button::Yes, "non-compulsory minimum age");
    f->RegisterSelected();
    // Three dialogs in a fixed order: the age question at 0, the database error at 1 and the total
    // at 2. The total still appears after a failure, with 0 of 1.
    ASSERT_EQ(script.asked().size(), 3);
    EXPECT_TRUE(script.asked()[1].text.startsWith(
        "An error has occurred in registering this player, the message is "));
    EXPECT_TRUE(script.asked()[1].text.contains("registrations are closed"));
    EXPECT_EQ(script.asked()[2].text, "0 of 1 selected players have been registered.");
    EXPECT_EQ(count("select count(*) from REGPLAY where PLAYER_ID=9003"), 0);
}

// Runs the four combinations of the two compulsory flags over the same competition and compares
// the age filter's items, its chosen text and the players listed.
TEST_F(RegisterFormTest, TheAgeFilterFollowsTheCompulsoryAges)
{
    struct Case
    {
        const char *minCompulsory, *maxCompulsory;
        // Number of items expected in the age filter: three as a rule, and a fourth, the blank
        // one, when both ages are compulsory.
        int items;
        QString chosen;
        QList<int> ids;
    };
    // With a minimum of 18 and a maximum of 30, player 9001 meets both limits, 9002 just the
    // minimum and 9003 just the maximum. 9004 is in neither filtered list and appears only when no
    // age filter applies.
    const Case cases[] = {
        {"F", "F", 3, "No Age Filter", {9001, 9002, 9003, 9004}},
        {"T", "F", 3, "Minimum Age (At least 18 on 01/01/2024)", {9001, 9002}},
        {"F", "T", 3, "Maximum Age (No more than 30 on 01/01/2024)", {9001, 9003}},
        // Both compulsory: the blank item, and the list is not filtered by age.
        {"T", "T", 4, "", {9001, 9002, 9003, 9004}},
    };
    // Age group and season are cleared so that those filters do not narrow the list, and the age
    // limits stay the same for all cases. The compulsory flags set in the loop are then the one
    // thing that differs.
    exec("update COMP set AGE_GROUP=0, SEASON_ID_NEW=null, MIN_AGE=18, MIN_AGE_DATE='2024-01-01', MAX_AGE=30,"
         " MAX_AGE_DATE='2024-01-01' where COMP_ID=?",
         {Comp});
    for (const Case &c : cases) {
        exec("update COMP set MIN_AGE_COMPULSORY=?, MAX_AGE_COMPULSORY=? where COMP_ID=?",
             {c.minCompulsory, c.maxCompulsory, Comp});
        // The form is opened anew for each case, after the update, because the filter's items and
        // its choice come from the competition as it is when the form opens.
        auto f = openForTeam(Comp);
        EXPECT_EQ(f->AgeFilter->count(), c.items) << c.minCompulsory << c.maxCompulsory;
        EXPECT_EQ(f->AgeFilter->currentText(), c.chosen);
        EXPECT_EQ(listed(*f), c.ids) << c.minCompulsory << c.maxCompulsory;
    }
    // Without a competition the age filter is off.
    auto f = openForTeam(0);
    EXPECT_FALSE(f->AgeFilter->isEnabled());
    EXPECT_EQ(f->CompLabel->text(), "No Competition");
}

TEST_F(RegisterFormTest, FromTheScorecardASuspendedPermitHolderIsAskedForAndJoinsBothInnings)
{
    // The suspension starts on the match date and runs for 21 days, so it covers the match. The
    // question depends on that.
    suspend(9010, matchDate(), matchDate().addDays(21));
    // The scorecard is declared before the form that points to it, so it is destroyed after the
    // form. Keep this order.
    TCricketResultsForm card(conn(), Match);
    TRegisterPlayerForm2 f(conn());
    f.Context = RegisterFromScorecard1;
    f.Scorecard = &card;
    // The match is passed here, unlike in openForTeam. Permits are then judged on the match date,
    // which is why 9010 is listed although the team window does not offer him.
    f.OpenFormWith(HomeClub, Comp, Team1, Match);
    f.FormShow();
    // The label takes its text from the scorecard's own tab for team 1, the tab at index 2.
    EXPECT_EQ(f.TeamLabel->text(), card.tabs()->tabText(2));
    ASSERT_TRUE(listed(f).contains(9010));   // on a permit current on the match date
    select(f, {9010});
    script.answer(ui::Button::No, "Pat Permit is currently suspended until");
    f.RegisterSelected();
    EXPECT_EQ(count("select count(*) from REGPLAY where PLAYER_ID=9010"), 0);
    // After a No the player is still a candidate, so he can be selected and tried again. The
    // helper would report it if he had left the list.
    select(f, {9010});
    script.answer(ui::Button::Yes, "Do you still want to place this player in the match?");
    f.RegisterSelected();
    EXPECT_EQ(texts(script).last(), "1 of 1 selected players have been registered.");
    // Two rows for one player, one for each innings, although he was registered once.
    EXPECT_EQ(count("select count(*) from PLAYERINNINGS where MATCH_ID=? and PLAYER_ID=9010 and TEAM_ID=?",
                    {Match, Team1}),
              2);
    // The open scorecard has to show him without being loaded again. match() stops at the first
    // hit by default, so a size of 1 means that he was found, not that he is there just once.
    EXPECT_TRUE(card.matchPlayers(1)->model()->match(card.matchPlayers(1)->model()->index(0, 0), Qt::DisplayRole,
                                                     "Permit").size() == 1);
    // No queued answer is left over, so both the question answered No and the one answered Yes
    // were really asked.
    EXPECT_EQ(script.pending(), 0);
}

TEST_F(RegisterFormTest, TheScorecardButtonOpensTheInstalledWindow)
{
    TCricketResultsForm card(conn(), Match);
    int asked = 0;
    // The opener is shared by all scorecards. It is kept and put back after the click because the
    // replacement refers to local variables of this test, which are gone when the test ends.
    const auto before = TCricketResultsForm::RegisterPlayerOpener();
    TCricketResultsForm::RegisterPlayerOpener() = [&](TCricketResultsForm &form, int team) {
        asked = team;
        EXPECT_EQ(&form, &card);
    };
    // Side 2 differs from the starting value of 0 and from side 1, so a call that never happens or
    // passes a fixed side is noticed.
    card.RegisterNewPlayer(2);
    TCricketResultsForm::RegisterPlayerOpener() = before;
    EXPECT_EQ(asked, 2);
}

// ------------------------------------------------------------------ full match entry

namespace {

class RegisterFromEntryTest : public pennant::testing::RegistrationTest<pennant::testing::MatchTest>
{
};

} // namespace

TEST_F(RegisterFromEntryTest, ARegisteredPlayerJoinsTheSidesLineupWithHisSeasonRow)
{
    TGeneralResultsForm entry(conn());
    // The match and the competitor kind are set before FormShow, which loads the entry. The club,
    // competition and team ids used further down are read from the entry after that.
    entry.MatchID = Match;
    entry.CompetitorKind = 1;
    entry.FormShow();
    int side = 0;
    const auto before = TGeneralResultsForm::RegisterPlayerOpener();
    TGeneralResultsForm::RegisterPlayerOpener() = [&](TGeneralResultsForm &, int s) { side = s; };
    entry.RegisterAddClick(2);
    TGeneralResultsForm::RegisterPlayerOpener() = before;
    EXPECT_EQ(side, 2);

    TRegisterPlayerForm2 f(conn());
    f.Context = RegisterFromEntrySide1;
    f.EntryForm = &entry;
    // The ids are passed on from the loaded entry, as a caller in the window would do it, and the
    // check on ClubID below confirms that they lead to the home club.
    f.OpenFormWith(entry.Club1ID, entry.CompID, entry.Team1ID, entry.MatchID);
    f.FormShow();
    EXPECT_EQ(f.ClubID, HomeClub);
    select(f, {9002});
    f.RegisterSelected();
    EXPECT_EQ(texts(script).last(), "1 of 1 selected players have been registered.");
    // The new season row starts with no games played. Both the team and the competition must
    // match, and there must be exactly one such row.
    EXPECT_EQ(count("select count(*) from SEASONSTATS where PLAYERID=9002 and TEAMID=? and COMPID=? and"
                    " GAMESPLAYED=0",
                    {Team1, Comp}),
              1);
    EXPECT_TRUE(entry.registeredPlayers(1).locate("PLAYER_ID", 9002));
    EXPECT_TRUE(entry.lineup(1).locate("PLAYERID", 9002));
    // The other side's line-up may not be open at all, so isOpen is asked before locate. Either a
    // closed line-up or one without the player passes.
    EXPECT_FALSE(entry.lineup(2).isOpen() && entry.lineup(2).locate("PLAYERID", 9002));
}

// Players registered in Team Administration opened outside a competition (the
// team's own registrations) are the side's players in the competition's
// matches: listed, added to the line-up and saved with it. A player with a
// row of his own in the competition is listed by that row alone.
TEST_F(RegisterFromEntryTest, PlayersRegisteredToTheTeamAloneAreTheSidesPlayersInItsMatches)
{
    TRegisterPlayerForm2 team(conn());
    team.Context = RegisterFromTeam;
    // Competition 0 is what a team opened outside a competition passes, and it is stored as
    // COMP_ID 0 in REGPLAY, as the count below checks.
    team.OpenFormWith(HomeClub, 0, Team1, 0);
    team.FormShow();
    EXPECT_EQ(team.CompLabel->text(), "No Competition");
    select(team, {9001, 9002, 9005});
    team.RegisterSelected();
    EXPECT_EQ(texts(script).last(), "3 of 3 selected players have been registered.");
    EXPECT_EQ(count("select count(*) from REGPLAY where TEAM_ID=? and COMP_ID=0 and RECSTATUS=1", {Team1}), 3);

    TGeneralResultsForm entry(conn());
    entry.MatchID = Match;
    entry.CompetitorKind = 1;
    entry.FormShow();
    entry.pages()->setCurrentIndex(TGeneralResultsForm::Players1Page);
    db::DataSet &listedPlayers = entry.registeredPlayers(1);
    QStringList shown;
    for (int r = 0; r < listedPlayers.recordCount(); ++r)
        shown << listedPlayers.value(r, listedPlayers.fieldIndex("PLAYER_ID")).toString();
    // Sorted as text to be independent of the list's order, which puts "80101" before "9001". It
    // stays a list and not a set, so a player shown twice would make a seventh entry and fail the
    // comparison.
    shown.sort();
    // The fixture's own three and 9005 once (by his competition row), 9001 and 9002 by the team's.
    EXPECT_EQ(shown, (QStringList{"80101", "80102", "80103", "9001", "9002", "9005"}));

    // Row numbers counted from 0, taken from the one-based recNo. Both are collected first and
    // then passed in a single call.
    QList<int> rows;
    for (int player : {9001, 9002}) {
        ASSERT_TRUE(listedPlayers.locate("PLAYER_ID", player));
        rows << listedPlayers.recNo() - 1;
    }
    entry.AddRegisteredPlayer(1, rows);
    entry.teamStats(1).setValue("STAT7", 3);
    entry.teamStats(2).setValue("STAT7", 1);
    // When the save fails, the last dialog's text is printed as the reason. The check for an empty
    // list is needed because last() must not be called on one.
    ASSERT_TRUE(entry.Save()) << (script.asked().isEmpty() ? "" : script.asked().last().text.toStdString());
    EXPECT_EQ(count("select count(*) from GAMEPLAYERS where MATCHID=? and TEAMID=? and PLAYERID in (9001, 9002)",
                    {Match, Team1}),
              2);
}

// ------------------------------------------------------------------ scorecard votes, officials, offences

namespace {

class ScorecardExtrasTest : public pennant::testing::CricketTest
{
protected:
    // Gives each player a row in the first innings alone, which is enough for the votes tab to
    // offer him.
    void intoMatch(int team, QList<int> players)
    {
        for (int p : players)
            exec("insert into PLAYERINNINGS (MATCH_ID, PLAYER_ID, TEAM_ID, INNINGS_NUM) values (?, ?, ?, 1)",
                 {Match, p, team});
    }
    // Finds a tab by its exact caption and returns -1 if there is none. QTabWidget ignores an
    // index of -1, so a wrong caption leaves the current tab in place and shows up in the later
    // checks.
    int tabIndex(TCricketResultsForm &f, const QString &caption)
    {
        for (int i = 0; i < f.tabs()->count(); ++i)
            if (f.tabs()->tabText(i) == caption)
                return i;
        return -1;
    }
};

} // namespace

TEST_F(ScorecardExtrasTest, TheVotesTabGivesVotesToFirstInningsPlayers)
{
    intoMatch(Team1, {70101, 70102});
    TCricketResultsForm f(conn(), Match);
    f.tabs()->setCurrentIndex(tabIndex(f, "Votes"));
    // isVisibleTo tells whether the box would be seen if the window were shown. isVisible would be
    // false in any case here, as the window never is.
    EXPECT_FALSE(f.VotingSystemBox->isVisibleTo(&f));   // the competition has no voting system
    EXPECT_EQ(f.VoteCandidatesGrid->model()->rowCount(), 2);
    EXPECT_EQ(f.VoteCandidatesGrid->model()->headerData(1, Qt::Horizontal).toString(), "Player Name");
    // Row 1 is the second candidate, 70102, which the prompt scripted on the next line confirms by
    // name.
    f.VoteCandidatesGrid->setCurrentIndex(f.VoteCandidatesGrid->model()->index(1, 0));
    script.answerText("2", "Votes for Sur70102, First70102");
    f.AddVotes();
    // A player who has been given votes leaves the candidates, so two become one.
    EXPECT_EQ(f.VoteCandidatesGrid->model()->rowCount(), 1);
    EXPECT_EQ(f.VotesGrid->model()->index(0, 2).data().toString(), "2");
    // Committed at once, whatever the window's OK or Cancel.
    f.reject();
    // The query returns the VOTES value and not a number of rows, so the 2 is the votes given
    // above.
    EXPECT_EQ(count("select VOTES from VOTES where MATCH_ID=? and PLAYER_ID=70102", {Match}), 2);

    exec("insert into VOTESYS (ID, NAME, NUMBER_OF_VOTES, METHOD) values (93, 'Umpires 3-2-1', 6, 'Three umpires')");
    exec("update COMP set VOTING_SYSTEM_ID=93 where COMP_ID=?", {Comp});
    // A second scorecard is opened because the voting system was given to the competition after
    // the first one had loaded.
    TCricketResultsForm g(conn(), Match);
    g.tabs()->setCurrentIndex(tabIndex(g, "Votes"));
    EXPECT_TRUE(g.VotingSystemBox->isVisibleTo(&g));
    EXPECT_EQ(g.VotingSystemBox->title(), "Umpires 3-2-1");
    EXPECT_EQ(g.NumberOfVotesLabel->text(), "6");
    EXPECT_EQ(g.VotingMethodText->toPlainText(), "Three umpires");
    EXPECT_TRUE(g.VotingMethodText->isReadOnly());
}

TEST_F(ScorecardExtrasTest, TheOfficialsTabListsTheMatchOfficialsAndOpensTheAllocation)
{
    exec("insert into MATCHUMPIRES (MATCHID, UMPIRESTYLE, UMPIRENO, UMPIREID, PAYRATE) values (?, 1, 1, 70101, 45)",
         {Match});
    TCricketResultsForm f(conn(), Match);
    f.tabs()->setCurrentIndex(tabIndex(f, "Officials"));
    ASSERT_EQ(f.OfficialsGrid->model()->rowCount(), 1);
    // The official is a player's id, and the grid shows the first name before the surname, the
    // other way round from the votes prompt.
    EXPECT_EQ(f.OfficialsGrid->model()->index(0, 0).data().toString(), "First70101 Sur70101");
    EXPECT_EQ(f.OfficialsGrid->model()->index(0, 1).data().toString(), "Individual");
    EXPECT_EQ(f.OfficialsGrid->model()->index(0, 3).data().toString(), "None");
    std::pair<int, int> opened;
    // Takes the place of the allocation window and adds an official while it is "open". The grid
    // grows from one row to two only if EditOfficials reads the officials again after the call
    // returns.
    f.OpenOfficialAllocation = [&](int comp, int match) {
        opened = {comp, match};
        exec("insert into MATCHUMPIRES (MATCHID, UMPIRESTYLE, UMPIRENO, UMPIREID) values (?, 1, 2, 70102)", {Match});
    };
    f.EditOfficials();
    EXPECT_EQ(opened, std::make_pair(int(Comp), int(Match)));
    EXPECT_EQ(f.OfficialsGrid->model()->rowCount(), 2);
    // Without the edit right nothing opens.
    UserRights().LoadFromLevelStr(QString(50, QLatin1Char('F')));
    script.clear();
    f.EditOfficials();
    ASSERT_EQ(script.asked().size(), 1);
    EXPECT_EQ(script.asked()[0].icon, ui::Icon::Error);
}

TEST_F(ScorecardExtrasTest, ACancelledTribunalWindowLeavesNoCase)
{
    intoMatch(Team1, {70101});
    TCricketResultsForm f(conn(), Match);
    // A tribunal window that does not keep the case leaves nothing.
    f.OpenReportedOffence = [](db::Transaction &, int) { return false; };
    f.ReportOffence(1, 1);
    EXPECT_EQ(count("select count(*) from TRIBUNAL"), 0);

    int opened = 0, rowsWhileOpen = 0;
    // The case is written before the window opens and is read here through the transaction handed
    // over, since another transaction would not see a row that is not committed yet.
    f.OpenReportedOffence = [&](db::Transaction &tr, int id) {
        opened = id;
        db::Query q(tr, "select count(*) from TRIBUNAL where TRIBUNAL_ID=? and PLAYER_ID=70101 and MATCH_ID=?"
                        " and CHARGE_DATE='2024-01-06' and HEARING_DATE=current_date");
        q.setParams({id, Match});
        q.open();
        // The count is copied out because the query ends with the callback, and the check is made
        // after ReportOffence has returned.
        rowsWhileOpen = q.asInt(0);
        return false;
    };
    f.ReportOffence(1, 1);
    EXPECT_GT(opened, 0);
    EXPECT_EQ(rowsWhileOpen, 1);
    // Returning false drops the case, although it was there while the window was open. The next
    // call returns true and exactly one row remains.
    EXPECT_EQ(count("select count(*) from TRIBUNAL"), 0);
    f.OpenReportedOffence = [](db::Transaction &, int) { return true; };
    f.ReportOffence(1, 1);
    EXPECT_EQ(count("select count(*) from TRIBUNAL where PLAYER_ID=70101 and TEAM_ID=? and COMP_ID=?",
                    {Team1, Comp}),
              1);
}
