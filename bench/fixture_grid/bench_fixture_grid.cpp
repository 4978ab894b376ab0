// Loading the fixture grid for 7 days of 600 matches at 40 venues (with 300
// official allocations), beside the floor of its work: the same clash table
// recreated and venue clash scan, then the same match, officials and clash
// selects read whole. Ends with "ratio fixture-grid-load: <load / floor>".

#include "../BenchMain.h"

#include "fixtures/FixtureGrid.h"
#include "fixtures/VenueClashes.h"

#include <platform/db/Query.h>
#include <platform/db/Transaction.h>
#include "BuildPaths.h"

using namespace pennant;

namespace {

// Measures how much FixtureGrid::Load costs beyond the database work it rests on. enterData fills
// the scratch database once with a competition, teams, venues, officials and matches, and both
// benchmarks then work on that data through g_conn. They share the clash table name and the date
// range, and each leaves a table that the next pass can recreate. The report at the end divides
// the two best times.
constexpr int kMatches = 600;
const QDate kFirstDay(2026, 5, 2);
const QString kClashTable = QStringLiteral("TEMPCLASHBENCH");
db::Connection *g_conn = nullptr;

// Writes everything in one transaction. The id ranges are kept apart: teams from 900101, venues
// from 900201, officials from 900301 and matches from 900400, which is why the match formulas
// below add to 900101 and 900201.
void enterData(db::Connection &conn)
{
    db::Transaction tr(conn);
    auto exec = [&tr](const QString &sql, const QVariantList &params) {
        db::Query q(tr, sql);
        q.setParams(params);
        q.execute();
    };
    exec("Insert into Comp (Comp_ID,Name,Abbreviation,Sport_ID,Season_ID,Num_Teams,CompStyle,CompetitorType,"
         "MatchDuration,UmpiresRequired,Recstatus) values (900001,'Bench Grade','BG',1,0,40,1,1,60,2,1)",
         {});
    for (int t = 1; t <= 40; ++t) {
        exec("Insert into Teams (Team_ID,Name,Nickname,Recstatus) values (:T,:N,:K,1)",
             {900100 + t, QStringLiteral("Team %1").arg(t), QStringLiteral("Team %1").arg(t)});
        exec("Insert into Competitors (CompID,CompetitorID,GroupNo,CompetitorNo,GroupCompetitorNo,Recstatus) "
             "values (900001,:T,-1,:N,:M,1)",
             {900100 + t, t, t});
    }
    for (int g = 1; g <= 40; ++g)
        exec("Insert into Grounds (Ground_ID,ParentID,Name,Abbreviation) values (:G,:P,:N,:A)",
             {900200 + g, 900200 + g, QStringLiteral("Venue %1").arg(g), QStringLiteral("V%1").arg(g)});
    for (int p = 1; p <= 30; ++p)
        exec("Insert into Playraw (Player_ID,Surname,First_Name,Recstatus) values (:P,:S,'Ump',1)",
             {900300 + p, QStringLiteral("Official %1").arg(p)});
    // The two statements are built once and reused for every match; the values passed to setParams
    // must follow the order of the question marks.
    db::Query match(tr, "Insert into Matches (Match_ID,Comp_ID,GroupNo,RoundNo,Match_Number,Team_1,Team_2,Ground_ID,"
                        "Match_Date,Match_Time,EndTime,Allocated,Recstatus) values (?,900001,-1,?,?,?,?,?,?,?,?,'T',1)");
    db::Query official(tr, "Insert into MatchUmpires (MatchID,UmpireStyle,UmpireNo,UmpireID,TeamID,ClubID,UmpireType) "
                           "values (?,1,1,?,-99,-99,0)");
    for (int i = 0; i < kMatches; ++i) {
        // Each block of 40 matches shares a start hour, from 9:00 to 20:00, and the thirteenth
        // block begins again at 9:00. Match i = 100 is in block 2 and starts at 11:00.
        const QTime start = QTime(9, 0).addSecs((i / 40 % 12) * 3600);
        // Venue and day repeat together only every 280 matches, and the start hour has moved by
        // then: i = 0, 280 and 560 share a venue and a day but start at 9:00, 16:00 and 11:00. So
        // these one-hour matches never overlap at a venue. Team 2 is the next team, wrapping from
        // the last to the first.
        match.setParams({900400 + i, i / 80 + 1, i + 1, 900101 + i % 40, 900101 + (i + 1) % 40, 900201 + i % 40,
                         kFirstDay.addDays(i % 7), start, start.addSecs(3600)});
        match.execute();
        if (i % 2 == 0) {
            official.setParams({900400 + i, 900301 + i % 30});
            official.execute();
        }
    }
    tr.commit();
}

// The 6 counts the days after the first, so the grid spans seven days, the same as addDays(6) in
// BM_Floor.
fixtures::FixtureGrid::Options options() { return {kFirstDay, 6, true, kClashTable, QStringLiteral("EN")}; }

// A new grid per iteration keeps a load from starting with the rows of the one before.
void BM_GridLoad(benchmark::State &state)
{
    for (auto _ : state) {
        fixtures::FixtureGrid grid;
        grid.Load(*g_conn, options());
        benchmark::DoNotOptimize(grid.rowCount());
    }
}

// Turning every column into a QVariant makes the floor pay for fetching and converting the values,
// and DoNotOptimize keeps the compiler from dropping the unused results.
void readAll(db::Query &q)
{
    for (q.open(); !q.eof(); q.next())
        for (int c = 0; c < q.fieldCount(); ++c)
            benchmark::DoNotOptimize(q.asVariant(c));
    q.close();
}

void BM_Floor(benchmark::State &state)
{
    for (auto _ : state) {
        fixtures::RecreateClashTable(*g_conn, kClashTable);
        fixtures::ScanVenueClashes(*g_conn, 6, kClashTable, kFirstDay);
        // Opened after the clash table has been recreated and filled, since this transaction only
        // reads.
        db::Transaction tr(*g_conn, db::TransactionOptions::readOnlyCommitted());
        const QVariantList range{kFirstDay, kFirstDay.addDays(6)};
        db::Query matches(tr, fixtures::detail::GridMatchSelect());
        matches.setParams(range);
        readAll(matches);
        db::Query officials(tr, fixtures::detail::GridOfficialsSelect("EN") + fixtures::detail::GridMovableWhere());
        officials.setParams(range);
        readAll(officials);
        // A table name cannot be a query parameter, so it is joined into the text.
        db::Query clashes(tr, "Select MATCHID1, MATCHID2 from " + kClashTable);
        readAll(clashes);
        tr.commit();
    }
}

} // namespace

BENCHMARK(BM_Floor)->Iterations(5)->Repetitions(5)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
BENCHMARK(BM_GridLoad)->Iterations(5)->Repetitions(5)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

// The lambda runs on the collected best times, which are in seconds, hence the factor of 1000 for
// milliseconds.
int main(int argc, char **argv)
{
    return bench::RunOnScratchDatabase(argc, argv, QStringLiteral(PENNANT_TEMPLATE_DB_PATH), g_conn, enterData,
                                       [](bench::BestTimeReporter &collector) {
                                           const double load = collector.best["BM_GridLoad"];
                                           const double floor = collector.best["BM_Floor"];
                                           std::printf("fixture grid load: %.2f ms (7 days, %d matches, 40 venues)\n",
                                                       load * 1000, kMatches);
                                           std::printf("floor:             %.2f ms\n", floor * 1000);
                                           if (floor > 0)
                                               std::printf("ratio fixture-grid-load: %.2f\n", load / floor);
                                       });
}
