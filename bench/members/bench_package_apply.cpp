// A membership package applied again to its 5,000 holders (among 10,000
// members) in one transaction, beside the floor of that work: reading the
// holders' rows once and one prepared update of the same columns for each,
// committed once. Ends with "ratio package-apply: <applying / floor>".

#include "../BenchMain.h"

#include <core/WaitProgress.h>
#include <members/MembershipPackage.h>
#include <platform/db/Query.h>
#include <platform/db/Transaction.h>

#include <QDate>
#include <QDateTime>
#include "BuildPaths.h"

using namespace pennant;
using namespace pennant::db;

namespace {

constexpr int kMembers = 10000;
constexpr int kHolders = 5000;
constexpr int kPackage = 7;
Connection *g_conn = nullptr;

void enterMembers(Connection &conn)
{
    Transaction tr(conn);
    Query package(tr, "insert into MEMBERTYPE (MEMBERTYPEID, DESCRIPTION, JOININGFEE, FEE, DURATION, DURATIONTYPE) "
                      "values (?, 'Senior', 20, 100, 1, 'months')");
    package.setParams({kPackage});
    package.run();
    Query member(tr, "insert into PLAYRAW (PLAYER_ID, SURNAME, FIRST_NAME, RECSTATUS, MEMBERTYPEID, FEE, TAX, PAID) "
                     "values (?, ?, ?, ?, ?, 90, 5, ?)");
    member.prepare();
    for (int i = 1; i <= kMembers; ++i) {
        // Every second member holds the package; a few of the others are archived.
        member.setParams({i, QStringLiteral("Surname %1").arg(i), QStringLiteral("First %1").arg(i % 97),
                          i % 7 == 0 ? 0 : 1, i % 2 == 0 ? QVariant(kPackage) : QVariant(), i % 13});
        member.run();
    }
    tr.commit();
}

// Outside the timing: reads every member row once in a transaction of its
// own after the repetition's commit, so that the engine clears the record
// versions the repetition left there now rather than during the next
// repetition of either side (they are not that repetition's work).
void clearOldVersions(benchmark::State &state)
{
    state.PauseTiming();
    Transaction tr(*g_conn);
    Query rows(tr, "select count(*) from Playraw");
    rows.open();
    tr.commit();
    state.ResumeTiming();
}

void BM_PackageApply(benchmark::State &state)
{
    NullWaitProgress progress;
    for (auto _ : state) {
        Transaction tr(*g_conn);
        if (ReapplyMemberPackage(tr, kPackage, progress) != kHolders)
            state.SkipWithError("not every holder was updated");
        tr.commit();
        clearOldVersions(state);
    }
    state.SetItemsProcessed(state.iterations() * kHolders);
}

void BM_Floor(benchmark::State &state)
{
    for (auto _ : state) {
        Transaction tr(*g_conn);
        {
            Query holders(tr, "select Player_ID, Joining_Fee, Fee, Tax, Paid, Last_Registered, Reg_Until_Date, LastUpdated "
                              "from Playraw where MemberTypeID = ? and RecStatus in (0, 1)");
            holders.setParams({kPackage});
            Query update(tr, "update Playraw set MemberTypeID = ?, Joining_Fee = ?, Fee = ?, Tax = ?, Duration = ?, "
                             "DurationType = ?, Last_Registered = ?, Due_Date = ?, Reg_Until_Date = ?, "
                             "Financial_Balance = ?, Total_Financial_Balance = ?, LastUpdated = ? where Player_ID = ?");
            const QDate start(2024, 1, 31);
            const QDateTime now = QDateTime::currentDateTime();
            int n = 0;
            for (holders.open(); !holders.eof(); holders.next()) {
                update.setParams({kPackage, 20, 100, 0, 1, QStringLiteral("months"), start, start, start.addMonths(1), 120,
                                  120 - holders.asDouble(4), now, holders.asVariant(0)});
                update.execute();
                ++n;
            }
            if (n != kHolders)
                state.SkipWithError("not every holder was read");
        }
        tr.commit();
        clearOldVersions(state);
    }
    state.SetItemsProcessed(state.iterations() * kHolders);
}

using Collector = pennant::bench::BestTimeReporter;

} // namespace

BENCHMARK(BM_Floor)->Iterations(1)->Repetitions(7)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
BENCHMARK(BM_PackageApply)->Iterations(1)->Repetitions(7)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

int main(int argc, char **argv)
{
    return pennant::bench::RunOnScratchDatabase(
        argc, argv, QStringLiteral(PENNANT_TEMPLATE_DB_PATH), g_conn, [](Connection &conn) { enterMembers(conn); },
        [](Collector &collector) {
            const double apply = collector.best["BM_PackageApply"];
            const double floor = collector.best["BM_Floor"];
            std::printf("package applied again:             %.1f ms (%d holders of %d members)\n", apply * 1000,
                        kHolders, kMembers);
            std::printf("floor (read once, update each):    %.1f ms\n", floor * 1000);
            if (floor > 0)
                std::printf("ratio package-apply: %.2f\n", apply / floor);
        });
}
