// The full match entry window's players pages, lawn bowls rinks and forfeit
// options, periods and volleyball sets, offscreen.
#include "MatchFixture.h"
#include "TestResultWindows.h"
#include "LevelLetters.h"

#include <core/GlobalState.h>
#include <ladders/StatValues.h>
#include <platform/ui/DataSetModel.h>
#include <results/PeriodStats.h>
#include <results/forms/GeneralResultsForm.h>
#include <results/forms/PlayerMatchForms.h>
#include <organisation/forms/CodesForms.h>
#include <OnModal.h>

#include <QApplication>
#include <QHelpEvent>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QTest>

using namespace pennant;
using namespace pennant::results;
using pennant::testing::MatchTest;

namespace {

// Opens the match entry window on the fixture's match and gives the tests ready-made line-ups and
// rights. Questions the window asks are answered from the fixture's script, which also records
// what was asked.
class PlayersFormTest : public MatchTest
{
protected:
    TestResultWindows windows;
    // The match and the competitor kind must be set before FormShow, which loads the window from
    // them. Kind 2 is used for matches between members instead of teams.
    std::unique_ptr<TGeneralResultsForm> open(int kind = 1)
    {
        auto form = std::make_unique<TGeneralResultsForm>(conn());
        form->MatchID = Match;
        form->CompetitorKind = kind;
        form->FormShow();
        return form;
    }
    // Gives each line as "player/number", with nothing after the slash when there is no number.
    // Sorting makes the comparison independent of the order in the grid.
    QStringList lineupPlayers(TGeneralResultsForm &f, int side)
    {
        QStringList out;
        db::DataSet &d = f.lineup(side);
        for (int r = 0; r < d.recordCount(); ++r)
            out << d.value(r, d.fieldIndex("PLAYERID")).toString() + "/" + d.value(r, d.fieldIndex("PLAYNO")).toString();
        out.sort();
        return out;
    }
    // Kicks, a summed player statistic of the competition, and side 1's two
    // lines with 3 and 4 kicks.
    void kickingLineup()
    {
        // A statistic needs two rows: the code itself, and an ACTIVESTATS row that switches it on
        // for the competition. The UNIQUEID 9501 ties them together, and the values stand in
        // GAMEPLAYERS.STAT1.
        exec("insert into STATCODES (UNIQUEID, SPORTID, CODETYPE, CODEID, NAME, ABBREV, STATID, EVALUATION)"
             " values (9501, 1, -4, 1, 'Kicks', 'K', 1, 'S')");
        exec("insert into ACTIVESTATS (COMPID, CODETYPE, CODEID, UNIQUEID, DISPLAYORDER, CALC) values (?, -4, 1, 9501,"
             " 1, 'F')",
             {Comp});
        for (int p : {80101, 80102})
            exec("insert into GAMEPLAYERS (MATCHID, PLAYERID, TEAMID, STAT1) values (?, ?, ?, ?)",
                 {Match, p, Team1, p == 80101 ? 3 : 4});
    }
    // Replaces the user's rights with a level lacking just this one. The new level stays in force
    // until another is loaded, so a test that goes on with full rights must load them again.
    void withoutRight(auto right) { UserRights().LoadFromLevelStr(test::LevelWithout(right)); }
};

} // namespace

TEST_F(PlayersFormTest, AutoAddFillsTheLineupOnceAndLeavesSuspendedPlayersOut)
{
    exec("update COMP set AUTOADDPLAYERS='T', USEPLAYERPOSN='T' where COMP_ID=?", {Comp});
    exec("insert into CODES (UNIQUEID, CODETYPE, NAME, ABBREV, RECSTATUS) values (9012, -1, 'Forward', 'FW', 1)");
    // The registration carries the position 9012 and the number 9; the number is expected in the
    // line-up and the position in GAMEPLAYERROLES.
    exec("update REGPLAY set PLAYPOS=9012, PLAYNO='9' where PLAYER_ID=80102");
    exec("insert into PLAYERDETAILS (PLAYER_ID, SUSPENDED_FROM, SUSPENDED_UNTIL) values (80103, ?, ?)",
         {QDate::currentDate(), QDate::currentDate().addDays(7)});
    // An unplayed match fills its line-up without a question, while a match already played asks
    // first.
    struct Case
    {
        const char *played;
        bool asked;
    } cases[] = {{"F", false}, {"T", true}};
    for (const Case &c : cases) {
        // The role is written to the database as soon as the player is added, so cancelling the
        // first pass leaves it behind. Without this delete the second pass would start with that
        // row.
        exec("delete from GAMEPLAYERROLES");
        exec("update MATCHES set PLAYED=? where MATCH_ID=?", {c.played, Match});
        script.clear();
        if (c.asked)
            script.answer(ui::Button::Yes, "add the registered players");
        auto form = open();
        // Showing the players page is what fills the line-up, not opening the window. Player 80103
        // is suspended, so two of the three come in.
        form->pages()->setCurrentIndex(TGeneralResultsForm::Players1Page);
        EXPECT_EQ(script.pending(), 0) << c.played;
        EXPECT_EQ(script.asked().size(), c.asked ? 1 : 0) << c.played;
        EXPECT_EQ(lineupPlayers(*form, 1), QStringList({"80101/", "80102/9"})) << c.played;
        EXPECT_EQ(form->playersLabel(1)->text(), "Current Match Players :2");
        // The role the registration names is kept at once.
        EXPECT_EQ(count("select count(*) from GAMEPLAYERROLES where PLAYERID=80102 and UNIQUEID=9012"), 1);
        // Showing the page again adds nothing more; adding a listed player twice keeps one row.
        form->pages()->setCurrentIndex(TGeneralResultsForm::MatchPage);
        form->pages()->setCurrentIndex(TGeneralResultsForm::Players1Page);
        form->AddRegisteredPlayer(1, {0, 0, 1});
        EXPECT_EQ(form->lineup(1).recordCount(), 2) << c.played;
        // Cancelling asks about the unsaved line-up, and also about undoing when the match had not
        // been played. Answering No to both drops the additions, so the next pass starts from an
        // empty line-up.
        script.answer(ui::Button::No, "the line-up and player statistics of");
        if (!form->WasPlayed)
            script.answer(ui::Button::No, "undo");
        form->CancelEntry();
    }
}

TEST_F(PlayersFormTest, SelectedSuspendedPlayerRefusedAndTheSaveFlagsSeasonStatistics)
{
    exec("update COMP set SEASON_ID_NEW=5 where COMP_ID=?", {Comp});
    exec("insert into PLAYERDETAILS (PLAYER_ID, SUSPENDED_FROM, SUSPENDED_UNTIL) values (80201, ?, ?)",
         {QDate::currentDate(), QDate::currentDate().addDays(7)});
    // Player 80202 already has a season row with the flag down and 80203 has none. The save must
    // raise the flag on the first and create the second.
    exec("insert into SEASONSTATS (PLAYERID, TEAMID, COMPID, NEEDSREBUILD) values (80202, ?, ?, 'F')", {Team2, Comp});
    auto form = open();
    form->pages()->setCurrentIndex(TGeneralResultsForm::Players2Page);
    ASSERT_EQ(form->registeredPlayers(2).recordCount(), 3);
    // The list holds row positions in the registered players' list, counted from 0. One suspended
    // player among them is refused with a message and the other two still go in.
    form->AddRegisteredPlayer(2, {0, 1, 2});
    ASSERT_EQ(script.asked().size(), 1);
    EXPECT_EQ(script.asked()[0].text,
              "First80201 Sur80201 is under suspension until " + QDate::currentDate().addDays(7).toString(QStringLiteral("dd/MM/yyyy")) +
                  " and will not be added to the match.");
    EXPECT_EQ(lineupPlayers(*form, 2), QStringList({"80202/", "80203/"}));
    form->teamStats(1).setValue("STAT7", 3);
    form->teamStats(2).setValue("STAT7", 1);
    ASSERT_TRUE(form->Save());
    EXPECT_EQ(count("select count(*) from GAMEPLAYERS where MATCHID=? and TEAMID=?", {Match, Team2}), 2);
    // The inner select sorts before LIST joins the rows, which gives the text a fixed order.
    // Player 80201 is missing from it because he was refused.
    EXPECT_EQ(scalar("select list(PLAYERID||NEEDSREBUILD) from (select * from SEASONSTATS where TEAMID=? order by"
                     " PLAYERID)",
                     {Team2})
                  .toString(),
              "80202T,80203T");
}

