// Backup, restore and validation of a location's database through the
// services manager, on real embedded databases (and a real server where one
// can run here).

#include "BackupFixture.h"

#include <FirebirdServer.h>

#include "../platform_archive/ArchiveTestFiles.h"
#include "../platform_settings/ScratchSettings.h"

#include "maintenance/BackupCommands.h"
#include "maintenance/BackupSystemInfo.h"
#include "maintenance/BackupRestore.h"
#include "maintenance/BackupSource.h"
#include "maintenance/ZipFormWork.h"
#include "platform/archive/Zip.h"
#include "platform/dialogs/ScriptedDialogs.h"
#include "core/EPYCException.h"
#include "core/ErrorBox.h"

#include <QDate>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QtEndian>

#include <functional>
#include <optional>

#include <unistd.h>

namespace pennant::maintenance::testing {
namespace {

using ui::Button;
using ui::Icon;
using ui::ScopedDialogs;
using ui::ScriptedDialogs;

class BackupTest : public ::testing::Test
{
protected:
    BackupTest() : use(dialogs)
    {
        fillSampleDatabase(db.connection());
        db.connection().close(); // the tests' own attachment would count as a user
        LastBackup() = {};
    }

    QString folder() const { return db.folder(); }
    QString file(const QString &name) const { return QDir(db.folder()).filePath(name); }

    void addMatches(const QString &database, int count, int firstId)
    {
        Connection c;
        c.open({database, QStringLiteral("SYSDBA"), {}, {}, 15});
        fillSampleDatabase(c, count, firstId);
    }

    QStringList partials() const { return QDir(folder()).entryList({QStringLiteral("*.partial")}, QDir::Files); }

    QStringList askedTexts() const
    {
        QStringList t;
        for (const ui::Question &q : dialogs.asked())
            t << q.text;
        return t;
    }

    test::ScratchSettings scratch;
    ScriptedDialogs dialogs;
    ScopedDialogs use;
    test::TestDatabase db;
    RecordingProgress progress;
    BackupEnvironment env = testEnvironment(db.folder());
};

TEST_F(BackupTest, BackupThenRestoreToANewFileKeepsEveryTableAndRow)
{
    const DatabaseFacts before = factsOf(db.path());
    ASSERT_EQ(before.counts.value(QStringLiteral("BK_MATCHES")), 5000);
    const BackupLocation location = localLocation(db.path());

    const BackupDatabaseResult backup = BackupDatabaseAutomatic(location, env, true, false, &progress);
    ASSERT_TRUE(backup.succeeded) << askedTexts().join('\n').toStdString();
    EXPECT_EQ(backup.backupName, file(QStringLiteral("pennant.fbk")));
    const QDate today = QDate::currentDate();
    const QString zipName = QStringLiteral("PYC-%1-%2-%3(North Club).zip").arg(today.day()).arg(today.month()).arg(today.year());
    EXPECT_EQ(backup.zipName, file(zipName));
    EXPECT_TRUE(QFileInfo(backup.zipName).isFile());
    EXPECT_TRUE(LastBackup().succeeded);
    EXPECT_EQ(LastBackup().fileName, backup.backupName);
    ASSERT_EQ(dialogs.asked().size(), 1);
    EXPECT_EQ(dialogs.asked().at(0).text,
              QStringLiteral("Backup of database %1 has been completed to backup file %2 and a zipped version has "
                             "been saved as %3")
                  .arg(db.path(), backup.backupName, JoinPath(folder() + QLatin1Char('/'), zipName)));
    EXPECT_TRUE(progress.log.contains(QStringLiteral("Backup Completed")));
    EXPECT_TRUE(progress.log.contains(QStringLiteral("Now zipping backup file.")));
    EXPECT_TRUE(partials().isEmpty()) << partials().join(' ').toStdString();

    // The zip holds the backup under its name only.
    archive::ZipReader zip;
    archive::ZipError error;
    ASSERT_TRUE(zip.open(backup.zipName, &error));
    ASSERT_EQ(zip.entries().size(), 1);
    EXPECT_EQ(zip.entries().first().name, QStringLiteral("pennant.fbk"));
    EXPECT_EQ(zip.entries().first().size, QFileInfo(backup.backupName).size());

    const QString restored = file(QStringLiteral("restored.fdb"));
    BackupRestoreIB work(localLocation(restored), env, &progress);
    work.Quiet = true;
    dialogs.clear();
    EXPECT_TRUE(work.restore(restored, backup.backupName));
    EXPECT_TRUE(work.RestoreSucceeded);
    EXPECT_TRUE(dialogs.asked().isEmpty()) << askedTexts().join('\n').toStdString();
    EXPECT_EQ(factsOf(restored), before);
    EXPECT_EQ(validationReport(restored), QStringList());
    EXPECT_TRUE(partials().isEmpty());
}

// A backup chosen as a zip is extracted beside the database for the restore;
// a successful restore removes that temporary file (the zip keeps the backup).
TEST_F(BackupTest, TheBackupExtractedFromAZipIsRemovedAfterTheRestore)
{
    const DatabaseFacts before = factsOf(db.path());
    const BackupDatabaseResult backup = BackupDatabaseAutomatic(localLocation(db.path()), env, true, false, &progress);
    ASSERT_TRUE(backup.succeeded) << askedTexts().join('\n').toStdString();
    QFile::remove(backup.backupName);
    const QStringList filesBefore = QDir(folder()).entryList(QDir::Files);

    const QString restored = file(QStringLiteral("from zip.fdb"));
    BackupRestoreIB work(localLocation(restored), env, &progress);
    work.Quiet = true;
    dialogs.clear();
    const QString extracted = work.backupFileFromZip(backup.zipName);
    ASSERT_FALSE(extracted.isEmpty()) << askedTexts().join('\n').toStdString();
    ASSERT_TRUE(QFileInfo::exists(extracted));
    ASSERT_TRUE(work.restore(restored, extracted)) << askedTexts().join('\n').toStdString();
    EXPECT_EQ(factsOf(restored), before);
    EXPECT_FALSE(QFileInfo::exists(extracted));
    EXPECT_TRUE(QFileInfo(backup.zipName).isFile());
    QStringList filesAfter = QDir(folder()).entryList(QDir::Files);
    filesAfter.removeAll(QStringLiteral("from zip.fdb"));
    EXPECT_EQ(filesAfter, filesBefore);
}

TEST_F(BackupTest, ARestoreOverTheDatabaseKeepsAPreRestoreCopy)
{
    const DatabaseFacts atBackup = factsOf(db.path());
    const BackupLocation location = localLocation(db.path());
    const BackupDatabaseResult backup = BackupDatabaseAutomatic(location, env, false, false, &progress);
    ASSERT_TRUE(backup.succeeded);
    addMatches(db.path(), 100, 100001);
    const DatabaseFacts changed = factsOf(db.path());
    ASSERT_NE(changed, atBackup);

    BackupRestoreIB work(location, env, &progress);
    dialogs.clear();
    ASSERT_TRUE(work.restore(db.path(), backup.backupName));
    EXPECT_EQ(askedTexts(), QStringList{QStringLiteral("Restore of database %1 has been completed from backup file %2")
                                            .arg(db.path(), backup.backupName)});
    EXPECT_EQ(factsOf(db.path()), atBackup);
    EXPECT_EQ(validationReport(db.path()), QStringList());
    const QString bak = file(QStringLiteral("test.BAK"));
    EXPECT_EQ(factsOf(bak), changed);
    EXPECT_TRUE(progress.log.contains(QStringLiteral("Pre-restore copy")));
    EXPECT_TRUE(progress.log.contains(QStringLiteral("Making a copy of the database at %1").arg(bak)));
    EXPECT_TRUE(progress.log.contains(QStringLiteral("Restore Completed")));
    EXPECT_TRUE(partials().isEmpty());
}

TEST_F(BackupTest, ARestoreRefusesADatabaseInUseAndChangesNothing)
{
    const BackupLocation location = localLocation(db.path());
    const BackupDatabaseResult backup = BackupDatabaseAutomatic(location, env, false, false, &progress);
    ASSERT_TRUE(backup.succeeded);
    addMatches(db.path(), 10, 200001);
    const DatabaseFacts changed = factsOf(db.path());

    // Another attachment in this program.
    {
        Connection user;
        user.open({db.path(), QStringLiteral("SYSDBA"), {}, {}, 15});
        BackupRestoreIB work(location, env, &progress);
        work.Quiet = true;
        dialogs.clear();
        EXPECT_FALSE(RunCommand([&] { (void)work.restore(db.path(), backup.backupName); }));
        ASSERT_EQ(dialogs.asked().size(), 1);
        EXPECT_TRUE(dialogs.asked().at(0).text.contains(QLatin1String("is in use"))) << askedTexts()[0].toStdString();
        EXPECT_EQ(dialogs.asked().at(0).icon, Icon::Error);
        Transaction tr(user);
        Query q(tr, QStringLiteral("select count(*) from BK_MATCHES"));
        q.open();
        EXPECT_EQ(q.asInt(0), 5010); // the user's connection still works on the same data
    }
    // Another program with its own engine.
    QProcess isql;
    isql.start(QStringLiteral("isql-fb"), {QStringLiteral("-q"), QStringLiteral("-user"), QStringLiteral("SYSDBA"), db.path()});
    if (isql.waitForStarted(5000)) {
        isql.write("select count(*) from BK_MATCHES;\n");
        for (int i = 0; i < 100 && !isql.readAllStandardOutput().contains("5010"); ++i)
            isql.waitForReadyRead(100);
        BackupRestoreIB work(location, env, &progress);
        work.Quiet = true;
        dialogs.clear();
        EXPECT_FALSE(RunCommand([&] { (void)work.restore(db.path(), backup.backupName); }));
        EXPECT_TRUE(askedTexts().join('\n').contains(QLatin1String("is in use"))) << askedTexts().join('\n').toStdString();
        isql.write("quit;\n");
        isql.closeWriteChannel();
        isql.waitForFinished(5000);
    }
    EXPECT_EQ(factsOf(db.path()), changed);
    EXPECT_FALSE(QFileInfo::exists(file(QStringLiteral("test.BAK"))));
    EXPECT_TRUE(partials().isEmpty());
}

TEST_F(BackupTest, AFailedRestoreLeavesTheDatabaseAsItWas)
{
    const BackupLocation location = localLocation(db.path());
    const BackupDatabaseResult backup = BackupDatabaseAutomatic(location, env, false, false, &progress);
    ASSERT_TRUE(backup.succeeded);
    addMatches(db.path(), 10, 300001);
    const DatabaseFacts changed = factsOf(db.path());

    // A backup cut off in the middle.
    QFile full(backup.backupName);
    ASSERT_TRUE(full.open(QIODevice::ReadOnly));
    const QByteArray half = full.read(full.size() / 2);
    full.close();
    const QString broken = file(QStringLiteral("broken.fbk"));
    QFile out(broken);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(half);
    out.close();

    BackupRestoreIB work(location, env, &progress);
    dialogs.clear();
    EXPECT_FALSE(RunCommand([&] { (void)work.restore(db.path(), broken); }));
    EXPECT_FALSE(work.RestoreSucceeded);
    ASSERT_EQ(dialogs.asked().size(), 1);
    EXPECT_TRUE(dialogs.asked().at(0).text.startsWith(
        QLatin1String("An error has occurred in restoring database. The error message was\n")))
        << askedTexts()[0].toStdString();
    EXPECT_TRUE(progress.log.contains(QStringLiteral("The database has not been changed.")));
    EXPECT_EQ(factsOf(db.path()), changed);
    EXPECT_EQ(validationReport(db.path()), QStringList());
    EXPECT_TRUE(partials().isEmpty()) << partials().join(' ').toStdString();
}

TEST_F(BackupTest, AFailedBackupLeavesNoFileAndKeepsTheLastBackup)
{
    const BackupLocation location = localLocation(db.path());
    ASSERT_TRUE(BackupDatabaseAutomatic(location, env, false, false, &progress).succeeded);
    const QString fbk = file(QStringLiteral("pennant.fbk"));
    QFile f(fbk);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray good = f.readAll();
    f.close();

    BackupLocation missing = localLocation(file(QStringLiteral("missing.fdb")));
    dialogs.clear();
    BackupDatabaseResult failed;
    EXPECT_FALSE(RunCommand([&] { failed = BackupDatabaseAutomatic(missing, env, true, false, &progress); }));
    EXPECT_FALSE(failed.succeeded);
    EXPECT_FALSE(LastBackup().succeeded);
    ASSERT_EQ(dialogs.asked().size(), 1);
    EXPECT_TRUE(dialogs.asked().at(0).text.startsWith(
        QLatin1String("An error has occurred in backing up the database. The error message was\n")));
    EXPECT_TRUE(dialogs.asked().at(0).text.contains(QLatin1String("missing.fdb")));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), good);
    EXPECT_TRUE(partials().isEmpty());
}

