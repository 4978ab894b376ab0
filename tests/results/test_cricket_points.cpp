// The cricket points rules as tables of cases.
#include "results/CricketPoints.h"

#include <gtest/gtest.h>

using namespace pennant::results;

namespace {

// One batting point per 50 runs, with the two innings flags left to the caller. Bowling and
// penalty fields are not set here, so a test that needs them sets them itself.
TBonusSettings Batting50(bool second, bool separately)
{
    TBonusSettings s;
    s.battingBonus = 1;
    s.runsPerBlock = 50;
    s.secondInningsCounts = second;
    s.inningsSeparately = separately;
    return s;
}

} // namespace

TEST(CricketPoints, BattingBlocks)
{
    struct Case { const char *what; TBonusSettings s; int r1, r2; double expected; };
    TBonusSettings off = Batting50(true, true);
    // A block size of 0 switches the bonus off instead of dividing by zero, so even 500 and 500
    // runs must give 0.
    off.runsPerBlock = 0;
    TBonusSettings half = Batting50(true, true);
    half.battingBonus = 0.5;
    // With 149 and 60 runs, separate innings give 2 + 1 = 3 whole blocks, while the sum of 209
    // gives 4. When the second innings does not count, the answer is 2 whether or not the separate
    // flag is set. The half-point case has 4 + 2 = 6 blocks, hence 3 points.
    const Case cases[] = {
        {"apart", Batting50(true, true), 149, 60, 3},
        {"together", Batting50(true, false), 149, 60, 4},
        {"first innings only", Batting50(false, false), 149, 60, 2},
        {"first innings only, apart set", Batting50(false, true), 149, 60, 2},
        {"runs per block 0", off, 500, 500, 0},
        {"half a point per block", half, 245, 120, 3},
        {"no runs", Batting50(true, true), 0, 0, 0},
    };
    for (const Case &c : cases)
        EXPECT_DOUBLE_EQ(BattingPoints(c.s, c.r1, c.r2), c.expected) << c.what;
}

TEST(CricketPoints, BowlingBlocks)
{
    struct Case { const char *what; double bonus; int perBlock; bool second; int w1, w2; double expected; };
    // Unlike runs, wickets are not cut to whole blocks: 7 at 3 per block give 7 / 3, rounded to
    // 2.33. With the second innings counted, 10 + 3 wickets give 13 / 3 = 4.33; in the 2.33 case
    // the 3 later wickets have no effect.
    const Case cases[] = {
        {"wickets per block 0", 5, 0, true, 10, 10, 0},
        {"7 wickets, 1 per 3", 1, 3, false, 7, 3, 2.33},
        {"7 wickets, 1 per 2, not truncated", 1, 2, false, 7, 0, 3.5},
        {"second innings counts", 1, 3, true, 10, 3, 4.33},
        {"all out, 1 per 3", 1, 3, false, 10, 0, 3.33},
    };
    for (const Case &c : cases) {
        TBonusSettings s;
        s.bowlingBonus = c.bonus;
        s.wicketsPerBlock = c.perBlock;
        s.secondInningsCounts = c.second;
        EXPECT_DOUBLE_EQ(BowlingPoints(s, c.w1, c.w2), c.expected) << c.what;
    }
}

// Seven wickets by either team earn the other side the same two-decimal points.
TEST(CricketPoints, BowlingPointsHaveTwoDecimalsOnBothSides)
{
    TBonusSettings s;
    s.bowlingBonus = 1;
    s.wicketsPerBlock = 3;
    TCricketPoints card;
    card.innings[0][0].wickets = 7;
    card.innings[1][0].wickets = 7;
    RecalculateAllPoints(card, s);
    EXPECT_DOUBLE_EQ(card.side[0].bowling, 2.33);
    EXPECT_DOUBLE_EQ(card.side[1].bowling, 2.33);
}