TEST_F(PlayersFormTest, RemovalRules)
{
    exec("update COMP set SPORT_ID=13, SETSPERMATCH=5, WINNINGSCORE=11 where COMP_ID=?", {Comp});
    for (int p : {80101, 80102, 80103})
        exec("insert into GAMEPLAYERS (MATCHID, PLAYERID, TEAMID, PLAYNO) values (?, ?, ?, ?)",
             {Match, p, Team1, QString::number(p - 80100)});
    exec("insert into GAMEPLAYERS (MATCHID, PLAYERID, TEAMID) values (?, -999, ?)", {Match, Team1});
    // Player 80201 gives side 2 a line, so the games below have an opponent from that side.
    exec("insert into GAMEPLAYERS (MATCHID, PLAYERID, TEAMID, PLAYNO) values (?, 80201, ?, '1')", {Match, Team2});
    // Game 1 played by 80101; game 2 unplayed with 80102 in slot 1 and 80103 in slot 3, against 80103 on side 2.
    exec("insert into MATCHSCORES (MATCHID, GAMENO, GAMETYPE, P1T1, P2T1, P3T1, P1T2, P2T2, P3T2, MATCHSTATUS)"
         " values (?, 1, 'S', 80101, -1, -1, 80201, -1, -1, 'D')",
         {Match});
    exec("insert into MATCHSCORES (MATCHID, GAMENO, GAMETYPE, P1T1, P2T1, P3T1, P1T2, P2T2, P3T2, MATCHSTATUS)"
         " values (?, 2, 'T', 80102, -1, 80103, 80103, 80201, -1, 'N')",
         {Match});
    auto form = open();
    // The set has four rows, the three players and the side's own row -999, which
    // CountMatchPlayers leaves out. RemoveFromGame works on the current row, so each step locates
    // its player first.
    db::DataSet &d = form->lineup(1);
    EXPECT_EQ(form->CountMatchPlayers(1), 3);

    ASSERT_TRUE(d.locate("PLAYERID", -999));
    form->RemoveFromGame(1);  // the side's own row: nothing, nothing asked
    EXPECT_EQ(d.recordCount(), 4);
    EXPECT_TRUE(script.asked().isEmpty());

    ASSERT_TRUE(d.locate("PLAYERID", 80101));
    // A player in a game with a result cannot be removed: one message, and the line stays.
    script.answer(ui::Button::Ok);
    form->RemoveFromGame(1);  // in a played game
    EXPECT_TRUE(script.asked().last().text.contains("is in a match which has results"));
    EXPECT_EQ(d.recordCount(), 4);

    ASSERT_TRUE(d.locate("PLAYERID", 80103));
    // Player 80103 is only in the unplayed game 2, so he can go, after one question about his
    // games and one about the deletion. Both answers must be used up.
    script.answer(ui::Button::Yes, "is in some matches").answer(ui::Button::Yes, "delete");
    form->RemoveFromGame(1);
    EXPECT_EQ(script.pending(), 0);
    EXPECT_EQ(d.recordCount(), 3);
    EXPECT_EQ(scalar("select P3T1||'/'||P1T2 from MATCHSCORES where MATCHID=? and GAMENO=2", {Match}).toString(),
              "-1/80103");  // slot 3 emptied on his side only
    // Three rows are left, but the side's own row is not counted, which leaves 80101 and 80102.
    EXPECT_EQ(form->playersLabel(1)->text(), "Current Match Players :2");

    // Player 80102 is also only in an unplayed game, so it is the missing delete right that keeps
    // his line here.
    withoutRight(wkDelete);
    ASSERT_TRUE(d.locate("PLAYERID", 80102));
    script.answer(ui::Button::Ok);
    form->RemoveFromGame(1);
    EXPECT_EQ(d.recordCount(), 3);
}

TEST_F(PlayersFormTest, DeregisteringNeedsTheEditRightOnBothSides)
{
    // Both sides run the same steps, since each side has its own command. The right is taken away
    // at the start of each pass because the pass before gave it back.
    for (int side : {1, 2}) {
        withoutRight(wkEdit);
        auto form = open();
        // Loads the line-up and the registered players directly, without going through the page.
        form->LoadTeamLineup(side, true);
        script.clear();
        script.answer(ui::Button::Ok);
        form->DeregisterFromCompetition(side);
        EXPECT_EQ(count("select count(*) from REGPLAY where IS_ACTIVE='F' and TEAM_ID=?", {side == 1 ? Team1 : Team2}),
                  0)
            << side;
        EXPECT_EQ(script.pending(), 0);

        // A level of fifty T's grants the rights again, so the same call now asks and goes
        // through.
        UserRights().LoadFromLevelStr(QString(50, QLatin1Char('T')));
        script.answer(ui::Button::Yes, "flag this player as inactive");
        form->DeregisterFromCompetition(side);
        EXPECT_EQ(count("select count(*) from REGPLAY where IS_ACTIVE='F' and TEAM_ID=?", {side == 1 ? Team1 : Team2}),
                  1)
            << side;
        // The registered list is read again after the change: three players before, two now.
        EXPECT_EQ(form->registeredPlayers(side).recordCount(), 2) << side;
        if (!form->WasPlayed)
            script.answer(ui::Button::No, "undo");
        form->CancelEntry();
    }
}

TEST_F(PlayersFormTest, LineupTotalsAndCalculatedColumnsFollowTheirSwitches)
{
    kickingLineup();
    // The second statistic is calculated: its ACTIVESTATS row has CALC 'T' and its SQL doubles
    // STAT1.
    exec("insert into STATCODES (UNIQUEID, SPORTID, CODETYPE, CODEID, NAME, ABBREV, STATID, EVALUATION,"
         " SEASONSTATSQL) values (9502, 1, -4, 2, 'Double kicks', 'DK', 2, 'S', 'STAT1*2')");
    exec("insert into ACTIVESTATS (COMPID, CODETYPE, CODEID, UNIQUEID, DISPLAYORDER, CALC) values (?, -4, 2, 9502,"
         " 2, 'T')",
         {Comp});
    auto form = open();
    QTableWidget *footer = form->lineupFooter(1);
    // The two statistics follow their DISPLAYORDER, so Kicks is column 1 and the calculated one
    // column 2, in the grid and in the footer alike. The total is 3 + 4 = 7.
    const int kicks = 1;
    ASSERT_TRUE(footer->item(0, kicks));
    EXPECT_EQ(footer->item(0, kicks)->text(), "7");
    EXPECT_FALSE(form->lineupGrid(1)->isColumnHidden(2));  // calculated, shown
    // The footer is a table of its own, so a column hidden in the grid must be hidden there as
    // well or the totals would stand under the wrong headings.
    form->setShowCalculatedFields(false);
    EXPECT_TRUE(form->lineupGrid(1)->isColumnHidden(2));
    EXPECT_TRUE(footer->isColumnHidden(2));
    form->setShowTotals(false);
    EXPECT_TRUE(footer->isHidden());
}

