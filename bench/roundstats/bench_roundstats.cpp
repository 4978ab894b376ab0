// The round leaders of every round of the real 20-team season (38 rounds, 380
// matches, eleven generated game lines a side, two round statistics keeping
// five leaders each) against the floor of that work: the competition, its
// groups and its leader statistics read, one select of those game lines and
// the same ROUNDSTATS rows through one prepared insert, in one transaction
// (--counters compares the engine's counters of both). Both start every repetition with no leader rows. Ends with
// "ratio round-stats: <rebuild / floor>".

#include "../BenchMain.h"
#include "BenchSeason.h"

#include <ladders/StatsModule.h>
#include <platform/db/Connection.h>
#include <platform/db/Query.h>
#include <platform/db/Transaction.h>

#include <benchmark/benchmark.h>

#include <QFile>

#include <cstdio>
#include "BuildPaths.h"

using namespace pennant;
using namespace pennant::db;

namespace {

constexpr int kComp = 1;
Connection *g_conn = nullptr;
QList<QVariantList> g_leaders;  // the rows the rebuild writes
int g_lines = 0;
int g_rounds = 0;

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

void floorRebuild()
{
    Transaction tr(*g_conn);
    tr.start();
    {
        // What the rebuild needs to know first: the competition's sport, its
        // groups and the statistics that keep leaders.
        int n = 0;
        for (const char *sql : {"select SPORT_ID, NAME from COMP where COMP_ID=?",
                                "select GROUPNO, GROUPNAME from COMPGROUPS where COMPID=?",
                                "select a.UNIQUEID, a.DISPLAYNO, s.STATID, s.FIELDSIZE from ACTIVESTATS a join STATCODES s"
                                " on a.UNIQUEID=s.UNIQUEID where a.COMPID=? and a.CODETYPE=-6"}) {
            Query q(tr, sql);
            q.setParams({kComp});
            for (q.open(); !q.eof(); q.next())
                n += q.asInt(0);
        }
        Query lines(tr, "select g.PLAYERID, g.TEAMID, g.MATCHID, m.ROUNDNO, g.STAT1, g.STAT2 from GAMEPLAYERS g"
                        " join MATCHES m on m.MATCH_ID+0=g.MATCHID and m.RECSTATUS=1 where m.COMP_ID=? and m.GROUPNO=-1");
        lines.setParams({kComp});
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

void BM_Floor(benchmark::State &state)
{
    for (auto _ : state) {
        clear(state);
        floorRebuild();
    }
}

bench::LikeForLike likeForLike()
{
    return {QStringLiteral("round-stats"), [] { bench::clearRebuiltRows(*g_conn); },
            [] {
                TStatsModule stats(*g_conn);
                stats.RebuildRoundStats(kComp, -1, 0);
            },
            floorRebuild,
            {{"GAMEPLAYERS", "reads", "the rebuild reads each round's game lines once per statistic (two); the floor"
                                      " reads every line once with both statistics"},
             {"MATCHES", "reads", "the rebuild finds the last played round first and reads the matches again for each"
                                  " statistic; the floor joins them once"},
             {"COMP", "reads", "the rebuild's last-played-round query joins the competition row once more"}}};
}

} // namespace

BENCHMARK(BM_Floor)->Iterations(1)->Repetitions(5)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
BENCHMARK(BM_RoundStats)->Iterations(1)->Repetitions(5)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

int main(int argc, char **argv)
{
    return bench::RunOnScratchDatabase(
        argc, argv, QStringLiteral(PENNANT_TEMPLATE_DB_PATH), g_conn,
        [](Connection &conn) {
            const testing::Season season =
                testing::readSeason(QStringLiteral(PENNANT_LADDER_DATA_DIR "/premier-league-2014-15.csv"));
            g_rounds = season.rounds;
            testing::enterSeason(conn, season, kComp);
            bench::addGameLines(conn, kComp, season.rounds);
            g_conn = &conn;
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
        },
        [](bench::BestTimeReporter &collector) {
            const double rebuild = collector.best["BM_RoundStats"];
            const double floor = collector.best["BM_Floor"];
            std::printf("round statistics rebuild: %.1f ms (%d rounds, %d game lines, %d leader rows)\n",
                        rebuild * 1000, g_rounds, g_lines, int(g_leaders.size()));
            std::printf("floor (select + insert):  %.1f ms\n", floor * 1000);
            if (floor > 0)
                std::printf("ratio round-stats: %.2f\n", rebuild / floor);
        },
        likeForLike);
}
