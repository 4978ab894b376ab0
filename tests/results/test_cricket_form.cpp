// The scorecard window offscreen on a seeded match.
#include "CricketFixture.h"

#include <core/Terminology.h>
#include <platform/dialogs/Hooks.h>
#include <results/forms/CricketResultsForm.h>
#include <shell/forms/FormHooks.h>
#include <shell/forms/WaitForm.h>

#include <QAction>
#include <QCheckBox>
#include <QCursor>
#include <QGuiApplication>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>

using namespace pennant;
using namespace pennant::results;
using pennant::testing::CricketTest;

namespace {

// Stands in for a user at the window: values go in through the form's own data sets and lists, so
// the recalculation that follows a change runs as it would for typing.
class CricketFormTest : public CricketTest
{
protected:
    // 6/245 & 3/120 against 10/200, "Won Outright" / "Lost Outright", typed into the window.
    void enterWin(TCricketResultsForm &form)
    {
        // Team 2's second innings is left alone and stays N/I. Only team 1's result type is set,
        // last of all; the form has to fill in team 2's by itself.
        form.inningsData(1, 1).setValue("SCORE", 245);
        form.inningsData(1, 1).setValue("WKTS", 6);
        form.inningsData(1, 2).setValue("SCORE", 120);
        form.inningsData(1, 2).setValue("WKTS", 3);
        form.inningsData(2, 1).setValue("SCORE", 200);
        form.inningsData(2, 1).setValue("WKTS", 10);
        form.matchData().setValue("TEAM1_RESULT_TYPE", 6);
    }

    void addPlayers(TCricketResultsForm &form, int team, int n)
    {
        // Select without Clear adds to the selection, so the first n rows end up selected together
        // and go in with one AddSelectedPlayers() call. That call stores at once, without waiting
        // for OK, and gives each player one row per innings: 3 players make 6 rows in
        // PLAYERINNINGS.
        QTableView *list = form.registeredPlayers(team);
        for (int r = 0; r < n; ++r)
            list->selectionModel()->select(list->model()->index(r, 0),
                                           QItemSelectionModel::Select | QItemSelectionModel::Rows);
        form.AddSelectedPlayers(team);
    }
};

} // namespace

TEST_F(CricketFormTest, FirstOpenMakesInningsRowsOnceAndOkSavesTheResult)
{
    {
        // This form is destroyed without Save(), so whatever the counts below find was stored by
        // opening it. Two teams with two innings make the 4 rows.
        TCricketResultsForm form(conn(), Match);
        EXPECT_EQ(form.windowTitle(), "Cricket Match Entry Form");
        EXPECT_FALSE(form.undoButton()->isVisible());
    }
    EXPECT_EQ(count("select count(*) from TEAMINNINGS where MATCH_ID=? and FINALISATION_CODE='N/I'", {Match}), 4);
    EXPECT_EQ(count("select count(*) from MATCHES where MATCH_ID=? and TEAM1_POINTS=0 and TEAM2_RESULT_TYPE=0",
                    {Match}),
              1);
    // Taken after the first open, which does write. A second open that stored anything would make
    // the two lists differ.
    const QStringList before = snapshot();
    TCricketResultsForm form(conn(), Match);
    EXPECT_EQ(snapshot(), before);  // a second open makes nothing

    addPlayers(form, 1, 11);
    addPlayers(form, 2, 11);
    EXPECT_EQ(form.playerCount(1)->text(), "11 Players");
    enterWin(form);
    // Wickets chosen: completion and points follow at once.
    EXPECT_EQ(form.inningsData(2, 1).value("FINALISATION_CODE").toString().trimmed(), "A/O");
    // 6 wickets give U/F where 10 gave A/O.
    EXPECT_EQ(form.inningsData(1, 1).value("FINALISATION_CODE").toString().trimmed(), "U/F");
    // Nobody set this: it follows from type 6 on the other side.
    EXPECT_EQ(form.matchData().value("TEAM2_RESULT_TYPE").toInt(), 7);
    // 10 match points, 4 for batting (245 runs, one per full 50) and 3.33 for bowling (10 wickets,
    // one per 3) make 17.33.
    EXPECT_DOUBLE_EQ(form.matchData().value("TEAM1_TOTAL_PTS").toDouble(), 17.33);

    form.Save();
    EXPECT_EQ(form.result(), QDialog::Accepted);
    EXPECT_TRUE(form.ResultsChanged);
    EXPECT_EQ(scalar("select PLAYED from MATCHES where MATCH_ID=?", {Match}).toString(), "T");
    // count() returns the single integer a select yields, so here it fetches the winner's team id
    // and not a number of rows.
    EXPECT_EQ(count("select WINNER from MATCHES where MATCH_ID=?", {Match}), Team1);
    EXPECT_EQ(scalar("select RESULTDESC1 from MATCHES where MATCH_ID=?", {Match}).toString().trimmed(),
              "6/245 & 3/120 to 10/200 & N/I");
    EXPECT_DOUBLE_EQ(scalar("select TEAM_1_LADDER_PTS from MATCHES where MATCH_ID=?", {Match}).toDouble(), 17.33);
    // No match points for the losing side, 4 for its 200 runs and 2 for the 6 wickets it took in
    // the first innings: 0 + 4 + 2 = 6.
    EXPECT_DOUBLE_EQ(scalar("select TEAM_2_LADDER_PTS from MATCHES where MATCH_ID=?", {Match}).toDouble(), 6);
    EXPECT_EQ(count("select count(*) from TEAMSEASONSTATS where COMPID=?", {Comp}), 2);
    // 22 players with a row for each of two innings.
    EXPECT_EQ(count("select count(*) from PLAYERINNINGS where MATCH_ID=?", {Match}), 44);
}