// The totals follow the lines as they are typed; the Started ticks take no
// typing, and a line holding something else than a tick is refused at the
// save in words, naming the player and the column, with nothing written.
TEST_F(PlayersFormTest, TotalsFollowTypingAndATickColumnTakesTicksOnly)
{
    kickingLineup();
    auto form = open();
    QAbstractItemModel *model = form->lineupGrid(1)->model();
    // Looks a column up by its field name, which the model gives under Qt::UserRole in the header.
    // It returns -1 when the field is missing, and the two assertions then stop the test before a
    // wrong index is used.
    const auto column = [&](const char *field) {
        for (int c = 0; c < model->columnCount(); ++c)
            if (model->headerData(c, Qt::Horizontal, Qt::UserRole).toString().toUpper() == field)
                return c;
        return -1;
    };
    const int kicks = column("STAT1"), started = column("STARTED");
    ASSERT_GE(kicks, 0);
    ASSERT_GE(started, 0);
    QTableWidget *footer = form->lineupFooter(1);
    // A footer cell without an item reads as an empty text instead of crashing the test.
    const auto total = [&] { return footer->item(0, kicks) ? footer->item(0, kicks)->text() : QString(); };
    EXPECT_EQ(total(), "7");
    // Typed into a line: posted at once, or set on the line being edited.
    ASSERT_TRUE(model->setData(model->index(0, kicks), 10));
    // The first line went from 3 to 10, and with the other line's 4 the total is 14.
    EXPECT_EQ(total(), "14");
    // Record numbers count from 1 and model rows from 0, so record 2 is row 1. The total must show
    // 10 + 6 = 16 while the line is still being edited, before the post.
    form->lineup(1).setRecNo(2);
    form->lineup(1).edit();
    ASSERT_TRUE(model->setData(model->index(1, kicks), 6));
    EXPECT_EQ(total(), "16");
    form->lineup(1).post();
    // A line added with its figure.
    db::DataSet &lineup = form->lineup(1);
    // The third line brings 5, so the total becomes 10 + 6 + 5 = 21.
    lineup.append();
    lineup.setValue("MATCHID", Match);
    lineup.setValue("PLAYERID", 80103);
    lineup.setValue("TEAMID", Team1);
    lineup.setValue("STAT1", 5);
    lineup.post();
    EXPECT_EQ(total(), "21");

    // Ticks: no typing, a tick in words stored as one, anything else refused.
    EXPECT_FALSE(model->flags(model->index(0, started)) & Qt::ItemIsEditable);
    EXPECT_TRUE(model->flags(model->index(0, started)) & Qt::ItemIsUserCheckable);
    // Typed text is refused, but the same cell takes a change through the check-state role, which
    // is the way a click on the box comes in.
    EXPECT_FALSE(model->setData(model->index(0, started), "2"));
    EXPECT_TRUE(model->setData(model->index(0, started), Qt::Unchecked, Qt::CheckStateRole));

    // A value a tick column cannot hold, however it came there: the save names the line.
    ASSERT_TRUE(form->lineup(1).locate("PLAYERID", 80102));
    form->lineup(1).edit();
    // Written straight into the data set, the value goes around the model's refusal, and the save
    // is then the one to catch it.
    form->lineup(1).setValue("STARTED", "2");
    form->lineup(1).post();
    form->teamStats(1).setValue("STAT7", 10);
    form->teamStats(2).setValue("STAT7", 2);
    // Counted before the save. The line added for 80103 and the changed figures are still unsaved,
    // so a save that wrote part of its work would show here or in PLAYED.
    const int lines = count("select count(*) from GAMEPLAYERS where MATCHID=?", {Match});
    script.clear();
    script.answer(ui::Button::Ok);
    EXPECT_FALSE(form->Save());
    ASSERT_FALSE(script.asked().isEmpty());
    EXPECT_EQ(script.asked().last().text, "The line of Sur80102, First80102 cannot be saved: \"Started\" holds \"2\", "
                                          "which is no tick. Tick the box or clear it, then save again.");
    EXPECT_EQ(count("select count(*) from GAMEPLAYERS where MATCHID=?", {Match}), lines);
    EXPECT_EQ(scalar("select PLAYED from MATCHES where MATCH_ID=?", {Match}).toString(), "F");
    // The window counts as still open if it is visible or if its result is anything but mrOk.
    EXPECT_TRUE(form->isVisible() || form->result() != TGeneralResultsForm::mrOk);
}

TEST_F(PlayersFormTest, TheFederationsBasketballLineupHasTheSidesOwnRow)
{
    exec("update COMP set SPORT_ID=6 where COMP_ID=?", {Comp});
    // The client number is global and is needed while the window opens. It is cleared straight
    // after, so that it does not carry over into other tests.
    Globals().ClientID = "0003";
    auto form = open();
    Globals().ClientID.clear();
    for (int side : {1, 2}) {
        ASSERT_TRUE(form->lineup(side).locate("PLAYERID", -999)) << side;
        EXPECT_EQ(form->lineup(side).value("PLAYER").toString(), "~TEAM~");
        // The side's own row is in the line-up but is not a player, so the count stays at 0.
        EXPECT_EQ(form->CountMatchPlayers(side), 0);
    }
    // The period commands are on the match page too.
    auto *quick = form->findChild<QPushButton *>("btnQuickAddPeriods");
    ASSERT_NE(quick, nullptr);
    EXPECT_FALSE(quick->isHidden());
    ASSERT_NE(quick->menu(), nullptr);
    // Periods 0 to 4 for both sides, the quarter scores adding up.
    EXPECT_EQ(form->LastPeriodNo(1), 4);
    EXPECT_EQ(form->LastPeriodNo(2), 4);
    QAbstractItemModel *grid = form->periodGrid(1)->model();
    // The total, period 0, is left out of the period grid, so row 0 is the first quarter.
    ASSERT_EQ(grid->rowCount(), 4);
    EXPECT_EQ(grid->index(0, 0).data().toString(), "Qtr 1");
    const int scores[4] = {10, 12, 8, 15};
    for (int r = 0; r < 4; ++r)
        ASSERT_TRUE(grid->setData(grid->index(r, 1), QString::number(scores[r]), Qt::EditRole));
    // The quarters 10 + 12 + 8 + 15 = 45 reach the match score and STAT21 of the total row. The
    // team statistics still stand on period 0 afterwards, although the typing was done in other
    // periods.
    EXPECT_EQ(form->matchData().value("TEAM_1_SCORE").toInt(), 45);
    EXPECT_EQ(form->teamStats(1).value("PERIODNO").toInt(), 0);
    EXPECT_EQ(form->teamStats(1).value("STAT21").toInt(), 45);
    form->teamStats(2).setValue("STAT21", 30);
    form->matchData().setValue("TEAM_2_SCORE", 30);
    ASSERT_TRUE(form->Save());
    // Five periods, 0 to 4, for each of two sides make 10 rows. The side's own row is saved with
    // the line-up but gets no season statistics.
    EXPECT_EQ(count("select count(*) from TEAMSTAT where MATCHID=?", {Match}), 10);
    EXPECT_EQ(count("select count(*) from GAMEPLAYERS where MATCHID=? and PLAYERID=-999", {Match}), 2);
    EXPECT_EQ(count("select count(*) from SEASONSTATS where PLAYERID=-999"), 0);
    EXPECT_EQ(scalar("select STAT21 from TEAMSTAT where MATCHID=? and TEAMID=? and PERIODNO=3", {Match, Team1}).toInt(),
              8);
}

// Counts the tool-tip events that reach a widget.
class TipSpy : public QObject
{
public:
    int seen = 0;
    // Returning false lets the event go on to the widget, so counting does not change what the
    // widget does.
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::ToolTip)
            ++seen;
        return false;
    }
};

TEST_F(PlayersFormTest, HintsCanBeSwitchedOffAndOn)
{
    auto form = open();
    EXPECT_TRUE(form->findChild<QPushButton *>("btnQuickAddPeriods")->isHidden());  // not the federation's basketball
    QWidget *grid = form->lineupGrid(1);
    // A widget with no parent, outside the form, to show that the switch does not reach other
    // windows.
    QWidget elsewhere;
    TipSpy spy, otherSpy;
    // Qt calls application filters before those on the object, and among an object's filters the
    // one installed last comes first. A count of 0 therefore means the event was stopped before it
    // got to the widget's own filters.
    grid->installEventFilter(&spy);
    elsewhere.installEventFilter(&otherSpy);
    // sendEvent delivers at once, so the counts can be read right after the call without running
    // the event loop.
    auto tip = [](QWidget *w) {
        QHelpEvent e(QEvent::ToolTip, QPoint(1, 1), QPoint(1, 1));
        QApplication::sendEvent(w, &e);
    };
    form->setHints(false);
    tip(grid);
    tip(&elsewhere);
    EXPECT_EQ(spy.seen, 0);       // the window's hints are off
    EXPECT_EQ(otherSpy.seen, 1);  // other windows keep theirs
    form->setHints(true);
    tip(grid);
    EXPECT_EQ(spy.seen, 1);
}

TEST_F(PlayersFormTest, PeriodCommands)
{
    auto form = open();
    // A new match has just the total row, period 0, which is why both quarters and halves would be
    // offered at first.
    EXPECT_EQ(form->LastPeriodNo(1), 0);
    script.answer(ui::Button::Yes, "4 quarter");
    form->Add4Quarters();
    for (int side : {1, 2}) {
        QStringList periods;
        db::DataSet &t = form->teamStats(side);
        for (int r = 0; r < t.recordCount(); ++r)
            periods << t.value(r, t.fieldIndex("PERIODNO")).toString();
        // Sorting as text is enough here because the period numbers have one digit.
        periods.sort();
        EXPECT_EQ(periods, QStringList({"0", "1", "2", "3", "4"})) << side;
    }
    EXPECT_FALSE(PeriodCommandsEnabled(form->LastPeriodNo(1)).addHalves);
    // This answer is laid out to stay unused: one answer still pending proves that no question was
    // asked. It is then cleared so that it cannot answer a later question.
    script.answer(ui::Button::Yes, "Remove");
    form->RemoveExtraPeriod();  // only quarters: nothing to remove, nothing asked
    EXPECT_EQ(script.pending(), 1);
    script.clear();
    script.answer(ui::Button::Yes, "extra period - 5");
    // The extra period is added to both sides at once: the command is given once and side 2 is the
    // one checked. Its number is 5 and its name XT 1, as PeriodName gives it.
    form->AddExtraPeriod();
    QString name;
    EXPECT_EQ(form->LastPeriodNo(2, &name), 5);
    EXPECT_EQ(name, "XT 1");
    script.answer(ui::Button::Yes, "Remove Extra Period - XT 1");
    form->RemoveExtraPeriod();
    EXPECT_EQ(form->LastPeriodNo(1), 4);
    EXPECT_EQ(form->LastPeriodNo(2), 4);
    // Adding and removing periods must leave the team statistics on the total row, as the page
    // works on the current row.
    EXPECT_EQ(form->teamStats(1).value("PERIODNO").toInt(), 0);
}

