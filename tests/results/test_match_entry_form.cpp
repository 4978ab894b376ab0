// The full match entry window offscreen: what the opening shows by sport,
// the save through the window, its failure, the undo, and the grids.
#include "MatchFixture.h"
#include "TestResultWindows.h"

#include <core/GlobalState.h>
#include <import/TavrixGame.h>
#include <results/MatchSave.h>
#include <results/forms/GeneralResultsForm.h>

#include <QApplication>
#include <QLineEdit>
#include <QScrollBar>
#include <QTableWidget>
#include <QTest>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>

using namespace pennant;
using namespace pennant::results;
using pennant::testing::MatchTest;

namespace {

// Common base for the window tests. The connection, the match and team ids, the scripted message
// answers and the database snapshots come from the MatchTest fixture; what is added here is the
// way a form is opened and a visibility check that works without a window on screen.
class MatchFormTest : public MatchTest
{
protected:
    // MatchID and CompetitorKind have to be set before FormShow, which does the opening. The form
    // is not put on screen here, so a test that needs layout, focus or real visibility calls
    // show() itself. The caller owns the form, and letting it go before opening another makes the
    // second one start from what the database holds.
    std::unique_ptr<TGeneralResultsForm> open(int matchId = Match, int kind = 1)
    {
        auto form = std::make_unique<TGeneralResultsForm>(conn());
        form->MatchID = matchId;
        form->CompetitorKind = kind;
        form->FormShow();
        return form;
    }
    // isHidden() is asked instead of isVisible() because the window itself is not shown in most
    // uses, and isVisible() would then be false for its children too. A null widget counts as not
    // shown, so an expectation of false also holds when the editor does not exist.
    static bool shown(QWidget *w) { return w && !w->isHidden(); }
};

} // namespace