TEST_F(BackupTest, CancelledBackupAndRestoreLeaveNothingBehind)
{
    const BackupLocation location = localLocation(db.path());
    progress.cancelAfterLines = 3;
    EXPECT_FALSE(BackupDatabaseAutomatic(location, env, true, false, &progress).succeeded);
    EXPECT_TRUE(progress.log.contains(QStringLiteral("Backup cancelled")));
    EXPECT_TRUE(dialogs.asked().isEmpty()) << askedTexts().join('\n').toStdString();
    EXPECT_FALSE(QFileInfo::exists(file(QStringLiteral("pennant.fbk"))));
    EXPECT_TRUE(partials().isEmpty());

    progress.cancelAfterLines = -1;
    const BackupDatabaseResult backup = BackupDatabaseAutomatic(location, env, false, false, &progress);
    ASSERT_TRUE(backup.succeeded);
    addMatches(db.path(), 10, 400001);
    const DatabaseFacts changed = factsOf(db.path());
    progress.log.clear();
    progress.cancelAfterLines = 20; // past the pre-restore copy's lines, inside the engine's output
    BackupRestoreIB work(location, env, &progress);
    work.Quiet = true;
    EXPECT_FALSE(work.restore(db.path(), backup.backupName));
    EXPECT_TRUE(progress.log.contains(QStringLiteral("Restore cancelled; the database has not been changed.")));
    EXPECT_EQ(factsOf(db.path()), changed);
    EXPECT_EQ(validationReport(db.path()), QStringList());
    EXPECT_TRUE(partials().isEmpty());
}

TEST_F(BackupTest, TheZipGoesIntoTheBackupFolder)
{
    const BackupLocation location = localLocation(db.path());
    const QString fbk = file(QStringLiteral("pennant.fbk"));
    struct Case
    {
        const char *name;
        QString zipFile;
        QString target;
        QString expectedZip;
    };
    test::TempDir other;
    const Case cases[] = {
        {"made elsewhere, moved", file(QStringLiteral("made.zip")), other.path(), other.filePath(QStringLiteral("made.zip"))},
        {"named after the backup, same folder", QString(), folder(), file(QStringLiteral("pennant.zip"))},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        dialogs.clear();
        BackupRestoreIB work(location, env, &progress);
        QString zip = c.zipFile;
        ASSERT_TRUE(work.runBackup(db.path(), fbk, zip, true, c.target));
        EXPECT_EQ(zip, c.expectedZip);
        EXPECT_TRUE(QFileInfo(c.expectedZip).isFile());
        if (!c.zipFile.isEmpty()) {
            EXPECT_FALSE(QFileInfo::exists(c.zipFile));
        }
        ASSERT_EQ(dialogs.asked().size(), 1);
        EXPECT_TRUE(dialogs.asked().at(0).text.endsWith(
            QStringLiteral(" and a zipped version has been saved as %1").arg(c.expectedZip)))
            << dialogs.asked().at(0).text.toStdString();
        EXPECT_EQ(LastBackup().fileName, fbk);
    }
}

TEST_F(BackupTest, ValidationReportsHealthAndDamage)
{
    BackupRestoreIB work(localLocation(db.path()), env, &progress);
    EXPECT_TRUE(work.validateButton(db.path()));
    EXPECT_TRUE(work.validationCompleted());
    EXPECT_TRUE(work.lastVerifyDate().isValid());
    EXPECT_EQ(askedTexts(), QStringList{QStringLiteral("Validation seems to indicate that your database is healthy.")});
    EXPECT_EQ(progress.log.first(), QStringLiteral("Validation is starting,please wait...."));
    EXPECT_EQ(progress.log.last(), QStringLiteral("Validation is complete"));

    // Scribble over a data page of the match table.
    QFile f(db.path());
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    const QByteArray all = f.readAll();
    const qsizetype at = all.indexOf("Ground 17 Court 1");
    ASSERT_GT(at, 0);
    const qsizetype pageSize = 8192;
    f.seek(at - at % pageSize + 64);
    f.write(QByteArray(400, '\xA5'));
    f.close();
    dialogs.clear();
    EXPECT_FALSE(work.validateButton(db.path()));
    ASSERT_EQ(dialogs.asked().size(), 1);
    EXPECT_EQ(dialogs.asked().at(0).icon, Icon::Warning);
    EXPECT_TRUE(dialogs.asked().at(0).text.startsWith(
        QLatin1String("There appears to have been errors in validating your database.")));
}

// The validation's output is judged by the engine's counts: its summary's
// heading ("Summary of validation errors") and its warnings are no errors;
// a count above 0, a relation's "N ERRORS found" and any other line that
// reports an error are.
TEST(ValidationOutput, IsJudgedByTheEnginesErrorCounts)
{
    const QString heading = QStringLiteral("Summary of validation errors");
    const struct Case {
        const char *what;
        QStringList lines;
        bool healthy;
        int errors, warnings;
    } cases[] = {
        {"no output (a sound database)", {}, true, 0, 0},
        {"page warnings only", {heading, QStringLiteral("Number of database page warnings : 20")}, true, 0, 20},
        {"the engine's tabs and zero error counts",
         {heading, QStringLiteral("\tNumber of record level errors\t: 0"),
          QStringLiteral("\tNumber of database page warnings\t: 20"), QStringLiteral("\tNumber of index page errors\t: 0")},
         true, 0, 20},
        {"warnings found on a relation",
         {QStringLiteral("Warning: Page 212 is an orphan"), QStringLiteral("Relation 130 (BK_MATCHES) : 2 WARNINGS found"),
          heading, QStringLiteral("Number of record level warnings : 2")},
         true, 0, 2},
        {"error counts", {heading, QStringLiteral("Number of record level errors : 3"),
                          QStringLiteral("Number of data page errors : 1"), QStringLiteral("Number of database page warnings : 4")},
         false, 4, 4},
        {"a relation's errors with the summary",
         {QStringLiteral("Error: Data page 167 (sequence 0) is confused"), QStringLiteral("Relation 130 (BK_MATCHES) : 1 ERRORS found"),
          heading, QStringLiteral("Number of data page errors : 1")},
         false, 1, 0},
        {"an error without counts", {QStringLiteral("Database file error while reading page 12")}, false, 1, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const ValidationFindings f = ReadValidationOutput(c.lines);
        EXPECT_EQ(f.healthy(), c.healthy) << f.errorLines.join('|').toStdString();
        EXPECT_EQ(f.errors, c.errors);
        EXPECT_EQ(f.warnings, c.warnings);
        const QString text = ValidationClosingText(f);
        if (c.healthy) {
            EXPECT_TRUE(text.startsWith(QLatin1String("Validation seems to indicate that your database is healthy.")));
            // What was found is said.
            if (c.warnings > 0)
                EXPECT_TRUE(text.contains(QLatin1String("warnings : "))) << text.toStdString();
            else
                EXPECT_EQ(text, QStringLiteral("Validation seems to indicate that your database is healthy."));
        } else {
            EXPECT_TRUE(text.startsWith(QLatin1String("There appears to have been errors in validating your database.")));
            for (const QString &line : f.errorLines)
                EXPECT_TRUE(text.contains(line)) << text.toStdString();
        }
    }
}

// Marks pages the database file holds but does not use as used in its page
// inventory, which the engine's validation then reports as orphan pages:
// "database page warnings", as pages a killed run took and never linked.
// False when the inventory has no such pages.
bool leaveOrphanPages(const QString &database, int count)
{
    QFile f(database);
    if (!f.open(QIODevice::ReadWrite))
        return false;
    QByteArray file = f.readAll();
    auto ulong = [&](qsizetype at) { return qFromLittleEndian<quint32>(file.constData() + at); };
    const int pageSize = qFromLittleEndian<quint16>(file.constData() + 16); // the header page's page size
    const qsizetype pip = pageSize;                                          // the first page inventory page
    const qsizetype bits = pip + 28;                                         // after its header, min, extent and used
    const quint32 capacity = quint32(pageSize - 28) * 8;
    auto isFree = [&](quint32 page) { return (file[bits + page / 8] >> (page % 8)) & 1; };
    // The first run of free pages, from the lowest free page on.
    quint32 first = ulong(pip + 16);
    for (quint32 run = 0; first + run < capacity && run < quint32(count);)
        run = isFree(first + run) ? run + 1 : (first += run + 1, 0);
    if (first + quint32(count) > capacity)
        return false;
    // Pages past the file's end are written empty, as the engine leaves the pages it took.
    if (file.size() < qsizetype(first + quint32(count)) * pageSize)
        file.append(QByteArray(qsizetype(first + quint32(count)) * pageSize - file.size(), '\0'));
    for (quint32 page = first; page < first + quint32(count); ++page)
        file[bits + page / 8] = char(file[bits + page / 8] & ~(1 << (page % 8)));
    const quint32 next = first + quint32(count);
    qToLittleEndian<quint32>(next, file.data() + pip + 16);           // the lowest free page
    qToLittleEndian<quint32>((next + 7) / 8 * 8, file.data() + pip + 20); // the lowest free extent
    qToLittleEndian<quint32>(next, file.data() + pip + 24);           // the pages used from this inventory page
    f.seek(0);
    return f.write(file) == file.size();
}

// A sound database with pages marked used that nothing uses (no errors, page
// warnings only; the engine's validation counts them as database or
// inventory page warnings): Check/Repair
// says it is healthy and names the warnings, for the window's default pair
// (Validate DB and Validate Full), Validate Full alone and Mend DB alone.
TEST_F(BackupTest, PageWarningsAloneAreAHealthyDatabase)
{
    // The engine's summary comes with its counts, also when the validation
    // ends before its start has been answered.
    const struct Case {
        const char *what;
        ValidationChoices choices;
    } cases[] = {
        {"Validate DB and Validate Full", ValidationChoices{}},
        {"Validate Full alone", [] { ValidationChoices c; c.validateDb = false; return c; }()},
        {"Mend DB alone", [] { ValidationChoices c; c.validateDb = c.validateFull = false; c.mendDb = true; return c; }()},
    };
    const QString pristine = file(QStringLiteral("pristine.fdb"));
    ASSERT_TRUE(QFile::copy(db.path(), pristine));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        QFile::remove(db.path());
        ASSERT_TRUE(QFile::copy(pristine, db.path()));
        QFile::setPermissions(db.path(), QFile::ReadOwner | QFile::WriteOwner);
        if (!leaveOrphanPages(db.path(), 20))
            GTEST_SKIP() << "the database file has no unused pages to mark";
        dialogs.clear();
        progress.log.clear();
        BackupRestoreIB work(localLocation(db.path()), env, &progress);
        EXPECT_TRUE(work.validateButton(db.path(), c.choices)) << progress.log.join('\n').toStdString();
        const ValidationFindings &found = work.validationFindings();
        EXPECT_EQ(found.errors, 0);
        EXPECT_GT(found.warnings, 0) << progress.log.join('\n').toStdString();
        EXPECT_TRUE(progress.log.join('\n').contains(QLatin1String("Summary of validation errors")))
            << progress.log.join('\n').toStdString();
        ASSERT_EQ(dialogs.asked().size(), 1);
        EXPECT_EQ(dialogs.asked().at(0).icon, Icon::Information);
        EXPECT_TRUE(dialogs.asked().at(0).text.startsWith(
            QLatin1String("Validation seems to indicate that your database is healthy.")));
        EXPECT_TRUE(dialogs.asked().at(0).text.contains(QRegularExpression(QStringLiteral("Number of .* warnings : [1-9]"))))
            << dialogs.asked().at(0).text.toStdString();
    }
}

// The program's own database, made from schema/: its tables include
// UPGRADEERRORS with the index UPGRADEERRORS_LINE, and the engine's online
// validation names every table and index it checks ("Relation 263
// (UPGRADEERRORS) is ok"). A name is never a finding: with page warnings
// alone Check/Repair says the database is healthy and names the warnings
// (the window's default pair, Validate Full alone and Mend DB alone); a
// damaged data page is an error, and the engine's line for it is shown.
TEST_F(BackupTest, CheckRepairOfTheProgramsOwnDatabaseJudgesByTheEnginesCounts)
{
    test::TestDatabase own(test::TestDatabase::Kind::Template);
    const QString pristine = file(QStringLiteral("own-pristine.fdb"));
    ASSERT_TRUE(QFile::copy(own.path(), pristine));
    const struct Case {
        const char *what;
        ValidationChoices choices;
    } cases[] = {
        {"Validate DB and Validate Full", ValidationChoices{}},
        {"Validate Full alone", [] { ValidationChoices c; c.validateDb = false; return c; }()},
        {"Mend DB alone", [] { ValidationChoices c; c.validateDb = c.validateFull = false; c.mendDb = true; return c; }()},
    };
    auto freshCopy = [&] {
        QFile::remove(own.path());
        EXPECT_TRUE(QFile::copy(pristine, own.path()));
        QFile::setPermissions(own.path(), QFile::ReadOwner | QFile::WriteOwner);
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        freshCopy();
        ASSERT_TRUE(leaveOrphanPages(own.path(), 2));
        dialogs.clear();
        progress.log.clear();
        BackupRestoreIB work(localLocation(own.path()), env, &progress);
        EXPECT_TRUE(work.validateButton(own.path(), c.choices)) << progress.log.join('\n').toStdString();
        EXPECT_EQ(work.validationFindings().errors, 0);
        EXPECT_GT(work.validationFindings().warnings, 0) << progress.log.join('\n').toStdString();
        EXPECT_TRUE(work.lastVerifyDate().isValid());
        ASSERT_EQ(dialogs.asked().size(), 1);
        const QString text = dialogs.asked().at(0).text;
        EXPECT_EQ(dialogs.asked().at(0).icon, Icon::Information);
        EXPECT_TRUE(text.startsWith(QLatin1String("Validation seems to indicate that your database is healthy.")))
            << text.toStdString();
        EXPECT_TRUE(text.contains(QRegularExpression(QStringLiteral("Number of .* page warnings : [1-9]"))))
            << text.toStdString();
        EXPECT_FALSE(text.contains(QLatin1String("UPGRADEERRORS"), Qt::CaseInsensitive)) << text.toStdString();
    }

    // A data page of a catalogue table scribbled over: an error, named.
    freshCopy();
    {
        QFile f(own.path());
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        const QByteArray all = f.readAll();
        const int pageSize = qFromLittleEndian<quint16>(all.constData() + 16);
        const qsizetype at = all.indexOf(QByteArrayLiteral("Liechtenstein"));
        ASSERT_GT(at, 0);
        f.seek(at - at % pageSize + 64);
        f.write(QByteArray(400, '\xA5'));
    }
    dialogs.clear();
    progress.log.clear();
    BackupRestoreIB work(localLocation(own.path()), env, &progress);
    EXPECT_FALSE(work.validateButton(own.path()));
    EXPECT_GT(work.validationFindings().errors, 0);
    ASSERT_EQ(dialogs.asked().size(), 1);
    const QString text = dialogs.asked().at(0).text;
    EXPECT_EQ(dialogs.asked().at(0).icon, Icon::Warning);
    EXPECT_TRUE(text.startsWith(QLatin1String("There appears to have been errors in validating your database.")));
    EXPECT_TRUE(text.contains(QRegularExpression(QStringLiteral("Number of .* errors : [1-9]")))) << text.toStdString();
    EXPECT_FALSE(text.contains(QLatin1String("UPGRADEERRORS"), Qt::CaseInsensitive)) << text.toStdString();
}

