// Lawn bowls rinks and forfeits, periods and volleyball sets, individual
// matches from a template, and line-up candidates.
#include "MatchFixture.h"

#include <results/BowlsScoring.h>
#include <results/IndividualMatches.h>
#include <results/Lineups.h>
#include <results/PeriodStats.h>

using namespace pennant;
using namespace pennant::results;
using pennant::testing::MatchTest;

// Each case runs CalcRinkPoints with the same settings and compares both sides in full. Without a
// forfeit a side's points are its rink points plus its aggregate points; a forfeit puts fixed
// points in their place.
TEST(BowlsRinks, PointsAndCounters)
{
    const TRinkSettings s{3, 2, 0, 1, 10, 0, 5, 12, 1};  // 3 rinks; rink 2/0/1; agg 10/0/5; forfeit 12/1
    struct Case
    {
        const char *name;
        double r1[5], r2[5];
        bool forfeit;
        // The choice counts only with a forfeit. The case "side 1 by aggregate" passes Draw, yet
        // side 1 still gets the 10 aggregate points.
        MatchChoice choice;
        // In "side 1 by aggregate" the rinks 30-10, 10-15 and 10-15 give side 1 one win (2 points)
        // and side 2 two wins (4 points). The aggregates are 50 and 40, so side 1 adds 10 and ends
        // on 12 against 4 although it lost more rinks.
        double points1, points2, agg1, agg2;
        int won1, lost1, tied1, won2, lost2, tied2;
    } cases[] = {
        // rinks 4 and 5 are not played: they change neither the rinks nor the aggregate
        {"rinks 4-5 ignored", {20, 10, 15, 99, 99}, {10, 20, 15, 0, 0}, false, MatchChoice::Draw, 3 + 5, 3 + 5, 45,
         45, 1, 1, 1, 1, 1, 1},
        {"all tied", {12, 12, 12, 0, 0}, {12, 12, 12, 0, 0}, false, MatchChoice::Draw, 3 * 1 + 5, 3 * 1 + 5, 36, 36,
         0, 0, 3, 0, 0, 3},
        {"side 1 by aggregate", {30, 10, 10, 0, 0}, {10, 15, 15, 0, 0}, false, MatchChoice::Draw, 2 + 10, 4, 50, 40, 1,
         2, 0, 2, 1, 0},
        {"away forfeit win", {0, 0, 0, 0, 0}, {0, 0, 0, 0, 0}, true, MatchChoice::Team2, 1, 12 + 3 * 2, 0, 0, 0, 3, 0,
         3, 0, 0},
        {"home forfeit win", {0, 0, 0, 0, 0}, {0, 0, 0, 0, 0}, true, MatchChoice::Team1, 12 + 3 * 2, 1, 0, 0, 3, 0, 0,
         0, 3, 0},
        {"double forfeit", {0, 0, 0, 0, 0}, {0, 0, 0, 0, 0}, true, MatchChoice::Draw, 1, 1, 0, 0, 0, 3, 0, 0, 3, 0},
    };
    for (const Case &c : cases) {
        // With one side forfeiting, the winner gets 12 plus the win points of the 3 rinks, 12 + 3
        // * 2 = 18, and the loser gets 1. When both forfeit, each side gets 1 point and three lost
        // rinks.
        const TRinkResult r = CalcRinkPoints(c.r1, c.r2, s, c.forfeit, c.choice);
        EXPECT_EQ(r.side[0].points, c.points1) << c.name;
        EXPECT_EQ(r.side[1].points, c.points2) << c.name;
        EXPECT_EQ(r.side[0].aggregate, c.agg1) << c.name;
        EXPECT_EQ(r.side[1].aggregate, c.agg2) << c.name;
        EXPECT_EQ(QList<int>({r.side[0].won, r.side[0].lost, r.side[0].tied, r.side[1].won, r.side[1].lost,
                              r.side[1].tied}),
                  QList<int>({c.won1, c.lost1, c.tied1, c.won2, c.lost2, c.tied2}))
            << c.name;
    }
}

