// A backup and a restore killed (SIGKILL) at random moments, 20 times each:
// the database always opens and validates, and nothing half-written is ever
// found under a backup's name or in the database's place.

#include "BackupFixture.h"

#include "platform/archive/Zip.h"
#include "../support/KillableRun.h"

#include <QCryptographicHash>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <random>
#include "BuildPaths.h"

namespace pennant::maintenance::testing {
namespace {

constexpr int kRuns = 20;

using HelperRun = pennant::test::KillableRun;

// Runs the helper; with KillAfterMs >= 0 it is killed that long after it
// began its operation, unless it ended first.
HelperRun runHelper(const QStringList &args, int killAfterMs = -1)
{
    QProcess p;
    // Runs never overlap: each is over (ended or killed) before the next
    // starts or the test opens the database itself.
    QTemporaryDir lockFolder;
    pennant::test::useOwnEngineLockFolder(p, lockFolder);
    p.setStandardInputFile(QProcess::nullDevice());
    return pennant::test::runKillable(p, QStringLiteral(BACKUP_KILL_HELPER), args, killAfterMs);
}

QByteArray fileDigest(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QCryptographicHash h(QCryptographicHash::Sha256);
    h.addData(&f);
    return h.result();
}

// The rows of a database restored from a backup file by the engine directly.
DatabaseFacts factsOfBackup(const QString &backup, const QString &scratch)
{
    QFile::remove(scratch);
    db::Services services({{}, QStringLiteral("SYSDBA"), {}, 15});
    db::RestoreOptions options;
    options.verbose = false;
    services.restore(backup, scratch, options);
    const DatabaseFacts facts = factsOf(scratch);
    QFile::remove(scratch);
    return facts;
}

class BackupKillTest : public ::testing::Test
{
protected:
    BackupKillTest()
    {
        fillSampleDatabase(db.connection(), 2000);
        db.connection().close();
        source = db.path();
        sourceFacts = factsOf(source);
        const unsigned seed = std::random_device{}();
        rng.seed(seed);
        RecordProperty("seed", int(seed));
        std::printf("random seed %u\n", seed);
    }

    QString file(const QString &name) const { return QDir(db.folder()).filePath(name); }

    // A moment from the start of the operation to a little after it would have ended.
    int randomDelay(qint64 operationMs)
    {
        return std::uniform_int_distribution<int>(0, int(operationMs * 11 / 10) + 1)(rng);
    }

