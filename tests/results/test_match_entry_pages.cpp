// The votes, officials and game log pages of full match entry, offscreen.
#include "MatchFixture.h"

#include <core/GlobalState.h>
#include <results/forms/GeneralResultsForm.h>
#include <results/forms/MatchEntryPages.h>

#include <platform/ui/DataSetModel.h>

#include <QGroupBox>
#include <QItemSelectionModel>
#include <QLabel>
#include <QTableView>
#include <QToolButton>

using namespace pennant;
using namespace pennant::results;
using pennant::testing::MatchTest;

namespace {

// Every test starts with two line-up players on each side and a three-vote system linked to the
// competition. The row counts in the tests build on this: four vote candidates before any vote,
// and five once a test adds a player.
class PagesTest : public MatchTest
{
protected:
    PagesTest()
    {
        // Integer division gives the team from the player number: 80101 / 100 = 801 and 80202 /
        // 100 = 802. A player number outside this pattern would land in the wrong team.
        for (int player : {80101, 80102, 80201, 80202})
            exec("insert into GAMEPLAYERS (MATCHID, PLAYERID, TEAMID) values (?, ?, ?)",
                 {Match, player, player / 100});
        exec("insert into VOTESYS (ID, NAME, NUMBER_OF_VOTES, METHOD) values (93, '3-2-1', 3, 'Three to the best')");
        // Without this link the Votes page shows its label in place of the voting box. One test
        // sets it back to 0 for that reason.
        exec("update COMP set VOTING_SYSTEM_ID=93 where COMP_ID=?", {Comp});
    }

    // Reads the display text in the grid's own row order, so comparing with a list checks the
    // sorting as well as the content.
    static QStringList column(QTableView *grid, int col)
    {
        QStringList out;
        for (int r = 0; r < grid->model()->rowCount(); ++r)
            out << grid->model()->index(r, col).data().toString();
        return out;
    }
};

} // namespace

// Follows one player through add, edit and delete, checking after each step that the two grids and
// the VOTES table agree.
TEST_F(PagesTest, AVotedPlayerLeavesTheUnassignedListUntilHisVotesGo)
{
    TMatchVotesPage page(conn(), nullptr);
    page.OpenVotes(Match, Comp);
    EXPECT_FALSE(page.VotingSystemBox->isHidden());
    EXPECT_EQ(page.VotingSystemBox->title(), "3-2-1");
    EXPECT_EQ(page.CandidatesGrid->model()->rowCount(), 4);
    // No row is selected here, so AddClick has to work on the row the page made current when it
    // opened. The test expects that to be the first candidate and keeps his name for the later
    // checks.
    const QString first = page.CandidatesGrid->model()->index(0, 1).data().toString();

    // Typed answers that are not votes change nothing; 5 in a 3-vote system is kept.
    const QStringList before = snapshot();
    // Each answer is used up by one AddClick. The four cover zero, a negative number, text that is
    // no number, and nothing typed.
    for (const char *typed : {"0", "-2", "abc", ""}) {
        script.answerText(typed, "Enter number of votes");
        page.AddClick();
    }
    // Cancelling the prompt is a separate path from typing nothing, and must also leave the data
    // alone.
    script.answerCancel("Enter number of votes");
    page.AddClick();
    EXPECT_EQ(snapshot(), before);
    // Nothing may be left in the queue. Otherwise the page skipped a prompt, and the unchanged
    // snapshot would prove little.
    EXPECT_EQ(script.pending(), 0);

    script.answerText("5", "Enter number of votes");
    page.AddClick();
    EXPECT_EQ(page.CandidatesGrid->model()->rowCount(), 3);
    EXPECT_FALSE(column(page.CandidatesGrid, 1).contains(first));
    EXPECT_EQ(column(page.VotesGrid, 0), QStringList{first});
    EXPECT_EQ(column(page.VotesGrid, 2), QStringList{"5"});
    // The helper returns the value of the first column, so this reads the stored votes, 5, and not
    // a number of rows.
    EXPECT_EQ(count("select VOTES from VOTES where MATCH_ID=? and COMP_ID=?", {Match, Comp}), 5);

    script.answerText("2", "Enter number of votes");
    page.EditClick();
    // Editing replaces the stored 5 with 2. It does not add to it, which would give 7.
    EXPECT_EQ(count("select VOTES from VOTES where MATCH_ID=?", {Match}), 2);

    // The question must name the player exactly, so it also shows that DeleteClick took the row of
    // the player voted for.
    script.answer(ui::Button::Yes, QString("Are you sure you wish to delete the votes for %1?").arg(first));
    page.DeleteClick();
    EXPECT_EQ(page.VotesGrid->model()->rowCount(), 0);
    EXPECT_TRUE(column(page.CandidatesGrid, 1).contains(first));
    EXPECT_EQ(count("select count(*) from VOTES"), 0);
}