TEST_F(PlayersFormTest, VolleyballSetsGiveTheScoreAndPoints)
{
    exec("update COMP set SPORT_ID=11, SETSPERMATCH=3 where COMP_ID=?", {Comp});
    auto form = open();
    // One set each, and the 25-25 set is shared as half a set, which makes 1.5 all and a draw.
    const int a[3] = {25, 20, 25}, b[3] = {20, 25, 25};
    for (int i = 0; i < 3; ++i) {
        // Each value goes in without a save; the score, the points and the result must follow from
        // the change itself.
        form->teamStats(1).setValue(QString("STAT%1").arg(i + 1), a[i]);
        form->teamStats(2).setValue(QString("STAT%1").arg(i + 1), b[i]);
    }
    EXPECT_EQ(form->matchData().value("TEAM_1_SCORE").toDouble(), 1.5);
    EXPECT_EQ(form->matchData().value("TEAM_2_SCORE").toDouble(), 1.5);
    // Both sides' points come to 70: 25 + 20 + 25 and 20 + 25 + 25.
    EXPECT_EQ(form->teamStats(1).value("STAT6").toDouble(), 70);
    EXPECT_EQ(form->teamStats(1).value("STAT7").toDouble(), 70);
    EXPECT_EQ(form->resultChoice(), MatchChoice::Draw);
}

TEST_F(PlayersFormTest, BowlsRinksSavedThroughTheWindow)
{
    // Three rinks, 2 points for a rink won, 1 for a tie, 10 for the aggregate and 5 for a tied
    // one, and 12 to 1 for a forfeit.
    exec("update COMP set SPORT_ID=3, SCORESTYLE='R', NUM_RINKS=3, RINK_WIN_PTS=2, RINK_LOSS_PTS=0, RINK_TIE_PTS=1,"
         " WIN_PTS=10, LOSS_PTS=0, DRAW_PTS=5, FORFEIT_PTS=12, FORFEIT_PTS_AG=1 where COMP_ID=?",
         {Comp});
    {
        auto form = open();
        // isVisibleTo asks whether the editor would show if the window did, so it works offscreen.
        // With three rinks, the fourth editor is hidden.
        EXPECT_TRUE(form->rinkEditor(1, 3)->isVisibleTo(form.get()));
        EXPECT_FALSE(form->rinkEditor(1, 4)->isVisibleTo(form.get()));
        // Side 1 wins rinks 1 and 3 and loses rink 2. The aggregates are 45 and 44, so its points
        // are 2 * 2 + 10 = 14, against 2 for side 2's single rink.
        const double r1[5] = {20, 10, 15, 99, 0}, r2[5] = {10, 20, 14, 0, 0};
        for (int k = 0; k < 5; ++k) {
            form->bowlsRinks(1).setValue(QString("RINK_%1").arg(k + 1), r1[k]);
            form->bowlsRinks(2).setValue(QString("RINK_%1").arg(k + 1), r2[k]);
        }
        EXPECT_EQ(form->aggregateLabel(1)->text(), "Agg: 45");  // rinks 4 and 5 not played
        EXPECT_EQ(form->pointsLabel(1)->text(), "Points: 14");
        EXPECT_EQ(form->pointsLabel(2)->text(), "Points: 2");
        EXPECT_EQ(form->resultChoice(), MatchChoice::Team1);
        ASSERT_TRUE(form->Save()) << (script.asked().isEmpty() ? "" : script.asked().last().text.toStdString());
    }
    // The last three digits are rinks won, lost and tied, so 210 means two won, one lost and none
    // tied. The cast takes the decimals off the aggregate, which keeps the text comparable.
    EXPECT_EQ(scalar("select list(TEAM_ID||':'||cast(AGGREGATE as integer)||':'||RINKS_WON||RINKS_LOST||RINKS_TIED) from (select * from"
                     " TEAMSTATBOWLS where MATCH_ID=? order by TEAM_ID)",
                     {Match})
                  .toString(),
              QString("%1:45:210,%2:44:120").arg(Team1).arg(Team2));
    EXPECT_EQ(scalar("select WINNER||'/'||cast(TEAM_1_SCORE as integer)||'/'||cast(TEAM_2_SCORE as integer)||'/'||cast(TEAM1_TOTAL_PTS as integer)||'/'||cast(TEAM2_TOTAL_PTS as integer)"
                     " from MATCHES where MATCH_ID=?",
                     {Match})
                  .toString(),
              QString("%1/45/44/14/2").arg(Team1));
    // Reopened: the rinks are back; an away forfeit then "No Forfeit" lets the rinks decide again.
    {
        auto form = open();
        EXPECT_EQ(form->bowlsRinks(2).value("RINK_3").toDouble(), 14);
        // Presses the radio button with this caption. If none has it nothing happens, and the
        // checks that follow fail.
        auto click = [&](const QString &caption) {
            for (QRadioButton *b : form->findChildren<QRadioButton *>())
                if (b->text() == caption)
                    b->click();
        };
        // The home side forfeits, so side 2 gets 12 + 3 * 2 = 18 and side 1 gets 1, whatever the
        // rinks say.
        click("Home Team Forfeit");
        EXPECT_EQ(form->matchData().value("FORFEIT").toString(), "T");
        EXPECT_EQ(form->resultChoice(), MatchChoice::Team2);
        EXPECT_EQ(form->pointsLabel(1)->text(), "Points: 1");
        EXPECT_EQ(form->pointsLabel(2)->text(), "Points: 18");
        click("No Forfeit");
        EXPECT_EQ(form->matchData().value("FORFEIT").toString(), "F");
        // Side 2's aggregate rises from 44 to 44 - 10 + 30 = 64, against 45. It now wins rinks 1
        // and 2 and the aggregate, 4 + 10 = 14 points, and side 1 keeps 2 for rink 3.
        form->bowlsRinks(2).setValue("RINK_1", 30);  // side 2 now leads on aggregate
        EXPECT_EQ(form->resultChoice(), MatchChoice::Team2);
        ASSERT_TRUE(form->Save());
    }
    // The second save must reuse the two rows of the first instead of adding two more.
    EXPECT_EQ(count("select count(*) from TEAMSTATBOWLS where MATCH_ID=?", {Match}), 2);
    EXPECT_EQ(scalar("select AGGREGATE from TEAMSTATBOWLS where MATCH_ID=? and TEAM_ID=?", {Match, Team2}).toInt(),
              64);
    EXPECT_EQ(scalar("select FORFEIT||'/'||WINNER||'/'||cast(TEAM1_TOTAL_PTS as integer)||'/'||cast(TEAM2_TOTAL_PTS as integer) from MATCHES where"
                     " MATCH_ID=?",
                     {Match})
                  .toString(),
              QString("F/%1/2/14").arg(Team2));
}