    test::TestDatabase db;
    QString source;
    DatabaseFacts sourceFacts;
    std::mt19937 rng;
};

TEST_F(BackupKillTest, ABackupKilledAnywhereLeavesTheDatabaseAndTheLastBackupWhole)
{
    const QString backup = file(QStringLiteral("backup.fbk"));
    const QString zip = file(QStringLiteral("backup.zip"));
    const QString scratch = file(QStringLiteral("scratch.fdb"));
    const HelperRun full = runHelper({QStringLiteral("backup"), source, backup});
    ASSERT_EQ(full.exitCode, 0) << full.errors.toStdString();
    ASSERT_EQ(factsOfBackup(backup, scratch), sourceFacts);

    QByteArray verified = fileDigest(backup);
    int killed = 0;
    for (int i = 0; i < kRuns; ++i) {
        const int delay = randomDelay(full.tookMs);
        const HelperRun run = runHelper({QStringLiteral("backup"), source, backup}, delay);
        SCOPED_TRACE(QStringLiteral("run %1, killed after %2 ms").arg(i).arg(delay).toStdString());
        killed += run.killed ? 1 : 0;
        if (!run.killed) {
            EXPECT_EQ(run.exitCode, 0) << run.errors.toStdString();
        }

        EXPECT_EQ(validationReport(source), QStringList());
        EXPECT_EQ(rowCount(source, QStringLiteral("BK_MATCHES")), 2000);
        // Under the backup's name: the last whole backup, or a new whole one.
        ASSERT_TRUE(QFileInfo(backup).isFile());
        const QByteArray digest = fileDigest(backup);
        if (digest != verified) {
            EXPECT_EQ(factsOfBackup(backup, scratch), sourceFacts);
            verified = digest;
        }
        archive::ZipReader reader;
        archive::ZipError error;
        ASSERT_TRUE(reader.open(zip, &error)) << error.text().toStdString();
        EXPECT_EQ(reader.entries().size(), 1);
        EXPECT_TRUE(reader.test(&error)) << error.text().toStdString();
        // Nothing else looks like a backup.
        const QStringList backups =
            QDir(db.folder()).entryList({QStringLiteral("*.fbk"), QStringLiteral("*.gbk"), QStringLiteral("*.zip")},
                                        QDir::Files);
        EXPECT_EQ(backups, (QStringList{QStringLiteral("backup.fbk"), QStringLiteral("backup.zip")}));
    }
    std::printf("backups killed: %d of %d (a whole operation took %lld ms)\n", killed, kRuns,
                full.tookMs);
}

TEST_F(BackupKillTest, ARestoreKilledAnywhereLeavesTheOldOrTheNewDatabase)
{
    // The backup holds 500 rows more than the database it is restored over.
    const QString newer = file(QStringLiteral("newer.fdb"));
    ASSERT_TRUE(QFile::copy(source, newer));
    {
        Connection c;
        c.open({newer, QStringLiteral("SYSDBA"), {}, {}, 15});
        fillSampleDatabase(c, 500, 900001);
    }
    const DatabaseFacts newFacts = factsOf(newer);
    const QString backup = file(QStringLiteral("newer.fbk"));
    {
        db::Services services({{}, QStringLiteral("SYSDBA"), {}, 15});
        services.backup(newer, backup, {false});
    }
    const QByteArray backupDigest = fileDigest(backup);
    const QString pristine = file(QStringLiteral("pristine.fdb"));
    ASSERT_TRUE(QFile::copy(source, pristine));
    const QString target = file(QStringLiteral("target.fdb"));
    const QString bak = file(QStringLiteral("target.BAK"));
    auto resetTarget = [&] {
        QFile::remove(target);
        ASSERT_TRUE(QFile::copy(pristine, target));
    };
    resetTarget();
    const HelperRun full = runHelper({QStringLiteral("restore"), target, backup});
    ASSERT_EQ(full.exitCode, 0) << full.errors.toStdString();
    ASSERT_EQ(factsOf(target), newFacts);

    int killed = 0;
    for (int i = 0; i < kRuns; ++i) {
        if (rowCount(target, QStringLiteral("BK_MATCHES")) != 2000)
            resetTarget();
        const int delay = randomDelay(full.tookMs);
        const HelperRun run = runHelper({QStringLiteral("restore"), target, backup}, delay);
        SCOPED_TRACE(QStringLiteral("run %1, killed after %2 ms").arg(i).arg(delay).toStdString());
        killed += run.killed ? 1 : 0;
        if (!run.killed) {
            EXPECT_EQ(run.exitCode, 0) << run.errors.toStdString();
        }

        EXPECT_EQ(validationReport(target), QStringList());
        const DatabaseFacts now = factsOf(target);
        EXPECT_TRUE(now == sourceFacts || now == newFacts)
            << "rows: " << now.counts.value(QStringLiteral("BK_MATCHES"));
        if (!run.killed) {
            EXPECT_EQ(now, newFacts);
        }
        EXPECT_EQ(fileDigest(backup), backupDigest);
        // The pre-restore copy, when there is one, is the whole old database.
        if (QFileInfo::exists(bak)) {
            EXPECT_EQ(rowCount(bak, QStringLiteral("BK_MATCHES")), 2000);
        }
    }
    std::printf("restores killed: %d of %d (a whole operation took %lld ms)\n", killed, kRuns,
                full.tookMs);

    // What the killed runs left behind does not stop the next restore.
    resetTarget();
    const HelperRun after = runHelper({QStringLiteral("restore"), target, backup});
    EXPECT_EQ(after.exitCode, 0) << after.errors.toStdString();
    EXPECT_EQ(factsOf(target), newFacts);
}

// A backup cut off half-way, restored while the program's standard input
// stays open and empty (a pipe nobody writes to, or a terminal, as when the
// program is started from one): the engine's question for the backup's next
// volume reaches neither, and the restore fails instead of waiting for ever;
// the database and its folder stay as they were.
TEST_F(BackupKillTest, ACutOffBackupFailsWhateverTheProgramsInput)
{
    const QString whole = file(QStringLiteral("whole.fbk"));
    {
        db::Services services({{}, QStringLiteral("SYSDBA"), {}, 15});
        services.backup(source, whole, {false});
    }
    const QString cut = file(QStringLiteral("cut.fbk"));
    {
        QFile in(whole);
        ASSERT_TRUE(in.open(QIODevice::ReadOnly));
        QFile out(cut);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(in.read(in.size() / 2));
    }
    const QString target = file(QStringLiteral("target.fdb"));
    ASSERT_TRUE(QFile::copy(source, target));
    const QStringList before = QDir(db.folder()).entryList(QDir::Files);

    struct Case
    {
        const char *name;
        QString program;
        QStringList args;
    };
    const QString helper = QStringLiteral(BACKUP_KILL_HELPER);
    const QStringList restore{QStringLiteral("restore"), target, cut};
    QList<Case> cases{{"input a pipe left open", helper, restore}};
    // The same under a terminal of its own (script gives it one).
    if (const QString script = QStandardPaths::findExecutable(QStringLiteral("script")); !script.isEmpty()) {
        QStringList quoted;
        for (const QString &a : QStringList{helper} + restore)
            quoted << QLatin1Char('\'') + a + QLatin1Char('\'');
        cases.append({"a terminal", script, {QStringLiteral("-qec"), quoted.join(QLatin1Char(' ')), QStringLiteral("/dev/null")}});
    }
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QProcess p;
        QTemporaryDir lockFolder;
        pennant::test::useOwnEngineLockFolder(p, lockFolder);
        p.start(c.program, c.args); // its input: a pipe this test keeps open and never writes to
        ASSERT_TRUE(p.waitForStarted(10000)) << p.errorString().toStdString();
        // A bound on waiting, not on the time the restore takes: a restore
        // that waits for an answer never ends.
        const bool ended = p.waitForFinished(240000);
        if (!ended) {
            p.kill();
            p.waitForFinished(10000);
        }
        const QString errors = QString::fromLocal8Bit(p.readAllStandardError() + p.readAllStandardOutput());
        ASSERT_TRUE(ended) << "the restore waited for an answer on its input";
        EXPECT_NE(p.exitCode(), 0) << errors.toStdString();
        EXPECT_TRUE(errors.contains(QLatin1String("did not run to its end"))) << errors.toStdString();
        EXPECT_EQ(factsOf(target), sourceFacts);
        EXPECT_EQ(QDir(db.folder()).entryList(QDir::Files), before);
    }
}

} // namespace
} // namespace pennant::maintenance::testing
