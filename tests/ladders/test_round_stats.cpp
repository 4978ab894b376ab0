// Round leaders: positions and ties, display values, rounds with nothing
// played, cricket lines (also under a German locale), and a bad statistic.

#include "LadderFixture.h"

#include <platform/db/DbError.h>

#include <QLocale>

#include <clocale>

namespace pennant::testing {
namespace {

// A test sets up a competition with its own statistic, adds player lines, rebuilds, and reads
// ROUNDSTATS back. The statistic codes and the player numbers of lines() derive from the
// competition number, so competitions in one test stay apart.
class RoundStatsTest : public LadderTest
{
protected:
    // A competition with one group (-1) and a round statistic of its own
    // (UniqueID 90000 + Comp) reading Stat1 (or the cricket column StatName).
    void statComp(int comp, int sport, int displayNo, int fieldSize = 0, const QString &statName = {})
    {
        addComp(comp, sport, 3, "NUM_ROUNDS=10");
        exec("insert into COMPGROUPS (COMPID, GROUPNO, GROUPNAME, NUMROUNDS) values (?, -1, 'Normal Season', 10)",
             {comp});
        const int code = 90000 + comp;
        // An empty statName is stored as NULL, so the statistic is read from its STAT column and
        // not from a named cricket column.
        exec("insert into STATCODES (UNIQUEID, CODETYPE, CODEID, SPORTID, STATID, NAME, FIELDSIZE, STATNAME)"
             " values (?, -6, 1, ?, 1, 'Leaders', ?, ?)",
             {code, sport, fieldSize, statName.isEmpty() ? QVariant() : QVariant(statName)});
        exec("insert into ACTIVESTATS (COMPID, CODETYPE, UNIQUEID, DISPLAYORDER, DISPLAYNO) values (?, -6, ?, 1, ?)",
             {comp, code, displayNo});
        addTeam(comp, 1);
        addTeam(comp, 2);
    }

    // One game line per value in a played round-1 match, players Base+1...
    void lines(int comp, const QList<double> &values, int round = 1)
    {
        // Each call adds a new match but starts again at player comp * 100 + 1, so two calls for
        // different rounds give the same players a line in both. The braced values are evaluated
        // left to right, so the team is chosen from the number already increased: odd players in
        // team 1, even in team 2.
        const int match = addMatch(comp, round, 1, 2, 3, 1);
        int player = comp * 100;
        for (double v : values)
            exec("insert into GAMEPLAYERS (MATCHID, PLAYERID, TEAMID, STAT1) values (?, ?, ?, ?)",
                 {match, ++player, player % 2 ? 1 : 2, v});
    }

