// A 20,000-member list exported as CSV through the report engine, beside the
// floor of that work: selecting the same rows and writing the same lines
// directly. The PDF export of the same list is timed too. Ends with
// "ratio report-csv: <engine / direct>".

#include "BestTimeReporter.h"
#include "ScratchDatabase.h"

#include "platform/db/Connection.h"
#include "platform/db/DbError.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"
#include "platform/report/Report.h"

#include <QFile>
#include <QGuiApplication>
#include <QSaveFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>

using namespace pennant;

namespace {

constexpr int kMembers = 20000;
db::Connection *g_conn = nullptr;
QString g_folder;

const char *kTemplate = R"([report]
title = Member List
table = PLAYRAW p
from = PLAYRAW p
where = p.PLAYER_ID > 0
order = {Playraw.Player_ID}
[section Head]
type = pageheader
height = 24
[object Title]
kind = 1
field = 4
source = ReportTitle
width = 400
height = 20
font = Sans, 14, bold
[section Lines]
type = details
height = 12
[object PlayerID]
kind = 1
field = 1
source = {Playraw.Player_ID}
heading = Member
left = 0
width = 50
height = 12
[object Surname]
kind = 1
field = 1
source = {Playraw.Surname}
heading = Surname
left = 60
width = 120
height = 12
[object FirstName]
kind = 1
field = 1
source = {Playraw.First_Name}
heading = First Name
left = 190
width = 120
height = 12
[object Born]
kind = 1
field = 1
source = {Playraw.Date_Of_Birth}
heading = Born
left = 320
width = 80
height = 12
)";

void seed(db::Connection &conn)
{
    db::Transaction tr(conn);
    db::Query q(tr, QStringLiteral("insert into PLAYRAW (PLAYER_ID, SURNAME, FIRST_NAME, DATE_OF_BIRTH) "
                                   "values (:ID, :S, :F, :B)"));
    q.prepare();
    for (int i = 1; i <= kMembers; ++i) {
        q.setParams({i, QStringLiteral("Surname%1").arg(i % 997), QStringLiteral("Name%1").arg(i),
                     QDate(1960, 1, 1).addDays(i % 15000)});
        q.run();
    }
    tr.commit();
}

void BM_ReportCsv(benchmark::State &state)
{
    report::Application engine;
    for (auto _ : state) {
        auto r = engine.openReport(g_folder + QStringLiteral("/Members.rpt"));
        r->logOn(g_conn);
        r->exportOptions().formatType = report::efCsv;
        r->exportOptions().diskFileName = g_folder + QStringLiteral("/engine.csv");
        r->exportReport();
    }
    state.SetItemsProcessed(state.iterations() * kMembers);
}
BENCHMARK(BM_ReportCsv)->Iterations(1)->Repetitions(5)->Unit(benchmark::kMillisecond)->UseRealTime();

// The floor: the same select, the same lines, one file written whole.
void BM_DirectCsv(benchmark::State &state)
{
    for (auto _ : state) {
        db::Transaction tr(*g_conn, db::TransactionOptions::readOnlyCommitted());
        db::Query q(tr, QStringLiteral("SELECT p.PLAYER_ID, p.SURNAME, p.FIRST_NAME, p.DATE_OF_BIRTH FROM PLAYRAW p "
                                       "WHERE p.PLAYER_ID > 0 ORDER BY p.PLAYER_ID"));
        const auto quote = [](const QString &s) {
            QString t = s;
            t.replace(u'"', QStringLiteral("\"\""));
            return u'"' + t + u'"';
        };
        QString out = QStringLiteral("\"Member\",\"Surname\",\"First Name\",\"Born\"\n");
        for (q.open(); !q.eof(); q.next())
            out += quote(QString::number(q.asInt(0))) + u',' + quote(q.asString(1)) + u',' + quote(q.asString(2)) +
                   u',' + quote(q.asDate(3).toString(QStringLiteral("dd/MM/yyyy"))) + u'\n';
        tr.commit();
        QSaveFile f(g_folder + QStringLiteral("/direct.csv"));
        f.open(QIODevice::WriteOnly);
        f.write(out.toUtf8());
        f.commit();
    }
    state.SetItemsProcessed(state.iterations() * kMembers);
}
BENCHMARK(BM_DirectCsv)->Iterations(1)->Repetitions(5)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ReportPdf(benchmark::State &state)
{
    report::Application engine;
    for (auto _ : state) {
        auto r = engine.openReport(g_folder + QStringLiteral("/Members.rpt"));
        r->logOn(g_conn);
        r->exportOptions().formatType = report::efPdf;
        r->exportOptions().diskFileName = g_folder + QStringLiteral("/members.pdf");
        r->exportReport();
    }
    state.SetItemsProcessed(state.iterations() * kMembers);
}
BENCHMARK(BM_ReportPdf)->Iterations(1)->Repetitions(2)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    QTemporaryDir dir;
    g_folder = dir.path();
    try {
        const QString path = bench::CopyTemplateDatabase(dir, QStringLiteral(PENNANT_TEMPLATE_DB_PATH));
        if (path.isEmpty())
            return 1;
        db::Connection conn;
        conn.open({path, QStringLiteral("SYSDBA"), {}, {}, 15});
        seed(conn);
        QFile t(dir.filePath(QStringLiteral("Members.rpt")));
        t.open(QIODevice::WriteOnly);
        t.write(kTemplate);
        t.close();
        g_conn = &conn;
        bench::BestTimeReporter reporter;
        benchmark::RunSpecifiedBenchmarks(&reporter);
        g_conn = nullptr;
        QFile engineCsv(dir.filePath(QStringLiteral("engine.csv"))), directCsv(dir.filePath(QStringLiteral("direct.csv")));
        engineCsv.open(QIODevice::ReadOnly);
        directCsv.open(QIODevice::ReadOnly);
        const bool same = engineCsv.readAll() == directCsv.readAll();
        const double engine = reporter.best["BM_ReportCsv"];
        const double direct = reporter.best["BM_DirectCsv"];
        const double pdf = reporter.best["BM_ReportPdf"];
        std::printf("report engine, CSV:   %.1f ms for %d members\n", engine * 1000, kMembers);
        std::printf("direct select + CSV:  %.1f ms for %d members (%s)\n", direct * 1000, kMembers,
                    same ? "the same file" : "FILES DIFFER");
        std::printf("report engine, PDF:   %.1f ms for %d members\n", pdf * 1000, kMembers);
        if (direct > 0)
            std::printf("ratio report-csv: %.2f\n", engine / direct);
    } catch (const db::DbError &e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.message()));
        return 1;
    } catch (const std::exception &e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    benchmark::Shutdown();
    return 0;
}
