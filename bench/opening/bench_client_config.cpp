// The client configuration applied at an opening: 2,000 code lines and 300
// statistic codes (each line under its own savepoint, one transaction), on a
// copy of the blank template database, beside the floor of the same work: the
// same deletes and inserts prepared once and run in one transaction, both
// starting from the configuration applied once (--counters compares the
// engine's counters of both).
// Ends with "ratio client-config: <applied / floor>".

#include "../BenchMain.h"
#include "core/ClientConfig.h"

#include <platform/db/Connection.h>
#include <platform/db/Query.h>
#include <platform/db/Transaction.h>

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <cstdio>
#include "BuildPaths.h"

using namespace pennant;

namespace {

// Times ApplyClientConfig on a generated text against the same rows written by prepared
// statements. ClientText makes the text, apply runs the program's path and floorApply the bare
// one. Both use ids from 10000 for the codes and from 30000 for the statistics, and the floor
// commits, so a later pass first removes what an earlier one left. Counts, ids and names therefore
// have to be changed on both sides together.
constexpr int CodeLines = 2000;
constexpr int StatLines = 300;
db::Connection *g_conn = nullptr;

// The two sections use different separators, commas for codes and semicolons for statistics. The
// first lines come out as 10000,C0,Code name 0,0,1 and 30000;1;1;Statistic 1;S1;N;4;F;F;F, so
// codes count from 0 and statistics from 1.
QString ClientText()
{
    QString text = QStringLiteral("<### Codes\r\nCODETYPE=-8\r\nADD=Y\r\nDELETE\r\n");
    for (int i = 0; i < CodeLines; ++i)
        text += QStringLiteral("%1,C%2,Code name %2,%2,1\r\n").arg(10000 + i).arg(i);
    text += QStringLiteral("###>\r\n<### StatCodes\r\nSPORT=1\r\nTYPE=GEN\r\nCODETYPE=-7\r\n");
    for (int i = 0; i < StatLines; ++i)
        text += QStringLiteral("%1;%2;%2;Statistic %2;S%2;N;4;F;F;F\r\n").arg(30000 + i).arg(i + 1);
    return text + QStringLiteral("###>\r\n");
}

void apply()
{
    // A reported problem is thrown as an error, so that a run which did not take the whole text
    // cannot pass for a fast one.
    const auto problems = ApplyClientConfig(g_conn, ClientText(), false);
    if (!problems.isEmpty())
        throw std::runtime_error(problems.first().Reason.toStdString());
}

void BM_ApplyClientConfig(benchmark::State &state)
{
    for (auto _ : state)
        apply();
}

// Executes 2,603 statements: a delete, 2,000 inserts and an update for the codes, then a delete
// and 300 pairs of delete and insert for the statistics. The ids repeat from pass to pass, so the
// deletes have to come before the inserts.
void floorApply()
{
    db::Transaction tr(*g_conn);
    tr.start();
    db::Query(tr, QStringLiteral("Delete from Codes where CodeType=-8 and UniqueID>=7000")).execute();
    db::Query code(tr, QStringLiteral("Insert into Codes (UniqueID,CodeType,SportID,AllowEdit,AllowDelete,Name,"
                                      "Name_EN,Abbrev,Abbrev_EN,Is_Active,CoachingPosition,CodeID) "
                                      "Values(?,-8,?,'F','F',?,?,?,?,'T','F',?)"));
    code.prepare();
    for (int i = 0; i < CodeLines; ++i) {
        const QString name = QStringLiteral("Code name %1").arg(i), abbrev = QStringLiteral("C%1").arg(i);
        code.setParams({10000 + i, 1, name, name, abbrev, abbrev, i});
        code.run();
    }
    // Sets the flags on the row whose UniqueID equals the code type, -8. The delete above cannot
    // have taken it, as that starts at id 7000.
    db::Query(tr, QStringLiteral("Update Codes set AllowAdd='T', AllowEdit='F', AllowDelete='F' where UniqueID=-8"))
        .execute();
    db::Query(tr, QStringLiteral("Delete from StatCodes where SportID=1 and CodeType=-7")).execute();
    db::Query drop(tr, QStringLiteral("Delete from StatCodes where UniqueID=?"));
    db::Query stat(tr, QStringLiteral("Insert into StatCodes (UniqueID,CodeType,CodeID,SportID,StatID,CnvCode,"
                                      "Is_Active,Name,Abbrev,DataType,FieldSize,Calculated,CareerStat,"
                                      "SeasonStatSQL,CareerStatSQL) Values(?,-7,?,1,?,'GEN','T',?,?,'N',4,'F','T',"
                                      "'F','F')"));
    drop.prepare();
    stat.prepare();
    for (int i = 0; i < StatLines; ++i) {
        // The delete before the loop goes by sport and type, this one by id alone, so it also
        // reaches a row that holds the id under another sport or type.
        drop.setParams({30000 + i});
        drop.run();
        stat.setParams({30000 + i, i + 1, i + 1, QStringLiteral("Statistic %1").arg(i + 1),
                        QStringLiteral("S%1").arg(i + 1)});
        stat.run();
    }
    tr.commit();
}

void BM_PreparedFloor(benchmark::State &state)
{
    for (auto _ : state)
        floorApply();
}

// Uses the same functions as the timed runs, so the counters describe the work that was timed. The
// entry for transactions gives the reason for the one difference that is expected.
bench::LikeForLike likeForLike()
{
    // Both start from the configuration applied once, as every timed run after the first does.
    return {QStringLiteral("client-config"), apply, apply, floorApply,
            {{"", "transactions", "the configuration is applied in one transaction of its own; the engine numbers one"
                                  " more when a Codes section's delete runs under the line's savepoint, which the"
                                  " floor's plain delete does not"}}};
}

using Collector = pennant::bench::BestTimeReporter;

} // namespace

BENCHMARK(BM_PreparedFloor)->Iterations(3)->Repetitions(3)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
BENCHMARK(BM_ApplyClientConfig)->Iterations(3)->Repetitions(3)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

int main(int argc, char **argv)
{
    return bench::RunOnScratchDatabase(
        argc, argv, QStringLiteral(PENNANT_TEMPLATE_DB_PATH), g_conn, [](db::Connection &) {},
        [](Collector &collector) {
            // Both times have to be above zero for a ratio to be printed.
            const double floor = collector.best["BM_PreparedFloor"];
            const double applied = collector.best["BM_ApplyClientConfig"];
            std::printf("same inserts prepared once, one transaction: %.1f ms\n", floor * 1000);
            std::printf("client configuration applied:                %.1f ms\n", applied * 1000);
            if (floor > 0 && applied > 0)
                std::printf("ratio client-config: %.2f\n", applied / floor);
        },
        likeForLike);
}