    struct Leader
    {
        int posn;
        double value;
        QString display;
    };
    // Tied leaders share a position, so value and player number complete the sort and keep the
    // order of the rows fixed.
    QList<Leader> leaders(int comp, int round = 1, int groupNo = -1)
    {
        db::Transaction tr(conn(), db::TransactionOptions::readOnlyCommitted());
        db::Query q(tr, "select POSN, STATVALUE, DISPLAYVALUE from ROUNDSTATS where COMPID=? and GROUPNO=? and ROUNDNO=?"
                        " order by POSN, STATVALUE desc, PLAYERID");
        q.setParams({comp, groupNo, round});
        QList<Leader> out;
        for (q.open(); !q.eof(); q.next())
            out.push_back({q.asInt(0), q.asDouble(1), q.asString(2)});
        return out;
    }
};

TEST_F(RoundStatsTest, LeadersPerDisplayNumberAndTies)
{
    struct Case
    {
        const char *what;
        int displayNo, fieldSize;
        QList<double> values;
        QList<int> posns;
        QStringList displays;
    };
    // The display number is a cut-off by rank and not by row: with 3 kept, the values 5, 4, 4, 4
    // give positions 1, 2, 2, 2 and four rows. After a tie the next position is skipped, so 7, 7,
    // 6 gives 1, 1, 3.
    const Case cases[] = {
        {"three kept, ties at the third", 3, 0, {5, 4, 4, 4, 2}, {1, 2, 2, 2}, {"5", "4", "4", "4"}},
        {"two best equal", 3, 0, {7, 7, 6}, {1, 1, 3}, {"7", "7", "6"}},
        {"two decimal places", 1, 2, {7.5, 3}, {1}, {"7.50"}},
        {"decimals differing below one are not tied", 2, 1, {7.5, 7.2}, {1, 2}, {"7.5", "7.2"}},
        {"no leaders kept", 0, 0, {5, 4}, {}, {}},
        {"nobody above 0", 3, 0, {0, 0}, {}, {}},
    };
    int comp = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        statComp(++comp, 10, c.displayNo, c.fieldSize);
        lines(comp, c.values);
        stats.RebuildRoundStats(comp, 0, 1);
        const QList<Leader> got = leaders(comp);
        // Stops the test on a wrong count, as the loop below indexes three lists by the same
        // number.
        ASSERT_EQ(got.size(), c.posns.size());
        for (int i = 0; i < got.size(); ++i) {
            EXPECT_EQ(got[i].posn, c.posns[i]) << i;
            EXPECT_EQ(got[i].display, c.displays[i]) << i;
        }
    }
}

TEST_F(RoundStatsTest, AllRoundsReplaceRowsAndAnUnplayedGroupKeepsItsRows)
{
    statComp(1, 10, 2);
    lines(1, {3, 2, 1}, 1);
    lines(1, {4, 4}, 2);
    // Round 0 stands for all rounds and group 0 reaches the only group, -1. With two leaders kept,
    // a second run that added rows would leave four in each round.
    stats.RebuildRoundStats(1, 0, 0);
    stats.RebuildRoundStats(1, 0, 0);  // replaced, not added
    EXPECT_EQ(leaders(1, 1).size(), 2);
    EXPECT_EQ(leaders(1, 2).size(), 2);
    // Both players have 4 in round 2, so the second row is also in position 1.
    EXPECT_EQ(leaders(1, 2)[1].posn, 1);

    // Nothing played in competition 2: its old rows stay.
    statComp(2, 10, 2);
    exec("insert into ROUNDSTATS (COMPID, GROUPNO, ROUNDNO, STATID, POSN, PLAYERID, STATVALUE, DISPLAYVALUE)"
         " values (2, -1, 1, 90002, 1, 5, 9, '9')");
    addMatch(2, 1, 1, 2, 0, 0, {{"PLAYED", "F"}});
    stats.RebuildRoundStats(2, 0, 0);
    EXPECT_EQ(leaders(2, 1).size(), 1);
}

TEST_F(RoundStatsTest, CricketWicketsRankFewerRunsFirstUnderAGermanLocale)
{
    // Both the Qt default and the C numeric locale are changed, since either can turn a decimal
    // point into a comma. The old C name is copied into a string because a later setlocale call
    // may overwrite the returned buffer.
    const QLocale saved;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    const std::string savedC = std::setlocale(LC_NUMERIC, nullptr);
    std::setlocale(LC_NUMERIC, "de_DE.UTF-8");

    statComp(1, 7, 3, 0, "Wkts");
    const int match = addMatch(1, 1, 1, 2, 0, 0);
    struct Line
    {
        int player, wkts, runs;
    };
    // Five wickets for 20 must come before five for 31, and 4/20 after both. The fourth line, 1/5,
    // falls outside the three kept.
    for (const Line &l : {Line{11, 5, 31}, Line{12, 4, 20}, Line{13, 5, 20}, Line{14, 1, 5}})
        exec("insert into PLAYERINNINGS (MATCH_ID, PLAYER_ID, TEAM_ID, INNINGS_NUM, WKTS, RUNS_CONCEDED)"
             " values (?, ?, 1, 1, ?, ?)",
             {match, l.player, l.wkts, l.runs});
    stats.RebuildRoundStats(1, -1, 1);

    // Restored before the assertions, because a failing ASSERT leaves the test at once and later
    // tests would run under the German settings.
    QLocale::setDefault(saved);
    std::setlocale(LC_NUMERIC, savedC.c_str());
    const QList<Leader> got = leaders(1);
    ASSERT_EQ(got.size(), 3);
    EXPECT_EQ(got[0].posn, 1);
    EXPECT_EQ(got[0].display, "5/20");
    EXPECT_EQ(got[1].posn, 2);
    EXPECT_EQ(got[1].display, "5/31");
    EXPECT_EQ(got[2].posn, 3);
    EXPECT_EQ(got[2].display, "4/20");
}

TEST_F(RoundStatsTest, AnUnknownCricketColumnNamesTheStatisticAndKeepsTheOldRows)
{
    // This name is not a column, so the rebuild must refuse it and not place it in a statement.
    statComp(1, 7, 3, 0, "Wkts) or (1=1");
    addMatch(1, 1, 1, 2, 0, 0);
    exec("insert into ROUNDSTATS (COMPID, GROUPNO, ROUNDNO, STATID, POSN, PLAYERID, STATVALUE, DISPLAYVALUE)"
         " values (1, -1, 1, 90001, 1, 5, 9, '9')");
    try {
        stats.RebuildRoundStats(1, 0, 1);
        FAIL() << "no error";
    } catch (const std::runtime_error &e) {
        // 90001 is the statistic's code for competition 1; the message must contain it so that a
        // user can find the faulty entry.
        EXPECT_NE(std::string(e.what()).find("90001"), std::string::npos) << e.what();
    }
    EXPECT_EQ(leaders(1).size(), 1);
}

// What the wait window would have shown.
class RecordingProgress : public NullWaitProgress
{
public:
    // Keeps the line number with the text, so the test can check where a text goes as well as the
    // order of the calls.
    void setLine(int line, const QString &text) override { lines << QStringLiteral("%1:%2").arg(line).arg(text); }
    QStringList lines;
};

TEST_F(RoundStatsTest, ProgressNamesTheCompetitionGroupAndRound)
{
    statComp(1, 10, 1);
    lines(1, {1}, 1);
    lines(1, {2}, 2);
    RecordingProgress progress;
    stats.RebuildRoundStats(1, 0, 0, &progress);
    EXPECT_EQ(progress.lines, QStringList({"0:Rebuilding round stats for Test competition", "1:Normal Season Round 1",
                                            "1:Normal Season Round 2"}));
}

} // namespace
} // namespace pennant::testing