// A sweep or the list of transactions in limbo alone validates nothing: on
// a damaged database the closing message says what ran and nothing of the
// database's health, and no check date is recorded.
TEST_F(BackupTest, ASweepOrTheLimboListAloneIsNoCheck)
{
    QFile f(db.path());
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    const QByteArray all = f.readAll();
    const qsizetype at = all.indexOf("Ground 17 Court 1");
    ASSERT_GT(at, 0);
    f.seek(at - at % 8192 + 64);
    f.write(QByteArray(400, '\xA5'));
    f.close();
    auto only = [](bool ValidationChoices::*box) {
        ValidationChoices c;
        c.validateDb = c.validateFull = false;
        c.*box = true;
        return c;
    };
    const struct Case {
        const char *what;
        ValidationChoices choices;
        const char *said;
    } cases[] = {
        {"Sweep DB alone", only(&ValidationChoices::sweepDb), "The sweep has been completed."},
        {"Limbo Transactions alone", only(&ValidationChoices::limboTransactions),
         "The list of transactions in limbo has been asked for."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        dialogs.clear();
        BackupRestoreIB work(localLocation(db.path()), env, &progress);
        (void)work.validateButton(db.path(), c.choices);
        EXPECT_TRUE(work.validationCompleted());
        EXPECT_FALSE(work.validationFindings().validated);
        EXPECT_FALSE(work.lastVerifyDate().isValid());
        ASSERT_EQ(dialogs.asked().size(), 1);
        const QString text = dialogs.asked().at(0).text;
        EXPECT_TRUE(text.startsWith(QLatin1String(c.said))) << text.toStdString();
        EXPECT_TRUE(text.contains(QLatin1String("The database was not validated"))) << text.toStdString();
        EXPECT_FALSE(text.contains(QLatin1String("healthy"))) << text.toStdString();
    }
    // The same database validated: the damage is found and the date recorded.
    dialogs.clear();
    BackupRestoreIB work(localLocation(db.path()), env, &progress);
    EXPECT_FALSE(work.validateButton(db.path()));
    EXPECT_TRUE(work.lastVerifyDate().isValid());
}

// Check/Repair with the validation settings shown: the engine refuses some
// of the switches together, and every choice runs as steps it accepts. On a
// database that a transaction left garbage in (rolled back without its undo
// log), a choice with "Sweep DB" sweeps: the oldest interesting transaction
// moves past the one that left it; without it that transaction stays.
TEST_F(BackupTest, EveryChoiceOfValidationSwitchesRunsAndASweepAmongThemSweeps)
{
    auto oldestInteresting = [&] {
        db::ConnectionParams params{db.path(), QStringLiteral("SYSDBA"), {}, {}, 15};
        params.noGarbageCollection = true;  // looking starts no sweep
        Connection c;
        c.open(params);
        return test::scalar(c, QStringLiteral("select MON$OLDEST_TRANSACTION from MON$DATABASE")).toLongLong();
    };
    auto choices = [](std::initializer_list<bool ValidationChoices::*> ticked) {
        ValidationChoices c;
        c.validateDb = c.validateFull = false;
        for (bool ValidationChoices::*box : ticked)
            c.*box = true;
        return c;
    };
    using V = ValidationChoices;
    const struct Case {
        const char *what;
        ValidationChoices choices;
        bool sweeps;
    } cases[] = {
        {"Sweep DB alone", choices({&V::sweepDb}), true},
        {"Sweep DB with Validate DB and Validate Full", choices({&V::sweepDb, &V::validateDb, &V::validateFull}), true},
        {"Sweep DB with Mend DB, Ignore Checksum and Kill Shadows",
         choices({&V::sweepDb, &V::mendDb, &V::ignoreChecksum, &V::killShadows}), true},
        {"Sweep DB with Limbo Transactions and Check DB", choices({&V::sweepDb, &V::limboTransactions, &V::checkDb}), true},
        {"every box", choices({&V::limboTransactions, &V::checkDb, &V::ignoreChecksum, &V::killShadows, &V::mendDb,
                               &V::sweepDb, &V::validateDb, &V::validateFull}),
         true},
        {"Validate DB and Validate Full (as the window opens)", ValidationChoices{}, false},
        {"Validate DB with Mend DB and Limbo Transactions", choices({&V::validateDb, &V::mendDb, &V::limboTransactions}), false},
        {"Validate Full alone", choices({&V::validateFull}), false},
    };
    int next = 1;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        {
            Connection conn;
            conn.open({db.path(), QStringLiteral("SYSDBA"), {}, {}, 15});
            test::leaveADeadTransaction(conn, QStringLiteral("update BK_MATCHES set VENUE = 'Swept %1' where MATCH_ID <= 200").arg(next++));
        }
        const qint64 before = oldestInteresting();
        dialogs.clear();
        progress.log.clear();
        BackupRestoreIB work(localLocation(db.path()), env, &progress);
        EXPECT_TRUE(work.runValidation(db.path(), c.choices)) << progress.log.join('\n').toStdString();
        EXPECT_TRUE(work.validationCompleted());
        EXPECT_EQ(askedTexts(), QStringList());
        if (c.sweeps)
            EXPECT_GT(oldestInteresting(), before);
        else
            EXPECT_EQ(oldestInteresting(), before);
    }
}

TEST_F(BackupTest, ASynchronisedDatabaseIsAskedAboutUnlessQuiet)
{
    {
        Connection c;
        c.open({db.path(), QStringLiteral("SYSDBA"), {}, {}, 15});
        execAll(c, {QStringLiteral("update IDCTRL set FIRSTSYNCCODE = 'OLD-CODE'")});
    }
    const BackupLocation location = localLocation(db.path());
    const BackupDatabaseResult backup = BackupDatabaseAutomatic(location, env, false, false, &progress);
    ASSERT_TRUE(backup.succeeded);
    {
        Connection c;
        c.open({db.path(), QStringLiteral("SYSDBA"), {}, {}, 15});
        execAll(c, {QStringLiteral("update IDCTRL set FIRSTSYNCCODE = 'NEW-CODE'")});
    }
    addMatches(db.path(), 10, 500001);

    BackupRestoreIB work(location, env, &progress);
    dialogs.clear();
    dialogs.answer(Button::No, QStringLiteral("has been synchronised with the online membership database"));
    EXPECT_FALSE(work.restore(db.path(), backup.backupName));
    EXPECT_EQ(rowCount(db.path(), QStringLiteral("BK_MATCHES")), 5010);
    EXPECT_FALSE(QFileInfo::exists(file(QStringLiteral("test.BAK"))));

    dialogs.answer(Button::Yes, QStringLiteral("has been synchronised"));
    EXPECT_TRUE(work.restore(db.path(), backup.backupName, true));
    EXPECT_EQ(dialogs.pending(), 0);
    EXPECT_EQ(rowCount(db.path(), QStringLiteral("BK_MATCHES")), 5000);
    Connection c;
    c.open({db.path(), QStringLiteral("SYSDBA"), {}, {}, 15});
    Transaction tr(c);
    Query q(tr, QStringLiteral("select FIRSTSYNCCODE from IDCTRL"));
    q.open();
    EXPECT_EQ(q.asString(0), QStringLiteral("NEW-CODE")); // kept from the database replaced
    tr.commit();
    c.close();

    work.Quiet = true;
    dialogs.clear();
    EXPECT_TRUE(work.restore(db.path(), backup.backupName));
    EXPECT_TRUE(dialogs.asked().isEmpty());
}

TEST_F(BackupTest, RefusalsBeforeAnythingChanges)
{
    BackupLocation location = localLocation(db.path());
    env.isMappedNetworkDrive = [](const QString &path) { return path.startsWith(QLatin1String("/mnt/share")); };
    BackupRestoreIB work(location, env, &progress);
    try {
        work.backupButton(db.path(), QStringLiteral("/mnt/share/pennant.fbk"));
        ADD_FAILURE() << "no refusal";
    } catch (const EPYCException &e) {
        EXPECT_EQ(e.message(), QStringLiteral("A file may not be backed up to a network location, please select a "
                                              "local drive before attempting to backup."));
    }
    try {
        work.restore(db.path(), QStringLiteral("/mnt/share/pennant.fbk"));
        ADD_FAILURE() << "no refusal";
    } catch (const EPYCException &e) {
        EXPECT_EQ(e.message(), QStringLiteral("A file may not be restored from a network location, please move the "
                                              "file to a local drive before attempting to restore."));
    }
    try {
        (void)work.restore(db.path(), file(QStringLiteral("nowhere.fbk")));
        ADD_FAILURE() << "no refusal";
    } catch (const EPYCException &e) {
        EXPECT_EQ(e.message(), QStringLiteral("The specified backup file cannot be found, please select a different "
                                              "backup file to restore."));
    }
    EXPECT_TRUE(dialogs.asked().isEmpty()) << askedTexts().join('\n').toStdString();
    EXPECT_EQ(filesIn(folder()), QStringList{QStringLiteral("test.fdb")});
}

TEST_F(BackupTest, CompactRebuildsTheDatabaseAndSaysWhenItCouldNot)
{
    {
        Connection c;
        c.open({db.path(), QStringLiteral("SYSDBA"), {}, {}, 15});
        execAll(c, {QStringLiteral("delete from BK_MATCHES where MATCH_ID > 1000")});
    }
    const DatabaseFacts before = factsOf(db.path());
    const BackupLocation location = localLocation(db.path());
    const CompactResult done = CompactDatabase(location, env, &progress);
    ASSERT_TRUE(done.succeeded) << askedTexts().join('\n').toStdString();
    EXPECT_GT(done.sizeBeforeMB, 0);
    EXPECT_GT(done.sizeAfterMB, 0);
    EXPECT_TRUE(CompactMessage(done).startsWith(QStringLiteral("Database compacted successfully.\nFile size before :")));
    EXPECT_EQ(factsOf(db.path()), before);
    EXPECT_EQ(validationReport(db.path()), QStringList());

    // The database in use: the backup is made, the restore refused, and the compact says so.
    Connection user;
    user.open({db.path(), QStringLiteral("SYSDBA"), {}, {}, 15});
    dialogs.clear();
    const CompactResult refused = CompactDatabase(location, env, &progress);
    EXPECT_FALSE(refused.succeeded);
    EXPECT_FALSE(refused.backupFailed);
    // The refusal of the restore comes back for the window to show before
    // its closing text; nothing was shown on the way.
    EXPECT_TRUE(dialogs.asked().isEmpty()) << askedTexts().join('\n').toStdString();
    ASSERT_TRUE(refused.failure);
    EXPECT_FALSE(RunCommand([&] { std::rethrow_exception(refused.failure); }));
    ASSERT_EQ(dialogs.asked().size(), 1);
    EXPECT_TRUE(dialogs.asked().at(0).text.startsWith(QLatin1String("An error has occurred in restoring database.")))
        << askedTexts()[0].toStdString();
    EXPECT_TRUE(dialogs.asked().at(0).text.contains(QLatin1String("is in use"))) << askedTexts()[0].toStdString();
    EXPECT_EQ(CompactMessage(refused), QStringLiteral("The database was not compacted: the restore of its backup did "
                                                      "not succeed. The database has not been changed."));
    user.close();
    EXPECT_EQ(factsOf(db.path()), before);

    const CompactResult sizes{true, false, false, 12.5, 3.25};
    EXPECT_EQ(CompactMessage(sizes), QStringLiteral("Database compacted successfully.\nFile size before :   12.50 MB\n"
                                                    "File size after :    3.25 MB"));
    EXPECT_EQ(CompactMessage({true, false, false, 0, 3.25}), QStringLiteral("Database compacted successfully."));
}