// Votes the database refuses: the box names the work, nothing is written and
// the lists show what is stored.
TEST_F(PagesTest, RefusedVotesAreShownWhereTheyFailedAndNotKept)
{
    exec("create exception E_NO_VOTES 'votes refused'");
    // The trigger raises on insert, so the prompt is answered normally and the failure comes from
    // the database write itself.
    exec("create trigger T_NO_VOTES for VOTES before insert as begin exception E_NO_VOTES; end");
    TMatchVotesPage page(conn(), nullptr);
    page.OpenVotes(Match, Comp);
    script.answerText("3", "Enter number of votes");
    page.AddClick();
    EXPECT_EQ(script.pending(), 0);
    // The vote prompt comes before the error box, so the box is the last entry.
    const QString shown = script.asked().last().text;
    EXPECT_TRUE(shown.startsWith("An error has occurred in updating votes. The error message was\n"))
        << shown.toStdString();
    EXPECT_TRUE(shown.contains("votes refused")) << shown.toStdString();
    EXPECT_EQ(count("select count(*) from VOTES"), 0);
    // The player must be back among the candidates after the failure. A grid changed ahead of the
    // write and not reloaded would show three rows here.
    EXPECT_EQ(page.CandidatesGrid->model()->rowCount(), 4);
    EXPECT_EQ(page.VotesGrid->model()->rowCount(), 0);
}

TEST_F(PagesTest, WithoutAVotingSystemTheLabelShowsAndRightsAreChecked)
{
    // Undoes the link made in the constructor. It has to happen before OpenVotes, which decides
    // between the box and the label.
    exec("update COMP set VOTING_SYSTEM_ID=0 where COMP_ID=?", {Comp});
    TMatchVotesPage page(conn(), nullptr);
    page.OpenVotes(Match, Comp);
    EXPECT_TRUE(page.VotingSystemBox->isHidden());
    EXPECT_FALSE(page.NoVotingSystemLabel->isHidden());
    // With the rights emptied, AddClick must stop at the rights message and write nothing.
    UserRights().Clear();
    page.AddClick();
    // Asserted and not just expected, because calling last() on an empty list is invalid.
    ASSERT_FALSE(script.asked().isEmpty());
    EXPECT_EQ(script.asked().last().text, "You do not have access rights to add data");
    EXPECT_EQ(count("select count(*) from VOTES"), 0);
}

// The grid merges two sources: three MATCHUMPIRES rows, one for each UMPIRESTYLE, and one
// OFFICIALS row tied to the match through ENTITYTYPE 6.
TEST_F(PagesTest, MatchOfficialsShowTheirKindAndPosition)
{
    exec("insert into CODES (UNIQUEID, CODETYPE, NAME, RECSTATUS) values (9901, -17, 'Referee', 1)");
    exec("insert into CODES (UNIQUEID, CODETYPE, NAME, RECSTATUS) values (9902, -14, 'Timekeeper', 1)");
    exec("insert into CLUBS (CLUB_ID, NAME) values (77, 'Harbour Club')");
    exec("insert into MATCHUMPIRES (MATCHID, UMPIRESTYLE, UMPIRENO, UMPIREID, UMPIRETYPE, PAYRATE) values"
         " (?, 1, 1, 80103, 9901, 45)",
         {Match});
    // No CODES row has the number 5555, so the position reads "None". The club row below has no
    // UMPIRETYPE at all and must read the same.
    exec("insert into MATCHUMPIRES (MATCHID, UMPIRESTYLE, UMPIRENO, TEAMID, UMPIRETYPE) values (?, 2, 1, ?, 5555)",
         {Match, Third});
    exec("insert into MATCHUMPIRES (MATCHID, UMPIRESTYLE, UMPIRENO, CLUBID) values (?, 3, 1, 77)", {Match});
    exec("insert into OFFICIALS (OFFICIALID, PLAYERID, ENTITYID, ENTITYTYPE, TYPEID, RECSTATUS) values"
         " (61, 80203, ?, 6, 9902, 1)",
         {Match});
    // The flag is global, so it is switched off only around Enter and put back at once. Left off,
    // it would leak into whatever runs next in this process.
    Globals().Idctrl.UseUmpirePayments = false;
    TMatchOfficialsPage page(conn(), nullptr);
    page.Enter(Match, Comp);
    Globals().Idctrl.UseUmpirePayments = true;
    // The column is looked up by field name, so the check survives a change in column order.
    EXPECT_TRUE(page.Grid->isColumnHidden(page.model()->columnOf("PAYRATE")));
    EXPECT_EQ(column(page.Grid, 0),
              (QStringList{"First80103 Sur80103", "Side 803", "Harbour Club", "First80203 Sur80203"}));
    EXPECT_EQ(column(page.Grid, 1), (QStringList{"Referee", "None", "None", "Timekeeper"}));
    // UMPIRESTYLE 1, 2 and 3 read as Individual, Team and Club. The row from OFFICIALS has no
    // style and counts as Individual.
    EXPECT_EQ(column(page.Grid, 3), (QStringList{"Individual", "Team", "Club", "Individual"}));
    // A second entry does not rebuild the list.
    exec("delete from MATCHUMPIRES where UMPIRESTYLE=3");
    // The club official is already gone from the table, yet four rows must still show, which
    // proves that Enter did not read again.
    page.Enter(Match, Comp);
    EXPECT_EQ(page.Grid->model()->rowCount(), 4);

    // DeleteClick works on the current row, so row 0, the referee, is made current first.
    page.Grid->setCurrentIndex(page.Grid->model()->index(0, 0));
    script.answer(ui::Button::Yes, "Are you sure you wish to delete First80103 Sur80103 from the position Referee?");
    page.DeleteClick();
    EXPECT_EQ(count("select count(*) from MATCHUMPIRES where MATCHID=?", {Match}), 1);
    // Deleting does reload the list. Of the four rows shown, the referee is deleted now and the
    // club row had gone earlier, which leaves two.
    EXPECT_EQ(page.Grid->model()->rowCount(), 2);
}

