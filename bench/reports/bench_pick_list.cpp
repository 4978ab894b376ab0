// The pick list ("Report Parameter Expert") over 20,000 members: SetUpQuery
// on a dialog built outside the timing (the select run read-only, every row
// fetched, the grid filled and fitted), beside the floor of its work: the
// same select with its order clause fetched whole. Ends with
// "ratio pick-list: <pick list / floor>".

#include "../WindowBenchMain.h"

#include <platform/db/Connection.h>
#include <platform/db/Query.h>
#include <platform/db/Transaction.h>
#include <reports/forms/ParamExpertForm.h>

#include <benchmark/benchmark.h>

#include <cstdio>
#include "BuildPaths.h"

using namespace pennant;
using namespace pennant::db;

namespace {

// Number of members entered, and the size of the list in both benchmarks, as every id from 1 up
// passes the select's Player_ID > 0.
constexpr int kMembers = 20000;
// Carries no order clause: SetUpQuery is handed the sort column "2" as a separate argument, while
// BM_Floor appends "Order by 2 ASC" itself. Column 2 is MemberName, so moving the columns changes
// what both sort by.
const QString kSelect = QStringLiteral(
    "select p.Player_ID, p.Surname || ', ' || p.First_Name as MemberName, p.Suburb, p.Umpire from Playraw p "
    "where p.Player_ID > 0");
Connection *g_conn = nullptr;

void enterMembers(Connection &conn)
{
    Transaction tr(conn);
    Query member(tr, "insert into PLAYRAW (PLAYER_ID, SURNAME, FIRST_NAME, SUBURB, UMPIRE, RECSTATUS) "
                     "values (?, ?, ?, ?, ?, 1)");
    member.prepare();
    for (int i = 1; i <= kMembers; ++i) {
        // 7919 shares no factor with 20,000, so each surname number from 0 to 19999 comes up once
        // and in scattered order: members 1, 2 and 3 get 7919, 15838 and 3757. Sorting by name
        // therefore has real work to do. The largest product, 158,380,000, still fits an int.
        member.setParams({i, QStringLiteral("Surname %1").arg(i * 7919 % kMembers), QStringLiteral("First %1").arg(i % 97),
                          QStringLiteral("Town %1").arg(i % 300), i % 3 ? QStringLiteral("F") : QStringLiteral("T")});
        member.run();
    }
    tr.commit();
}

void BM_PickList(benchmark::State &state)
{
    for (auto _ : state) {
        // Building and destroying the form both happen with the clock stopped; it has to run again
        // before the iteration ends.
        state.PauseTiming();
        auto form = std::make_unique<TParamExpertForm>();
        state.ResumeTiming();
        form->SetUpQuery(kSelect, QStringLiteral("2"), QStringLiteral("ID\nMember\nSuburb\nUmpire"), {}, true, true,
                         false, PickNoDefault, 0, {}, false);
        benchmark::DoNotOptimize(form->ShownRowCount());
        state.PauseTiming();
        form.reset();
        state.ResumeTiming();
    }
}

void BM_Floor(benchmark::State &state)
{
    for (auto _ : state) {
        Transaction tr(*g_conn, TransactionOptions::readOnlyCommitted());
        Query q(tr, kSelect + QStringLiteral("\nOrder by 2 ASC"));
        int rows = 0;
        for (q.open(); !q.eof(); q.next()) {
            // Reads each field of each row, so that the floor pays for fetching the values and not
            // just for stepping the cursor.
            for (int c = 0; c < q.fieldCount(); ++c)
                benchmark::DoNotOptimize(q.asVariant(c));
            ++rows;
        }
        benchmark::DoNotOptimize(rows);
        tr.commit();
    }
}

} // namespace

BENCHMARK(BM_Floor)->Iterations(5)->Repetitions(5)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
BENCHMARK(BM_PickList)->Iterations(5)->Repetitions(5)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

int main(int argc, char **argv)
{
    return pennant::bench::RunWindowBenchmark(
        argc, argv, QStringLiteral(PENNANT_TEMPLATE_DB_PATH), g_conn, enterMembers,
        [](Connection &, const pennant::bench::Measure &measure) {
            auto collector = measure();
            // The best times are in seconds, hence the factor 1000 for milliseconds.
            const double pick = collector.best["BM_PickList"];
            const double floor = collector.best["BM_Floor"];
            std::printf("pick list:                    %.3f ms (%d members)\n", pick * 1000, kMembers);
            std::printf("floor (the select fetched):   %.3f ms\n", floor * 1000);
            if (floor > 0)
                std::printf("ratio pick-list: %.2f\n", pick / floor);
        });
}