// A refusal met by a step of the compact (the backup on a network drive,
// which the restore will not read) comes back for the window to show, as a
// failure does; the database stays as it was.
TEST_F(BackupTest, CompactHandsARefusalOfItsRestoreBackToTheWindow)
{
    const DatabaseFacts before = factsOf(db.path());
    env.isMappedNetworkDrive = [](const QString &path) { return path.endsWith(QLatin1String(".fbk")); };
    CompactResult refused;
    EXPECT_NO_THROW(refused = CompactDatabase(localLocation(db.path()), env, &progress));
    EXPECT_FALSE(refused.succeeded);
    EXPECT_FALSE(refused.backupFailed);
    EXPECT_TRUE(dialogs.asked().isEmpty()) << askedTexts().join('\n').toStdString();
    ASSERT_TRUE(refused.failure);
    EXPECT_FALSE(RunCommand([&] { std::rethrow_exception(refused.failure); }));
    EXPECT_EQ(askedTexts(), QStringList{QStringLiteral("A file may not be restored from a network location, please "
                                                       "move the file to a local drive before attempting to restore.")});
    EXPECT_EQ(factsOf(db.path()), before);
}

// A backup whose zip cannot be copied into the backup folder is made all the
// same: the zip stays where it was made, and the words that say so are kept
// for the window (nothing is shown on the way but the completion).
TEST_F(BackupTest, AZipThatCannotBeMovedLeavesTheBackupMadeAndSaysWhere)
{
    const QString backup = file(QStringLiteral("pennant.fbk"));
    const QString notThere = file(QStringLiteral("no such folder"));
    BackupRestoreIB work(localLocation(db.path()), env, &progress);
    QString zip;
    ASSERT_TRUE(work.runBackup(db.path(), backup, zip, true, notThere));
    EXPECT_EQ(zip, file(QStringLiteral("pennant.zip")));
    EXPECT_TRUE(QFileInfo(zip).isFile());
    EXPECT_TRUE(LastBackup().succeeded);
    EXPECT_EQ(askedTexts(), QStringList{QStringLiteral("Backup of database %1 has been completed to backup file %2")
                                            .arg(db.path(), backup)});
    // ... and why: the folder is not there.
    EXPECT_EQ(work.zipNotMoved(), QStringLiteral("There was an error in copying the zipped backup file to the backup "
                                                 "folder %1 ,however a backup file is located at %2. The folder %1 "
                                                 "does not exist, so the zip file pennant.zip cannot be written there.")
                                      .arg(notThere, zip));
    // The next backup that goes where it belongs says nothing of it.
    QString second;
    ASSERT_TRUE(work.runBackup(db.path(), backup, second, false, folder()));
    EXPECT_TRUE(work.zipNotMoved().isEmpty());
}

TEST_F(BackupTest, SupportCopyWithoutPhotosLeavesTheDatabaseAlone)
{
    const DatabaseFacts before = factsOf(db.path());
    const BackupLocation location = localLocation(db.path());
    SupportEmailOptions options;
    options.removePhotos = true;
    SupportPackage package;
    int editorCalls = 0;
    ASSERT_TRUE(ZipAndEmail(location, env, options, [&](const SupportPackage &p) {
        ++editorCalls;
        package = p;
    }, &progress));
    EXPECT_EQ(editorCalls, 1);
    EXPECT_EQ(factsOf(db.path()), before); // the photos never left the database
    EXPECT_EQ(package.subject, QStringLiteral("Northern Hockey Association - Pennantry Data"));
    EXPECT_EQ(package.infoFile, file(QStringLiteral("Info.txt")));
    QFile info(package.infoFile);
    ASSERT_TRUE(info.open(QIODevice::ReadOnly));
    EXPECT_TRUE(info.readLine().startsWith("Pennantry Version :"));

    archive::ZipReader zip;
    archive::ZipError error;
    ASSERT_TRUE(zip.open(package.zipName, &error)) << package.zipName.toStdString();
    ASSERT_EQ(zip.entries().size(), 1);
    EXPECT_EQ(zip.entries().first().name, QStringLiteral("pennant(without photos).fbk"));
    const QDate today = QDate::currentDate();
    EXPECT_EQ(FileNameOf(package.zipName),
              QStringLiteral("PYC-%1-%2-%3-1(North Club).zip").arg(today.day()).arg(today.month()).arg(today.year()));

    // The backup files are gone once zipped; the full backup's zip is the
    // backup on record.
    EXPECT_TRUE(QDir(folder()).entryList({QStringLiteral("*.fbk")}).isEmpty()) << filesIn(folder()).join(' ').toStdString();
    EXPECT_TRUE(LastBackup().succeeded);
    EXPECT_EQ(LastBackup().fileName,
              file(QStringLiteral("PYC-%1-%2-%3(North Club).zip").arg(today.day()).arg(today.month()).arg(today.year())));

    // The zips restore (as the restore window takes them, zipped).
    const QString copy = file(QStringLiteral("without-photos.fdb"));
    BackupRestoreIB work(localLocation(copy), env);
    work.Quiet = true;
    ASSERT_TRUE(work.restore(copy, package.zipName));
    EXPECT_EQ(rowCount(copy, QStringLiteral("PLAYERPHOTO")), 0);
    EXPECT_EQ(rowCount(copy, QStringLiteral("BK_MATCHES")), 5000);
    EXPECT_EQ(rowCount(file(QStringLiteral("test.fdb")), QStringLiteral("PLAYERPHOTO")), 20);
    const QString full = file(QStringLiteral("full.fdb"));
    BackupRestoreIB fullWork(localLocation(full), env);
    fullWork.Quiet = true;
    ASSERT_TRUE(fullWork.restore(full, LastBackup().fileName));
    EXPECT_EQ(rowCount(full, QStringLiteral("PLAYERPHOTO")), 20);
    // The working copy is gone again, and so is what the restores unpacked.
    EXPECT_TRUE(QDir(folder()).entryList({QStringLiteral("pennant-support-copy*")}).isEmpty());
    EXPECT_TRUE(QDir(folder()).entryList({QStringLiteral("*.fbk")}).isEmpty()) << filesIn(folder()).join(' ').toStdString();
    EXPECT_TRUE(partials().isEmpty());

    // Without a support editor the package is handed back whole, and nothing is asked.
    dialogs.clear();
    options.removePhotos = false;
    SupportPackage handed;
    ASSERT_TRUE(ZipAndEmail(location, env, options, {}, &progress, &handed));
    EXPECT_TRUE(dialogs.asked().isEmpty());
    EXPECT_TRUE(QFileInfo::exists(handed.zipName)) << handed.zipName.toStdString();
    EXPECT_TRUE(QFileInfo::exists(handed.infoFile)) << handed.infoFile.toStdString();
    EXPECT_TRUE(QDir(folder()).entryList({QStringLiteral("*.fbk")}).isEmpty()) << filesIn(folder()).join(' ').toStdString();
}

// The message cancelled (the editor closed without sending), with and
// without the photos: no backup file is left beside the database or in the
// backup folder; the zips stay in the backup folder.
TEST_F(BackupTest, ZipAndEmailLeavesNoBackupFileWhenTheMessageIsCancelled)
{
    test::TempDir backups;
    env.backupFolder = backups.path();
    for (const bool removePhotos : {false, true}) {
        SCOPED_TRACE(removePhotos ? "without photos" : "with photos");
        SupportEmailOptions options;
        options.removePhotos = removePhotos;
        SupportPackage package;
        ASSERT_TRUE(ZipAndEmail(localLocation(db.path()), env, options, [&](const SupportPackage &p) { package = p; },
                                &progress));
        EXPECT_EQ(FolderOf(package.zipName), FolderOf(backups.filePath(QStringLiteral("x"))));
        EXPECT_TRUE(QFileInfo(package.zipName).isFile());
        EXPECT_EQ(filesIn(folder()), (QStringList{QStringLiteral("Info.txt"), QStringLiteral("test.fdb")}));
        EXPECT_TRUE(QDir(backups.path()).entryList({QStringLiteral("*.fbk"), QStringLiteral("*.partial"),
                                                    QStringLiteral("*.fdb")})
                        .isEmpty())
            << filesIn(backups.path()).join(' ').toStdString();
    }
}

// With a backup folder, a local location's backup is written there, not
// beside the database: a database on a full disk backs up into a folder
// with room. A backup folder without room is named in the refusal.
TEST_F(BackupTest, TheBackupIsWrittenInTheBackupFolder)
{
    test::TempDir backups;
    env.backupFolder = backups.path();
    const BackupDatabaseResult backup = BackupDatabaseAutomatic(localLocation(db.path()), env, false, false, &progress);
    ASSERT_TRUE(backup.succeeded) << askedTexts().join('\n').toStdString();
    EXPECT_EQ(backup.backupName, backups.filePath(QStringLiteral("pennant(North Club).fbk")));
    EXPECT_EQ(FolderOf(backup.zipName), FolderOf(backup.backupName));
    EXPECT_TRUE(QFileInfo(backup.backupName).isFile());
    EXPECT_EQ(filesIn(folder()), QStringList{QStringLiteral("test.fdb")});
    // A server location keeps its backup on the server's side, beside the database.
    BackupLocation server = localLocation(db.path());
    server.ConnectionType = 1;
    server.Server = QStringLiteral("club-server");
    EXPECT_EQ(BackupFileFor(server, env, false), file(QStringLiteral("pennant.fbk")));
}

// Two local locations share one backup folder: each backup there carries its
// location's name, the restore proposed for a location brings back its own
// data, and a backup made from the other location's database replaces it only
// when the person says so (the question names both databases).
TEST_F(BackupTest, TwoLocationsShareOneBackupFolderWithoutMixingTheirBackups)
{
    test::TempDir backups;
    env.backupFolder = backups.path();
    test::TestDatabase southDb;
    fillSampleDatabase(southDb.connection(), 7);
    southDb.connection().close();
    BackupLocation north = localLocation(db.path(), QStringLiteral("North Club"));
    BackupLocation south = localLocation(southDb.path(), QStringLiteral("South: Club"));

    // Backed up one after the other; each records the file written (as the
    // Data Manager does).
    for (BackupLocation *location : {&north, &south}) {
        const BackupDatabaseResult backup = BackupDatabaseAutomatic(*location, env, false, false, &progress);
        ASSERT_TRUE(backup.succeeded) << askedTexts().join('\n').toStdString();
        location->BackupFile = LastBackup().fileName;
    }
    EXPECT_EQ(north.BackupFile, backups.filePath(QStringLiteral("pennant(North Club).fbk")));
    EXPECT_EQ(south.BackupFile, backups.filePath(QStringLiteral("pennant(South Club).fbk")));
    EXPECT_EQ(BackupSourceDatabase(north.BackupFile), db.path());
    EXPECT_EQ(BackupSourceDatabase(south.BackupFile), southDb.path());

    // North changes after its backup; its proposed restore gives its own data back.
    addMatches(db.path(), 100, 100001);
    const QString proposed = ProposedRestoreFile(north, env);
    BackupRestoreIB work(north, env, &progress);
    dialogs.clear();
    ASSERT_TRUE(work.restore(north.Location, proposed)) << askedTexts().join('\n').toStdString();
    EXPECT_EQ(rowCount(db.path(), QStringLiteral("BK_MATCHES")), 5000);
    EXPECT_EQ(askedTexts(), QStringList{QStringLiteral("Restore of database %1 has been completed from backup file %2")
                                            .arg(db.path(), proposed)});

    // South's backup over North: asked, naming both; No leaves North as it was.
    const QString question = QStringLiteral("The backup file %1 was made from the database %2, not from the "
                                            "database %3 that it would replace.")
                                 .arg(south.BackupFile, southDb.path(), db.path());
    dialogs.clear();
    dialogs.answer(Button::No, question);
    EXPECT_FALSE(work.restore(north.Location, south.BackupFile));
    EXPECT_EQ(dialogs.pending(), 0);
    ASSERT_EQ(dialogs.asked().size(), 1);
    EXPECT_EQ(dialogs.asked().at(0).icon, Icon::Warning);
    EXPECT_EQ(rowCount(db.path(), QStringLiteral("BK_MATCHES")), 5000);
    // Yes: the person's choice is done.
    dialogs.answer(Button::Yes, question);
    EXPECT_TRUE(work.restore(north.Location, south.BackupFile));
    EXPECT_EQ(rowCount(db.path(), QStringLiteral("BK_MATCHES")), 7);
    EXPECT_EQ(rowCount(southDb.path(), QStringLiteral("BK_MATCHES")), 7);
}

// A copy of the backup file Backup at Copy whose header's database
// attribute is left out (Name unset) or holds Name.
void writeWithDatabaseAttribute(const QString &backup, const QString &copy, const std::optional<QByteArray> &name)
{
    QFile in(backup);
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    QByteArray bytes = in.readAll();
    qsizetype at = 1;
    while (at + 1 < bytes.size() && bytes.at(at) != 0 && bytes.at(at) != 7)
        at += 2 + static_cast<unsigned char>(bytes.at(at + 1));
    ASSERT_EQ(bytes.at(at), 7) << "the header names its database";
    const qsizetype length = static_cast<unsigned char>(bytes.at(at + 1));
    QByteArray replacement;
    if (name)
        replacement = QByteArray(1, '\x07') + char(name->size()) + *name;
    bytes.replace(at, 2 + length, replacement);
    QFile out(copy);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(out.write(bytes), bytes.size());
}