// Covers adding several selected officials in one go and repeating the click.
TEST_F(PagesTest, SelectedTeamOfficialsJoinTheMatchOnce)
{
    exec("insert into CODES (UNIQUEID, CODETYPE, NAME, RECSTATUS) values (9910, -15, 'Coach', 1)");
    exec("insert into CODES (UNIQUEID, CODETYPE, NAME, RECSTATUS) values (9911, -15, 'Manager', 1)");
    // ENTITYTYPE 3 ties the official to a team, so ENTITYID holds the team number here.
    exec("insert into OFFICIALS (OFFICIALID, PLAYERID, ENTITYID, ENTITYTYPE, TYPEID, RECSTATUS) values"
         " (71, 80103, ?, 3, 9910, 1)",
         {Team1});
    exec("insert into OFFICIALS (OFFICIALID, PLAYERID, ENTITYID, ENTITYTYPE, TYPEID, RECSTATUS) values"
         " (72, 80102, ?, 3, 9911, 1)",
         {Team1});
    TTeamOfficialsPage page(conn(), nullptr);
    page.OpenTeamOfficials(Match, Comp, Team1, Team2);
    ASSERT_EQ(page.RegisteredGrid[0]->model()->rowCount(), 2);
    // Both officials belong to the first side, so the second side's grid must stay empty.
    EXPECT_EQ(page.RegisteredGrid[1]->model()->rowCount(), 0);
    // The Select flag adds to the selection. A flag that clears first would leave only the second
    // row selected.
    for (int r : {0, 1})
        page.RegisteredGrid[0]->selectionModel()->select(page.RegisteredGrid[0]->model()->index(r, 0),
                                                         QItemSelectionModel::Select | QItemSelectionModel::Rows);
    // The side is numbered from 1, while the grid arrays count from 0: side 1 fills
    // InMatchGrid[0].
    page.AddSelectedClick(1);
    page.AddSelectedClick(1);
    // Two clicks on two officials must give two rows, not four.
    EXPECT_EQ(count("select count(*) from GAMEOFFICIALS where MATCHID=? and TEAMID=?", {Match, Team1}), 2);
    EXPECT_EQ(page.InMatchGrid[0]->model()->rowCount(), 2);
    // The order is not that of entry: the manager was inserted second but is listed first.
    EXPECT_EQ(column(page.InMatchGrid[0], 1), (QStringList{"Manager", "Coach"}));
}

