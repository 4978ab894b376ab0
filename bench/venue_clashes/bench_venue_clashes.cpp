// The venue clash scan over 5,000 matches at 40 venues (10 sites, each with
// three courts of two levels) on 50 days, against the floor of its work.
//
// The floor does the scan's database work and nothing else: in one started
// transaction, as the scan, it empties the clash table, reads the same
// ordered select of the matches whole into rows, and inserts the same pairs
// through one prepared insert run without asking for row counts (run()). Left
// out is only the program's own work: finding the pairs among the rows (the
// floor inserts the pairs the scan found before the timing) and its progress
// frame. The engine's counters of the two agree table by table (--counters).
// Ends with "ratio venue-clash-scan: <scan / floor>".
//
// Needs the blank database template (the build's pennant.fdb, or the file
// named by PENNANT_TEMPLATE_DB).

#include "../BenchSql.h"
#include "../BenchMain.h"
#include "fixtures/VenueClashes.h"

#include <platform/db/Connection.h>
#include <platform/db/Query.h>
#include <platform/db/Transaction.h>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <vector>
#include "BuildPaths.h"

using namespace pennant;
using namespace pennant::fixtures;

namespace {

constexpr int kCompId = 900001;
constexpr int kMatches = 5000;
const QDate kFirstDay(2026, 4, 4);
db::Connection *g_conn = nullptr;

using pennant::bench::exec;

void prepareDatabase()
{
    db::Transaction tr(*g_conn);
    exec(tr, "Insert into Comp (Comp_ID,Name,Sport_ID,Season_ID,Num_Teams,CompStyle,CompetitorType,MatchDuration,"
             "Recstatus) values (:C,'Bench',1,0,2,1,1,60,1)",
         {kCompId});
    std::vector<int> grounds;
    for (int s = 1; s <= 10; ++s) {
        const int site = 800000 + s * 10;
        exec(tr, "Insert into Grounds (Ground_ID,ParentID,Name) values (:G,:G2,:N)",
             {site, site, QStringLiteral("Site %1").arg(s)});
        grounds.push_back(site);
        for (int c = 1; c <= 3; ++c) {
            exec(tr, "Insert into Grounds (Ground_ID,ParentID,Name,SubVenueLevel) values (:G,:P,:N,:L)",
                 {site + c, site, QStringLiteral("Court %1").arg(c), c == 3 ? 420 : 421});
            grounds.push_back(site + c);
        }
    }
    db::Query ins(tr, "Insert into Matches (Match_ID,Comp_ID,GroupNo,RoundNo,Match_Number,Team_1,Team_2,Ground_ID,"
                      "Match_Date,Match_Time,EndTime,Recstatus) values (:I,:C,-1,1,:N,1,2,:G,:D,:S,:E,1)");
    unsigned seed = 12345;
    auto next = [&seed] {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 16) & 0x7fff;
    };
    for (int i = 1; i <= kMatches; ++i) {
        const int ground = grounds[size_t(next() % grounds.size())];
        const QTime start = QTime(9, 0).addSecs(int(next() % 23) * 30 * 60);
        ins.setParams({600000 + i, kCompId, i, ground, kFirstDay.addDays(int(next() % 50)), start,
                       start.addSecs(3600)});
        ins.execute();
    }
    tr.commit();
}

const QString kScanSelect = QStringLiteral(
    "Select m.Match_ID,m.Match_Date,m.Match_Time,m.EndTime,g.ParentID,Coalesce(g.SubvenueLevel,0) as VenueLevel,"
    "c.IgnoreClashes,m.Ground_ID from matches m join Comp c on c.Comp_ID=m.Comp_ID and c.Recstatus in (0,1) "
    "join Grounds g on m.Ground_ID=g.Ground_ID where Coalesce(m.Ground_ID,0)>0 and m.Recstatus=1 and m.Team_1>0 "
    "and m.Team_2>0 and m.Match_Date>=:StartDate order by 5,2,3,6,7");

std::vector<std::pair<int, int>> g_pairs;
int g_found = 0;

void BM_Scan(benchmark::State &state)
{
    for (auto _ : state)
        g_found = ScanVenueClashes(*g_conn, 0, QStringLiteral("Clashes"), kFirstDay);
    state.counters["pairs"] = double(g_found);
}

void floorScan()
{
    {
        db::Transaction tr(*g_conn);
        tr.start();
        exec(tr, "Delete from Clashes");
        db::Query sel(tr, kScanSelect);
        sel.setParam(0, kFirstDay);
        struct Row
        {
            int id, site, level, ground;
            QDate date;
            QTime start, end;
            QVariant ignore;
        };
        std::vector<Row> rows;
        for (sel.open(); !sel.eof(); sel.next())
            rows.push_back({sel.asInt(0), sel.asInt(4), sel.asInt(5), sel.asInt(7), sel.asDate(1), sel.asTime(2),
                            sel.asTime(3), sel.asVariant(6)});
        sel.close();
        db::Query ins(tr, "Insert into Clashes (MatchID1,MatchID2) Values(:M1,:M2)");
        ins.prepare();
        for (const auto &[a, b] : g_pairs) {
            ins.setParams({a, b});
            ins.run();
        }
        tr.commit();
        benchmark::DoNotOptimize(rows.data());
    }
}

void BM_Floor(benchmark::State &state)
{
    for (auto _ : state)
        floorScan();
}

} // namespace

BENCHMARK(BM_Scan)->Iterations(1)->Repetitions(5)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
BENCHMARK(BM_Floor)->Iterations(1)->Repetitions(5)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

int main(int argc, char **argv)
{
    return bench::RunOnScratchDatabase(
        argc, argv, QStringLiteral(PENNANT_TEMPLATE_DB_PATH), g_conn,
        [](db::Connection &conn) {
            g_conn = &conn;
            prepareDatabase();
            // The pairs the scan stores, for the floor to insert.
            ScanVenueClashes(conn, 0, QStringLiteral("Clashes"), kFirstDay);
            db::Transaction tr(conn);
            db::Query q(tr, "Select MatchID1,MatchID2 from Clashes");
            for (q.open(); !q.eof(); q.next())
                g_pairs.push_back({q.asInt(0), q.asInt(1)});
        },
        [](bench::BestTimeReporter &collector) {
            const double scan = collector.best["BM_Scan"], floor = collector.best["BM_Floor"];
            std::printf("venue clash scan, %d matches at 40 venues, %zu pairs: %.1f ms\n", kMatches, g_pairs.size(),
                        scan * 1000);
            std::printf("the same select and pair inserts:                  %.1f ms\n", floor * 1000);
            if (floor > 0)
                std::printf("ratio venue-clash-scan: %.2f\n", scan / floor);
        },
        [] {
            return bench::LikeForLike{QStringLiteral("venue-clash-scan"), {},
                                      [] { ScanVenueClashes(*g_conn, 0, QStringLiteral("Clashes"), kFirstDay); },
                                      floorScan, {}};
        });
}