namespace {

// Sets up a match made of individual games: a template in the database, numbered line-ups, and
// typing into the games grid.
class GamesFormTest : public PlayersFormTest
{
protected:
    // The method is the template text and players is how many numbered players a side needs. The
    // competition finds the template through MATCHFIXTUREID, so the id 9700 must be the same in
    // both statements.
    void racquetMatch(const QString &method, int players)
    {
        exec("update COMP set SPORT_ID=13, SETSPERMATCH=3, WINNINGSCORE=11, SCORESTYLE='W', MATCHFIXTUREID=9700 where"
             " COMP_ID=?",
             {Comp});
        exec("insert into FIXTURES (FIXTUREID, NAME, COMPETITORNUMBER, COMPSTYLE, METHOD) values (9700, 'Rubbers',"
             " ?, 3, ?)",
             {players, method});
    }
    // Puts numbered players into a side's line-up. Player ids are the team id times 100 plus the
    // position, so team 801 would give 80101 onward.
    void number(int team, const QList<int> &numbers)
    {
        for (int i = 0; i < numbers.size(); ++i) {
            // The fixture has three players per team, so a fourth must be created first. The
            // surname Extra lets a test find and delete them again.
            if (i >= 3)
                exec("insert into PLAYRAW (PLAYER_ID, FIRST_NAME, SURNAME, RECSTATUS) values (?, 'X', 'Extra', 1)",
                     {team * 100 + i + 1});
            exec("insert into GAMEPLAYERS (MATCHID, PLAYERID, TEAMID, PLAYNO) values (?, ?, ?, ?)",
                 {Match, team * 100 + i + 1, team, QString::number(numbers[i])});
        }
    }
    // Sets a cell through the model, the way the grid's editor does, so the completion of scores
    // and the status run as for a user. A failed assertion here ends just this function, not the
    // calling test.
    void type(TGeneralResultsForm &f, int row, int column, int value)
    {
        QAbstractItemModel *m = f.gamesGrid()->model();
        ASSERT_TRUE(m->setData(m->index(row, column), value, Qt::EditRole)) << row << "/" << column;
    }
};

} // namespace

TEST_F(GamesFormTest, GamesCreatedEnteredAndRolledUp)
{
    racquetMatch("1 1V2\n2 2V1\n3 1,2V1,2", 2);
    number(Team1, {1, 2});
    number(Team2, {1, 2});
    auto form = open();
    ASSERT_TRUE(form->pageVisible(TGeneralResultsForm::IndividualPage));
    ASSERT_TRUE(form->CreateGames());
    db::DataSet &g = form->games();
    ASSERT_EQ(g.recordCount(), 3);
    // The template's third line has two numbers a side, so it becomes a doubles game with both
    // players in place and slot 3 empty.
    EXPECT_EQ(scalar("select GAMETYPE||'/'||P1T1||'/'||P2T1||'/'||P3T1||'/'||P3T2NO||'/'||P1T2 from MATCHSCORES where"
                     " MATCHID=? and GAMENO=3",
                     {Match})
                  .toString(),
              "D/80101/80102/-1/-1/80201");
    EXPECT_EQ(g.value(0, g.fieldIndex("NAMES1")).toString(), "First80101 Sur80101");

    // Columns 2 and 3 are side 1's first two sets, and 13 and 14 are side 2's. Typing the loser's
    // score is enough, because the winner's is filled in.
    type(*form, 0, 13, 7);  // side 2 set 1: 7 fills 11 for side 1
    EXPECT_EQ(g.value(0, g.fieldIndex("S1T1")).toInt(), 11);
    type(*form, 0, 14, 10);  // 10 fills 12
    EXPECT_EQ(g.value(0, g.fieldIndex("S2T1")).toInt(), 12);
    // Two sets out of three decide the game, so the status changes without a third set being
    // typed.
    EXPECT_EQ(g.value(0, g.fieldIndex("MATCHSTATUS")).toString(), "D");
    // Here side 1's losing scores are typed, so side 2's 11s are filled in and the game is lost
    // for side 1.
    type(*form, 1, 2, 4);
    type(*form, 1, 3, 6);
    EXPECT_EQ(g.value(1, g.fieldIndex("MATCHSTATUS")).toString(), "L");
    // A score of 11 has no completion, so both sides' scores are typed for this game.
    type(*form, 2, 2, 11);
    type(*form, 2, 13, 3);
    type(*form, 2, 3, 11);
    type(*form, 2, 14, 4);
    EXPECT_TRUE(form->IndividualMatchesModified);

    // The roll-up stores the games, then brings the statistics, the result and the notes up to
    // date, and reports at the end.
    script.answer(ui::Button::Ok, "Statistics have been updated");
    ASSERT_TRUE(form->UpdateMatchFromGames(true, true)) << [&] { QString t; for (auto &q : script.asked()) t += q.text + "|"; return t.toStdString(); }();
    EXPECT_EQ(count("select count(*) from MATCHSCORES where MATCHID=? and MATCHSTATUS in ('D','L')", {Match}), 3);
    // Side 1 won games 1 and 3 and lost game 2, so it has two games won and the match.
    EXPECT_EQ(form->teamStats(1).value("STAT2").toInt(), 2);
    EXPECT_EQ(form->resultChoice(), MatchChoice::Team1);
    // The notes start with the first game's number, which is the mark NotesAfterGames uses to know
    // its own summary when the games change later.
    EXPECT_TRUE(form->matchData().value("MATCH_NOTES").toString().startsWith("1."));
    // The player's figures are in the database before the window is saved, because the roll-up
    // writes them itself.
    EXPECT_GT(count("select count(*) from GAMEPLAYERS where MATCHID=? and PLAYERID=80101 and STAT2 is not null",
                    {Match}),
              0);
    ASSERT_TRUE(form->Save());
    EXPECT_EQ(scalar("select WINNER from MATCHES where MATCH_ID=?", {Match}).toInt(), Team1);
}

// The line-ups and the games made from them are one action: when writing the
// games fails, the line-up change is not kept either, and the window says why.
TEST_F(GamesFormTest, TheLineupIsNotKeptWhenTheGamesCannotBeCreated)
{
    racquetMatch("1 1V2\n2 2V1", 2);
    number(Team1, {1, 2});
    number(Team2, {1, 2});
    // The trigger makes each insert into MATCHSCORES fail in the database, after the window has
    // started its work.
    exec("create exception E_REFUSED 'refused by the database'");
    exec("create trigger T_REFUSE for MATCHSCORES before insert as begin exception E_REFUSED; end");
    // A snapshot of the line-up's figures and the number of games. The coalesce matters: a null
    // STAT1 would make that player's whole entry null, and LIST would leave him out.
    const auto tables = [this] {
        return scalar("select list(PLAYERID||':'||coalesce(STAT1,'-')) from (select * from GAMEPLAYERS where"
                      " MATCHID=? order by PLAYERID)",
                      {Match})
                   .toString() +
               "|" + scalar("select count(*) from MATCHSCORES").toString();
    };
    const QString before = tables();
    auto form = open();
    db::DataSet &lineup = form->lineup(1);
    ASSERT_TRUE(lineup.locate("PLAYERID", Team1 * 100 + 1));
    lineup.edit();
    lineup.setValue("STAT1", 9);
    lineup.post();
    script.clear();
    // The changed line was posted in the window just before, so it is part of what the call tries
    // to write together with the games.
    EXPECT_FALSE(form->CreateGames());
    ASSERT_FALSE(script.asked().isEmpty());
    EXPECT_TRUE(script.asked().last().text.contains("refused by the database"))
        << script.asked().last().text.toStdString();
    EXPECT_EQ(tables(), before);
    EXPECT_EQ(form->lineup(1).value("STAT1").toInt(), 9);  // still there to be saved
    // The edit is still unsaved, so cancelling asks about the line-up as well as about undoing.
    script.answer(ui::Button::No, "the line-up and player statistics of").answer(ui::Button::No, "undo");
    form->CancelEntry();
}

TEST_F(GamesFormTest, CreatingGamesRefusesIncompleteNumbersAndMalformedTemplates)
{
    // The first case has four players, as many as needed, but skips number 3. In the second the
    // numbers are right and the template's second line has no V.
    struct Case
    {
        const char *name;
        const char *method;
        int players;
        QList<int> numbers;
        const char *message;
    } cases[] = {
        {"number 3 missing", "1 1V1", 4, {1, 2, 4, 5}, "You must enter at least 4 players for each team and number them from 1 to 4"},
        {"malformed line", "1 1V1\n2 2-2", 2, {1, 2}, "Line 2 of the match template"},
    };
    for (const Case &c : cases) {
        // Each pass sets up its own line-up, template and extra players, so those of the pass
        // before must go first or the same ids would be inserted twice.
        exec("delete from GAMEPLAYERS");
        exec("delete from FIXTURES where FIXTUREID=9700");
        exec("delete from PLAYRAW where SURNAME='Extra'");
        racquetMatch(c.method, c.players);
        number(Team1, c.numbers);
        number(Team2, c.numbers);
        script.clear();
        auto form = open();
        script.answer(ui::Button::Ok);
        EXPECT_FALSE(form->CreateGames()) << c.name;
        ASSERT_FALSE(script.asked().isEmpty()) << c.name;
        EXPECT_TRUE(script.asked().last().text.contains(c.message)) << script.asked().last().text.toStdString();
        // The good first line of the second case must not produce a game either: the whole
        // template is read before anything is written.
        EXPECT_EQ(count("select count(*) from MATCHSCORES"), 0) << c.name;
        // The refusal leaves the line-up unchanged, so the question about undoing is the one
        // expected.
        script.answer(ui::Button::No, "undo");
        form->CancelEntry();
    }
}

