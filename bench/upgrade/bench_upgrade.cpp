// Running the whole upgrade list (schema/primerlistIB.cfg: every table,
// trigger, procedure and seed catalogue) on an empty database, two ways:
//   - the program's upgrade runner (UpgradeRunner, as the template tool and
//     the program use it), in this process with the embedded engine;
//   - Firebird's interactive tool isql-fb running the same scripts, in the
//     same order, as one process reading a driver file of INPUT commands,
//     with the same schema level written at the end.
// Both start from a new empty database (page size 8192, UTF8) made by the data
// layer, with the engine's default forced writes, and both commit each DDL
// statement as it runs. The list's one-line statements go to isql-fb under a
// terminator of their own (SET TERM), as the runner sends each whole: an
// EXECUTE BLOCK holds semicolons. A line naming a routine of the runner's own
// (R) goes to isql-fb as the statement doing that routine's database work
// (routineSql); a routine without one fails the benchmark rather than leave
// work out of the floor. Each way's time is the CPU time of its best run: the
// runner's is this process's (the engine's threads with it), isql-fb's that of
// the child process (start-up and engine included) with what this process
// spent starting it and waiting, read by CpuSecondsWithChildren. The commits'
// waits for the disk are left out on both sides. The two ways take turns, two
// rounds (PENNANT_BENCH_ROUNDS) of two runs each. Ends with "ratio upgrade:
// <runner / isql-fb>";
// when either way fails, the failure goes to standard error and the program
// ends with exit code 1 and no ratio.
//
// Usage: bench_upgrade [--schema <folder>] [benchmark options]

#include "../BestTimeReporter.h"
#include "maintenance/Upgrade.h"
#include "core/MaindataModule.h"

#include <platform/db/Connection.h>
#include <platform/dialogs/Dialogs.h>

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <cstdio>
#include <stdexcept>
#include "BuildPaths.h"

using namespace pennant;

