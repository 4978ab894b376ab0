// The member list's bulk actions on 5,000 selected members (of 10,000):
// tagging them and making them record inactive, each in one transaction,
// beside the floors of that work: one insert-select into TAGS, and the
// set-wise archive updates with their MEMACTIONS rows. Every run is rolled
// back, so each starts from the same rows. Ends with "ratio bulk-tag:
// <tagging / floor>" and "ratio bulk-archive: <archiving / floor>".

#include "../BenchMain.h"

#include <core/MaindataModule.h>
#include <core/WaitProgress.h>
#include <members/MemberBulkActions.h>
#include <platform/db/Query.h>
#include <platform/db/Transaction.h>

#include <memory>
#include "BuildPaths.h"

using namespace pennant;
using namespace pennant::db;

namespace {

constexpr int kMembers = 10000;
// Must stay half of kMembers: the selection takes the even ids, and the floors pick the same rows
// with mod(PLAYER_ID, 2) = 0.
constexpr int kSelected = 5000;
constexpr int kTag = 900;
Connection *g_conn = nullptr;
// Global because it has to outlive enterMembers and stay open while the benchmarks run; main
// releases it.
std::unique_ptr<TMaindataModule> g_module;
QList<int> g_selected;

void enterMembers(Connection &conn)
{
    // The action log's counter is taken through the data module, as in the program.
    g_module = std::make_unique<TMaindataModule>();
    // Opened on the same database as conn, so the module works on the scratch data and not on some
    // other file.
    g_module->MainFIBDatabase.open({conn.database(), "SYSDBA", {}, {}, 15});
    Transaction tr(conn);
    Query tag(tr, "insert into CODES (UNIQUEID, CODETYPE, NAME, RECSTATUS) values (?, -24, 'Volunteer', 1)");
    tag.setParams({kTag});
    tag.run();
    Query member(tr, "insert into PLAYRAW (PLAYER_ID, SURNAME, FIRST_NAME, RECSTATUS) values (?, ?, ?, 1)");
    // Prepared once ahead of the 10,000 inserts that follow.
    member.prepare();
    for (int i = 1; i <= kMembers; ++i) {
        member.setParams({i, QStringLiteral("Surname %1").arg(i), QStringLiteral("First %1").arg(i % 97)});
        member.run();
    }
    // The members and the tag must be committed here, so that the rollback at the end of each
    // benchmark pass undoes only that pass's own changes.
    tr.commit();
    // Every second member selected, as a person picks them in the list.
    for (int i = 2; i <= kMembers; i += 2)
        g_selected << i;
}

// The rollback is inside the timed loop here and in the floor, so both sides carry its cost.
// Without it a second repetition would meet members who already have the tag.
void BM_BulkTag(benchmark::State &state)
{
    NullWaitProgress progress;
    for (auto _ : state) {
        Transaction tr(*g_conn);
        if (TagMembers(tr, g_selected, kTag, progress).Changed != kSelected)
            state.SkipWithError("not every member was tagged");
        tr.rollback();
    }
    state.SetItemsProcessed(state.iterations() * kSelected);
}

void BM_TagFloor(benchmark::State &state)
{
    for (auto _ : state) {
        Transaction tr(*g_conn);
        // Ids 1 to 10,000 with the odd ones left out give the same 5,000 members as g_selected,
        // without sending a list of ids.
        Query q(tr, "insert into TAGS (ENTITYID, TAGID, RECSTATUS) select PLAYER_ID, ?, 1 from PLAYRAW "
                    "where mod(PLAYER_ID, 2) = 0 and PLAYER_ID between 1 and ?");
        q.setParams({kTag, kMembers});
        // execute() supplies the number of rows inserted, which shows that the floor did as much
        // work as TagMembers.
        if (q.execute() != kSelected)
            state.SkipWithError("not every member was tagged");
        tr.rollback();
    }
    state.SetItemsProcessed(state.iterations() * kSelected);
}

void BM_BulkArchive(benchmark::State &state)
{
    NullWaitProgress progress;
    for (auto _ : state) {
        Transaction tr(*g_conn);
        // The same check as for tagging: a pass counts only if all 5,000 members were changed, so
        // a partial run cannot pass for a fast one.
        if (ArchiveMembers(tr, g_selected, QStringLiteral("bench"), progress).Changed != kSelected)
            state.SkipWithError("not every member was archived");
        tr.rollback();
    }
    state.SetItemsProcessed(state.iterations() * kSelected);
}

void BM_ArchiveFloor(benchmark::State &state)
{
    for (auto _ : state) {
        Transaction tr(*g_conn);
        // The RECSTATUS = 1 condition limits the update to active members. It finds all 5,000
        // again in each repetition because the previous one was rolled back.
        Query members(tr, "update PLAYRAW set RECSTATUS = 0 where mod(PLAYER_ID, 2) = 0 and RECSTATUS = 1 "
                          "and PLAYER_ID between 1 and ?");
        members.setParams({kMembers});
        if (members.execute() != kSelected)
            state.SkipWithError("not every member was archived");
        // enterMembers adds no registrations, and this statement's row count is not compared with
        // kSelected.
        Query registrations(tr, "update REGPLAY set IS_ACTIVE = 'F' where mod(PLAYER_ID, 2) = 0 "
                                "and PLAYER_ID between 1 and ?");
        registrations.setParams({kMembers});
        registrations.run();
        // Action ids are derived from the member, so member 2 gets 1000002 and member 10,000 gets
        // 1010000. They are unique within the statement, and the floor needs no counter for them.
        Query log(tr, "insert into MEMACTIONS (ACTION_ID, PLAYER_ID, ACTION_, UPDATE_DATE, UPDATE_TIME, LOGON) "
                      "select 1000000 + PLAYER_ID, PLAYER_ID, 3, current_date, current_time, 'bench' from PLAYRAW "
                      "where mod(PLAYER_ID, 2) = 0 and PLAYER_ID between 1 and ?");
        log.setParams({kMembers});
        log.run();
        tr.rollback();
    }
    state.SetItemsProcessed(state.iterations() * kSelected);
}

using Collector = pennant::bench::BestTimeReporter;

} // namespace