// A backup whose header does not say which database it was made from (its
// database attribute left out or empty) is restored over a location only
// when the person says so; No leaves the database and its folder as they
// were. A quiet restore (a new location's, the compact's) asks nothing.
TEST_F(BackupTest, ABackupThatNamesNoDatabaseIsAskedAbout)
{
    const BackupDatabaseResult made = BackupDatabaseAutomatic(localLocation(db.path()), env, false, false, &progress);
    ASSERT_TRUE(made.succeeded) << askedTexts().join('\n').toStdString();
    addMatches(db.path(), 10, 700001);
    struct Case
    {
        const char *name;
        std::optional<QByteArray> attribute;
    };
    const Case cases[] = {
        {"attribute left out", std::nullopt},
        {"attribute empty", QByteArray()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString nameless = file(QStringLiteral("nameless.fbk"));
        writeWithDatabaseAttribute(made.backupName, nameless, c.attribute);
        ASSERT_EQ(BackupSourceDatabase(nameless), QString());
        const QString question = QStringLiteral("The backup file %1 does not say which database it was made from, "
                                                "so it cannot be checked that it is a backup of the database %2 that "
                                                "it would replace.")
                                     .arg(nameless, db.path());
        const QStringList before = filesIn(folder());
        BackupRestoreIB work(localLocation(db.path()), env, &progress);
        dialogs.clear();
        dialogs.answer(Button::No, question);
        EXPECT_FALSE(work.restore(db.path(), nameless));
        EXPECT_EQ(dialogs.pending(), 0) << askedTexts().join('\n').toStdString();
        ASSERT_EQ(dialogs.asked().size(), 1) << askedTexts().join('\n').toStdString();
        EXPECT_EQ(dialogs.asked().at(0).icon, Icon::Warning);
        EXPECT_EQ(rowCount(db.path(), QStringLiteral("BK_MATCHES")), 5010);
        EXPECT_EQ(filesIn(folder()), before);

        // Yes: restored.
        dialogs.clear();
        dialogs.answer(Button::Yes, question);
        EXPECT_TRUE(work.restore(db.path(), nameless)) << askedTexts().join('\n').toStdString();
        EXPECT_EQ(dialogs.pending(), 0);
        EXPECT_EQ(rowCount(db.path(), QStringLiteral("BK_MATCHES")), 5000);
        addMatches(db.path(), 10, 700001);

        // Quiet: no question.
        BackupRestoreIB quiet(localLocation(db.path()), env, &progress);
        quiet.Quiet = true;
        dialogs.clear();
        EXPECT_TRUE(quiet.restore(db.path(), nameless)) << askedTexts().join('\n').toStdString();
        EXPECT_TRUE(dialogs.asked().isEmpty()) << askedTexts().join('\n').toStdString();
        addMatches(db.path(), 10, 700001);
        QFile::remove(nameless);
    }
}

// What a file that is no engine backup, or a cut-off one, gives: no database.
TEST(BackupSource, OnlyAnEngineBackupNamesItsDatabase)
{
    test::TempDir dir;
    const auto write = [&](const char *name, const QByteArray &bytes) {
        QFile f(dir.filePath(QString::fromLatin1(name)));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return f.fileName();
    };
    // The header: record 0, format 10, the database, the date, the end.
    const QByteArray header = QByteArray("\x00\x02\x04\x0a\x00\x00\x00", 7) + QByteArray("\x07\x0b") + "/d/club.fdb"
                              + QByteArray("\x01\x03") + "Mon" + QByteArray(1, '\0') + QByteArray("data");
    EXPECT_EQ(BackupSourceDatabase(write("whole.fbk", header)), QStringLiteral("/d/club.fdb"));
    EXPECT_EQ(BackupSourceDatabase(write("cut.fbk", header.left(12))), QString());
    EXPECT_EQ(BackupSourceDatabase(write("text.fbk", "a backup, honestly")), QString());
    EXPECT_EQ(BackupSourceDatabase(write("empty.fbk", {})), QString());
    EXPECT_EQ(BackupSourceDatabase(dir.filePath(QStringLiteral("missing.fbk"))), QString());

    EXPECT_TRUE(SameDatabaseFile(QStringLiteral("/d/x/../club.fdb"), QStringLiteral("/d/club.fdb")));
    EXPECT_TRUE(SameDatabaseFile(QStringLiteral("C:\\Data\\Club.FDB"), QStringLiteral("c:/data/club.fdb")));
    EXPECT_FALSE(SameDatabaseFile(QStringLiteral("/d/Club.fdb"), QStringLiteral("/d/club.fdb")));
    EXPECT_FALSE(SameDatabaseFile(QStringLiteral("/d/north/pennant.fdb"), QStringLiteral("/d/south/pennant.fdb")));
}

// A small disk of its own (a memory file system mounted on a temporary
// folder, read-only when asked; needs root), unmounted again when it goes.
struct SmallDisk
{
    test::TempDir dir;
    bool mounted = false;
    explicit SmallDisk(qint64 bytes, bool readOnly = false)
    {
        const QString options = (readOnly ? QStringLiteral("ro,") : QString()) + QStringLiteral("size=%1").arg(bytes);
        mounted = QProcess::execute(QStringLiteral("mount"), {QStringLiteral("-t"), QStringLiteral("tmpfs"),
                                                               QStringLiteral("-o"), options,
                                                               QStringLiteral("tmpfs"), dir.path()}) == 0;
    }
    ~SmallDisk()
    {
        if (mounted)
            QProcess::execute(QStringLiteral("umount"), {QStringLiteral("-l"), dir.path()});
    }
    QString path() const { return dir.path(); }
};

// Real full disks (small memory file systems), where this test may mount
// them (as root): the database on a disk with no room for its backup.
TEST_F(BackupTest, ABackupFolderWithoutRoomIsNamed)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "mounting a small file system needs root";
    const qint64 size = QFileInfo(db.path()).size();
    SmallDisk full(size + 64 * 1024); // the database and hardly more
    SmallDisk tiny(64 * 1024);
    if (!full.mounted || !tiny.mounted)
        GTEST_SKIP() << "no memory file system can be mounted here";
    const QString database = full.dir.filePath(QStringLiteral("club.fdb"));
    ASSERT_TRUE(QFile::copy(db.path(), database));

    // Beside the database (no backup folder): no room, and the folder is
    // named, in plain words (none of the engine's lines).
    env.backupFolder.clear();
    EXPECT_FALSE(RunCommand([&] { (void)BackupDatabaseAutomatic(localLocation(database), env, false, false, &progress); }));
    ASSERT_EQ(dialogs.asked().size(), 1);
    EXPECT_TRUE(dialogs.asked().at(0).text.startsWith(QLatin1String("The backup was not made. There is not enough free "
                                                                    "disk space in the folder ")))
        << dialogs.asked().at(0).text.toStdString();
    EXPECT_FALSE(dialogs.asked().at(0).text.contains(QLatin1Char('\n'))) << dialogs.asked().at(0).text.toStdString();
    EXPECT_TRUE(dialogs.asked().at(0).text.endsWith(QLatin1String("choose a backup folder on another disk.")))
        << dialogs.asked().at(0).text.toStdString();
    EXPECT_TRUE(dialogs.asked().at(0).text.contains(
        QStringLiteral("There is not enough free disk space in the folder %1").arg(QDir::toNativeSeparators(FolderOf(database)))))
        << dialogs.asked().at(0).text.toStdString();

    // A backup folder without room: named.
    dialogs.clear();
    env.backupFolder = tiny.dir.path();
    EXPECT_FALSE(RunCommand([&] { (void)BackupDatabaseAutomatic(localLocation(database), env, false, false, &progress); }));
    ASSERT_EQ(dialogs.asked().size(), 1);
    EXPECT_TRUE(dialogs.asked().at(0).text.contains(QStringLiteral("There is not enough free disk space in the folder %1")
                                                        .arg(QDir::toNativeSeparators(FolderOf(JoinPath(tiny.dir.path(), QStringLiteral("x")))))))
        << dialogs.asked().at(0).text.toStdString();

    // A backup folder with room: the backup is made there.
    dialogs.clear();
    test::TempDir backups;
    env.backupFolder = backups.path();
    const BackupDatabaseResult made = BackupDatabaseAutomatic(localLocation(database), env, false, false, &progress);
    EXPECT_TRUE(made.succeeded) << askedTexts().join('\n').toStdString();
    EXPECT_TRUE(QFileInfo(made.zipName).isFile());
    EXPECT_EQ(filesIn(full.dir.path()), QStringList{QStringLiteral("club.fdb")});
}

// Zip and Email without photos where the backups fill the backup folder's
// disk: the photo-free copy is restored on the database's disk (the engine
// ends the program when a write of a database file fails), and the
// photo-free backup is refused for room in plain words naming the folder.
// The program goes on; no backup file, half-written file or copy is left
// (the full backup's zip stays as the backup on record). A database whose
// own disk has no room for the copy is refused before the engine starts.
TEST_F(BackupTest, ZipAndEmailOnAFullDiskFailsInWordsAndLeavesNothing)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "mounting a small file system needs root";
    // The sizes of this database's full backup and its zip, made elsewhere.
    qint64 fullSize = 0, zipSize = 0;
    {
        test::TempDir trial;
        env.backupFolder = trial.path();
        const BackupDatabaseResult made = BackupDatabaseAutomatic(localLocation(db.path()), env, false, false, &progress);
        ASSERT_TRUE(made.succeeded) << askedTexts().join('\n').toStdString();
        fullSize = QFileInfo(made.backupName).size();
        zipSize = QFileInfo(made.zipName).size();
    }
    // Room for the full backup and its zip, and for half a backup more.
    SmallDisk backups(fullSize + zipSize + fullSize / 2);
    if (!backups.mounted)
        GTEST_SKIP() << "no memory file system can be mounted here";
    env.backupFolder = backups.path();
    SupportEmailOptions options;
    options.removePhotos = true;
    int editorCalls = 0;
    dialogs.clear();
    bool sent = true;
    const bool ran = RunCommand([&] {
        sent = ZipAndEmail(localLocation(db.path()), env, options, [&](const SupportPackage &) { ++editorCalls; },
                           &progress);
    });
    EXPECT_FALSE(ran && sent);
    EXPECT_EQ(editorCalls, 0);
    ASSERT_EQ(dialogs.asked().size(), 1);
    const QString text = dialogs.asked().at(0).text;
    EXPECT_TRUE(text.startsWith(QStringLiteral("The backup was not made. There is not enough free disk space in the "
                                               "folder %1")
                                    .arg(QDir::toNativeSeparators(FolderOf(backups.dir.filePath(QStringLiteral("x")))))))
        << text.toStdString();
    EXPECT_FALSE(text.contains(QLatin1Char('\n'))) << text.toStdString();
    EXPECT_TRUE(QDir(backups.path())
                    .entryList({QStringLiteral("*.fbk"), QStringLiteral("*.partial"), QStringLiteral("*.fdb")}, QDir::Files)
                    .isEmpty())
        << filesIn(backups.path()).join(' ').toStdString();
    EXPECT_EQ(filesIn(folder()), QStringList{QStringLiteral("test.fdb")});
    const QStringList zips = QDir(backups.path()).entryList({QStringLiteral("*.zip")}, QDir::Files);
    ASSERT_EQ(zips.size(), 1) << filesIn(backups.path()).join(' ').toStdString();
    EXPECT_TRUE(LastBackup().succeeded);
    EXPECT_EQ(LastBackup().fileName, backups.dir.filePath(zips.first()));

    // The database on a disk without room for the copy: refused before the
    // engine starts, naming the folder; the backup folder keeps no backup file.
    SmallDisk own(QFileInfo(db.path()).size() + 256 * 1024);
    ASSERT_TRUE(own.mounted);
    const QString database = own.dir.filePath(QStringLiteral("club.fdb"));
    ASSERT_TRUE(QFile::copy(db.path(), database));
    test::TempDir roomy;
    env.backupFolder = roomy.path();
    dialogs.clear();
    EXPECT_FALSE(RunCommand([&] {
        (void)ZipAndEmail(localLocation(database), env, options, [&](const SupportPackage &) { ++editorCalls; }, &progress);
    }));
    EXPECT_EQ(editorCalls, 0);
    ASSERT_EQ(dialogs.asked().size(), 1);
    EXPECT_TRUE(dialogs.asked().at(0).text.startsWith(
        QStringLiteral("The copy of the database without photos was not made. There is not enough free disk space in "
                       "the folder %1")
            .arg(QDir::toNativeSeparators(FolderOf(database)))))
        << dialogs.asked().at(0).text.toStdString();
    EXPECT_EQ(filesIn(own.path()), QStringList{QStringLiteral("club.fdb")});
    EXPECT_TRUE(QDir(roomy.path()).entryList({QStringLiteral("*.fbk"), QStringLiteral("*.partial")}, QDir::Files).isEmpty())
        << filesIn(roomy.path()).join(' ').toStdString();

    // A restore from that zip into the database on the small disk: the
    // backup cannot be taken out of the zip there, and the message says why.
    const QStringList zipped = QDir(roomy.path()).entryList({QStringLiteral("*.zip")}, QDir::Files);
    ASSERT_FALSE(zipped.isEmpty());
    dialogs.clear();
    BackupRestoreIB work(localLocation(database), env, &progress);
    work.Quiet = true;
    EXPECT_FALSE(RunCommand([&] { (void)work.restore(database, QDir(roomy.path()).filePath(zipped.first())); }));
    ASSERT_EQ(dialogs.asked().size(), 1);
    EXPECT_TRUE(dialogs.asked().at(0).text.startsWith(
        QLatin1String("The backup file has not been successfully extracted from the zip file.\nThe backup ")))
        << dialogs.asked().at(0).text.toStdString();
    EXPECT_EQ(filesIn(own.path()), QStringList{QStringLiteral("club.fdb")});
}

