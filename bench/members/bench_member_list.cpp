// Opening the member list (RefreshMemberList: the row count and the first
// screen of rows) on 50,000 members, in the single-member view and in the
// season view (one current season row each), beside the floor of its work:
// the same count and the same select fetching as many rows, run directly in
// one read-only transaction. Ends with
// "ratio member-list: <both openings / both floors>".

#include "../WindowBenchMain.h"

#include <core/GlobalState.h>
#include <members/MemberList.h>
#include <members/forms/EditPlayerForm.h>
#include <platform/db/Connection.h>
#include <platform/db/Query.h>
#include <platform/db/Transaction.h>
#include <platform/ui/FetchingQueryModel.h>

#include <benchmark/benchmark.h>

#include <cstdio>
#include "BuildPaths.h"

using namespace pennant;
using namespace pennant::db;

namespace {

// Serves as the row count to enter and as the count both sides must report, so a list that drops
// or doubles members ends in an error instead of a time.
constexpr int kMembers = 50000;
Connection *g_conn = nullptr;
// Benchmark functions receive only a State, so the form reaches them through this pointer. It is
// set in main around the measuring and is null otherwise.
members::TEditPlayerForm *g_form = nullptr;

void enterMembers(Connection &conn)
{
    Transaction tr(conn);
    Query club(tr, "insert into CLUBS (CLUB_ID, NAME, RECSTATUS) values (?, ?, 1)");
    for (int c = 1; c <= 40; ++c) {
        club.setParams({c, QStringLiteral("Club %1").arg(c)});
        club.run();
    }
    Query season(tr, "insert into SEASONS (SEASON_ID, SEASONNAME, RECSTATUS) values (9, '2030', 1)");
    season.run();
    Query member(tr, "insert into PLAYRAW (PLAYER_ID, SURNAME, FIRST_NAME, CLUB_ID, SUBURB, INTERNET, RECSTATUS) "
                     "values (?, ?, ?, ?, ?, ?, 1)");
    Query details(tr, "insert into PLAYERDETAILS (PLAYER_ID, PLAYER_ACTIVE, JUNIOR, SENIOR) values (?, 'T', 'F', 'T')");
    // Exactly one row per member, all in season 9: the season view then has to show kMembers rows
    // too, and one check serves both views.
    Query seasonRow(tr, "insert into MEMBERSEASONS (MEMBERSEASON_ID, PLAYER_ID, CLUB_ID, SEASON_ID, PLAYER, RECSTATUS) "
                        "values (?, ?, ?, 9, 'T', 1)");
    member.prepare();
    details.prepare();
    seasonRow.prepare();
    for (int i = 1; i <= kMembers; ++i) {
        // The remainders spread the members over 40 clubs, 97 first names and 300 towns. Member
        // 100 gets club 100 % 40 + 1 = 21, "First 3" and "Town 100"; the + 1 keeps club numbers
        // within the 1 to 40 entered above.
        member.setParams({i, QStringLiteral("Surname %1").arg(i), QStringLiteral("First %1").arg(i % 97), i % 40 + 1,
                          QStringLiteral("Town %1").arg(i % 300), QStringLiteral("m%1@example.org").arg(i)});
        member.run();
        details.setParams({i});
        details.run();
        // Repeats the club expression of the member row; change both together, or a member's
        // season row names another club.
        seasonRow.setParams({i, i, i % 40 + 1});
        seasonRow.run();
    }
    tr.commit();
}

void openList(benchmark::State &state, bool seasonView)
{
    // Done before the loop starts the clock, so switching the view is not counted as part of an
    // opening.
    g_form->SetClubView(seasonView);
    for (auto _ : state) {
        g_form->RefreshMemberList({}, false);
        if (g_form->MemberCount != kMembers)
            state.SkipWithError("not every member was listed");
    }
}

void BM_ListSingle(benchmark::State &state)
{
    openList(state, false);
}

void BM_ListSeason(benchmark::State &state)
{
    openList(state, true);
}

// The floor: the count and the select of the list, fetching the rows the
// list reads at first.
void floor(benchmark::State &state, bool seasonView)
{
    // Joined from the text builders in members, so a change to them reaches the floor as well.
    // Assembling the text stays outside the timed loop.
    const QString select = members::BuildMemberSelectList(seasonView, "EN") + "\n" +
                           members::MemberListJoinsText(seasonView) + "\n" +
                           members::MemberQueryWhere({}, members::TMemberQueryOptions{}).Text;
    for (auto _ : state) {
        Transaction tr(*g_conn, TransactionOptions::readOnlyCommitted());
        // Counts over the complete select with its joins and condition, not over the bare member
        // table.
        Query count(tr, "Select Count(*) from (" + select + ")");
        count.open();
        if (count.asInt(0) != kMembers)
            state.SkipWithError("not every member was counted");
        // Ordering covers the whole set, so even a first screen of rows depends on all 50,000
        // members.
        Query q(tr, select + "\nOrder by 1 ASC");
        int n = 0;
        // Stops after one batch of the fetching model, or earlier at the end of the rows. Every
        // column is read, and DoNotOptimize keeps the compiler from dropping the values.
        for (q.open(); !q.eof() && n < ui::TFetchingQueryModel::Batch; q.next(), ++n)
            for (int i = 0; i < q.fieldCount(); ++i)
                benchmark::DoNotOptimize(q.asVariant(i));
        tr.commit();
    }
}

void BM_FloorSingle(benchmark::State &state)
{
    floor(state, false);
}

void BM_FloorSeason(benchmark::State &state)
{
    floor(state, true);
}

} // namespace