TEST(BowlsSets, ForfeitScores)
{
    // The option names the side that forfeits: Away gives the sets to side 1 and Home gives them
    // to side 2. The average of 15 is split over the first two sets as 7 and 8. An average of -1
    // is refused when one side forfeits, but a double forfeit needs no average and still gets its
    // zeros.
    struct Case
    {
        const char *name;
        BowlsForfeit option;
        int average;
        bool knockout;
        bool refused, ask;
        QVariant s1[3], s2[3];
        // Filled in only for the knockout, where the forfeit names a winner at once and the sets
        // stay at 0 for both sides.
        std::optional<MatchChoice> winner;
    } cases[] = {
        {"away forfeit at 15", BowlsForfeit::Away, 15, false, false, true, {7, 8, {}}, {0, 0, {}}, {}},
        {"home forfeit at 15", BowlsForfeit::Home, 15, false, false, true, {0, 0, {}}, {7, 8, {}}, {}},
        {"double forfeit", BowlsForfeit::Double, 15, false, false, true, {0, 0, {}}, {0, 0, {}}, {}},
        {"incomplete round", BowlsForfeit::Away, -1, false, true, false, {{}, {}, {}}, {{}, {}, {}}, {}},
        {"double forfeit, incomplete round", BowlsForfeit::Double, -1, false, false, true, {0, 0, {}}, {0, 0, {}},
         {}},
        {"knockout", BowlsForfeit::Home, 15, true, false, false, {0, 0, {}}, {0, 0, {}}, MatchChoice::Team2},
        {"no forfeit", BowlsForfeit::None, 15, false, false, false, {{}, {}, {}}, {{}, {}, {}}, {}},
    };
    for (const Case &c : cases) {
        const TBowlsSetsForfeit f = CalcBowlsSets(c.option, c.average, c.knockout);
        EXPECT_EQ(f.refused, c.refused) << c.name;
        EXPECT_EQ(f.ask, c.ask) << c.name;
        EXPECT_EQ(f.winner, c.winner) << c.name;
        // An empty QVariant does not equal 0, so these checks tell a set left blank from a set
        // scored 0. The third set stays blank in every case.
        for (int k = 0; k < 3; ++k) {
            EXPECT_EQ(f.sets[0][k], c.s1[k]) << c.name << " side 1 set " << k;
            EXPECT_EQ(f.sets[1][k], c.s2[k]) << c.name << " side 2 set " << k;
        }
    }
}

TEST(Periods, NamesCommandsAndSums)
{
    // Number 0 is the whole match, 1 to 4 are quarters and 5 to 10 are extra periods, so XT n is
    // period n + 4. Past 10 there is no name.
    EXPECT_EQ(PeriodName(0), "Total");
    EXPECT_EQ(PeriodName(2), "Qtr 2");
    EXPECT_EQ(PeriodName(5), "XT 1");
    EXPECT_EQ(PeriodName(10), "XT 6");
    EXPECT_EQ(PeriodName(11), "");
    // The first argument is how many periods to add and the second is the number to start from.
    // Starting at 1 also brings in the total row 0; starting at 5 does not.
    EXPECT_EQ(PeriodsToAdd(4, 1), QList<int>({0, 1, 2, 3, 4}));
    EXPECT_EQ(PeriodsToAdd(2, 5), QList<int>({5, 6}));
    // A last period of -1 or 0 means no periods yet. After 2, quarters can still be added but not
    // halves; after 4, extra periods open up; from 5 on there is one to remove; and 10 is the
    // last, so nothing more can be added.
    struct Case
    {
        int last;
        bool quarters, halves, extra, remove;
    } cases[] = {{-1, true, true, false, false}, {0, true, true, false, false}, {2, true, false, false, false},
                 {4, false, false, true, false},  {5, false, false, true, true},  {10, false, false, false, true}};
    for (const Case &c : cases) {
        const TPeriodCommands e = PeriodCommandsEnabled(c.last);
        EXPECT_EQ(QList<bool>({e.addQuarters, e.addHalves, e.addExtra, e.removeExtra}),
                  QList<bool>({c.quarters, c.halves, c.extra, c.remove}))
            << c.last;
    }
    // Text that is no number, or is empty, counts as 0, and blanks around a number are ignored: 10
    // + 0 + 0 + 5 = 15.
    EXPECT_EQ(SumPeriodScores({"10", "12", "8", "15"}), 45);
    EXPECT_EQ(SumPeriodScores({"10", "x", "", " 5 "}), 15);
}

TEST(Periods, VolleyballSets)
{
    // Set 1 goes to side 1, set 2 to side 2, and the 25-25 set gives each half a set, hence 1.5
    // each. The points are 25 + 20 + 25 and 20 + 25 + 25.
    const QVariant a[5] = {25, 20, 25, {}, {}}, b[5] = {20, 25, 25, {}, {}};
    const TVolleyballTotals t = VolleyballSetTotals(a, b);
    EXPECT_EQ(t.sets[0], 1.5);
    EXPECT_EQ(t.sets[1], 1.5);
    EXPECT_EQ(t.points[0], 70);
    EXPECT_EQ(t.points[1], 70);
    const QVariant c[5] = {25, {}, 0, {}, {}}, d[5] = {10, {}, {}, {}, {}};
    const TVolleyballTotals u = VolleyballSetTotals(c, d);  // an empty set skipped; 0 against empty is a tie
    EXPECT_EQ(u.sets[0], 1.5);
    EXPECT_EQ(u.sets[1], 0.5);
}