// Zip and Email where the backup folder's disk holds the backup but not its
// zip: the zip's failure is said in its own words, and the backup file the
// command wrote is taken away again.
TEST_F(BackupTest, ZipAndEmailWhoseZipFailsLeavesNoBackupFile)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "mounting a small file system needs root";
    qint64 fullSize = 0;
    {
        test::TempDir trial;
        env.backupFolder = trial.path();
        const BackupDatabaseResult made = BackupDatabaseAutomatic(localLocation(db.path()), env, false, false, &progress);
        ASSERT_TRUE(made.succeeded) << askedTexts().join('\n').toStdString();
        fullSize = QFileInfo(made.backupName).size();
    }
    SmallDisk backups(fullSize + 64 * 1024);
    if (!backups.mounted)
        GTEST_SKIP() << "no memory file system can be mounted here";
    env.backupFolder = backups.path();
    int editorCalls = 0;
    dialogs.clear();
    LastBackup() = {};
    EXPECT_FALSE(RunCommand([&] {
        (void)ZipAndEmail(localLocation(db.path()), env, SupportEmailOptions{},
                          [&](const SupportPackage &) { ++editorCalls; }, &progress);
    }));
    EXPECT_EQ(editorCalls, 0);
    ASSERT_EQ(dialogs.asked().size(), 1);
    EXPECT_TRUE(dialogs.asked().at(0).text.startsWith(
        QLatin1String("An error has occurred in making the backup file, the message is ")))
        << dialogs.asked().at(0).text.toStdString();
    EXPECT_EQ(filesIn(backups.path()), QStringList()) << filesIn(backups.path()).join(' ').toStdString();
    EXPECT_FALSE(LastBackup().succeeded);
}

// A restore from a zip that fails (the backup in it is no backup) takes away
// the backup it took out of the zip; the database stays as it was.
TEST_F(BackupTest, AFailedRestoreFromAZipLeavesNoExtractedBackup)
{
    const QString zip = file(QStringLiteral("chosen.zip"));
    pennant::testing::makeZip(zip, {{QStringLiteral("saved.fbk"), QByteArray("not really a backup")}});
    const QStringList before = filesIn(folder());
    const DatabaseFacts facts = factsOf(db.path());
    BackupRestoreIB work(localLocation(db.path()), env, &progress);
    work.Quiet = true;
    EXPECT_FALSE(RunCommand([&] { (void)work.restore(db.path(), zip); }));
    QStringList after = filesIn(folder());
    after.removeAll(QStringLiteral("test.BAK")); // the database's pre-restore copy
    EXPECT_EQ(after, before);
    EXPECT_EQ(factsOf(db.path()), facts);
}

// The information file goes to the user's data folder, never beside the
// program (whose folder may be read-only).
TEST_F(BackupTest, TheSupportInformationFileIsWrittenToTheDataFolder)
{
    test::TempDir program, data;
    env.programFolder = program.path();
    env.dataFolder = data.path();
    SupportPackage package;
    ASSERT_TRUE(ZipAndEmail(localLocation(db.path()), env, SupportEmailOptions{},
                            [&](const SupportPackage &p) { package = p; }, &progress));
    EXPECT_EQ(package.infoFile, data.filePath(QStringLiteral("Info.txt")));
    EXPECT_TRUE(QFile::exists(package.infoFile));
    EXPECT_TRUE(QDir(program.path()).entryList(QDir::Files).isEmpty());
}

TEST_F(BackupTest, VersionCheckRaisesForTheWindowWhenTheLocationCannotBeRead)
{
    // A location that cannot be launched, or whose database cannot be read:
    // the check shows no box of its own; the window's command shows the
    // refusal in the same words.
    const QString unavailable = QStringLiteral("Unable to get version information on the current location, please "
                                               "check that the location is available.");
    const struct {
        const char *name;
        BackupLocation location;
        bool launchEnabled;
    } cases[] = {
        {"launch disabled", localLocation(db.path()), false},
        {"database missing", localLocation(file(QStringLiteral("missing.fdb"))), true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        dialogs.clear();
        try {
            VersionCheck(c.location, env, c.launchEnabled);
            ADD_FAILURE() << "no refusal";
        } catch (const EPYCException &e) {
            EXPECT_EQ(e.message(), unavailable);
        }
        EXPECT_TRUE(dialogs.asked().isEmpty());
        EXPECT_FALSE(RunCommand(CommandFailures{.shows = CommandShows::Refusals},
                                [&] { VersionCheck(c.location, env, c.launchEnabled); }));
        ASSERT_EQ(dialogs.asked().size(), 1);
        EXPECT_EQ(dialogs.asked().at(0).text, unavailable);
        EXPECT_EQ(dialogs.asked().at(0).icon, Icon::Error);
    }

    // A readable database: its report.
    dialogs.clear();
    VersionCheck(localLocation(db.path()), env);
    ASSERT_EQ(dialogs.asked().size(), 1);
    EXPECT_NE(dialogs.asked().at(0).icon, Icon::Error);
}

TEST_F(BackupTest, SupportEmailOfAServerElsewhereNeedsTheWorkstationPath)
{
    BackupLocation location = localLocation(db.path());
    location.ConnectionType = 1;
    location.Server = QStringLiteral("club-server");
    env.isLocalHost = [](const QString &) { return false; };
    SupportEmailOptions options;
    options.supportAddress = QStringLiteral("help@example.org");
    EXPECT_FALSE(ZipAndEmail(location, env, options, {}, &progress));
    ASSERT_EQ(dialogs.asked().size(), 1);
    EXPECT_EQ(dialogs.asked().at(0).text,
              QStringLiteral("Zip and email is not supported with server based databases unless you specify the "
                             "workstation path\nby right clicking the location from the Edit Location menu.\nThe "
                             "alternative is to make a backup file, and then manually zip and email it to "
                             "help@example.org\nalong with a description of the problems you are experiencing."));
    // A workstation path that is not there: refused, for the window to show.
    location.WorkStationPath = file(QStringLiteral("no-such.fdb"));
    try {
        (void)ZipAndEmail(location, env, options, {}, &progress);
        ADD_FAILURE() << "no refusal";
    } catch (const EPYCException &e) {
        EXPECT_EQ(e.message(), QStringLiteral("The specified workstation path is not a valid path. Please use Edit "
                                              "Location\nand right click the location to specify the workstation "
                                              "path."));
    }
    EXPECT_EQ(dialogs.asked().size(), 1);
    EXPECT_EQ(filesIn(folder()), QStringList{QStringLiteral("test.fdb")});
}

// A server on this computer, and the same server treated as one elsewhere.
TEST_F(BackupTest, ServerLocationsBackUpAndRestoreThroughTheServer)
{
    test::FirebirdServer server;
    if (!server.start())
        GTEST_SKIP() << server.error().toStdString();
    const DatabaseFacts atBackup = factsOf(db.path());
    BackupLocation location = localLocation(db.path());
    location.ConnectionType = 1;
    location.Server = server.host();
    env.adminPassword = server.password();

    const BackupDatabaseResult backup = BackupDatabaseAutomatic(location, env, false, false, &progress);
    ASSERT_TRUE(backup.succeeded) << askedTexts().join('\n').toStdString();
    EXPECT_TRUE(QFileInfo(backup.zipName).isFile());
    addMatches(db.path(), 10, 600001);

    {
        // A user attached through the server.
        Connection user;
        user.open({server.location(db.path()), server.user(), server.password(), {}, 15});
        BackupRestoreIB work(location, env, &progress);
        work.Quiet = true;
        dialogs.clear();
        EXPECT_FALSE(RunCommand([&] { (void)work.restore(db.path(), backup.backupName); }));
        EXPECT_TRUE(askedTexts().join('\n').contains(QLatin1String("is in use")));
    }
    BackupRestoreIB work(location, env, &progress);
    work.Quiet = true;
    dialogs.clear();
    ASSERT_TRUE(work.restore(db.path(), backup.backupName)) << askedTexts().join('\n').toStdString();
    EXPECT_TRUE(partials().isEmpty());
    EXPECT_TRUE(QFileInfo::exists(file(QStringLiteral("test.BAK"))));

    // Elsewhere, with no folder this computer reaches: the engine writes the
    // backup under its name, and nothing is zipped.
    env.isLocalHost = [](const QString &) { return false; };
    const QString elsewhere = file(QStringLiteral("elsewhere.fbk"));
    BackupRestoreIB remote(location, env, &progress);
    QString zip;
    dialogs.clear();
    ASSERT_TRUE(remote.runBackup(db.path(), elsewhere, zip, true, folder()));
    EXPECT_TRUE(zip.isEmpty());
    EXPECT_EQ(askedTexts(), QStringList{QStringLiteral("Backup of database %1 has been completed to backup file %2")
                                            .arg(db.path(), elsewhere)});
    server.stop();
    EXPECT_EQ(factsOf(db.path()), atBackup);
    EXPECT_EQ(validationReport(db.path()), QStringList());
}

TEST(BackupReminder, DaysSinceTheLastBackup)
{
    const QDate today(2024, 5, 20);
    struct Case
    {
        QDateTime last;
        int backupDays;
        BackupReminder::Kind kind;
        QString text;
    };
    const QString never = QStringLiteral("There is no record of the last backup for this data, it is strongly "
                                         "suggested that you backup now. Would you like to do this?");
    const Case cases[] = {
        {QDateTime(QDate(2024, 5, 18), QTime()), 2, BackupReminder::Kind::TooOld,
         QStringLiteral("You have not backed up this data for 2 days, would you like to backup now?")},
        {QDateTime(QDate(2024, 5, 19), QTime()), 2, BackupReminder::Kind::None, {}},
        {QDateTime(QDate(2024, 4, 20), QTime()), 7, BackupReminder::Kind::TooOld,
         QStringLiteral("You have not backed up this data for 30 days, would you like to backup now?")},
        {QDateTime(QDate(2002, 1, 1), QTime()), 2, BackupReminder::Kind::NeverBackedUp, never},
        {QDateTime(), 2, BackupReminder::Kind::NeverBackedUp, never},
    };
    for (const Case &c : cases) {
        BackupLocation l;
        l.LastBackupDate = c.last;
        const BackupReminder r = CheckBackupReminder(l, c.backupDays, today);
        EXPECT_EQ(r.kind, c.kind) << c.last.toString().toStdString();
        EXPECT_EQ(r.text, c.text);
    }

    // Yes backs up; No does not; nothing due asks nothing.
    ScriptedDialogs d;
    ScopedDialogs use(d);
    BackupLocation never2002;
    never2002.LastBackupDate = QDateTime(QDate(2002, 1, 1), QTime());
    int backups = 0;
    d.answer(Button::Yes, QStringLiteral("no record of the last backup"));
    EXPECT_TRUE(RemindBackup(never2002, 2, today, [&] { return ++backups > 0; }));
    d.answer(Button::No);
    EXPECT_FALSE(RemindBackup(never2002, 2, today, [&] { return ++backups > 0; }));
    BackupLocation recent;
    recent.LastBackupDate = QDateTime(today, QTime());
    EXPECT_FALSE(RemindBackup(recent, 2, today, [&] { return ++backups > 0; }));
    EXPECT_EQ(backups, 1);
    EXPECT_EQ(d.asked().size(), 2);
    EXPECT_EQ(d.asked().at(0).icon, Icon::Warning);
}

} // namespace
} // namespace pennant::maintenance::testing

