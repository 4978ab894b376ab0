// A double round robin of 24 teams (46 rounds, 552 matches) drawn from the
// shipped template with home venues (a venue clash count per match), in one
// transaction, against the floor of its work (floorDraw: the draw's reads,
// each read whole, and the same rows written, in the same one transaction).
// Both are rolled back after each run. --counters compares the engine's
// counters of both. Ends with "ratio draw-round-robin: <draw / floor>".
//
// Needs the blank database template (the build's pennant.fdb, or the file
// named by PENNANT_TEMPLATE_DB).

#include "../BenchSql.h"
#include "../BestTimeReporter.h"
#include "../EngineCounters.h"
#include "fixtures/DrawGenerator.h"
#include "fixtures/FixtureTemplate.h"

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
#include "BuildPaths.h"

using namespace pennant;
using namespace pennant::fixtures;

namespace {

constexpr int kTeams = 24;
constexpr int kCompId = 900001;
db::Connection *g_conn = nullptr;
int g_fixtureId = 0;

using pennant::bench::exec;

void prepareDatabase()
{
    db::Transaction tr(*g_conn);
    for (const ShippedTemplate &t : shippedFixtureTemplates())
        if (t.compStyle == NormalStyle && t.competitorNumber == kTeams) {
            g_fixtureId = t.fixtureId;
            exec(tr, "Update or Insert into Fixtures (FixtureID,Name,Name_EN,CompetitorNumber,CompStyle,RoundInc,Byes,"
                     "Method) values (:I,:N,:N2,:C,1,:R,:B,:M) matching (FixtureID)",
                 {t.fixtureId, t.name, t.name, t.competitorNumber, t.roundInc, t.byes, t.method});
        }
    exec(tr, "Insert into Comp (Comp_ID,Name,Sport_ID,Season_ID,Num_Teams,CompStyle,CompetitorType,Start_Date,"
             "Def_Start_Time,MatchDuration,HasResults) values (:C,'Bench',1,0,:N,1,1,'2026-04-04','14:00',90,'T')",
         {kCompId, kTeams});
    for (int k = 1; k <= kTeams; ++k) {
        const int ground = 800000 + k, team = 700000 + k;
        exec(tr, "Insert into Grounds (Ground_ID,ParentID,Name) values (:G,:G2,:N)",
             {ground, ground, QStringLiteral("Ground %1").arg(k)});
        exec(tr, "Insert into Teams (Team_ID,Name,Ground_ID) values (:T,:N,:G)",
             {team, QStringLiteral("Team %1").arg(k), ground});
        exec(tr, "Insert into Competitors (CompID,CompetitorID,GroupNo,CompetitorNo,Recstatus) values (:C,:T,-1,:N,1)",
             {kCompId, team, k});
    }
    tr.commit();
}

RoundRobinRequest request()
{
    RoundRobinRequest rq;
    rq.compId = kCompId;
    rq.startRound = 1;
    rq.endRound = 2 * (kTeams - 1);
    rq.groupNo = -1;
    rq.fixtureId = g_fixtureId;
    rq.venues = VenueOption::HomeVenues;
    rq.startDate = QDate(2026, 4, 4);
    return rq;
}

void BM_Draw(benchmark::State &state)
{
    DrawGenerator gen(*g_conn);
    for (auto _ : state) {
        state.PauseTiming();
        db::Transaction tr(*g_conn);
        tr.start();
        state.ResumeTiming();
        gen.GenerateRoundRobin(tr, request());
        state.PauseTiming();
        tr.rollback();
        state.ResumeTiming();
    }
}

struct Row
{
    int id, number, round, t1, t2, ground;
    QDate date;
};
std::vector<Row> g_rows;  // the rows the draw writes, read back from one draw before the timing
QVariant g_byes;          // the competition's byes the draw writes

void captureRows()
{
    db::Transaction tr(*g_conn);
    tr.start();
    DrawGenerator(*g_conn).GenerateRoundRobin(tr, request());
    db::Query q(tr, "Select Match_ID,Match_Number,RoundNo,Team_1,Team_2,Ground_ID,Match_Date from Matches where "
                    "Comp_ID=:C");
    q.setParam(0, kCompId);
    for (q.open(); !q.eof(); q.next())
        g_rows.push_back({q.asInt(0), q.asInt(1), q.asInt(2), q.asInt(3), q.asInt(4), q.asInt(5), q.asDate(6)});
    q.close();
    db::Query byes(tr, "Select Num_Byes from Comp where Comp_ID=:C");
    byes.setParam(0, kCompId);
    byes.open();
    g_byes = byes.asVariant(0);
    byes.close();
    tr.rollback();
}

void pathDraw(db::Transaction &tr)
{
    DrawGenerator(*g_conn).GenerateRoundRobin(tr, request());
}

// The floor of the draw, in the caller's started transaction: the draw's
// reads, each select read whole (the competition, the last match number, the
// template and its match description check, the competitors with their home
// venues, the exception dates, the match descriptions, the venues and the
// matches already on the draw's days for the clash counts), the match ids
// taken from the generator at once, the competition's byes and the rows the draw writes (read back
// from one draw before the timing) through one prepared insert. Left out is
// the program's own work: the schedule, the venue placement and the clash
// counting over the rows read.
void floorDraw(db::Transaction &tr)
{
    int n = 0;
    const auto readAll = [&](const QString &sql, const QVariantList &params) {
        db::Query q(tr, sql);
        q.setParams(params);
        for (q.open(); !q.eof(); q.next())
            n += q.fieldCount();
    };
    readAll("Select RoundRobinByes,HasResults,Sport_ID,Def_Start_Time,MatchDuration,CompetitorType from Comp where "
            "Comp_ID=:C",
            {kCompId});
    readAll("Select Max(Match_Number) from Matches where Recstatus=1 and Comp_ID=:C and RoundNo<:R", {kCompId, 1});
    readAll("Select CompetitorNumber,RoundInc,Byes,CompStyle,Method from Fixtures where FixtureID=:F", {g_fixtureId});
    readAll("Select c.CompetitorID,c.CompetitorNo,c.GroupCompetitorNo,c.GroupNo,t.Ground_ID,t.Start_Pref,"
            "t.Ground2_ID,t.Start_Pref2,t.Ground3_ID,t.Start_Pref3 from Competitors c left join Teams t on "
            "c.CompetitorID=t.Team_ID and :Teams=1 where c.Recstatus=1 and c.CompID=:C",
            {1, kCompId});
    readAll("Select Exception_Date from ExDate e where e.Comp_ID=:C or e.Comp_ID=0", {kCompId});
    readAll("Select UniqueID,Abbrev_EN from Codes where CodeType=-20 and Abbrev_EN is not null", {});
    readAll("Select Ground_ID,ParentID,Coalesce(SubvenueLevel,0) from Grounds", {});
    readAll("Select Match_ID,Ground_ID,Match_Date,Match_Time,EndTime from Matches where Recstatus=1 and Ground_ID is "
            "not null and Match_Date between :D1 and :D2",
            {g_rows.front().date, g_rows.back().date});
    benchmark::DoNotOptimize(n);
    {
        db::Query byes(tr, "Update Comp c Set c.Num_Byes=:B where c.Comp_ID=:C");
        byes.setParams({g_byes, kCompId});
        byes.run();
    }
    const qint64 first = db::nextGeneratorValue(tr, QStringLiteral("GEN_MATCH_ID"), qint64(g_rows.size()));
    db::Query ins(tr, "Insert into Matches (Match_ID,Comp_ID,Season_ID,Match_Number,RoundNo,RoundDesc,Recstatus,"
                      "Locked,Played,Imported,Washout,Replayed,Forfeit,Replay_Of,ResultDesc1,ResultDesc2,"
                      "Include_In_Stats,Include_Player_Stats,Match_Date,Number_Of_Days,Team_1_Number,"
                      "Team_2_Number,Team_1,Team_2,GroupNo,Match_Time,EndTime,Ground_ID,Allocated) values (:I,:C,0,"
                      ":N,:R,'1 v 2',1,'F','F','F','F','F','F',0,'Unplayed','Unplayed','T','T',:D,1,1,2,:T1,:T2,"
                      "-1,'14:00','15:30',:G,'T')");
    ins.prepare();
    qint64 id = first - qint64(g_rows.size()) + 1;
    for (const Row &r : g_rows) {
        ins.setParams({id++, kCompId, r.number, r.round, r.date, r.t1, r.t2, r.ground});
        ins.run();
    }
}

void BM_Floor(benchmark::State &state)
{
    for (auto _ : state) {
        state.PauseTiming();
        db::Transaction tr(*g_conn);
        tr.start();
        state.ResumeTiming();
        floorDraw(tr);
        state.PauseTiming();
        tr.rollback();
        state.ResumeTiming();
    }
    state.counters["matches"] = double(g_rows.size());
}

using Collector = pennant::bench::BestTimeReporter;

} // namespace

