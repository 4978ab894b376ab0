// The full ladder rebuild of a real 20-team season (38 rounds, 380 matches,
// 760 ladder rows written), in one transaction, against the floor of its work:
// the same number of LADDERS2 rows written by one prepared insert in one
// transaction. Both run in the same process on the same embedded database (a
// copy of the database template). Ends with "ratio ladder-rebuild: <rebuild / floor>".

#include "../BestTimeReporter.h"
#include "SeasonData.h"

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
Connection *g_conn = nullptr;
int g_rounds = 0;
int g_teams = 0;

void BM_LadderRebuild(benchmark::State &state)
{
    TStatsModule stats(*g_conn);
    for (auto _ : state)
        stats.RebuildLadderRounds(kComp, g_rounds, -1);
    state.SetItemsProcessed(state.iterations() * g_rounds * g_teams);
}

void BM_Floor(benchmark::State &state)
{
    for (auto _ : state) {
        Transaction tr(*g_conn);
        {
            Query del(tr, "delete from LADDERS2 where COMPID=?");
            del.setParams({kFloorComp});
            del.execute();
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

using Collector = pennant::bench::BestTimeReporter;

} // namespace

BENCHMARK(BM_Floor)->Iterations(1)->Repetitions(5)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_LadderRebuild)->Iterations(1)->Repetitions(5)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    QString templ = qEnvironmentVariable("PENNANT_TEMPLATE_DB");
    if (templ.isEmpty() || !QFile::exists(templ))
        templ = QStringLiteral(PENNANT_TEMPLATE_DB_PATH);
    QTemporaryDir dir;
    const QString path = dir.filePath("bench.fdb");
    if (!QFile::copy(templ, path)) {
        std::fprintf(stderr, "cannot copy the database template %s (build the target pennant_template)\n",
                     qPrintable(templ));
        return 1;
    }
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    try {
        const testing::Season season =
            testing::readSeason(QStringLiteral(PENNANT_LADDER_DATA_DIR "/premier-league-2014-15.csv"));
        g_rounds = season.rounds;
        g_teams = season.teamIds.size();
        Connection conn;
        conn.open({path, "SYSDBA", {}, {}, 15});
        testing::enterSeason(conn, season, kComp);
        g_conn = &conn;
        Collector collector;
        benchmark::RunSpecifiedBenchmarks(&collector);
        g_conn = nullptr;
        conn.close();
        const double rebuild = collector.best["BM_LadderRebuild"];
        const double floor = collector.best["BM_Floor"];
        const int rows = g_rounds * g_teams;
        std::printf("full ladder rebuild:      %.1f ms (%d rounds, %d matches, %d rows)\n", rebuild * 1000, g_rounds,
                    int(season.matches.size()), rows);
        std::printf("floor (prepared insert):  %.1f ms for %d rows\n", floor * 1000, rows);
        if (floor > 0)
            std::printf("ratio ladder-rebuild: %.2f\n", rebuild / floor);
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