namespace pennant::maintenance::testing {
namespace {

TEST(SystemInfoReport, TheLinesInTheirOrder)
{
    SystemInfoValues v;
    v.applicationTitle = QStringLiteral("Pennantry");
    v.programVersion = QStringLiteral("7.2.1");
    v.serverSetup = 4;
    v.serverVersion = QStringLiteral("LI-V3.0.11.33637 Firebird 3.0");
    v.buildText = QStringLiteral("740 of 742");
    v.location = QStringLiteral("/srv/data/pennant.fdb");
    v.serverLocation = true;
    v.server = QStringLiteral("club-server");
    v.workStationPath = QStringLiteral("/mnt/club/pennant.fdb");
    v.lastBackupDate = QDateTime(QDate(2024, 3, 9), QTime(10, 0));
    v.lastVerifyDate = QDateTime(QDate(2002, 1, 1), QTime());
    v.smtpServer = QStringLiteral("mail.club.example");
    v.osName = QStringLiteral("debian");
    v.osVersion = QStringLiteral("12");
    v.osBuild = QStringLiteral("6.1.0");
    v.processorName = QStringLiteral("Example CPU");
    v.processorMHz = 2400;
    v.memoryKB = 8 * 1024 * 1024;
    v.drive = QStringLiteral("/");
    v.diskSizeBytes = 500LL << 30;
    v.diskFreeBytes = (3LL << 30) / 2;
    v.localIPAddress = QStringLiteral("192.168.1.20");
    v.defaultMailClient = QStringLiteral("thunderbird.desktop");
    v.computerName = QStringLiteral("office");
    v.currentUser = QStringLiteral("secretary");
    v.screenWidth = 1920;
    v.screenHeight = 1080;
    v.timeZone = QStringLiteral("Australia/Melbourne");
    v.shortDateFormat = QStringLiteral("dd/mm/yyyy");
    v.shortTimeFormat = QStringLiteral("hh:mm");
    EXPECT_EQ(BuildSystemInfoReport(v),
              QStringLiteral("Pennantry Version :7.2.1\n"
                             "Last Setup Type:Embedded Firebird Setup\n"
                             "Firebird Database Version :LI-V3.0.11.33637 Firebird 3.0\n"
                             "Build Number :740 of 742\r\n"
                             "Data Location :/srv/data/pennant.fdb\r\n"
                             "Server :club-server\r\n"
                             "Workstation Path :/mnt/club/pennant.fdb\r\n"
                             "Last Backup Date :09/03/2024\r\n"
                             "Last Verify Date :Unknown\r\n"
                             "SMTP Server :mail.club.example\r\n"
                             "Operating System :debian 12 (6.1.0)\r\n"
                             "Processor :Example CPU\r\n"
                             "Processor Speed :2400\r\n"
                             "RAM :8192MB\r\n"
                             "Disk Drive Capacity (/): 500.00 GB\r\n"
                             "Disk Drive Free (/): 1.50 GB\r\n"
                             "Local IP address :192.168.1.20\r\n"
                             "Default Mail Client :thunderbird.desktop\r\n"
                             "Computer Name :office\r\n"
                             "Current User :secretary\r\n"
                             "Screen Resolution :1920 x 1080\r\n"
                             "Time Zone :Australia/Melbourne\r\n"
                             "Short Date Format :dd/mm/yyyy\r\n"
                             "Short Time Format :hh:mm"));
    v.serverLocation = false;
    const QString local = BuildSystemInfoReport(v);
    EXPECT_FALSE(local.contains(QLatin1String("\nServer :")));
    EXPECT_FALSE(local.contains(QLatin1String("Workstation Path")));
    for (int kind : {0, 1, 2, 3, 4, 9})
        EXPECT_FALSE(SetupKindText(kind).isEmpty());
    EXPECT_EQ(SetupKindText(9), QStringLiteral("Custom or Unknown Setup"));

    test::TempDir dir;
    const QString list = dir.filePath(QStringLiteral("primerlistIB.cfg"));
    QFile f(list);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("1,S,first.sql\n741,S,x.sql\n742,R,FixThings\n\n");
    f.close();
    EXPECT_EQ(ScriptListLevel(list), 742);
    EXPECT_EQ(ScriptListLevel(dir.filePath(QStringLiteral("missing.cfg"))), 0);

    // The file holds one report line per line.
    const QString info = dir.filePath(QStringLiteral("Info.txt"));
    ASSERT_TRUE(WriteSystemInfoFile(info, BuildSystemInfoReport(v)));
    QFile written(info);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = written.readAll().split('\n');
    EXPECT_EQ(lines.first(), QByteArray("Pennantry Version :7.2.1"));
    EXPECT_EQ(lines.at(3), QByteArray("Build Number :740 of 742"));
}

// Two locations whose descriptions make the same file name (they differ only
// in characters a file name cannot hold or in blanks, are the same, or are
// empty for two databases of one file name), or whose databases share a
// folder without a backup folder: each keeps a backup of its own. The first
// keeps the readable name; the other's name carries its own mark. A location
// backed up again writes over its own file only, under the same name, and
// its own backup is restored without a question.
TEST_F(BackupTest, EachLocationKeepsItsOwnBackupWhateverItsDescription)
{
    struct Case
    {
        const char *a, *b;
        bool backupFolder;  // a shared backup folder; else beside the databases
        bool sameFolder;    // the two databases in one folder
        const char *readable; // the first location's backup file
    };
    const Case cases[] = {
        {"Club:A", "ClubA", true, false, "pennant(ClubA).fbk"},
        {"Club A", "Club A ", true, false, "pennant(Club A).fbk"},
        {"Tigers?", "Tigers*", true, false, "pennant(Tigers).fbk"},
        {"Club", "Club", true, false, "pennant(Club).fbk"},
        {"", "", true, false, "pennant(pennant).fbk"},
        {"North", "South", false, true, "pennant.fbk"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(QStringLiteral("\"%1\" and \"%2\"").arg(QLatin1String(c.a), QLatin1String(c.b)).toStdString());
        test::TempDir place, backups;
        env.backupFolder = c.backupFolder ? backups.path() : QString();
        // Two databases called pennant.fdb, in folders of their own or in one.
        QDir(place.path()).mkpath(QStringLiteral("a"));
        QDir(place.path()).mkpath(QStringLiteral("b"));
        const QString aDb = place.filePath(QStringLiteral("a/pennant.fdb"));
        const QString bDb = place.filePath(c.sameFolder ? QStringLiteral("a/second.fdb") : QStringLiteral("b/pennant.fdb"));
        ASSERT_TRUE(QFile::copy(db.path(), aDb));
        ASSERT_TRUE(QFile::copy(db.path(), bDb));
        addMatches(bDb, 30, 200001); // B's data differs from A's
        BackupLocation a = localLocation(aDb, QString::fromUtf8(c.a));
        BackupLocation b = localLocation(bDb, QString::fromUtf8(c.b));

        QSet<QString> files;
        for (BackupLocation *location : {&a, &b, &a, &b}) {
            const BackupDatabaseResult made = BackupDatabaseAutomatic(*location, env, false, false, &progress);
            ASSERT_TRUE(made.succeeded) << askedTexts().join('\n').toStdString();
            // A location backed up again keeps its file's name.
            if (!location->BackupFile.isEmpty()) {
                EXPECT_EQ(made.backupName, location->BackupFile);
            }
            location->BackupFile = LastBackup().fileName;
            files.insert(made.backupName);
        }
        const QString folder = c.backupFolder ? backups.path() : FolderOf(aDb);
        EXPECT_EQ(a.BackupFile, JoinPath(folder, QString::fromUtf8(c.readable)));
        EXPECT_NE(a.BackupFile, b.BackupFile);
        EXPECT_EQ(files.size(), 2);
        EXPECT_EQ(BackupSourceDatabase(a.BackupFile), aDb);
        EXPECT_EQ(BackupSourceDatabase(b.BackupFile), bDb);
        EXPECT_TRUE(FileNameOf(b.BackupFile).contains(QRegularExpression(QStringLiteral("-[0-9a-f]{8}\\.fbk$"))))
            << b.BackupFile.toStdString();
        // The name asked for now is the one each wrote, with and without photos.
        EXPECT_EQ(BackupFileFor(b, env, false), b.BackupFile);
        EXPECT_EQ(BackupFileFor(b, env, true), WithExtension(b.BackupFile, QStringLiteral("(without photos).fbk")));
        // The readable name gone (the first's file removed): each keeps its own name.
        ASSERT_TRUE(QFile::remove(a.BackupFile));
        EXPECT_EQ(BackupFileFor(b, env, false), b.BackupFile);
        EXPECT_EQ(BackupFileFor(a, env, false), a.BackupFile);
        ASSERT_TRUE(BackupDatabaseAutomatic(a, env, false, false, &progress).succeeded);
        EXPECT_EQ(LastBackup().fileName, a.BackupFile);

        // Each location's proposed restore brings its own data back, without a question.
        addMatches(aDb, 5, 300001);
        addMatches(bDb, 5, 300001);
        for (const BackupLocation *location : {&a, &b}) {
            BackupRestoreIB work(*location, env, &progress);
            dialogs.clear();
            const QString proposed = ProposedRestoreFile(*location, env);
            ASSERT_TRUE(work.restore(location->Location, proposed)) << askedTexts().join('\n').toStdString();
            EXPECT_EQ(askedTexts(),
                      QStringList{QStringLiteral("Restore of database %1 has been completed from backup file %2")
                                      .arg(location->Location, proposed)});
        }
        EXPECT_EQ(rowCount(aDb, QStringLiteral("BK_MATCHES")), 5000);
        EXPECT_EQ(rowCount(bDb, QStringLiteral("BK_MATCHES")), 5030);
    }
}

// The engine writes a database path of 256 bytes or more whole, after its
// length taken modulo 256: the path is read whole all the same.
TEST(BackupSource, ALongDatabasePathIsReadWhole)
{
    test::TempDir dir;
    for (const int length : {1, 254, 255, 256, 257, 300, 511, 512, 700}) {
        SCOPED_TRACE(length);
        QByteArray path = "/d/";
        while (path.size() < length - 4)
            path += path.size() % 40 == 39 ? '/' : char('a' + path.size() % 26);
        path = (path + ".fdb").right(length);
        path[0] = '/';
        const QByteArray header = QByteArray("\x00\x02\x04\x0a\x00\x00\x00", 7) + '\x07' + char(length % 256) + path
                                  + QByteArray("\x01\x03") + "Mon" + QByteArray("\x08\x04\x01\x00\x00\x00", 6)
                                  + QByteArray(1, '\0') + QByteArray("data");
        const QString name = dir.filePath(QStringLiteral("long%1.fbk").arg(length));
        QFile f(name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(header);
        f.close();
        EXPECT_EQ(BackupSourceDatabase(name), QString::fromUtf8(path));
        // Cut anywhere inside the path: no database.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(header.left(9 + length / 2));
        f.close();
        EXPECT_EQ(BackupSourceDatabase(name), QString());
    }
}

// A database whose path is longer than 255 bytes: its backup's header names
// it whole, and its own backup is restored over it without a question. The
// engine's own restore reads the backup as it is written; a backup left as
// the engine writes it (which its restore cannot read) is restored all the
// same, and stays as it was.
TEST_F(BackupTest, ALongPathsOwnBackupIsRestoredWithoutAQuestion)
{
    for (const int length : {255, 256, 300, 520}) {
        SCOPED_TRACE(length);
        test::TempDir place;
        // Folders of 60 characters down to the length asked for.
        QString folderPath = place.path();
        const QString fileName = QStringLiteral("club.fdb");
        while (QFile::encodeName(folderPath).size() + 61 + 1 + 1 + fileName.size() + 1 <= length)
            folderPath += QLatin1Char('/') + QString(60, QLatin1Char('f'));
        const int rest = length - int(QFile::encodeName(folderPath).size()) - 1 - int(fileName.size()) - 1;
        ASSERT_GT(rest, 0);
        folderPath += QLatin1Char('/') + QString(rest, QLatin1Char('g'));
        ASSERT_TRUE(QDir().mkpath(folderPath));
        const QString database = folderPath + QLatin1Char('/') + fileName;
        ASSERT_EQ(QFile::encodeName(database).size(), length);
        ASSERT_TRUE(QFile::copy(db.path(), database));

        env.backupFolder.clear();
        BackupLocation location = localLocation(database);
        const BackupDatabaseResult made = BackupDatabaseAutomatic(location, env, false, false, &progress);
        ASSERT_TRUE(made.succeeded) << askedTexts().join('\n').toStdString();
        EXPECT_EQ(BackupSourceDatabase(made.backupName), database);
        // Backed up again: the same file, its own.
        location.BackupFile = made.backupName;
        EXPECT_EQ(BackupFileFor(location, env, false), made.backupName);

        addMatches(database, 5, 300001);
        BackupRestoreIB work(location, env, &progress);
        dialogs.clear();
        ASSERT_TRUE(work.restore(database, made.backupName)) << askedTexts().join('\n').toStdString();
        EXPECT_EQ(askedTexts(), QStringList{QStringLiteral("Restore of database %1 has been completed from backup "
                                                           "file %2")
                                                .arg(database, made.backupName)});
        EXPECT_EQ(rowCount(database, QStringLiteral("BK_MATCHES")), 5000);

        // The engine's restore reads the backup as written.
        db::Services services({{}, QStringLiteral("SYSDBA"), {}, 15});
        const QString copy = place.filePath(QStringLiteral("copy.fdb"));
        EXPECT_NO_THROW((void)services.restore(made.backupName, copy, {}, {}));
        EXPECT_EQ(rowCount(copy, QStringLiteral("BK_MATCHES")), 5000);

        // A backup as the engine writes it.
        const QString raw = place.filePath(QStringLiteral("raw.fbk"));
        (void)services.backup(database, raw, {}, {});
        ASSERT_TRUE(QFileInfo(raw).isFile());
        EXPECT_EQ(BackupSourceDatabase(raw), database);
        const QByteArray rawBytes = [&] {
            QFile f(raw);
            return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        }();
        addMatches(database, 5, 400001);
        dialogs.clear();
        ASSERT_TRUE(work.restore(database, raw)) << askedTexts().join('\n').toStdString();
        EXPECT_EQ(askedTexts().size(), 1) << askedTexts().join('\n').toStdString();
        EXPECT_EQ(rowCount(database, QStringLiteral("BK_MATCHES")), 5000);
        QFile f(raw);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), rawBytes);
        EXPECT_TRUE(QDir(folderPath).entryList({QStringLiteral("*.partial")}, QDir::Files).isEmpty());
    }
}

// Another location's zip chosen for a restore: the question and the
// completion name the zip that was chosen, never the backup taken out of it
// for the restore (which is gone again afterwards).
TEST_F(BackupTest, TheQuestionAboutAnotherLocationsZipNamesTheZip)
{
    test::TestDatabase southDb;
    fillSampleDatabase(southDb.connection(), 7);
    southDb.connection().close();
    const BackupDatabaseResult south =
        BackupDatabaseAutomatic(localLocation(southDb.path(), QStringLiteral("South")), env, false, false, &progress);
    ASSERT_TRUE(south.succeeded) << askedTexts().join('\n').toStdString();
    ASSERT_TRUE(QFileInfo(south.zipName).isFile());

    const QStringList before = filesIn(folder());
    BackupRestoreIB work(localLocation(db.path()), env, &progress);
    const QString question = QStringLiteral("The backup file %1 was made from the database %2, not from the "
                                            "database %3 that it would replace.")
                                 .arg(south.zipName, southDb.path(), db.path());
    for (const Button answer : {Button::No, Button::Yes}) {
        dialogs.clear();
        dialogs.answer(answer, question);
        EXPECT_EQ(work.restore(db.path(), south.zipName), answer == Button::Yes);
        EXPECT_EQ(dialogs.pending(), 0) << askedTexts().join('\n').toStdString();
        EXPECT_FALSE(askedTexts().join('\n').contains(QLatin1String(".fbk"))) << askedTexts().join('\n').toStdString();
        // The backup taken out of the zip is gone (the pre-restore copy stays).
        QStringList after = filesIn(folder());
        after.removeAll(QStringLiteral("test.BAK"));
        EXPECT_EQ(after, before);
    }
    EXPECT_EQ(askedTexts().last(), QStringLiteral("Restore of database %1 has been completed from backup file %2")
                                       .arg(db.path(), south.zipName));
    EXPECT_EQ(rowCount(db.path(), QStringLiteral("BK_MATCHES")), 7);
}

// A backup folder this program cannot write in (on a read-only disk, or not
// there and not to be made): the backup fails in plain words naming the
// folder and why, never the engine's temporary file.
TEST_F(BackupTest, ABackupFolderThatCannotBeWrittenIsNamedWithTheReason)
{
    SmallDisk disk(1024 * 1024, true);
    if (!disk.mounted) {
        // Without mounting, a folder without the right to write (not for root).
        if (::geteuid() == 0)
            GTEST_SKIP() << "no read-only file system can be mounted here";
        QFile::setPermissions(disk.dir.path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    }
    const QString readOnly = disk.dir.path();
    struct Case
    {
        const char *name;
        QString folder;
        const char *reason;
    };
    const Case cases[] = {
        {"read-only", readOnly, "is read-only for this program"},
        {"missing", readOnly + QStringLiteral("/Backups"), "does not exist"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        env.backupFolder = c.folder;
        dialogs.clear();
        EXPECT_FALSE(RunCommand([&] { (void)BackupDatabaseAutomatic(localLocation(db.path()), env, false, false, &progress); }));
        EXPECT_FALSE(LastBackup().succeeded);
        ASSERT_EQ(dialogs.asked().size(), 1);
        const QString text = dialogs.asked().at(0).text;
        EXPECT_EQ(text, QStringLiteral("The backup was not made. The folder %1 %2, so the backup file pennant(North "
                                       "Club).fbk cannot be written there. Please choose a backup folder that this "
                                       "program can write in.")
                            .arg(QDir::toNativeSeparators(FolderOf(JoinPath(c.folder, QStringLiteral("x")))),
                                 QLatin1String(c.reason)));
        EXPECT_FALSE(text.contains(QLatin1String("partial"))) << text.toStdString();
        EXPECT_FALSE(text.contains(QLatin1String("An error has occurred"))) << text.toStdString();
    }
    if (!disk.mounted)
        QFile::setPermissions(disk.dir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

// The database's disk without room for the pre-restore copy and the
// restored database, with no room for the copy or with room for the copy
// alone: the restore and the compact are refused in plain words naming the
// folder and the room free, before anything changed; nothing is left behind
// on that disk.
TEST_F(BackupTest, ARestoreWithoutRoomForTheCopyAndTheRestoredDatabaseSaysSo)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "mounting a small file system needs root";
    const qint64 size = QFileInfo(db.path()).size();
    struct Disk
    {
        const char *name;
        qint64 bytes;
    };
    const Disk disks[] = {
        {"the database and half a copy more", size + size / 2},
        {"the database, its copy and half a restored database more", 2 * size + size / 2},
    };
    for (const Disk &disk : disks) {
        SCOPED_TRACE(disk.name);
        SmallDisk full(disk.bytes);
        if (!full.mounted)
            GTEST_SKIP() << "no memory file system can be mounted here";
        const QString database = full.dir.filePath(QStringLiteral("club.fdb"));
        ASSERT_TRUE(QFile::copy(db.path(), database));
        // Its backup goes to a folder with room.
        test::TempDir backups;
        env.backupFolder = backups.path();
        const BackupLocation location = localLocation(database);
        const BackupDatabaseResult made = BackupDatabaseAutomatic(location, env, false, false, &progress);
        ASSERT_TRUE(made.succeeded) << askedTexts().join('\n').toStdString();
        const DatabaseFacts before = factsOf(database);
        const QRegularExpression said(
            QStringLiteral("^The database was not restored\\. There is not enough free disk space in the folder %1 "
                           "for the copy of the database that is made before a restore \\(about [0-9.]+ MB\\) and "
                           "the restored database \\(about [0-9.]+ MB\\)\\. Its disk has [0-9.]+ MB free\\. "
                           "Please make room there and restore again\\.$")
                .arg(QRegularExpression::escape(QDir::toNativeSeparators(FolderOf(database)))));

        struct Step
        {
            const char *name;
            std::function<void()> run;
        };
        const Step steps[] = {
            {"restore",
             [&] {
                 BackupRestoreIB work(location, env, &progress);
                 (void)work.restore(database, made.backupName);
             }},
            {"quiet restore (the compact's)",
             [&] {
                 BackupRestoreIB work(location, env, &progress);
                 work.Quiet = true;
                 (void)work.restore(database, made.backupName);
             }},
            {"compact",
             [&] {
                 const CompactResult compact = CompactDatabase(location, env, &progress);
                 EXPECT_FALSE(compact.succeeded);
                 EXPECT_FALSE(compact.backupFailed);
                 EXPECT_TRUE(compact.databaseUnchanged);
                 if (compact.failure)
                     std::rethrow_exception(compact.failure);
             }},
        };
        for (const Step &step : steps) {
            SCOPED_TRACE(step.name);
            dialogs.clear();
            EXPECT_FALSE(RunCommand(step.run));
            ASSERT_EQ(dialogs.asked().size(), 1) << askedTexts().join('\n').toStdString();
            EXPECT_TRUE(said.match(dialogs.asked().at(0).text).hasMatch()) << dialogs.asked().at(0).text.toStdString();
            EXPECT_EQ(filesIn(full.dir.path()), QStringList{QStringLiteral("club.fdb")});
            EXPECT_EQ(factsOf(database), before);
        }
    }
}

// A backup of a larger database restored over a small one on a disk with
// room for the copy and for as much as the backup, but not for the restored
// database, which outgrows its backup: the engine runs out of room at some
// point of its work (each disk a different one). The restore fails in plain
// words naming the folder (none of the engine's lines, which name its
// temporary file), the program goes on, and nothing is left on that disk:
// no partial file, no pre-restore copy; the database is as it was.
TEST_F(BackupTest, ARestoreThatRunsOutOfRoomFailsInWordsAndLeavesNothing)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "mounting a small file system needs root";
    addMatches(db.path(), 20000, 100001); // a restored database some megabytes larger than its backup
    test::TempDir scratchFolder;
    env.backupFolder = scratchFolder.path();
    const BackupDatabaseResult made = BackupDatabaseAutomatic(localLocation(db.path()), env, false, false, &progress);
    ASSERT_TRUE(made.succeeded) << askedTexts().join('\n').toStdString();
    const qint64 backupSize = QFileInfo(made.backupName).size();
    qint64 restoredSize = 0;
    {
        const QString trial = JoinPath(scratchFolder.path(), QStringLiteral("trial.fdb"));
        BackupRestoreIB work(localLocation(trial), env, &progress);
        work.Quiet = true;
        ASSERT_TRUE(work.restore(trial, made.backupName));
        restoredSize = QFileInfo(trial).size();
    }
    test::TestDatabase small;
    fillSampleDatabase(small.connection(), 10);
    small.connection().close();
    const qint64 smallSize = QFileInfo(small.path()).size();
    ASSERT_GT(restoredSize, qMax(backupSize, smallSize) + 1024 * 1024)
        << "the restored database must outgrow what is checked before the restore";

    struct Case
    {
        const char *name;
        double fraction; // of the room the restored database lacks
        bool quiet;
    };
    const Case cases[] = {
        {"the window's restore, out of room early", 0.1, false},
        {"the quiet restore, out of room later", 0.35, true},
        {"the window's restore, out of room later still", 0.6, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const qint64 room = qMax(backupSize, smallSize)
                            + qint64(double(restoredSize - qMax(backupSize, smallSize)) * c.fraction);
        SmallDisk disk(2 * smallSize + room);
        if (!disk.mounted)
            GTEST_SKIP() << "no memory file system can be mounted here";
        const QString database = disk.dir.filePath(QStringLiteral("club.fdb"));
        ASSERT_TRUE(QFile::copy(small.path(), database));
        const DatabaseFacts before = factsOf(database);
        BackupRestoreIB work(localLocation(database), env, &progress);
        work.Quiet = c.quiet;
        dialogs.clear();
        if (!c.quiet)
            dialogs.answer(Button::Yes, QStringLiteral("was made from the database"));
        EXPECT_FALSE(RunCommand([&] { (void)work.restore(database, made.backupName); }));
        const QString said = askedTexts().isEmpty() ? QString() : askedTexts().last();
        EXPECT_TRUE(said.startsWith(QStringLiteral("The database was not restored. There was not enough free disk "
                                                   "space in the folder %1 for the restored database: its disk had ")
                                        .arg(QDir::toNativeSeparators(FolderOf(database)))))
            << askedTexts().join('\n').toStdString();
        EXPECT_TRUE(said.endsWith(QLatin1String("MB free when the restore began. Please make room there and restore "
                                                "again. The database has not been changed.")))
            << said.toStdString();
        EXPECT_FALSE(said.contains(QLatin1String("partial"))) << said.toStdString();
        EXPECT_FALSE(work.RestoreSucceeded);
        EXPECT_EQ(filesIn(disk.path()), QStringList{QStringLiteral("club.fdb")});
        EXPECT_EQ(factsOf(database), before);
    }
}

// Cuts the database file's last quarter off: the pages its tables use
// there lie past the file's end, and reading them is an input/output error.
bool cutTheLastPagesOff(const QString &database)
{
    QFile f(database);
    const qint64 pageSize = 8192;
    return f.resize(f.size() * 3 / 4 / pageSize * pageSize);
}

// Check/Repair of a database whose pages reach past its file's end ends in
// the engine's input/output error; the database is left to nobody: the
// restore it advises runs at once (no "in use"), and the validation of the
// restored database finds it sound.
TEST_F(BackupTest, ARestoreRunsAfterACheckThatEndedInAnInputOutputError)
{
    const BackupLocation location = localLocation(db.path());
    const BackupDatabaseResult made = BackupDatabaseAutomatic(location, env, false, false, &progress);
    ASSERT_TRUE(made.succeeded) << askedTexts().join('\n').toStdString();
    const DatabaseFacts before = factsOf(db.path());
    ASSERT_TRUE(cutTheLastPagesOff(db.path()));

    for (const ValidationChoices &choices : {ValidationChoices{}, [] {
             ValidationChoices c;
             c.validateDb = c.validateFull = false;
             c.mendDb = true;
             return c;
         }()}) {
        BackupRestoreIB check(location, env, &progress);
        dialogs.clear();
        bool healthy = false;
        const bool ran = RunCommand([&] { healthy = check.validateButton(db.path(), choices); });
        // Ended in the engine's error, named.
        EXPECT_FALSE(ran);
        ASSERT_EQ(dialogs.asked().size(), 1);
        EXPECT_TRUE(dialogs.asked().at(0).text.startsWith(QLatin1String("An error has occurred in validating the "
                                                                        "database. The error message was\n")))
            << askedTexts().join('\n').toStdString();
        QString why;
        EXPECT_FALSE(check.databaseInUse(db.path(), &why)) << why.toStdString();
    }

    BackupRestoreIB work(location, env, &progress);
    work.Quiet = true;
    dialogs.clear();
    EXPECT_TRUE(RunCommand([&] { EXPECT_TRUE(work.restore(db.path(), made.backupName)); }))
        << askedTexts().join('\n').toStdString();
    EXPECT_EQ(factsOf(db.path()), before);
    EXPECT_EQ(validationReport(db.path()), QStringList());
}

} // namespace
} // namespace pennant::maintenance::testing
