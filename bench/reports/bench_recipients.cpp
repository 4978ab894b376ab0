// "Quick Add" of the group e-mail's recipient picker over 20,000 current
// members with an address: every member not yet in the list (compared
// without regard to case) added to the connection's recipient list, in one
// transaction. Beside it the floor of that work: the same members selected
// and their rows inserted through one prepared statement in one transaction.
// The list is emptied outside the timing. Ends with
// "ratio recipients-quick-add: <quick add / floor>".

#include "../BenchMain.h"

#include <mail/MailingGroups.h>
#include <platform/db/Connection.h>
#include <platform/db/Query.h>
#include <platform/db/Transaction.h>

#include <benchmark/benchmark.h>

#include <cstdio>
#include "BuildPaths.h"

using namespace pennant;
using namespace pennant::db;

namespace {

constexpr int kMembers = 20000;
Connection *g_conn = nullptr;

void enterMembers(Connection &conn)
{
    Transaction tr(conn);
    Query member(tr, "insert into PLAYRAW (PLAYER_ID, SURNAME, FIRST_NAME, INTERNET, RECSTATUS) values (?, ?, ?, ?, 1)");
    member.prepare();
    for (int i = 1; i <= kMembers; ++i) {
        member.setParams({i, QStringLiteral("Surname %1").arg(i * 7919 % kMembers), QStringLiteral("First %1").arg(i % 97),
                          QStringLiteral("member%1@club.example").arg(i)});
        member.run();
    }
    tr.commit();
}

void emptyList()
{
    Transaction tr(*g_conn);
    mail::ClearRecipientList(tr);
    tr.commit();
}

void BM_QuickAdd(benchmark::State &state)
{
    for (auto _ : state) {
        state.PauseTiming();
        emptyList();
        state.ResumeTiming();
        Transaction tr(*g_conn);
        benchmark::DoNotOptimize(mail::AddAllMembersWithEmail(tr));
        tr.commit();
    }
}

void BM_Floor(benchmark::State &state)
{
    for (auto _ : state) {
        state.PauseTiming();
        emptyList();
        state.ResumeTiming();
        Transaction tr(*g_conn);
        Query q(tr, "Select Player_ID,Coalesce(First_Name||' '||Surname,Surname,'No Name') Member_Name,Internet from "
                    "Playraw where Recstatus=1 and (Internet is not null and Internet<>'')");
        Query ins(tr, "Insert into EmailList (EntityID,Name,EmailAddress) Values(?,?,?)");
        ins.prepare();
        for (q.open(); !q.eof(); q.next()) {
            ins.setParams({q.asInt(0), q.asString(1), q.asString(2)});
            ins.run();
        }
        tr.commit();
    }
}

} // namespace

BENCHMARK(BM_Floor)->Iterations(3)->Repetitions(5)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
BENCHMARK(BM_QuickAdd)->Iterations(3)->Repetitions(5)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

int main(int argc, char **argv)
{
    return pennant::bench::RunOnScratchDatabase(
        argc, argv, QStringLiteral(PENNANT_TEMPLATE_DB_PATH), g_conn, enterMembers,
        [](pennant::bench::BestTimeReporter &collector) {
            const double quick = collector.best["BM_QuickAdd"];
            const double floor = collector.best["BM_Floor"];
            std::printf("quick add:                          %.3f ms (%d members)\n", quick * 1000, kMembers);
            std::printf("floor (select and prepared insert): %.3f ms\n", floor * 1000);
            if (floor > 0)
                std::printf("ratio recipients-quick-add: %.2f\n", quick / floor);
        });
}