// Five repetitions of three openings each. MeasureProcessCPUTime counts the CPU time of all
// threads of the process, not just of the one running the loop.
BENCHMARK(BM_FloorSingle)->Iterations(3)->Repetitions(5)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
BENCHMARK(BM_ListSingle)->Iterations(3)->Repetitions(5)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
BENCHMARK(BM_FloorSeason)->Iterations(3)->Repetitions(5)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
BENCHMARK(BM_ListSeason)->Iterations(3)->Repetitions(5)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

int main(int argc, char **argv)
{
    return pennant::bench::RunWindowBenchmark(
        argc, argv, QStringLiteral(PENNANT_TEMPLATE_DB_PATH), g_conn, enterMembers,
        [](Connection &conn, const pennant::bench::Measure &measure) {
            members::TEditPlayerForm form(conn, false);
            form.setRemembersPosition(false);
            form.show();
            // The form lives on this lambda's stack, so the pointer is valid only until the lambda
            // returns; it is cleared as soon as the measuring is over.
            g_form = &form;
            auto collector = measure();
            g_form = nullptr;
            // The keys are the names of the registered functions; renaming a function means
            // changing its key here. The values are in seconds, hence the factor 1000 below.
            const double single = collector.best["BM_ListSingle"], season = collector.best["BM_ListSeason"];
            const double floorSingle = collector.best["BM_FloorSingle"], floorSeason = collector.best["BM_FloorSeason"];
            std::printf("member list, single-member view: %.1f ms (%d members)\n", single * 1000, kMembers);
            std::printf("floor (count and first rows):    %.1f ms\n", floorSingle * 1000);
            std::printf("member list, season view:        %.1f ms\n", season * 1000);
            std::printf("floor (count and first rows):    %.1f ms\n", floorSeason * 1000);
            // Divides the sums rather than averaging two ratios, so the slower view weighs more:
            // openings of 30 and 60 ms over floors of 20 and 40 ms give 90 / 60 = 1.50. The test
            // avoids a division by zero.
            if (floorSingle + floorSeason > 0)
                std::printf("ratio member-list: %.2f\n", (single + season) / (floorSingle + floorSeason));
        });
}