// The second of two officials is refused: neither joins, and the box names
// the side's work.
TEST_F(PagesTest, RefusedTeamOfficialsAreShownWhereTheyFailedAndNotKept)
{
    exec("insert into CODES (UNIQUEID, CODETYPE, NAME, RECSTATUS) values (9910, -15, 'Coach', 1)");
    // OFFICIALID comes from the player number, giving 103 and 102, so the two rows have different
    // keys.
    for (int player : {80103, 80102})
        exec("insert into OFFICIALS (OFFICIALID, PLAYERID, ENTITYID, ENTITYTYPE, TYPEID, RECSTATUS) values"
             " (?, ?, ?, 3, 9910, 1)",
             {player - 80000, player, Team1});
    exec("create exception E_NO_OFFICIAL 'official refused'");
    // Only player 80103 is refused; 80102 would be accepted on his own. Finding no rows afterwards
    // therefore shows that the whole selection is written as one unit.
    exec("create trigger T_NO_OFFICIAL for GAMEOFFICIALS before insert as begin"
         " if (new.PLAYERID = 80103) then exception E_NO_OFFICIAL; end");
    TTeamOfficialsPage page(conn(), nullptr);
    page.OpenTeamOfficials(Match, Comp, Team1, Team2);
    for (int r : {0, 1})
        page.RegisteredGrid[0]->selectionModel()->select(page.RegisteredGrid[0]->model()->index(r, 0),
                                                         QItemSelectionModel::Select | QItemSelectionModel::Rows);
    page.AddSelectedClick(1);
    // One box for the whole selection, not one for each official.
    ASSERT_EQ(script.asked().size(), 1);
    const QString shown = script.asked().first().text;
    EXPECT_TRUE(shown.startsWith("An error has occurred in updating team 1 official data. The error message was\n"))
        << shown.toStdString();
    EXPECT_TRUE(shown.contains("official refused")) << shown.toStdString();
    EXPECT_EQ(count("select count(*) from GAMEOFFICIALS"), 0);
    EXPECT_EQ(page.InMatchGrid[0]->model()->rowCount(), 0);
}

TEST_F(PagesTest, TheGameLogNamesTheTeamForTeamActionsAndCopiesEveryRow)
{
    // PLAYERID -1 means the action belongs to the team, so the Player column has to fall back on
    // the side's name.
    exec("insert into GAMEACTIONS (MATCHID, ACTIONNO, TEAMID, PERIOD, PERIODTIME, ACTIONDESC, PLAYERID, SCORE1, SCORE2)"
         " values (?, 1, ?, 1, '00:07:30', 'Timeout', -1, 0, 0)",
         {Match, Team1});
    exec("insert into GAMEACTIONS (MATCHID, ACTIONNO, TEAMID, PERIOD, PERIODTIME, ACTIONDESC, PLAYERID, SCORE1, SCORE2)"
         " values (?, 2, ?, 2, '00:12:00', 'Goal', 80201, 0, 1)",
         {Match, Team2});
    TGameLogPage page(conn(), nullptr);
    // The side names are handed in by the caller. They appear in the Player column for team
    // actions and in the export name.
    page.OpenGameLog(Match, "Side 801", "Side 802");
    ASSERT_EQ(page.Grid->model()->rowCount(), 2);
    EXPECT_EQ(column(page.Grid, 3), (QStringList{"Side 801", "First80201 Sur80201"}));
    // Seconds are cut off, not rounded: 00:07:30 is shown as 00:07.
    EXPECT_EQ(column(page.Grid, 2), (QStringList{"00:07", "00:12"}));
    EXPECT_EQ(page.ExportBaseName(), "Game log for Side 801 vs Side 802");
    const QStringList lines = GridText(page.Grid).split('\n');
    // One heading line and two rows. A line break after the last row would make this four.
    ASSERT_EQ(lines.size(), 3);
    EXPECT_TRUE(lines[0].startsWith("No\tPeriod\tPeriod Time\tPlayer"));
    EXPECT_TRUE(lines[2].contains("Goal"));

    // A match without actions opens as an empty grid.
    TGameLogPage empty(conn(), nullptr);
    empty.OpenGameLog(Final, "Side 801", "Side 803");
    EXPECT_EQ(empty.Grid->model()->rowCount(), 0);
}

