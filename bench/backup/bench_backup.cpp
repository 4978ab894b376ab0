// Backup and restore of a database of 200,000 match-like rows: the program's
// own backup and restore (through the services manager, into a partial file
// that is renamed when the engine reported its end) against the engine's
// command-line tool gbak on the same file with the same options (ignore
// limbo, no garbage collection, all space used, verbose), run as a process.
//
// gbak's time includes starting a process and the engine, which ours (in a
// running program) does not; that fixed cost is measured as gbak's backup of
// an empty database and taken off gbak's times before the ratios are made.
//
// Each run's time is CPU time (timedOnCpu): this process's (ours runs in the
// embedded engine's service threads) with that of the gbak child it waited
// for, so that the ratios compare the work of the two ways, not the machine's
// other load or the disk's waits, on both sides alike.
// Ends with "ratio backup: <ours / gbak>" and "ratio restore: <ours / gbak>".

#include "../BestTimeReporter.h"
#include "maintenance/BackupRestore.h"
#include "platform/db/Connection.h"
#include "platform/db/DbError.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"
#include "platform/dialogs/ScriptedDialogs.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDate>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTime>

#include <cstdio>
#include <map>
#include <stdexcept>

using namespace pennant;
using namespace pennant::maintenance;

namespace {

constexpr int kRows = 200000;

QTemporaryDir *g_dir = nullptr;
QString g_database;
QString g_empty;

QString path(const QString &name)
{
    return g_dir->filePath(name);
}

void makeDatabase(const QString &file, int rows)
{
    db::Connection c;
    c.create({file, QStringLiteral("SYSDBA"), {}, {}, 15}, {8192});
    {
        db::Transaction tr(c);
        for (const char *ddl :
             {"create table TEAMS (TEAM_ID integer not null primary key, NAME varchar(60), CLUB_ID integer)",
              "create table MATCHES (MATCH_ID integer not null primary key, COMP_ID integer not null, GROUPNO "
              "smallint, ROUND_NO smallint, TEAM_1 integer references TEAMS, TEAM_2 integer references TEAMS, "
              "MATCH_DATE date, START_TIME time, GROUND_ID integer, SCORE_1 numeric(9,2), SCORE_2 numeric(9,2), "
              "RESULT char(1), RESULT_DESC varchar(80), UPLOADED char(1), NOTES blob sub_type text)",
              "create index IX_MATCHES_COMP on MATCHES (COMP_ID, ROUND_NO)",
              "create index IX_MATCHES_DATE on MATCHES (MATCH_DATE)"}) {
            db::Query q(tr, QString::fromLatin1(ddl));
            q.execute();
        }
        tr.commit();
    }
    db::Transaction tr(c);
    db::Query team(tr, QStringLiteral("insert into TEAMS values (:ID, :N, :C)"));
    for (int t = 1; t <= 400; ++t) {
        team.setParams({t, QStringLiteral("Team %1").arg(t), (t + 3) / 4});
        team.run();
    }
    db::Query match(tr, QStringLiteral("insert into MATCHES values (:ID, :C, :G, :R, :T1, :T2, :D, :T, :GR, :S1, :S2, "
                                       ":RES, :DESC, :UP, :N)"));
    match.prepare();
    for (int i = 1; i <= rows; ++i) {
        const int s1 = i % 97, s2 = (i * 7) % 89;
        match.setParams({i, 1 + i % 300, -1, 1 + i % 22, 1 + i % 400, 1 + (i * 13 + 5) % 400,
                         QDate(2015, 3, 1).addDays(i % 3000), QTime(9 + i % 9, (i % 4) * 15), 1 + i % 120,
                         s1 * 1.0, s2 * 1.0, s1 > s2 ? QStringLiteral("W") : QStringLiteral("L"),
                         QStringLiteral("Team %1 def Team %2").arg(1 + i % 400).arg(1 + (i * 13 + 5) % 400),
                         QStringLiteral("T"),
                         i % 10 == 0 ? QVariant(QStringLiteral("Match report %1: played in fine weather.").arg(i))
                                     : QVariant()});
        match.run();
    }
    tr.commit();
}

BackupEnvironment environment()
{
    BackupEnvironment env;
    env.adminUser = QStringLiteral("SYSDBA");
    env.restorePageSize = 8192;
    return env;
}

BackupLocation location(const QString &file)
{
    BackupLocation l;
    l.Location = file;
    l.Description = QStringLiteral("Bench");
    return l;
}

void runGbak(const QStringList &args)
{
    QProcess p;
    p.setStandardInputFile(QProcess::nullDevice());
    p.start(QStringLiteral("gbak"), args);
    if (!p.waitForFinished(600000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        throw std::runtime_error("gbak failed: " + QString::fromLocal8Bit(p.readAllStandardError()).toStdString());
    p.readAllStandardOutput();
}

// Runs Work as the iteration, its time the CPU time this process and the
// children it waited for spent on it (the benchmarks use UseManualTime()).
template <class Work>
void timedOnCpu(benchmark::State &state, Work &&work)
{
    const double start = pennant::bench::CpuSecondsWithChildren();
    work();
    state.SetIterationTime(pennant::bench::CpuSecondsWithChildren() - start);
}

void BM_OursBackup(benchmark::State &state)
{
    BackupRestoreIB work(location(g_database), environment());
    for (auto _ : state) {
        QFile::remove(path("ours.fbk"));
        timedOnCpu(state, [&] {
            if (!work.backupToFile(g_database, path("ours.fbk")))
                throw std::runtime_error("backup cancelled");
        });
    }
}

void BM_GbakBackup(benchmark::State &state)
{
    for (auto _ : state) {
        QFile::remove(path("gbak.fbk"));
        timedOnCpu(state, [] {
            runGbak({QStringLiteral("-b"), QStringLiteral("-v"), QStringLiteral("-g"), QStringLiteral("-l"),
                     g_database, path("gbak.fbk")});
        });
    }
}

void BM_GbakStartUp(benchmark::State &state)
{
    for (auto _ : state) {
        QFile::remove(path("empty.fbk"));
        timedOnCpu(state, [] {
            runGbak({QStringLiteral("-b"), QStringLiteral("-v"), QStringLiteral("-g"), QStringLiteral("-l"), g_empty,
                     path("empty.fbk")});
        });
    }
}

void BM_OursRestore(benchmark::State &state)
{
    const QString target = path("ours-restored.fdb");
    BackupRestoreIB work(location(target), environment());
    work.Quiet = true;
    for (auto _ : state) {
        QFile::remove(target);
        timedOnCpu(state, [&] {
            if (!work.restore(target, path("gbak.fbk")))
                throw std::runtime_error("restore failed");
        });
    }
}

void BM_GbakRestore(benchmark::State &state)
{
    const QString target = path("gbak-restored.fdb");
    for (auto _ : state) {
        QFile::remove(target);
        timedOnCpu(state, [&] {
            runGbak({QStringLiteral("-c"), QStringLiteral("-v"), QStringLiteral("-use_all_space"), path("gbak.fbk"),
                     target});
        });
    }
}

using Collector = pennant::bench::BestTimeReporter;

} // namespace

// gbak's backup comes first: the restores read its file.
BENCHMARK(BM_GbakBackup)->Iterations(1)->Repetitions(3)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(BM_OursBackup)->Iterations(1)->Repetitions(3)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(BM_GbakStartUp)->Iterations(1)->Repetitions(3)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(BM_GbakRestore)->Iterations(1)->Repetitions(3)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(BM_OursRestore)->Iterations(1)->Repetitions(3)->Unit(benchmark::kMillisecond)->UseManualTime();

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    QTemporaryDir dir;
    g_dir = &dir;
    ui::ScriptedDialogs answers; // the restore's messages are recorded, never shown
    ui::ScopedDialogs use(answers);
    try {
        g_database = path("matches.fdb");
        g_empty = path("empty.fdb");
        std::printf("making a database of %d match rows...\n", kRows);
        std::fflush(stdout);
        makeDatabase(g_database, kRows);
        makeDatabase(g_empty, 0);
        Collector collector;
        pennant::bench::RunInRounds(&collector);
        const double oursBackup = collector.best["BM_OursBackup"];
        const double gbakBackup = collector.best["BM_GbakBackup"];
        const double startUp = collector.best["BM_GbakStartUp"];
        const double oursRestore = collector.best["BM_OursRestore"];
        const double gbakRestore = collector.best["BM_GbakRestore"];
        std::printf("database %.1f MB, backup %.1f MB\n", QFileInfo(g_database).size() / 1048576.0,
                    QFileInfo(path("gbak.fbk")).size() / 1048576.0);
        std::printf("backup:  ours %8.1f ms   gbak -b %8.1f ms\n", oursBackup * 1000, gbakBackup * 1000);
        std::printf("restore: ours %8.1f ms   gbak -c %8.1f ms\n", oursRestore * 1000, gbakRestore * 1000);
        std::printf("gbak's start-up (backup of an empty database): %.1f ms, taken off gbak's times\n",
                    startUp * 1000);
        if (gbakBackup > startUp && gbakRestore > startUp) {
            std::printf("ratio backup: %.2f\n", oursBackup / (gbakBackup - startUp));
            std::printf("ratio restore: %.2f\n", oursRestore / (gbakRestore - startUp));
        }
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
