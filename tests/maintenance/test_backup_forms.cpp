// What the backup windows decide themselves: which controls each mode shows,
// the quiet restore that runs and closes on its own, the zip chosen as a
// backup, and the compact's closing box.

#include "BackupFixture.h"

#include "../platform_archive/ArchiveTestFiles.h"
#include "../platform_settings/ScratchSettings.h"

#include "maintenance/BackupCommands.h"
#include "maintenance/forms/BackupRestoreIBForm.h"
#include "core/ErrorBox.h"
#include "maintenance/BackupSource.h"
#include "maintenance/DataManager.h"
#include "maintenance/forms/BackupWindows.h"
#include "maintenance/forms/ZipForm.h"
#include "platform/dialogs/ScriptedDialogs.h"

#include <QCheckBox>
#include <QCryptographicHash>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QCoreApplication>
#include <QProgressBar>
#include <QPushButton>

#include <algorithm>
#include <set>

namespace pennant::maintenance::testing {
namespace {

using ui::ScopedDialogs;
using ui::ScriptedDialogs;

TEST(BackupWindow, EachModeShowsItsOwnButton)
{
    const BackupLocation location = localLocation(QStringLiteral("/data/north/pennant.fdb"));
    BackupEnvironment env = testEnvironment();
    env.programPath = QStringLiteral("/usr/bin/pennantIB");
    struct Case
    {
        int mode;
        QString caption;
        bool backup, restore, validate;
    };
    for (const Case &c : {Case{0, "Database Backup", true, false, false}, Case{1, "Database Restore", false, true, false},
                          Case{2, "Database Validation", false, false, true}}) {
        BackupRestoreIBForm form;
        form.SetupForLocation(location, env, QStringLiteral("/data/north/pennant.fbk"), c.mode, false);
        EXPECT_EQ(form.windowTitle(), c.caption);
        EXPECT_EQ(!form.BackupButton->isHidden(), c.backup);
        EXPECT_EQ(!form.RestoreButton->isHidden(), c.restore);
        EXPECT_EQ(!form.ValidateButton->isHidden(), c.validate);
        EXPECT_EQ(form.DatabaseEdit->text(), "/data/north/pennant.fdb");
        EXPECT_EQ(form.BackupFileEdit->text(), "/data/north/pennant.fbk");
        EXPECT_TRUE(form.GroupBoxValidate->isHidden()); // "Show Validation Settings" is off
        EXPECT_TRUE(form.CheckKeepSyncCode->isHidden());
    }

    env.showValidationSettings = true;
    BackupRestoreIBForm validation;
    validation.SetupForValidation(location, env, location.Location);
    EXPECT_EQ(validation.windowTitle(), "Database Validation");
    EXPECT_TRUE(validation.BackupFileEdit->isHidden());
    EXPECT_FALSE(validation.GroupBoxValidate->isHidden());
    EXPECT_EQ(validation.EngineLog->maximumHeight(), 113);
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(validation.CheckBox[i]->isChecked(), i >= 6) << i;

    // "Keep First Sync Code" only for a program run from a development folder.
    env.programPath = QStringLiteral("/home/dev/pennant/build/bin/pennantIB");
    BackupRestoreIBForm development;
    development.SetupForLocation(location, env, {}, 1, false);
    EXPECT_FALSE(development.CheckKeepSyncCode->isHidden());
    EXPECT_TRUE(BackupRestoreIB::isDevelopmentProgram(QStringLiteral("/home/dev/pennant/build/bin/pennantIB")));
    EXPECT_FALSE(BackupRestoreIB::isDevelopmentProgram(QStringLiteral("/usr/bin/pennantIB")));
}

class BackupWindowsTest : public ::testing::Test
{
protected:
    BackupWindowsTest() : use(dialogs)
    {
        fillSampleDatabase(db.connection(), 2000);
        db.connection().close();
        LastBackup() = {};
    }