TEST_F(PlayersFormTest, RolesDialogRefusesAPositionTwiceAndKeepsChangesUntilOk)
{
    // The code type separates the two lists: -1 is a position and -30 a role. The empty NAME_EN
    // makes the dialog fall back to NAME.
    exec("insert into CODES (UNIQUEID, CODETYPE, NAME, NAME_EN, SPORTID, RECSTATUS) values (9601, -1, 'Wing', NULL,"
         " 1, 1)");
    exec("insert into CODES (UNIQUEID, CODETYPE, NAME, SPORTID, RECSTATUS) values (9602, -30, 'Captain', 1, 1)");
    {
        TPlayerRolesForm form(conn());
        form.Open(80101, Team1, Match, 1);
        EXPECT_EQ(form.caption()->text(), "Current Match Roles for First80101 Sur80101");
        form.AddPosition(9601);
        // The second attempt gives a message and no second row, so with the role there are two
        // rows.
        script.answer(ui::Button::Ok);
        form.AddPosition(9601);
        EXPECT_EQ(script.asked().last().text, "This player is already assigned to this position.");
        form.AddRole(9602);
        ASSERT_EQ(form.roles().recordCount(), 2);
        EXPECT_EQ(form.roles().value(0, form.roles().fieldIndex("GAMEROLE")).toString(), "Wing");  // base name
        // Additions stay in the dialog until SaveAndClose, so the table is still empty here.
        EXPECT_EQ(count("select count(*) from GAMEPLAYERROLES"), 0);
        ASSERT_TRUE(form.SaveAndClose());
    }
    EXPECT_EQ(count("select count(*) from GAMEPLAYERROLES where PLAYERID=80101 and MATCHID=? and TEAMID=?",
                    {Match, Team1}),
              2);
    {
        TPlayerRolesForm form(conn());
        form.Open(80101, Team1, Match, 1);
        script.clear();
        // The removal is confirmed with Yes but lives in the dialog alone. Answering No to the
        // question on closing drops it, and both rows remain.
        script.answer(ui::Button::Yes, "remove this role");
        form.RemoveCurrent();
        script.answer(ui::Button::No, "the roles and positions of First80101 Sur80101");
        form.CancelAndClose();
        EXPECT_EQ(count("select count(*) from GAMEPLAYERROLES"), 2);  // Cancel keeps nothing
        TPlayerRolesForm empty(conn());
        empty.Open(80201, Team2, Match, 1);
        empty.RemoveCurrent();  // nothing to remove: nothing asked
        EXPECT_EQ(script.pending(), 0);
    }
}

TEST_F(PlayersFormTest, PlayersOfAGame)
{
    for (int p : {80101, 80102, 80103})
        exec("insert into GAMEPLAYERS (MATCHID, PLAYERID, TEAMID, PLAYNO) values (?, ?, ?, ?)",
             {Match, p, Team1, QString::number(p - 80100)});
    exec("insert into GAMEPLAYERS (MATCHID, PLAYERID, TEAMID, PLAYNO) values (?, 80201, ?, '1')", {Match, Team2});
    // A doubles game: slots 1 and 2 of side 1 are filled with their numbers, and -1 marks the free
    // slots.
    exec("insert into MATCHSCORES (MATCHID, GAMENO, GAMETYPE, P1T1, P2T1, P3T1, P1T2, P2T2, P3T2, P1T1NO, P2T1NO,"
         " P3T1NO, MATCHSTATUS) values (?, 4, 'D', 80101, 80102, -1, 80201, -1, -1, 1, 2, -1, 'N')",
         {Match});
    {
        TEditPlayerMatchForm form(conn());
        // FormShow loads the game and the two line-ups from these ids, so they must be set before
        // it is called.
        form.MatchID = Match;
        form.Team1ID = Team1;
        form.Team2ID = Team2;
        form.GameNo = 4;
        form.FormShow();
        EXPECT_EQ(form.players(1).recordCount(), 4);  // three players and "No Player"
        // The game type decides which slots show: D shows two and T shows three.
        EXPECT_TRUE(form.slotEditor(2, 1)->isVisibleTo(&form));
        EXPECT_FALSE(form.slotEditor(3, 1)->isVisibleTo(&form));
        form.game().setValue("GAMETYPE", "T");
        EXPECT_TRUE(form.slotEditor(3, 1)->isVisibleTo(&form));
        // The number is taken from the player's line-up entry as soon as he is chosen; 80103 was
        // entered there with number 3. The other slots keep theirs.
        form.game().setValue("P3T1", 80103);  // slot 3 takes its player's number
        EXPECT_EQ(form.game().value("P3T1NO").toInt(), 3);
        EXPECT_EQ(form.game().value("P2T1NO").toInt(), 2);
        form.game().setValue("P1T2", -1);  // "No Player"
        EXPECT_EQ(form.game().value("P1T2NO").toInt(), -1);
        // Going back to singles hides slots 2 and 3 but keeps their players, and the save below
        // writes them as they were.
        form.game().setValue("GAMETYPE", "S");  // slots hidden, not cleared
        EXPECT_FALSE(form.slotEditor(2, 1)->isVisibleTo(&form));
        ASSERT_TRUE(form.SaveAndClose());
    }
    EXPECT_EQ(scalar("select GAMETYPE||'/'||P2T1||'/'||P3T1||'/'||P3T1NO||'/'||P1T2||'/'||P1T2NO from MATCHSCORES"
                     " where MATCHID=? and GAMENO=4",
                     {Match})
                  .toString(),
              "S/80102/80103/3/-1/-1");
    // Every clear button needs the delete right.
    withoutRight(wkDelete);
    TEditPlayerMatchForm form(conn());
    form.MatchID = Match;
    form.Team1ID = Team1;
    form.Team2ID = Team2;
    form.GameNo = 4;
    form.FormShow();
    // Slots 2 and 3 on both sides. Each call must use up one answer for the refusal, which the
    // check for pending answers at the end covers.
    for (auto [slot, side] : {std::pair{2, 1}, std::pair{3, 1}, std::pair{2, 2}, std::pair{3, 2}}) {
        script.answer(ui::Button::Ok);
        form.ClearPlayer(slot, side);
    }
    EXPECT_EQ(form.game().value("P2T1").toInt(), 80102);
    EXPECT_EQ(form.game().value("P3T1").toInt(), 80103);
    UserRights().LoadFromLevelStr(QString(50, QLatin1Char('T')));
    // With the right back, clearing empties the player and leaves his number. Choosing "No Player"
    // in the list is different: that sets the number to -1 too.
    form.ClearPlayer(2, 1);
    EXPECT_EQ(form.game().value("P2T1").toInt(), -1);
    EXPECT_EQ(form.game().value("P2T1NO").toInt(), 2);  // the number stays
    script.answer(ui::Button::No, "the players of game 4");
    form.CancelAndClose();
    EXPECT_EQ(script.pending(), 0);
}

