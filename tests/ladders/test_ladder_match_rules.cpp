// How one match changes one side's ladder row, without a database: a table of
// single matches (win, loss, draw, washout, forfeit with and without a
// winner, bye) in the sports whose scoring differs.

#include <ladders/LadderMatchRules.h>

#include <gtest/gtest.h>

#include <functional>

namespace pennant {
namespace {

// Checks what a single match or bye adds to one side's ladder row, with no database involved. Each
// table entry adjusts common settings and a match, names the side to count and lists the totals
// expected from a fresh row. One loop runs the entries through addMatchSide and compares the
// totals, then calls an extra check where an entry has one. The last test covers byes and several
// results folded onto the same row, where the order of calls decides the order of letters in the
// record.
constexpr int kHome = 11, kAway = 22;

// Point values shared by the cases; a case changes only what it is about. A draw with scores (2)
// and one without (1) differ so that the two rules can be told apart, and a lost forfeit is
// negative.
TLadderSettings settings(int sport)
{
    TLadderSettings s;
    s.Sport_ID = sport;
    s.Win_Pts = 4;
    s.Loss_Pts = 0;
    s.Draw_Pts = 2;
    s.Draw_Pts_No_Score = 1;
    s.Bye_Pts = 4;
    s.Forfeit_Pts = 4;
    s.Forfeit_pts_ag = -1;
    s.score_for_bye = 50;
    return s;
}

// The home team is always team 1. The winner is given as a team id, not as a side, and 0 means
// there is none.
TLadderMatch match(double score1, double score2, int winner)
{
    TLadderMatch m;
    m.matchId = 1;
    m.team1 = kHome;
    m.team2 = kAway;
    m.score1 = score1;
    m.score2 = score2;
    m.winner = winner;
    return m;
}

// The table fills this by position, so a reordered field would silently shift the expected values.
// After the seven counts come for, against, points and the letters of the record.
struct Expect
{
    int played, won, lost, drawn, washouts, forfeits, forfeitWins;
    double for_, against, points;
    const char *record;
};

struct Case
{
    const char *name;
    int sport;
    // Called after the defaults are in place, so it can replace the match as a whole and override
    // single settings or facts.
    std::function<void(TLadderSettings &, TLadderMatch &, TMatchSideFacts &)> setUp;
    // 1 counts the match for the home team, 2 for the away team.
    int side;
    Expect e;
    // Optional checks on fields outside Expect; left empty, it is skipped.
    std::function<void(const TLadderRow &)> more = {};
};

// Two innings, 200 for 10 and 50 for 3, which the cricket case adds up to 250 runs and 13 wickets.
const TTeamInnings kHomeInnings{true, true, 200, 10, 50, 3};
const TTeamInnings kAwayInnings{true, false, 180, 10, 0, 0};
// With 2 points for a won rink, the three wins give 6. The 1 adds nothing in the case below, even
// though a tied rink is worth a point there.
const TRinkResults kRinks{3, 1, 0};

TEST(LadderMatchRules, OneSideOfOneMatch)
{
    const Case cases[] = {
        // -------------------------------------------------------- football
        {"football: a home win", 1,
         [](auto &, auto &m, auto &) { m = match(100, 80, kHome); }, 1, {1, 1, 0, 0, 0, 0, 0, 100, 80, 4, "W"},
         [](const TLadderRow &r) {
             EXPECT_EQ(r.HomeWins, 1);
             EXPECT_EQ(r.ConfWins, 1);
             // For over against as a percentage: 100 / 80 * 100 = 125.
             EXPECT_DOUBLE_EQ(r.Percentage, 125.0);
         }},
        {"football: an away loss", 1,
         [](auto &, auto &m, auto &) { m = match(100, 80, kHome); }, 2, {1, 0, 1, 0, 0, 0, 0, 80, 100, 0, "L"},
         [](const TLadderRow &r) {
             EXPECT_EQ(r.AwayLosses, 1);
             EXPECT_EQ(r.ConfLosses, 1);
         }},
        {"football: a draw with scores", 1, [](auto &, auto &m, auto &) { m = match(50, 50, 0); }, 2,
         {1, 0, 0, 1, 0, 0, 0, 50, 50, 2, "D"}},
        {"football: a draw without a score", 1, [](auto &, auto &m, auto &) { m = match(0, 0, 0); }, 1,
         {1, 0, 0, 1, 0, 0, 0, 0, 0, 1, "D"}},
        {"football: a washout (not played)", 1,
         [](auto &, auto &m, auto &) {
             m = match(0, 0, 0);
             // A washout counts as a draw as well and takes the single point of a draw without a
             // score, but leaves Played at 0.
             m.washout = true;
         },
         1, {0, 0, 0, 1, 1, 0, 0, 0, 0, 1, "D"}},
        {"football: a washout counted as played", 1,
         [](auto &s, auto &m, auto &) {
             // Compared with the case before, this setting changes Played and nothing else.
             s.Washouts_to_Played = true;
             m = match(0, 0, 0);
             m.washout = true;
         },
         1, {1, 0, 0, 1, 1, 0, 0, 0, 0, 1, "D"}},
        {"football: a win outside the group is no conference win", 1,
         [](auto &, auto &m, auto &f) {
             m = match(100, 80, kHome);
             // Overrides the true set by the loop: the win still counts in the totals but not as a
             // conference win.
             f.bothInGroup = false;
         },
         1, {1, 1, 0, 0, 0, 0, 0, 100, 80, 4, "W"}, [](const TLadderRow &r) { EXPECT_EQ(r.ConfWins, 0); }},
        {"football: bonus points kept apart", 1,
         [](auto &s, auto &m, auto &) {
             // The points still include both, 4 + 2 - 1 = 5, while the bonus and the penalty are
             // also shown in columns of their own.
             s.bonus_pts_innings_sep = true;
             m = match(100, 80, kHome);
             m.bat1 = 2;
             m.overPen1 = 1;
         },
         1, {1, 1, 0, 0, 0, 0, 0, 100, 80, 5, "W"},
         [](const TLadderRow &r) {
             EXPECT_EQ(r.BonusPoints, 2);
             EXPECT_EQ(r.PenaltyPoints, 1);
         }},
        {"football: the match's own ladder points", 1,
         [](auto &s, auto &m, auto &) {
             // The side takes the points stored with the match: the away team gets 1 from ladPts2
             // where the loss setting would give 0.
             s.UseTeamLadderPts = true;
             m = match(100, 80, kHome);
             m.ladPts1 = 3;
             m.ladPts2 = 1;
         },
         2, {1, 0, 1, 0, 0, 0, 0, 80, 100, 1, "L"}},
        {"football: a forfeit win counted as a played win", 1,
         [](auto &s, auto &m, auto &) {
             // Both settings are needed for this result: one raises Won, the other Played. The
             // record still gets no letter, because a forfeit is not a W.
             s.FWinstoWins = s.FWinstoPlayed = true;
             m = match(60, 0, kHome);
             m.forfeit = true;
         },
         1, {1, 1, 0, 0, 0, 0, 1, 60, 0, 4, " "}},
        {"football: a forfeit loss counted as a loss only", 1,
         [](auto &s, auto &m, auto &) {
             // Lost goes up but Played does not, and the points are the -1 of a lost forfeit.
             s.FLossestoLosses = true;
             m = match(60, 0, kHome);
             m.forfeit = true;
         },
         2, {0, 0, 1, 0, 0, 1, 0, 0, 60, -1, " "}},
        {"football: a forfeit without a winner: both lose it", 1,
         [](auto &, auto &m, auto &) {
             // With no winner even the home side is charged with the forfeit and its -1.
             m = match(0, 0, 0);
             m.forfeit = true;
         },
         1, {0, 0, 0, 0, 0, 1, 0, 0, 0, -1, " "}},
        {"gaelic football: a forfeit changes nothing", 14,
         [](auto &, auto &m, auto &) {
             // The same 60-0 forfeit as in football, yet in this sport even the score is left out
             // of the row.
             m = match(60, 0, kHome);
             m.forfeit = true;
         },
         1, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, " "}},
        // -------------------------------------------------------- basketball
        {"basketball: a win", 6, [](auto &, auto &m, auto &) { m = match(88, 75, kAway); }, 2,
         {1, 1, 0, 0, 0, 0, 0, 75, 88, 4, "W"}, [](const TLadderRow &r) { EXPECT_EQ(r.AwayWins, 1); }},
        {"basketball: a loss", 6, [](auto &, auto &m, auto &) { m = match(88, 75, kAway); }, 1,
         {1, 0, 1, 0, 0, 0, 0, 88, 75, 0, "L"}},
        // -------------------------------------------------------- cricket
        {"cricket: runs and wickets of the innings, the total points", 7,
         [](auto &s, auto &m, auto &f) {
             // The penalty column is 1 * 2 = 2. The points stay at total1, which is 6: neither the
             // win's 4 nor the penalty is applied to them.
             s.Penalty_Points = 2;
             m = match(0, 0, kHome);
             m.total1 = 6;
             // Batting and bowling bonus are added together, 1.5 + 2 = 3.5, so the column has to
             // hold fractions.
             m.bat1 = 1.5;
             m.bowl1 = 2;
             m.overPen1 = 1;
             f.innings = &kHomeInnings;
             f.opponentInnings = &kAwayInnings;
         },
         1, {1, 1, 0, 0, 0, 0, 0, 250, 180, 6, "W"},
         [](const TLadderRow &r) {
             EXPECT_EQ(r.For2, 13);
             EXPECT_EQ(r.Against2, 10);
             EXPECT_DOUBLE_EQ(r.BonusPoints, 3.5);
             EXPECT_DOUBLE_EQ(r.PenaltyPoints, 2);
         }},
        {"cricket: a loss still takes its total points", 7,
         [](auto &, auto &m, auto &f) {
             m = match(0, 0, kHome);
             m.total2 = 1;
             // The innings are given from the point of view of the side being counted, so for the
             // away team the two pointers change places.
             f.innings = &kAwayInnings;
             f.opponentInnings = &kHomeInnings;
         },
         2, {1, 0, 1, 0, 0, 0, 0, 180, 250, 1, "L"}},
        {"cricket: no innings recorded", 7, [](auto &, auto &m, auto &) { m = match(120, 100, kHome); }, 1,
         {1, 1, 0, 0, 0, 0, 0, 0, 0, 0, "W"}},
        {"cricket: a forfeit win takes the total points", 7,
         [](auto &, auto &m, auto &) {
             m = match(0, 0, kHome);
             m.forfeit = true;
             // The 6 comes from the match and replaces the 4 of the forfeit setting.
             m.total1 = 6;
         },
         1, {0, 0, 0, 0, 0, 0, 1, 0, 0, 6, " "}},
        // -------------------------------------------------------- lawn bowls
        {"bowls by sets: shots, sets and points", 3,
         [](auto &, auto &m, auto &) {
             // The shots go to for and against, the sets to their own columns and the set points
             // to the innings columns, which this sport uses for them.
             m = match(80, 60, kHome);
             m.bowl1 = 3;
             m.bowl2 = 1;
             m.points1 = 12;
             m.points2 = 4;
         },
         1, {1, 1, 0, 0, 0, 0, 0, 80, 60, 4, "W"},
         [](const TLadderRow &r) {
             EXPECT_EQ(r.SetsForBowls, 3);
             EXPECT_EQ(r.SetsAgstBowls, 1);
             EXPECT_EQ(r.InningsFor, 12);
             EXPECT_EQ(r.InningsAgst, 4);
         }},
        {"bowls by rinks: a winner on equal aggregates takes draw points", 3,
         [](auto &s, auto &m, auto &) {
             // The match has a winner, so Won and the W are counted, but level aggregates of 70
             // give 2 points and not 4.
             s.RinksScoring = true;
             m = match(70, 70, kHome);
         },
         1, {1, 1, 0, 0, 0, 0, 0, 70, 70, 2, "W"}},
        {"bowls by rinks: and its loser too", 3,
         [](auto &s, auto &m, auto &) {
             s.RinksScoring = true;
             m = match(70, 70, kHome);
         },
         2, {1, 0, 1, 0, 0, 0, 0, 70, 70, 2, "L"}},
        // Equal set points, the tie break decides: a win and a loss.
        {"bowls by sets: a tie break winner on equal set points takes the win's points", 3,
         [](auto &, auto &m, auto &) { m = match(24, 24, kAway); }, 2, {1, 1, 0, 0, 0, 0, 0, 24, 24, 4, "W"}},
        {"bowls by sets: its loser the loss's", 3,
         [](auto &, auto &m, auto &) { m = match(24, 24, kAway); }, 1, {1, 0, 1, 0, 0, 0, 0, 24, 24, 0, "L"}},
        {"bowls by rinks: rink points on top", 3,
         [](auto &s, auto &m, auto &f) {
             s.RinksScoring = true;
             // 4 for the win and 3 * 2 for the rinks won make 10.
             s.Rink_win_pts = 2;
             s.Rink_tie_pts = 1;
             m = match(80, 60, kHome);
             f.rinks = &kRinks;
         },
         1, {1, 1, 0, 0, 0, 0, 0, 80, 60, 10, "W"}},
        {"bowls by rinks: a forfeit win takes every rink", 3,
         [](auto &s, auto &m, auto &) {
             s.RinksScoring = true;
             s.Rink_win_pts = 2;
             // The winner is credited with all four rinks: 4 + 4 * 2 = 12. Its shots are the fixed
             // 63, since none were played.
             s.Num_Rinks = 4;
             s.Forfeit_win_for = 63;
             m = match(0, 0, kHome);
             m.forfeit = true;
         },
         1, {0, 0, 0, 0, 0, 0, 1, 63, 0, 12, " "}},
        {"bowls by rinks: a forfeit loss", 3,
         [](auto &s, auto &m, auto &) {
             s.RinksScoring = true;
             s.Rink_win_pts = 2;
             s.Num_Rinks = 4;
             // The loser has the same 63 against it, takes no rink points and gets the -1.
             s.Forfeit_win_for = 63;
             m = match(0, 0, kHome);
             m.forfeit = true;
         },
         2, {0, 0, 0, 0, 0, 1, 0, 0, 63, -1, " "}},
    };
    for (const Case &c : cases) {
        // Names the case in a failure message; the checks below share their line numbers across
        // the whole table.
        SCOPED_TRACE(c.name);
        TLadderSettings s = settings(c.sport);
        TLadderMatch m;
        TMatchSideFacts facts;
        // Set before setUp runs, so that a case can still turn it off.
        facts.bothInGroup = true;
        c.setUp(s, m, facts);
        // A new row for each case, so the totals are the contribution of this one match.
        TLadderRow r;
        addMatchSide(r, s, m, c.side, facts);
        EXPECT_EQ(r.Played, c.e.played);
        EXPECT_EQ(r.Won, c.e.won);
        EXPECT_EQ(r.Lost, c.e.lost);
        EXPECT_EQ(r.Drawn, c.e.drawn);
        EXPECT_EQ(r.Washouts, c.e.washouts);
        EXPECT_EQ(r.Forfeits, c.e.forfeits);
        EXPECT_EQ(r.ForfeitWins, c.e.forfeitWins);
        EXPECT_DOUBLE_EQ(r.For_, c.e.for_);
        EXPECT_DOUBLE_EQ(r.Against, c.e.against);
        EXPECT_DOUBLE_EQ(r.Points, c.e.points);
        EXPECT_EQ(r.WDLRecord, QString::fromLatin1(c.e.record));
        // No match in the table may count as a bye.
        EXPECT_EQ(r.Byes, 0);
        if (c.more)
            c.more(r);
    }
}

TEST(LadderMatchRules, ByesAndAnAddedRecord)
{
    // Local to this test, this hides the larger Case used by the table above.
    struct Case
    {
        const char *name;
        bool byesToPlayed;
        int played;
    };
    for (const Case &c : {Case{"a bye", false, 0}, Case{"a bye counted as played", true, 1}}) {
        SCOPED_TRACE(c.name);
        TLadderSettings s = settings(1);
        s.Byes_to_Played = c.byesToPlayed;
        TLadderRow r;
        addBye(r, s);
        EXPECT_EQ(r.Byes, 1);
        EXPECT_EQ(r.Played, c.played);
        // The 50 comes from score_for_bye: a bye adds to the for column without any match.
        EXPECT_EQ(r.For_, 50);
        EXPECT_EQ(r.Points, 4);
        EXPECT_EQ(r.WDLRecord, QStringLiteral("B"));
        EXPECT_EQ(r.Percentage, 0.0);  // nothing against
    }
    // Matches fold onto what the row holds: a win after the bye.
    TLadderSettings s = settings(1);
    TLadderRow r;
    // The bye comes first because the record keeps the order of the calls, giving BWD.
    addBye(r, s);
    TMatchSideFacts facts;
    addMatchSide(r, s, match(90, 60, kHome), 1, facts);
    // Counted from side 2: a 60-60 draw adds the same score to both columns.
    addMatchSide(r, s, match(60, 60, 0), 2, facts);
    EXPECT_EQ(r.WDLRecord, QStringLiteral("BWD"));
    // The bye is left out, as Byes_to_Played is not set here.
    EXPECT_EQ(r.Played, 2);
    // Bye, win and draw, in the order they were added.
    EXPECT_EQ(r.Points, 4 + 4 + 2);
    EXPECT_EQ(r.For_, 50 + 90 + 60);
    EXPECT_EQ(r.Against, 60 + 60);
    // For is 200 and against 120, so the percentage is worked out from the totals, about
    // 166.66667, and is not an average over the matches.
    EXPECT_NEAR(r.Percentage, 200 * 100.0 / 120, 1e-5);  // kept to 5 places
}

} // namespace
} // namespace pennant
