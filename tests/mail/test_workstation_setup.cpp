/*
 * Drives the workstation setup form and the SMTP authentication form the way a user would, by
 * filling in widgets and clicking buttons, then checks what reached the settings stores, the
 * secret store and the values held in memory. Message boxes go through the fixture's dialogs
 * object: answers are queued before the click that needs them, and the texts shown are read from
 * asked() afterwards. Stored values are read back with setting(), while anySettingsFile() shows
 * that a refused save wrote no configuration. The string list given to the setup form stands for
 * the installed printers, so the tests do not depend on the machine they run on.
 */
#include "MailFixture.h"

#include "core/WorkstationSettings.h"
#include "mail/WorkstationSetup.h"
#include "mail/forms/MailOuterWindows.h"
#include "mail/forms/SMTPAuthenticationForm.h"
#include "mail/forms/WorkstationSetupForm.h"
#include "platform/settings/SecretStore.h"
#include "platform/settings/SettingsStore.h"

#include <QCheckBox>
#include <QDir>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>

namespace pennant::testing {
namespace {

using ui::Button;

class WorkstationSetupTest : public MailTest
{
protected:
    QVariant setting(const char *name, const char *kind = "S")
    {
        const QString k = QString::fromUtf8(kind);
        const QVariant none = k == "I" ? QVariant(-999) : k == "B" ? QVariant(false) : QVariant(QStringLiteral("<none>"));
        return ReadSetting(QString::fromUtf8(name), none, k, true, LauncherKey);
    }
    // Anything of the configuration written: the machine store, or the folders of the user store
    // (the user store also keeps the window's position, which is not configuration).
    bool anySettingsFile() const
    {
        // The user store is judged by its text, not by its existence. Folder settings sit under a
        // key path that contains Locations, so finding that word means a folder was saved.
        return QFileInfo::exists(settings::storeFile(true))
               || test::ScratchSettings::read(settings::storeFile(false)).contains("Locations");
    }
};

// The two provider boxes exclude each other: checking Hotmail unchecks GMail and replaces its
// server. Unchecking Hotmail with a second click gives up the preset and brings back the
// workstation's own server.
TEST_F(WorkstationSetupTest, GMailThenHotmailLeavesHotmailAndTheServicePort)
{
    mail::TWorkstationSetupForm form(nullptr, QStringList{});
    form.show();
    form.GMail->click();
    EXPECT_TRUE(form.GMail->isChecked());
    EXPECT_EQ(form.SMTPServer->text(), GmailSmtpServer);
    EXPECT_TRUE(form.UseAuthentication->isChecked());
    form.Hotmail->click();
    EXPECT_FALSE(form.GMail->isChecked());
    EXPECT_TRUE(form.Hotmail->isChecked());
    EXPECT_EQ(form.SMTPServer->text(), HotmailSmtpServer);
    EXPECT_EQ(form.SMTPPort->text(), "587");
    // Written while the form is already open, so finding this server after the next click shows
    // that the form reads the store at that moment and not a copy taken when it was opened.
    WriteSetting("SMTP Server", "mail.own.example", "S", true, LauncherKey);
    form.Hotmail->click();
    EXPECT_FALSE(form.Hotmail->isChecked());
    EXPECT_EQ(form.SMTPServer->text(), "mail.own.example");
    // The test stores no port, so the field falls back to 25 instead of keeping the preset's 587.
    EXPECT_EQ(form.SMTPPort->text(), "25");
}

// Text and number part ways here: the store keeps "abc" exactly as typed, while SmtpSettings()
// turns text that is not a number into port 25.
TEST_F(WorkstationSetupTest, PortIsStoredAsTypedAndKeptAsANumber)
{
    mail::TWorkstationSetupForm form(nullptr, QStringList{});
    // The page is chosen before the form is shown, and the three checks below confirm that the
    // other pages stay hidden.
    form.ShowOnlyPage(mail::EmailPage);
    form.show();
    EXPECT_TRUE(form.pageVisible(mail::EmailPage));
    EXPECT_FALSE(form.pageVisible(mail::PathsPage));
    EXPECT_FALSE(form.pageVisible(mail::LanguagePage));
    form.SMTPServer->setText("mail.club.example");
    form.SMTPPort->setText("abc");
    form.OKBtn->click();
    EXPECT_EQ(form.result(), QDialog::Accepted);
    EXPECT_EQ(setting("SMTP Server Port").toString(), "abc");
    EXPECT_EQ(SmtpSettings().SmtpPort, 25);
    EXPECT_EQ(SmtpSettings().SmtpServer, "mail.club.example");
    // the e-mail page alone still writes the other pages' values from the run's copies
    EXPECT_EQ(setting("Show Report Ads", "B").toBool(), true);
    // the proxy page was not shown: its settings are left alone
    EXPECT_EQ(setting("Proxy Server").toString(), "<none>");
}

// In test mode OK closes the form as Rejected after a message, and neither the settings nor the
// password may be stored. The secret store is checked on its own because anySettingsFile() does
// not look there.
TEST_F(WorkstationSetupTest, TestModeWritesNothing)
{
    Globals().TestMode = true;
    mail::TWorkstationSetupForm form(nullptr, QStringList{});
    form.show();
    form.SMTPServer->setText("mail.club.example");
    form.Password->setText("pw");
    form.OKBtn->click();
    EXPECT_EQ(form.result(), QDialog::Rejected);
    EXPECT_FALSE(form.isVisible());
    EXPECT_TRUE(dialogs.asked().last().text.contains("running in test mode"));
    EXPECT_FALSE(anySettingsFile());
    EXPECT_FALSE(settings::SecretStore::read(SmtpPasswordSecret).has_value());
}

// Covers both ends of the printer choice: with an empty printer list each of the three printers is
// saved as index -1 with an empty name, and with two printers the chosen position and its name are
// saved together.
TEST_F(WorkstationSetupTest, NoPrinterGivesMinusOneAndAnEmptyName)
{
    // A leftover printer that is not in the list. Starting from index 2 makes the later check for
    // -1 prove that the save reset the value in memory.
    WorkstationValues().ReportPrinter = {2, "Gone"};
    mail::TWorkstationSetupForm form(nullptr, QStringList{});
    form.show();
    form.OKBtn->click();
    EXPECT_EQ(form.result(), QDialog::Accepted);
    for (const char *index : {"ReportPrinter", "ID Card Printer", "Clearance Printer"})
        EXPECT_EQ(setting(index, "I").toInt(), -1) << index;
    for (const char *name : {"Report_Printer", "ID_Card_Printer", "Clearance_Printer"})
        EXPECT_EQ(setting(name).toString(), "") << name;
    EXPECT_EQ(WorkstationValues().ReportPrinter.Index, -1);
    EXPECT_TRUE(WorkstationValues().ReportPrinter.Name.isEmpty());

    // Positions count from 0 in the list given, so index 1 is "Cards".
    mail::TWorkstationSetupForm chosen(nullptr, QStringList{"Laser", "Cards"});
    chosen.show();
    chosen.IDCardPrinter->setCurrentIndex(1);
    chosen.OKBtn->click();
    EXPECT_EQ(setting("ID Card Printer", "I").toInt(), 1);
    EXPECT_EQ(setting("ID_Card_Printer").toString(), "Cards");
}

// Saving is all or nothing: one No among the folder questions cancels the whole save, including
// the mail server typed on another page, and leaves the form open for another try.
TEST_F(WorkstationSetupTest, NoToCreatingAFolderWritesNothingAndStaysOpen)
{
    const QString exports = QDir(files.path()).filePath("new/exports");
    const QString imports = QDir(files.path()).filePath("new/imports");
    mail::TWorkstationSetupForm form(nullptr, QStringList{});
    form.show();
    form.ExportDir->setText(exports);
    form.ImportDir->setText(imports);
    form.SMTPServer->setText("mail.club.example");
    // The exports question gets Yes and the imports question No, so the refusal comes after one
    // folder has already been agreed to.
    dialogs.answer(Button::Yes, "The path to the exports directory does not exist");
    dialogs.answer(Button::No, "The path to the Imports directory does not exist");
    form.OKBtn->click();
    EXPECT_TRUE(form.isVisible());
    // Although its question was answered Yes, the exports folder must not exist yet: no folder is
    // made until every question has been agreed to.
    EXPECT_FALSE(QDir(exports).exists());
    EXPECT_FALSE(anySettingsFile());
    // No answer is left in the queue, so both questions were really asked.
    EXPECT_EQ(dialogs.pending(), 0);

    dialogs.answer(Button::Yes, "exports directory");
    dialogs.answer(Button::Yes, "Imports directory");
    form.OKBtn->click();
    EXPECT_EQ(form.result(), QDialog::Accepted);
    EXPECT_TRUE(QDir(exports).exists());
    EXPECT_TRUE(QDir(imports).exists());
    // The path typed had no slash at the end; the save adds one, in memory and in the store alike.
    EXPECT_EQ(Globals().ExportFolder, exports + "/");
    // The folder goes to the user store, hence the false, under a key that ends in the location
    // number, here 0.
    EXPECT_EQ(ReadSetting("Pennantry\\Locations\\ExportPath0", {}, "S", false, LauncherKey).toString(), exports + "/");
}

// A database opened from the command line (/db=) has no data location: the
// folders saved for it are kept for that database file and come back when it
// is opened so again; another such database does not get them.
TEST_F(WorkstationSetupTest, TheFoldersOfACommandLineDatabaseAreKeptForIt)
{
    const QString exports = QDir(files.path()).filePath("league/exports");
    const QString imports = QDir(files.path()).filePath("league/imports");
    // Both folders are made beforehand so that the save has no reason to ask about creating them.
    QDir().mkpath(exports);
    QDir().mkpath(imports);
    const QString league = QDir(files.path()).filePath("league.fdb"), other = QDir(files.path()).filePath("other.fdb");
    // The database name and location 0 are set before the form saves, because together they decide
    // the key under which the folders are kept.
    module.SetDatabaseName(league);
    Globals().CurrentLocation = 0;
    {
        mail::TWorkstationSetupForm form(nullptr, QStringList{});
        form.show();
        form.ExportDir->setText(exports);
        form.ImportDir->setText(imports);
        form.SMTPServer->setText("mail.club.example");
        form.OKBtn->click();
        ASSERT_EQ(form.result(), QDialog::Accepted);
    }
    // With location 0 the key depends on the database file, so two files get different keys. With
    // a real location such as 3 the file plays no part and the key ends in the plain number.
    EXPECT_NE(DatabaseFolderSetting("ExportPath", 0, league), DatabaseFolderSetting("ExportPath", 0, other));
    EXPECT_EQ(DatabaseFolderSetting("ExportPath", 3, league), "Pennantry\\Locations\\ExportPath3");

    // the next start
    Globals().ExportFolder.clear();
    Globals().ImportFolder.clear();
    // The other database is tried first, while the folders in memory are still empty. After
    // loading those of league, an empty result could no longer be expected to prove that other has
    // none.
    LoadCommandLineDatabaseFolders(other);
    EXPECT_TRUE(Globals().ExportFolder.isEmpty());
    LoadCommandLineDatabaseFolders(league);
    EXPECT_EQ(Globals().ExportFolder, exports + "/");
    EXPECT_EQ(Globals().ImportFolder, imports + "/");
}

TEST_F(WorkstationSetupTest, ValidationKeepsTheFormOpenWithNothingWritten)
{
    // One way to leave the form incomplete, with the exact message that must answer it. Each case
    // supplies one half of a pair, such as a password without a username or a proxy port without a
    // server name, so that only the missing half can be the cause.
    struct Case
    {
        std::function<void(mail::TWorkstationSetupForm &)> fill;
        QString message;
    };
    const Case cases[] = {
        {[](mail::TWorkstationSetupForm &f) {
             f.UseAuthentication->setChecked(true);
             f.AuthType->setCurrentIndex(1);
             f.Password->setText("pw");
         },
         "You must specify a username if using authentication"},
        {[](mail::TWorkstationSetupForm &f) {
             f.AuthType->setCurrentIndex(1);
             f.Account->setText("me");
         },
         "You must specify a password if using authentication"},
        {[](mail::TWorkstationSetupForm &f) {
             f.UseProxy->setChecked(true);
             f.ProxyPort->setText("8080");
         },
         "You must specify a proxy server name if using a proxy server"},
        {[](mail::TWorkstationSetupForm &f) {
             f.UseProxy->setChecked(true);
             f.ProxyServer->setText("proxy");
         },
         "You must specify a proxy port if using a proxy server"},
    };
    for (const Case &c : cases) {
        // A new form for every case keeps the input of one from satisfying or upsetting the next.
        mail::TWorkstationSetupForm form(nullptr, QStringList{});
        form.show();
        c.fill(form);
        form.OKBtn->click();
        EXPECT_TRUE(form.isVisible());
        EXPECT_EQ(dialogs.asked().last().text, c.message);
        EXPECT_FALSE(anySettingsFile());
    }
}

// Follows four different passwords: one lying in clear in the settings from before, and three
// typed into the form. After the save none may appear in any settings text, and the typed ones
// must come back from the secret store.
TEST_F(WorkstationSetupTest, NoPasswordInAnySettingsFile)
{
    WriteSetting("SMTP Password", "old-clear-smtp", "S", true, LauncherKey);
    mail::TWorkstationSetupForm form(nullptr, QStringList{});
    form.show();
    // The password in clear is still picked up when the form opens, so the user does not lose it.
    EXPECT_EQ(form.Password->text(), "old-clear-smtp");
    form.UseAuthentication->setChecked(true);
    form.AuthType->setCurrentIndex(1);
    form.Account->setText("alice");
    form.Password->setText("smtp-pw-1");
    form.MailAccountPassword->setText("account-pw-2");
    form.UseProxy->setChecked(true);
    form.ProxyServer->setText("proxy.example");
    form.ProxyPort->setText("3128");
    form.ProxyPassword->setText("proxy-pw-3");
    form.OKBtn->click();
    EXPECT_EQ(form.result(), QDialog::Accepted);
    const QString text = allSettingsText();
    // Guards the loop below: an empty text contains no password either, and the checks would pass
    // without proving anything.
    EXPECT_FALSE(text.isEmpty());
    for (const char *secret : {"old-clear-smtp", "smtp-pw-1", "account-pw-2", "proxy-pw-3"})
        EXPECT_FALSE(text.contains(QString::fromUtf8(secret))) << secret;
    EXPECT_EQ(settings::SecretStore::read(SmtpPasswordSecret).value_or(""), "smtp-pw-1");
    EXPECT_EQ(settings::SecretStore::read(mail::MailAccountPasswordSecret).value_or(""), "account-pw-2");
    EXPECT_EQ(settings::SecretStore::read(ProxyPasswordName).value_or(""), "proxy-pw-3");
    EXPECT_EQ(SmtpSettings().SmtpAuthSettings.Password, "smtp-pw-1");
    EXPECT_EQ(HttpProxySettings().Password, "proxy-pw-3");

    // The settings text holds no password at this point, so a second form can fill these fields
    // only from the secret store.
    mail::TWorkstationSetupForm again(nullptr, QStringList{});
    again.show();
    EXPECT_EQ(again.Password->text(), "smtp-pw-1");
    EXPECT_EQ(again.ProxyPassword->text(), "proxy-pw-3");
    EXPECT_EQ(again.MailAccountPassword->text(), "account-pw-2");
}

// When the secret store refuses a password: one left in clear in the settings
// file is removed all the same and the user is told to enter it again; a save
// whose password is refused writes no setting at all and stays open with why.
TEST_F(WorkstationSetupTest, ARefusedPasswordIsNeverLeftInTheSettingsFile)
{
    WriteSetting("SMTP Password", "old-clear-smtp", "S", true, LauncherKey);
    WriteSetting("SMTP Server", "mail.before.example", "S", true, LauncherKey);
    // A folder now stands at the path of the password file, so opening that path for writing fails
    // and every attempt to store a password is refused.
    ASSERT_TRUE(QDir().mkpath(settings::SecretStore::fileName()));  // the password file cannot be written
    QStringList reported;
    const settings::ErrorReporter previous = settings::setErrorReporter([&](const QString &m) { reported << m; });
    {
        mail::TWorkstationSetupForm form(nullptr, QStringList{});
        form.show();
        EXPECT_EQ(form.Password->text(), "old-clear-smtp");  // serves this once
        // Checked before OK is clicked: opening the form is enough to take the old password out of
        // the settings file, even though the secret store could not accept it.
        EXPECT_FALSE(allSettingsText().contains("old-clear-smtp"));
        EXPECT_EQ(reported.filter("enter it again").size(), 1) << reported.join('\n').toStdString();

        form.UseAuthentication->setChecked(true);
        form.AuthType->setCurrentIndex(1);
        form.Account->setText("alice");
        form.Password->setText("smtp-pw-1");
        form.SMTPServer->setText("mail.changed.example");
        // Forgets earlier messages so that the checks below see only those caused by this click.
        dialogs.clear();
        form.OKBtn->click();
        EXPECT_NE(form.result(), QDialog::Accepted);
        ASSERT_FALSE(dialogs.asked().isEmpty());
        EXPECT_EQ(dialogs.asked().last().icon, ui::Icon::Error);
        // The old server is still stored although another was typed, so a refused password holds
        // back the ordinary settings too. Any change to the save must keep them from being written
        // ahead of the password.
        EXPECT_EQ(setting("SMTP Server").toString(), "mail.before.example");
        EXPECT_FALSE(allSettingsText().contains("smtp-pw-1"));
    }
    settings::setErrorReporter(previous);
    // The path is a folder here, so it is removed as one; left behind, it would go on blocking the
    // password file.
    QDir(settings::SecretStore::fileName()).removeRecursively();
}

TEST_F(WorkstationSetupTest, SelectDeviceShowsThePictureSourceChosen)
{
    // The picture source choice of the program's outer windows.
    struct Scanner final : mail::MailOuterWindows
    {
        void editEntity(int, int, int) override {}
        QString selectPictureSource() override { return QStringLiteral("Scanner One"); }
    } scanner;
    mail::MailOuterWindows *before = mail::InstallMailOuterWindows(&scanner);
    mail::TWorkstationSetupForm form(nullptr, QStringList{});
    form.show();
    // The device button is tested with this box unchecked, and the next check makes sure it is
    // enabled, since a click on a disabled button does nothing.
    form.CameraSelBox->setChecked(false);
    ASSERT_TRUE(form.SelectDeviceBtn->isEnabled());
    form.SelectDeviceBtn->click();
    mail::InstallMailOuterWindows(before);
    EXPECT_EQ(dialogs.asked().last().text, "Future operations will automatically use: Scanner One");
    form.OKBtn->click();
    EXPECT_EQ(setting("Web Camera Product Name").toString(), "Scanner One");
}

// The small dialog follows the same rules as the setup form: a password without a username is
// refused with the same message, and the password itself stays out of the settings text.
TEST_F(WorkstationSetupTest, SmtpAuthenticationDialog)
{
    mail::TSMTPAuthenticationForm form;
    form.show();
    EXPECT_FALSE(form.Account->isEnabled());
    // Index 0 leaves the account field disabled; index 1 is the choice that needs a username and
    // enables it.
    form.AuthType->setCurrentIndex(1);
    EXPECT_TRUE(form.Account->isEnabled());
    form.Password->setText("pw-auth");
    form.OKBtn->click();
    EXPECT_TRUE(form.isVisible());
    EXPECT_EQ(dialogs.asked().last().text, "You must specify a username if using authentication");
    // The refused first OK must leave no trace; the second, with only the username added, saves
    // everything.
    EXPECT_FALSE(anySettingsFile());
    form.Account->setText("alice");
    form.OKBtn->click();
    EXPECT_EQ(form.result(), QDialog::Accepted);
    EXPECT_TRUE(setting("Use Authentication", "B").toBool());
    EXPECT_EQ(setting("SMTP Auth Type", "I").toInt(), 1);
    EXPECT_EQ(setting("SMTP User ID").toString(), "alice");
    EXPECT_FALSE(allSettingsText().contains("pw-auth"));
    EXPECT_EQ(SmtpSettings().SmtpAuthSettings.UserID, "alice");
    EXPECT_EQ(SmtpSettings().SmtpAuthSettings.Password, "pw-auth");
}

} // namespace
} // namespace pennant::testing
