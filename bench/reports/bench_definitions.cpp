// Two figures of the reports' file work.
//
// The definition import at an opening over 300 unchanged report files (all
// applied once before the timing) beside the floor of that work: listing the
// folder and one select of the import history. Ends with
// "ratio definitions-unchanged: <import / floor>".
//
// A data section of 100,000 member rows written by ExportSectionFile beside
// its select written directly (each value's text joined by TAB, one line a
// row, to a file). Ends with "ratio section-export: <section / floor>".

#include "../BenchMain.h"

#include <core/WaitProgress.h>
#include <platform/db/Query.h>
#include <platform/db/Transaction.h>
#include <ladders/DefinitionImport.h>
#include <reports/SectionFiles.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include "BuildPaths.h"

using namespace pennant;
using namespace pennant::db;

namespace {

constexpr int kFiles = 300;
constexpr int kRows = 100000;
// Shared by the section and its floor, so that both read the same rows and the same five columns.
const QString kSection =
    QStringLiteral("Select p.Player_ID, p.Surname, p.First_Name, p.Date_of_Birth, p.Suburb from Playraw p");
Connection *g_conn = nullptr;
QTemporaryDir *g_dir = nullptr;

// Must name the same folder and extension that BM_ImportFloor lists, or the two would look at
// different files.
QString definitionsMask() { return g_dir->filePath(QStringLiteral("defs/*.cfg")); }

// Writes the files, imports them once and then adds the members. The import has to come after the
// files, as it is what leaves them unchanged for the timed runs.
void enterData(Connection &conn)
{
    QDir().mkpath(g_dir->filePath(QStringLiteral("defs")));
    // The single arg(i) fills both places marked %1, so file 7 holds "Bench 7.rpt" and "Bench
    // report 7" and every file describes a report of its own. Each file is closed when f goes out
    // of scope at the end of the pass, so its text is on disk before the import reads it.
    for (int i = 0; i < kFiles; ++i) {
        QFile f(g_dir->filePath(QStringLiteral("defs/Report %1.cfg").arg(i)));
        f.open(QIODevice::WriteOnly);
        f.write(QStringLiteral("###Report_Start###\r\n[FileName]\r\nBench %1.rpt\r\n[Name]\r\nBench report %1\r\n"
                               "[Security_Level]\r\n50\r\n[Category]\r\n1\r\n[Notes]\r\n2\r\nLine one\r\nLine two\r\n"
                               "[Sports]\r\n2\r\n1\r\n4\r\n###Report_End###\r\n\r\n")
                    .arg(i)
                    .toUtf8());
    }
    NullWaitProgress progress;
    const auto first = reports::ImportDefinitions(conn, definitionsMask(), {}, progress);
    // If a file were left out here, the timed import could still find work to do and would no
    // longer measure the unchanged case.
    if (first.applied.size() != kFiles)
        throw std::runtime_error("the definition files were not all applied");

    Transaction tr(conn);
    Query member(tr, "insert into PLAYRAW (PLAYER_ID, SURNAME, FIRST_NAME, DATE_OF_BIRTH, SUBURB, RECSTATUS) "
                     "values (?, ?, ?, ?, ?, 1)");
    member.prepare();
    for (int i = 1; i <= kRows; ++i) {
        // 7919 shares no factor with 100,000, so every surname number from 0 to 99,999 occurs
        // once, in scattered order: 7919, 15838 and, for i = 13, 2947. The largest product,
        // 791,900,000, still fits an int. Birth dates repeat after 9000 rows.
        member.setParams({i, QStringLiteral("Surname %1").arg(i * 7919 % kRows), QStringLiteral("First %1").arg(i % 97),
                          QDate(1980, 1, 1).addDays(i % 9000), QStringLiteral("Town %1").arg(i % 300)});
        member.run();
    }
    tr.commit();
}

// Every pass has to come back with nothing applied and nothing failed; otherwise the time would
// include the processing of a file and the run is marked as an error.
void BM_ImportUnchanged(benchmark::State &state)
{
    NullWaitProgress progress;
    for (auto _ : state) {
        const auto result = reports::ImportDefinitions(*g_conn, definitionsMask(), {}, progress);
        if (!result.applied.isEmpty() || !result.failed.isEmpty())
            state.SkipWithError("an unchanged file was processed");
    }
}

void BM_ImportFloor(benchmark::State &state)
{
    for (auto _ : state) {
        const QStringList names = QDir(g_dir->filePath(QStringLiteral("defs")))
                                      .entryList({QStringLiteral("*.cfg")}, QDir::Files, QDir::Name);
        Transaction tr(*g_conn, TransactionOptions::readOnlyCommitted());
        // Yields one row per report file with its latest import date. Upper-casing the name puts
        // spellings that differ only in case into one group.
        Query q(tr, "Select Upper(ReportFile),Max(ImportDate) from ReportImports group by 1");
        int rows = 0;
        for (q.open(); !q.eof(); q.next()) {
            benchmark::DoNotOptimize(q.asString(0));
            benchmark::DoNotOptimize(q.asDateTime(1));
            ++rows;
        }
        benchmark::DoNotOptimize(rows + names.size());
        tr.commit();
    }
}

// Writes to a different file than the floor does, so neither run touches the other's output.
void BM_Section(benchmark::State &state)
{
    const QString file = g_dir->filePath(QStringLiteral("section.txt"));
    for (auto _ : state)
        if (!reports::ExportSectionFile(*g_conn, kSection, file, QStringLiteral("MEMBERS"), u'\t',
                                        QStringLiteral("yyyy-mm-dd"), QStringLiteral("ID\tSURNAME\tFIRST\tDOB\tTOWN"),
                                        nullptr, QStringLiteral("\"")))
            state.SkipWithError("the section was not written");
}

// Leaves out the heading, the quote character and the date format that the section is given: each
// value goes out as the query's own text, so those extras show up in the ratio.
void BM_SectionFloor(benchmark::State &state)
{
    const QString file = g_dir->filePath(QStringLiteral("floor.txt"));
    for (auto _ : state) {
        QFile out(file);
        // Opening for writing only truncates the file, so each pass writes it from the start
        // instead of adding to the last one.
        out.open(QIODevice::WriteOnly);
        Transaction tr(*g_conn, TransactionOptions::readOnlyCommitted());
        Query q(tr, kSection);
        QString line;
        for (q.open(); !q.eof(); q.next()) {
            line.clear();
            for (int c = 0; c < q.fieldCount(); ++c) {
                // The TAB goes before each value but the first, so a line has no trailing
                // separator.
                if (c > 0)
                    line += u'\t';
                line += q.asString(c);
            }
            out.write(line.toUtf8() + "\r\n");
        }
        tr.commit();
    }
}

} // namespace