// OK shows the wait window while it saves (with the hourglass) and frees it
// before the form closes.
TEST_F(CricketFormTest, SavingShowsTheWaitWindowUntilDone)
{
    TCricketResultsForm form(conn(), Match);
    enterWin(form);
    // Looks among the form's descendants, so a wait window without the form as its parent would
    // not be found. Hidden ones are left out.
    const auto waitWindows = [&] {
        QStringList texts;
        for (TWaitForm *w : form.findChildren<TWaitForm *>())
            if (w->isVisible())
                texts << w->FirstLine->text();
        return texts;
    };
    QStringList whileSaving;
    // The starting values are the failing ones: if the timer below never fires during the save,
    // the checks on the hourglass and the disabled form fail instead of passing by accident.
    bool hourglass = false, formTakesClicks = true;
    // A zero timer fires when events are next processed. Save() blocks this test, so the callback
    // can look at the form in mid-save only because Save() lets events run while the wait window
    // is up.
    QTimer::singleShot(0, &form, [&] {
        whileSaving = waitWindows();
        hourglass = QGuiApplication::overrideCursor() && QGuiApplication::overrideCursor()->shape() == Qt::WaitCursor;
        formTakesClicks = form.isEnabled();
    });
    form.Save();
    EXPECT_EQ(form.result(), QDialog::Accepted);
    // Comparing the whole list also proves that there was exactly one wait window.
    EXPECT_EQ(whileSaving, QStringList{"Saving match details, please wait ..."});
    EXPECT_TRUE(hourglass);
    EXPECT_FALSE(formTakesClicks);
    EXPECT_TRUE(form.isEnabled());
    // This search includes hidden windows, so the wait window must have been deleted, not merely
    // hidden, by the time Save() returns.
    EXPECT_TRUE(form.findChildren<TWaitForm *>().isEmpty());
    // Override cursors form a stack; null means that each one set during the save was taken off
    // again.
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

TEST_F(CricketFormTest, EveryPageLoadsUnderTheCustomersWords)
{
    // The tabs show the customer's words ("Players" reads "Athletes"); the
    // window still knows its pages and reads each one when it is entered.
    const QStringList saved = TerminologyList();
    // The words are shared by the whole process, not held by a form. The old list was kept above
    // and goes back at the end of the test, or later tests would meet "Athletes" too.
    InstallTerminology({QStringLiteral("Competition=Event"), QStringLiteral("Official=Steward"),
                        QStringLiteral("Player=Athlete"), QStringLiteral("Team=Squad"), QStringLiteral("Club=Society"),
                        QStringLiteral("Member=Person")});
    // Has to come before the form is built, as the words are put on its tabs while it is set up.
    InstallFormHooks();
    {
        TCricketResultsForm form(conn(), Match);
        form.show();
        // Votes and officials are not read on opening; their data sets stay closed until their
        // pages are entered.
        EXPECT_FALSE(form.votes().VoteSystem.isOpen());
        EXPECT_FALSE(form.officials().isOpen());
        // Registered after the window opened: only the page's own reading shows it.
        exec("insert into PLAYRAW (PLAYER_ID, FIRST_NAME, SURNAME) values (70112, 'Late', 'Comer')");
        // Ties the new player to team 1 in this competition, which is what puts him among the
        // team's registered players.
        exec("insert into REGPLAY (REGPLAY_ID, PLAYER_ID, TEAM_ID, COMP_ID) values (70112, 70112, ?, ?)",
             {Team1, Comp});
        QTabWidget *tabs = form.tabs();
        const struct {
            int index;
            const char *shown;
        } pages[] = {{1, "Athletes"}, {6, "Votes"}, {7, "Stewards"}};
        // The pages are addressed by index, since their captions are no longer the built-in words.
        // Changing the current tab is what starts a page's reading.
        for (const auto &p : pages) {
            SCOPED_TRACE(p.shown);
            EXPECT_EQ(tabs->tabText(p.index), QString::fromLatin1(p.shown));
            tabs->setCurrentIndex(p.index);
        }
        // The late registration is the twelfth; a list kept from the opening of the window would
        // still have 11 rows.
        EXPECT_EQ(form.registeredPlayers(1)->model()->rowCount(), 12);
        EXPECT_TRUE(form.votes().VoteSystem.isOpen());
        EXPECT_TRUE(form.officials().isOpen());
        // Nothing was typed, so no answer is queued for a question about lost changes.
        form.reject();
    }
    // Clears the process-wide hook before the words are put back, so that forms built by later
    // tests are set up without it.
    ui::setFormSetupHook({});
    InstallTerminology(saved);
}

TEST_F(CricketFormTest, WashoutRowsGoOnlyWithOk)
{
    {
        // Cancel names the typed washout first; No loses it: nothing was deleted.
        TCricketResultsForm form(conn(), Match);
        addPlayers(form, 1, 3);
        // Shown so that the isVisible() check after reject() means something: a form never shown
        // is not visible in any case.
        form.show();
        form.matchData().setValue("WASHOUT", "T");
        // The second argument ties the answer to the question it is meant for. No means leaving
        // without saving.
        script.answer(ui::Button::No, "the match's result, points and details");
        form.reject();
        // Nothing pending means that the question was really asked and took the answer.
        EXPECT_EQ(script.pending(), 0);
        EXPECT_FALSE(form.isVisible());
    }
    // The 3 players were stored when they were added, so leaving without saving does not take
    // their 6 rows back.
    EXPECT_EQ(count("select count(*) from PLAYERINNINGS where MATCH_ID=?", {Match}), 6);
    struct Case { const char *what; ui::Button answer; int rowsLeft; };
    // The order matters: "No" keeps the 6 rows that "Yes" then needs to delete. The other way
    // round, "No" would find none. Both answers save the washout; they differ only in what happens
    // to the players' rows.
    for (const Case &c : {Case{"No", ui::Button::No, 6}, Case{"Yes", ui::Button::Yes, 0}}) {
        TCricketResultsForm form(conn(), Match);
        form.matchData().setValue("WASHOUT", "T");
        script.answer(c.answer, "You have indicated no play for this match");
        form.Save();
        EXPECT_EQ(form.result(), QDialog::Accepted) << c.what;
        EXPECT_EQ(count("select count(*) from PLAYERINNINGS where MATCH_ID=?", {Match}), c.rowsLeft) << c.what;
        EXPECT_EQ(scalar("select WASHOUT from MATCHES where MATCH_ID=?", {Match}).toString(), "T") << c.what;
    }
}

TEST_F(CricketFormTest, FailedSaveKeepsTheFormOpenWithItsValues)
{
    exec("create exception E_REFUSED 'match row refused'");
    // Refuses only an update that leaves PLAYED at 'T'. The form is built after this, and its
    // first open must still be able to write the zeroed points to the same MATCHES row.
    exec("create trigger REFUSE_MATCH for MATCHES before update as begin"
         " if (new.PLAYED = 'T') then exception E_REFUSED; end");
    TCricketResultsForm form(conn(), Match);
    enterWin(form);
    // Taken once the form is open, because opening stores innings rows of its own.
    const QStringList before = snapshot();
    script.answer(ui::Button::Ok);
    form.Save();
    EXPECT_NE(form.result(), QDialog::Accepted);
    ASSERT_FALSE(script.asked().isEmpty());
    EXPECT_TRUE(script.asked().last().text.contains("updating match data"));
    EXPECT_EQ(snapshot(), before);
    // The entered values are still in the form after the refusal, so the user can try again
    // without typing them a second time.
    EXPECT_EQ(form.inningsData(1, 1).value("SCORE").toInt(), 245);
    EXPECT_EQ(form.matchData().value("TEAM1_RESULT_TYPE").toInt(), 6);
}

// A player's removal or a scorecard row the database refuses: one box names
// the work and carries the engine's words, and what is stored stays whole
// (the removal's season row included).
TEST_F(CricketFormTest, APlayerAlreadyInTheGameIsSaidByTheWindowAndTheOthersAreAdded)
{
    TCricketResultsForm form(conn(), Match);
    const int p1 = Team1 * 100 + 1;
    // Put in behind the window's back: its list still offers him.
    AddPlayersToMatch(conn(), Match, Team1, {p1});
    // Forgets anything asked so far, so that the loop below sees just what the window's own add
    // brings up.
    script.clear();
    addPlayers(form, 1, 11);
    QStringList errors;
    // Filters by icon, as other kinds of question would not count as an error about a player.
    for (const ui::Question &q : script.asked())
        if (q.icon == ui::Icon::Error)
            errors << q.text;
    // arg() replaces both %1 marks with the same id. The list has one entry, so the other ten
    // players gave no error.
    EXPECT_EQ(errors, QStringList{QString("First%1 Sur%1 is already in the game.").arg(p1)});
    // 2 rows of the player put in beforehand and 10 x 2 from the window make 22: the duplicate
    // neither stopped the others nor got a second pair of rows.
    EXPECT_EQ(count("select count(*) from PLAYERINNINGS where MATCH_ID=? and TEAM_ID=?", {Match, Team1}), 22);
}

TEST_F(CricketFormTest, RefusedRemovalsAndInningsRowsSayWhatWasBeingDone)
{
    TCricketResultsForm form(conn(), Match);
    addPlayers(form, 1, 2);
    // Each player has a row for both innings; taking innings 1 alone gives one season row per
    // player.
    exec("insert into SEASONSTATS (PLAYERID, TEAMID, COMPID, NEEDSREBUILD) select PLAYER_ID, TEAM_ID, ?, 'F'"
         " from PLAYERINNINGS where MATCH_ID=? and INNINGS_NUM=1",
         {Comp, Match});
    exec("create exception E_FROZEN 'the scorecard is frozen'");
    // Blocks updates and deletes of any row, while inserts would still go through. It is made
    // after the players are in and stays for both halves of the test.
    exec("create trigger FREEZE_INNINGS for PLAYERINNINGS before update or delete as begin exception E_FROZEN; end");
    const QStringList before = snapshot();
    // Checks one refused action: a single error box naming the work and carrying the engine's
    // message, and an unchanged database. The ASSERT leaves only this lambda, not the test, and
    // then skips the clear() at its end.
    const auto shown = [&](const QString &where) {
        const QStringList boxes = [&] {
            QStringList out;
            // Picks boxes by their opening words, so the question whether to delete is not counted
            // as an error.
            for (const ui::Question &q : script.asked())
                if (q.text.startsWith("An error has occurred"))
                    out << q.text;
            return out;
        }();
        ASSERT_EQ(boxes.size(), 1) << where.toStdString();
        EXPECT_TRUE(boxes.first().startsWith("An error has occurred in " + where + ". The error message was\n"))
            << boxes.first().toStdString();
        EXPECT_TRUE(boxes.first().contains("the scorecard is frozen")) << where.toStdString();
        EXPECT_EQ(snapshot(), before) << where.toStdString();
        // Empties the record so that the next call again expects exactly one box.
        script.clear();
    };

    script.clear();
    QTableView *players = form.matchPlayers(1);
    players->selectionModel()->select(players->model()->index(0, 0),
                                      QItemSelectionModel::Select | QItemSelectionModel::Rows);
    // The removal must be confirmed, or the delete would never reach the trigger.
    script.answer(ui::Button::Yes, "Do you wish to delete");
    form.RemoveSelectedPlayer(1);
    EXPECT_EQ(script.pending(), 0);
    shown("removing a player");

    db::DataSet &grid = form.playerInningsData(1, 1);
    // Records are numbered from 1. The edit stays unposted, so the refusal has to come from
    // PostPlayerInnings(), which reports it by returning false.
    grid.setRecNo(1);
    grid.edit();
    grid.setValue("RUNS_SCORED", 12);
    EXPECT_FALSE(form.PostPlayerInnings());
    shown("updating player innings data");
}

TEST_F(CricketFormTest, SwitchOffLeavesPointsAndCompletion)
{
    TCricketResultsForm form(conn(), Match);
    form.recalculationBox()->setChecked(false);
    form.inningsData(2, 1).setValue("WKTS", 10);
    form.inningsData(2, 1).setValue("BYES", 4);
    // With recalculation on, 10 wickets would give A/O and 3.33 bowling points to team 1; here
    // both stay as the first open left them.
    EXPECT_EQ(form.inningsData(2, 1).value("FINALISATION_CODE").toString().trimmed(), "N/I");
    EXPECT_DOUBLE_EQ(form.matchData().value("TEAM1_BOWLING_PTS").toDouble(), 0);
    EXPECT_EQ(form.inningsData(2, 1).value("EXTRAS").toInt(), 4);  // extras still follow their boxes
}

TEST_F(CricketFormTest, UndoNeedsTheDeleteRightBeforeItAsks)
{
    {
        TCricketResultsForm form(conn(), Match);
        enterWin(form);
        form.Save();
        ASSERT_EQ(form.result(), QDialog::Accepted);
    }
    TCricketResultsForm form(conn(), Match);
    // isHidden() and not isVisible(), because the form is not shown. The button is offered now
    // that the match has been saved as played.
    EXPECT_FALSE(form.undoButton()->isHidden());
    // A string of 50 flags, all granted but one. RightPosition() counts from 1 and replace() from
    // 0, hence the - 1: position 5 would be index 4.
    UserRights().LoadFromLevelStr(QString(50, QLatin1Char('T')).replace(RightPosition(wkDelete) - 1, 1, "F"));
    script.answer(ui::Button::Ok, "You do not have access rights to delete data");
    form.Undo();
    // One question in all: the refusal came alone, without first asking whether to undo.
    EXPECT_EQ(script.asked().size(), 1);
    EXPECT_EQ(scalar("select PLAYED from MATCHES where MATCH_ID=?", {Match}).toString(), "T");

    UserRights().LoadFromLevelStr(QString(50, QLatin1Char('T')));
    // Two answers in the order they are needed: first the confirmation, then the notice that the
    // work is done.
    script.answer(ui::Button::Yes, "Are you sure you wish to undo this match?");
    script.answer(ui::Button::Ok, "All match statistics have been removed for this match");
    // The same form as before, so the refused attempt must have left it usable.
    form.Undo();
    EXPECT_EQ(form.result(), QDialog::Accepted);
    EXPECT_EQ(count("select count(*) from TEAMINNINGS where MATCH_ID=?", {Match}), 0);
    EXPECT_EQ(scalar("select PLAYED from MATCHES where MATCH_ID=?", {Match}).toString(), "F");
}

TEST_F(CricketFormTest, InningsGridRowsTakeTheirHowOutFlagsAndFlagTheSeasonRow)
{
    TCricketResultsForm form(conn(), Match);
    addPlayers(form, 1, 5);
    const int first = Team1 * 100 + 1;
    // The season rows start with NEEDSREBUILD at 'F', so a 'T' found later can only come from
    // posting the grid. Innings 1 alone gives one row per player.
    exec("insert into SEASONSTATS (PLAYERID, TEAMID, COMPID, NEEDSREBUILD) select PLAYER_ID, TEAM_ID, ?, 'F'"
         " from PLAYERINNINGS where MATCH_ID=? and INNINGS_NUM=1",
         {Comp, Match});
    db::DataSet &grid = form.playerInningsData(1, 1);
    ASSERT_EQ(grid.recordCount(), 5);
    // Bowling figures (overs or balls above 0) mark the player as having bowled.
    struct Case { const char *code; const char *batted, *notOut; double overs; int balls, wkts, runs; const char *bowled; };
    // The flags are independent: "D" did not bat yet bowled. Balls alone (14) or part of an over
    // (0.4) are enough for BOWLED, even with no wicket, as in the row for "X".
    const Case cases[] = {{"D", "F", "F", 10, 0, 3, 41, "T"},
                          {"", "F", "F", 0, 0, 0, 0, "F"},
                          {"N", "T", "T", 0, 14, 1, 12, "T"},
                          {"X", "T", "T", 0.4, 0, 0, 7, "T"},
                          {"B", "T", "F", 0, 0, 0, 0, "F"}};
    for (int r = 0; r < 5; ++r) {
        grid.setRecNo(r + 1);  // moving on posts the row before
        grid.edit();
        // A blank code is stored as null, not as an empty string.
        grid.setValue("HOW_OUT_ID", QString(cases[r].code).isEmpty() ? QVariant() : QVariant(cases[r].code));
        // Gives 1, 11, 21, 31 and 41. The runs thus serve as a key by which the queries below find
        // a row, whatever order the grid has.
        grid.setValue("RUNS_SCORED", 10 * r + 1);
        grid.setValue("OVERS", cases[r].overs);
        grid.setValue("BALLS", cases[r].balls);
        grid.setValue("WKTS", cases[r].wkts);
        grid.setValue("RUNS_CONCEDED", cases[r].runs);
    }
    // The fifth row has no move after it to post it, so it needs this call.
    ASSERT_TRUE(form.PostPlayerInnings());
    for (int r = 0; r < 5; ++r) {
        SCOPED_TRACE(cases[r].code);
        const QVariantList key{Match, 10 * r + 1};
        EXPECT_EQ(scalar("select BATTED from PLAYERINNINGS where MATCH_ID=? and INNINGS_NUM=1 and RUNS_SCORED=?", key)
                      .toString(),
                  cases[r].batted);
        EXPECT_EQ(scalar("select NOT_OUT from PLAYERINNINGS where MATCH_ID=? and INNINGS_NUM=1 and RUNS_SCORED=?", key)
                      .toString(),
                  cases[r].notOut);
        EXPECT_EQ(scalar("select BOWLED from PLAYERINNINGS where MATCH_ID=? and INNINGS_NUM=1 and RUNS_SCORED=?", key)
                      .toString(),
                  cases[r].bowled);
    }
    // "Best Bowling" (the season statistic's select) over a bowler's innings: figures only where he bowled.
    exec("update MATCHES set PLAYED='T', RECSTATUS=1, INCLUDE_PLAYER_STATS='T' where MATCH_ID=?", {Match});
    // Runs with the match marked as played and included in the player statistics by the update
    // above.
    for (int r = 0; r < 5; ++r) {
        SCOPED_TRACE(r);
        const QVariant player = scalar("select PLAYER_ID from PLAYERINNINGS where MATCH_ID=? and INNINGS_NUM=1 and "
                                       "RUNS_SCORED=?",
                                       {Match, 10 * r + 1});
        // Most wickets first, then fewest runs; the "D" row gives "3/41". For a player with no
        // BOWLED row the select finds nothing, and the result reads as an empty string.
        const QVariant best = scalar("select first 1 Wkts||'/'||Runs_Conceded from LINEUPTEMPPROCCRICKET(?, ?, ?) "
                                     "where Bowled='T' order by Wkts desc, Runs_Conceded",
                                     {player, Team1, Comp});
        const QString expected = QString(cases[r].bowled) == "T"
                                     ? QStringLiteral("%1/%2").arg(cases[r].wkts).arg(cases[r].runs)
                                     : QString();
        EXPECT_EQ(best.toString(), expected);
    }
    EXPECT_EQ(count("select count(*) from SEASONSTATS where COMPID=? and NEEDSREBUILD='T'", {Comp}), 5);

    // "Add 1st Innings Players" gives the missing second-innings rows only.
    exec("delete from PLAYERINNINGS where MATCH_ID=? and PLAYER_ID=? and INNINGS_NUM=2", {Match, first});
    // Four second-innings rows are left after the delete, so 5 means that one was added and no
    // other player got a second.
    form.AddFirstInningsPlayers(1);
    EXPECT_EQ(form.playerInningsData(1, 2).recordCount(), 5);
}

TEST_F(CricketFormTest, ClearBowlerEmptiesTheCurrentRowsBowler)
{
    TCricketResultsForm form(conn(), Match);
    addPlayers(form, 1, 1);
    addPlayers(form, 2, 1);
    // Written behind the form's back to both innings. Bowler and assistor get the same id, so
    // clearing the wrong column, or both, would be noticed.
    exec("update PLAYERINNINGS set BOWLER_ID=?, ASSISTOR_ID=? where MATCH_ID=? and TEAM_ID=?",
         {Team2 * 100 + 1, Team2 * 100 + 1, Match, Team1});
    // Makes the form read the rows again; its grids know nothing of the update above.
    form.UpdatePlayers();
    QTableView *grid = form.playerInningsGrid(1, 1);
    QAction *clear = nullptr;
    // The action is found by its full text, the & of its shortcut key included, so a changed
    // caption makes the ASSERT below fail.
    for (QAction *a : grid->actions())
        if (a->text() == "Clear &Bowler")
            clear = a;
    ASSERT_TRUE(clear);
    clear->trigger();
    EXPECT_TRUE(scalar("select BOWLER_ID from PLAYERINNINGS where MATCH_ID=? and TEAM_ID=? and INNINGS_NUM=1",
                       {Match, Team1}).isNull());
    EXPECT_EQ(count("select ASSISTOR_ID from PLAYERINNINGS where MATCH_ID=? and TEAM_ID=? and INNINGS_NUM=1",
                    {Match, Team1}),
              Team2 * 100 + 1);
}

TEST_F(CricketFormTest, DaysShowTheirDateBoxesAndTossNamesTheTeam)
{
    TCricketResultsForm form(conn(), Match);
    struct Case { int days; bool day2, day4; };
    // 0 days shows the second date but not the fourth, as 2 does. Going from 4 down to 1 also
    // checks that boxes already shown are hidden again.
    for (const Case &c : {Case{2, true, false}, Case{0, true, false}, Case{4, true, true}, Case{1, false, false}}) {
        form.matchData().setValue("NUMBER_OF_DAYS", c.days);
        EXPECT_EQ(!form.matchFields().editor("DATE2")->isHidden(), c.day2) << c.days;
        EXPECT_EQ(!form.matchFields().editor("DATE4")->isHidden(), c.day4) << c.days;
    }
    QCheckBox *toss = nullptr;
    for (QCheckBox *b : form.findChildren<QCheckBox *>())
        if (b->text() == "Won Toss?")
            toss = b;
    ASSERT_TRUE(toss);
    toss->setChecked(true);
    EXPECT_EQ(form.matchData().value("TOSS").toInt(), Team1);
    // Clearing the box does not leave the toss open: it names the other team.
    toss->setChecked(false);
    EXPECT_EQ(form.matchData().value("TOSS").toInt(), Team2);
}

TEST_F(CricketFormTest, RunsBoxWithoutANumberStopsTheSave)
{
    TCricketResultsForm form(conn(), Match);
    enterWin(form);
    const QStringList before = snapshot();
    // The text must go into the box itself, as the data set would not carry letters. The cast
    // gives null if the editor is no line edit.
    auto *runs = qobject_cast<QLineEdit *>(form.inningsFields(2, 2).editor("SCORE"));
    ASSERT_TRUE(runs);
    // It starts with digits on purpose: a lenient reading would save 12.
    runs->setText("12a");
    script.answer(ui::Button::Ok);
    form.Save();
    EXPECT_NE(form.result(), QDialog::Accepted);
    // One message and no more, so the save stopped at the box and went no further.
    ASSERT_EQ(script.asked().size(), 1);
    EXPECT_TRUE(script.asked()[0].text.startsWith("Runs")) << script.asked()[0].text.toStdString();
    EXPECT_EQ(snapshot(), before);
    EXPECT_EQ(runs->text(), "12a");
}

TEST_F(CricketFormTest, ShowAlternateIdBoxesFollowEachOtherAndSwapTheIdColumnOfEveryInningsGrid)
{
    // Done before the form opens, and built from the player's id so that the expected text of a
    // row can be worked out from its PLAYER_ID.
    exec("update PLAYRAW set ALTERNATE_ID='ALT-'||PLAYER_ID");
    TCricketResultsForm form(conn(), Match);
    addPlayers(form, 1, 2);
    ASSERT_NE(form.ShowAlternateID[0], nullptr);
    ASSERT_NE(form.ShowAlternateID[1], nullptr);
    EXPECT_EQ(form.ShowAlternateID[0]->text(), "Show Alternate ID");
    QTableView *grid = form.playerInningsGrid(1, 1);
    // Takes the logical column, which stays the same when columns are moved or hidden.
    const auto header = [grid](int column) {
        return grid->model()->headerData(column, Qt::Horizontal).toString().toStdString();
    };
    EXPECT_EQ(header(TCricketResultsForm::IdColumn), "ID No");
    EXPECT_EQ(header(TCricketResultsForm::AltIdColumn), "ALT ID");
    // The id column shown second, the member number at first.
    const auto shownSecond = [grid] { return grid->horizontalHeader()->logicalIndex(1); };
    // Walks the columns in the order seen, from the second on, and skips hidden ones.
    // shownSecond() does not skip them, so it would not do after the swap, when the member number
    // may still hold its place while hidden. -1 means that no visible column is left.
    const auto firstVisibleAfterName = [grid] {
        for (int v = 1; v < grid->horizontalHeader()->count(); ++v)
            if (!grid->isColumnHidden(grid->horizontalHeader()->logicalIndex(v)))
                return grid->horizontalHeader()->logicalIndex(v);
        return -1;
    };
    EXPECT_EQ(shownSecond(), TCricketResultsForm::IdColumn);
    EXPECT_EQ(firstVisibleAfterName(), TCricketResultsForm::IdColumn);

    // Ticking the second team's box ticks the first and every grid shows the alternate id in its place.
    form.ShowAlternateID[1]->click();
    EXPECT_TRUE(form.ShowAlternateID[0]->isChecked());
    for (int team : {1, 2})
        for (int innings : {1, 2}) {
            // Marks a failure with both numbers: 21 is team 2, innings 1.
            SCOPED_TRACE(team * 10 + innings);
            QTableView *g = form.playerInningsGrid(team, innings);
            EXPECT_TRUE(g->isColumnHidden(TCricketResultsForm::IdColumn));
            EXPECT_FALSE(g->isColumnHidden(TCricketResultsForm::AltIdColumn));
        }
    EXPECT_EQ(firstVisibleAfterName(), TCricketResultsForm::AltIdColumn);
    ASSERT_EQ(grid->model()->rowCount(), 2);
    db::DataSet &rows = form.playerInningsData(1, 1);
    for (int r = 0; r < 2; ++r) {
        // Brings the data set to the record of grid row r, as records count from 1 and model rows
        // from 0.
        rows.setRecNo(r + 1);
        EXPECT_EQ(grid->model()->index(r, TCricketResultsForm::AltIdColumn).data().toString(),
                  "ALT-" + rows.value("PLAYER_ID").toString());
    }

    // Unticking the first team's box turns both back.
    form.ShowAlternateID[0]->click();
    // The link works both ways: before, the second box drove the first.
    EXPECT_FALSE(form.ShowAlternateID[1]->isChecked());
    EXPECT_FALSE(grid->isColumnHidden(TCricketResultsForm::IdColumn));
    EXPECT_TRUE(grid->isColumnHidden(TCricketResultsForm::AltIdColumn));
}
