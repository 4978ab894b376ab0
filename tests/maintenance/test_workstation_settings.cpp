// The workstation settings: what OK writes, in which order its refusals come,
// the rules of the dialog's controls, and where the passwords go.

#include "../platform_settings/ScratchSettings.h"

#include "maintenance/WorkstationSettings.h"
#include "maintenance/forms/WorkstationSettingsForm.h"
#include "platform/settings/SecretStore.h"
#include "platform/settings/SettingsStore.h"
#include "platform/dialogs/ScriptedDialogs.h"
#include "core/EPYCException.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

namespace pennant::maintenance {
namespace {

using test::ScratchSettings;
using ui::Button;
using ui::ScopedDialogs;
using ui::ScriptedDialogs;

// A stored value as its text ("<missing>" when there is none).
QString machine(const QString &name)
{
    // Everything is read back as text, numbers and switches included, so the tests compare with
    // "1" or "0". The fallback tells an entry that was not written from one stored empty.
    return ReadSetting(name, QStringLiteral("<missing>"), QStringLiteral("S"), true, ProductKey).toString();
}

TEST(WorkstationSettings, DefaultsWhenNothingIsStored)
{
    // Must stand before the load, because the values below are expected only while the store holds
    // nothing.
    ScratchSettings s;
    const WorkstationSettingsValues v = LoadWorkstationSettings();
    EXPECT_EQ(v.smtpServer, DefaultSmtpServer);
    EXPECT_EQ(v.smtpPort, "25");
    EXPECT_EQ(v.proxyPort, "80");
    EXPECT_FALSE(v.useProxy);
    EXPECT_TRUE(v.ftpPassiveMode);
    EXPECT_EQ(v.cdDrive, "D");
    EXPECT_TRUE(v.allowUpdates);
    EXPECT_FALSE(v.publishLocations);
    EXPECT_EQ(v.backupDays, "2");
    EXPECT_EQ(v.updateCheckDays, 7);
    EXPECT_TRUE(v.checkForUpdates);
    // This is a position in the page size list, not a byte count; the page size test below ties
    // position 1 to 2048 and position 4 to 16384.
    EXPECT_EQ(v.pageSizeIndex, 3);
    EXPECT_TRUE(v.backupFolder.isEmpty());
}

// What OK writes for one changed box, and what the program keeps from it.
TEST(WorkstationSettings, OkWritesEachValueAsItsKind)
{
    // One edit to freshly loaded values, the entry to look up after the save, and the text
    // expected there. A %1 in a path stands for the scratch folder, which does not exist yet when
    // the table is built.
    struct Case
    {
        const char *name;
        std::function<void(WorkstationSettingsValues &)> change;
        QString setting;
        QString written;
    };
    // The pairs show the conversions: "abc" is no number and falls back to the default 2, while "
    // 14 " loses its blanks. Page size is stored as its position 1, not as 2048. Publishing is
    // written as 0 whenever updates are off, even if it was ticked; the case after it relies on
    // updates being on by default.
    const Case cases[] = {
        {"backup days abc", [](auto &v) { v.backupDays = "abc"; }, "Backup Days", "2"},
        {"backup days 14", [](auto &v) { v.backupDays = " 14 "; }, "Backup Days", "14"},
        {"page size 2048", [](auto &v) { v.pageSizeIndex = 1; }, "Page Size", "1"},
        {"updates off: no publishing", [](auto &v) { v.allowUpdates = false; v.publishLocations = true; },
         "Publish Locations", "0"},
        {"updates on: publishing", [](auto &v) { v.publishLocations = true; }, "Publish Locations", "1"},
        {"proxy user", [](auto &v) { v.proxyUserName = "office"; }, "Proxy Server UserName", "office"},
        {"use proxy", [](auto &v) { v.useProxy = true; }, "Use Proxy Server", "1"},
        {"passive off", [](auto &v) { v.ftpPassiveMode = false; }, "FTP Passive Mode", "0"},
        {"remove photos", [](auto &v) { v.removePhotos = true; }, "Remove Photos", "1"},
        {"cd drive lower case", [](auto &v) { v.cdDrive = "e"; }, "CD Drive", "E"},
        {"backup folder gets its separator", [](auto &v) { v.backupFolder = "%1/backups"; }, "Backup Folder",
         "%1/backups/"},
        {"check days", [](auto &v) { v.updateCheckDays = 30; }, "Update Check Days", "30"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A new store for each case, so a value written by an earlier case cannot satisfy a later
        // one.
        ScratchSettings s;
        WorkstationSettingsValues v = LoadWorkstationSettings();
        c.change(v);
        // With a scratch folder /tmp/x the value becomes /tmp/x/backups and the stored text must
        // be /tmp/x/backups/. The check keeps arg() away from strings without a marker, for which
        // Qt prints a warning.
        if (v.backupFolder.contains("%1"))
            v.backupFolder = v.backupFolder.arg(s.dir.path());
        const WorkstationSaveResult r = SaveWorkstationSettings(v);
        EXPECT_TRUE(r.accepted);
        const QString expected = c.written.contains("%1") ? c.written.arg(s.dir.path()) : c.written;
        EXPECT_EQ(machine(c.setting), expected);
    }
}

TEST(WorkstationSettings, PageSizeSetsTheRestorePageSize)
{
    ScratchSettings s;
    WorkstationSettingsValues v = LoadWorkstationSettings();
    v.pageSizeIndex = 1;
    EXPECT_EQ(SaveWorkstationSettings(v).restorePageSize, 2048);
    // The size handed back by the save and the one a separate call finds must agree, so the save
    // has to leave it where RestorePageSize can pick it up.
    EXPECT_EQ(RestorePageSize(), 2048);
    // A second save in the same store shows that the size follows the latest choice and is not
    // fixed by the first.
    v.pageSizeIndex = 4;
    EXPECT_EQ(SaveWorkstationSettings(v).restorePageSize, 16384);
    EXPECT_EQ(RestorePageSize(), 16384);
    // A combo box with no selection has index -1 in Qt; the lookup answers that with 4096.
    EXPECT_EQ(PageSizeBytes(-1), 4096);
}

TEST(WorkstationSettings, PasswordsGoToTheSecretStoreOnly)
{
    ScratchSettings s;
    WorkstationSettingsValues v = LoadWorkstationSettings();
    v.betaPassword = QStringLiteral("beta-secret");
    v.proxyPassword = QStringLiteral("proxy-secret");
    // Stops the test on a refusal, since the checks that the file lacks the passwords would then
    // pass without proving anything.
    ASSERT_TRUE(SaveWorkstationSettings(v).accepted);
    // Reads the raw bytes of the file, so a clear password is found whatever entry it was written
    // under.
    const QByteArray ini = ScratchSettings::read(settings::storeFile(true));
    EXPECT_FALSE(ini.contains("beta-secret"));
    EXPECT_FALSE(ini.contains("proxy-secret"));
    EXPECT_EQ(settings::SecretStore::read(BetaPasswordSecret).value_or(""), "beta-secret");
    EXPECT_EQ(settings::SecretStore::read(ProxyServerPasswordSecret).value_or(""), "proxy-secret");
    const WorkstationSettingsValues back = LoadWorkstationSettings();
    EXPECT_EQ(back.betaPassword, "beta-secret");
    EXPECT_EQ(back.proxyPassword, "proxy-secret");

    // A password an older installation left in the settings file moves to the secret store.
    WriteSetting(QStringLiteral("Proxy Server Password"), QStringLiteral("old-clear"), QStringLiteral("S"), true,
                 ProductKey);
    // The load itself does the move; no save is needed. The secret store still holds
    // "proxy-secret" at this point, so the value found in the settings file wins and replaces it.
    EXPECT_EQ(LoadWorkstationSettings().proxyPassword, "old-clear");
    EXPECT_FALSE(ScratchSettings::read(settings::storeFile(true)).contains("old-clear"));
    EXPECT_EQ(settings::SecretStore::read(ProxyServerPasswordSecret).value_or(""), "old-clear");
}

TEST(WorkstationSettings, RefusalsInTheirOrder)
{
    // One store serves the whole test, so each step starts from what the earlier ones wrote,
    // including those that were refused halfway.
    ScratchSettings s;
    ScriptedDialogs d;
    ScopedDialogs use(d);

    // CD update without a drive: nothing written.
    WorkstationSettingsValues v = LoadWorkstationSettings();
    v.upgradeMethod = 1;
    v.cdDrive.clear();
    // A marker that differs from the default 2: if any writing came before the drive check, it
    // would show up in the lookup below.
    v.backupDays = "9";
    try {
        (void)SaveWorkstationSettings(v);
        ADD_FAILURE() << "no refusal";
    } catch (const EPYCException &e) {
        EXPECT_EQ(e.message(), "You must select a drive letter for your update files.");
    }
    EXPECT_EQ(machine("Backup Days"), "<missing>");

    // A drive that is no CD drive: the question the window asks first (the
    // save itself asks nothing); none for a CD drive or another method.
    v.cdDrive = "F";
    // The detected drives are passed in and the question comes back as text, so no hardware or
    // window is involved. An empty text means there is nothing to ask.
    EXPECT_EQ(WorkstationSaveQuestion(v, {QStringLiteral("D")}),
              "The drive you have entered does not appear to be a CD drive. Do you wish to continue with this setting?");
    EXPECT_TRUE(WorkstationSaveQuestion(v, {QStringLiteral("D"), QStringLiteral("F")}).isEmpty());
    // Without the CD method the drive letter does not matter, so F raises no question although
    // only D is detected.
    v.upgradeMethod = 0;
    EXPECT_TRUE(WorkstationSaveQuestion(v, {QStringLiteral("D")}).isEmpty());
    v.upgradeMethod = 1;
    EXPECT_TRUE(SaveWorkstationSettings(v).accepted);
    EXPECT_EQ(machine("CD Drive"), "F");
    EXPECT_TRUE(d.asked().isEmpty());

    // A backup folder that cannot be made: the error names it with its
    // separator, and what came before stays written.
    v = LoadWorkstationSettings();
    v.upgradeMethod = 0;
    v.backupDays = "5";
    // Several parent levels are missing, which makes the creation fail. The data folder further
    // down lacks just its last level and is created.
    v.backupFolder = s.path("no/such/parent/Backups");
    try {
        (void)SaveWorkstationSettings(v);
        ADD_FAILURE() << "no refusal";
    } catch (const EPYCException &e) {
        EXPECT_EQ(e.message(), QStringLiteral("The folder %1/ could not be created. You may not have sufficient rights "
                                              "to create it.")
                                   .arg(s.path("no/such/parent/Backups")));
    }
    // Unlike the drive refusal, this one comes in the middle of the writing, and the entries
    // already written are not rolled back.
    EXPECT_EQ(machine("Backup Days"), "5");

    // GMail without the authentication: refused after GMail and Use Authentication were written.
    v = LoadWorkstationSettings();
    v.upgradeMethod = 0;
    v.gmail = true;
    try {
        (void)SaveWorkstationSettings(v);
        ADD_FAILURE() << "no refusal";
    } catch (const EPYCException &e) {
        EXPECT_EQ(e.message(), "You must select the Authentication button below and enter your GMail account "
                               "username and password");
    }
    EXPECT_EQ(machine("GMail"), "1");
    // The test set only the GMail switch; the save turns authentication on along with it.
    EXPECT_EQ(machine("Use Authentication"), "1");
    // The user name and password go straight into the stores while v stays as it was when refused.
    // That the next save is accepted shows the check looks at the stored credentials, not at
    // fields of v.
    WriteSetting(QStringLiteral("SMTP User ID"), QStringLiteral("club@gmail.example"), QStringLiteral("S"), true,
                 ProductKey);
    settings::SecretStore::write(SmtpPasswordSecret, QStringLiteral("pw"));
    EXPECT_TRUE(SaveWorkstationSettings(v).accepted);

    // A data folder is made and handed back.
    v.dataFolder = s.path("Data");
    const WorkstationSaveResult r = SaveWorkstationSettings(v);
    EXPECT_EQ(r.dataFolder, s.path("Data") + "/");
    EXPECT_TRUE(QDir(s.path("Data")).exists());
    EXPECT_EQ(machine("Data Folder"), s.path("Data") + "/");
}

TEST(WorkstationSettings, DriveBoxAndUpgradeRules)
{
    // Detected CD drives and the stored letter go in; the list to show and the selected position
    // come out, with -1 for no selection.
    struct DriveCase
    {
        QStringList cd;
        QString stored;
        QStringList items;
        int selected;
    };
    // The list joins the detected drives with the stored letter, in upper case, sorted and without
    // duplicates. E and G with a stored F give E, F, G and position 1; a stored "d" matches the
    // detected D. With no stored letter the first drive is selected, if there is one.
    const DriveCase drives[] = {
        {{"D"}, "D", {"D"}, 0},
        {{}, "D", {"D"}, 0},                 // listed and selected even when no CD drive
        {{"E", "D"}, "d", {"D", "E"}, 0},
        {{"E", "G"}, "F", {"E", "F", "G"}, 1},
        {{"E"}, "", {"E"}, 0},
        {{}, "", {}, -1},
    };
    for (const DriveCase &c : drives) {
        const DriveChoice choice = CdDriveChoices(c.cd, c.stored);
        EXPECT_EQ(choice.items, c.items) << c.stored.toStdString();
        EXPECT_EQ(choice.selected, c.selected) << c.stored.toStdString();
    }

    // The arguments are whether updates are allowed, the method (0 Internet, 1 CD) and the current
    // version position. The development password is open only while Development Code is selected.
    UpgradeControls c = UpgradeControlRules(true, 0, 1);
    EXPECT_EQ(c.versionItems, (QStringList{"Current Release", "Development Code"}));
    EXPECT_EQ(c.versionIndex, 1);
    EXPECT_TRUE(c.devPasswordEnabled);
    EXPECT_FALSE(c.cdDriveEnabled);
    c = UpgradeControlRules(true, 1, 1); // CD update selects Current Release
    EXPECT_EQ(c.versionItems, QStringList{"Current Release"});
    EXPECT_EQ(c.versionIndex, 0);
    EXPECT_FALSE(c.devPasswordEnabled);
    EXPECT_TRUE(c.cdDriveEnabled);
    // Feeds the previous answer back in, as a user switching methods would: the CD step reduced
    // the position to 0, and the earlier 1 is not restored.
    c = UpgradeControlRules(true, 0, c.versionIndex); // back to Internet keeps Current Release
    EXPECT_EQ(c.versionIndex, 0);
    c = UpgradeControlRules(false, 0, 0);
    EXPECT_FALSE(c.methodEnabled);
    EXPECT_FALSE(c.versionEnabled);
    EXPECT_FALSE(c.publishVisible);
}

TEST(WorkstationSettingsForm, AsksAboutADriveThatIsNoCdDriveBeforeItSaves)
{
    ScratchSettings s;
    ScriptedDialogs d;
    ScopedDialogs use(d);
    // Both entries must be stored before the form is built, because its constructor fills the
    // controls from them.
    WriteSetting(QStringLiteral("Upgrade Method"), 1, QStringLiteral("I"), true, ProductKey);
    WriteSetting(QStringLiteral("CD Drive"), QStringLiteral("F"), QStringLiteral("S"), true, ProductKey);
    // The second argument supplies the detected drives, so the outcome does not depend on the
    // machine running the test.
    WorkstationSetupForm2 form(nullptr, [] { return QStringList{QStringLiteral("D")}; });
    ASSERT_EQ(form.ComboCD->currentText(), "F");
    form.EditBackupDays->setText(QStringLiteral("9"));

    // No: nothing written, the dialog stays open.
    d.answer(Button::No, "The drive you have entered does not appear to be a CD drive. Do you wish to continue "
                         "with this setting?");
    // click() runs the handler before it returns, so the answer has to be queued beforehand and
    // the results can be checked right after.
    form.SaveBtn->click();
    EXPECT_NE(form.result(), QDialog::Accepted);
    EXPECT_EQ(machine("Backup Days"), "<missing>");
    ASSERT_EQ(d.asked().size(), 1);
    EXPECT_EQ(d.asked().at(0).icon, ui::Icon::Error);

    // Yes: saved.
    d.answer(Button::Yes, "does not appear to be a CD drive");
    // The 9 typed earlier is still in the form after the No, so this click saves it without a new
    // entry.
    form.SaveBtn->click();
    EXPECT_EQ(form.result(), QDialog::Accepted);
    EXPECT_EQ(machine("Backup Days"), "9");
    EXPECT_EQ(machine("CD Drive"), "F");
    EXPECT_EQ(d.pending(), 0);
}

TEST(WorkstationSettingsForm, ShowsTheStoredValuesAndWritesOnOk)
{
    ScratchSettings s;
    ScriptedDialogs d;
    ScopedDialogs use(d);
    WriteSetting(QStringLiteral("SMTP Server"), QStringLiteral("mail.club.example"), QStringLiteral("S"), true,
                 ProductKey);
    WriteSetting(QStringLiteral("Upgrade Method"), 1, QStringLiteral("I"), true, ProductKey);
    WorkstationSetupForm2 form(nullptr, [] { return QStringList{QStringLiteral("D")}; });
    EXPECT_EQ(form.SMTPServer->text(), "mail.club.example");
    EXPECT_TRUE(form.CDUpdate->isChecked());
    EXPECT_TRUE(form.ComboCD->isEnabled());
    EXPECT_EQ(form.ComboCD->currentText(), "D");
    // isHidden() reports the control's own state. isVisible() would be false for every control
    // here, as the form is not shown.
    EXPECT_TRUE(form.DevelopmentCode->isHidden());

    form.CheckBoxGoogle->click();
    EXPECT_EQ(form.SMTPServer->text(), GmailSmtpServer);
    EXPECT_EQ(form.SMTPPort->text(), "587");
    // Unticking brings back the server and port that were there before the GMail values replaced
    // them, not blank fields.
    form.CheckBoxGoogle->click();
    EXPECT_EQ(form.SMTPServer->text(), "mail.club.example");
    EXPECT_EQ(form.SMTPPort->text(), "25");

    form.InternetUpdate->click();
    EXPECT_FALSE(form.DevelopmentCode->isHidden());
    EXPECT_FALSE(form.ComboCD->isEnabled());
    // Development Code can be chosen only after the switch to Internet above, and choosing it
    // opens the password box.
    form.DevelopmentCode->click();
    EXPECT_TRUE(form.DevCodeText->isEnabled());
    form.DevCodeText->setText(QStringLiteral("beta-pw"));
    form.EditBackupDays->setText(QStringLiteral("abc"));
    form.ComboPageSize->setCurrentIndex(1);
    form.SaveBtn->click();
    EXPECT_EQ(form.result(), QDialog::Accepted);
    EXPECT_TRUE(form.saveResult().accepted);
    EXPECT_EQ(machine("Backup Days"), "2");
    EXPECT_EQ(machine("Upgrade Version"), "1");
    EXPECT_EQ(machine("Page Size"), "1");
    EXPECT_EQ(settings::SecretStore::read(BetaPasswordSecret).value_or(""), "beta-pw");
    // The method is now Internet, so the save had no drive question to ask.
    EXPECT_TRUE(d.asked().isEmpty());

    // Detect Proxy Server: the three answers.
    struct Kind
    {
        ConnectionKind kind;
        QString text;
    };
    for (const Kind &k : {Kind{ConnectionKind::None, "You do not appear to have a connection. Please connect and try again."},
                          Kind{ConnectionKind::Proxy, "You appear to have a proxy server."},
                          Kind{ConnectionKind::Direct, "No proxy server has been detected."}}) {
        // Forgets the previous round's message, so the count of one below covers this click alone.
        d.clear();
        // Stands in for the real connection test and also checks that the form probes its own
        // update host. It captures by reference, which holds because the click uses it within the
        // same round.
        form.connectionTest = [&](const QString &host) {
            EXPECT_EQ(host, form.updateFtpHost);
            return k.kind;
        };
        form.ProxyCheckButton->click();
        ASSERT_EQ(d.asked().size(), 1);
        EXPECT_EQ(d.asked().at(0).text, k.text);
    }
}

} // namespace
} // namespace pennant::maintenance