BENCHMARK(BM_Draw)->Iterations(1)->Repetitions(3)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
BENCHMARK(BM_Floor)->Iterations(1)->Repetitions(3)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const bool counters = bench::TakeCountersOption(argc, argv);
    benchmark::Initialize(&argc, argv);
    QString source = qEnvironmentVariable("PENNANT_TEMPLATE_DB");
    if (source.isEmpty())
        source = QStringLiteral(PENNANT_TEMPLATE_DB_PATH);
    QTemporaryDir dir;
    const QString path = dir.filePath("bench.fdb");
    if (!QFile::copy(source, path)) {
        std::fprintf(stderr, "cannot copy the database template %s\n", qPrintable(source));
        return 1;
    }
    try {
        db::Connection conn;
        conn.open({path, "SYSDBA", {}, {}, 15});
        g_conn = &conn;
        prepareDatabase();
        captureRows();
        if (counters) {
            // Each in a started transaction rolled back, as in the timing.
            const auto rolledBack = [](void (*work)(db::Transaction &)) {
                return [work] {
                    db::Transaction tr(*g_conn);
                    tr.start();
                    work(tr);
                    tr.rollback();
                };
            };
            return bench::CompareCounters(conn, {{QStringLiteral("draw-round-robin"), {}, rolledBack(pathDraw),
                                                  rolledBack(floorDraw), {}}});
        }
        Collector collector;
        pennant::bench::RunInRounds(&collector);
        g_conn = nullptr;
        conn.close();
        const double draw = collector.best["BM_Draw"], floor = collector.best["BM_Floor"];
        std::printf("draw, 24 teams, 46 rounds, home venues: %.1f ms\n", draw * 1000);
        std::printf("the same rows by one prepared insert:   %.1f ms\n", floor * 1000);
        if (floor > 0)
            std::printf("ratio draw-round-robin: %.2f\n", draw / floor);
    } catch (const db::DbError &e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.message()));
        return 1;
    } catch (const std::exception &e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    benchmark::Shutdown();
    return 0;
}
