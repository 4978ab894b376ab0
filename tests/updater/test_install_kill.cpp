// A two-archive update killed (SIGKILL) at random moments, 20 times: right
// after the kill every installed file is still there, old or new; after the
// next start of Renewly the installation is the whole old set or the whole new
// set, byte for byte, and nothing else is left in the folder.

#include "UpdaterFixture.h"

#include "platform/archive/InstallTransaction.h"
#include "../support/KillableRun.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QMap>
#include <QProcessEnvironment>

#include <random>
#include "BuildPaths.h"

using namespace pennant::testing;

namespace {

constexpr int kRuns = 20;

using FileSet = QMap<QString, QByteArray>; // name -> content

FileSet filesIn(const QString &folder)
{
    FileSet set;
    for (const QString &name : allFiles(folder))
        set.insert(name, readFile(folder + "/" + name));
    return set;
}

struct Update
{
    QString archiveA, archiveB;
    FileSet oldSet, newSet;
};

// An installation of a program, two libraries and many small files; archive A
// replaces half of them and one library, archive B the rest and the program,
// and each adds a file.
Update makeUpdate(const QString &folder)
{
    Update u;
    u.oldSet.insert("pennantIB", noise(1500000, 1));
    u.oldSet.insert("libpennant.so", noise(3000000, 2));
    u.oldSet.insert("libreports.so", noise(200000, 3));
    for (int i = 0; i < 120; ++i)
        u.oldSet.insert(QStringLiteral("report%1.rpt").arg(i, 3, 10, QLatin1Char('0')), noise(2000 + 37 * i, 100 + i));
    QList<QPair<QString, QByteArray>> a, b;
    u.newSet = u.oldSet;
    int n = 0;
    for (auto it = u.oldSet.cbegin(); it != u.oldSet.cend(); ++it, ++n) {
        if (it.key() == "libreports.so")
            continue; // not in the update
        const QByteArray fresh = "new " + noise(int(it.value().size()), 7000 + n);
        u.newSet[it.key()] = fresh;
        ((n % 2) ? a : b).append(qMakePair("files/" + it.key(), fresh));
    }
    a.append(qMakePair(QStringLiteral("added-by-a.txt"), QByteArray("added by the first archive")));
    b.append(qMakePair(QStringLiteral("added-by-b.txt"), QByteArray("added by the second archive")));
    u.newSet.insert("added-by-a.txt", "added by the first archive");
    u.newSet.insert("added-by-b.txt", "added by the second archive");
    u.archiveA = folder + "/update-a.zip";
    u.archiveB = folder + "/update-b.zip";
    makeZip(u.archiveA, a);
    makeZip(u.archiveB, b);
    return u;
}

void install(const QString &folder, const FileSet &set)
{
    QDir().mkpath(folder);
    for (auto it = set.cbegin(); it != set.cend(); ++it)
        writeFile(folder + "/" + it.key(), it.value());
}

using HelperRun = pennant::test::KillableRun;

// Runs the update; with killAfterMs >= 0 it is killed that long after it began, unless it ended first.
HelperRun runUpdate(const QString &folder, const Update &u, int killAfterMs = -1)
{
    QProcess p;
    p.setStandardInputFile(QProcess::nullDevice());
    return pennant::test::runKillable(p, QStringLiteral(INSTALL_KILL_HELPER), {folder, u.archiveA + "," + u.archiveB}, killAfterMs);
}

// Starts Renewly as the administration program would, for an update into `folder`, while the
// program (this test) still runs: Renewly recovers the folder at its start, says so, and then
// waits. It is stopped once it has said so and the folder holds no journal and no lock (nor the
// lock's own helper file); false when that did not happen in time.
bool startRenewlyOnce(const QString &folder, const Update &u)
{
    QProcess renewly;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("QT_LOGGING_RULES", "pennant.renewly.info=true");
    renewly.setProcessEnvironment(env);
    renewly.setProcessChannelMode(QProcess::MergedChannels);
    renewly.start(QStringLiteral(PENNANT_BIN_DIR "/Renewly"),
                  {QString::number(QCoreApplication::applicationPid()), u.archiveA + "," + u.archiveB, folder + "/",
                   "Pennantry", "None", "", ""});
    if (!renewly.waitForStarted(10000))
        return false;
    QElapsedTimer clock;
    clock.start();
    QByteArray said;
    bool clean = false;
    while (!clean && clock.elapsed() < 30000 && renewly.state() == QProcess::Running) {
        renewly.waitForReadyRead(10);
        said += renewly.readAll();
        clean = said.contains("Install folder checked")
                && QDir(folder).entryList({QStringLiteral(".install-journal*")}, QDir::Files | QDir::Hidden).isEmpty();
    }
    renewly.kill();
    renewly.waitForFinished(10000);
    return clean;
}

} // namespace

TEST(InstallKill, AKilledUpdateLeavesTheWholeOldOrTheWholeNewSet)
{
    QTemporaryDir dir;
    const Update u = makeUpdate(dir.path());

    // An update that is not stopped installs the new set, and says how long it takes.
    const QString whole = dir.path() + "/whole";
    install(whole, u.oldSet);
    const HelperRun full = runUpdate(whole, u);
    ASSERT_EQ(full.exitCode, 0) << full.errors.toStdString();
    ASSERT_EQ(filesIn(whole), u.newSet);
    const int took = int(std::max<qint64>(full.tookMs, 20));

    std::mt19937 random(std::random_device{}());
    int oldAfter = 0, newAfter = 0;
    for (int i = 0; i < kRuns; ++i) {
        // Half the kills anywhere in the run, half near its end, where the files are put in place.
        const int killAfter = i % 2 ? std::uniform_int_distribution<int>(0, took)(random)
                                    : std::uniform_int_distribution<int>(took / 2, took + took / 10)(random);
        SCOPED_TRACE(QStringLiteral("run %1, killed after %2 ms of %3").arg(i).arg(killAfter).arg(took).toStdString());
        const QString folder = dir.path() + QStringLiteral("/run%1").arg(i);
        install(folder, u.oldSet);
        const HelperRun run = runUpdate(folder, u, killAfter);
        ASSERT_TRUE(run.killed || run.exitCode == 0) << run.errors.toStdString();

        // Before any recovery: no installed file is ever missing, and each is whole, old or new.
        const FileSet left = filesIn(folder);
        for (auto it = u.oldSet.cbegin(); it != u.oldSet.cend(); ++it) {
            ASSERT_TRUE(left.contains(it.key())) << it.key().toStdString() << " is missing";
            EXPECT_TRUE(left[it.key()] == it.value() || left[it.key()] == u.newSet[it.key()]) << it.key().toStdString();
        }

        // The next start of Renewly: the whole old set or the whole new set, and nothing else.
        ASSERT_TRUE(startRenewlyOnce(folder, u)) << "Renewly did not recover " << folder.toStdString();
        const FileSet after = filesIn(folder);
        const bool isOld = after == u.oldSet;
        const bool isNew = after == u.newSet;
        EXPECT_TRUE(isOld || isNew) << allFiles(folder).join(' ').toStdString();
        oldAfter += isOld;
        newAfter += isNew;
        EXPECT_EQ(pennant::archive::RecoverInterruptedInstall(folder), pennant::archive::RecoveryOutcome::Nothing);
        QDir(folder).removeRecursively();
    }
    std::printf("%d runs: %d left the old set, %d the new set (a whole update took %d ms)\n", kRuns, oldAfter,
                newAfter, took);
}
