// The rules of one ladder row: the percentage by sport, the form guide, the
// ladder points stored on a match, and how one match changes both sides' rows
// in each sport (folded in through a real rebuild of a one-match round).

#include "LadderFixture.h"

#include <ladders/MatchLadderPoints.h>
#include <ladders/PercCalc.h>

namespace pennant::testing {
namespace {

// ---------------------------------------------------------------- percentage

TEST(LadderPercentage, FormulasBySport)
{
    struct Case {
        const char *name;
        int sport, decPts, forPts, agstPts, innFor, innAgst;
        bool ok;
        const char *text;
    };
    // The sports differ in formula. Football takes 300/200 as 150%, baseball the share 30/(30+20)
    // = 0.6. Softball subtracts the averages, 40/8 - 30/10 = 2, while cricket divides them,
    // (400/10) / (300/15) = 2. A zero divisor or an unknown sport is a failure. Rounding goes to
    // the even neighbour: 1/8 is 12.5%, which becomes 12.
    const Case cases[] = {
        {"football 300/200", 1, 5, 300, 200, 0, 0, true, "150.00000"},
        {"netball 1/3 two places", 5, 2, 1, 3, 0, 0, true, "33.33"},
        {"netball 2/3 two places", 5, 2, 2, 3, 0, 0, true, "66.67"},
        {"baseball 30/20", 2, 5, 30, 20, 0, 0, true, "0.60000"},
        {"baseball nothing scored", 2, 5, 0, 0, 0, 0, false, ""},
        {"softball runs per innings", 4, 5, 40, 30, 8, 10, true, "2.00000"},
        {"softball no innings", 4, 5, 40, 30, 0, 10, false, ""},
        {"cricket runs per wicket", 7, 5, 400, 300, 10, 15, true, "2.00000"},
        {"cricket no wickets taken", 7, 5, 400, 300, 10, 0, false, ""},
        {"football nothing against", 1, 5, 50, 0, 0, 0, false, ""},
        {"sport out of range", 40, 2, 10, 0, 0, 0, false, ""},
        {"half to even", 1, 0, 1, 8, 0, 0, true, "12"},  // 12.5 -> 12
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TCustomPercCalc calc;
        calc.Sport = c.sport;
        calc.DecPts = c.decPts;
        calc.ForPts = c.forPts;
        calc.AgstPts = c.agstPts;
        calc.InnFor = c.innFor;
        calc.InnAgst = c.innAgst;
        EXPECT_EQ(calc.Calculate(), c.ok);
        // A failure gives the fixed text 0.00 whatever DecPts says; the failing cases with five
        // places show it.
        EXPECT_EQ(calc.Percentage, c.ok ? QString::fromLatin1(c.text) : QStringLiteral("0.00"));
        EXPECT_EQ(calc.Failed(), !c.ok);
    }
    // A row without any score has nothing to divide by. At this level the failure turns into a
    // plain 0, which can be stored in the ladder.
    TLadderRow byesOnly;
    EXPECT_EQ(CalcLadderPercentage(1, 5, byesOnly), 0.0);
}

// ---------------------------------------------------------------- form guide

TEST(LadderFormGuide, LastFiveCountsAndStreak)
{
    // The rule letter decides whether a draw keeps a winning streak alive, and seeded is the
    // streak handed in from before. Losing streaks are negative.
    struct Case {
        const char *record;
        char rule;
        int seeded;
        const char *last5;
        int wins, draws, losses, streak;
    };
    // For WWLDW the closing draw and win make 2 under rule N, but under W the draw ends the run
    // and leaves 1. WD under W gives 0 in spite of the seeded 5, while BB has no result to count
    // and keeps its seeded 3. A bye beside other results counts as a win in the last five, yet BB
    // has 0 wins. LLLLLLWW is cut to LLLWW before counting.
    const Case cases[] = {
        {"WWLBDW", 'N', 0, "WLBDW", 3, 1, 1, 2},
        {"WWLDW", 'N', 0, "WWLDW", 3, 1, 1, 2},
        {"WWLDW", 'W', 0, "WWLDW", 3, 1, 1, 1},
        {"WLL", 'N', 0, "WLL", 1, 0, 2, -2},
        {"WD", 'W', 5, "WD", 1, 1, 0, 0},
        {"BB", 'N', 3, "BB", 0, 0, 0, 3},
        {" ", 'N', 0, "", 0, 0, 0, 0},
        {"LLLLLLWW", 'N', 0, "LLLWW", 2, 0, 3, 2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.record);
        const TFormGuide g = ComputeFormGuide(QString::fromLatin1(c.record), QLatin1Char(c.rule), c.seeded);
        EXPECT_EQ(g.Last5, QString::fromLatin1(c.last5));
        EXPECT_EQ(g.Last5Wins, c.wins);
        EXPECT_EQ(g.Last5Draws, c.draws);
        EXPECT_EQ(g.Last5Losses, c.losses);
        EXPECT_EQ(g.Streak, c.streak);
    }
}

// ---------------------------------------------------------------- match ladder points

class MatchLadderPointsTest : public LadderTest
{
};

// The cases pin down which rule goes first when several apply to a match, so moving a check in the
// calculation can break them even if each rule stays the same.
TEST_F(MatchLadderPointsTest, RulesInOrder)
{
    struct Case {
        const char *name;
        int sport;
        const char *compSet;  // extra COMP settings
        int team1, team2;
        QVariantMap match;
        double p1, p2;        // expected (9/9 = left as it was)
    };
    const QVariant null;
    // The lock beats the winner, and cricket takes its totals even for a forfeit, without adding
    // the 3 batting points. Bowls by sets gives the 10 win points and ignores the total of 30; by
    // rinks, or without a style, the totals count. With two placeholders side 1 is treated as the
    // bye, hence 0 and 4. The last draw gives 2 + 1 - 0.5 = 2.5 and 2 - 1 = 1.
    const Case cases[] = {
        {"locked keeps hand-set points", 1, "", 1, 2, {{"LADDER_PTS_LOCKED", "T"}, {"WINNER", 2}}, 9, 9},
        {"unplayed keeps its points", 1, "", 1, 2, {{"PLAYED", "F"}}, 9, 9},
        {"win of side 1", 1, "", 1, 2, {{"WINNER", 1}}, 4, 0},
        {"win of side 2", 1, "", 1, 2, {{"WINNER", 2}}, 0, 4},
        {"draw", 1, "", 1, 2, {{"WINNER", 0}}, 2, 2},
        {"bye of side 1 placeholder", 1, "", -1, 2, {{"WINNER", 2}}, 0, 4},
        {"bye of side 2 placeholder", 1, "", 1, -1, {{"WINNER", 1}}, 4, 0},
        {"both placeholders", 1, "", -1, -2, {{"WINNER", 0}}, 0, 4},
        {"forfeit won by side 2", 5, "FORFEIT_PTS=4, FORFEIT_PTS_AG=-1", 1, 2, {{"FORFEIT", "T"}, {"WINNER", 2}}, -1, 4},
        {"forfeit without winner", 5, "FORFEIT_PTS=4, FORFEIT_PTS_AG=-1", 1, 2, {{"FORFEIT", "T"}, {"WINNER", 0}}, -1, -1},
        {"empty forfeit column is an ordinary result", 1, "", 1, 2, {{"FORFEIT", null}, {"WINNER", 1}}, 4, 0},
        {"win points 2.5 kept", 1, "WIN_PTS=2.5", 1, 2, {{"WINNER", 1}}, 2.5, 0},
        {"cricket takes its totals", 7, "BONUS_PTS_INNINGS_SEP='T'", 1, 2,
         {{"FORFEIT", "T"}, {"WINNER", 1}, {"TEAM1_TOTAL_PTS", 6.5}, {"TEAM2_TOTAL_PTS", 1}, {"TEAM1_BATTING_PTS", 3}},
         6.5, 1},
        {"bowls by sets: win and loss", 3, "SCORESTYLE='S'", 1, 2, {{"WINNER", 1}, {"TEAM1_TOTAL_PTS", 30}}, 10, 0},
        {"bowls by rinks: totals", 3, "SCORESTYLE='R'", 1, 2, {{"WINNER", 1}, {"TEAM1_TOTAL_PTS", 16}, {"TEAM2_TOTAL_PTS", 2}}, 16, 2},
        {"bowls without score style: totals", 3, "SCORESTYLE=null", 1, 2, {{"WINNER", 1}, {"TEAM1_TOTAL_PTS", 16}}, 16, 0},
        {"draw with bonus and penalties", 1, "BONUS_PTS_INNINGS_SEP='T'", 1, 2,
         {{"WINNER", 0}, {"TEAM1_BATTING_PTS", 1}, {"TEAM1_OVERSPENALTIES", 0.5}, {"TEAM2_OVERSPENALTIES", 1}}, 2.5, 1},
    };
    int comp = 100;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ++comp;
        addComp(comp, c.sport, 1, QString::fromLatin1(c.compSet));
        QVariantMap extra = c.match;
        // Both sides start at 9, so points that were not written can be told from a calculated 0.
        // A new case must not have 9 and 9 as its calculated result, because the next step reads
        // that pair as no write.
        extra.insert("TEAM_1_LADDER_PTS", 9);
        extra.insert("TEAM_2_LADDER_PTS", 9);
        const int id = addMatch(comp, 1, c.team1, c.team2, 0, 0, extra);
        const bool expectWrite = !(c.p1 == 9 && c.p2 == 9);
        // The return value tells whether points were written: false for the locked and the
        // unplayed match, and also, without an exception, for an id that does not exist.
        EXPECT_EQ(RecalcMatchLadderPoints(id), expectWrite);
        EXPECT_DOUBLE_EQ(scalar("select TEAM_1_LADDER_PTS from MATCHES where MATCH_ID=?", {id}).toDouble(), c.p1);
        EXPECT_DOUBLE_EQ(scalar("select TEAM_2_LADDER_PTS from MATCHES where MATCH_ID=?", {id}).toDouble(), c.p2);
    }
    EXPECT_FALSE(RecalcMatchLadderPoints(999999));
}

// ---------------------------------------------------------------- accumulation by sport

class AccumulationTest : public LadderTest
{
};

// Every case has a competition of its own with one match in one round, so each ladder row shows
// exactly what that match added to it.
TEST_F(AccumulationTest, OneMatchChangesBothRows)
{
    // The two maps name just the columns that matter to the case; the others are not compared.
    struct Case {
        const char *name;
        int sport;
        const char *compSet;
        double score1, score2;
        QVariantMap match;
        QStringList setup;  // further statements (%1 = the match id)
        QVariantMap home, away;
    };
    const QVariant null;
    // Football 10-8 gives 10/8 = 125% and 8/10 = 80%. Bowls by rinks adds the match win to the
    // rinks, 10 + 3 * 2 = 16, against 1 * 2 for the loser. With equal shots the WINNER column
    // decides won and lost, but both sides get the 5 draw points. Cricket sums the innings, 150 +
    // 40 runs and 7 + 2 wickets. The netball forfeit keeps its goals although it counts neither as
    // played nor as won.
    const Case cases[] = {
        {"football 10-8 home win", 1, "WIN_PTS=4, LOSS_PTS=0", 10, 8, {}, {},
         {{"PLAYED", 1}, {"WON", 1}, {"HOMEWINS", 1}, {"WDLRECORD", "W"}, {"FOR_", 10}, {"AGAINST", 8}, {"POINTS", 4},
          {"PERCENTAGE", 125}, {"CONFWINS", 1}},
         {{"PLAYED", 1}, {"LOST", 1}, {"AWAYLOSSES", 1}, {"WDLRECORD", "L"}, {"FOR_", 8}, {"AGAINST", 10}, {"POINTS", 0},
          {"PERCENTAGE", 80}}},
        {"0-0 draw earns the no-score draw points", 10, "DRAW_PTS=2, DRAW_PTS_NO_SCORE=1", 0, 0, {}, {},
         {{"DRAWN", 1}, {"WDLRECORD", "D"}, {"POINTS", 1}}, {{"DRAWN", 1}, {"POINTS", 1}}},
        {"2-2 draw earns the draw points", 10, "DRAW_PTS=2, DRAW_PTS_NO_SCORE=1", 2, 2, {}, {},
         {{"DRAWN", 1}, {"POINTS", 2}}, {{"DRAWN", 1}, {"POINTS", 2}}},
        {"washout without winner", 1, "WASHOUTS_TO_PLAYED='F', DRAW_PTS=2, DRAW_PTS_NO_SCORE=1", 0, 0,
         {{"PLAYED", "F"}, {"WASHOUT", "T"}}, {},
         {{"PLAYED", 0}, {"WASHOUTS", 1}, {"DRAWN", 1}, {"WDLRECORD", "D"}, {"POINTS", 1}},
         {{"PLAYED", 0}, {"WASHOUTS", 1}, {"DRAWN", 1}}},
        {"empty forfeit column is an ordinary result", 10, "", 3, 1, {{"FORFEIT", null}}, {},
         {{"WON", 1}, {"FORFEITWINS", 0}, {"POINTS", 3}}, {{"LOST", 1}, {"FORFEITS", 0}}},
        {"netball forfeit", 5, "FWINSTOWINS='F', FWINSTOPLAYED='F', FORFEIT_PTS=4, FORFEIT_PTS_AG=-1", 10, 0,
         {{"FORFEIT", "T"}}, {},
         {{"FORFEITWINS", 1}, {"WON", 0}, {"PLAYED", 0}, {"POINTS", 4}, {"WDLRECORD", ""}, {"FOR_", 10}},
         {{"FORFEITS", 1}, {"LOST", 0}, {"POINTS", -1}, {"WDLRECORD", ""}}},
        {"gaelic football forfeit changes nothing", 14, "", 10, 0, {{"FORFEIT", "T"}}, {},
         {{"FORFEITWINS", 0}, {"POINTS", 0}, {"FOR_", 0}}, {{"FORFEITS", 0}, {"POINTS", 0}}},
        {"bowls by rinks", 3, "SCORESTYLE='R', RINK_WIN_PTS=2, RINK_LOSS_PTS=0, WIN_PTS=10", 80, 60, {},
         {"insert into TEAMSTATBOWLS (MATCH_ID, TEAM_ID, RINKS_WON, RINKS_LOST, RINKS_TIED) values (%1, 1, 3, 1, 0)",
          "insert into TEAMSTATBOWLS (MATCH_ID, TEAM_ID, RINKS_WON, RINKS_LOST, RINKS_TIED) values (%1, 2, 1, 3, 0)"},
         {{"WON", 1}, {"POINTS", 16}, {"FOR_", 80}}, {{"LOST", 1}, {"POINTS", 2}}},
        {"bowls winner on rinks with equal shots", 3, "SCORESTYLE='R', RINK_WIN_PTS=0, DRAW_PTS=5", 70, 70,
         {{"WINNER", 1}}, {}, {{"WON", 1}, {"POINTS", 5}}, {{"LOST", 1}, {"POINTS", 5}}},
        {"cricket innings and wickets", 7, "PENALTY_POINTS=1", 0, 0,
         {{"WINNER", 1}, {"TEAM1_TOTAL_PTS", 6}, {"TEAM2_TOTAL_PTS", 0}, {"TEAM1_BATTING_PTS", 1}, {"TEAM2_BOWLING_PTS", 1}}, 
         {"insert into TEAMINNINGS (MATCH_ID, TEAM_ID, INNINGS_NUM, SCORE, WKTS) values (%1, 1, 1, 150, 7)",
          "insert into TEAMINNINGS (MATCH_ID, TEAM_ID, INNINGS_NUM, SCORE, WKTS) values (%1, 1, 2, 40, 2)",
          "insert into TEAMINNINGS (MATCH_ID, TEAM_ID, INNINGS_NUM, SCORE, WKTS) values (%1, 2, 1, 120, 10)"},
         {{"WON", 1}, {"FOR_", 190}, {"FOR2", 9}, {"AGAINST", 120}, {"AGAINST2", 10}, {"POINTS", 6}, {"BONUSPOINTS", 1}},
         {{"LOST", 1}, {"FOR_", 120}, {"FOR2", 10}, {"AGAINST", 190}, {"POINTS", 0}, {"BONUSPOINTS", 1}}},
        {"stored ladder points", 1, "USETEAMLADDERPTS='T'", 5, 1,
         {{"TEAM_1_LADDER_PTS", 3.5}, {"TEAM_2_LADDER_PTS", 1}}, {}, {{"POINTS", 3.5}}, {{"POINTS", 1}}},
    };
    int comp = 200;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ++comp;
        addComp(comp, c.sport, 1, QString::fromLatin1(c.compSet));
        addTeam(comp, 1);
        addTeam(comp, 2);
        const int id = addMatch(comp, 1, 1, 2, c.score1, c.score2, c.match);
        // The statements need the id of the new match and must run before the rebuild, which reads
        // the rinks and innings they insert.
        for (const QString &s : c.setup)
            exec(s.arg(id));
        stats.RebuildLadder(comp, 1, -1, false);
        expectColumns(row(comp, 1, 1), c.home, "home");
        expectColumns(row(comp, 1, 2), c.away, "away");
    }
}

