// Zipped backups: the names of backup zips, packing one file, and the zips a
// restore accepts.

#include "BackupFixture.h"

#include "../platform_archive/ArchiveTestFiles.h"

#include "maintenance/BackupRestore.h"
#include "maintenance/ZipBackup.h"
#include "maintenance/ZipFormWork.h"
#include "platform/archive/Zip.h"
#include "platform/dialogs/ScriptedDialogs.h"
#include "core/EPYCException.h"
#include "core/ErrorBox.h"

#include <QDir>
#include <QRegularExpression>

namespace pennant::maintenance::testing {
namespace {

using pennant::testing::makeZip;
using pennant::testing::noise;
using pennant::testing::readFile;
using pennant::testing::writeFile;
using ui::Icon;
using ui::ScopedDialogs;
using ui::ScriptedDialogs;

// Calls BackupZipFileName directly with fixed inputs, so no folder is involved. The table shows
// that day and month carry no leading zero and that the year has four digits.
TEST(BackupZipName, DateCounterPrefixAndDescription)
{
    struct Case
    {
        QString clientId;
        QDate date;
        // Zero leaves the counter out of the name, while 1 or more goes in as "-1", "-2" between
        // the year and the bracketed description.
        int counter;
        QString description;
        QString expected;
    };
    // The client id picks the prefix: "0003" gives TX, while both "0001" and an empty id give PYC.
    // The last two rows cover characters dropped from the description: quotes, asterisk, slashes,
    // colon, angle brackets and question mark go without a replacement. Spaces stay, so "Club A/B:
    // Seniors" becomes "Club AB Seniors".
    const Case cases[] = {
        {{}, QDate(2012, 3, 9), 0, QStringLiteral("North"), QStringLiteral("PYC-9-3-2012(North).zip")},
        {{}, QDate(2012, 3, 9), 1, QStringLiteral("North"), QStringLiteral("PYC-9-3-2012-1(North).zip")},
        {{}, QDate(2024, 12, 25), 2, QStringLiteral("North"), QStringLiteral("PYC-25-12-2024-2(North).zip")},
        {QStringLiteral("0003"), QDate(2012, 3, 9), 0, QStringLiteral("North"), QStringLiteral("TX-9-3-2012(North).zip")},
        {QStringLiteral("0001"), QDate(2012, 3, 9), 0, QStringLiteral("North"), QStringLiteral("PYC-9-3-2012(North).zip")},
        {{}, QDate(2012, 3, 9), 0, QStringLiteral("Club A/B: Seniors"), QStringLiteral("PYC-9-3-2012(Club AB Seniors).zip")},
        {{}, QDate(2012, 3, 9), 0, QStringLiteral("\"a'b*c/d:e<f>g?h\\i"), QStringLiteral("PYC-9-3-2012(abcdefghi).zip")},
    };
    for (const Case &c : cases)
        EXPECT_EQ(BackupZipFileName(c.clientId, c.date, c.counter, c.description), c.expected);
}

// The steps build on each other: each file written takes one more name, and the next call must
// move on to the following counter.
TEST(BackupZipName, TheFirstNameNotTakenInTheFolder)
{
    test::TempDir dir;
    const QDate day(2012, 3, 9);
    // Two backups on the same day get the counters 1 and then 2.
    EXPECT_EQ(MakeBackupZipName(dir.path(), QStringLiteral("North"), {}, day),
              dir.filePath(QStringLiteral("PYC-9-3-2012(North).zip")));
    // A one-byte file is enough to take the name, though it is no valid zip.
    writeFile(dir.filePath(QStringLiteral("PYC-9-3-2012(North).zip")), "x");
    EXPECT_EQ(MakeBackupZipName(dir.path(), QStringLiteral("North"), {}, day),
              dir.filePath(QStringLiteral("PYC-9-3-2012-1(North).zip")));
    writeFile(dir.filePath(QStringLiteral("PYC-9-3-2012-1(North).zip")), "x");
    // The folder is passed with a trailing slash here, and the result must still hold a single
    // separator before the file name.
    EXPECT_EQ(MakeBackupZipName(dir.path() + QLatin1Char('/'), QStringLiteral("North"), {}, day),
              dir.filePath(QStringLiteral("PYC-9-3-2012-2(North).zip")));
    // Another description, another day: counters start again.
    EXPECT_EQ(MakeBackupZipName(dir.path(), QStringLiteral("South"), {}, day),
              dir.filePath(QStringLiteral("PYC-9-3-2012(South).zip")));
    EXPECT_EQ(MakeBackupZipName(dir.path(), QStringLiteral("North"), {}, day.addDays(1)),
              dir.filePath(QStringLiteral("PYC-10-3-2012(North).zip")));
    // A server's folder keeps its own separator.
    EXPECT_EQ(MakeBackupZipName(QStringLiteral("C:\\Data\\North"), QStringLiteral("North"), {}, day),
              QStringLiteral("C:\\Data\\North\\PYC-9-3-2012(North).zip"));
}

// Follows one successful ZipFile call through what it leaves behind: the LastBackup record, the
// progress texts and the zip itself, which is opened again and read back.
TEST(ZipFileOfABackup, ReplacesAnExistingZipWithTheOneFile)
{
    ScriptedDialogs d;
    ScopedDialogs use(d);
    test::TempDir dir;
    const QString zip = dir.filePath(QStringLiteral("backup.zip"));
    // The old zip starts with two entries under other names, so the later count of one shows that
    // the zip was replaced and not added to.
    makeZip(zip, {{QStringLiteral("old/one.txt"), "1"}, {QStringLiteral("two.txt"), "2"}});
    const QString fbk = dir.filePath(QStringLiteral("pennant.fbk"));
    writeFile(fbk, noise(300000));
    RecordingProgress progress;
    // LastBackup is state shared between calls. Clearing it first means the values checked below
    // can only come from this ZipFile call.
    LastBackup() = {};
    ASSERT_TRUE(ZipFile(zip, fbk, false, QStringLiteral("Pennantry"), &progress));
    EXPECT_TRUE(LastBackup().succeeded);
    EXPECT_EQ(LastBackup().fileName, zip);
    EXPECT_TRUE(progress.texts.contains(QStringLiteral("1:Zipping Pennantry, please wait")));
    EXPECT_TRUE(progress.texts.contains(QStringLiteral("1:Saving Zip File %1, please wait").arg(zip)));
    archive::ZipReader r;
    archive::ZipError e;
    ASSERT_TRUE(r.open(zip, &e));
    ASSERT_EQ(r.entries().size(), 1);
    // The entry carries the bare file name, without the folder the backup was read from.
    EXPECT_EQ(r.entries().first().name, QStringLiteral("pennant.fbk"));
    QByteArray data;
    ASSERT_TRUE(r.read(0, &data, &e));
    EXPECT_EQ(data, readFile(fbk));
    EXPECT_TRUE(d.asked().isEmpty());
}

// Covers two ways of not finishing. A missing source file raises EPYCException, while a cancel
// makes ZipFile return false without raising anything.
TEST(ZipFileOfABackup, AFailureIsReportedAndKeepsTheOldZip)
{
    ScriptedDialogs d;
    ScopedDialogs use(d);
    test::TempDir dir;
    const QString zip = dir.filePath(QStringLiteral("backup.zip"));
    makeZip(zip, {{QStringLiteral("kept.txt"), "kept"}});
    const QByteArray before = readFile(zip);
    // Starts from a recorded success, so that the false expected below proves the failing call
    // changed the record and did not merely leave a default.
    LastBackup() = {true, QStringLiteral("earlier")};
    // Raised in its own words, for the window that runs it to show.
    try {
        (void)ZipFile(zip, dir.filePath(QStringLiteral("missing.fbk")), false, QStringLiteral("Pennantry"));
        ADD_FAILURE() << "no failure";
    } catch (const EPYCException &e) {
        // Only the fixed opening of the message is compared, because what follows it is the text
        // of the underlying error.
        EXPECT_TRUE(e.message().startsWith(QLatin1String("An error has occurred in making the backup file, the "
                                                         "message is ")))
            << e.message().toStdString();
    }
    EXPECT_FALSE(LastBackup().succeeded);
    // The failure must reach the caller as an exception only. A dialog here as well would tell the
    // user twice once the calling window shows the exception.
    EXPECT_TRUE(d.asked().isEmpty());
    EXPECT_EQ(readFile(zip), before);

    // Cancelled while compressing: nothing is written.
    const QString fbk = dir.filePath(QStringLiteral("big.fbk"));
    writeFile(fbk, noise(4 * 1024 * 1024));
    RecordingProgress progress;
    // Asks to cancel as soon as the recorded position reaches 50, so compression is already under
    // way when the request comes.
    struct CancelAtHalf : RecordingProgress
    {
        bool cancelRequested() override { return lastPosition >= 50; }
    } cancelling;
    const QString fresh = dir.filePath(QStringLiteral("fresh.zip"));
    d.clear();
    EXPECT_FALSE(ZipFile(fresh, fbk, true, QStringLiteral("Pennantry"), &cancelling));
    EXPECT_FALSE(QFileInfo::exists(fresh));
    EXPECT_TRUE(d.asked().isEmpty());
    // Listing the whole folder also catches a partial or temporary file under some other name,
    // which the check on fresh.zip would miss.
    EXPECT_EQ(filesIn(dir.path()), (QStringList{QStringLiteral("backup.zip"), QStringLiteral("big.fbk")}));
}

// Runs each zip through backupFileFromZip for a local database, then tries one accepted zip again
// with a server location.
TEST(RestoreFromAZip, OnlyASingleBackupFileIsAccepted)
{
    ScriptedDialogs d;
    ScopedDialogs use(d);
    test::TempDir data;   // the database's folder
    test::TempDir source; // where the zips come from
    const BackupLocation location = localLocation(data.filePath(QStringLiteral("pennant.fdb")));
    BackupRestoreIB work(location, testEnvironment());
    const QString refusal =
        QStringLiteral("The zip file must contain a single backup file with the gbk or fbk extension.");
    struct Case
    {
        // Serves as the trace label and as the zip's file name. The server check at the end opens
        // "one fbk.zip" by name, so renaming the first case means changing that path too.
        const char *name;
        QList<QPair<QString, QByteArray>> entries;
        QString accepted; // empty: refused
    };
    // An accepted zip has exactly one entry, and its extension may be in either case. A folder
    // inside the zip is dropped, so "saved/OLD.GBK" comes out under a name built from OLD.GBK.
    const Case cases[] = {
        {"one fbk", {{QStringLiteral("pennant.fbk"), "backup"}}, QStringLiteral("pennant.fbk")},
        {"one GBK in a folder", {{QStringLiteral("saved/OLD.GBK"), "backup"}}, QStringLiteral("OLD.GBK")},
        {"two entries", {{QStringLiteral("a.fbk"), "1"}, {QStringLiteral("b.fbk"), "2"}}, {}},
        {"one bak", {{QStringLiteral("pennant.bak"), "x"}}, {}},
        {"one sql", {{QStringLiteral("pennant.sql"), "x"}}, {}},
        {"a name leaving the folder", {{QStringLiteral("../evil.fbk"), "x"}}, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Forgets the dialogs of the case before, so the count of one below belongs to this zip
        // alone.
        d.clear();
        const QString zip = source.filePath(QStringLiteral("%1.zip").arg(QString::fromLatin1(c.name)));
        makeZip(zip, c.entries);
        // Chosen in the window: a zip that cannot be opened ends in its error box.
        QString result;
        // When the call raises, the assignment never happens and result stays empty, which is what
        // the refused cases check.
        RunCommand([&] { result = work.backupFileFromZip(zip); });
        if (c.accepted.isEmpty()) {
            EXPECT_TRUE(result.isEmpty());
            ASSERT_EQ(d.asked().size(), 1);
            EXPECT_EQ(d.asked().at(0).icon, Icon::Error);
            // For the entry with "../" only the error icon is checked, not the wording. The other
            // refusals must show the single-backup text exactly.
            if (QString::fromLatin1(c.name) != QLatin1String("a name leaving the folder")) {
                EXPECT_EQ(d.asked().at(0).text, refusal);
            }
        } else {
            // beside the database, under a new name made from the entry's
            EXPECT_EQ(FolderOf(result), FolderOf(location.Location));
            const QFileInfo accepted(c.accepted);
            // Six letters or digits go between base name and suffix, and the suffix keeps its
            // case: OLD.GBK may become OLD.a1B2c3.GBK.
            EXPECT_TRUE(QRegularExpression(QStringLiteral("^%1\\.[A-Za-z0-9]{6}\\.%2$")
                                               .arg(accepted.completeBaseName(), accepted.suffix()))
                            .match(FileNameOf(result))
                            .hasMatch())
                << result.toStdString();
            EXPECT_EQ(readFile(result), QByteArray("backup"));
            EXPECT_TRUE(d.asked().isEmpty());
        }
    }
    // Nothing was ever written outside the database's folder.
    EXPECT_FALSE(QFileInfo::exists(QFileInfo(data.path()).dir().filePath(QStringLiteral("evil.fbk"))));

    // A server location needs the workstation path to extract into.
    BackupLocation server = location;
    server.ConnectionType = 1;
    server.Server = QStringLiteral("club-server");
    BackupRestoreIB remote(server, testEnvironment());
    // A local location accepted this same zip in the loop above, so the exception comes from the
    // server location and not from the zip's contents. It is called without RunCommand so that the
    // exception reaches the test.
    EXPECT_THROW(remote.backupFileFromZip(source.filePath(QStringLiteral("one fbk.zip"))), EPYCException);
}

// A zip whose backup is named like a backup already beside the database (the
// newest one, say): that backup is never overwritten.
TEST(RestoreFromAZip, ABackupOfTheSameNameBesideTheDatabaseStaysAsItWas)
{
    ScriptedDialogs d;
    ScopedDialogs use(d);
    test::TempDir data;
    test::TempDir source;
    const BackupLocation location = localLocation(data.filePath(QStringLiteral("pennant.fdb")));
    const QString newest = data.filePath(QStringLiteral("pennant.fbk"));
    const QByteArray newestBytes = noise(70000, 11);
    writeFile(newest, newestBytes);
    const QString zip = source.filePath(QStringLiteral("older.zip"));
    // The entry has the same name as the newest backup but different bytes, so an overwrite would
    // show when that file is read again.
    makeZip(zip, {{QStringLiteral("pennant.fbk"), "the older backup"}});

    BackupRestoreIB work(location, testEnvironment());
    for (int i = 0; i < 2; ++i) { // twice: each extraction gets a name of its own
        const QString result = work.backupFileFromZip(zip);
        ASSERT_FALSE(result.isEmpty()) << d.asked().size();
        EXPECT_NE(result, newest);
        EXPECT_EQ(readFile(result), QByteArray("the older backup"));
        EXPECT_EQ(readFile(newest), newestBytes);
    }
    // Three files are the newest backup and the two extractions. The database is only a path here
    // and is never created. Had the second extraction reused the first one's name, there would be
    // two.
    EXPECT_EQ(QDir(data.path()).entryList(QDir::Files).size(), 3);
    EXPECT_TRUE(d.asked().isEmpty());
}

// The Data Manager's zipped backup: extracted beside the zip under the
// entry's own name when that is free, else under a new name; a file that is
// there stays as it was.
TEST(ExtractSingleBackup, NeverOverAFileThatIsThere)
{
    test::TempDir dir;
    const QString zip = dir.filePath(QStringLiteral("club.zip"));
    makeZip(zip, {{QStringLiteral("saved/club.fbk"), "from the zip"}});
    // Problems come back in the result's error text, so an empty error means success and
    // backupFile then names the extracted file.
    const ZipBackupResult first = ExtractSingleBackup(zip);
    EXPECT_TRUE(first.error.isEmpty()) << first.error.toStdString();
    EXPECT_EQ(first.backupFile, dir.filePath(QStringLiteral("club.fbk")));
    EXPECT_EQ(readFile(first.backupFile), QByteArray("from the zip"));

    // Changes the first extraction's content, so that "kept" and "from the zip" tell the two files
    // apart after the second run.
    writeFile(first.backupFile, "kept");
    const ZipBackupResult second = ExtractSingleBackup(zip);
    EXPECT_TRUE(second.error.isEmpty()) << second.error.toStdString();
    EXPECT_NE(second.backupFile, first.backupFile);
    EXPECT_EQ(FolderOf(second.backupFile), FolderOf(first.backupFile));
    EXPECT_TRUE(FileNameOf(second.backupFile).endsWith(QStringLiteral(".fbk")));
    EXPECT_EQ(readFile(second.backupFile), QByteArray("from the zip"));
    EXPECT_EQ(readFile(first.backupFile), QByteArray("kept"));

    // a damaged zip leaves nothing behind
    const QString damaged = dir.filePath(QStringLiteral("damaged.zip"));
    makeZip(damaged, {{QStringLiteral("other.fbk"), noise(50000)}});
    pennant::testing::damageEntryAt(damaged, 0);
    // Taken after the zip is made and damaged, so the list already holds damaged.zip and any
    // difference afterwards comes from the extraction.
    const QStringList before = QDir(dir.path()).entryList(QDir::Files);
    EXPECT_FALSE(ExtractSingleBackup(damaged).error.isEmpty());
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), before);
}

// Checks names and paths only: the folders used here are plain strings, and no file is created for
// them.
TEST(ProposedRestore, TheLastBackupElseTheDatabasesFbk)
{
    BackupLocation l = localLocation(QStringLiteral("/data/north/pennant.fdb"));
    EXPECT_EQ(ProposedRestoreFile(l, {}), QStringLiteral("/data/north/pennant.fbk"));
    // A recorded backup file wins over the name derived from the database, even though it lies in
    // another folder.
    l.BackupFile = QStringLiteral("/backups/pennant.fbk");
    EXPECT_EQ(ProposedRestoreFile(l, {}), QStringLiteral("/backups/pennant.fbk"));
    // The dot in the folder "North.Club" must not be taken for the start of an extension. The file
    // name has none, so .BAK is appended.
    EXPECT_EQ(WithExtension(QStringLiteral("C:\\Data\\North.Club\\pennant"), QStringLiteral(".BAK")),
              QStringLiteral("C:\\Data\\North.Club\\pennant.BAK"));
    // The folder keeps its closing separator, and backslash paths are split whatever platform the
    // test runs on.
    EXPECT_EQ(FolderOf(QStringLiteral("C:\\Data\\pennant.fdb")), QStringLiteral("C:\\Data\\"));
    EXPECT_EQ(FileNameOf(QStringLiteral("/a/b/c.fbk")), QStringLiteral("c.fbk"));
}

} // namespace
} // namespace pennant::maintenance::testing
