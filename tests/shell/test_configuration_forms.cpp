// System Configuration and the start-up wizard, offscreen on a copy of the
// template database, and the key counters' AutoFix and postal code options.

#include "StartupFixture.h"
#include "TestSql.h"
#include <OnModal.h>
#include <SaneTestBackend.h>

#include "core/Pictures.h"
#include "core/SystemConfiguration.h"
#include "core/UploaderSecrets.h"
#include "shell/forms/IDControlForm.h"
#include "shell/forms/PreviewForm.h"
#include "shell/forms/WizardStartup.h"
#include "platform/capture/SaneSource.h"
#include "platform/capture/WebCamera.h"

#include <platform/settings/DataFolder.h>
#include <platform/settings/SettingsStore.h>

#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QRadioButton>
#include <QScopeGuard>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QApplication>
#include <QLibrary>
#include <QTimer>
#include <QComboBox>
#include <QGroupBox>
#include <QPushButton>
#include <QLineEdit>

namespace pennant::test {
namespace {

// Drives the system configuration window and the start-up wizard on a test database and checks
// what reaches the settings row, the uploader profiles, the workstation settings and the secret
// store. ConfigurationForms is the shared fixture, with one-value queries and a recorder for
// windows outside the shell; StartupWizard reuses it. A test usually prepares rows with SQL,
// builds a form, edits through settingsRow() or the widgets, queues dialogue answers and then
// calls the method that saves or cancels. Globals and settings are set before the form that reads
// them. Plain tests cover postal options, picture preview, help pages and product paths without
// the database.
TEST(PostCodeOptions, MissingAndShortValuesReadAsSet)
{
    // The text holds five flags by position. A missing position reads as T, so "F" becomes
    // "FTTTT". Y and T in either case mean set, F and N not set: "yfYfn" gives T, F, T, F, F.
    const struct {
        const char *stored;
        const char *read;
    } cases[] = {{"", "TTTTT"}, {"T", "TTTTT"}, {"F", "FTTTT"}, {"yfYfn", "TFTFF"}, {"FFFFF", "FFFFF"}, {"tT", "TTTTT"}};
    for (const auto &c : cases)
        EXPECT_EQ(PostCodeOptionsText(ReadPostCodeOptions(c.stored)), c.read) << c.stored;
}

// The windows of the subsystems above the shell: each opening is recorded.
struct RecordedOuterWindows final : ShellOuterWindows
{
    // One entry for each opening, in order: the table name for the custom fields editor, a fixed
    // title for the mail authentication window. Tests can check that a button led there without
    // the real window being built.
    QStringList opened;
    void editCustomFields(const QString &table, QWidget *) override { opened << table; }
    void editSmtpAuthentication(QWidget *) override { opened << QStringLiteral("SMTP Authentication"); }
};

// The database, the scripted dialogs, exec() and templateFound come from StartupTest; this class
// adds what the form tests share.
class ConfigurationForms : public StartupTest {
protected:
    void SetUp() override
    {
        // Skipping in SetUp keeps the test body from running, so the bodies may rely on a usable
        // connection.
        if (!templateFound)
            GTEST_SKIP() << "no template database";
    }
    // Meant for queries that give one row and one column. A database NULL can be told from empty
    // text through isNull().
    QVariant value(const QString &sql) { return pennant::test::scalar(database.connection(), sql); }
    db::Connection &conn() { return database.connection(); }
    // The forms report to this very object, so a test sees an opening straight after the click. As
    // a fixture member it outlives the forms built in the test body.
    RecordedOuterWindows outer;
};

TEST_F(ConfigurationForms, AutoFixTakesOneAboveTheHighestKeyAndSetsTheGenerator)
{
    // With no rows there is no highest key, and the counter starts at 1.
    exec("delete from Clubs");
    EXPECT_EQ(AutoFixCounterValue(conn(), "Clubs"), std::optional<qint64>(1));
    exec("insert into Playraw (Player_ID, First_Name, Surname) values (41, 'A', 'B')");
    // The counter's name is PLAYERS but its keys are in Playraw: the highest key is 41, so the
    // next number is 42.
    EXPECT_EQ(AutoFixCounterValue(conn(), "PLAYERS"), std::optional<qint64>(42));
    // A step of 0 reads the generator without moving it on. It must equal the returned number, or
    // the next key taken from the generator could clash with an existing row.
    EXPECT_EQ(value("select gen_id(GEN_PLAYER_ID, 0) from rdb$database").toLongLong(), 42);
    // A name that is no counter gives an empty optional, which a caller can tell from a real
    // number.
    EXPECT_FALSE(AutoFixCounterValue(conn(), "views").has_value());

    // In Next Number Control the counter lands in the edited row and is saved with OK.
    TIDControlForm form(TIDControlForm::Mode::NextNumbers, conn(), outer);
    EXPECT_EQ(form.windowTitle(), "Next Number Control");
    // Unlike the free function above, the form's method only puts the number into the row being
    // edited; IDCtrl changes when OK saves that row.
    EXPECT_TRUE(form.AutoFixCodeValue("CLUBS"));
    EXPECT_EQ(form.settingsRow().value("CLUBS").toInt(), 1);
    ASSERT_TRUE(form.editor("CLUBS"));
    EXPECT_EQ(form.editor("CLUBS")->actions().size(), 1);
    form.OKBtnClick();
    EXPECT_EQ(value("select Clubs from IDCtrl").toInt(), 1);
}

TEST_F(ConfigurationForms, PreferencesSaveIntoTheGlobalsAndPostalOptions)
{
    // A single T stands for five set options, because missing positions read as set. That is why
    // the boxes below all start ticked.
    exec("update IDCtrl set PostCodeOptions='T', JuniorAge=18");
    TIDControlForm form(TIDControlForm::Mode::Preferences, conn(), outer);
    EXPECT_EQ(form.windowTitle(), "Preferences");
    for (QCheckBox *box : form.PostCodeBoxes)
        EXPECT_TRUE(box->isChecked());
    // Index 1 is the second box, so the saved text has its F in second place: "TFTTT". OK writes
    // all five letters although one was stored before.
    form.PostCodeBoxes[1]->setChecked(false);
    form.settingsRow().setValue("JUNIORAGE", 16);
    form.OKBtnClick();
    EXPECT_EQ(form.result(), QDialog::Accepted);
    // OK also refreshes the copy in Globals(), so code reading the age from there sees 16 without
    // loading the row again.
    EXPECT_EQ(Globals().Idctrl.JuniorAge, 16);
    EXPECT_EQ(value("select JuniorAge from IDCtrl").toInt(), 16);
    EXPECT_EQ(value("select PostCodeOptions from IDCtrl").toString(), "TFTTT");
}

// The tribunal report is chosen among the reports of the reports folder.
TEST_F(ConfigurationForms, TheTribunalReportIsPickedFromTheReportsFolder)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    // Two reports and a text file: the last one must be left out, which shows that the list is
    // filtered and not merely a folder listing.
    for (const char *name : {"Tribunal_O.rpt", "Hearings.rpt", "notes.txt"}) {
        QFile f(folder.filePath(QLatin1String(name)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    // Set before the form is built, because the form takes the offered reports from this folder.
    Globals().ReportDir = folder.path();
    TIDControlForm form(TIDControlForm::Mode::Preferences, conn(), outer);
    auto *box = qobject_cast<QComboBox *>(form.editor("TRIBUNAL_REPORT_TITLE"));
    ASSERT_NE(box, nullptr);
    QStringList offered;
    for (int i = 0; i < box->count(); ++i)
        offered << box->itemText(i);
    EXPECT_TRUE(offered.contains("Tribunal_O.rpt"));
    EXPECT_TRUE(offered.contains("Hearings.rpt"));
    EXPECT_FALSE(offered.contains("notes.txt"));
    EXPECT_EQ(box->currentText(), "Tribunal_O.rpt");
    // Chosen by its text, so the test does not depend on the order in which the box lists the
    // reports.
    box->setCurrentIndex(box->findText("Hearings.rpt"));
    form.OKBtnClick();
    EXPECT_EQ(value("select Tribunal_Report_Title from IDCtrl").toString(), "Hearings.rpt");
}

// OK writes the settings row and the competition uploader's sport as one
// action: when the uploader's row is refused, neither is written, the window
// stays open with what was typed and says why; OK again then saves both.
TEST_F(ConfigurationForms, ARefusedSaveWritesNothingAndKeepsTheWindowOpen)
{
    // The stored age 18 differs from the 16 typed later, so a half-finished save would show up in
    // the row.
    exec("update IDCtrl set JuniorAge=18, Default_Sport=1");
    // The profile rows must exist first: a trigger on update fires only when there is a row to
    // update.
    EnsureUploaderProfiles(conn(), "upload@example.org");
    exec("create exception E_NO_PROFILE 'profiles are locked'");
    // Makes the second half of the save fail inside the database, as a real refusal would, so the
    // settings row has to be rolled back with it.
    exec("create trigger T_NO_PROFILE for KBYUPLOADERPROFILES before update as begin exception E_NO_PROFILE; end");
    TIDControlForm form(TIDControlForm::Mode::Preferences, conn(), outer);
    form.settingsRow().setValue("JUNIORAGE", 16);
    form.OKBtnClick();
    EXPECT_NE(form.result(), QDialog::Accepted);
    ASSERT_FALSE(dialogs.asked().isEmpty());
    EXPECT_TRUE(dialogs.asked().last().text.startsWith("An error has occurred in updating system information"))
        << dialogs.asked().last().text.toStdString();
    EXPECT_TRUE(dialogs.asked().last().text.contains("profiles are locked"));
    EXPECT_EQ(value("select JuniorAge from IDCtrl").toInt(), 18);
    // The database keeps 18 while the window's row still holds 16: the rollback undoes the write
    // but not what the user typed.
    EXPECT_EQ(form.settingsRow().value("JUNIORAGE").toInt(), 16);
    // A row back in Browse would have nothing left to post. Staying in an editing state is what
    // lets the second OK save without retyping.
    EXPECT_NE(form.settingsRow().state(), db::DataSetState::Browse);

    exec("drop trigger T_NO_PROFILE");
    // The same form is used again, so this also proves that the failed attempt left its
    // transaction and row in a usable state.
    form.OKBtnClick();
    EXPECT_EQ(form.result(), QDialog::Accepted);
    EXPECT_EQ(value("select JuniorAge from IDCtrl").toInt(), 16);
    EXPECT_EQ(Globals().Idctrl.JuniorAge, 16);
}

TEST_F(ConfigurationForms, ANewSportThenCancelKeepsTheSportsButNotTheSettingsRow)
{
    exec("update IDCtrl set Default_Sport=1");
    EnsureUploaderProfiles(conn(), "upload@example.org");
    {
        TIDControlForm form(TIDControlForm::Mode::Preferences, conn(), outer);
        form.settingsRow().setValue("DEFAULT_SPORT", 6);
        // Choosing a sport writes to Sports and to the uploader profile at once, outside the edit
        // of the settings row. Cancel therefore gives back only the row: IDCtrl stays at 1 while
        // the other two tables keep 6.
        form.DefaultSportChosen(6);
        form.CancelBtnClick();
        EXPECT_EQ(form.result(), QDialog::Rejected);
    }
    EXPECT_EQ(value("select Default_Sport from IDCtrl").toInt(), 1);
    // list() joins the matching keys with commas, so a plain "6" also proves that no other sport
    // is still marked for reports.
    EXPECT_EQ(value("select list(ID) from Sports where View_Reports='T'").toString(), "6");
    EXPECT_EQ(value("select Default_Sport from KBYUploaderProfiles where ProfileID=1").toInt(), 6);
}

// Updating the career games saves the settings row and the members' career
// games as one action: when the members' update is refused, the settings row
// keeps what it had, the window what was chosen, and the user is told.
TEST_F(ConfigurationForms, ARefusedCareerGamesUpdateLeavesTheSettingsRowAsItWas)
{
    exec("update IDCtrl set Comp_Types=1, Default_Sport=1");
    exec("insert into Playraw (Player_ID, First_Name, Surname) values (41, 'A', 'B')");
    // Works whether or not the member already has a details row; a plain insert would fail on an
    // existing one.
    exec("update or insert into PlayerDetails (Player_ID, CareerGoals) values (41, 7) matching (Player_ID)");
    exec("create exception E_REFUSED 'refused by the database'");
    // Refuses the members' half of the action. The settings row must then fall back to 1 as well,
    // since both halves belong to one transaction.
    exec("create trigger T_REFUSE for PLAYERDETAILS before update as begin exception E_REFUSED; end");
    TIDControlForm form(TIDControlForm::Mode::Preferences, conn(), outer);
    form.settingsRow().setValue("COMP_TYPES", 2);
    // Answers are queued before the click that asks, and the text must be part of the question.
    dialogs.answer(ui::Button::Yes, "update all Career Games");
    form.UpdateCareerGamesClick();
    ASSERT_FALSE(dialogs.asked().isEmpty());
    EXPECT_TRUE(dialogs.asked().last().text.contains("refused by the database"))
        << dialogs.asked().last().text.toStdString();
    EXPECT_EQ(value("select Comp_Types from IDCtrl").toInt(), 1);
    EXPECT_EQ(value("select CareerGoals from PlayerDetails where Player_ID=41").toInt(), 7);
    // The window keeps the new choice although the database kept the old one, so the user can
    // simply try again.
    EXPECT_EQ(form.settingsRow().value("COMP_TYPES").toInt(), 2);

    // Without the refusal both are written.
    exec("drop trigger T_REFUSE");
    // The first answer was used up by the refused attempt, so the second click needs one of its
    // own.
    dialogs.answer(ui::Button::Yes, "update all Career Games");
    form.UpdateCareerGamesClick();
    EXPECT_EQ(dialogs.asked().last().text, "Career games update is now complete");
    EXPECT_EQ(value("select Comp_Types from IDCtrl").toInt(), 2);
    // Only a change from 7 is checked. It shows that the members' rows were recalculated in the
    // same action that stored the new competition types.
    EXPECT_NE(value("select CareerGoals from PlayerDetails where Player_ID=41").toInt(), 7);
    form.CancelBtnClick();
}

TEST_F(ConfigurationForms, UploaderProfilesAreMadeOnceWithTheDefaults)
{
    // Removes rows the template may hold, so that the first call really has to make both profiles.
    exec("delete from KBYUploaderProfiles where ProfileID in (1, 2)");
    exec("update IDCtrl set Default_Sport=7");
    EXPECT_EQ(EnsureUploaderProfiles(conn(), "upload@example.org"), (QList<int>{1, 2}));
    // The function returns the keys it has just made. A second call finds both and returns an
    // empty list, so it can be called on each opening.
    EXPECT_EQ(EnsureUploaderProfiles(conn(), "upload@example.org"), QList<int>{});
    // In SQL one NULL makes the whole joined text NULL, so this also proves that none of the five
    // columns was left empty. The last 7 is the default sport set above.
    EXPECT_EQ(value("select Description||'/'||AttachFileName||'/'||IsActive||'/'||UploaderType||'/'||Default_Sport "
                    "from KBYUploaderProfiles where ProfileID=2")
                  .toString(),
              "Membership Synchronisation/memberSync.txt/F/1/7");
}

// Adds nothing to the fixture; its own name lets the wizard tests be run as a group.
class StartupWizard : public ConfigurationForms {};

TEST_F(StartupWizard, PagesCheckWhatTheyNeed)
{
    TWizardStartup wizard(conn(), outer);
    wizard.show();
    // Page 0 needs a name.
    wizard.goToPage(0);
    // next() checks the page being left and returns false when it stays. The message is read from
    // the scripted dialogs, so no real box blocks the test.
    EXPECT_FALSE(wizard.next());
    EXPECT_EQ(dialogs.asked().last().text, "You must enter an Organisation Name.");
    qobject_cast<QLineEdit *>(wizard.editor("REAL_REGISTRATION_NAME"))->setText("Northern League");
    EXPECT_TRUE(wizard.next());
    // Page 2: upload ticked and no user name: Back stays.
    wizard.goToPage(2);
    ASSERT_TRUE(wizard.UploadCompetition);
    wizard.UploadCompetition->setChecked(true);
    // Ticking one upload opens only its own group of fields; the membership group stays closed.
    EXPECT_TRUE(wizard.CompetitionDetails->isEnabled());
    EXPECT_FALSE(wizard.MembershipDetails->isEnabled());
    // Going back checks the page just as going forward does, so incomplete upload details cannot
    // be left behind in either direction.
    EXPECT_FALSE(wizard.back());
    EXPECT_EQ(wizard.currentPage(), 2);
    EXPECT_TRUE(dialogs.asked().last().text.startsWith("If you are uploading competition data"));
    EXPECT_EQ(wizard.CompetitionPassword->echoMode(), QLineEdit::Password);
    // With the upload off, the empty user name no longer matters and the same call succeeds.
    wizard.UploadCompetition->setChecked(false);
    EXPECT_TRUE(wizard.back());
    // Page 5 with internal mail needs an address; with "Outlook Mail" nothing.
    wizard.goToPage(5);
    wizard.SmtpServer->setText("mail.example.org");
    wizard.EmailAddress->clear();
    // Index 0 is the internal mail client and index 1 is "Outlook Mail". Only index 0 needs the
    // server and address fields.
    wizard.MailClient->setCurrentIndex(0);
    EXPECT_FALSE(wizard.finish());
    EXPECT_TRUE(dialogs.asked().last().text.startsWith("Please enter an email address"));
    wizard.SmtpServer->clear();
    wizard.MailClient->setCurrentIndex(1);
    // Forgets the earlier messages, so that the empty list below proves that finish() itself said
    // nothing.
    dialogs.clear();
    EXPECT_TRUE(wizard.finish());
    EXPECT_TRUE(dialogs.asked().isEmpty());
}

TEST_F(StartupWizard, FinishWritesTheRowTheProfilesAndSettingsAndClearsBothFlags)
{
    // Without these rows the count of 2 below can only come from opening the wizard, before a page
    // has been completed.
    exec("delete from KBYUploaderProfiles where ProfileID in (1, 2)");
    exec("update IDCtrl set RunSetupWizard='T'");
    // The wizard is marked as due in two places, a column in the database and a setting of the
    // program. Both are set here so that finish() has to clear each of them.
    WriteSetting("First Time Run", 1, "I", true, ProductKey);
    TWizardStartup wizard(conn(), outer);
    wizard.show();
    EXPECT_EQ(value("select count(*) from KBYUploaderProfiles where ProfileID in (1, 2)").toInt(), 2);
    qobject_cast<QLineEdit *>(wizard.editor("REAL_REGISTRATION_NAME"))->setText("Northern League");
    wizard.goToPage(2);
    wizard.SyncMembership->setChecked(true);
    wizard.MembershipUser->setText("north");
    wizard.MembershipPassword->setText("s3cret");
    wizard.goToPage(5);
    wizard.MailClient->setCurrentIndex(0);
    wizard.SmtpServer->setText("mail.example.org");
    wizard.EmailAddress->setText("office@example.org");
    ASSERT_TRUE(wizard.finish());
    EXPECT_EQ(value("select Real_Registration_Name from IDCtrl").toString(), "Northern League");
    // Preferences > Organisation Details shows the same name.
    EXPECT_EQ(value("select Registration_Name from IDCtrl").toString(), "Northern League");
    // The two columns are joined: T for the active flag, then the user name.
    EXPECT_EQ(value("select IsActive||KBYUserName from KBYUploaderProfiles where ProfileID=2").toString(), "Tnorth");
    // The password goes to the secret store, not into the profile row.
    EXPECT_TRUE(value("select KBYPassword from KBYUploaderProfiles where ProfileID=2").isNull());
    EXPECT_EQ(ReadUploaderCredentials(conn(), 2, false).Password, "s3cret");
    EXPECT_EQ(value("select RunSetupWizard from IDCtrl").toString(), "F");
    // The default of 9 is a value the wizard does not write, so a setting that was missing would
    // fail the check instead of passing as 0.
    EXPECT_EQ(ReadSetting("First Time Run", 9, "I", true, ProductKey).toInt(), 0);
    EXPECT_EQ(ReadSetting("SMTP Server", "", "S", true, ProductKey).toString(), "mail.example.org");
    EXPECT_EQ(ReadSetting("Sender E-Mail Address", "", "S", true, ProductKey).toString(), "office@example.org");
}

// Finish writes the settings row and both profiles as one action: when the
// last of them is refused, none is written, the wizard stays open and says
// why; Finish again then writes all of them with what was typed.
TEST_F(StartupWizard, ARefusedFinishWritesNothingAndFinishingAgainWritesAll)
{
    exec("update IDCtrl set Real_Registration_Name='Old'");
    exec("create exception E_NO_PROFILE 'profiles are locked'");
    // Refuses profile 2 only. The settings row and profile 1 may be written by then, so the checks
    // below fail unless the whole action is rolled back.
    exec("create trigger T_NO_PROFILE for KBYUPLOADERPROFILES before update as begin "
         "if (new.ProfileID = 2) then exception E_NO_PROFILE; end");
    TWizardStartup wizard(conn(), outer);
    wizard.show();
    qobject_cast<QLineEdit *>(wizard.editor("REAL_REGISTRATION_NAME"))->setText("Northern League");
    wizard.goToPage(2);
    wizard.SyncMembership->setChecked(true);
    wizard.MembershipUser->setText("north");
    wizard.MembershipPassword->setText("s3cret");
    wizard.goToPage(5);
    wizard.MailClient->setCurrentIndex(0);
    wizard.SmtpServer->setText("mail.example.org");
    wizard.EmailAddress->setText("office@example.org");
    EXPECT_FALSE(wizard.finish());
    EXPECT_NE(wizard.result(), QDialog::Accepted);
    ASSERT_FALSE(dialogs.asked().isEmpty());
    EXPECT_TRUE(dialogs.asked().last().text.contains("profiles are locked")) << dialogs.asked().last().text.toStdString();
    EXPECT_EQ(value("select Real_Registration_Name from IDCtrl").toString(), "Old");
    // The user name was typed but must not have reached the table. The wizard still holds it,
    // which the second finish() proves.
    EXPECT_NE(value("select KBYUserName from KBYUploaderProfiles where ProfileID=2").toString(), "north");

    exec("drop trigger T_NO_PROFILE");
    // Nothing is entered again between the two calls: the widgets and the edited row must have
    // survived the refusal.
    ASSERT_TRUE(wizard.finish());
    EXPECT_EQ(value("select Real_Registration_Name from IDCtrl").toString(), "Northern League");
    EXPECT_EQ(value("select KBYUserName from KBYUploaderProfiles where ProfileID=2").toString(), "north");
}

// A name set in Preferences of its own is kept when the wizard renames the organisation.
TEST_F(StartupWizard, ANameSetInPreferencesOfItsOwnIsKept)
{
    // The two names differ from the start, which marks the second as chosen on its own. Where they
    // did not differ in that way, as in the finish test above, the second name follows the first.
    exec("update IDCtrl set Real_Registration_Name='Hills League', Registration_Name='Hills Netball Inc.'");
    TWizardStartup wizard(conn(), outer);
    wizard.show();
    qobject_cast<QLineEdit *>(wizard.editor("REAL_REGISTRATION_NAME"))->setText("Hills Netball League");
    wizard.goToPage(5);
    wizard.MailClient->setCurrentIndex(0);
    wizard.SmtpServer->setText("mail.example.org");
    wizard.EmailAddress->setText("office@example.org");
    ASSERT_TRUE(wizard.finish());
    EXPECT_EQ(value("select Real_Registration_Name from IDCtrl").toString(), "Hills Netball League");
    EXPECT_EQ(value("select Registration_Name from IDCtrl").toString(), "Hills Netball Inc.");
}

TEST_F(StartupWizard, CancelWritesNothingAndTheWizardComesBack)
{
    exec("update IDCtrl set RunSetupWizard='T', Real_Registration_Name='Old'");
    {
        // The inner block destroys the wizard before the query, so the result is what remains once
        // the window is gone.
        TWizardStartup wizard(conn(), outer);
        wizard.show();
        qobject_cast<QLineEdit *>(wizard.editor("REAL_REGISTRATION_NAME"))->setText("New name");
        // Cancelling asks for confirmation, so the answer has to be queued before reject().
        // Without a Yes the window would have no leave to close.
        dialogs.answer(ui::Button::Yes, "Any details you have changed will be lost, continue?");
        wizard.reject();
        EXPECT_EQ(wizard.result(), QDialog::Rejected);
    }
    // The old name and the flag T joined: the edit was dropped and the wizard is still due at the
    // next start.
    EXPECT_EQ(value("select Real_Registration_Name||RunSetupWizard from IDCtrl").toString(), "OldT");
}

TEST(ImagePreview, CroppingReducingRotatingAndUndo)
{
    // A plain TEST has no fixture, so it brings its own dialogs. They are declared before the
    // scope that installs them and so outlive it.
    ui::ScriptedDialogs dialogs;
    ui::ScopedDialogs use(dialogs);
    // A picture 400 wide and 300 high is wider than the 0.75 proportion used below, so cropping
    // takes away width and keeps the height.
    QImage picture(400, 300, QImage::Format_RGB32);
    picture.fill(Qt::blue);
    {
        // Automatic: cropped at once to 225 x 300.
        TPreviewForm form;
        form.setPicture(picture);
        // Mode 0 crops without asking. The proportion is width to height, so 300 high allows 300 *
        // 0.75 = 225 wide.
        form.SetCropOptions(0, 0.75);
        form.prepare();
        EXPECT_EQ(form.picture().size(), QSize(225, 300));
        EXPECT_TRUE(form.cropped());
        // The cropped picture must also be in the file, since a caller that takes fileName() never
        // sees the picture in memory.
        EXPECT_EQ(QImage(form.fileName()).size(), QSize(225, 300));
        form.Undo();
        EXPECT_EQ(form.picture().size(), QSize(400, 300));
    }
    {
        // Manual: the rectangle starts centred and follows the pointer.
        TPreviewForm form;
        form.setPicture(picture);
        form.SetCropOptions(1, 0.75);
        form.prepare();
        // Centred means (400 - 225) / 2 = 87.5, cut to 87. The full height is used, so the top is
        // 0.
        EXPECT_EQ(form.cropRect(), QRect(87, 0, 225, 300));
        // OK stays hidden until the picture has been cropped, so a picture in the wrong proportion
        // cannot be accepted by accident.
        EXPECT_TRUE(form.OKBtn->isHidden());
        // Moves the rectangle without resizing it: the cropped picture below is still 225 x 300.
        form.DragTo({10, 10});
        form.Crop();
        EXPECT_EQ(form.picture().size(), QSize(225, 300));
        EXPECT_FALSE(form.OKBtn->isHidden());
        // A quarter turn swaps the sides, 225 x 300 to 300 x 225. Reducing by 3 then divides both,
        // which gives 100 x 75.
        form.Rotate(90);
        EXPECT_EQ(form.picture().size(), QSize(300, 225));
        form.Reduce(3);
        EXPECT_EQ(form.picture().size(), QSize(100, 75));
        EXPECT_TRUE(form.changed());
    }
    {
        // A picture already in proportion needs no cropping.
        TPreviewForm form;
        // The copied area reaches below the picture; QImage fills that part, so the result really
        // is 300 x 400, and 300 / 400 is exactly 0.75.
        form.setPicture(picture.copy(0, 0, 300, 400));
        form.SetCropOptions(0, 0.75);
        form.prepare();
        EXPECT_EQ(dialogs.asked().last().text, "Picture is already in the required proportions. No cropping is required");
        // The form leaves automatic cropping for mode 2, and the picture counts as unchanged, so
        // there is nothing to save.
        EXPECT_EQ(form.cropMode(), 2);
        EXPECT_FALSE(form.changed());
    }
}

// ------------------------------------------------------------ start-up wizard, more

QImage Picture(int width, int height, Qt::GlobalColor colour)
{
    // One flat colour is enough, because the tests tell pictures apart by their size.
    QImage picture(width, height, QImage::Format_RGB32);
    picture.fill(colour);
    return picture;
}

void PressReturn(QWidget *window)
{
    // The event goes straight to the window and is handled before sendEvent returns, so keyboard
    // focus plays no part and the event may live on the stack.
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QCoreApplication::sendEvent(window, &press);
}

TEST_F(StartupWizard, ANewcomerPressingReturnThroughEveryPageReachesTheEnd)
{
    // As the Data Manager leaves a new database: named, the wizard due.
    exec("update IDCtrl set RunSetupWizard='T', Real_Registration_Name='Riverside Netball Association'");
    WriteSetting("First Time Run", 1, "I", true, ProductKey);
    TWizardStartup wizard(conn(), outer);
    wizard.show();
    // One press for each of the pages 0 to 5. The visible check ends the loop once the wizard
    // closes, so a closed window gets no more keys.
    for (int i = 0; i < 6 && wizard.isVisible(); ++i)
        PressReturn(&wizard);
    EXPECT_FALSE(wizard.isVisible());
    EXPECT_EQ(wizard.result(), QDialog::Accepted);
    // Questions as such are allowed; what a newcomer must not meet on the way is an error box.
    for (const auto &q : dialogs.asked())
        EXPECT_NE(q.icon, ui::Icon::Error) << q.text.toStdString();
    EXPECT_EQ(value("select RunSetupWizard from IDCtrl").toString(), "F");
    EXPECT_EQ(ReadSetting("First Time Run", 9, "I", true, ProductKey).toInt(), 0);
    // Nothing about mail was entered, so the wizard started on the desktop's mail program and
    // stored that choice as 1.
    EXPECT_EQ(ReadSetting("Last Mail Client", 9, "I", true, ProductKey).toInt(), 1);
}

TEST_F(StartupWizard, TheMailClientStartsWhereTheWorkstationLeftIt)
{
    // A stored choice wins, even against a server and address, as the last row shows. Without one,
    // a server or an address alone is enough for internal mail (0); with neither, the desktop's
    // mail program (1) is shown.
    const struct {
        int lastClient;  // -1: never stored
        const char *server, *address;
        int shown;
    } cases[] = {
        {-1, "", "", 1},                     // nothing set up: the desktop's mail program
        {-1, "mail.example.org", "", 0},     // a server kept: internal mail
        {-1, "", "office@example.org", 0},   // an address kept: internal mail
        {0, "", "", 0},                      // internal chosen before
        {1, "mail.example.org", "a@b.org", 1},
    };
    for (const auto &c : cases) {
        // Settings outlast the wizard of the previous row, so "never stored" has to be made afresh
        // by deleting the entry.
        DeleteSetting("Last Mail Client", true, ProductKey);
        if (c.lastClient >= 0)
            WriteSetting("Last Mail Client", c.lastClient, "I", true, ProductKey);
        WriteSetting("SMTP Server", QString::fromLatin1(c.server), "S", true, ProductKey);
        WriteSetting("Sender E-Mail Address", QString::fromLatin1(c.address), "S", true, ProductKey);
        TWizardStartup wizard(conn(), outer);
        EXPECT_EQ(wizard.MailClient->currentIndex(), c.shown) << c.lastClient << c.server << c.address;
        // The Google button belongs to internal mail and is enabled only while that client is
        // chosen.
        EXPECT_EQ(wizard.Google->isEnabled(), c.shown == 0);
    }
    // Internal mail keeps its check once a server is given: no address, no finish.
    DeleteSetting("Last Mail Client", true, ProductKey);
    WriteSetting("SMTP Server", QString(), "S", true, ProductKey);
    WriteSetting("Sender E-Mail Address", QString(), "S", true, ProductKey);
    // The organisation has a name, so the missing address is the thing left for finish() to
    // refuse.
    exec("update IDCtrl set Real_Registration_Name='Riverside'");
    TWizardStartup wizard(conn(), outer);
    wizard.show();
    wizard.goToPage(5);
    wizard.MailClient->setCurrentIndex(0);
    wizard.SmtpServer->setText("mail.example.org");
    EXPECT_FALSE(wizard.finish());
    EXPECT_EQ(dialogs.asked().last().text,
              "Please enter an email address, this is compulsory if using the internal mail client.");
    EXPECT_EQ(wizard.currentPage(), 5);
}

// A newcomer without mail details reaches the program without a question:
// internal mail left wholly blank is mail not set up (to be entered later in
// workstation configuration); a server or an address given brings the
// server search and the page's checks.
TEST_F(StartupWizard, InternalMailLeftBlankFinishesAndOnceStartedItsChecksHold)
{
    const QString later = "No SMTP server data found, please ask your internet provider for assistance, and enter "
                          "this data later in workstation configuration.";
    const QString needAddress =
        "Please enter an email address, this is compulsory if using the internal mail client.";
    const QString needPort = "Please enter a port for the mail client, the default is 25.";
    // Blank server and address mean mail is not set up: no question, no search, even with a port
    // missing or a server to be found. A server alone asks for the address, then for the port. An
    // address alone starts the search, and the wizard finishes whether or not a server turns up.
    const struct {
        const char *server, *address, *port;
        const char *detected;  // the one server the search finds, taken on Yes; "" none
        bool finishes;
        QString last;  // the last thing said
    } cases[] = {
        {"", "", "25", "", true, {}},                       // nothing typed: nothing asked, nothing searched
        {"  ", " ", "", "smtp.found.org", true, {}},        // blanks are nothing, the port unasked
        {"mail.example.org", "", "25", "", false, needAddress},
        {"", "office@example.org", "25", "", true, later},  // an address with no server found, as before
        {"mail.example.org", "office@example.org", "", "", false, needPort},
        {"mail.example.org", "office@example.org", "25", "", true, {}},
        {"", "office@example.org", "25", "smtp.found.org", true, "Mail Server has been updated to smtp.found.org"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.server) + "|" + c.address + "|" + c.port + "|" + c.detected);
        DeleteSetting("Last Mail Client", true, ProductKey);
        WriteSetting("SMTP Server", QString(), "S", true, ProductKey);
        WriteSetting("Sender E-Mail Address", QString(), "S", true, ProductKey);
        exec("update IDCtrl set Real_Registration_Name='Riverside', RunSetupWizard='T'");
        TWizardStartup wizard(conn(), outer);
        // With no mail program and no stored choice the wizard must start on internal mail; the
        // assertion after it makes sure the row tests that client.
        wizard.SetMailProgramFound(false);
        ASSERT_EQ(wizard.MailClient->currentIndex(), 0);
        const QString detected = QString::fromLatin1(c.detected);
        // Replaces the real search with a fixed answer, so the test needs no network. The name is
        // captured by value.
        wizard.listSmtpServers = [detected] { return detected.isEmpty() ? QStringList{} : QStringList{detected}; };
        wizard.show();
        wizard.goToPage(5);
        wizard.SmtpServer->setText(QString::fromLatin1(c.server));
        wizard.EmailAddress->setText(QString::fromLatin1(c.address));
        wizard.SmtpPort->setText(QString::fromLatin1(c.port));
        dialogs.clear();
        // The answer is queued only where the question is expected. In the row of blanks a server
        // could be found but nothing is queued, so a search started by mistake would show up as a
        // question.
        if (!detected.isEmpty() && !QString::fromLatin1(c.address).trimmed().isEmpty())
            dialogs.answer(ui::Button::Yes, "has been detected");
        EXPECT_EQ(wizard.finish(), c.finishes);
        // A queued answer left over would mean that the expected question was never asked.
        EXPECT_EQ(dialogs.pending(), 0);
        if (c.last.isEmpty()) {
            EXPECT_TRUE(dialogs.asked().isEmpty());
        } else {
            ASSERT_FALSE(dialogs.asked().isEmpty());
            EXPECT_EQ(dialogs.asked().last().text, c.last);
        }
        // The flag is cleared only by a finish that succeeded; a refused one leaves the wizard
        // due.
        EXPECT_EQ(value("select RunSetupWizard from IDCtrl").toString(), c.finishes ? "F" : "T");
        if (c.finishes) {
            EXPECT_EQ(wizard.result(), QDialog::Accepted);
            EXPECT_EQ(ReadSetting("Last Mail Client", 9, "I", true, ProductKey).toInt(), 0);
            // The default "?" cannot be mistaken for a blank address, so the setting must really
            // have been written. Both sides are trimmed because one row types a single space.
            EXPECT_EQ(ReadSetting("Sender E-Mail Address", "?", "S", true, ProductKey).toString().trimmed(),
                      QString::fromLatin1(c.address).trimmed());
        } else {
            EXPECT_EQ(wizard.currentPage(), 5);
        }
    }
}

TEST_F(StartupWizard, WithoutADesktopMailProgramOutlookMailCannotBeChosenNorStartedOn)
{
    // Puts the workstation into a known state before each wizard is built. A negative number
    // leaves the client setting deleted, as on a first start.
    const auto setUp = [](int lastClient) {
        DeleteSetting("Last Mail Client", true, ProductKey);
        if (lastClient >= 0)
            WriteSetting("Last Mail Client", lastClient, "I", true, ProductKey);
        WriteSetting("SMTP Server", QString(), "S", true, ProductKey);
        WriteSetting("Sender E-Mail Address", QString(), "S", true, ProductKey);
    };
    // Never set up: the desktop's mail program where there is one, internal mail where there is none.
    for (bool found : {true, false}) {
        SCOPED_TRACE(found);
        setUp(-1);
        TWizardStartup wizard(conn(), outer);
        // Telling the wizard whether there is a mail program makes it choose its starting client
        // again, as long as no choice was stored.
        wizard.SetMailProgramFound(found);
        EXPECT_EQ(wizard.mailProgramFound(), found);
        EXPECT_EQ(wizard.MailClient->currentIndex(), found ? 1 : 0);
        EXPECT_EQ(wizard.Google->isEnabled(), !found);
    }
    // Chosen before, the choice is kept as stored.
    setUp(1);
    {
        TWizardStartup wizard(conn(), outer);
        wizard.SetMailProgramFound(false);
        // A stored choice is not corrected behind the user's back, even though the program it
        // needs was not found.
        EXPECT_EQ(wizard.MailClient->currentIndex(), 1);
    }
    // Choosing "Outlook Mail" without a mail program is refused and returns to internal mail.
    setUp(0);
    TWizardStartup wizard(conn(), outer);
    wizard.SetMailProgramFound(false);
    dialogs.clear();
    wizard.MailClient->setCurrentIndex(1);
    // Qt sends activated() only when a user picks an entry, not for setCurrentIndex, so the signal
    // is raised by hand to run the check.
    emit wizard.MailClient->activated(1);
    ASSERT_EQ(dialogs.asked().size(), 1);
    EXPECT_EQ(dialogs.asked().first().text,
              "Neither Microsoft Outlook nor Outlook Express appear to be installed on your computer. You need to "
              "install one of these in order to use this feature.");
    EXPECT_EQ(dialogs.asked().first().icon, ui::Icon::Error);
    // The refusal has to move the box back as well, or "Outlook Mail" would stay selected after
    // the message.
    EXPECT_EQ(wizard.MailClient->currentIndex(), 0);
    EXPECT_TRUE(wizard.Google->isEnabled());
    // With one, the choice stands and nothing is said.
    wizard.SetMailProgramFound(true);
    dialogs.clear();
    wizard.MailClient->setCurrentIndex(1);
    emit wizard.MailClient->activated(1);
    EXPECT_TRUE(dialogs.asked().isEmpty());
    EXPECT_EQ(wizard.MailClient->currentIndex(), 1);
    EXPECT_FALSE(wizard.Google->isEnabled());
}

TEST_F(StartupWizard, TheHintLineShowsTheHelpOfTheControlUnderTheMouse)
{
    // One of the expected help texts contains this name, so it is fixed before the wizard is
    // built.
    QGuiApplication::setApplicationDisplayName("Pennantry");
    TWizardStartup wizard(conn(), outer);
    wizard.show();
    // In use the timer refreshes the hint every half second. The test calls RefreshHint() itself
    // and so need not wait.
    EXPECT_EQ(wizard.HintTimer.interval(), 500);
    EXPECT_TRUE(wizard.HintTimer.isActive());
    wizard.RefreshHint();
    EXPECT_EQ(wizard.lblHelp->text(), "Move the cursor over a control to get help");
    // Only the beginning of each text is compared, up to the point where it can no longer be
    // confused with another control's help.
    const struct {
        QWidget *control;
        const char *starts;
    } cases[] = {
        {wizard.editor("REAL_REGISTRATION_NAME"), "Organisation Name\n\nThe name of your organisation"},
        {wizard.Logo2Image, "Logos\n\nDouble Click the images to preview"},
        {wizard.SyncMembership, "Upload Data\n\nCompetition data - Fixtures and Results"},
        {wizard.CompetitionDetails, "Upload Details\n\nContact Kestrelby"},
        {wizard.editor("ROLLING_RESULTS"), "Rolling Results Input\n\nUse this if all results for a round are entered "
                                           "at the same time. Checking this will cause Pennantry to automatically"},
        {wizard.editor("DEFAULT_STATE"), "Default State and Country\n\n"},
        {wizard.editor("UPLOADALLCLEARANCES"), "Upload Details\n\nIf 'Upload All Clearances' is unchecked"},
        {wizard.Printer, "Default Printer\n\nThe printer used by this workstation."},
        {wizard.SmtpPort, "Port\n\nThe port used to talk to your email client.\n\nShould be left at 25"},
        {wizard.SmtpAuthentication, "SMTP Authentication\n\nUse only if your ISP's mail server requires"},
    };
    for (const auto &c : cases) {
        ASSERT_TRUE(c.control) << c.starts;
        // The enter event makes the control the one under the mouse; the label follows only at the
        // next refresh.
        QEvent enter(QEvent::Enter);
        QCoreApplication::sendEvent(c.control, &enter);
        wizard.RefreshHint();
        EXPECT_TRUE(wizard.lblHelp->text().startsWith(QString::fromUtf8(c.starts))) << wizard.lblHelp->text().toStdString();
    }
    // A page shown resets the choice.
    wizard.goToPage(3);
    // No refresh is called here, so goToPage() must itself forget the last control and put the
    // general text back.
    EXPECT_EQ(wizard.lblHelp->text(), "Move the cursor over a control to get help");
}

TEST_F(StartupWizard, SmtpAuthenticationOpensItsWindow)
{
    TWizardStartup wizard(conn(), outer);
    wizard.SmtpAuthentication->click();
    // The whole list is compared: one click opens one window.
    EXPECT_EQ(outer.opened, QStringList{QStringLiteral("SMTP Authentication")});
}

TEST_F(StartupWizard, CancelAfterChangingTheLogosKeepsTheNewLogos)
{
    // Starts with both logos empty and both image types 0, so whatever is found afterwards was
    // written by this test.
    exec("update IDCtrl set RunSetupWizard='T', Logo=null, LogoImageType=0, Logo2=null, Logo2ImageType=0");
    {
        TWizardStartup wizard(conn(), outer);
        wizard.show();
        wizard.goToPage(1);
        // SetLogo stores the picture at once instead of in the edited row, which is why the cancel
        // below cannot take it back.
        ASSERT_TRUE(wizard.SetLogo(1, Picture(40, 30, Qt::red)));
        ASSERT_TRUE(wizard.SetLogo(2, Picture(30, 40, Qt::green)));
        EXPECT_FALSE(wizard.Logo1Image->pixmap().isNull());
        dialogs.answer(ui::Button::Yes, "Any details you have changed will be lost, continue?");
        wizard.reject();
        EXPECT_EQ(wizard.result(), QDialog::Rejected);
    }
    // Both image types have gone from 0 to 4 although the wizard was cancelled, while the flag
    // still marks it as due.
    EXPECT_EQ(value("select LogoImageType||'/'||Logo2ImageType||'/'||RunSetupWizard from IDCtrl").toString(), "4/4/T");
    // The size 30 x 40 belongs to the second picture only, so this also shows that the two logos
    // were not swapped.
    EXPECT_EQ(LoadPictureFromBlob(conn(), LogoSlot(2)).size(), QSize(30, 40));

    // Finish after a logo change keeps it too (the row writes what was edited).
    TWizardStartup wizard(conn(), outer);
    wizard.show();
    // The logo changes after the wizard has read its row. Finishing must not write the older logo
    // back over it.
    ASSERT_TRUE(wizard.SetLogo(1, Picture(80, 20, Qt::blue)));
    qobject_cast<QLineEdit *>(wizard.editor("REAL_REGISTRATION_NAME"))->setText("Northern League");
    wizard.goToPage(5);
    // This choice needs no mail details, so finish() has nothing to refuse.
    wizard.MailClient->setCurrentIndex(1);
    ASSERT_TRUE(wizard.finish());
    EXPECT_EQ(LoadPictureFromBlob(conn(), LogoSlot(1)).size(), QSize(80, 20));
}

TEST_F(StartupWizard, DoubleClickingALogoPreviewsOrEditsIt)
{
    QTemporaryDir dir;
    const QString edited = dir.filePath("edited.jpg");
    ASSERT_TRUE(Picture(20, 10, Qt::yellow).save(edited, "JPEG"));
    exec("update IDCtrl set Logo=null, LogoImageType=0");
    // An accepted edit is stored as 20 x 10 and a declined one leaves 40 x 30. With a logo from
    // the client configuration the preview is view only, so even an accepted preview changes
    // nothing.
    const struct {
        bool clientLogo1;  // the client configuration supplies logo 1
        bool accepted;     // the preview returns a changed picture
        QSize stored;
        bool viewOnly;
    } cases[] = {
        {false, true, {20, 10}, false},
        {false, false, {40, 30}, false},
        {true, true, {40, 30}, true},
    };
    for (const auto &c : cases) {
        // Set before the wizard and the form are built, as they decide from these values whether
        // logo 1 may be edited.
        Globals().ClientConfigPath = c.clientLogo1 ? QStringLiteral("config.sll") : QString();
        Globals().ClientLogo.Logo1 = c.clientLogo1 ? QStringLiteral("logo1.jpg") : QString();
        TWizardStartup wizard(conn(), outer);
        // No picture: nothing to preview.
        wizard.SetLogo(1, QImage());
        int previews = 0;
        bool shownViewOnly = false;
        // Takes the place of the modal preview window, which would block the test. It counts its
        // calls, notes the mode and names the edited file only when editing is allowed.
        const auto stub = [&](const QImage &, bool viewOnly, QString *out) {
            ++previews;
            shownViewOnly = viewOnly;
            if (c.accepted && !viewOnly)
                *out = edited;
            return c.accepted;
        };
        wizard.previewLogo = stub;
        // Sent directly to the picture label, so its position on the screen does not matter; the
        // same event object serves the later double clicks too.
        QMouseEvent dbl(QEvent::MouseButtonDblClick, QPointF(5, 5), QPointF(5, 5), Qt::LeftButton, Qt::LeftButton,
                        Qt::NoModifier);
        QCoreApplication::sendEvent(wizard.Logo1Image, &dbl);
        EXPECT_EQ(previews, 0);
        wizard.SetLogo(1, Picture(40, 30, Qt::red));
        QCoreApplication::sendEvent(wizard.Logo1Image, &dbl);
        EXPECT_EQ(previews, 1);
        EXPECT_EQ(shownViewOnly, c.viewOnly);
        EXPECT_EQ(LoadPictureFromBlob(conn(), LogoSlot(1)).size(), c.stored);

        // System Configuration's logo grid does the same.
        TIDControlForm form(TIDControlForm::Mode::Preferences, conn(), outer);
        form.SetLogo(1, Picture(40, 30, Qt::red));
        // The counter is shared by both windows, so it goes back to 0 before the second one is
        // tried.
        previews = 0;
        form.previewLogo = stub;
        QCoreApplication::sendEvent(form.Logo1Image, &dbl);
        EXPECT_EQ(previews, 1);
        EXPECT_EQ(shownViewOnly, c.viewOnly);
        EXPECT_EQ(LoadPictureFromBlob(conn(), LogoSlot(1)).size(), c.stored);
        form.CancelBtnClick();
    }
}

// ------------------------------------------------------------ System Configuration, more

TEST(SystemConfigurationHelp, EachTabHasItsPage)
{
    // Tabs 0 and 5 share the organisation page, tab 7 leads to the clearance page, and the other
    // tabs listed go to the general preferences page.
    const struct {
        int tab;
        const char *page;
    } cases[] = {{0, "Setup-1\\organisation-setup.htm"},
                 {5, "Setup-1\\organisation-setup.htm"},
                 {7, "membership\\clearance-preferences-and-defaults"},
                 {1, "Setup-1\\preferences.htm"},
                 {3, "Setup-1\\preferences.htm"},
                 {6, "Setup-1\\preferences.htm"},
                 {9, "Setup-1\\preferences.htm"}};
    for (const auto &c : cases)
        EXPECT_EQ(TIDControlForm::HelpPage(c.tab), c.page) << c.tab;
}

// The game-file folder of the first opening: beside the program where its
// folder takes it, else in the user's data folder, never nowhere. "/proc"
// stands for the folder of an installed program: nobody, not even the
// system's administrator, makes a folder in it.
TEST(StatsProductPaths, TheGameFileFolderGoesToTheUsersDataFolderWhereTheProgramsFolderIsNotWritable)
{
    QTemporaryDir program, userData;
    const QByteArray dataHomeBefore = qgetenv("XDG_DATA_HOME");
    // An environment variable belongs to the whole process. The guard also runs when an assertion
    // leaves the test early, and a null value means the variable was not set before, so it is
    // removed instead of being set to nothing.
    const auto putBack = qScopeGuard([&] {
        if (dataHomeBefore.isNull())
            qunsetenv("XDG_DATA_HOME");
        else
            qputenv("XDG_DATA_HOME", dataHomeBefore);
    });
    qputenv("XDG_DATA_HOME", userData.path().toLocal8Bit());
    // Worked out only after the variable is set, since the user's data folder is derived from it.
    const QString own = QDir(settings::userDataFolder()).filePath("courtwise");
    // Stops the test before anything is created if the redirection did not work, so the real data
    // folder of whoever runs it stays untouched.
    ASSERT_TRUE(own.startsWith(userData.path())) << own.toStdString();
    const struct {
        QString programFolder;
        QString folder;
    } cases[] = {
        {program.path(), QDir(program.path()).filePath("courtwise")},
        {"/proc", own},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.programFolder.toStdString());
        TStatsProductPaths paths;
        // Returns true when it filled in a path. The last argument names a folder that does not
        // exist, so no product files can be found there.
        EXPECT_TRUE(CheckStatsProductPaths(paths, c.programFolder, program.filePath("none")));
        EXPECT_EQ(paths.ExportFolder, c.folder);
        EXPECT_TRUE(QFileInfo(c.folder).isDir());
        // Kept at the next opening.
        EXPECT_FALSE(CheckStatsProductPaths(paths, c.programFolder, program.filePath("none")));
        EXPECT_EQ(paths.ExportFolder, c.folder);
    }
    EXPECT_FALSE(QFileInfo::exists("/proc/courtwise"));
}

TEST(StatsProductVersion, ReadFromTheMatchExporter)
{
    // The name alone decides, in either case and whatever the folder, since the test creates none
    // of these files. An unknown or empty name gives an empty version, not a default one.
    EXPECT_EQ(StatsProductVersionOf("/opt/pennant/CourtDump.exe"), "International");
    EXPECT_EQ(StatsProductVersionOf("/opt/pennant/courttally4.exe"), "Australian");
    EXPECT_EQ(StatsProductVersionOf("/opt/pennant/other.exe"), "");
    EXPECT_EQ(StatsProductVersionOf(""), "");
}

TEST_F(ConfigurationForms, TheStatsProductTabFindsItsFilesAndTheVersionFollowsTheExporter)
{
    QTemporaryDir program;
    // Empty files are enough: only their presence is looked for. Both match exporters are there,
    // so the form has to prefer one.
    for (const char *file : {"hooproster4.exe", "courttally4.exe", "courtdump.exe"}) {
        QFile f(program.filePath(QString::fromLatin1(file)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    // One path that leads nowhere and two that were never set: the tab has to repair the first and
    // fill in the others.
    exec("update IDCtrl set Default_Sport=6, HoopExp1='/gone/hooproster4.exe', HoopExp2=null, PennantHoopFolder=null");
    TIDControlForm form(TIDControlForm::Mode::Preferences, conn(), outer);
    // Both folders are set before the tab is opened, because opening it starts the search for the
    // files.
    form.programFolder = program.path();
    form.programFilesFolder = program.filePath("none");
    ASSERT_TRUE(form.Pages->isTabVisible(6));
    form.Pages->setCurrentIndex(6);
    EXPECT_EQ(form.settingsRow().value("HOOPEXP1").toString(), program.filePath("hooproster4.exe"));
    // With both exporters present the form takes courttally4.exe, and the version buttons follow
    // from that name.
    EXPECT_EQ(form.settingsRow().value("HOOPEXP2").toString(), program.filePath("courttally4.exe"));
    EXPECT_EQ(form.settingsRow().value("PENNANTHOOPFOLDER").toString(), program.filePath("courtwise"));
    EXPECT_TRUE(QDir(program.filePath("courtwise")).exists());
    EXPECT_TRUE(form.Australian->isChecked());
    EXPECT_FALSE(form.International->isChecked());

    // The version clicked takes the exporter beside the program.
    form.International->click();
    // Here the version picks the exporter; in the next step the chosen exporter picks the version.
    // The two must agree whichever side is changed.
    EXPECT_EQ(form.settingsRow().value("HOOPEXP2").toString(), program.filePath("courtdump.exe"));
    // The match exporter chosen sets the version.
    dialogs.answerText(program.filePath("courttally4.exe"));
    form.MatchExporterBtn->click();
    EXPECT_TRUE(form.Australian->isChecked());
    // The dialog offers only files that can be a match exporter and opens in the program's folder.
    EXPECT_EQ(dialogs.asked().last().filter, "Match exporter|court*.exe");
    EXPECT_EQ(dialogs.asked().last().initial, program.path());
    // The program file goes to the row, the edit and the setting.
    dialogs.answerText(program.filePath("hoopgame4.exe"));
    form.ProgramFileBtn->click();
    EXPECT_EQ(form.HoopExeEdit->text(), program.filePath("hoopgame4.exe"));
    // The setting is written as soon as the file is chosen, before OK; the database row has to
    // wait for OK.
    EXPECT_EQ(ReadSetting("Courtwise Exe", "", "S", true, ProductKey).toString(), program.filePath("hoopgame4.exe"));
    dialogs.answerText(program.filePath("exports"));
    form.ExportFolderBtn->click();
    form.OKBtnClick();
    ASSERT_EQ(form.result(), QDialog::Accepted);
    // Joined with bars to check three columns at once; one that was still NULL would make the
    // whole text NULL.
    EXPECT_EQ(value("select HoopExe||'|'||HoopExp2||'|'||PennantHoopFolder from IDCtrl").toString(),
              program.filePath("hoopgame4.exe") + "|" + program.filePath("courttally4.exe") + "|" +
                  program.filePath("exports"));
}

TEST_F(ConfigurationForms, NextNumberControlLeavesTheStatsProductPathsAlone)
{
    exec("update IDCtrl set Default_Sport=6, HoopExp1=null, HoopExp2=null, PennantHoopFolder=null");
    QTemporaryDir program;
    TIDControlForm form(TIDControlForm::Mode::NextNumbers, conn(), outer);
    form.programFolder = program.path();
    // Opening the same tab in Preferences would fill in the paths. In this mode the column must
    // stay NULL, so the row is not changed unasked.
    form.Pages->setCurrentIndex(6);
    EXPECT_TRUE(form.settingsRow().value("PENNANTHOOPFOLDER").isNull());
}

TEST_F(ConfigurationForms, ConfigureCustomFieldsNeedsTheRightsAndOpensTheMembersFields)
{
    // A reference to the recorder's list, so it grows as windows are opened.
    const QStringList &opened = outer.opened;
    const struct {
        bool config, edit;
        const char *said;  // empty: the editor opened
    } cases[] = {
        {false, true, "You do not have access"},
        {true, false, "You do not have"},
        {true, true, ""},
    };
    for (const auto &c : cases) {
        // Starts with every right granted and then sets the two under test, so a refusal can only
        // come from one of these.
        QString level(LevelStrLength, QLatin1Char('T'));
        // Each right is one letter of the text. Positions count from 1 while the string is indexed
        // from 0, hence the - 1.
        level[RightPosition(raConfig) - 1] = QLatin1Char(c.config ? 'T' : 'F');
        level[RightPosition(wkEdit) - 1] = QLatin1Char(c.edit ? 'T' : 'F');
        UserRights().LoadFromLevelStr(level);
        TIDControlForm form(TIDControlForm::Mode::Preferences, conn(), outer);
        dialogs.clear();
        // The recorder keeps its entries across rows, so each row compares with the count from
        // before its own click.
        const int before = opened.size();
        form.CustomFieldsBtn->click();
        if (*c.said) {
            ASSERT_FALSE(dialogs.asked().isEmpty());
            EXPECT_TRUE(dialogs.asked().last().text.startsWith(QString::fromLatin1(c.said)))
                << dialogs.asked().last().text.toStdString();
            EXPECT_EQ(opened.size(), before);
        } else {
            EXPECT_EQ(opened.size(), before + 1);
            // The members' fields are stored under the table PLAYRAW, which is what the editor is
            // asked for.
            EXPECT_EQ(opened.last(), "PLAYRAW");
        }
        form.CancelBtnClick();
    }
}

TEST_F(ConfigurationForms, SeasonsAreReadOnlyOnceMembershipIsSynchronised)
{
    for (const char *code : {"", "SYNC-0001"}) {
        // The empty code is bound as NULL, the state before the first synchronisation, and not as
        // empty text.
        exec("update IDCtrl set FirstSyncCode=:C", {{"C", *code ? QVariant(QString::fromLatin1(code)) : QVariant()}});
        TIDControlForm form(TIDControlForm::Mode::Preferences, conn(), outer);
        for (const char *column : {"CURRENT_SEASON_ID", "NEW_REG_SEASON_ID"}) {
            ASSERT_TRUE(form.editor(column));
            // The season fields can be edited only while no synchronisation code is stored.
            EXPECT_EQ(form.editor(column)->isEnabled(), !*code) << column << code;
        }
        form.CancelBtnClick();
    }
}

TEST_F(ConfigurationForms, LogoDescriptionsFollowTheClientConfiguration)
{
    // A configuration that supplies only logo 1 moves the navigation logo to the second picture,
    // so the captions change. With both logos supplied, or none, the usual captions hold.
    const struct {
        const char *path, *logo1, *logo2;
        const char *caption1, *caption2;
    } cases[] = {
        {"", "", "", "(Appears on Nav Centre and top left of all reports.)", "(Appears on the top right of most reports.)"},
        {"config.sll", "logo1.jpg", "", "Appears on top left of all reports",
         "Appears on Nav Centre and top right of many reports"},
        {"config.sll", "logo1.jpg", "logo2.jpg", "(Appears on Nav Centre and top left of all reports.)",
         "(Appears on the top right of most reports.)"},
    };
    for (const auto &c : cases) {
        Globals().ClientConfigPath = QString::fromLatin1(c.path);
        Globals().ClientLogo.Logo1 = QString::fromLatin1(c.logo1);
        Globals().ClientLogo.Logo2 = QString::fromLatin1(c.logo2);
        TIDControlForm form(TIDControlForm::Mode::Preferences, conn(), outer);
        EXPECT_EQ(form.Logo1Caption->text(), c.caption1);
        EXPECT_EQ(form.Logo2Caption->text(), c.caption2);
        // The folder and clear buttons of a logo the configuration supplies are hidden.
        EXPECT_EQ(form.findChild<QPushButton *>("Logo1Choose")->isHidden(), *c.logo1 != 0);
        // isHidden() tells whether the button itself was hidden. isVisible() would not do, since
        // it is false for every child of a window that was never shown.
        EXPECT_EQ(form.findChild<QPushButton *>("Logo2Clear")->isHidden(), *c.logo2 != 0);
        form.CancelBtnClick();
    }
}


// A picture the camera cannot hand over (its bitmap cannot be written): the
// window shows the source's words in its error box and keeps the logo it had.
TEST_F(ConfigurationForms, ALogoPictureThatCannotBeHandedOverIsShownByTheWindow)
{
    QTemporaryDir dir;
    QImage picture(64, 48, QImage::Format_RGB32);
    picture.fill(Qt::darkGreen);
    const QString jpeg = dir.filePath(QStringLiteral("face.jpg"));
    ASSERT_TRUE(picture.save(jpeg, "JPG"));
    // A plain file stands where a folder would be needed, so the export folder below it cannot be
    // made. Unlike missing permissions, this also stops an administrator.
    const QString blocker = dir.filePath(QStringLiteral("blocker"));
    {
        QFile f(blocker);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("a file where the folder would go");
    }
    // The camera object is shared by the whole program, so what is set here would reach later
    // tests; the guard below clears the folder and the source name again.
    capture::TWebCamera &camera = capture::WebCamera();
    // A source that takes its picture from a file: the path queued with answerText below plays the
    // part of the photograph.
    camera.SetLoader(capture::FileSourceManagerLoader());
    camera.ExportFolder = [&blocker] { return blocker + QStringLiteral("/out"); };
    camera.AlwaysSelectSource = false;
    camera.SourceName = capture::FileSourceManager::SourceName;
    const auto restore = qScopeGuard([&camera] {
        camera.ExportFolder = nullptr;
        camera.SourceName.clear();
    });
    UserRights().LoadFromLevelStr(QString(LevelStrLength, QLatin1Char('T')));
    TIDControlForm form(TIDControlForm::Mode::Preferences, conn(), outer);
    // Starts without a logo, so the empty label at the end shows that the failed picture was not
    // taken over.
    form.SetLogo(1, QImage());
    auto *button = form.findChild<QPushButton *>("Logo1Camera");
    ASSERT_NE(button, nullptr);
    dialogs.clear();
    dialogs.answerText(jpeg);
    button->click();
    ASSERT_FALSE(dialogs.asked().isEmpty());
    EXPECT_EQ(dialogs.asked().last().icon, ui::Icon::Error);
    // The message must name the file the camera tried to write, in the path style of the platform.
    EXPECT_EQ(dialogs.asked().last().text, QStringLiteral("The picture could not be written to %1.")
                                               .arg(QDir::toNativeSeparators(camera.BitmapFile())));
    EXPECT_TRUE(form.Logo1Image->pixmap().isNull());
    form.CancelBtnClick();
}

TEST_F(ConfigurationForms, ALogoFromAScannerGoesThroughThePreview)
{
    // The scanner library is loaded at run time, so a machine without it skips the test and does
    // not fail.
    if (!QLibrary(capture::SaneLibraryName).load())
        GTEST_SKIP() << "SANE (libsane1) is not installed";
    // SANE's "test" backend alone: a scanner that needs no hardware.
    SaneTestBackend sane;
    capture::TWebCamera &camera = capture::WebCamera();
    camera.SetLoader(capture::SaneSourceManagerLoader());
    camera.ExportFolder = [&sane] { return sane.path(); };
    camera.AlwaysSelectSource = false;
    // The name of the first device of SANE's "test" backend. With the source named and the choice
    // switched off, no selection window appears.
    camera.SourceName = QStringLiteral("test:0");
    UserRights().LoadFromLevelStr(QString(LevelStrLength, QLatin1Char('T')));
    TIDControlForm form(TIDControlForm::Mode::Preferences, conn(), outer);
    form.SetLogo(1, QImage());
    auto *button = form.findChild<QPushButton *>("Logo1Camera");
    ASSERT_NE(button, nullptr);
    // The preview is modal and holds up click() until it closes, so the code that presses its OK
    // has to be in place before the button is clicked.
    OnModal<TPreviewForm> preview([](TPreviewForm &p) { p.OKBtn->click(); });
    button->click();
    // Exactly one preview: the scan passed through it once, and did not go straight into the logo.
    EXPECT_EQ(preview.count, 1);
    EXPECT_FALSE(form.Logo1Image->pixmap().isNull()) << (dialogs.asked().isEmpty() ? std::string() : dialogs.asked().last().text.toStdString());
    form.CancelBtnClick();
    // Puts the shared camera back on the file source. The export folder is cleared too, because
    // its function refers to the local scanner object, which is about to go out of scope.
    camera.SetLoader(capture::FileSourceManagerLoader());
    camera.ExportFolder = nullptr;
    camera.SourceName.clear();
}

} // namespace
} // namespace pennant::test