    test::ScratchSettings scratch;
    ScriptedDialogs dialogs;
    ScopedDialogs use;
    test::TestDatabase db;
    BackupEnvironment env = testEnvironment(db.folder());
};

TEST_F(BackupWindowsTest, AQuietRestoreRunsAndClosesTheWindowByItself)
{
    const BackupLocation location = localLocation(db.path());
    const BackupDatabaseResult backup = BackupDatabase(location, env, false, true, false);
    ASSERT_TRUE(backup.succeeded);
    ASSERT_TRUE(QFileInfo(backup.zipName).isFile());
    const QString target = QDir(db.folder()).filePath(QStringLiteral("new-location.fdb"));
    EXPECT_TRUE(RunQuietRestore(backup.backupName, localLocation(target), env));
    EXPECT_EQ(factsOf(target), factsOf(db.path()));
    EXPECT_TRUE(dialogs.asked().isEmpty());

    // A zip chosen as the backup is unpacked beside the database, under a new
    // name made from the backup's.
    const QString zip = QDir(db.folder()).filePath(QStringLiteral("chosen.zip"));
    pennant::testing::makeZip(zip, {{QStringLiteral("saved.fbk"), QByteArray("not really a backup")}});
    BackupRestoreIBForm form;
    form.SetupForLocation(location, env, backup.backupName, 1, false);
    dialogs.answerText(zip);
    form.BrowseBackupFileClick();
    const QFileInfo unpacked(form.BackupFileEdit->text());
    EXPECT_EQ(unpacked.absolutePath(), QFileInfo(db.folder()).absoluteFilePath());
    EXPECT_TRUE(unpacked.fileName().startsWith(QStringLiteral("saved.")) && unpacked.suffix() == QStringLiteral("fbk"))
        << unpacked.fileName().toStdString();
    EXPECT_EQ(pennant::testing::readFile(unpacked.filePath()), QByteArray("not really a backup"));
    EXPECT_EQ(dialogs.asked().at(0).filter, BackupRestoreIB::backupFilter(true));

    // Validation from the Data Manager's command.
    ValidationOutcome outcome;
    {
        BackupRestoreIBForm check;
        check.SetupForValidation(location, env, location.Location);
        dialogs.clear();
        check.ValidateButtonClick();
        EXPECT_TRUE(check.ValidationCompleted());
        EXPECT_TRUE(check.ValidationHealthy());
        // The log says when the validation starts and when it is complete.
        const QStringList log = check.EngineLog->toPlainText().split(QLatin1Char('\n'));
        EXPECT_EQ(log.first(), QStringLiteral("Validation is starting,please wait...."));
        EXPECT_EQ(log.last(), QStringLiteral("Validation is complete"));
        EXPECT_FALSE(check.EngineLog->isHidden());
    }
    EXPECT_EQ(dialogs.asked().size(), 1);
}

// The window as it looks while the engine works: what the bar, the Close
// button and the window's width were at every line of the engine's output.
class WatchedBackupForm : public BackupRestoreIBForm
{
public:
    void addLogLine(const QString &line) override
    {
        BackupRestoreIBForm::addLogLine(line);
        barValues.push_back(ProgressBar()->value());
        closeEnabled = closeEnabled || CloseButton->isEnabled();
        widest = qMax(widest, width());
        reject(); // Escape or the window's close box while it runs
        stillOpen = stillOpen && isVisible();
    }
    std::vector<int> barValues;
    bool closeEnabled = false;
    bool stillOpen = true;
    int widest = 0;
};

TEST_F(BackupWindowsTest, ARunMovesTheBarKeepsCloseDisabledAndEndsWithItsResult)
{
    // A backup file deep in folders with long names: the window never widens for it.
    const QString deep = QDir(db.folder()).filePath(
        QStringLiteral("Association backups kept for the annual general meeting/Season two thousand and twenty six"));
    ASSERT_TRUE(QDir().mkpath(deep));
    struct Case
    {
        const char *what;
        int mode;
        QString database;
        QString backupFile;
        QString result;
    };
    const QString backup = QDir(deep).filePath(QStringLiteral("pennant.fbk"));
    const QString restored = QDir(deep).filePath(QStringLiteral("restored.fdb"));
    const Case cases[] = {
        {"backup", 0, db.path(), backup, QStringLiteral("Backup completed")},
        {"restore into a new file", 1, restored, backup, QStringLiteral("Restore completed")},
        {"backup of a database that is not there", 0, QDir(db.folder()).filePath(QStringLiteral("missing.fdb")),
         QDir(deep).filePath(QStringLiteral("other.fbk")), QStringLiteral("Backup not completed")},
    };
    for (const Case &c : cases) {
        dialogs.clear();
        WatchedBackupForm form;
        form.SetupForLocation(localLocation(c.database), env, c.backupFile, c.mode, false);
        form.show();
        QCoreApplication::processEvents();
        const int width = form.width();
        if (c.mode == 0)
            form.BackupButtonClick();
        else
            form.RestoreButtonClick();
        EXPECT_EQ(form.statusText(), c.result) << c.what;
        EXPECT_EQ(form.StatusLine()->text(), c.result) << c.what;
        EXPECT_TRUE(form.CloseButton->isEnabled()) << c.what;
        EXPECT_FALSE(form.closeEnabled) << c.what;
        EXPECT_TRUE(form.stillOpen) << c.what;
        EXPECT_LE(form.widest, width) << c.what;
        EXPECT_TRUE(form.EngineLog->isHidden()) << c.what; // the engine's lines are not what is shown
        if (c.result.endsWith(QLatin1String("not completed")))
            continue;
        // The bar moved on with the engine's work, never back, and is full at the end.
        ASSERT_FALSE(form.barValues.empty()) << c.what;
        EXPECT_TRUE(std::is_sorted(form.barValues.begin(), form.barValues.end())) << c.what;
        std::set<int> distinct(form.barValues.begin(), form.barValues.end());
        EXPECT_GE(distinct.size(), 3u) << c.what;
        EXPECT_GT(form.barValues.back(), 50) << c.what;
        EXPECT_EQ(form.ProgressBar()->value(), 100) << c.what;
    }
    EXPECT_TRUE(QFileInfo(restored).isFile());
}

TEST_F(BackupWindowsTest, ALongPathIsShortenedInTheStatusLine)
{
    BackupRestoreIBForm form;
    form.SetupForLocation(localLocation(db.path()), env, {}, 0, false);
    form.show();
    QCoreApplication::processEvents();
    const int width = form.width();
    const QString path = QStringLiteral("/srv/association/") + QString(300, QLatin1Char('x')) + QStringLiteral("/pennant.fdb");
    form.BeginRun(QStringLiteral("Backing up %1").arg(path));
    QCoreApplication::processEvents();
    EXPECT_EQ(form.width(), width);
    EXPECT_EQ(form.statusText(), "Backing up " + path);
    const QString shown = form.StatusLine()->text();
    EXPECT_TRUE(shown.startsWith(QLatin1String("Backing up"))) << shown.toStdString();
    EXPECT_TRUE(shown.endsWith(QLatin1String("pennant.fdb"))) << shown.toStdString();
    EXPECT_LE(form.StatusLine()->fontMetrics().horizontalAdvance(shown), form.StatusLine()->contentsRect().width());
    EXPECT_FALSE(form.CloseButton->isEnabled());
    form.EndRun(QStringLiteral("Backup completed"), true);
    EXPECT_TRUE(form.CloseButton->isEnabled());
}

TEST_F(BackupWindowsTest, PartialFilesLeftByKilledRunsAreRemovedWhenTheWindowOpens)
{
    const QDir folder(db.folder());
    const QString backupFolder = folder.filePath(QStringLiteral("backups"));
    ASSERT_TRUE(QDir().mkpath(backupFolder));
    env.backupFolder = backupFolder;
    const auto touch = [](const QString &path) {
        QFile f(path);
        return f.open(QIODevice::WriteOnly) && f.write("left over") > 0;
    };
    struct Case
    {
        QString file;
        bool removed;
    };
    const Case cases[] = {
        {folder.filePath(QStringLiteral("pennant.1a2b3c4d.partial")), true},                 // a killed backup
        {folder.filePath(QStringLiteral("test.0badf00d.partial")), true},                    // a killed restore
        {folder.filePath(QStringLiteral("pennant(without photos).00c0ffee.partial")), true}, // the support backup
        {folder.filePath(QStringLiteral("pennant-support-copy.12345678.partial")), true},
        {QDir(backupFolder).filePath(QStringLiteral("PYC-9-3-2026(North Club).deadbeef.partial")), true}, // a zip copy
        {folder.filePath(QStringLiteral("notes.partial")), false},               // not a name of ours
        {folder.filePath(QStringLiteral("other.1a2b3c4d.partial")), false},      // another database's
        {folder.filePath(QStringLiteral("pennant.1a2b3c4.partial")), false},     // not eight hex digits
        {folder.filePath(QStringLiteral("pennant.fbk")), false},
    };
    for (const Case &c : cases)
        ASSERT_TRUE(touch(c.file)) << c.file.toStdString();

    // A server location's files may be another workstation's run: kept.
    BackupLocation server = localLocation(db.path());
    server.Server = QStringLiteral("club-server");
    server.ConnectionType = 1;
    EXPECT_TRUE(BackupRestoreIBForm::StalePartialFiles(server, env, folder.filePath("pennant.fbk")).isEmpty());

    BackupRestoreIBForm form;
    form.SetupForLocation(localLocation(db.path()), env, folder.filePath(QStringLiteral("pennant.fbk")), 0, false);
    for (const Case &c : cases)
        EXPECT_EQ(QFileInfo::exists(c.file), !c.removed) << c.file.toStdString();
}

TEST_F(BackupWindowsTest, TheCompactButtonSaysWhatHappened)
{
    const BackupLocation location = localLocation(db.path());
    ZipForm form(location, env);
    EXPECT_EQ(form.LabelLocation->text(), db.path());
    const CompactResult done = form.btnCompactClick(true);
    EXPECT_TRUE(done.succeeded);
    ASSERT_EQ(dialogs.asked().size(), 1);
    EXPECT_TRUE(dialogs.asked().at(0).text.startsWith(QLatin1String("Database compacted successfully.")));
    EXPECT_TRUE(LastBackup().succeeded);

    // Without a sender nothing is shown when it worked; a failure is always said.
    dialogs.clear();
    EXPECT_TRUE(form.btnCompactClick(false).succeeded);
    EXPECT_TRUE(dialogs.asked().isEmpty());
    Connection user;
    user.open({db.path(), QStringLiteral("SYSDBA"), {}, {}, 15});
    EXPECT_FALSE(form.btnCompactClick(false).succeeded);
    // The restore's own error first, then what it means for the compact.
    ASSERT_EQ(dialogs.asked().size(), 2);
    EXPECT_TRUE(dialogs.asked().at(0).text.startsWith(QLatin1String("An error has occurred in restoring database.")))
        << dialogs.asked().at(0).text.toStdString();
    EXPECT_TRUE(dialogs.asked().last().text.startsWith(QLatin1String("The database was not compacted")));
}

// What the backup, the restore, the zips and Zip and Email refuse or fail
// with comes to the window that ran them, and the window shows it in the
// same words, with the error icon.
TEST_F(BackupWindowsTest, TheWindowsShowTheRefusalsAndFailuresOfTheirWorkInTheirOwnWords)
{
    const BackupLocation location = localLocation(db.path());
    const QDir folder(db.folder());
    const QString notThere = folder.filePath(QStringLiteral("no such folder"));
    const auto onlyError = [&](const QString &text) {
        ASSERT_EQ(dialogs.asked().size(), 1) << text.toStdString();
        EXPECT_EQ(dialogs.asked().at(0).text, text);
        EXPECT_EQ(dialogs.asked().at(0).icon, ui::Icon::Error);
    };

    // The restore of a backup file that is not there.
    {
        BackupRestoreIBForm form;
        form.SetupForLocation(location, env, folder.filePath(QStringLiteral("nowhere.fbk")), 1, false);
        dialogs.clear();
        form.RestoreButtonClick();
        onlyError(QStringLiteral("The specified backup file cannot be found, please select a different backup file "
                                 "to restore."));
        EXPECT_EQ(form.statusText(), QStringLiteral("Restore not completed"));
        EXPECT_TRUE(form.RestoreButton->isEnabled());
    }

    // A zip chosen as the backup that holds two files.
    {
        const QString zip = folder.filePath(QStringLiteral("two.zip"));
        pennant::testing::makeZip(zip, {{QStringLiteral("a.fbk"), "1"}, {QStringLiteral("b.fbk"), "2"}});
        BackupRestoreIBForm form;
        form.SetupForLocation(location, env, folder.filePath(QStringLiteral("kept.fbk")), 1, false);
        dialogs.clear();
        dialogs.answerText(zip);
        form.BrowseBackupFileClick();
        ASSERT_EQ(dialogs.asked().size(), 2);
        EXPECT_EQ(dialogs.asked().at(1).text,
                  QStringLiteral("The zip file must contain a single backup file with the gbk or fbk extension."));
        EXPECT_EQ(dialogs.asked().at(1).icon, ui::Icon::Error);
        EXPECT_EQ(form.BackupFileEdit->text(), folder.filePath(QStringLiteral("kept.fbk")));
    }

    // A backup whose zip cannot be made: the backup is not completed.
    {
        BackupRestoreIBForm form;
        form.SetupForLocation(location, env, folder.filePath(QStringLiteral("pennant.fbk")), 0, false);
        QString zip = QDir(notThere).filePath(QStringLiteral("pennant.zip"));
        dialogs.clear();
        EXPECT_FALSE(form.RunBackup(db.path(), folder.filePath(QStringLiteral("pennant.fbk")), zip, true, db.folder()));
        ASSERT_EQ(dialogs.asked().size(), 1);
        EXPECT_TRUE(dialogs.asked().at(0).text.startsWith(
            QLatin1String("An error has occurred in making the backup file, the message is ")))
            << dialogs.asked().at(0).text.toStdString();
        EXPECT_EQ(dialogs.asked().at(0).icon, ui::Icon::Error);
        EXPECT_EQ(form.statusText(), QStringLiteral("Backup not completed"));
        EXPECT_FALSE(LastBackup().succeeded);
    }

    // A zip that cannot be copied into the backup folder: the backup is made
    // and says so, then the window says where the zip is.
    {
        BackupRestoreIBForm form;
        const QString backup = folder.filePath(QStringLiteral("moved.fbk"));
        form.SetupForLocation(location, env, backup, 0, false);
        QString zip;
        dialogs.clear();
        EXPECT_TRUE(form.RunBackup(db.path(), backup, zip, true, notThere));
        const QString made = folder.filePath(QStringLiteral("moved.zip"));
        EXPECT_EQ(zip, made);
        EXPECT_TRUE(QFileInfo(made).isFile());
        ASSERT_EQ(dialogs.asked().size(), 2);
        EXPECT_EQ(dialogs.asked().at(0).text,
                  QStringLiteral("Backup of database %1 has been completed to backup file %2").arg(db.path(), backup));
        EXPECT_EQ(dialogs.asked().at(1).text, QStringLiteral("There was an error in copying the zipped backup file to "
                                                             "the backup folder %1 ,however a backup file is located "
                                                             "at %2. The folder %1 does not exist, so the zip file "
                                                             "moved.zip cannot be written there.")
                                                  .arg(notThere, made));
        EXPECT_EQ(dialogs.asked().at(1).icon, ui::Icon::Error);
        EXPECT_EQ(form.statusText(), QStringLiteral("Backup completed"));
        EXPECT_TRUE(LastBackup().succeeded);
    }

    // Zip and Email of a server elsewhere whose workstation path is not there.
    {
        BackupLocation server = location;
        server.ConnectionType = 1;
        server.Server = QStringLiteral("club-server");
        server.WorkStationPath = folder.filePath(QStringLiteral("no-such.fdb"));
        env.isLocalHost = [](const QString &) { return false; };
        int editorCalls = 0;
        dialogs.clear();
        EXPECT_FALSE(ZipAndEmailCommand(server, env, [&](const SupportPackage &) { ++editorCalls; }));
        onlyError(QStringLiteral("The specified workstation path is not a valid path. Please use Edit Location\nand "
                                 "right click the location to specify the workstation path."));
        EXPECT_EQ(editorCalls, 0);
    }
}

} // namespace
} // namespace pennant::maintenance::testing

