// System Configuration and the start-up wizard, offscreen on a copy of the
// template database, and the key counters' AutoFix and postal code options.

#include "StartupFixture.h"

#include "core/SystemConfiguration.h"
#include "shell/forms/IDControlForm.h"
#include "shell/forms/PreviewForm.h"
#include "shell/forms/WizardStartup.h"

#include <platform/settings/SettingsStore.h>

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QPushButton>
#include <QLineEdit>

namespace pennant::test {
namespace {

TEST(PostCodeOptions, MissingAndShortValuesReadAsSet)
{
    const struct {
        const char *stored;
        const char *read;
    } cases[] = {{"", "TTTTT"}, {"T", "TTTTT"}, {"F", "FTTTT"}, {"yfYfn", "TFTFF"}, {"FFFFF", "FFFFF"}, {"tT", "TTTTT"}};
    for (const auto &c : cases)
        EXPECT_EQ(PostCodeOptionsText(ReadPostCodeOptions(c.stored)), c.read) << c.stored;
}

class ConfigurationForms : public StartupTest {
protected:
    void SetUp() override
    {
        if (!templateFound)
            GTEST_SKIP() << "no template database";
    }
    QVariant value(const QString &sql)
    {
        db::Transaction tr(database.connection());
        db::Query q(tr, sql);
        q.open();
        return q.eof() || q.isNull(0) ? QVariant() : q.asVariant(0);
    }
    db::Connection &conn() { return database.connection(); }
};

TEST_F(ConfigurationForms, AutoFixTakesOneAboveTheHighestKeyAndSetsTheGenerator)
{
    exec("delete from Clubs");
    EXPECT_EQ(AutoFixCounterValue(conn(), "Clubs"), std::optional<qint64>(1));
    exec("insert into Playraw (Player_ID, First_Name, Surname) values (41, 'A', 'B')");
    EXPECT_EQ(AutoFixCounterValue(conn(), "PLAYERS"), std::optional<qint64>(42));
    EXPECT_EQ(value("select gen_id(GEN_PLAYER_ID, 0) from rdb$database").toLongLong(), 42);
    EXPECT_FALSE(AutoFixCounterValue(conn(), "views").has_value());

    // In Next Number Control the counter lands in the edited row and is saved with OK.
    TIDControlForm form(TIDControlForm::Mode::NextNumbers, conn());
    EXPECT_EQ(form.windowTitle(), "Next Number Control");
    EXPECT_TRUE(form.AutoFixCodeValue("CLUBS"));
    EXPECT_EQ(form.settingsRow().value("CLUBS").toInt(), 1);
    ASSERT_TRUE(form.editor("CLUBS"));
    EXPECT_EQ(form.editor("CLUBS")->actions().size(), 1);
    form.OKBtnClick();
    EXPECT_EQ(value("select Clubs from IDCtrl").toInt(), 1);
}

TEST_F(ConfigurationForms, PreferencesSaveIntoTheGlobalsAndPostalOptions)
{
    exec("update IDCtrl set PostCodeOptions='T', JuniorAge=18");
    TIDControlForm form(TIDControlForm::Mode::Preferences, conn());
    EXPECT_EQ(form.windowTitle(), "Preferences");
    for (QCheckBox *box : form.PostCodeBoxes)
        EXPECT_TRUE(box->isChecked());
    form.PostCodeBoxes[1]->setChecked(false);
    form.settingsRow().setValue("JUNIORAGE", 16);
    form.OKBtnClick();
    EXPECT_EQ(form.result(), QDialog::Accepted);
    EXPECT_EQ(Globals().Idctrl.JuniorAge, 16);
    EXPECT_EQ(value("select JuniorAge from IDCtrl").toInt(), 16);
    EXPECT_EQ(value("select PostCodeOptions from IDCtrl").toString(), "TFTTT");
}

TEST_F(ConfigurationForms, ANewSportThenCancelKeepsTheSportsButNotTheSettingsRow)
{
    exec("update IDCtrl set Default_Sport=1");
    EnsureUploaderProfiles(conn(), "upload@example.org");
    {
        TIDControlForm form(TIDControlForm::Mode::Preferences, conn());
        form.settingsRow().setValue("DEFAULT_SPORT", 6);
        form.DefaultSportChosen(6);
        form.CancelBtnClick();
        EXPECT_EQ(form.result(), QDialog::Rejected);
    }
    EXPECT_EQ(value("select Default_Sport from IDCtrl").toInt(), 1);
    EXPECT_EQ(value("select list(ID) from Sports where View_Reports='T'").toString(), "6");
    EXPECT_EQ(value("select Default_Sport from KBYUploaderProfiles where ProfileID=1").toInt(), 6);
}

TEST_F(ConfigurationForms, UploaderProfilesAreMadeOnceWithTheDefaults)
{
    exec("delete from KBYUploaderProfiles where ProfileID in (1, 2)");
    exec("update IDCtrl set Default_Sport=7");
    EXPECT_EQ(EnsureUploaderProfiles(conn(), "upload@example.org"), (QList<int>{1, 2}));
    EXPECT_EQ(EnsureUploaderProfiles(conn(), "upload@example.org"), QList<int>{});
    EXPECT_EQ(value("select Description||'/'||AttachFileName||'/'||IsActive||'/'||UploaderType||'/'||Default_Sport "
                    "from KBYUploaderProfiles where ProfileID=2")
                  .toString(),
              "Membership Synchronisation/memberSync.txt/F/1/7");
}

class StartupWizard : public ConfigurationForms {};

TEST_F(StartupWizard, PagesCheckWhatTheyNeed)
{
    TWizardStartup wizard(conn());
    wizard.show();
    // Page 0 needs a name.
    wizard.goToPage(0);
    EXPECT_FALSE(wizard.next());
    EXPECT_EQ(dialogs.asked().last().text, "You must enter an Organisation Name.");
    qobject_cast<QLineEdit *>(wizard.editor("REAL_REGISTRATION_NAME"))->setText("Northern League");
    EXPECT_TRUE(wizard.next());
    // Page 2: upload ticked and no user name: Back stays.
    wizard.goToPage(2);
    ASSERT_TRUE(wizard.UploadCompetition);
    wizard.UploadCompetition->setChecked(true);
    EXPECT_TRUE(wizard.CompetitionDetails->isEnabled());
    EXPECT_FALSE(wizard.MembershipDetails->isEnabled());
    EXPECT_FALSE(wizard.back());
    EXPECT_EQ(wizard.currentPage(), 2);
    EXPECT_TRUE(dialogs.asked().last().text.startsWith("If you are uploading competition data"));
    EXPECT_EQ(wizard.CompetitionPassword->echoMode(), QLineEdit::Password);
    wizard.UploadCompetition->setChecked(false);
    EXPECT_TRUE(wizard.back());
    // Page 5 with internal mail needs an address; with "Outlook Mail" nothing.
    wizard.goToPage(5);
    wizard.SmtpServer->setText("mail.example.org");
    wizard.EmailAddress->clear();
    wizard.MailClient->setCurrentIndex(0);
    EXPECT_FALSE(wizard.finish());
    EXPECT_TRUE(dialogs.asked().last().text.startsWith("Please enter an email address"));
    wizard.SmtpServer->clear();
    wizard.MailClient->setCurrentIndex(1);
    dialogs.clear();
    EXPECT_TRUE(wizard.finish());
    EXPECT_TRUE(dialogs.asked().isEmpty());
}

TEST_F(StartupWizard, FinishWritesTheRowTheProfilesAndSettingsAndClearsBothFlags)
{
    exec("delete from KBYUploaderProfiles where ProfileID in (1, 2)");
    exec("update IDCtrl set RunSetupWizard='T'");
    WriteSetting("First Time Run", 1, "I", true, ProductKey);
    TWizardStartup wizard(conn());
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
    EXPECT_EQ(value("select IsActive||KBYUserName||KBYPassword from KBYUploaderProfiles where ProfileID=2").toString(),
              "Tnorths3cret");
    EXPECT_EQ(value("select RunSetupWizard from IDCtrl").toString(), "F");
    EXPECT_EQ(ReadSetting("First Time Run", 9, "I", true, ProductKey).toInt(), 0);
    EXPECT_EQ(ReadSetting("SMTP Server", "", "S", true, ProductKey).toString(), "mail.example.org");
    EXPECT_EQ(ReadSetting("Sender E-Mail Address", "", "S", true, ProductKey).toString(), "office@example.org");
}

TEST_F(StartupWizard, CancelWritesNothingAndTheWizardComesBack)
{
    exec("update IDCtrl set RunSetupWizard='T', Real_Registration_Name='Old'");
    {
        TWizardStartup wizard(conn());
        wizard.show();
        qobject_cast<QLineEdit *>(wizard.editor("REAL_REGISTRATION_NAME"))->setText("New name");
        dialogs.answer(ui::Button::Yes, "Any details you have changed will be lost, continue?");
        wizard.reject();
        EXPECT_EQ(wizard.result(), QDialog::Rejected);
    }
    EXPECT_EQ(value("select Real_Registration_Name||RunSetupWizard from IDCtrl").toString(), "OldT");
}

TEST(ImagePreview, CroppingReducingRotatingAndUndo)
{
    ui::ScriptedDialogs dialogs;
    ui::ScopedDialogs use(dialogs);
    QImage picture(400, 300, QImage::Format_RGB32);
    picture.fill(Qt::blue);
    {
        // Automatic: cropped at once to 225 x 300.
        TPreviewForm form;
        form.setPicture(picture);
        form.SetCropOptions(0, 0.75);
        form.prepare();
        EXPECT_EQ(form.picture().size(), QSize(225, 300));
        EXPECT_TRUE(form.cropped());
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
        EXPECT_EQ(form.cropRect(), QRect(87, 0, 225, 300));
        EXPECT_TRUE(form.OKBtn->isHidden());
        form.DragTo({10, 10});
        form.Crop();
        EXPECT_EQ(form.picture().size(), QSize(225, 300));
        EXPECT_FALSE(form.OKBtn->isHidden());
        form.Rotate(90);
        EXPECT_EQ(form.picture().size(), QSize(300, 225));
        form.Reduce(3);
        EXPECT_EQ(form.picture().size(), QSize(100, 75));
        EXPECT_TRUE(form.changed());
    }
    {
        // A picture already in proportion needs no cropping.
        TPreviewForm form;
        form.setPicture(picture.copy(0, 0, 300, 400));
        form.SetCropOptions(0, 0.75);
        form.prepare();
        EXPECT_EQ(dialogs.asked().last().text, "Picture is already in the required proportions. No cropping is required");
        EXPECT_EQ(form.cropMode(), 2);
        EXPECT_FALSE(form.changed());
    }
}

} // namespace
} // namespace pennant::test
