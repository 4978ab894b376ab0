// A season-rollover copy (the same teams with their registered players) of a
// 20-team competition with 500 registrations, against the floor of its work:
// the same competition, group, competitor and registration rows inserted by
// prepared statements in one transaction. Ends with
// "ratio comp-duplicate: <copy / floor>".
//
// Needs the blank database template (the build's pennant.fdb, or the file
// named by PENNANT_TEMPLATE_DB).

#include "../BestTimeReporter.h"
#include "../ScratchDatabase.h"
#include "competitions/CompetitionList.h"

#include <platform/db/Connection.h>
#include <platform/db/DbError.h>
#include <platform/db/Query.h>
#include <platform/db/Transaction.h>

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QTemporaryDir>

#include <cstdio>

using namespace pennant;
using namespace pennant::competitions;

namespace {

constexpr int kSource = 900001;
constexpr int kTeams = 20;
constexpr int kRegistrations = 500;
db::Connection *g_conn = nullptr;
int g_floorComp = 950000;

void exec(db::Transaction &tr, const QString &sql, const QVariantList &params = {})
{
    db::Query q(tr, sql);
    q.setParams(params);
    q.execute();
}

void prepareDatabase()
{
    db::Transaction tr(*g_conn);
    exec(tr, "Insert into Comp (Comp_ID,Name,Sport_ID,Num_Teams,CompStyle,CompetitorType,NumGroups,Recstatus) "
             "values (?,'Bench',1,20,3,1,2,1)",
         {kSource});
    for (int g = 1; g <= 2; ++g)
        exec(tr, "Insert into CompGroups (CompID,GroupNo,Status,GroupName) values (?,?,'I',?)",
             {kSource, g, QStringLiteral("Pool %1").arg(g)});
    for (int t = 1; t <= kTeams; ++t) {
        exec(tr, "Insert into Teams (Team_ID,Name,Recstatus,TeamIsPlayer) values (?,?,1,'F')",
             {800000 + t, QStringLiteral("Team %1").arg(t)});
        exec(tr, "Insert into Competitors (CompID,CompetitorID,CompetitorNo,GroupNo,GroupCompetitorNo,Recstatus) "
                 "values (?,?,?,?,?,1)",
             {kSource, 800000 + t, t, 1 + t % 2, (t + 1) / 2});
    }
    for (int r = 1; r <= kRegistrations; ++r)
        exec(tr, "Insert into RegPlay (Regplay_ID,Player_ID,Team_ID,Comp_ID,PlayNo,Status,Recstatus) "
                 "values (?,?,?,?,?,0,1)",
             {700000 + r, 600000 + r, 800000 + 1 + r % kTeams, kSource, r % 40});
    tr.commit();
}

void BM_Duplicate(benchmark::State &state)
{
    TDuplicateOptions o;
    o.duplicateTeams = true;
    o.teamMode = 2;
    o.duplicateRegisteredPlayers = true;
    o.duplicateRoundDates = true;
    for (auto _ : state)
        benchmark::DoNotOptimize(DuplicateComp(*g_conn, kSource, o));
}

void BM_Floor(benchmark::State &state)
{
    for (auto _ : state) {
        const int comp = ++g_floorComp;
        db::Transaction tr(*g_conn);
        exec(tr, "Insert into Comp (Comp_ID,Name,Sport_ID,Num_Teams,CompStyle,CompetitorType,NumGroups,Recstatus) "
                 "values (?,'Copy of Bench',1,20,3,1,2,1)",
             {comp});
        db::Query groups(tr, "Insert into CompGroups (CompID,GroupNo,Status,GroupName) values (?,?,'I',?)");
        groups.prepare();
        for (int g = 1; g <= 2; ++g) {
            groups.setParams({comp, g, QStringLiteral("Pool %1").arg(g)});
            groups.execute();
        }
        db::Query comps(tr, "Insert into Competitors (CompID,CompetitorID,CompetitorNo,GroupNo,GroupCompetitorNo,"
                            "Recstatus) values (?,?,?,?,?,1)");
        comps.prepare();
        for (int t = 1; t <= kTeams; ++t) {
            comps.setParams({comp, 800000 + t, t, 1 + t % 2, (t + 1) / 2});
            comps.execute();
        }
        db::Query regs(tr, "Insert into RegPlay (Player_ID,Team_ID,Comp_ID,PlayNo,Status,Recstatus) "
                           "values (?,?,?,?,0,1)");
        regs.prepare();
        for (int r = 1; r <= kRegistrations; ++r) {
            regs.setParams({600000 + r, 800000 + 1 + r % kTeams, comp, r % 40});
            regs.execute();
        }
        tr.commit();
    }
}

using Collector = pennant::bench::BestTimeReporter;

} // namespace

BENCHMARK(BM_Duplicate)->Iterations(1)->Repetitions(5)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Floor)->Iterations(1)->Repetitions(5)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    QTemporaryDir dir;
    const QString path = bench::CopyTemplateDatabase(dir, QStringLiteral(PENNANT_TEMPLATE_DB_PATH));
    if (path.isEmpty())
        return 1;
    try {
        db::Connection conn;
        conn.open({path, "SYSDBA", {}, {}, 15});
        g_conn = &conn;
        prepareDatabase();
        Collector collector;
        benchmark::RunSpecifiedBenchmarks(&collector);
        g_conn = nullptr;
        conn.close();
        const double copy = collector.best["BM_Duplicate"], floor = collector.best["BM_Floor"];
        std::printf("season-rollover copy, %d teams, %d registrations: %.1f ms\n", kTeams, kRegistrations,
                    copy * 1000);
        std::printf("the same rows by prepared inserts:                 %.1f ms\n", floor * 1000);
        if (floor > 0)
            std::printf("ratio comp-duplicate: %.2f\n", copy / floor);
    } catch (const db::DbError &e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.message()));
        return 1;
    }
    benchmark::Shutdown();
    return 0;
}
