// The client configuration applied at an opening: 2,000 code lines and 300
// statistic codes (each line under its own savepoint, one transaction), on a
// copy of the blank template database, beside the floor of the same work: the
// same deletes and inserts prepared once and run in one transaction.
// Ends with "ratio client-config: <applied / floor>".

#include "../BestTimeReporter.h"
#include "../ScratchDatabase.h"
#include "core/ClientConfig.h"

#include <platform/db/Connection.h>
#include <platform/db/Query.h>
#include <platform/db/Transaction.h>

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <cstdio>

using namespace pennant;

namespace {

constexpr int CodeLines = 2000;
constexpr int StatLines = 300;
QString g_database;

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

void BM_ApplyClientConfig(benchmark::State &state)
{
    db::Connection c;
    c.open({g_database});
    const QString text = ClientText();
    for (auto _ : state) {
        const auto problems = ApplyClientConfig(&c, text, false);
        if (!problems.isEmpty()) {
            state.SkipWithError(problems.first().Reason.toUtf8().constData());
            break;
        }
    }
}

void BM_PreparedFloor(benchmark::State &state)
{
    db::Connection c;
    c.open({g_database});
    for (auto _ : state) {
        db::Transaction tr(c);
        db::Query(tr, QStringLiteral("Delete from Codes where CodeType=-8 and UniqueID>=7000")).execute();
        db::Query code(tr, QStringLiteral("Insert into Codes (UniqueID,CodeType,SportID,AllowEdit,AllowDelete,Name,"
                                          "Name_EN,Abbrev,Abbrev_EN,Is_Active,CoachingPosition,CodeID) "
                                          "Values(?,-8,?,'F','F',?,?,?,?,'T','F',?)"));
        for (int i = 0; i < CodeLines; ++i) {
            const QString name = QStringLiteral("Code name %1").arg(i), abbrev = QStringLiteral("C%1").arg(i);
            code.setParams({10000 + i, 1, name, name, abbrev, abbrev, i});
            code.execute();
        }
        db::Query(tr, QStringLiteral("Update Codes set AllowAdd='T', AllowEdit='F', AllowDelete='F' where UniqueID=-8"))
            .execute();
        db::Query(tr, QStringLiteral("Delete from StatCodes where SportID=1 and CodeType=-7")).execute();
        db::Query drop(tr, QStringLiteral("Delete from StatCodes where UniqueID=?"));
        db::Query stat(tr, QStringLiteral("Insert into StatCodes (UniqueID,CodeType,CodeID,SportID,StatID,CnvCode,"
                                          "Is_Active,Name,Abbrev,DataType,FieldSize,Calculated,CareerStat,"
                                          "SeasonStatSQL,CareerStatSQL) Values(?,-7,?,1,?,'GEN','T',?,?,'N',4,'F','T',"
                                          "'F','F')"));
        for (int i = 0; i < StatLines; ++i) {
            drop.setParams({30000 + i});
            drop.execute();
            stat.setParams({30000 + i, i + 1, i + 1, QStringLiteral("Statistic %1").arg(i + 1),
                            QStringLiteral("S%1").arg(i + 1)});
            stat.execute();
        }
        tr.commit();
    }
}

using Collector = pennant::bench::BestTimeReporter;

} // namespace

BENCHMARK(BM_PreparedFloor)->Iterations(3)->Repetitions(3)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ApplyClientConfig)->Iterations(3)->Repetitions(3)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    QTemporaryDir dir;
    g_database = bench::CopyTemplateDatabase(
        dir, QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("pennant.fdb")));
    if (g_database.isEmpty())
        return 1;
    Collector collector;
    benchmark::RunSpecifiedBenchmarks(&collector);
    const double floor = collector.best["BM_PreparedFloor"];
    const double applied = collector.best["BM_ApplyClientConfig"];
    std::printf("same inserts prepared once, one transaction: %.1f ms\n", floor * 1000);
    std::printf("client configuration applied:                %.1f ms\n", applied * 1000);
    if (floor > 0 && applied > 0)
        std::printf("ratio client-config: %.2f\n", applied / floor);
    benchmark::Shutdown();
    return 0;
}