TEST(IndividualMatches, TemplateLines)
{
    QString error;
    // A line is a game number, a blank, then the two sides' line-up numbers around a V in either
    // case. A carriage return and an empty line do no harm, and the count of numbers on a side
    // gives the type: one is S, two is D, three is T.
    const auto lines = ParseGameTemplate("1 1V2\n2 1,2v1,2\r\n\n3 1,2,3V3,2,1", error);
    ASSERT_TRUE(lines) << error.toStdString();
    ASSERT_EQ(lines->size(), 3);
    EXPECT_EQ((*lines)[0].gameType, 'S');
    EXPECT_EQ((*lines)[1].gameType, 'D');
    EXPECT_EQ((*lines)[1].numbers[1], QList<int>({1, 2}));
    EXPECT_EQ((*lines)[2].gameType, 'T');
    // In turn: no V on the second line, no game number, a letter among the numbers, an empty
    // second side, and a game number that is a letter.
    for (const char *bad : {"1 1V2\n2 1-2", "1V2", "1 1,xV2", "1 1V", "x 1V2"}) {
        error.clear();
        EXPECT_FALSE(ParseGameTemplate(bad, error)) << bad;
        EXPECT_TRUE(error.startsWith("Line ")) << bad;
    }
    error.clear();
    ParseGameTemplate("1 1V2\n2 1-2", error);
    EXPECT_TRUE(error.contains("Line 2") && error.contains("2 1-2")) << error.toStdString();
}

TEST(IndividualMatches, LineupNumbersAndSetCompletion)
{
    // The numbers 1 to n must all be there, in whatever order. Four entries without a 3 fail,
    // while blanks and higher numbers such as 9 are passed over.
    EXPECT_FALSE(LineupNumbersComplete({"1", "2", "4", "5"}, 4));
    EXPECT_TRUE(LineupNumbersComplete({"1", "2", "4", "3"}, 4));
    EXPECT_TRUE(LineupNumbersComplete({"2", "", "1", "9"}, 2));
    EXPECT_FALSE(LineupNumbersComplete({"1"}, 2));
    // From the loser's score comes the winner's: the winning score, or two more than the loser
    // when that is higher, so 7 gives 11 and 10 gives 12. A score of 11 or more has no completion,
    // as it may be the winner's own.
    EXPECT_EQ(CompleteSetScore(7, 11), 11);
    EXPECT_EQ(CompleteSetScore(10, 11), 12);
    EXPECT_EQ(CompleteSetScore(11, 11), std::nullopt);
    EXPECT_EQ(CompleteSetScore(14, 11), std::nullopt);
}

TEST(IndividualMatches, EntryProblems)
{
    // Builds one row with the given sets; sets that are not given keep their defaults. The strings
    // returned below are matched by part, since one entry can raise several problems.
    auto game = [](const QString &result, QStringList a, QStringList b) {
        TGameEntry g;
        g.row = 1;
        g.result = result;
        for (int s = 0; s < a.size(); ++s)
            g.sets[0][s] = a[s];
        for (int s = 0; s < b.size(); ++s)
            g.sets[1][s] = b[s];
        return g;
    };
    // Once a set goes past 11 it must end exactly two apart, so 15-12 is a problem and 13-11 is
    // not. The last argument switches the margin check: with false, 15-12 passes.
    EXPECT_TRUE(GameEntryProblems(game("Defeated", {"15"}, {"12"}), 11, true).contains("winning margin"));
    EXPECT_EQ(GameEntryProblems(game("Defeated", {"13"}, {"11"}), 11, true), "");
    EXPECT_EQ(GameEntryProblems(game("Defeated", {"15"}, {"12"}), 11, false), "");
    EXPECT_TRUE(GameEntryProblems(game("Unplayed", {"11"}, {"3"}), 11, true).contains("flagged as unplayed"));
    EXPECT_TRUE(GameEntryProblems(game("Defeated", {"", "11"}, {"5", "3"}), 11, true)
                    .contains("a score for Team 2 but not for Team 1 in Set 1"));
    EXPECT_TRUE(GameEntryProblems(game("Defeated", {"9", "11"}, {"8", "3"}), 11, true)
                    .contains("neither team seems to have achieved a winning score in Set 1"));
}

TEST(IndividualMatches, NotesReplacedOnlyWhenASummary)
{
    // Notes are overwritten when they are empty or begin with "1.", as a summary does. A "1."
    // further down does not count, so text typed by a user stays.
    EXPECT_EQ(NotesAfterGames("", "1. A Defeated B\n"), "1. A Defeated B\n");
    EXPECT_EQ(NotesAfterGames("1. Old Lost to B\n2. x", "1. A Defeated B\n"), "1. A Defeated B\n");
    EXPECT_EQ(NotesAfterGames("Rain delay\n1. later", "1. A Defeated B\n"), "Rain delay\n1. later");
}

