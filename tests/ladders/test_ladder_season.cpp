// Two real seasons of a 20-team soccer league, rebuilt round by round: after
// every round the stored ladder equals a plain computation made here (3/1/0
// points, goals for and against, ordered by points, goal difference, goals
// for), and the final tables agree with what happened.

#include "LadderFixture.h"
#include "SeasonData.h"

#include <algorithm>
#include "BuildPaths.h"

namespace pennant::testing {
namespace {

// One team's running totals. Goal difference is not a field; the sort works it out from goalsFor
// and goalsAgainst.
struct Standing
{
    int team = 0, played = 0, won = 0, drawn = 0, lost = 0, goalsFor = 0, goalsAgainst = 0, points = 0;
};

// The table after Round, computed from the results alone.
QList<Standing> expectedTable(const Season &s, int round)
{
    QMap<int, Standing> t;
    // Seeding a row per team keeps a team in the table before its first match, and sets the id
    // that operator[] alone would leave at 0.
    for (int id : s.teamIds)
        t[id].team = id;
    for (const SeasonMatch &m : s.matches) {
        if (m.round > round)
            continue;
        // A match holds positions in teamIds, not team ids, so both sides are translated before
        // the map is touched.
        Standing &h = t[s.teamIds.value(m.home)];
        Standing &a = t[s.teamIds.value(m.away)];
        ++h.played;
        ++a.played;
        h.goalsFor += m.homeGoals;
        h.goalsAgainst += m.awayGoals;
        a.goalsFor += m.awayGoals;
        a.goalsAgainst += m.homeGoals;
        if (m.homeGoals > m.awayGoals) {
            ++h.won, ++a.lost, h.points += 3;
        } else if (m.homeGoals < m.awayGoals) {
            ++a.won, ++h.lost, a.points += 3;
        } else {
            ++h.drawn, ++a.drawn, ++h.points, ++a.points;
        }
    }
    QList<Standing> list = t.values();
    // Points come first, then goal difference, then goals scored: 70 points with +30 stands above
    // 70 with +28, whatever either side scored.
    std::sort(list.begin(), list.end(), [](const Standing &x, const Standing &y) {
        const int gdx = x.goalsFor - x.goalsAgainst, gdy = y.goalsFor - y.goalsAgainst;
        if (x.points != y.points)
            return x.points > y.points;
        if (gdx != gdy)
            return gdx > gdy;
        if (x.goalsFor != y.goalsFor)
            return x.goalsFor > y.goalsFor;
        // The team id settles complete ties. std::sort keeps no order among equals, and the stored
        // ladder is compared position by position, so both must break a tie the same way.
        return x.team < y.team;
    });
    return list;
}

struct SeasonCase
{
    const char *file;
    const char *champion;
    int championPoints;
    const char *last;
    int lastPoints;
};

class SeasonTest : public LadderTest, public ::testing::WithParamInterface<SeasonCase>
{
};

TEST_P(SeasonTest, RoundByRoundLadderMatchesTheResults)
{
    const SeasonCase &c = GetParam();
    const Season s = readSeason(QString::fromUtf8(PENNANT_LADDER_DATA_DIR) + "/" + c.file);
    // Twenty teams meeting twice make 20 * 19 = 380 matches in 38 rounds. The literals 38 and 20
    // in the later queries rest on these three checks.
    ASSERT_EQ(s.teamIds.size(), 20);
    ASSERT_EQ(s.rounds, 38);
    ASSERT_EQ(s.matches.size(), 380);
    enterSeason(conn(), s, 1);

    for (int r = 1; r <= s.rounds; ++r) {
        SCOPED_TRACE(r);
        // Round 1 passes false because no earlier round is stored; later rounds pass true and
        // build on the one before, so the loop has to run upwards.
        stats.RebuildLadder(1, r, -1, r > 1);
        const QList<Standing> expected = expectedTable(s, r);
        // Opened after the rebuild and closed at the end of the pass, so each round is read with
        // its own fresh transaction.
        db::Transaction tr(conn(), db::TransactionOptions::readOnlyCommitted());
        db::Query q(tr, "select TEAMID, POSN, PLAYED, WON, DRAWN, LOST, FOR_, AGAINST, CALC1, POINTS from LADDERS2"
                        " where COMPID=1 and ROUNDNO=? and GROUPNO=-1 order by POSN");
        q.setParams({r});
        int i = 0;
        for (q.open(); !q.eof(); q.next(), ++i) {
            // Stops before expected[i] could run past the end when too many rows are stored; the
            // count after the loop catches too few.
            ASSERT_LT(i, expected.size());
            const Standing &e = expected[i];
            EXPECT_EQ(q.asInt(0), e.team) << "position " << i + 1;
            EXPECT_EQ(q.asInt(1), i + 1);
            EXPECT_EQ(q.asInt(2), e.played);
            EXPECT_EQ(q.asInt(3), e.won);
            EXPECT_EQ(q.asInt(4), e.drawn);
            EXPECT_EQ(q.asInt(5), e.lost);
            EXPECT_EQ(q.asInt(6), e.goalsFor);
            EXPECT_EQ(q.asInt(7), e.goalsAgainst);
            EXPECT_EQ(q.asInt(8), e.goalsFor - e.goalsAgainst);
            EXPECT_EQ(q.asDouble(9), e.points);
        }
        EXPECT_EQ(i, 20);
        // A wrong round would usually spoil those built on it, so the loop ends at the first
        // failure. The final table is still checked afterwards.
        if (HasFailure())
            break;
    }

    // The final table as the world knows it.
    const QString first = scalar("select t.NAME from LADDERS2 l join TEAMS t on t.TEAM_ID=l.TEAMID where l.COMPID=1"
                                 " and l.ROUNDNO=38 and l.POSN=1").toString();
    EXPECT_EQ(first, QString::fromUtf8(c.champion));
    EXPECT_EQ(scalar("select POINTS from LADDERS2 where COMPID=1 and ROUNDNO=38 and POSN=1").toDouble(), c.championPoints);
    const QString last = scalar("select t.NAME from LADDERS2 l join TEAMS t on t.TEAM_ID=l.TEAMID where l.COMPID=1"
                                " and l.ROUNDNO=38 and l.POSN=20").toString();
    EXPECT_EQ(last, QString::fromUtf8(c.last));
    EXPECT_EQ(scalar("select POINTS from LADDERS2 where COMPID=1 and ROUNDNO=38 and POSN=20").toDouble(), c.lastPoints);

    // The last round rebuilt in full equals the round-by-round result.
    const auto incremental = roundRows(1, 38);
    stats.RebuildLadder(1, 38, -1, false);
    EXPECT_EQ(roundRows(1, 38), incremental);
}

INSTANTIATE_TEST_SUITE_P(PremierLeague, SeasonTest,
                         ::testing::Values(SeasonCase{"premier-league-2014-15.csv", "Chelsea FC", 87,
                                                      "Queens Park Rangers", 30},
                                           SeasonCase{"premier-league-2015-16.csv", "Leicester City", 81,
                                                      "Aston Villa", 17}));

} // namespace
} // namespace pennant::testing