// Runs the form twice, with and without the Voting right. The right decides about the Votes page
// alone; the other three must show in both cases.
TEST_F(PagesTest, TheEntryFormShowsThePagesThatApplyAndFillsThemWhenShown)
{
    exec("insert into GAMEACTIONS (MATCHID, ACTIONNO, TEAMID, PLAYERID, ACTIONDESC) values (?, 1, ?, 80101, 'Goal')",
         {Match, Team1});
    struct Case { const char *rights; bool votes; };
    for (const Case &c : {Case{"T", true}, Case{"F", false}}) {
        QString level(50, QLatin1Char('T'));
        // RightPosition counts from 1 and the string from 0, hence the minus one. The other
        // characters stay 'T', so nothing else can hide a page.
        level[RightPosition(15) - 1] = QLatin1Char(c.rights[0]);  // the Voting right
        UserRights().LoadFromLevelStr(level);
        TGeneralResultsForm form(conn());
        form.MatchID = Match;
        form.CompetitorKind = 1;
        form.FormShow();
        EXPECT_EQ(form.pageVisible(TGeneralResultsForm::VotesPage), c.votes) << c.rights;
        EXPECT_TRUE(form.pageVisible(TGeneralResultsForm::OfficialsPage));
        EXPECT_TRUE(form.pageVisible(TGeneralResultsForm::TeamOfficialsPage));
        EXPECT_TRUE(form.pageVisible(TGeneralResultsForm::GameLogPage));
        form.FormShow();  // a reload keeps one page of each
        EXPECT_EQ(form.findChildren<TMatchVotesPage *>().size(), 1);
        // With the Votes page hidden, the page checks below do not apply.
        if (!c.votes)
            continue;
        // The page constant is used directly as the tab index, so the constants must keep the
        // order of the tabs. Changing the tab is what fills the page.
        form.pages()->setCurrentIndex(TGeneralResultsForm::VotesPage);
        auto *votes = form.findChild<TMatchVotesPage *>();
        ASSERT_NE(votes, nullptr);
        EXPECT_EQ(votes->CandidatesGrid->model()->rowCount(), 4);
        form.pages()->setCurrentIndex(TGeneralResultsForm::GameLogPage);
        // The form has to find the side names itself and pass them on, since the test never
        // supplies them.
        EXPECT_EQ(form.findChild<TGameLogPage *>()->ExportBaseName(), "Game log for Side 801 vs Side 802");
    }
}

// A player just added to a side is offered on the Votes page at once: the
// page commits the line-ups when it is shown.
TEST_F(PagesTest, APlayerJustAddedToASideCanBeVotedFor)
{
    UserRights().LoadFromLevelStr(QString(50, QLatin1Char('T')));
    TGeneralResultsForm form(conn());
    form.MatchID = Match;
    form.CompetitorKind = 1;
    form.FormShow();
    // The player is added on the first side's page, so that the later change to Votes is a real
    // page change.
    form.pages()->setCurrentIndex(TGeneralResultsForm::Players1Page);
    form.OpenRegisteredPlayers(1);
    db::DataSet &registered = form.registeredPlayers(1);
    ASSERT_TRUE(registered.locate(QStringLiteral("PLAYER_ID"), 80103));
    // locate leaves the cursor on the player. recNo counts from 1 and the row list from 0, so
    // record 3 becomes row 2.
    form.AddRegisteredPlayer(1, {registered.recNo() - 1});
    ASSERT_TRUE(form.lineup(1).locate(QStringLiteral("PLAYERID"), 80103));
    form.pages()->setCurrentIndex(TGeneralResultsForm::VotesPage);
    auto *votes = form.findChild<TMatchVotesPage *>();
    ASSERT_NE(votes, nullptr);
    // This check also moves the cursor to the new player, and the AddClick below votes for that
    // record. Removing it would change who gets the votes.
    EXPECT_TRUE(votes->votes().Candidates.locate(QStringLiteral("PLAYERID"), 80103));
    // The four players from the constructor plus the one just added.
    EXPECT_EQ(votes->CandidatesGrid->model()->rowCount(), 5);
    EXPECT_EQ(count("select count(*) from GAMEPLAYERS where MATCHID=? and PLAYERID=80103", {Match}), 1);
    script.answerText("3", "Enter number of votes");
    votes->AddClick();
    EXPECT_EQ(count("select VOTES from VOTES where MATCH_ID=? and PLAYER_ID=80103", {Match}), 3);
}

TEST_F(PagesTest, TheDurationButtonGivesTheMatchItsNewEndTime)
{
    // A fixed start makes the end predictable: 14:30 plus 90 minutes is 16:00.
    exec("update MATCHES set MATCH_TIME='14:30' where MATCH_ID=?", {Match});
    TGeneralResultsForm form(conn());
    form.MatchID = Match;
    form.CompetitorKind = 1;
    form.FormShow();
    // The button is found by its object name, so renaming it in the form breaks this lookup.
    auto *button = form.findChild<QToolButton *>("btnMatchDuration");
    ASSERT_NE(button, nullptr);
    script.answerText("90", "Duration(mins)of matches in this competition.");
    button->click();
    EXPECT_EQ(form.matchData().value("ENDTIME").toTime(), QTime(16, 0));
    // The duration goes to the competition's row, while the new end time is read from the form's
    // own match data.
    EXPECT_EQ(count("select MATCHDURATION from COMP where COMP_ID=?", {Comp}), 90);
}