TEST_F(GamesFormTest, AMemberKnockoutIsSavedFromItsGame)
{
    // In a members' competition the match's TEAM_1 and TEAM_2 hold player ids, so these ids go
    // where other tests have teams.
    const int a = Team1 * 100 + 1, b = Team2 * 100 + 1, c = Third * 100 + 1;
    exec("update COMP set SPORT_ID=13, COMPETITORTYPE=2, SINGLESORDOUBLES='S', SETSPERMATCH=3, WINNINGSCORE=11"
         " where COMP_ID=?",
         {Comp});
    exec("update MATCHES set TEAM_1=?, TEAM_2=? where MATCH_ID=?", {a, b, Match});
    // The final already has its second competitor. Its first place is left for the winner of this
    // match.
    exec("update MATCHES set TEAM_2=? where MATCH_ID=?", {c, Final});
    exec("insert into MATCHSCORES (MATCHID, GAMENO, GAMETYPE, P1T1, P2T1, P3T1, P1T2, P2T2, P3T2, MATCHSTATUS)"
         " values (?, 1, 'S', ?, -1, -1, ?, -1, -1, 'N')",
         {Match, a, b});
    auto form = open(2);
    // With one singles game between two members, the window takes the result from that game: the
    // games page shows, the line-up page does not, and there is no team id.
    ASSERT_TRUE(form->SingleGameEntry);
    EXPECT_TRUE(form->pageVisible(TGeneralResultsForm::IndividualPage));
    EXPECT_FALSE(form->pageVisible(TGeneralResultsForm::Players1Page));
    EXPECT_EQ(form->Team1ID, -99);
    ASSERT_EQ(form->games().recordCount(), 1);
    // The typed 5 and 7 are the losing scores of side 2, so side 1 gets 11 in both sets and wins
    // the game.
    type(*form, 0, 13, 5);
    type(*form, 0, 14, 7);
    EXPECT_EQ(form->games().value("MATCHSTATUS").toString(), "D");
    // No separate roll-up is called: the save itself takes the winner from the game and moves him
    // on to the final.
    ASSERT_TRUE(form->Save()) << (script.asked().isEmpty() ? "" : script.asked().last().text.toStdString());
    EXPECT_EQ(scalar("select WINNER||'/'||PLAYED||'/'||FORFEIT from MATCHES where MATCH_ID=?", {Match}).toString(),
              QString("%1/T/F").arg(a));
    EXPECT_EQ(scalar("select TEAM_1 from MATCHES where MATCH_ID=?", {Final}).toInt(), a);  // on to the final
    EXPECT_EQ(scalar("select S1T1||'-'||S1T2 from MATCHSCORES where MATCHID=?", {Match}).toString(), "11-5");
}

TEST_F(PlayersFormTest, AFailedStoreKeepsTheDialogsOpenWithTheError)
{
    exec("insert into CODES (UNIQUEID, CODETYPE, NAME, SPORTID, RECSTATUS) values (9602, -30, 'Captain', 1, 1)");
    exec("insert into GAMEPLAYERS (MATCHID, PLAYERID, TEAMID, PLAYNO) values (?, 80101, ?, '1')", {Match, Team1});
    exec("insert into MATCHSCORES (MATCHID, GAMENO, GAMETYPE, P1T1, P2T1, P3T1, P1T2, P2T2, P3T2, MATCHSTATUS)"
         " values (?, 1, 'S', 80101, -1, -1, -1, -1, -1, 'N')",
         {Match});
    // The triggers are created after the rows above, and the one on MATCHSCORES fires on updates,
    // so the setup goes through and just the dialogs' saves fail.
    exec("create exception E_REFUSED 'refused by the database'");
    exec("create trigger T_NO_ROLES for GAMEPLAYERROLES before insert as begin exception E_REFUSED; end");
    exec("create trigger T_NO_GAMES for MATCHSCORES before update as begin exception E_REFUSED; end");

    TPlayerRolesForm roles(conn());
    roles.Open(80101, Team1, Match, 1);
    roles.AddRole(9602);
    script.answer(ui::Button::Ok);
    EXPECT_FALSE(roles.SaveAndClose());
    // The standard error box: the work named, then the database's message.
    EXPECT_TRUE(script.asked().last().text.startsWith(
        "An error has occurred in updating roles/positions. The error message was\n"))
        << script.asked().last().text.toStdString();
    EXPECT_TRUE(script.asked().last().text.contains("refused by the database"));
    // A result of 0 means the dialog has not been closed, so the user can try again without
    // entering the role a second time.
    EXPECT_EQ(roles.result(), 0);  // still open
    EXPECT_EQ(roles.roles().recordCount(), 1);  // what was added is still there

    TEditPlayerMatchForm game(conn());
    game.MatchID = Match;
    game.Team1ID = Team1;
    game.Team2ID = Team2;
    game.GameNo = 1;
    game.FormShow();
    // The smallest change that gives the save something to write; the update trigger then refuses
    // it.
    game.game().setValue("T1HCP", 3);
    script.answer(ui::Button::Ok);
    EXPECT_FALSE(game.SaveAndClose());
    EXPECT_TRUE(script.asked().last().text.startsWith(
        "An error has occurred in updating player match data. The error message was\n"))
        << script.asked().last().text.toStdString();
    EXPECT_EQ(game.result(), 0);
    EXPECT_EQ(count("select count(*) from MATCHSCORES where T1HCP is not null"), 0);
}

TEST_F(PlayersFormTest, SendOffsAndReportedOffencesBecomeTribunalCases)
{
    exec("insert into GAMEPLAYERS (MATCHID, PLAYERID, TEAMID) values (?, 80201, ?)", {Match, Team2});
    exec("insert into GAMEPLAYERS (MATCHID, PLAYERID, TEAMID) values (?, -999, ?)", {Match, Team2});
    // The number of days from the send-off to the hearing, which gives the hearing date checked
    // below.
    exec("update IDCTRL set TRIBUNALAFTER=10");
    QList<TTribunalCase> opened;
    QList<int> edited;
    auto form = open();
    // The window hands tribunal cases to these two callbacks, so the test can collect them without
    // opening the tribunal windows.
    form->OpenTribunalCase = [&](const TTribunalCase &c) { opened << c; };
    form->EditTribunalCase = [&](int id) { edited << id; };
    db::DataSet &d = form->lineup(2);
    ASSERT_TRUE(d.locate("PLAYERID", -999));
    form->SendOff(2);
    form->ReportOffence(2);
    EXPECT_TRUE(opened.isEmpty());  // the side's own row: nothing

    ASSERT_TRUE(d.locate("PLAYERID", 80201));
    // The first send-off opens a new case at once, with its own number and the result filled in.
    form->SendOff(2);
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened[0].result, "Send Off");
    EXPECT_EQ(opened[0].teamId, Team2);
    EXPECT_EQ(opened[0].hearingDate, QDate::currentDate().addDays(10));
    EXPECT_GT(opened[0].tribunalId, 0);

    // The player's send-off already recorded for this match (a deleted one does not count).
    exec("insert into TRIBUNAL (TRIBUNAL_ID, PLAYER_ID, MATCH_ID, RESULT, RECSTATUS) values (56, 80201, ?, 'Send Off', -1)",
         {Match});
    exec("insert into TRIBUNAL (TRIBUNAL_ID, PLAYER_ID, MATCH_ID, RESULT, RECSTATUS) values (55, 80201, ?, 'Send Off', 1)",
         {Match});
    // Yes opens the recorded case 55 for editing and creates nothing. No goes on to a new case,
    // which must have a number of its own.
    script.answer(ui::Button::Yes, "already has a recorded send off");
    form->SendOff(2);
    EXPECT_EQ(edited, QList<int>({55}));
    script.answer(ui::Button::No, "already has a recorded send off");
    form->SendOff(2);
    ASSERT_EQ(opened.size(), 2);
    EXPECT_NE(opened[1].tribunalId, opened[0].tribunalId);

    // A reported offence asks nothing, although a send-off is on record, and carries its own flag
    // with an empty result.
    form->ReportOffence(2);
    ASSERT_EQ(opened.size(), 3);
    EXPECT_TRUE(opened[2].reportedOffence);
    EXPECT_TRUE(opened[2].result.isEmpty());
    // Without the Tribunal right neither entrance records a case: the
    // refusal is the Tribunal's, asked before a case number is taken.
    withoutRight(raTribunals);
    // The counter from which case numbers are taken. If a refused attempt changed it, a number
    // would have been used up for no case.
    const QVariant numbers = scalar("select TRIBUNAL from IDCTRL");
    const struct {
        const char *entrance;
        std::function<void()> press;
    } entrances[] = {{"Report Offence", [&] { form->ReportOffence(2); }}, {"Send Off", [&] { form->SendOff(2); }}};
    for (const auto &e : entrances) {
        SCOPED_TRACE(e.entrance);
        script.answer(ui::Button::Ok);
        // Both entrances must show the refusal and leave the opened cases at 3.
        e.press();
        EXPECT_EQ(opened.size(), 3);
        EXPECT_TRUE(script.asked().last().text.startsWith("You do not have access rights to this area"));
        EXPECT_EQ(scalar("select TRIBUNAL from IDCTRL"), numbers);
    }
}