namespace {

QString g_schema = QStringLiteral(PENNANT_SCHEMA_DIR);
QString g_failure;
// The best (lowest) CPU time of each way's runs, in seconds, and how many ran.
double g_runnerSeconds = 0;
double g_isqlSeconds = 0;
int g_runnerRuns = 0;
int g_isqlRuns = 0;

void keepBest(double &best, int &runs, double seconds)
{
    if (runs == 0 || seconds < best)
        best = seconds;
    ++runs;
}

// Records the first failure and ends the benchmark's runs. Called with the
// timer paused; the timer stays paused (the library refuses to resume a run
// that was skipped).
void fail(benchmark::State &state, const QString &why)
{
    if (g_failure.isEmpty())
        g_failure = why;
    state.SkipWithError(qPrintable(why));
}

// The database work of the routines the upgrade list names, as one statement
// each: what the runner's routine reads and writes, set-wise.
QString routineSql(const QString &name)
{
    if (name.compare(QLatin1String("MendSeededForfeitPoints"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("UPDATE SPORTS SET FORFEIT_PTS = WIN_PTS, FORFEIT_PTS_AG = 0 WHERE ID BETWEEN 0 AND 22 "
                              "AND FORFEIT_PTS = 0 AND FORFEIT_PTS_AG = WIN_PTS AND WIN_PTS <> 0");
    return {};
}

QString createEmpty(const QTemporaryDir &dir, const QString &name)
{
    const QString path = dir.filePath(name);
    db::Connection c;
    db::ConnectionParams p;
    p.database = path;
    c.create(p, db::CreateOptions{8192});
    c.close();
    return path;
}

void BM_UpgradeRunner(benchmark::State &state)
{
    for (auto _ : state) {
        state.PauseTiming();
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("runner.fdb"));
        TMaindataModule module;
        db::ConnectionParams p;
        p.database = path;
        module.MainFIBDatabase.create(p, db::CreateOptions{8192});
        maintenance::UpgradeOptions o;
        o.programFolder = g_schema;
        o.logFolder = dir.path();
        o.bootstrapFolder = dir.path();
        o.interactive = false;
        o.hooks.processEvents = [] {};
        maintenance::UpgradeRunner runner(o);
        state.ResumeTiming();

        const double t0 = pennant::bench::CpuSecondsWithChildren();
        QString error;
        try {
            if (!runner.UpgradeDatabase())
                error = QStringLiteral("the runner did not run the list");
        } catch (const std::exception &e) {
            error = QString::fromUtf8(e.what());
        }
        const double t1 = pennant::bench::CpuSecondsWithChildren();

        state.PauseTiming();
        if (error.isEmpty() && maintenance::ReadBuiltTo() != runner.lastProcessed())
            error = QStringLiteral("the runner did not reach the list's level");
        module.MainFIBDatabase.close();
        if (!error.isEmpty()) {
            fail(state, QStringLiteral("upgrade runner failed: ") + error);
            break;
        }
        keepBest(g_runnerSeconds, g_runnerRuns, t1 - t0);
        state.ResumeTiming();
    }
}

void BM_Isql(benchmark::State &state)
{
    const QString isql = QStandardPaths::findExecutable(QStringLiteral("isql-fb"));
    if (isql.isEmpty()) {
        fail(state, QStringLiteral("isql-fb not found"));
        for (auto _ : state) {
        }
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        QTemporaryDir dir;
        const QString path = createEmpty(dir, QStringLiteral("isql.fdb"));
        // The driver: each S line's script, each other line's statement under
        // the terminator ^ (its text may hold semicolons), then the schema level.
        QFile list(QDir(g_schema).filePath(QStringLiteral("primerlistIB.cfg")));
        list.open(QIODevice::ReadOnly);
        QString driver;
        int level = 0;
        QString unknownRoutine;
        for (const QString &line : QString::fromUtf8(list.readAll()).split('\n', Qt::SkipEmptyParts)) {
            level = line.section(',', 0, 0).toInt();
            const QString type = line.section(',', 1, 1);
            QString text = line.section(',', 2).trimmed();
            if (type == QLatin1String("R")) {
                const QString sql = routineSql(text);
                if (sql.isEmpty()) {
                    unknownRoutine = text;
                    break;
                }
                text = sql;
            }
            if (type == QLatin1String("S"))
                driver += QStringLiteral("INPUT '%1';\n").arg(QDir(g_schema).filePath(text + QStringLiteral(".sql")));
            else if (type != QLatin1String("X"))
                driver += QStringLiteral("SET TERM ^ ;\n") + text + QStringLiteral("^\nSET TERM ; ^\nCOMMIT;\n");
        }
        if (!unknownRoutine.isEmpty()) {
            fail(state, QStringLiteral("the upgrade list names the routine %1, whose work the isql-fb floor does not "
                                       "know")
                            .arg(unknownRoutine));
            break;
        }
        driver += QStringLiteral("UPDATE VERSIONIB SET BUILT_TO = %1;\nCOMMIT;\n").arg(level);
        QFile f(dir.filePath(QStringLiteral("driver.sql")));
        f.open(QIODevice::WriteOnly);
        f.write(driver.toUtf8());
        f.close();
        QProcess p;
        state.ResumeTiming();

        const double t0 = pennant::bench::CpuSecondsWithChildren();
        p.start(isql, {QStringLiteral("-bail"), QStringLiteral("-q"), QStringLiteral("-i"), f.fileName(), path});
        p.waitForFinished(-1);
        const double t1 = pennant::bench::CpuSecondsWithChildren();

        state.PauseTiming();
        const QByteArray err = p.readAllStandardError();
        if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0 || err.contains("Statement failed")) {
            fail(state, QStringLiteral("isql-fb failed: ") + QString::fromUtf8(err.left(600)));
            break;
        }
        keepBest(g_isqlSeconds, g_isqlRuns, t1 - t0);
        state.ResumeTiming();
    }
}

BENCHMARK(BM_UpgradeRunner)->Iterations(1)->Repetitions(2)->Unit(benchmark::kSecond)->UseRealTime();
BENCHMARK(BM_Isql)->Iterations(1)->Repetitions(2)->Unit(benchmark::kSecond)->UseRealTime();

// Nobody answers questions here.
class NoDialogs : public ui::Dialogs
{
protected:
    ui::Answer present(const ui::Question &q) override
    {
        throw ui::UnexpectedQuestion(QStringLiteral("no questions in a benchmark"), q);
    }
};

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    std::vector<char *> args;
    for (int i = 0; i < argc; ++i) {
        if (std::string(argv[i]) == "--schema" && i + 1 < argc) {
            g_schema = QString::fromLocal8Bit(argv[++i]);
            continue;
        }
        args.push_back(argv[i]);
    }
    int n = int(args.size());
    NoDialogs noDialogs;
    ui::ScopedDialogs use(noDialogs);
    benchmark::Initialize(&n, args.data());
    // A reporter of our own: the library's default one is freed after each
    // run of the benchmarks, and a second round would use it freed.
    benchmark::ConsoleReporter console;
    pennant::bench::RunInRounds(&console, pennant::bench::BenchRounds(2));
    benchmark::Shutdown();
    if (!g_failure.isEmpty()) {
        std::fprintf(stderr, "%s\n", qPrintable(g_failure));
        return 1;
    }
    if (g_runnerRuns > 0 && g_isqlRuns > 0) {
        const double runner = g_runnerSeconds;
        const double isql = g_isqlSeconds;
        std::printf("upgrade runner: %.2f s, isql-fb: %.2f s of CPU (best of %d and %d runs)\n", runner, isql,
                    g_runnerRuns, g_isqlRuns);
        std::printf("ratio upgrade: %.2f\n", runner / isql);
    }
    return 0;
}
