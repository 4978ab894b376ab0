// The round leaders of every round of the real 20-team season (38 rounds, 380
// matches, eleven generated game lines a side, two round statistics keeping
// five leaders each) against the floor of that work: one select of those game
// lines and the same ROUNDSTATS rows through one prepared insert, in one
// transaction. Both start every repetition with no leader rows. Ends with
// "ratio round-stats: <rebuild / floor>".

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

using namespace pennant;
using namespace pennant::db;

namespace {

constexpr int kComp = 1;
Connection *g_conn = nullptr;
QList<QVariantList> g_leaders;  // the rows the rebuild writes
int g_lines = 0;

void clear(benchmark::State &state)
{
    state.PauseTiming();
    bench::clearRebuiltRows(*g_conn);
    state.ResumeTiming();
}

void BM_RoundStats(benchmark::State &state)
{
    TStatsModule stats(*g_conn);
    for (auto _ : state) {
        clear(state);
        stats.RebuildRoundStats(kComp, -1, 0);
    }
}

void BM_Floor(benchmark::State &state)
{
    for (auto _ : state) {
        clear(state);
        Transaction tr(*g_conn);
        {
            Query lines(tr, "select g.PLAYERID, g.TEAMID, g.MATCHID, m.ROUNDNO, g.STAT1, g.STAT2 from GAMEPLAYERS g"
                            " join MATCHES m on m.MATCH_ID+0=g.MATCHID and m.RECSTATUS=1 where m.COMP_ID=? and m.GROUPNO=-1");
            lines.setParams({kComp});
            int n = 0;
            for (lines.open(); !lines.eof(); lines.next())
                n += lines.asInt(0) > 0;
            benchmark::DoNotOptimize(n);
            Query ins(tr, "insert into ROUNDSTATS (COMPID,GROUPNO,ROUNDNO,STATID,POSN,PLAYERID,TEAMID,MATCHID,STATVALUE,"
                          "DISPLAYVALUE) values (?,?,?,?,?,?,?,?,?,?)");
            ins.prepare();
            for (const QVariantList &row : g_leaders) {
                ins.setParams(row);
                ins.run();
            }
        }
        tr.commit();
    }
}

using Collector = pennant::bench::BestTimeReporter;

} // namespace

BENCHMARK(BM_Floor)->Iterations(1)->Repetitions(5)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_RoundStats)->Iterations(1)->Repetitions(5)->Unit(benchmark::kMillisecond)->UseRealTime();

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
        Connection conn;
        conn.open({path, "SYSDBA", {}, {}, 15});
        testing::enterSeason(conn, season, kComp);
        bench::addGameLines(conn, kComp, season.rounds);
        g_conn = &conn;
        {
            TStatsModule stats(conn);
            stats.RebuildRoundStats(kComp, -1, 0);
            Transaction tr(conn, TransactionOptions::readOnlyCommitted());
            Query q(tr, "select COMPID,GROUPNO,ROUNDNO,STATID,POSN,PLAYERID,TEAMID,MATCHID,STATVALUE,DISPLAYVALUE"
                        " from ROUNDSTATS");
            for (q.open(); !q.eof(); q.next()) {
                QVariantList row;
                for (int i = 0; i < q.fieldCount(); ++i)
                    row << q.asVariant(i);
                g_leaders << row;
            }
            Query n(tr, "select count(*) from GAMEPLAYERS");
            n.open();
            g_lines = n.asInt(0);
        }
        Collector collector;
        benchmark::RunSpecifiedBenchmarks(&collector);
        g_conn = nullptr;
        conn.close();
        const double rebuild = collector.best["BM_RoundStats"];
        const double floor = collector.best["BM_Floor"];
        std::printf("round statistics rebuild: %.1f ms (%d rounds, %d game lines, %d leader rows)\n", rebuild * 1000,
                    season.rounds, g_lines, int(g_leaders.size()));
        std::printf("floor (select + insert):  %.1f ms\n", floor * 1000);
        if (floor > 0)
            std::printf("ratio round-stats: %.2f\n", rebuild / floor);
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
