// The officials window's member list over 50,000 members in 120 clubs, as the
// window loads and searches it (the list's data set opened on its select with
// every club, every row read, then a surname found by typed search) against
// the floor of that work: the same select run by a bare query that reads each
// row's columns. Both run in the same process on the same embedded database
// (a copy of the database template). Ends with
// "ratio official-members: <list / floor>".

#include "../BenchMain.h"
#include "../BestTimeReporter.h"
#include "../ScratchDatabase.h"

#include <organisation/Officials.h>
#include <platform/db/Connection.h>
#include <platform/db/DataSet.h>
#include <platform/db/DbError.h>
#include <platform/db/Query.h>
#include <platform/db/Transaction.h>

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QTemporaryDir>

#include <cstdio>
#include "BuildPaths.h"

using namespace pennant;
using namespace pennant::db;
using namespace pennant::organisation;

namespace {

constexpr int kMembers = 50000;
constexpr int kClubs = 120;
Connection *g_conn = nullptr;
const QString kSearch = QStringLiteral("Mor");

void enterMembers(Connection &conn)
{
    Transaction tr(conn);
    Query club(tr, "insert into CLUBS (CLUB_ID, NAME, RECSTATUS) values (?, ?, 1)");
    for (int c = 1; c <= kClubs; ++c) {
        club.setParams({10000 + c, QStringLiteral("Club %1").arg(c)});
        club.run();
    }
    Query member(tr, "insert into PLAYRAW (PLAYER_ID, SURNAME, FIRST_NAME, TELEPHONE, RECSTATUS) values (?, ?, ?, ?, 1)");
    Query link(tr, "insert into MEMBERCLUBS (MEMBERCLUB_ID, PLAYER_ID, CLUB_ID, RECSTATUS) values (?, ?, ?, 1)");
    member.prepare();
    link.prepare();
    const char *stems[] = {"Smith", "Jones", "Brown", "Taylor", "Wilson", "Morton", "Walker", "Harris"};
    for (int i = 1; i <= kMembers; ++i) {
        member.setParams({100000 + i, QStringLiteral("%1%2").arg(QString::fromLatin1(stems[i % 8])).arg(i % 997),
                          QStringLiteral("F%1").arg(i), QStringLiteral("03 9%1").arg(i)});
        member.run();
        link.setParams({100000 + i, 100000 + i, 10000 + 1 + i % kClubs});
        link.run();
    }
    tr.commit();
}

int g_expected = -1;

void BM_OfficialMembers(benchmark::State &state)
{
    for (auto _ : state) {
        DataSet list(*g_conn, TransactionOptions::readOnlyCommitted());
        list.setSelectSql(OfficialMembersSql());
        list.setUpdateMode(UpdateMode::ReadOnly);
        list.setParam(QStringLiteral("ClubID"), 0);
        list.open();
        if (!list.locate(QStringLiteral("SURNAME"), kSearch,
                         int(LocateOption::CaseInsensitive) | int(LocateOption::PartialKey)))
            state.SkipWithError("the search found no member");
        if (g_expected >= 0 && list.recordCount() != g_expected)
            state.SkipWithError("the list holds other rows than the floor");
        benchmark::DoNotOptimize(list.recNo());
    }
}

void BM_Floor(benchmark::State &state)
{
    for (auto _ : state) {
        Transaction tr(*g_conn, TransactionOptions::readOnlyCommitted());
        Query q(tr, OfficialMembersSql());
        q.setParam(QStringLiteral("ClubID"), 0);
        int n = 0;
        for (q.open(); !q.eof(); q.next()) {
            for (int c = 0; c < 8; ++c)
                benchmark::DoNotOptimize(q.asVariant(c));
            ++n;
        }
        g_expected = n;
    }
}

using Collector = pennant::bench::BestTimeReporter;

} // namespace

BENCHMARK(BM_Floor)->Iterations(1)->Repetitions(7)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
BENCHMARK(BM_OfficialMembers)->Iterations(1)->Repetitions(7)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

int main(int argc, char **argv)
{
    return pennant::bench::RunOnScratchDatabase(
        argc, argv, QStringLiteral(PENNANT_TEMPLATE_DB_PATH), g_conn,
        [](Connection &conn) {
            enterMembers(conn);
        },
        [](Collector &collector) {
            const double list = collector.best["BM_OfficialMembers"];
            const double floor = collector.best["BM_Floor"];
            std::printf("officials' member list (%d members in %d clubs, opened and searched for \"%s\"): %.1f ms (%d rows)\n",
                        kMembers, kClubs, qPrintable(kSearch), list * 1000, g_expected);
            std::printf("floor (its select, every row read): %.1f ms\n", floor * 1000);
            if (floor > 0)
                std::printf("ratio official-members: %.2f\n", list / floor);
        });
}