TEST_F(MatchFormTest, OpeningShowsWhatEachSportScores)
{
    // One competition setup and what the opened window must show for it. compUpdate is the SET
    // part of an SQL update, pasted into the statement as text.
    struct Case
    {
        const char *name;
        const char *compUpdate;
        std::function<void(TGeneralResultsForm &)> check;
    } cases[] = {
        {"football", "SPORT_ID=1, USESUPERGOALS='F'",
         [](TGeneralResultsForm &f) {
             // Plain football has the STAT7 editor but not STAT16, which comes only with
             // USESUPERGOALS='T' as the next case proves.
             EXPECT_TRUE(shown(f.scoreEditor(1, "STAT7")));
             EXPECT_FALSE(shown(f.scoreEditor(1, "STAT16")));
             EXPECT_TRUE(f.pageVisible(TGeneralResultsForm::MatchPage));
             EXPECT_FALSE(f.pageVisible(TGeneralResultsForm::BowlsPage));
         }},
        {"football with super goals", "SPORT_ID=1, USESUPERGOALS='T'",
         [](TGeneralResultsForm &f) {
             EXPECT_TRUE(shown(f.scoreEditor(2, "STAT16")));
             // Each team statistics grid says whose it is.
             EXPECT_EQ(f.teamStatsLabel(1)->text(), "Side 801");
             EXPECT_EQ(f.teamStatsLabel(2)->text(), "Side 802");
         }},
        {"soccer", "SPORT_ID=10",
         [](TGeneralResultsForm &f) {
             EXPECT_EQ(f.scoreLabel(1, "STAT1")->text(), "1st Half");
             EXPECT_EQ(f.scoreLabel(1, "TEAM_1_SCORE")->text(), "Final");
             EXPECT_EQ(f.scoreLabel(2, "TEAM_2_SCORE")->text(), "Final");
         }},
        {"volleyball best of three", "SPORT_ID=11, SETSPERMATCH=3",
         [](TGeneralResultsForm &f) {
             // With SETSPERMATCH=3 the third set's editor is the last one shown: STAT3 is there,
             // STAT4 and STAT5 are hidden. Both sides of that limit are checked, so an error of
             // one set either way fails.
             EXPECT_TRUE(shown(f.scoreEditor(1, "STAT3")));
             EXPECT_FALSE(shown(f.scoreEditor(1, "STAT4")));
             EXPECT_FALSE(shown(f.scoreEditor(2, "STAT5")));
         }},
        {"bowls by sets", "SPORT_ID=3, SCORESTYLE='S'",
         [](TGeneralResultsForm &f) {
             EXPECT_FALSE(f.pageVisible(TGeneralResultsForm::MatchPage));
             EXPECT_TRUE(f.pageVisible(TGeneralResultsForm::BowlsPage));
             EXPECT_TRUE(f.pageVisible(TGeneralResultsForm::TeamsPage));
             EXPECT_TRUE(shown(f.bowlsSetGroup(1)));
             EXPECT_FALSE(shown(f.bowlsRinkGroup(1)));
             // The match page is hidden for bowls, so the window has to open on the bowls page and
             // not on a page nobody can see.
             EXPECT_EQ(f.pages()->currentIndex(), TGeneralResultsForm::BowlsPage);
         }},
        {"bowls by rinks", "SPORT_ID=3, SCORESTYLE='R'",
         [](TGeneralResultsForm &f) {
             EXPECT_TRUE(f.pageVisible(TGeneralResultsForm::BowlsPage));
             EXPECT_FALSE(f.pageVisible(TGeneralResultsForm::TeamsPage));
             EXPECT_FALSE(shown(f.bowlsSetGroup(2)));
             EXPECT_TRUE(shown(f.bowlsRinkGroup(2)));
         }},
        {"no results", "SPORT_ID=1, HASRESULTS='F'",
         [](TGeneralResultsForm &f) {
             // Without results there is neither a match page nor a teams page, so the window must
             // open on the first side's players.
             EXPECT_EQ(f.pages()->currentIndex(), TGeneralResultsForm::Players1Page);
             EXPECT_FALSE(f.pageVisible(TGeneralResultsForm::MatchPage));
             EXPECT_FALSE(f.pageVisible(TGeneralResultsForm::TeamsPage));
         }},
        {"not a finals match", "SPORT_ID=1",
         [](TGeneralResultsForm &f) {
             EXPECT_EQ(f.matchTypeLabel()->text(), "Match Type (Optional)");
             EXPECT_TRUE(f.VotesAllowed);
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // All cases share one competition row, so the columns a former case may have changed are
        // put back first; otherwise the super goals of the second case would still be on in later
        // ones. SPORT_ID is not reset because each case sets it.
        exec("update COMP set USESUPERGOALS='F', HASRESULTS='T', SCORESTYLE=null, SETSPERMATCH=3 where COMP_ID=?",
             {Comp});
        // Column names cannot be bound as parameters, so the case's assignments are put into the
        // text while the id stays bound.
        exec(QString("update COMP set %1 where COMP_ID=?").arg(c.compUpdate), {Comp});
        // Opened only after the update, since the form takes the competition's settings when it
        // opens. It is destroyed at the end of each round of the loop.
        auto form = open();
        c.check(*form);
    }
}

// Sides with long names: every shown tab lies inside the bar, and the bar
// inside its page control, before and after a side's tab or Votes is
// chosen, so each can be clicked.
TEST_F(MatchFormTest, EveryTabStaysWithinTheBarWhicheverIsChosen)
{
    // The team id at the end keeps the long names different from each other.
    exec("update TEAMS set NAME = 'Westfield Amateur Basketball Under 18s ' || TEAM_ID");
    // Each position of the level string is one right and 'T' grants it. The Votes page depends on
    // the voting right, so without this its tab could be missing from the check.
    UserRights().LoadFromLevelStr(QString(LevelStrLength, 'T'));
    auto form = open();
    form->resize(1300, 700);
    // The tab rectangles mean something only after a real layout, so this test shows the window at
    // a fixed size instead of just opening it.
    form->show();
    QTabBar *bar = form->pages()->tabBar();
    for (int chosen : {int(TGeneralResultsForm::Players1Page), int(TGeneralResultsForm::Players2Page),
                       int(TGeneralResultsForm::VotesPage), int(TGeneralResultsForm::MatchPage)}) {
        SCOPED_TRACE(chosen);
        form->pages()->setCurrentIndex(chosen);
        // Choosing a page can change the bar's layout, and that work is done in the event loop;
        // measuring before it has run would read the old positions.
        QApplication::processEvents();
        EXPECT_LE(bar->geometry().right(), form->pages()->width());
        // Hidden pages keep their place in the bar, so the index still matches the page number and
        // they are skipped, not absent.
        for (int i = 0; i < bar->count(); ++i) {
            if (!bar->isTabVisible(i))
                continue;
            const QRect r = bar->tabRect(i);
            EXPECT_TRUE(bar->rect().contains(r)) << i << " " << bar->tabText(i).toStdString();
            // A tab that lies inside the bar could still be covered or displaced, so the bar is
            // also asked which tab a click at its centre would hit.
            EXPECT_EQ(bar->tabAt(r.center()), i) << i;
        }
    }
}

// Members play each other here instead of teams: kind 2 with COMPETITORTYPE=2, and the match's
// sides hold player ids, built as the team id times 100 plus a number.
TEST_F(MatchFormTest, AMemberKnockoutStopsAtTheGameEntryAndVotesNeedTheirRight)
{
    exec("update COMP set COMPETITORTYPE=2 where COMP_ID=?", {Comp});
    exec("update MATCHES set TEAM_1=?, TEAM_2=? where MATCH_ID=?", {Team1 * 100 + 1, Team2 * 100 + 1, Match});
    QString level(LevelStrLength, 'T');
    // RightPosition counts from 1 and QString indexes from 0, hence the minus one. Only the voting
    // right is taken away, so the missing Votes page can have no other cause among the rights.
    level[RightPosition(raVoting) - 1] = 'F';
    UserRights().LoadFromLevelStr(level);
    auto form = open(Match, 2);
    EXPECT_TRUE(form->SingleGameEntry);
    EXPECT_FALSE(form->VotesAllowed);
    EXPECT_FALSE(form->pageVisible(TGeneralResultsForm::VotesPage));
    // The side's name must now be the member's surname, which shows that the id was looked up
    // among the players and not among the teams.
    EXPECT_EQ(form->matchData().value("TEAM1NAME").toString(), QString("Sur%1").arg(Team1 * 100 + 1));
}

TEST_F(MatchFormTest, AKnockoutResultSavedThroughTheWindowComesBack)
{
    {
        // The inner block destroys this form before the second one opens, so what is checked
        // further down has come back from the database and not from memory.
        auto form = open();
        form->teamStats(1).setValue("STAT7", 10);
        form->teamStats(1).setValue("STAT8", 12);
        form->teamStats(2).setValue("STAT7", 5);
        form->teamStats(2).setValue("STAT8", 4);
        // The score follows the statistics at once, without a post: 10 * 6 + 12 = 72 against 5 * 6
        // + 4 = 34. The higher score then also sets the result choice to side 1.
        EXPECT_EQ(form->matchData().value("TEAM_1_SCORE").toInt(), 72);
        EXPECT_EQ(form->matchData().value("TEAM_2_SCORE").toInt(), 34);
        EXPECT_EQ(form->resultChoice(), MatchChoice::Team1);
        form->matchData().setValue("WEATHER", "Fine");
        // The row goes straight into the line-up's data set, so the match, player and team ids
        // have to be filled in by hand before the post.
        db::DataSet &lineup = form->lineup(1);
        lineup.append();
        lineup.setValue("MATCHID", Match);
        lineup.setValue("PLAYERID", Team1 * 100 + 2);
        lineup.setValue("TEAMID", Team1);
        lineup.setValue("STAT1", 3);
        lineup.post();
        // When the save fails, the last message the window gave is printed as the reason. The list
        // may be empty, and last() must not be called on an empty list.
        ASSERT_TRUE(form->Save()) << (script.asked().isEmpty() ? "" : script.asked().last().text.toStdString());
        EXPECT_EQ(form->result(), TGeneralResultsForm::mrOk);
        EXPECT_TRUE(MatchResultChanged());
    }
    // A knockout winner moves on: the save has to put the winning team into the first side of the
    // final.
    EXPECT_EQ(count("select TEAM_1 from MATCHES where MATCH_ID=?", {Final}), Team1);
    EXPECT_EQ(scalar("select TEAM_1_LADDER_PTS from MATCHES where MATCH_ID=?", {Match}).toDouble(), 4.0);
    EXPECT_EQ(scalar("select ALLOCATED from MATCHES where MATCH_ID=?", {Match}).toString(), "T");

    auto again = open();
    EXPECT_TRUE(again->WasPlayed);
    EXPECT_EQ(again->resultChoice(), MatchChoice::Team1);
    EXPECT_EQ(again->matchData().value("TEAM_1_SCORE").toInt(), 72);
    EXPECT_EQ(again->matchData().value("WINNER").toInt(), Team1);
    EXPECT_EQ(again->matchData().value("WEATHER").toString(), "Fine");
    EXPECT_EQ(again->teamStats(1).value("STAT7").toInt(), 10);
    EXPECT_EQ(again->teamStats(2).value("STAT8").toInt(), 4);
    // This stops the test when the row count is wrong, because the next line reads the data set's
    // current row and needs one to be there.
    ASSERT_EQ(again->lineup(1).recordCount(), 1);
    EXPECT_EQ(again->lineup(1).value("STAT1").toInt(), 3);
}

// A result saved through the window counts on the ladder wherever the window
// was opened from, as quick entry's do: the last played round follows, and a
// round the result completes has its ladder rows (a knockout keeps none).
TEST_F(MatchFormTest, ASavedResultCountsOnTheLadderAtOnce)
{
    // Both competition styles save the same result, 60 to 12, and differ only in whether ladder
    // rows must follow.
    const struct {
        int compStyle;
        int ladderRows;        // of round 1, for the two sides
        double winnerPoints;   // on the ladder
    } cases[] = {
        {1, 2, 4.0},  // a normal season: both sides, the winner with the win's points
        {2, 0, 0.0},  // a knockout: no ladder
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.compStyle);
        // The first case leaves the match played, so the result is cleared and the second case
        // again saves a new one.
        exec("update MATCHES set PLAYED='F', WINNER=null, TEAM_1_SCORE=null, TEAM_2_SCORE=null where MATCH_ID=?",
             {Match});
        // LAST_ROUND_PLAYED starts at 0, so the 1 expected after the save can only come from the
        // save itself. LADDER_ID=2 goes with the LADDERS2 table that is emptied and read here.
        exec("update COMP set COMPSTYLE=?, LAST_ROUND_PLAYED=0, LADDER_ID=2 where COMP_ID=?", {c.compStyle, Comp});
        exec("delete from LADDERS2 where COMPID=?", {Comp});
        {
            auto form = open();
            form->teamStats(1).setValue("STAT7", 10);
            form->teamStats(2).setValue("STAT7", 2);
            ASSERT_TRUE(form->Save()) << (script.asked().isEmpty() ? "" : script.asked().last().text.toStdString());
        }
        // The last played round moves on in the knockout too, although it gets no ladder rows.
        EXPECT_EQ(count("select LAST_ROUND_PLAYED from COMP where COMP_ID=?", {Comp}), 1);
        EXPECT_EQ(count("select count(*) from LADDERS2 where COMPID=? and ROUNDNO=1 and TEAMID in (?, ?)",
                        {Comp, Team1, Team2}),
                  c.ladderRows);
        // The knockout case has no rows to read, so the points and the won and lost counts are
        // checked only where rows are expected.
        if (c.ladderRows > 0) {
            EXPECT_EQ(scalar("select POINTS from LADDERS2 where COMPID=? and ROUNDNO=1 and TEAMID=?", {Comp, Team1})
                          .toDouble(),
                      c.winnerPoints);
            EXPECT_EQ(count("select WON from LADDERS2 where COMPID=? and ROUNDNO=1 and TEAMID=?", {Comp, Team1}), 1);
            EXPECT_EQ(count("select LOST from LADDERS2 where COMPID=? and ROUNDNO=1 and TEAMID=?", {Comp, Team2}), 1);
        }
    }
}

// In the federation's edition a saved result goes through the federation's
// points check; its problems are shown and the entry offered again.
TEST_F(MatchFormTest, TheFederationEditionShowsThePointsCheckAfterTheSave)
{
    // Declared outside the block that holds the form, so the check it supplies is still there for
    // as long as the form can call it.
    TestResultWindows windows;
    // The real points check is plugged in, so the message comes from the stored match. Its return
    // value is dropped because the findings arrive through errors and warnings.
    windows.federationCheck = [this](int matchId, QString &errors, QString &warnings) {
        (void)import::ValidateTavrixGame(conn(), matchId, errors, warnings, import::TavrixPoints);
    };
    // The edition is chosen by a global, which would carry over into other tests if it were not
    // cleared below. The block uses EXPECT and not ASSERT, so the clearing is reached even when an
    // expectation fails.
    Globals().ClientID = "0003";
    {
        auto form = open();
        form->teamStats(1).setValue("STAT7", 10);
        form->teamStats(2).setValue("STAT7", 2);
        // The answer is queued before the save because the question comes up while Save is
        // running. Answering No declines to go back to the entry; the save has been made by then,
        // so Save still returns true and the match stays played.
        script.answer(ui::Button::No, "The following problems have been found with this game :");
        EXPECT_TRUE(form->Save());
    }
    Globals().ClientID.clear();
    // An answer still pending would mean that the question was never put.
    EXPECT_EQ(script.pending(), 0);
    bool told = false;
    for (const auto &q : script.asked())
        told = told || q.text.contains("does not equal the total");
    EXPECT_TRUE(told);
    EXPECT_EQ(scalar("select PLAYED from MATCHES where MATCH_ID=?", {Match}).toString(), "T");
}

TEST_F(MatchFormTest, AFailingSaveKeepsTheDatabaseAndTheWindowOpen)
{
    breakLadderStep();
    // Taken after the ladder step is broken, so that change is part of both snapshots and only
    // what the save leaves behind can make them differ.
    const QStringList before = snapshot();
    auto form = open();
    form->teamStats(1).setValue("STAT7", 10);
    form->teamStats(2).setValue("STAT7", 2);
    script.answer(ui::Button::Ok);
    EXPECT_FALSE(form->Save());
    EXPECT_NE(form->result(), TGeneralResultsForm::mrOk);
    ASSERT_FALSE(script.asked().isEmpty());
    EXPECT_TRUE(script.asked().last().text.contains("ladder points refused"));
    // The save must be all or nothing: whatever was written before the ladder step failed has to
    // be gone again.
    EXPECT_EQ(snapshot(), before);
    // What was typed is still there for another try.
    EXPECT_EQ(form->teamStats(1).value("STAT7").toInt(), 10);
    // 10 * 6 = 60, so the score worked out from the typed statistics has survived the failure as
    // well.
    EXPECT_EQ(form->matchData().value("TEAM_1_SCORE").toInt(), 60);
}

// Cancel on an unplayed match asks whether to undo it, also when nothing was
// stored for it yet; and what was typed is never thrown away by Escape, the
// close box or Cancel without a question naming it, whose Cancel keeps the
// window with what was typed.
TEST_F(MatchFormTest, CancelNeverDropsTypedWorkWithoutAskingAndAsksToUndoAnUnplayedMatch)
{
    exec("update MATCHES set PLAYED='F' where MATCH_ID=?", {Match});
    // Table names cannot be bound, so they are put into the text from this fixed list. VOTES is
    // cleared separately because its key column is spelled MATCH_ID.
    for (const char *table : {"GAMEPLAYERS", "TEAMSTAT", "GAMEOFFICIALS", "GAMEPLAYERROLES"})
        exec(QStringLiteral("delete from %1 where MATCHID=?").arg(QLatin1String(table)), {Match});
    exec("delete from VOTES where MATCH_ID=?", {Match});
    {
        auto form = open();
        ASSERT_FALSE(form->WasPlayed);
        // Clearing first makes the count of asked questions below cover only what CancelEntry
        // asks.
        script.clear();
        script.answer(ui::Button::No, "undo this match now");
        form->CancelEntry();
        EXPECT_EQ(script.pending(), 0);
        // With nothing typed, the undo question is the only one; a second would mean the window
        // takes its own opening for typed work.
        EXPECT_EQ(script.asked().size(), 1);
        EXPECT_EQ(form->result(), TGeneralResultsForm::mrCancel);
    }
    auto form = open();
    form->show();
    form->pages()->setCurrentIndex(TGeneralResultsForm::Players1Page);
    // Unsaved work is made in two places, the first side's line-up and the second side's
    // statistics, so that the question has to name both.
    form->AddRegisteredPlayer(1, {0, 1});
    ASSERT_EQ(form->lineup(1).recordCount(), 2);
    form->teamStats(2).setValue("STAT7", 4);
    const QString lineupLine =
        "the line-up and player statistics of " + form->matchData().value("TEAM1NAME").toString();
    const QString statsLine = "the team statistics of " + form->matchData().value("TEAM2NAME").toString();
    // The three ways out are tried on the same form. That works only because answering Cancel
    // leaves the window open and its data untouched, which is checked at the end of each pass.
    for (const char *how : {"Escape", "close box", "Cancel"}) {
        script.clear();
        script.answer(ui::Button::Cancel, lineupLine);
        if (QLatin1String(how) == QLatin1String("Escape"))
            QTest::keyClick(form.get(), Qt::Key_Escape);
        else if (QLatin1String(how) == QLatin1String("close box"))
            form->close();
        else
            form->CancelEntry();
        EXPECT_EQ(script.pending(), 0) << how;
        ASSERT_EQ(script.asked().size(), 1) << how;
        EXPECT_TRUE(script.asked()[0].text.contains(statsLine)) << script.asked()[0].text.toStdString();
        EXPECT_TRUE(form->isVisible()) << how;
        EXPECT_EQ(form->lineup(1).recordCount(), 2) << how;
        EXPECT_EQ(form->teamStats(2).value("STAT7").toInt(), 4) << how;
    }
    // Losing it, then not undoing: closed with Cancel, nothing stored.
    script.clear();
    // The answers are used in the order in which the questions come: No to keeping the typed work,
    // then No to undoing the match.
    script.answer(ui::Button::No, lineupLine).answer(ui::Button::No, "undo this match now");
    QTest::keyClick(form.get(), Qt::Key_Escape);
    EXPECT_EQ(script.pending(), 0);
    EXPECT_FALSE(form->isVisible());
    EXPECT_EQ(form->result(), TGeneralResultsForm::mrCancel);
    // The two added players lived only in the form's data set, so losing them must leave no rows
    // in the table.
    EXPECT_EQ(count("select count(*) from GAMEPLAYERS where MATCHID=?", {Match}), 0);
}

TEST_F(MatchFormTest, ReadOnlyCannotSaveOrUndoAndResultsEntryCan)
{
    // The shipped levels read from the database: "Read Only" has no edit right,
    // "Results Entry" has it (and neither add nor delete).
    UserRights().SetLevel(5);
    ASSERT_TRUE(UserRights().LoadFromLevel(conn()));
    const QStringList before = snapshot();
    {
        auto form = open();
        form->teamStats(1).setValue("STAT7", 10);
        form->teamStats(2).setValue("STAT7", 2);
        script.clear();
        EXPECT_FALSE(form->Save());
        // Exactly one message: the refusal has to come before the other questions a save or an
        // undo may ask.
        ASSERT_EQ(script.asked().size(), 1);
        EXPECT_EQ(script.asked().first().text, "You do not have access rights to edit data");
        script.clear();
        form->Undo(true);
        ASSERT_EQ(script.asked().size(), 1);
        EXPECT_EQ(script.asked().first().text, "You do not have access rights to edit data");
        // Compared after both attempts, so neither the refused save nor the refused undo may have
        // written anything.
        EXPECT_EQ(snapshot(), before);
    }
    UserRights().SetLevel(4);
    ASSERT_TRUE(UserRights().LoadFromLevel(conn()));
    auto form = open();
    form->teamStats(1).setValue("STAT7", 10);
    form->teamStats(2).setValue("STAT7", 2);
    script.clear();
    ASSERT_TRUE(form->Save()) << (script.asked().isEmpty() ? "" : script.asked().last().text.toStdString());
    EXPECT_EQ(scalar("select PLAYED from MATCHES where MATCH_ID=?", {Match}).toString(), "T");
    auto again = open();
    // Undo(true) gets by without a queued answer, unlike the plain Undo() further down, which is
    // given a Yes.
    again->Undo(true);
    EXPECT_EQ(scalar("select PLAYED from MATCHES where MATCH_ID=?", {Match}).toString(), "F");
}

TEST_F(MatchFormTest, EmptyScoresSaveAnUnplayedMatchAndAFutureDateAsksFirst)
{
    // Tomorrow is worked out from the current date, so the match lies in the future whenever the
    // test runs.
    exec("update MATCHES set MATCH_DATE=? where MATCH_ID=?", {QDate::currentDate().addDays(1), Match});
    auto form = open();
    script.answer(ui::Button::No);
    // No at the date question stops the save before anything is stored; the same form is then
    // saved again with Yes.
    EXPECT_FALSE(form->Save());
    EXPECT_EQ(scalar("select PLAYED from MATCHES where MATCH_ID=?", {Match}).toString(), "F");
    script.answer(ui::Button::Yes);
    // A save without scores still succeeds, but the match keeps PLAYED='F' and a null winner,
    // unlike a draw, whose winner reads as 0 in the washout and forfeit tests.
    ASSERT_TRUE(form->Save());
    EXPECT_TRUE(scalar("select WINNER from MATCHES where MATCH_ID=?", {Match}).isNull());
    EXPECT_EQ(scalar("select PLAYED from MATCHES where MATCH_ID=?", {Match}).toString(), "F");
    // The save says why no result was kept.
    ASSERT_FALSE(script.asked().isEmpty());
    EXPECT_TRUE(script.asked().last().text.startsWith("No scores have been entered for this match"))
        << script.asked().last().text.toStdString();
}

TEST_F(MatchFormTest, AWashoutTakesTheConfiguredResult)
{
    exec("update IDCTRL set WASHOUT_RESULT=2, HOME_TEAM_SCORE='0', AWAY_TEAM_SCORE='0'");
    auto form = open();
    // Side 1 is chosen first so that the change to a draw can be seen; WASHOUT_RESULT=2 is the
    // setting that asks for the draw.
    form->setResultChoice(MatchChoice::Team1);
    // A real click runs the window's own handling of the box, which sets both the WASHOUT field
    // and the result.
    form->washoutBox()->click();
    EXPECT_EQ(form->resultChoice(), MatchChoice::Draw);
    EXPECT_EQ(form->matchData().value("WASHOUT").toString(), "T");
    ASSERT_TRUE(form->Save());
    EXPECT_EQ(count("select WINNER from MATCHES where MATCH_ID=?", {Match}), 0);
    EXPECT_EQ(scalar("select WASHOUT||PLAYED from MATCHES where MATCH_ID=?", {Match}).toString(), "TT");
}

TEST_F(MatchFormTest, UndoFromTheWindowEmptiesTheNextSide)
{
    {
        auto form = open();
        // 3 * 6 = 18 beats 1 * 6 = 6, so side 1 goes into the final and there is something for the
        // undo to take back.
        form->teamStats(1).setValue("STAT7", 3);
        form->teamStats(2).setValue("STAT7", 1);
        ASSERT_TRUE(form->Save());
    }
    ASSERT_EQ(count("select TEAM_1 from MATCHES where MATCH_ID=?", {Final}), Team1);
    auto form = open();
    script.answer(ui::Button::Yes);
    form->Undo();
    // An undo closes with its own result, mrAbort, so a caller can tell it from a save (mrOk) and
    // from leaving (mrCancel).
    EXPECT_EQ(form->result(), TGeneralResultsForm::mrAbort);
    EXPECT_EQ(count("select TEAM_1 from MATCHES where MATCH_ID=?", {Final}), 0);
    // The undo reaches beyond the match row: the finishing positions in the tournament have to be
    // cleared for the whole competition.
    EXPECT_EQ(count("select count(*) from COMPETITORS where COMPID=? and TOURNFINPOS<>0", {Comp}), 0);
    EXPECT_EQ(scalar("select PLAYED from MATCHES where MATCH_ID=?", {Match}).toString(), "F");
}

// Adds a way to choose which statistics a competition keeps, so that a test decides which columns
// its grids have.
class GridFormTest : public MatchFormTest
{
protected:
    // Defines a statistic and switches it on for the competition, which takes a row in each of two
    // tables. Code type -4 makes a line-up column and -5 a team statistics column, statId n stands
    // for the field STATn, and uniqueId doubles as the code id. The sport is read from the
    // competition, so a test that changes SPORT_ID must do so before calling this.
    void stat(int uniqueId, int codeType, int statId, const char *abbrev, bool calc, const char *formula, int order)
    {
        exec("insert into STATCODES (UNIQUEID, CODETYPE, CODEID, SPORTID, STATID, NAME, ABBREV, EVALUATION,"
             " SEASONSTATSQL) values (?, ?, ?, (select SPORT_ID from COMP where COMP_ID=?), ?, ?, ?, 'S', ?)",
             {uniqueId, codeType, uniqueId, Comp, statId, QString(abbrev) + " name", abbrev, formula});
        exec("insert into ACTIVESTATS (COMPID, CODETYPE, UNIQUEID, CODEID, DISPLAYORDER, CALC) values (?, ?, ?, ?,"
             " ?, ?)",
             {Comp, codeType, uniqueId, uniqueId, order, calc ? "T" : "F"});
    }
};

TEST_F(GridFormTest, GridsFollowTheActiveStatisticsAndWorkOutHiddenColumns)
{
    // The competition's own statistics are removed first, so the columns counted below are only
    // the ones made here.
    exec("delete from ACTIVESTATS where COMPID=?", {Comp});
    stat(990101, -4, 1, "G", false, "", 1);
    stat(990102, -4, 77, "ZZ", false, "", 2);     // no such field: no column
    stat(990103, -4, 9, "PTS", true, "STAT1*6", 3);
    stat(990111, -5, 7, "G", false, "", 1);
    // The "O:" formula takes the field from the opposing side, so side 1's STAT22 comes from side
    // 2's STAT7.
    stat(990112, -5, 22, "GA", true, "O:STAT7", 2);
    auto form = open();
    // Two of the three line-up statistics become columns: number 77 has no field and the code type
    // -5 rows belong to the team grid.
    ASSERT_EQ(form->lineupColumns().size(), 2);
    QTableView *grid = form->lineupGrid(1);
    auto *model = grid->model();
    int pts = -1;
    // The column is found by the field name kept in the header's user role, since its position
    // depends on the other columns.
    for (int c = 0; c < model->columnCount(); ++c)
        if (model->headerData(c, Qt::Horizontal, Qt::UserRole).toString().toUpper() == "STAT9")
            pts = c;
    ASSERT_GE(pts, 0);
    EXPECT_FALSE(grid->isColumnHidden(pts));  // "Show Calculated Fields" is on when the window opens
    form->setShowCalculatedFields(false);
    EXPECT_TRUE(grid->isColumnHidden(pts));
    db::DataSet &lineup = form->lineup(1);
    lineup.append();
    lineup.setValue("MATCHID", Match);
    lineup.setValue("PLAYERID", Team1 * 100 + 1);
    lineup.setValue("TEAMID", Team1);
    lineup.setValue("STAT1", 2);
    lineup.post();
    // 2 * 6 = 12 from the formula STAT1*6, although the column is hidden at this point: hiding
    // affects the view, not the calculation.
    EXPECT_EQ(lineup.value("STAT9").toInt(), 12);

    form->teamStats(2).setValue("STAT7", 6);
    form->teamStats(2).post();
    form->teamStats(1).setValue("STAT7", 9);
    form->teamStats(1).post();
    // The two sides have different values, 9 and 6, so a result of 6 proves that the opponent's
    // goals were taken and not the team's own.
    EXPECT_EQ(form->teamStats(1).value("STAT22").toInt(), 6);
}

TEST_F(GridFormTest, BasketballRefusesMadeAboveAttemptedAndShowsMinutes)
{
    // Set before the statistics are made, because stat() copies the sport from this row.
    exec("update COMP set SPORT_ID=6 where COMP_ID=?", {Comp});
    exec("delete from ACTIVESTATS where COMPID=?", {Comp});
    stat(990201, -4, 1, "FGA", false, "", 1);
    stat(990202, -4, 2, "FGM", false, "", 2);
    stat(990203, -4, 20, "MIN", false, "", 3);
    exec("insert into GAMEPLAYERS (MATCHID, PLAYERID, TEAMID, STAT1, STAT20) values (?, ?, ?, 4, 12.5)",
         {Match, Team1 * 100 + 1, Team1});
    auto form = open();
    QAbstractItemModel *model = form->lineupGrid(1)->model();
    auto column = [&](const char *field) {
        for (int c = 0; c < model->columnCount(); ++c)
            if (model->headerData(c, Qt::Horizontal, Qt::UserRole).toString().toUpper() == field)
                return c;
        return -1;
    };
    // Minutes are stored as a decimal number and shown as minutes and seconds: 12.5 is 12 minutes
    // and 0.5 * 60 = 30 seconds.
    EXPECT_EQ(model->data(model->index(0, column("STAT20"))).toString(), "12:30");
    script.answer(ui::Button::Ok);
    // The player has 4 attempts, so 5 made is refused with a message, while 4 made, the limit
    // itself, is accepted just below.
    EXPECT_FALSE(model->setData(model->index(0, column("STAT2")), 5));
    ASSERT_EQ(script.asked().size(), 1);
    EXPECT_TRUE(script.asked()[0].text.startsWith("Points made cannot be greater"));
    EXPECT_TRUE(model->setData(model->index(0, column("STAT2")), 4));
    // Typing goes the other way round: "9:05" is stored as 9 + 5 / 60, about 9.083. That has no
    // exact binary form, hence the comparison with a tolerance.
    EXPECT_TRUE(model->setData(model->index(0, column("STAT20")), "9:05"));
    EXPECT_NEAR(form->lineup(1).value("STAT20").toDouble(), 9 + 5 / 60.0, 1e-9);
    // Whole minutes are minutes; a text that is no time is refused in words.
    EXPECT_TRUE(model->setData(model->index(0, column("STAT20")), "30"));
    EXPECT_DOUBLE_EQ(form->lineup(1).value("STAT20").toDouble(), 30);
    EXPECT_EQ(model->data(model->index(0, column("STAT20"))).toString(), "30:00");
    script.clear();
    script.answer(ui::Button::Ok);
    EXPECT_FALSE(model->setData(model->index(0, column("STAT20")), "half"));
    ASSERT_EQ(script.asked().size(), 1);
    EXPECT_EQ(script.asked()[0].text, MinutesRefusedMessage("half"));
    // The refused text leaves the last good value in place; it does not turn it into 0.
    EXPECT_DOUBLE_EQ(form->lineup(1).value("STAT20").toDouble(), 30);
}

TEST_F(GridFormTest, DeletingAPlayerDropsHisRolesWithTheSave)
{
    // Both players get a role, so the test can tell removing one player's roles from removing the
    // whole match's.
    for (int p : {1, 2}) {
        exec("insert into GAMEPLAYERS (MATCHID, PLAYERID, TEAMID) values (?, ?, ?)", {Match, Team1 * 100 + p, Team1});
        exec("insert into GAMEPLAYERROLES (MATCHID, TEAMID, PLAYERID, UNIQUEID) values (?, ?, ?, 1)",
             {Match, Team1, Team1 * 100 + p});
    }
    auto form = open();
    // RemoveFromGame works on the line-up's current row, so the row has to be found first; if it
    // were not, another player would be removed.
    ASSERT_TRUE(form->lineup(1).locate("PLAYERID", Team1 * 100 + 1));
    script.answer(ui::Button::Yes);
    form->RemoveFromGame(1);
    EXPECT_EQ(form->lineup(1).recordCount(), 1);
    ASSERT_TRUE(form->Save());
    // One role row is left and the next line shows whose it is, which catches both a role left
    // behind and the wrong one deleted.
    EXPECT_EQ(count("select count(*) from GAMEPLAYERROLES where MATCHID=?", {Match}), 1);
    EXPECT_EQ(count("select PLAYERID from GAMEPLAYERROLES where MATCHID=?", {Match}), Team1 * 100 + 2);
}

// Enter in a grid stays in the grid: in a statistics grid it opens the
// current cell for typing, in the registered players' list it does nothing;
// neither presses OK (whose save would start asking). Enter in a plain editor
// still does.
TEST_F(GridFormTest, EnterInAGridNeverPressesOk)
{
    exec("delete from ACTIVESTATS where COMPID=?", {Comp});
    stat(990401, -4, 7, "G", false, "", 1);
    stat(990411, -5, 7, "G", false, "", 1);
    exec("insert into GAMEPLAYERS (MATCHID, PLAYERID, TEAMID, STAT7) values (?, ?, ?, 3)",
         {Match, Team1 * 100 + 1, Team1});
    auto form = open();
    form->resize(1200, 700);
    form->show();
    QApplication::processEvents();
    // Finds the first column that is both visible and editable, since Enter can open only such a
    // cell. With no such column it returns an invalid index, which the ASSERT below reports.
    const auto firstTypedCell = [](QTableView *grid) {
        QAbstractItemModel *m = grid->model();
        for (int c = 0; m && c < m->columnCount(); ++c)
            if (!grid->isColumnHidden(c) && (m->index(0, c).flags() & Qt::ItemIsEditable))
                return m->index(0, c);
        return QModelIndex();
    };
    const struct
    {
        TGeneralResultsForm::Page page;
        QTableView *grid;
        bool opensCell;
    } cases[] = {
        {TGeneralResultsForm::TeamsPage, form->teamStatsGrid(1), true},
        {TGeneralResultsForm::Players1Page, form->lineupGrid(1), true},
        {TGeneralResultsForm::Players1Page, form->registeredGrid(1), false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.grid->objectName().toStdString());
        // The grid's page has to be the current one before setFocus, because a widget on a hidden
        // page cannot take the focus.
        form->pages()->setCurrentIndex(c.page);
        QApplication::processEvents();
        ASSERT_NE(c.grid->model(), nullptr);
        ASSERT_GT(c.grid->model()->rowCount(), 0);
        const QModelIndex cell = c.opensCell ? firstTypedCell(c.grid) : c.grid->model()->index(0, 0);
        ASSERT_TRUE(cell.isValid());
        c.grid->setFocus();
        c.grid->setCurrentIndex(cell);
        // The main Return key and the keypad's Enter are different key codes, and a dialog's
        // default button answers to both, so both are sent.
        QTest::keyClick(c.grid, Qt::Key_Return);
        QTest::keyClick(c.grid, Qt::Key_Enter);
        QApplication::processEvents();
        EXPECT_TRUE(form->isVisible());
        // The result is still 0, so nothing has closed the form with OK or Cancel.
        EXPECT_EQ(form->result(), 0);
        EXPECT_TRUE(script.asked().isEmpty());
        QLineEdit *editor = nullptr;
        // A view puts its cell editors under the viewport. Hidden ones are passed over, so only an
        // editor open for typing counts.
        for (QLineEdit *e : c.grid->viewport()->findChildren<QLineEdit *>())
            if (e->isVisible())
                editor = e;
        EXPECT_EQ(editor != nullptr, c.opensCell);
        if (editor) {
            // Enter in the open cell ends the typing, and only that.
            QTest::keyClick(editor, Qt::Key_Return);
            QApplication::processEvents();
            EXPECT_TRUE(form->isVisible());
            EXPECT_EQ(form->result(), 0);
        }
    }
    // The control: Enter in an editor outside the grids is the OK button's.
    form->pages()->setCurrentIndex(TGeneralResultsForm::MatchPage);
    QApplication::processEvents();
    QWidget *score = form->scoreEditor(1, "STAT7");
    ASSERT_NE(score, nullptr);
    score->setFocus();
    QTest::keyClick(score, Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_EQ(form->result(), TGeneralResultsForm::mrOk);
}

// The totals under a line-up wider than its page: each total stays under its
// column however far the grid is scrolled sideways, and the row shows whole
// (it has no scroll bar of its own to cover it).
TEST_F(GridFormTest, TheTotalsRowFollowsTheGridSideways)
{
    exec("delete from ACTIVESTATS where COMPID=?", {Comp});
    // 24 columns in a window 900 wide make the grid wider than its page; the assertion on the
    // scroll range below confirms it.
    for (int k = 1; k <= 24; ++k)
        stat(990300 + k, -4, k, qPrintable(QString("S%1").arg(k)), false, "", k);
    for (int p = 1; p <= 3; ++p)
        exec("insert into GAMEPLAYERS (MATCHID, PLAYERID, TEAMID, STAT1, STAT24) values (?, ?, ?, ?, ?)",
             {Match, Team1 * 100 + p, Team1, p, 10 * p});
    auto form = open();
    form->resize(900, 600);
    form->show();
    form->pages()->setCurrentIndex(TGeneralResultsForm::Players1Page);
    QApplication::processEvents();
    // The first pass may post further layout events, which this second one handles before anything
    // is measured.
    QApplication::processEvents();
    QTableView *grid = form->lineupGrid(1);
    QTableWidget *totals = form->lineupFooter(1);
    ASSERT_TRUE(totals->isVisible());
    QScrollBar *sideways = grid->horizontalScrollBar();
    ASSERT_GT(sideways->maximum(), 0) << "the line-up fits: nothing to scroll";
    QWidget *page = grid->parentWidget();
    // The grid and the totals have viewports of their own, so their column positions are first
    // turned into coordinates of the common page; only then can they be compared.
    const auto columnX = [page](QTableView *view, int column) {
        return view->viewport()->mapTo(page, QPoint(view->columnViewportPosition(column), 0)).x();
    };
    // The start, the middle and the end of the range are tried, as an offset in the scrolling may
    // show only away from the left edge.
    for (const int at : {sideways->minimum(), sideways->maximum() / 2, sideways->maximum()}) {
        SCOPED_TRACE(at);
        sideways->setValue(at);
        QApplication::processEvents();
        int checked = 0;
        for (int c = 0; c < grid->model()->columnCount(); ++c) {
            if (grid->isColumnHidden(c))
                continue;
            EXPECT_EQ(columnX(totals, c), columnX(grid, c)) << c;
            EXPECT_EQ(totals->columnWidth(c), grid->columnWidth(c)) << c;
            ++checked;
        }
        // Guards against an empty pass: if the columns were hidden, the loop would check nothing
        // and still succeed.
        EXPECT_GT(checked, 20);
    }
    // The 24th statistic's total (10 + 20 + 30) under its column.
    int last = -1;
    for (int c = 0; c < grid->model()->columnCount(); ++c)
        if (grid->model()->headerData(c, Qt::Horizontal, Qt::UserRole).toString().toUpper() == "STAT24")
            last = c;
    ASSERT_GE(last, 0);
    ASSERT_NE(totals->item(0, last), nullptr);
    EXPECT_EQ(totals->item(0, last)->text(), "60");
    // Whole: the row's height inside the frame, no scroll bar over it, and
    // the row inside the window.
    EXPECT_FALSE(totals->horizontalScrollBar()->isVisible());
    // The visible area must be at least as high as the row, or the totals would be cut off.
    EXPECT_GE(totals->viewport()->height(), totals->rowHeight(0));
    const QRect inWindow(totals->mapTo(form.get(), QPoint(0, 0)), totals->size());
    EXPECT_TRUE(form->rect().contains(inWindow));
}

TEST_F(MatchFormTest, AForfeitGivesTheCompetitionsForfeitScores)
{
    exec("update COMP set FORFEIT_WIN_FOR=10, FORFEIT_WIN_AGST=0 where COMP_ID=?", {Comp});
    auto form = open();
    // The side is chosen before the forfeit is set, because the forfeit scores depend on who wins:
    // 10 for side 2 and 0 for side 1.
    form->setResultChoice(MatchChoice::Team2);
    form->matchData().setValue("FORFEIT", "T");
    EXPECT_EQ(form->matchData().value("TEAM_1_SCORE").toInt(), 0);
    EXPECT_EQ(form->matchData().value("TEAM_2_SCORE").toInt(), 10);
    EXPECT_EQ(form->resultChoice(), MatchChoice::Team2);  // the scores do not choose while forfeited
    form->setResultChoice(MatchChoice::Draw);
    // After the change to a draw the scores are worked out again by this call, and side 2's 10
    // becomes 0 because nobody has won the forfeit.
    form->ApplyForfeitScores();
    EXPECT_EQ(form->matchData().value("TEAM_2_SCORE").toInt(), 0);
    ASSERT_TRUE(form->Save());
    // Both flags are read as one text, FORFEIT then PLAYED: a forfeited match counts as played
    // even though it has no winner.
    EXPECT_EQ(scalar("select FORFEIT||PLAYED from MATCHES where MATCH_ID=?", {Match}).toString(), "TT");
    EXPECT_EQ(count("select WINNER from MATCHES where MATCH_ID=?", {Match}), 0);
}
