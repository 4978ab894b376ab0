// Applying a downloaded Members section of 20,000 lines (online id, surname,
// first name and national id of members the database holds) against the
// floor of that work. The apply takes the section out of the file, finds each
// member by its online id, compares the line with the row and writes what
// changed, each line under its savepoint, all in one transaction. The floor
// runs one prepared update by online id per line in one transaction, from
// values already in memory. Both roll back, so that every run changes the
// same rows. Ends with "ratio sync-apply: <apply / floor>".

#include "../BenchMain.h"

#include <sync/SyncApply.h>
#include <platform/db/Query.h>
#include <platform/db/Transaction.h>

#include <cstdio>
#include "BuildPaths.h"

using namespace pennant;
using namespace pennant::db;

namespace {

constexpr int kMembers = 20000;
Connection *g_conn = nullptr;
QStringList g_file;

QString surname(int i)
{
    return QStringLiteral("Member%1").arg(i);
}

void enterData(Connection &conn)
{
    Transaction tr(conn);
    Query q(tr, "insert into PLAYRAW (PLAYER_ID, FIRST_NAME, SURNAME, NATIONALID, ONLINEID, RECSTATUS) "
                "values (?, 'First', ?, ?, ?, 1)");
    for (int i = 1; i <= kMembers; ++i) {
        q.setParams({100000 + i, surname(i), QString("N%1").arg(i), qint64(900000 + i)});
        q.run();
    }
    tr.commit();
    g_file << "###Members_START###" << "##Format:OnlineID,Surname,FirstName,NationalID";
    for (int i = 1; i <= kMembers; ++i)
        g_file << QStringLiteral("%1\t\"%2x\"\t\"Given\"\t\"N%3\"").arg(900000 + i).arg(surname(i)).arg(i);
    g_file << "###Members_END###";
}

void BM_Apply(benchmark::State &state)
{
    for (auto _ : state) {
        Transaction tr(*g_conn);
        const sync::SyncApplyResult r = sync::ApplySyncText(tr, 2, g_file);
        if (r.linesWritten != kMembers) {
            state.SkipWithError("the apply did not write every line");
            break;
        }
        tr.rollback();
    }
}

void BM_Floor(benchmark::State &state)
{
    for (auto _ : state) {
        Transaction tr(*g_conn);
        Query q(tr, "update PLAYRAW set SURNAME=?, FIRST_NAME=?, NATIONALID=? where ONLINEID=?");
        q.prepare();
        for (int i = 1; i <= kMembers; ++i) {
            q.setParams({surname(i) + "x", QStringLiteral("Given"), QString("N%1").arg(i), qint64(900000 + i)});
            q.run();
        }
        tr.rollback();
    }
}

BENCHMARK(BM_Apply)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3)->MeasureProcessCPUTime();
BENCHMARK(BM_Floor)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3)->MeasureProcessCPUTime();

} // namespace

int main(int argc, char **argv)
{
    return bench::RunOnScratchDatabase(
        argc, argv, QStringLiteral(PENNANT_TEMPLATE_DB_PATH), g_conn, [](Connection &conn) { enterData(conn); },
        [](bench::BestTimeReporter &times) {
            const double path = times.best["BM_Apply"], floor = times.best["BM_Floor"];
            std::printf("apply of a %d-line Members section: %.0f ms; the same updates prepared: %.0f ms\n", kMembers,
                        path * 1000, floor * 1000);
            if (floor > 0)
                std::printf("ratio sync-apply: %.2f\n", path / floor);
        });
}
