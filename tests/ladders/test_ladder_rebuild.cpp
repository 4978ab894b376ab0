// Rebuilds of whole ladders: a small soccer competition rebuilt in full and
// round by round, adjustments, tie order, hidden and outside teams, a failed
// rebuild, and the template's SQL.

#include "LadderFixture.h"

#include <ladders/LadderSQL.h>
#include <ladders/RoundCounts.h>
#include <platform/db/DbError.h>

namespace pennant::testing {
namespace {

// Several tests number their competitions alike (three build competition 1 with the same matches),
// so the expected totals need every test to start without rows left by another one.
class RebuildTest : public LadderTest
{
protected:
    // Four soccer teams, three rounds, goal-difference template.
    void fourTeams(int comp = 1)
    {
        // Sport 10 with ladder template 3. The expected rows below rest on 3 points for a win and
        // 1 for a draw.
        addComp(comp, 10, 3);
        for (int t = 1; t <= 4; ++t)
            addTeam(comp, t);
        // The six matches are a full round robin. Team 1 goes 2-0, 1-0, 1-1, which gives 7 points
        // and goals 4-1. The final points 7, 5, 2 and 1 all differ, so the positions do not hang
        // on a tie rule. Changing a score here shifts the expected values of the other tests that
        // call this method.
        addMatch(comp, 1, 1, 4, 2, 0);
        addMatch(comp, 1, 3, 2, 1, 1);
        addMatch(comp, 2, 3, 1, 0, 1);
        addMatch(comp, 2, 2, 4, 3, 1);
        addMatch(comp, 3, 1, 2, 1, 1);
        addMatch(comp, 3, 4, 3, 2, 2);
    }
};

TEST_F(RebuildTest, FullRebuildGivesRecordsAndPositions)
{
    fourTeams();
    // The arguments are competition, round, group (-1 where there are no pools) and whether to add
    // the round to the previous round's rows. With false the row is counted from the matches of
    // all rounds up to this one.
    stats.RebuildLadder(1, 3, -1, false);
    struct Expect {
        int team, posn, played, won, drawn, lost;
        double forGoals, against, points;
        const char *wdl;
        int streak;
    };
    // Team 2 drew 1-1, won 3-1 and drew 1-1: goals 5-3, 1+3+1 = 5 points. Its streak is 3 because
    // draws keep an unbeaten run going, while team 3's DLD restarts after the loss and stands at
    // 1.
    const Expect expected[] = {
        {1, 1, 3, 2, 1, 0, 4, 1, 7, "WWD", 3},
        {2, 2, 3, 1, 2, 0, 5, 3, 5, "DWD", 3},
        {3, 3, 3, 0, 2, 1, 3, 4, 2, "DLD", 1},
        {4, 4, 3, 0, 1, 2, 3, 7, 1, "LLD", 1},
    };
    for (const Expect &e : expected) {
        SCOPED_TRACE(e.team);
        // With three rounds the whole record fits into the last five results, so one string serves
        // both WDLRECORD and LAST5. CALC1 is the goal difference of this template, for team 1 4 -
        // 1 = 3.
        expectColumns(row(1, 3, e.team),
                      {{"POSN", e.posn}, {"PLAYED", e.played}, {"WON", e.won}, {"DRAWN", e.drawn}, {"LOST", e.lost},
                       {"FOR_", e.forGoals}, {"AGAINST", e.against}, {"POINTS", e.points}, {"WDLRECORD", e.wdl},
                       {"LAST5", e.wdl}, {"STREAK", e.streak}, {"CALC1", e.forGoals - e.against},
                       {"INCLUDEINLADDER", "T"}},
                      "round 3");
    }
    // Only round 3 was rebuilt.
    EXPECT_TRUE(row(1, 2, 1).isEmpty());
}

// Two ways to the same rows: building each round on the one before it, and counting every round
// from its matches. The round-by-round rows are copied first because the full rebuilds then
// replace them.
TEST_F(RebuildTest, RoundByRoundEqualsFullRebuild)
{
    fourTeams();
    stats.RebuildLadderRounds(1, 3, -1);
    std::vector<std::vector<std::string>> incremental;
    for (int r = 1; r <= 3; ++r)
        incremental.push_back(roundRows(1, r));
    for (int r = 1; r <= 3; ++r) {
        SCOPED_TRACE(r);
        stats.RebuildLadder(1, r, -1, false);
        EXPECT_EQ(roundRows(1, r), incremental[r - 1]);
        // Two empty rounds would also compare equal, so the row count shows that all four teams
        // were really there.
        EXPECT_EQ(roundRows(1, r).size(), 4u);
    }
    // Round 3 added on its own to round 2's rows.
    stats.RebuildLadder(1, 3, -1, true);
    // Round 2's rows come from a full rebuild by now, so this also shows that such rows serve as a
    // base for adding a round.
    EXPECT_EQ(roundRows(1, 3), incremental[2]);
}

TEST_F(RebuildTest, IncompleteRoundIsRebuiltInFull)
{
    fourTeams();
    // The extra values replace the defaults of the match: not played and no winner. Round 3 then
    // holds two played matches and an open one, and teams 1 and 3 appear in it twice.
    addMatch(1, 3, 1, 3, 0, 0, {{"PLAYED", "F"}, {"WINNER", QVariant()}});
    stats.RebuildLadderRounds(1, 3, -1);
    const auto incremental = roundRows(1, 3);
    stats.RebuildLadder(1, 3, -1, false);
    EXPECT_EQ(roundRows(1, 3), incremental);
    // Confirms that the extra match did leave the round open; otherwise the comparison above would
    // merely repeat the test for complete rounds.
    EXPECT_FALSE(IsRoundComplete(1, 3, -1));
}

TEST_F(RebuildTest, AdjustmentFromRoundFiveAppliesOnce)
{
    addComp(2, 1, 1);
    addTeam(2, 1);
    addTeam(2, 2);
    for (int r = 1; r <= 6; ++r)
        addMatch(2, r, 1, 2, 60 + r, 50);
    // From round 5 on, team 1 loses 4 points and gets three older results put in front of its
    // record. Team 1 wins all six matches, so any other change in its row comes from the
    // adjustment.
    exec("insert into LADDADJ (TEAM_ID, COMP_ID, GROUPNO, ROUNDNO, POINTS, BONUSPOINTS, PENALTY_POINTS, WDLRECORD)"
         " values (1, 2, -1, 5, -4, 0, 0, 'WWL')");
    stats.RebuildLadderRounds(2, 6, -1);
    const double win = 4;
    // Round 4 comes before the adjustment: 4 * 4 = 16. Round 5 gives 20 - 4 = 16 and round 6 gives
    // 24 - 4 = 20, so the deduction is carried along and not repeated.
    EXPECT_DOUBLE_EQ(row(2, 4, 1).value("POINTS").toDouble(), 4 * win);
    EXPECT_DOUBLE_EQ(row(2, 5, 1).value("POINTS").toDouble(), 5 * win - 4);
    EXPECT_DOUBLE_EQ(row(2, 6, 1).value("POINTS").toDouble(), 6 * win - 4);
    EXPECT_EQ(row(2, 6, 1).value("WDLRECORD").toString(), "WWLWWWWWW");
    const auto incremental = roundRows(2, 6);
    stats.RebuildLadder(2, 6, -1, false);
    EXPECT_EQ(roundRows(2, 6), incremental);
    // Rebuilding round 6 on its own again does not add it twice.
    stats.RebuildLadder(2, 6, -1, true);
    // Round 5's row already contains the deduction: 16 + 4 = 20. Applying it again on top of that
    // row would give 16.
    EXPECT_DOUBLE_EQ(row(2, 6, 1).value("POINTS").toDouble(), 6 * win - 4);
}

// Bonus points come in fractions (0.1, 0.2): the ladder holds their sum to the
// hundredth, as 0.3 and not 0.30000000000000004.
TEST_F(RebuildTest, FractionalBonusPointsAreStoredToTheHundredth)
{
    addComp(4, 1, 1);
    addTeam(4, 1);
    addTeam(4, 2);
    for (int r = 1; r <= 2; ++r)
        addMatch(4, r, 1, 2, 60 + r, 50);
    // A bonus added up from fractions carries what binary fractions leave over.
    const double added = 0.1 + 0.2;
    // Guards the premise: if the sum were exactly 0.3, the test would pass without any rounding in
    // the rebuild.
    ASSERT_NE(added, 0.3);
    exec("insert into LADDADJ (TEAM_ID, COMP_ID, GROUPNO, ROUNDNO, POINTS, BONUSPOINTS, PENALTY_POINTS) "
         "values (1, 4, -1, 1, 0, ?, 0)",
         {added});
    stats.RebuildLadderRounds(4, 2, -1);
    // Compared with EXPECT_EQ on purpose. EXPECT_DOUBLE_EQ allows a few units in the last place
    // and would accept 0.30000000000000004 as well. The points are two wins plus the bonus, 2 * 4
    // + 0.3.
    EXPECT_EQ(row(4, 2, 1).value("BONUSPOINTS").toDouble(), 0.3);
    EXPECT_EQ(row(4, 2, 1).value("POINTS").toDouble(), 8.3);
}

// An adjustment normally reaches later rounds through the previous row. Here there is no such row
// when the adjustment starts, so the first row the team gets has to pick it up.
TEST_F(RebuildTest, AdjustmentReachesRowSeededFromAnOlderRound)
{
    // Team 3 first plays in round 4 (no rows before it); its adjustment starts in round 3.
    addComp(3, 1, 1);
    for (int t = 1; t <= 3; ++t)
        addTeam(3, t);
    addMatch(3, 1, 1, 2, 10, 5);
    addMatch(3, 2, 1, 2, 10, 5);
    addMatch(3, 3, 1, 2, 10, 5);
    addMatch(3, 4, 3, 2, 10, 5);
    exec("insert into LADDADJ (TEAM_ID, COMP_ID, GROUPNO, ROUNDNO, POINTS) values (3, 3, -1, 3, 2)");
    stats.RebuildLadderRounds(3, 4, -1);
    // Without this check a row in round 3 could have carried the adjustment forward, and the case
    // under test would not arise.
    EXPECT_TRUE(row(3, 3, 3).empty());
    const auto incremental = roundRows(3, 4);
    stats.RebuildLadder(3, 4, -1, false);
    EXPECT_EQ(roundRows(3, 4), incremental);
    EXPECT_DOUBLE_EQ(row(3, 4, 3).value("POINTS").toDouble(), 4 + 2);
}

TEST_F(RebuildTest, TiesFollowTheNextSortFieldThenStayStable)
{
    // Football percentage template: points, then percentage.
    addComp(4, 1, 1);
    for (int t = 1; t <= 4; ++t)
        addTeam(4, t);
    addMatch(4, 1, 1, 2, 100, 50);  // 1: 4 pts, 200%
    addMatch(4, 1, 3, 4, 60, 50);   // 3: 4 pts, 120%
    addMatch(4, 2, 2, 1, 50, 40);   // 2: 4 pts,  ...
    addMatch(4, 2, 4, 3, 55, 50);   // 4: 4 pts
    stats.RebuildLadder(4, 2, -1, false);
    // All on 4 points: 1 150/90=166.7%, 2 100/140=71.4%, 3 110/105=104.8%, 4 105/110=95.5%
    EXPECT_EQ(row(4, 2, 1).value("POSN").toInt(), 1);
    // Every team has one win and one loss. Team 4 stands above team 2 although its number is
    // higher, which shows that percentage decides before the team number does.
    EXPECT_EQ(row(4, 2, 3).value("POSN").toInt(), 2);
    EXPECT_EQ(row(4, 2, 4).value("POSN").toInt(), 3);
    EXPECT_EQ(row(4, 2, 2).value("POSN").toInt(), 4);

    // Equal in every sort column: ordered by team, the same on every rebuild.
    addComp(5, 1, 1);
    // Added in descending order, so that the expected order 7, 8, 9 cannot come from the order of
    // insertion.
    for (int t : {9, 8, 7})
        addTeam(5, t);
    addMatch(5, 1, 9, 8, 50, 50);
    addMatch(5, 1, 7, -1, 0, 0, {{"WINNER", 7}});
    // Makes the bye equal to the 50-50 draw: 2 points and a score of 50-50. Team 7 then matches
    // teams 8 and 9 in points and percentage. It must run before the rebuild, which reads these
    // settings.
    exec("update COMP set BYE_PTS=2, SCORE_FOR_BYE=50, SCORE_AG_BYE=50 where COMP_ID=5");
    // The second pass finds rows with positions already stored for the round and must arrive at
    // the same order.
    for (int i = 0; i < 2; ++i) {
        stats.RebuildLadder(5, 1, -1, false);
        EXPECT_EQ(row(5, 1, 7).value("POSN").toInt(), 1);
        EXPECT_EQ(row(5, 1, 8).value("POSN").toInt(), 2);
        EXPECT_EQ(row(5, 1, 9).value("POSN").toInt(), 3);
    }
}

TEST_F(RebuildTest, HiddenAndOutsideTeams)
{
    fourTeams(6);
    exec("update COMPETITORS set LADDERRECORDHIDDEN='T' where COMPID=6 and COMPETITORID=4");
    // Team 50 is no competitor but played in round 3.
    exec("insert into TEAMS (TEAM_ID, NAME, LADDER_NAME) values (50, 'Guests', 'Guests')");
    // Team 50 was put into TEAMS directly, since addTeam would have made it a competitor. This 1-0
    // win is its sole match.
    addMatch(6, 3, 50, 3, 1, 0);
    stats.RebuildLadder(6, 3, -1, false);
    // A hidden competitor still gets a row with its figures, but is marked as left out and has
    // position 0, so it takes no place from the others.
    expectColumns(row(6, 3, 4), {{"INCLUDEINLADDER", "F"}, {"POSN", 0}}, "hidden competitor");
    expectColumns(row(6, 3, 50), {{"INCLUDEINLADDER", "T"}, {"WON", 1}}, "outside team in its round");
    EXPECT_FALSE(TeamBelongsInLadder(6, 4, 3, -1));
    EXPECT_TRUE(TeamBelongsInLadder(6, 50, 3, -1));
    // An outside team belongs to the ladder by playing in the round itself; round 2 has no match
    // of team 50.
    EXPECT_FALSE(TeamBelongsInLadder(6, 50, 2, -1));

    // A match not counted in statistics is ignored; a competitor without a
    // counted match gets no row.
    addComp(7, 1, 1);
    addTeam(7, 1);
    addTeam(7, 2);
    addMatch(7, 1, 1, 2, 10, 5, {{"INCLUDE_IN_STATS", "F"}});
    stats.RebuildLadder(7, 1, -1, false);
    EXPECT_TRUE(roundRows(7, 1).empty());
    // The competition is the second argument here, whereas TeamBelongsInLadder takes it first.
    EXPECT_FALSE(TeamHasCountedMatches(1, 7, -1, 1));
}

TEST_F(RebuildTest, PoolsGetOverallAndGroupPositions)
{
    // NUMGROUPS takes effect together with COMPSTYLE=3; with COMPSTYLE=1 the loaded settings
    // report no groups.
    addComp(8, 1, 1, "COMPSTYLE=3, NUMGROUPS=2");
    addTeam(8, 1, 1);
    addTeam(8, 2, 1);
    addTeam(8, 3, 2);
    addTeam(8, 4, 2);
    addMatch(8, 1, 1, 2, 100, 10, {}, 1);
    addMatch(8, 1, 3, 4, 50, 40, {}, 2);
    // Each pool is rebuilt by itself, yet POSN ranks both pools together. The winners have 1000%
    // and 125%, the losers 10% and 80%, which gives the overall order 1, 3, 4, 2.
    stats.RebuildLadder(8, 1, 1, false);
    stats.RebuildLadder(8, 1, 2, false);
    expectColumns(row(8, 1, 1, 1), {{"POSN", 1}, {"GROUPPOSITION", 1}}, "pool 1 winner");
    // Pool 1 has just two teams, so position 4 can come about only when the rebuild of pool 2 also
    // renumbers the rows of pool 1.
    expectColumns(row(8, 1, 2, 1), {{"POSN", 4}, {"GROUPPOSITION", 2}}, "pool 1 loser");
    expectColumns(row(8, 1, 3, 2), {{"POSN", 2}, {"GROUPPOSITION", 1}}, "pool 2 winner");
    expectColumns(row(8, 1, 4, 2), {{"POSN", 3}, {"GROUPPOSITION", 2}}, "pool 2 loser");
}

TEST_F(RebuildTest, FailureKeepsThePreviousRows)
{
    fourTeams(9);
    stats.RebuildLadder(9, 3, -1, false);
    const auto before = roundRows(9, 3);
    // A template column on a column that does not exist makes the position step fail.
    exec("insert into LADDERTYPES (LADDER_ID, DESCRIPTION) values (90, 'Broken')");
    exec("insert into LADDERFIELDS (FIELD_ID, NAME, CALCULATED) values (90, 'NOSUCHCOLUMN', 'F')");
    // SORT_FIELD 'T' puts the missing column into the sort order, which is what the position step
    // has to read.
    exec("insert into LADDERSTRUCT (LADDER_ID, FIELD_ID, FIELD_ORDER, SORT_FIELD, SORT_ORDER, SORT_DIRECTION, DECPTS)"
         " values (90, 90, 1, 'T', 1, 'D', 0)");
    exec("update COMP set LADDER_ID=90 where COMP_ID=9");
    // Changes what a rebuild would compute for round 3. With the old score, rows written before
    // the failure could equal the earlier ones and a missing rollback would go unnoticed.
    exec("update MATCHES set TEAM_1_SCORE=9 where COMP_ID=9 and ROUNDNO=3 and TEAM_1=1");
    EXPECT_THROW(stats.RebuildLadder(9, 3, -1, false), db::DbError);
    EXPECT_EQ(roundRows(9, 3), before);
}

TEST_F(RebuildTest, CalculatedFieldThatFailsGivesZero)
{
    fourTeams(10);
    // Field 40 feeds CALC1 in this template. A formula that cannot run must not stop the rebuild,
    // unlike the broken sort column in the test above.
    exec("update LADDERFIELDS set FORMULA='NOSUCHCOLUMN+1' where FIELD_ID=40");
    stats.RebuildLadder(10, 3, -1, false);
    for (int t = 1; t <= 4; ++t)
        EXPECT_EQ(row(10, 3, t).value("CALC1").toDouble(), 0.0);
    // Per row: the rows where the formula divides by zero get 0, the others their value.
    exec("update LADDERFIELDS set FORMULA='100/(WON-1)' where FIELD_ID=40");
    // Team 1 gives 100/(2-1) = 100, team 2 divides by 1-1 = 0, and team 3, without a win, gives
    // 100/(0-1) = -100. One failing row must not turn the others to 0.
    stats.RebuildLadder(10, 3, -1, false);
    EXPECT_EQ(row(10, 3, 1).value("CALC1").toDouble(), 100.0);  // 2 wins
    EXPECT_EQ(row(10, 3, 2).value("CALC1").toDouble(), 0.0);    // 1 win: division by zero
    EXPECT_EQ(row(10, 3, 3).value("CALC1").toDouble(), -100.0);
}

TEST_F(RebuildTest, RoundCounts)
{
    addComp(11, 1, 1, "NUM_ROUNDS=2");
    addTeam(11, 1);
    addTeam(11, 2);
    addMatch(11, 1, 1, 2, 5, 4);
    addMatch(11, 2, 1, -1, 0, 0, {{"PLAYED", "F"}, {"WINNER", QVariant()}});
    addMatch(11, 3, 1, 2, 5, 4);  // a final beyond the scheduled rounds
    // Round 2 has nothing played, and round 3 lies beyond NUM_ROUNDS=2 and is not counted although
    // it was played. Group 5 has no matches, which gives 0.
    EXPECT_EQ(MaxPlayedRound(11, -1), 1);
    EXPECT_EQ(MaxPlayedRound(11, 5), 0);
    EXPECT_FALSE(IsRoundComplete(11, 2, -1));
    EXPECT_TRUE(RoundHasOnlyByesLeft(11, 2, -1));
    // Round 1 has no unplayed match at all, so there are no byes left in it either. A round
    // without matches, like round 7 below, counts as complete.
    EXPECT_FALSE(RoundHasOnlyByesLeft(11, 1, -1));
    EXPECT_TRUE(IsRoundComplete(11, 7, -1));
    db::Transaction tr(conn());
    QList<int> processed;
    // Calls the function once for each open bye with its match id and returns how many there were.
    // Marking the match as played is left to the callback, which works in the same transaction.
    EXPECT_EQ(ProcessRoundByes(tr, 11, 2, -1,
                               [&](int id) {
                                   processed << id;
                                   db::Query q(tr, "update MATCHES set PLAYED='T' where MATCH_ID=?");
                                   q.setParams({id});
                                   q.execute();
                               }),
              1);
    // These overloads read through the open transaction, where the uncommitted change is visible.
    // The rollback afterwards drops it again.
    EXPECT_TRUE(IsRoundComplete(tr, 11, 2, -1));
    EXPECT_FALSE(RoundHasOnlyByesLeft(tr, 11, 2, -1));
    tr.rollback();
}

TEST_F(RebuildTest, TeamStatisticSumsAndFormGuideSteps)
{
    fourTeams(12);
    // Whole-match rows (period 0) count; quarter rows do not; a match not in
    // the statistics does not either.
    const int m1 = scalar("select min(MATCH_ID) from MATCHES where COMP_ID=12 and ROUNDNO=1").toInt();
    const int m3 = scalar("select min(MATCH_ID) from MATCHES where COMP_ID=12 and ROUNDNO=3").toInt();
    exec("insert into TEAMSTAT (MATCHID, TEAMID, PERIODNO, STAT1, STAT12) values (?, 1, 0, 5, 2)", {m1});
    exec("insert into TEAMSTAT (MATCHID, TEAMID, PERIODNO, STAT1) values (?, 1, 1, 100)", {m1});
    exec("insert into TEAMSTAT (MATCHID, TEAMID, PERIODNO, STAT1) values (?, 1, 0, 7)", {m3});
    stats.RebuildLadder(12, 2, -1, false);
    // The quarter row with 100 is left out, and so is the 7 that belongs to round 3. Round 3 then
    // gives 5 + 7 = 12.
    expectColumns(row(12, 2, 1), {{"TSTAT1", 5}, {"TSTAT12", 2}, {"TSTAT2", 0}}, "round 2");
    expectColumns(row(12, 2, 2), {{"TSTAT1", 0}}, "team without statistics");
    stats.RebuildLadder(12, 3, -1, false);
    expectColumns(row(12, 3, 1), {{"TSTAT1", 12}}, "round 3");

    // The steps on their own over stored rows.
    exec("update LADDERS2 set WDLRECORD='WWLBDW', TSTAT1=null where COMPID=12 and ROUNDNO=3 and TEAMID=1");
    db::Transaction tr(conn());
    stats.FillLadderTeamStats(tr, 12, 3, -1);
    stats.SetLadderFormGuide(tr, 12, 3, -1);
    tr.commit();
    // The last five of WWLBDW are WLBDW. The bye counts among the wins, giving 3, but adds nothing
    // to the streak, which is the closing draw and win.
    expectColumns(row(12, 3, 1), {{"TSTAT1", 12}, {"LAST5", "WLBDW"}, {"STREAK", 2}, {"LAST5WINS", 3}}, "steps");
}

// ---------------------------------------------------------------- template SQL

TEST_F(RebuildTest, TemplateSql)
{
    db::Transaction tr(conn(), db::TransactionOptions::readOnlyCommitted());
    QStringList lines;
    BuildLadderSQL(tr, 1, lines, false, 1);
    ASSERT_EQ(lines.size(), 4);
    // These seven fixed columns come before those of the template. The order line counts positions
    // in the select list, so 16 and 15 are the ninth and eighth template columns; another fixed
    // column would shift them all.
    EXPECT_TRUE(lines[0].startsWith("Select l.compid,l.roundNo,l.teamID,l.posn,l.GroupPosition,t.Ladder_name,l.GroupNo,"));
    EXPECT_TRUE(lines[0].contains(",l.PERCENTAGE as LADDERPERCENTAGE_2"));
    EXPECT_TRUE(lines[0].contains(",Cast(l.POINTS as Integer) POINTS"));
    EXPECT_EQ(lines[3], "order by 16 DESC,15 DESC");

    // With true the statement is tied to a template and a profile and is sorted by the stored
    // position instead of the template's sort columns.
    BuildLadderSQL(tr, 1, lines, true, 3);
    ASSERT_EQ(lines.size(), 4);
    EXPECT_TRUE(lines[2].endsWith("c.Ladder_ID=1 and c.ProfileID=3"));
    EXPECT_EQ(lines[3], "Order by l.CompID,l.RoundNo,l.Posn");

    QStringList formulas, captions, formats;
    BuildLadderReportSQL(tr, 3, lines, formulas, captions, formats, "EN");
    ASSERT_EQ(lines.size(), 4);
    EXPECT_EQ(captions.size(), 7 + 9);
    EXPECT_EQ(formulas.size(), 9);
    EXPECT_EQ(formats.size(), 9);
    // Captions cover the seven fixed columns too, while formulas and formats begin with the
    // template's own. Caption 7 and formula 0 therefore describe the same column.
    EXPECT_EQ(captions[7], "P");
    EXPECT_EQ(formulas[0], "ToText({ladders2.PLAYED},0,'')");
    EXPECT_EQ(lines[3], "order by 16 DESC,15 DESC,13 DESC");

    // A template without sort columns has an empty order line and still runs.
    tr.rollback();
    exec("insert into LADDERTYPES (LADDER_ID, DESCRIPTION) values (91, 'Unsorted')");
    // Without a CALCFIELDNAME there is no stored column to read, so the formula itself goes into
    // the select list in brackets.
    exec("insert into LADDERFIELDS (FIELD_ID, NAME, CALCULATED, CALCFIELDNAME, FORMULA, DECPTS) values"
         " (91, 'DIFF', 'T', null, 'FOR_-AGAINST', 0)");
    exec("insert into LADDERSTRUCT (LADDER_ID, FIELD_ID, FIELD_ORDER, SORT_FIELD, DECPTS) values (91, 91, 1, 'F', 1)");
    db::Transaction tr2(conn());
    BuildLadderSQL(tr2, 91, lines, false, 1);
    EXPECT_EQ(lines[3], "");
    EXPECT_TRUE(lines[0].endsWith(",(FOR_-AGAINST) as LADDERFLD91_1"));
    db::Query q(tr2, lines.join('\n'));
    q.setParams({1, 1});
    // The check is that the joined statement is valid with an empty last line; whether it finds
    // rows does not matter.
    EXPECT_NO_THROW(q.open());

    RebuildLadderSetup(tr2, 3);
    db::Query s(tr2, "select NUMFIELDS, FLD1, FLD8, DSP8, DP8, FLD10 from LADDERSETUP where LADDER_ID=3");
    s.open();
    ASSERT_FALSE(s.eof());
    EXPECT_EQ(s.asInt(0), 9);
    EXPECT_EQ(s.asString(1), "PLAYED");
    EXPECT_EQ(s.asString(2), "CALC1");
    EXPECT_EQ(s.asString(3), "Diff");
    EXPECT_EQ(s.asInt(4), 0);
    // The template has nine fields, so the numbered columns after the ninth stay null.
    EXPECT_TRUE(s.isNull(5));
}

} // namespace
} // namespace pennant::testing