TEST(CricketPoints, TotalsExtrasAndRounding)
{
    EXPECT_DOUBLE_EQ(TotalPoints(6, 4, 2, 2, 1.5), 9);  // penalty overs 2 x 1.5 -> -3
    EXPECT_DOUBLE_EQ(TotalPoints(0, 0, 0, 0, 1.5), 0);
    EXPECT_DOUBLE_EQ(TotalPoints(6, 4.9, 3.33, 0, 0), 14.23);
    EXPECT_EQ(InningsExtras(4, 3, 2, 1, 5), 5);  // penalty runs are subtracted
    EXPECT_EQ(InningsExtras(0, 0, 0, 0, 0), 0);
    EXPECT_DOUBLE_EQ(RoundPoints(2.335), 2.34);
    EXPECT_DOUBLE_EQ(RoundPoints(-1.005), -1.0);  // binary -1.00499..., not text rounding
    EXPECT_DOUBLE_EQ(RoundPoints(7.0 / 3.0), 2.33);
}

TEST(CricketPoints, CompletionFromWickets)
{
    struct Case { int wickets; const char *current; const char *expected; };
    // Ten wickets give A/O, and 1 or 9 give U/F even over a DEC already there. At 0 or 11 wickets
    // the count decides nothing and the current code stays.
    const Case cases[] = {
        {10, "N/I", "A/O"}, {1, "N/I", "U/F"}, {9, "DEC", "U/F"}, {0, "DEC", "DEC"}, {0, "N/I", "N/I"},
        {11, "C/C", "C/C"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(CompletionCode(c.wickets, c.current), QString(c.expected)) << c.wickets << " " << c.current;
}

TEST(CricketPoints, HowOutFlags)
{
    struct Case { const char *code; bool batted, notOut; };
    // D in either case, an empty code and a blank all mean the player did not bat. N, x and Y mean
    // batted and not out; B and C mean batted and out.
    const Case cases[] = {
        {"D", false, false}, {"d", false, false}, {"", false, false}, {" ", false, false},
        {"N", true, true},   {"x", true, true},   {"Y", true, true},
        {"B", true, false},  {"C", true, false},
    };
    for (const Case &c : cases) {
        const THowOutFlags f = HowOutFlags(c.code);
        EXPECT_EQ(f.batted, c.batted) << '"' << c.code << '"';
        EXPECT_EQ(f.notOut, c.notOut) << '"' << c.code << '"';
    }
}

TEST(CricketPoints, ResultTypesAndForfeit)
{
    // The last number is the type the other team receives: choosing 1 for team 1 gives team 2 type
    // 2. Drawn points to itself. Type 6 pairs with the plain type 2, so there the word Forfeit
    // stands on one side alone.
    const QList<TResultType> types{{1, "Won Outright", 10, 2}, {2, "Lost Outright", 0, 1},
                                   {3, "Won by Forfeit", 6, 4}, {4, "Lost by Forfeit", 0, 3},
                                   {5, "Drawn", 2, 5}, {6, "Won on Forfeit claim", 6, 2}};
    struct Case { const char *what; int team, type; double p1, p2; int t2; bool forfeit; };
    const Case cases[] = {
        {"team 1 wins", 1, 1, 10, 0, 2, false},
        {"team 1 wins by forfeit", 1, 3, 6, 0, 4, true},
        {"only team 1's type names a forfeit", 1, 6, 6, 0, 2, true},
        {"draw", 1, 5, 2, 2, 5, false},
    };
    for (const Case &c : cases) {
        TCricketPoints card;
        ChooseResultType(card, types, c.team, c.type);
        EXPECT_EQ(card.side[0].points, c.p1) << c.what;
        EXPECT_EQ(card.side[1].points, c.p2) << c.what;
        EXPECT_EQ(card.side[1].resultType, c.t2) << c.what;
        EXPECT_EQ(card.forfeit, c.forfeit) << c.what;
    }
    // Team 2's own choice keeps team 1's type; a forfeit on team 2's side alone counts.
    TCricketPoints card;
    ChooseResultType(card, types, 1, 1);
    // Type 4 pairs with type 3, but team 1 must stay on type 1: the pairing runs from team 1 to
    // team 2 and not back.
    ChooseResultType(card, types, 2, 4);
    EXPECT_EQ(card.side[0].resultType, 1);
    EXPECT_EQ(card.side[1].points, 0);
    EXPECT_TRUE(card.forfeit);
    // The forfeit flag is worked out again on each choice, so it clears once neither type names a
    // forfeit.
    ChooseResultType(card, types, 2, 2);
    EXPECT_FALSE(card.forfeit);
}

TEST(CricketPoints, Winner)
{
    struct Case { std::optional<double> p1, p2; bool played; std::optional<int> winner; };
    // Equal points are a played game with winner 0, while a missing value on either side means not
    // played and no winner at all. Callers must keep 0 and nullopt apart.
    const Case cases[] = {
        {10.0, 0.0, true, 101}, {0.0, 6.0, true, 202}, {2.0, 2.0, true, 0},
        {std::nullopt, 2.0, false, std::nullopt}, {2.0, std::nullopt, false, std::nullopt},
    };
    for (const Case &c : cases) {
        const TWinnerDecision d = DecideWinner(c.p1, c.p2, 101, 202);
        EXPECT_EQ(d.played, c.played);
        EXPECT_EQ(d.winner, c.winner);
    }
}

TEST(CricketPoints, CountBoxes)
{
    // An empty box counts as 0, but text that is not a whole number gives nullopt, so bad input
    // cannot pass for a zero.
    EXPECT_EQ(ParseCount(""), 0);
    EXPECT_EQ(ParseCount(" 245 "), 245);
    EXPECT_EQ(ParseCount("12a"), std::nullopt);
    EXPECT_EQ(ParseCount("1.5"), std::nullopt);
}

TEST(CricketPoints, WholeScorecard)
{
    TBonusSettings s = Batting50(false, false);
    s.bowlingBonus = 1;
    s.wicketsPerBlock = 3;
    s.penaltyPoints = 1.5;
    TCricketPoints card;
    // The first index is the batting team, the second its innings. Wickets stored here are those
    // the team lost, so they feed the other side's bowling points.
    card.innings[0][0].score = 245;
    card.innings[0][0].wickets = 6;
    card.innings[0][1].score = 120;
    card.innings[0][1].wickets = 3;
    card.innings[1][0].score = 200;
    card.innings[1][0].wickets = 10;
    card.innings[1][0].byes = 4;
    card.innings[1][0].penalties = 5;
    // Result points and penalty overs must be in place before the recalculation, because the
    // totals include them.
    card.side[0].points = 10;
    card.side[1].points = 0;
    card.side[1].oversPenalties = 2;
    RecalculateAllPoints(card, s);
    RecalculateAllExtras(card);
    // Just the first innings count: 245 / 50 gives 4 blocks, where 245 + 120 would give 7. Bowling
    // is 10 / 3 = 3.33 for side 0 and 6 / 3 = 2 for side 1.
    EXPECT_DOUBLE_EQ(card.side[0].batting, 4);
    EXPECT_DOUBLE_EQ(card.side[0].bowling, 3.33);
    EXPECT_DOUBLE_EQ(card.side[1].batting, 4);
    EXPECT_DOUBLE_EQ(card.side[1].bowling, 2);
    // Side 0 has 10 + 4 + 3.33. Side 1 has 0 + 4 + 2, less 2 penalty overs at 1.5, which leaves 3.
    EXPECT_DOUBLE_EQ(card.side[0].total, 17.33);
    EXPECT_DOUBLE_EQ(card.side[1].total, 3);
    // 4 byes less 5 penalty runs: extras may go below zero and are not clamped.
    EXPECT_EQ(card.innings[1][0].extras, -1);
}