TEST_F(AccumulationTest, ByesAndPlaceholders)
{
    addComp(300, 1, 1, "BYE_PTS=4, BYES_TO_PLAYED='T'");
    addTeam(300, 7);
    addMatch(300, 1, 7, -1, 0, 0, {{"WINNER", 7}});
    // A match between two placeholders, which gives both of them a row of their own.
    addMatch(300, 1, -1, -2, 0, 0, {{"WINNER", 0}});
    stats.RebuildLadder(300, 1, -1, false);
    expectColumns(row(300, 1, 7), {{"BYES", 1}, {"POINTS", 4}, {"WDLRECORD", "B"}, {"PLAYED", 1}, {"INCLUDEINLADDER", "T"}},
                  "team with a bye");
    // Placeholders collect byes like a team but are marked as outside the ladder, so they do not
    // show up as competitors.
    for (int placeholder : {-1, -2})
        expectColumns(row(300, 1, placeholder), {{"BYES", 1}, {"INCLUDEINLADDER", "F"}}, "placeholder");

    addComp(301, 1, 1, "BYE_PTS=4, BYES_TO_PLAYED='F'");
    addTeam(301, 7);
    // Here the placeholder is side 1, the other way round from competition 300, and the bye must
    // still go to team 7.
    addMatch(301, 1, -1, 7, 0, 0, {{"WINNER", 7}});
    stats.RebuildLadder(301, 1, -1, false);
    // The bye itself is counted even though it does not add to PLAYED. The percentage is 0 because
    // the row has no score to divide.
    expectColumns(row(301, 1, 7), {{"BYES", 1}, {"PLAYED", 0}, {"PERCENTAGE", 0}}, "bye not counted as played");
}

