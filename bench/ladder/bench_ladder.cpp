// The ladder rebuild against the floors of its work, all in one process on one
// embedded database (a copy of the database template):
//
//   - the full rebuild of a real 20-team season (38 rounds, 380 matches, 760
//     ladder rows), in one transaction, against
//       the write floor: the same number of LADDERS2 rows through one prepared
//         insert in one transaction ("ratio ladder-rebuild"), and
//       the SQL floor: the same core work in plain SQL, per round one
//         INSERT ... SELECT of the aggregated results, the goal-difference
//         update and the positions ("ratio ladder-rebuild-sql");
//   - the rebuild of 30 competitions flagged stale (the season's last round
//     of each, with round leaders), against the sum of their floors: the SQL
//     floor of that round and the round-statistics floor of that round (one
//     select of its game lines, its leader rows through one prepared insert)
//     ("ratio flagged-rebuild").
//
// Every repetition of every path starts from the same state: no ladder or
// leader rows, the deleted ones collected before the timer starts.

#include "../BestTimeReporter.h"
#include "BenchSeason.h"
#include "../ScratchDatabase.h"

#include <ladders/StatsModule.h>
#include <platform/db/Connection.h>
#include <platform/db/DbError.h>
#include <platform/db/Query.h>
#include <platform/db/Transaction.h>

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <map>

using namespace pennant;
using namespace pennant::db;