#include "MaintenanceFixture.h"
#include "maintenance/forms/BackupDataManager.h"

namespace pennant::maintenance::testing {
namespace {

// The Data Manager's commands as the shell connects them.
class DataManagerBackupTest : public test::MaintenanceTest
{
protected:
    DataManagerBackupTest()
    {
        fillSampleDatabase(db.connection(), 1000);
        db.connection().close();
        LastBackup() = {};
        PennantRec rec;
        rec.Location = db.path();
        rec.Description = QStringLiteral("North Club");
        DataLocations().table.append(rec);
        DataLocations().current = 1;
        env.applicationTitle = QStringLiteral("Pennantry");
        env.databaseCredentials = [](bool) { return DatabaseCredentials{QStringLiteral("SYSDBA"), {}}; };
        InstallBackupCommands(env);
    }

    PennantRec &location() { return DataLocations().table[1]; }
    QString file(const QString &name) const { return QDir(db.folder()).filePath(name); }

    test::TestDatabase db;
    DataManagerEnvironment env;
};

TEST_F(DataManagerBackupTest, TheCommandsWorkOnTheSelectedLocationAndRecordWhatTheyDid)
{
    ASSERT_TRUE(env.backupReminder && env.restoreBackup && env.compactDatabase && env.backupRestoreCompact
                && env.checkRepair && env.zipAndEmail && env.versionCheck && env.workstationSettings);

    // The reminder of a location never backed up: Yes backs it up and records it.
    dialogs.answer(ui::Button::Yes, QStringLiteral("no record of the last backup"));
    env.backupReminder(location());
    EXPECT_EQ(location().LastBackupDate.date(), QDate::currentDate());
    EXPECT_EQ(location().BackupFile, file(QStringLiteral("pennant.fbk")));
    EXPECT_TRUE(QFileInfo::exists(file(QStringLiteral("pennant.fbk"))));

    // The reminder at close is about the database in use, which need not be
    // the selected location: its backup goes beside its own file, and the
    // message names both.
    {
        test::TestDatabase inUse;
        fillSampleDatabase(inUse.connection(), 10);
        inUse.connection().close();
        PennantRec used;
        used.Location = inUse.path();
        used.Description = QStringLiteral("South Club");
        DataLocations().databaseFile = db.path(); // the selected location's, as the server reported it
        dialogs.clear();
        dialogs.answer(ui::Button::Yes, QStringLiteral("no record of the last backup"));
        env.backupReminder(used);
        const QString beside = QDir(inUse.folder()).filePath(QStringLiteral("pennant.fbk"));
        EXPECT_EQ(used.BackupFile, beside);
        EXPECT_TRUE(QFileInfo::exists(beside));
        ASSERT_EQ(dialogs.asked().size(), 2);
        EXPECT_TRUE(dialogs.asked().at(1).text.startsWith(
            QStringLiteral("Backup of database %1 has been completed to backup file %2").arg(inUse.path(), beside)))
            << dialogs.asked().at(1).text.toStdString();
        DataLocations().databaseFile.clear();
    }

    // The compact the upgrade asks for.
    EXPECT_TRUE(env.compactDatabase(location()));
    EXPECT_EQ(rowCount(db.path(), QStringLiteral("BK_MATCHES")), 1000);

    // A new location restored from the backup.
    PennantRec other;
    other.Location = file(QStringLiteral("other.fdb"));
    EXPECT_TRUE(env.restoreBackup(location().BackupFile, other));
    EXPECT_EQ(rowCount(other.Location, QStringLiteral("BK_MATCHES")), 1000);

    // Version check: the report of the location.
    dialogs.clear();
    env.versionCheck();
    ASSERT_EQ(dialogs.asked().size(), 1);
    EXPECT_TRUE(dialogs.asked().at(0).text.startsWith(QLatin1String("Pennantry Version :")));
    EXPECT_TRUE(dialogs.asked().at(0).text.contains(QLatin1String("Data Location :") + db.path()));

    // Without a selected location the commands say so (Zip and Email says nothing).
    DataLocations().current = 0;
    dialogs.clear();
    env.checkRepair();
    env.backupRestoreCompact();
    env.versionCheck();
    env.zipAndEmail();
    ASSERT_EQ(dialogs.asked().size(), 3);
    for (const ui::Question &q : dialogs.asked())
        EXPECT_EQ(q.text, NoLocationWarning);
}

// A path of Length bytes under Root for a database file: folders of 40
// characters, then one of what is left.
QString pathOfLength(const QString &root, int length)
{
    QString folder = root;
    const QString name = QStringLiteral("pennant.fdb");
    while (QFile::encodeName(folder).size() + 41 + 1 + name.size() + 1 <= length)
        folder += QLatin1Char('/') + QString(40, QLatin1Char('l'));
    folder += QLatin1Char('/') + QString(length - int(QFile::encodeName(folder).size()) - 1 - int(name.size()) - 1,
                                         QLatin1Char('m'));
    QDir().mkpath(folder);
    return folder + QLatin1Char('/') + name;
}

QByteArray digestOf(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256)
                                       : QByteArray();
}

// Two locations side by side, one of them with a database path of 256 bytes
// or more: each is selected in the Data Manager (the long one too, its file
// read whole), and the backup the Data Manager's commands make of the
// selected one goes beside its own database. A selection that fails leaves
// nothing of the location selected before: the backup of the location that
// failed never goes over another location's backup.
TEST_F(DataManagerBackupTest, EachOfTwoLocationsIsSelectedAndBackedUpBesideItsOwnDatabase)
{
    DataManager manager(env, DataLocations());
    manager.showLocation(1);
    EXPECT_TRUE(SameDatabaseFile(DataLocations().databaseFile, db.path())) << DataLocations().databaseFile.toStdString();
    const BackupDatabaseResult north =
        BackupDatabaseAutomatic(ToBackupLocation(location()), BackupEnvironmentFor(env), false, false);
    ASSERT_TRUE(north.succeeded) << dialogs.asked().value(0).text.toStdString();
    ASSERT_EQ(north.backupName, file(QStringLiteral("pennant.fbk")));
    const QByteArray northBackup = digestOf(north.backupName);

    for (const int length : {256, 358}) {
        SCOPED_TRACE(length);
        test::TempDir place;
        const QString longFile = pathOfLength(place.path(), length);
        ASSERT_EQ(QFile::encodeName(longFile).size(), length);
        ASSERT_TRUE(QFile::copy(db.path(), longFile));
        {
            Connection c;
            c.open({longFile, QStringLiteral("SYSDBA"), {}, {}, 15});
            fillSampleDatabase(c, 20, 900001);
        }
        PennantRec rec;
        rec.Location = longFile;
        rec.Description = QStringLiteral("Long Club");
        const int number = DataLocations().table.append(rec);

        manager.showLocation(1);
        dialogs.clear();
        manager.showLocation(number);
        EXPECT_TRUE(dialogs.asked().isEmpty()) << dialogs.asked().value(0).text.toStdString();
        EXPECT_EQ(DataLocations().current, number);
        EXPECT_EQ(DataLocations().databaseFile, longFile);
        const BackupDatabaseResult made = BackupDatabaseAutomatic(ToBackupLocation(DataLocations().table[number]),
                                                                  BackupEnvironmentFor(env), false, false);
        ASSERT_TRUE(made.succeeded) << dialogs.asked().value(0).text.toStdString();
        EXPECT_EQ(made.backupName, JoinPath(FolderOf(longFile), QStringLiteral("pennant.fbk")));
        EXPECT_EQ(rowCount(db.path(), QStringLiteral("BK_MATCHES")), 1000);
        EXPECT_EQ(digestOf(north.backupName), northBackup);

        // A location whose database does not open, selected after North.
        PennantRec gone;
        gone.Location = QDir(place.path()).filePath(QStringLiteral("gone/pennant.fdb"));
        gone.Description = QStringLiteral("Gone Club");
        const int goneNumber = DataLocations().table.append(gone);
        manager.showLocation(1);
        EXPECT_THROW(manager.showLocation(goneNumber), std::exception);
        EXPECT_EQ(DataLocations().databaseFile, QString());
        dialogs.clear();
        bool goneMade = false;
        RunCommand([&] {
            goneMade = BackupDatabaseAutomatic(ToBackupLocation(gone), BackupEnvironmentFor(env), false, false).succeeded;
        });
        EXPECT_FALSE(goneMade);
        EXPECT_EQ(digestOf(north.backupName), northBackup);
        DataLocations().table.remove(goneNumber);
        DataLocations().table.remove(number);
    }
}

} // namespace
} // namespace pennant::maintenance::testing