TEST_F(AccumulationTest, SettingsConversions)
{
    // (The boolean domain admits only 'T' and 'F'.)
    addComp(400, 3, 6, "USETEAMLADDERPTS='T', BYES_TO_PLAYED='F', SCORESTYLE='R', COMPSTYLE=1, NUMGROUPS=4,"
                       " WIN_PTS=null, STREAKTYPE=null");
    TLadderSettings s = stats.LoadLadderSettings(400);
    EXPECT_TRUE(s.UseTeamLadderPts);
    EXPECT_FALSE(s.Byes_to_Played);
    EXPECT_TRUE(s.RinksScoring);
    // The stored 4 is ignored while COMPSTYLE is 1 and takes effect after the change to 3 below.
    // Null win points load as 0 and a null streak type as rule N.
    EXPECT_EQ(s.NumGroups, 0);
    EXPECT_EQ(s.Win_Pts, 0);
    EXPECT_EQ(s.StreakRule, QLatin1Char('N'));
    exec("update COMP set COMPSTYLE=3, SCORESTYLE=null where COMP_ID=400");
    // The settings are a copy taken when they are loaded, so the changed columns show up only
    // after loading again.
    s = stats.LoadLadderSettings(400);
    EXPECT_EQ(s.NumGroups, 4);
    // A null score style means no rinks scoring here, although the points stored on a match treat
    // it like rinks and take the totals.
    EXPECT_FALSE(s.RinksScoring);
    // A competition that does not exist is an error, not a set of default settings.
    EXPECT_THROW(stats.LoadLadderSettings(4711), std::runtime_error);
}

} // namespace
} // namespace pennant::testing
