// The postal-code list's "contains" search over 20,000 postal codes, as the
// list loads it (the list's data set opened on the search's select with its
// bound pattern, every row read) against the floor of that work: the same
// parameterised select run by a bare query that reads each row's columns.
// Both run in the same process on the same embedded database (a copy of the
// database template). Ends with "ratio postcode-search: <search / floor>".

#include "../BenchMain.h"
#include "../BestTimeReporter.h"
#include "../ScratchDatabase.h"

#include <organisation/PostalCodes.h>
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

constexpr int kRows = 20000;
Connection *g_conn = nullptr;
const QString kText = QStringLiteral("ville");

void enterPostcodes(Connection &conn)
{
    Transaction tr(conn);
    Query ins(tr, "insert into POSTCODE (NO_, NAME, POSTCODE, STATE, REGION, ABBREV) values (?, ?, ?, ?, ?, ?)");
    ins.prepare();
    const char *stems[] = {"Spring", "Green", "Oak", "River", "Hill", "Lake", "Stone", "Bright"};
    const char *ends[] = {"ville", "field", "wood", "dale", "ton", "burn", "vale", "ford"};
    for (int i = 1; i <= kRows; ++i) {
        const QString name = QStringLiteral("%1%2 %3").arg(QString::fromLatin1(stems[i % 8]),
                                                           QString::fromLatin1(ends[(i / 8) % 8])).arg(i);
        ins.setParams({i, name, QString::number(1000 + i % 8000), QStringLiteral("NSW"), QStringLiteral("Australia"),
                       QString()});
        ins.run();
    }
    tr.commit();
}

int g_expected = -1;

void BM_PostcodeSearch(benchmark::State &state)
{
    for (auto _ : state) {
        DataSet list(*g_conn, TransactionOptions::readOnlyCommitted());
        list.setSelectSql(PostcodeListSql(true));
        list.setUpdateMode(UpdateMode::ReadOnly);
        list.setParam(QStringLiteral("Pattern"), PostcodeSearchPattern(PostcodeSearchMode::Contains, kText));
        list.open();
        if (g_expected >= 0 && list.recordCount() != g_expected)
            state.SkipWithError("the search found other rows than the floor");
        benchmark::DoNotOptimize(list.recordCount());
    }
}

void BM_Floor(benchmark::State &state)
{
    for (auto _ : state) {
        Transaction tr(*g_conn, TransactionOptions::readOnlyCommitted());
        Query q(tr, PostcodeListSql(true));
        q.setParam(QStringLiteral("Pattern"), PostcodeSearchPattern(PostcodeSearchMode::Contains, kText));
        int n = 0;
        for (q.open(); !q.eof(); q.next()) {
            for (int c = 0; c < 6; ++c)
                benchmark::DoNotOptimize(q.asVariant(c));
            ++n;
        }
        g_expected = n;
    }
}

using Collector = pennant::bench::BestTimeReporter;

} // namespace

BENCHMARK(BM_Floor)->Iterations(1)->Repetitions(9)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
BENCHMARK(BM_PostcodeSearch)->Iterations(1)->Repetitions(9)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

int main(int argc, char **argv)
{
    return pennant::bench::RunOnScratchDatabase(
        argc, argv, QStringLiteral(PENNANT_TEMPLATE_DB_PATH), g_conn,
        [](Connection &conn) {
            enterPostcodes(conn);
        },
        [](Collector &collector) {
            const double search = collector.best["BM_PostcodeSearch"];
            const double floor = collector.best["BM_Floor"];
            std::printf("postcode search (contains \"%s\"): %.1f ms (%d postal codes, %d found)\n", qPrintable(kText),
                        search * 1000, kRows, g_expected);
            std::printf("floor (the parameterised select): %.1f ms\n", floor * 1000);
            if (floor > 0)
                std::printf("ratio postcode-search: %.2f\n", search / floor);
        });
}