namespace {

constexpr int kComp = 1;
constexpr int kFloorComp = 2;
constexpr int kFirstFlagged = 101;  // competitions 101..130 are copies of the season
constexpr int kFlagged = 30;
Connection *g_conn = nullptr;
int g_rounds = 0;
int g_teams = 0;
// The leader rows of each flagged competition's last round, as the rebuild writes them.
QList<QVariantList> g_flaggedLeaders;

void clear(benchmark::State &state)
{
    state.PauseTiming();
    bench::clearRebuiltRows(*g_conn);
    state.ResumeTiming();
}

void BM_LadderRebuild(benchmark::State &state)
{
    TStatsModule stats(*g_conn);
    for (auto _ : state) {
        clear(state);
        stats.RebuildLadderRounds(kComp, g_rounds, -1);
    }
    state.SetItemsProcessed(state.iterations() * g_rounds * g_teams);
}

void BM_Floor(benchmark::State &state)
{
    for (auto _ : state) {
        clear(state);
        Transaction tr(*g_conn);
        {
            Query ins(tr, "insert into LADDERS2 (TEAMID,COMPID,ROUNDNO,GROUPNO,PLAYED,WON,LOST,DRAWN,FOR_,AGAINST,"
                          "POINTS,PERCENTAGE,POSN,INCLUDEINLADDER,WDLRECORD,LAST5,STREAK) values (?,?,?,-1,?,?,?,?,?,?,?,?,"
                          "?,'T',?,?,?)");
            ins.prepare();
            for (int r = 1; r <= g_rounds; ++r)
                for (int t = 1; t <= g_teams; ++t) {
                    ins.setParams({t, kFloorComp, r, r, r / 2, r / 3, r - r / 2 - r / 3, 40.0 + t, 30.0 + r, 3.0 * r,
                                   133.33333, t, QStringLiteral("WWDLW"), QStringLiteral("WWDLW"), 1});
                    ins.run();
                }
        }
        tr.commit();
    }
    state.SetItemsProcessed(state.iterations() * g_rounds * g_teams);
}

// The core of a ladder round in plain SQL: the aggregated results of every
// match up to the round, the goal difference, the positions.
class SqlLadderRound
{
public:
    explicit SqlLadderRound(Transaction &tr)
        : insert_(tr, "insert into LADDERS2 (TEAMID,COMPID,ROUNDNO,GROUPNO,PLAYED,WON,LOST,DRAWN,FOR_,AGAINST,POINTS,"
                      "INCLUDEINLADDER) select s.TEAM, :C, :R, -1, count(*), sum(s.W), sum(s.L), sum(s.D), sum(s.F),"
                      " sum(s.A), sum(s.W*c.WIN_PTS + s.D*c.DRAW_PTS + s.L*c.LOSS_PTS), 'T' from ("
                      " select TEAM_1 as TEAM, TEAM_1_SCORE as F, TEAM_2_SCORE as A, iif(WINNER=TEAM_1,1,0) as W,"
                      " iif(WINNER=TEAM_2,1,0) as L, iif(WINNER=0,1,0) as D from MATCHES where COMP_ID=:C and GROUPNO=-1"
                      " and ROUNDNO<=:R and PLAYED='T' and RECSTATUS=1 and INCLUDE_IN_STATS='T'"
                      " union all select TEAM_2, TEAM_2_SCORE, TEAM_1_SCORE, iif(WINNER=TEAM_2,1,0),"
                      " iif(WINNER=TEAM_1,1,0), iif(WINNER=0,1,0) from MATCHES where COMP_ID=:C and GROUPNO=-1"
                      " and ROUNDNO<=:R and PLAYED='T' and RECSTATUS=1 and INCLUDE_IN_STATS='T') s"
                      " join COMP c on c.COMP_ID=:C group by s.TEAM, c.WIN_PTS, c.DRAW_PTS, c.LOSS_PTS"),
          difference_(tr, "update LADDERS2 set CALC1=FOR_-AGAINST where COMPID=:C and ROUNDNO=:R and GROUPNO=-1"),
          positions_(tr, "merge into LADDERS2 l using (select TEAMID, row_number() over (order by POINTS desc,"
                         " CALC1 desc, FOR_ desc, TEAMID) as RN from LADDERS2 where COMPID=:C and ROUNDNO=:R and"
                         " GROUPNO=-1) p on l.COMPID=:C and l.ROUNDNO=:R and l.GROUPNO=-1 and l.TEAMID=p.TEAMID"
                         " when matched then update set l.POSN=p.RN")
    {
        for (Query *q : {&insert_, &difference_, &positions_})
            q->prepare();
    }
    void run(int compId, int roundNo)
    {
        for (Query *q : {&insert_, &difference_, &positions_}) {
            q->setParam("C", compId);
            q->setParam("R", roundNo);
            q->run();
        }
    }

private:
    Query insert_, difference_, positions_;
};

void BM_SqlFloor(benchmark::State &state)
{
    for (auto _ : state) {
        clear(state);
        Transaction tr(*g_conn);
        {
            SqlLadderRound round(tr);
            for (int r = 1; r <= g_rounds; ++r)
                round.run(kComp, r);
        }
        tr.commit();
    }
    state.SetItemsProcessed(state.iterations() * g_rounds * g_teams);
}

void flagAll()
{
    Transaction tr(*g_conn);
    {
        Query del(tr, "delete from LADDERSTATUS");
        del.execute();
        Query ins(tr, "insert into LADDERSTATUS (LOG_ID, COMP_ID, ROUNDNO, GROUPNO, REBUILT) values (1, ?, ?, -1, 'F')");
        for (int c = kFirstFlagged; c < kFirstFlagged + kFlagged; ++c) {
            ins.setParams({c, g_rounds});
            ins.execute();
        }
    }
    tr.commit();
}

void BM_Flagged(benchmark::State &state)
{
    TStatsModule stats(*g_conn);
    for (auto _ : state) {
        state.PauseTiming();
        bench::clearRebuiltRows(*g_conn);
        flagAll();
        state.ResumeTiming();
        stats.RebuildFlaggedLadders(true);
    }
    state.SetItemsProcessed(state.iterations() * kFlagged);
}

void BM_FlaggedFloor(benchmark::State &state)
{
    for (auto _ : state) {
        clear(state);
        Transaction tr(*g_conn);
        {
            SqlLadderRound round(tr);
            Query lines(tr, "select g.PLAYERID, g.TEAMID, g.MATCHID, g.STAT1, g.STAT2 from GAMEPLAYERS g join MATCHES m"
                            " on m.MATCH_ID+0=g.MATCHID where m.COMP_ID=? and m.GROUPNO=-1 and m.ROUNDNO=?");
            lines.prepare();
            Query ins(tr, "insert into ROUNDSTATS (COMPID,GROUPNO,ROUNDNO,STATID,POSN,PLAYERID,TEAMID,MATCHID,STATVALUE,"
                          "DISPLAYVALUE) values (?,?,?,?,?,?,?,?,?,?)");
            ins.prepare();
            for (int c = kFirstFlagged; c < kFirstFlagged + kFlagged; ++c) {
                round.run(c, g_rounds);
                lines.close();
                lines.setParams({c, g_rounds});
                int n = 0;
                for (lines.open(); !lines.eof(); lines.next())
                    n += lines.asInt(0) > 0;
                benchmark::DoNotOptimize(n);
                for (const QVariantList &row : g_flaggedLeaders) {
                    if (row[0].toInt() != c)
                        continue;
                    ins.setParams(row);
                    ins.run();
                }
            }
        }
        tr.commit();
    }
    state.SetItemsProcessed(state.iterations() * kFlagged);
}

using Collector = pennant::bench::BestTimeReporter;

} // namespace