// Adds nothing to MatchTest; it gives the database tests below a suite name of their own.
class PlayersTest : public MatchTest
{
};

TEST_F(PlayersTest, GamesFromTemplateAndPlayerLookups)
{
    QString error;
    const auto lines = ParseGameTemplate("1 1V2\n2 1,2V1,2", error);
    ASSERT_TRUE(lines);
    // For each side, the line-up number used in the template leads to the player's id.
    const QMap<int, int> lineup[2] = {{{1, 80101}, {2, 80102}}, {{1, 80201}, {2, 80202}}};
    {
        db::Transaction tr(conn());
        CreateGamesFromTemplate(tr, Match, *lines, lineup);
        tr.commit();
    }
    // In SQL a null makes the whole joined text null, so the match also shows that each column has
    // a value: unused slots hold -1 for player and number.
    EXPECT_EQ(scalar("select GAMETYPE||'/'||P1T1||'/'||P2T1||'/'||P3T1||'/'||P3T1NO||'/'||P2T2NO from MATCHSCORES"
                     " where MATCHID=? and GAMENO=2",
                     {Match})
                  .toString(),
              "D/80101/80102/-1/-1/2");
    exec("update MATCHSCORES set P3T1=80103 where MATCHID=? and GAMENO=2", {Match});
    // The fourth argument names the side. With true as the last one, only games that have a result
    // count, and game 2 has none yet.
    db::Transaction tr(conn());
    EXPECT_TRUE(PlayerInGames(tr, Match, 80103, 1, false));  // slot 3 counts
    EXPECT_FALSE(PlayerInGames(tr, Match, 80103, 2, false));
    EXPECT_FALSE(PlayerInGames(tr, Match, 80103, 1, true));
    EXPECT_EQ(CountPlayedGames(tr, Match), 0);
    RemovePlayerFromGames(tr, Match, 80103, 1);
    RemovePlayerFromGames(tr, Match, 80201, 1);  // a side-2 player on side 1: nothing
    tr.commit();
    EXPECT_EQ(count("select count(*) from MATCHSCORES where P3T1=-1 and GAMENO=2"), 1);
    EXPECT_EQ(count("select count(*) from MATCHSCORES where P1T2=80201"), 1);  // side 2 untouched
    exec("update MATCHSCORES set MATCHSTATUS='D' where MATCHID=? and GAMENO=1", {Match});
    // The second transaction starts after game 1 has been given a result, so the same lookup now
    // finds a played game.
    db::Transaction tr2(conn());
    EXPECT_TRUE(PlayerInGames(tr2, Match, 80101, 1, true));
    EXPECT_EQ(CountPlayedGames(tr2, Match), 1);
}

TEST_F(PlayersTest, CandidatesLeaveOutSuspendedPlayers)
{
    const QDate day = QDate::currentDate();
    exec("insert into PLAYERDETAILS (PLAYER_ID, SUSPENDED_FROM, SUSPENDED_UNTIL) values (80101, ?, ?)",
         {day, day.addDays(14)});  // suspended from the match date itself
    exec("insert into PLAYERDETAILS (PLAYER_ID, SUSPENDED_FROM, SUSPENDED_UNTIL) values (80102, ?, ?)",
         {day.addDays(-14), day.addDays(-1)});  // served
    exec("update REGPLAY set PLAYNO='4', PLAYPOS=12 where PLAYER_ID=80103");
    db::Transaction tr(conn());
    // Player 80101 is suspended on the match day and 80102 has served his time, so two of the
    // three remain, with the number and position from the registration.
    const QList<TLineupCandidate> c = ReadLineupCandidates(tr, Comp, Team1, day);
    ASSERT_EQ(c.size(), 2);
    EXPECT_EQ(c[0].playerId, 80102);
    EXPECT_EQ(c[1].playerId, 80103);
    EXPECT_EQ(c[1].playNo.toString(), "4");
    EXPECT_EQ(c[1].playPos, 12);

    // Both end dates belong to the suspension. An empty start date means it has already begun, but
    // an empty end date means there is no suspension.
    struct Case
    {
        QVariant from, until;
        bool suspended;
    } cases[] = {{day, day.addDays(3), true},         {QVariant(), day, true},
                 {day.addDays(1), day.addDays(3), false}, {day.addDays(-3), day.addDays(-1), false},
                 {day.addDays(-3), QVariant(), false}};
    for (const Case &k : cases)
        EXPECT_EQ(IsSuspendedOn(k.from, k.until, day), k.suspended) << k.from.toString().toStdString();
    // The next number is the highest plus one, so the gap at 3 is not filled. Entries that are no
    // numbers are skipped.
    EXPECT_EQ(NextPlayerNumber({"1", "2", "5"}), 6);
    EXPECT_EQ(NextPlayerNumber({}), 1);
    EXPECT_EQ(NextPlayerNumber({"x", ""}), 1);
}