// One pass per repetition, five repetitions each, with every floor registered just before the
// action it is compared with.
BENCHMARK(BM_TagFloor)->Iterations(1)->Repetitions(5)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
BENCHMARK(BM_BulkTag)->Iterations(1)->Repetitions(5)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
BENCHMARK(BM_ArchiveFloor)->Iterations(1)->Repetitions(5)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
BENCHMARK(BM_BulkArchive)->Iterations(1)->Repetitions(5)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

int main(int argc, char **argv)
{
    // The result is kept rather than returned at once, because the data module still has to be
    // released after the benchmarks have finished.
    const int code = pennant::bench::RunOnScratchDatabase(
        argc, argv, QStringLiteral(PENNANT_TEMPLATE_DB_PATH), g_conn, [](Connection &conn) { enterMembers(conn); },
        [](Collector &collector) {
            const double tag = collector.best["BM_BulkTag"], tagFloor = collector.best["BM_TagFloor"];
            const double archive = collector.best["BM_BulkArchive"], archiveFloor = collector.best["BM_ArchiveFloor"];
            std::printf("tagging %d selected members:        %.1f ms (floor %.1f ms)\n", kSelected, tag * 1000,
                        tagFloor * 1000);
            std::printf("making them record inactive:       %.1f ms (floor %.1f ms)\n", archive * 1000,
                        archiveFloor * 1000);
            // Each ratio is printed only when its floor has a time above zero, which avoids a
            // division by zero.
            if (tagFloor > 0)
                std::printf("ratio bulk-tag: %.2f\n", tag / tagFloor);
            if (archiveFloor > 0)
                std::printf("ratio bulk-archive: %.2f\n", archive / archiveFloor);
        });
    // Closes down the module while main is still running; otherwise the global would be destroyed
    // only during static destruction, after main has returned.
    g_module.reset();
    return code;
}