TEST_F(PlayersFormTest, ARacquetPlayerWithoutANumberGetsTheNextOne)
{
    exec("update COMP set SPORT_ID=13 where COMP_ID=?", {Comp});
    // The gap at 3 and 4 is deliberate: the new player must get 6, the highest plus one, and not a
    // free number in between.
    const int numbers[3] = {1, 2, 5};
    for (int i = 0; i < 3; ++i)
        exec("insert into GAMEPLAYERS (MATCHID, PLAYERID, TEAMID, PLAYNO) values (?, ?, ?, ?)",
             {Match, 80101 + i, Team1, QString::number(numbers[i])});
    // Added after the line-up was filled, this player is registered for the team but has no line
    // in the match yet, and his registration has no number.
    exec("insert into PLAYRAW (PLAYER_ID, FIRST_NAME, SURNAME, RECSTATUS) values (80104, 'New', 'Zed', 1)");
    exec("insert into REGPLAY (REGPLAY_ID, PLAYER_ID, TEAM_ID, COMP_ID, IS_ACTIVE, RECSTATUS) values (80104, 80104,"
         " ?, ?, 'T', 1)",
         {Team1, Comp});
    auto form = open();
    form->LoadTeamLineup(1, true);
    db::DataSet &reg = form->registeredPlayers(1);
    ASSERT_TRUE(reg.locate("PLAYER_ID", 80104));
    // The record number counts from 1 and AddRegisteredPlayer expects positions from 0.
    form->AddRegisteredPlayer(1, {reg.recNo() - 1});
    ASSERT_TRUE(form->lineup(1).locate("PLAYERID", 80104));
    EXPECT_EQ(form->lineup(1).value("PLAYNO").toString(), "6");
}

TEST_F(PlayersFormTest, TheFederationWorksTeamFormulasOutOnTheTeamsPageOnly)
{
    // Stays set while the pages are changed, unlike in the line-up test, because the formulas are
    // attached when the teams page is shown.
    Globals().ClientID = "0003";
    auto form = open();
    form->pages()->setCurrentIndex(TGeneralResultsForm::Players1Page);
    // beforePost holds the step that works the formulas out when a row is posted; being empty
    // means that none runs.
    EXPECT_FALSE(form->teamStats(1).beforePost);
    EXPECT_FALSE(form->teamStats(2).beforePost);
    form->pages()->setCurrentIndex(TGeneralResultsForm::TeamsPage);
    EXPECT_TRUE(form->teamStats(1).beforePost);
    EXPECT_TRUE(form->teamStats(2).beforePost);
    // The hooks are already in place, so neither clearing the client number nor leaving the page
    // takes them away.
    Globals().ClientID.clear();
    form->pages()->setCurrentIndex(TGeneralResultsForm::Players2Page);
    EXPECT_TRUE(form->teamStats(1).beforePost);  // elsewhere they stay
}

TEST_F(GamesFormTest, ProblemsAreOfferedForCorrection)
{
    racquetMatch("1 1V1", 1);
    number(Team1, {1});
    number(Team2, {1});
    auto form = open();
    ASSERT_TRUE(form->CreateGames());
    db::DataSet &g = form->games();
    // Written through the data set, the score skips the grid's completion and status, which leaves
    // 11 against nothing on a game still unplayed. That gives the two problems checked below.
    g.first();
    g.edit();
    g.setValue("S1T1", 11);  // a score on a game left "Unplayed"
    g.post();
    // The score did not come in through the grid, so the test marks the games as changed itself.
    form->IndividualMatchesModified = true;
    // Yes stops the save and leads to the games page for correction.
    script.answer(ui::Button::Yes, "Would you like to correct these errors").answer(ui::Button::Ok, "Please correct");
    EXPECT_FALSE(form->Save());
    EXPECT_TRUE(script.asked()[0].text.contains("Match 1 is flagged as unplayed but has some scores entered."));
    EXPECT_TRUE(script.asked()[0].text.contains("Match 1 has a score for Team 1 but not for Team 2 in Set 1"));
    EXPECT_EQ(form->pages()->currentIndex(), TGeneralResultsForm::IndividualPage);
    // No accepts the games as they are, and the odd score is stored with the status still at
    // unplayed.
    script.answer(ui::Button::No, "Would you like to correct these errors");
    ASSERT_TRUE(form->UpdateMatchFromGames(false, true));
    EXPECT_EQ(scalar("select MATCHSTATUS||'/'||S1T1 from MATCHSCORES where MATCHID=?", {Match}).toString(), "N/11");
}

TEST_F(PlayersFormTest, TheRolesDialogsCodeListsFollowTheCodesEditor)
{
    QList<int> edited;
    // Runs when the codes editor opens modally: it notes the code type, adds a code of that type
    // as a user would, and closes the editor. Without it the modal window would wait for input.
    pennant::test::OnModal<organisation::TEditCodesForm> codeList([&](organisation::TEditCodesForm &list) {
        const int codeType = list.CodeType;
        edited << codeType;
        // The id is made from the type, 9730 for -30 and 9701 for -1, so the two runs do not
        // collide.
        exec("insert into CODES (UNIQUEID, CODETYPE, NAME, SPORTID, RECSTATUS) values (?, ?, 'New', 1, 1)",
             {9700 - codeType, codeType});
        list.reject();
    });
    TPlayerRolesForm form(conn());
    form.Open(80101, Team1, Match, 1);
    const int roles = form.roleList().recordCount(), positions = form.positionList().recordCount();
    form.EditCodes(-30);
    form.EditCodes(-1);
    EXPECT_EQ(edited, QList<int>({-30, -1}));
    // Each list grows by its own new code, although the editor was closed with reject, so the
    // dialog reads them again however the editor ends.
    EXPECT_EQ(form.roleList().recordCount(), roles + 1);
    EXPECT_EQ(form.positionList().recordCount(), positions + 1);
    form.CancelAndClose();
}

// Basketball's percentages are worked out, not typed: in the line-up and the
// team statistics they take no typing, Tab passes over them (as it passes
// over the player's name), and posting a row works them out.
TEST_F(PlayersFormTest, BasketballPercentagesAreWorkedOutAndTabPassesOverThem)
{
    exec("update COMP set SPORT_ID=6 where COMP_ID=?", {Comp});
    {
        // The standard statistics must be committed before the window opens, since it builds its
        // columns from them.
        db::Transaction tr(conn());
        InitActiveStats(tr, Comp, 6, QStringLiteral("EN"));
        tr.commit();
    }
    exec("insert into GAMEPLAYERS (MATCHID, PLAYERID, TEAMID) values (?, 80101, ?)", {Match, Team1});
    auto form = open();
    // This test sends key presses, which need a window that is really shown.
    form->show();
    // The same checks run on the line-up and on the team statistics, as both grids use the same
    // kind of model.
    for (const auto &[page, grid] : {std::pair{int(TGeneralResultsForm::Players1Page), form->lineupGrid(1)},
                                     {int(TGeneralResultsForm::TeamsPage), form->teamStatsGrid(1)}}) {
        SCOPED_TRACE(grid->objectName().toStdString());
        form->pages()->setCurrentIndex(page);
        // Lets the page change take effect before the grid gets its keys.
        QApplication::processEvents();
        auto *model = qobject_cast<ui::DataSetModel *>(grid->model());
        ASSERT_NE(model, nullptr);
        const auto column = [&](const char *field) {
            for (int c = 0; c < model->columnCount(); ++c)
                if (model->def(c).field.compare(QLatin1String(field), Qt::CaseInsensitive) == 0)
                    return c;
            return -1;
        };
        // STAT3 is the percentage and stands between STAT2 and STAT4, so Tab from STAT2 must land
        // on STAT4, and Backtab must come back the same way.
        const int made = column("STAT2"), percent = column("STAT3"), attempts3 = column("STAT4");
        ASSERT_GE(made, 0);
        ASSERT_GE(percent, 0);
        EXPECT_FALSE(model->flags(model->index(0, percent)) & Qt::ItemIsEditable);
        EXPECT_TRUE(model->flags(model->index(0, made)) & Qt::ItemIsEditable);
        // Ten in STAT1 and four in STAT2 give 4 / 10 = 40 percent once the row is posted.
        ASSERT_TRUE(model->setData(model->index(0, column("STAT1")), QStringLiteral("10"), Qt::EditRole));
        ASSERT_TRUE(model->setData(model->index(0, made), QStringLiteral("4"), Qt::EditRole));
        grid->setCurrentIndex(model->index(0, made));
        QTest::keyClick(grid, Qt::Key_Tab);
        EXPECT_EQ(grid->currentIndex().column(), attempts3);
        QTest::keyClick(grid, Qt::Key_Backtab);
        EXPECT_EQ(grid->currentIndex().column(), made);
    }
    // The post is what works the percentage out, so it comes before the check in both sets.
    form->lineup(1).post();
    EXPECT_DOUBLE_EQ(form->lineup(1).value("STAT3").toDouble(), 40.0);
    form->teamStats(1).post();
    EXPECT_DOUBLE_EQ(form->teamStats(1).value("STAT3").toDouble(), 40.0);
}
