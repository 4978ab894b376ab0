// What the backup windows decide themselves: which controls each mode shows,
// the quiet restore that runs and closes on its own, the zip chosen as a
// backup, and the compact's closing box.

#include "BackupFixture.h"

#include "../platform_archive/ArchiveTestFiles.h"
#include "../platform_settings/ScratchSettings.h"

#include "maintenance/BackupCommands.h"
#include "maintenance/forms/BackupRestoreIBForm.h"
#include "maintenance/forms/BackupWindows.h"
#include "maintenance/forms/ZipForm.h"
#include "platform/dialogs/ScriptedDialogs.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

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
        EXPECT_EQ(form.Edit1->text(), "/data/north/pennant.fdb");
        EXPECT_EQ(form.Edit2->text(), "/data/north/pennant.fbk");
        EXPECT_TRUE(form.GroupBoxValidate->isHidden()); // "Show Validation Settings" is off
        EXPECT_TRUE(form.CheckKeepSyncCode->isHidden());
    }

    env.showValidationSettings = true;
    BackupRestoreIBForm validation;
    validation.SetupForValidation(location, env, location.Location);
    EXPECT_EQ(validation.windowTitle(), "Database Validation");
    EXPECT_TRUE(validation.Edit2->isHidden());
    EXPECT_FALSE(validation.GroupBoxValidate->isHidden());
    EXPECT_EQ(validation.Memo1->maximumHeight(), 113);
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
    form.Edit2PropertiesButtonClick();
    const QFileInfo unpacked(form.Edit2->text());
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
    }
    EXPECT_EQ(dialogs.asked().size(), 1);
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
    ASSERT_FALSE(dialogs.asked().isEmpty());
    EXPECT_TRUE(dialogs.asked().last().text.startsWith(QLatin1String("The database was not compacted")));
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

} // namespace
} // namespace pennant::maintenance::testing