BENCHMARK(BM_Floor)->Iterations(1)->Repetitions(5)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SqlFloor)->Iterations(1)->Repetitions(5)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_LadderRebuild)->Iterations(1)->Repetitions(5)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FlaggedFloor)->Iterations(1)->Repetitions(5)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Flagged)->Iterations(1)->Repetitions(5)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    QTemporaryDir dir;
    const QString path = pennant::bench::CopyTemplateDatabase(dir, QStringLiteral(PENNANT_TEMPLATE_DB_PATH));
    if (path.isEmpty())
        return 1;
    try {
        const testing::Season season =
            testing::readSeason(QStringLiteral(PENNANT_LADDER_DATA_DIR "/premier-league-2014-15.csv"));
        g_rounds = season.rounds;
        g_teams = season.teamIds.size();
        Connection conn;
        conn.open({path, "SYSDBA", {}, {}, 15});
        testing::enterSeason(conn, season, kComp);
        bench::addGameLines(conn, kComp, g_rounds);
        for (int c = kFirstFlagged; c < kFirstFlagged + kFlagged; ++c)
            bench::copyCompetition(conn, kComp, c);
        g_conn = &conn;
        {
            // The leader rows the flagged floor writes: those of the path.
            TStatsModule stats(conn);
            flagAll();
            stats.RebuildFlaggedLadders(true);
            Transaction tr(conn, TransactionOptions::readOnlyCommitted());
            Query q(tr, "select COMPID,GROUPNO,ROUNDNO,STATID,POSN,PLAYERID,TEAMID,MATCHID,STATVALUE,DISPLAYVALUE"
                        " from ROUNDSTATS");
            for (q.open(); !q.eof(); q.next()) {
                QVariantList row;
                for (int i = 0; i < q.fieldCount(); ++i)
                    row << q.asVariant(i);
                g_flaggedLeaders << row;
            }
        }
        Collector collector;
        benchmark::RunSpecifiedBenchmarks(&collector);
        g_conn = nullptr;
        conn.close();
        const double rebuild = collector.best["BM_LadderRebuild"];
        const double floor = collector.best["BM_Floor"];
        const double sqlFloor = collector.best["BM_SqlFloor"];
        const double flagged = collector.best["BM_Flagged"];
        const double flaggedFloor = collector.best["BM_FlaggedFloor"];
        const int rows = g_rounds * g_teams;
        std::printf("full ladder rebuild:      %.1f ms (%d rounds, %d matches, %d rows)\n", rebuild * 1000, g_rounds,
                    int(season.matches.size()), rows);
        std::printf("floor (prepared insert):  %.1f ms for %d rows\n", floor * 1000, rows);
        std::printf("floor (plain SQL):        %.1f ms for %d rounds\n", sqlFloor * 1000, g_rounds);
        std::printf("flagged rebuild:          %.1f ms (%d competitions, round %d, %d leader rows)\n", flagged * 1000,
                    kFlagged, g_rounds, int(g_flaggedLeaders.size()));
        std::printf("flagged floors (sum):     %.1f ms\n", flaggedFloor * 1000);
        if (floor > 0)
            std::printf("ratio ladder-rebuild: %.2f\n", rebuild / floor);
        if (sqlFloor > 0)
            std::printf("ratio ladder-rebuild-sql: %.2f\n", rebuild / sqlFloor);
        if (flaggedFloor > 0)
            std::printf("ratio flagged-rebuild: %.2f\n", flagged / flaggedFloor);
    } catch (const DbError &e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.message()));
        return 1;
    } catch (const std::exception &e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    benchmark::Shutdown();
    return 0;
}