// The import pair is repeated more often, 50 passes against 6 for the sections. None of the passes
// resets anything in between, as the import expects no change and the sections only read the
// database.
BENCHMARK(BM_ImportFloor)->Iterations(10)->Repetitions(5)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
BENCHMARK(BM_ImportUnchanged)->Iterations(10)->Repetitions(5)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
BENCHMARK(BM_SectionFloor)->Iterations(2)->Repetitions(3)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
BENCHMARK(BM_Section)->Iterations(2)->Repetitions(3)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

int main(int argc, char **argv)
{
    // Has to outlive the whole run, because g_dir points to it and the set-up and all four
    // benchmarks build their paths from it. Its destructor removes the folder and the files in it.
    QTemporaryDir dir;
    g_dir = &dir;
    return pennant::bench::RunOnScratchDatabase(
        argc, argv, QStringLiteral(PENNANT_TEMPLATE_DB_PATH), g_conn, enterData, [](pennant::bench::BestTimeReporter &c) {
            const double import = c.best["BM_ImportUnchanged"], importFloor = c.best["BM_ImportFloor"];
            const double section = c.best["BM_Section"], sectionFloor = c.best["BM_SectionFloor"];
            std::printf("import of %d unchanged files:  %.3f ms\n", kFiles, import * 1000);
            std::printf("floor (list + one select):    %.3f ms\n", importFloor * 1000);
            if (importFloor > 0)
                std::printf("ratio definitions-unchanged: %.2f\n", import / importFloor);
            std::printf("section of %d rows:        %.3f ms\n", kRows, section * 1000);
            std::printf("floor (select written):       %.3f ms\n", sectionFloor * 1000);
            if (sectionFloor > 0)
                std::printf("ratio section-export: %.2f\n", section / sectionFloor);
        });
}
