/*
 * Lets the user edit the workstation's settings on three tabs: mail and proxy, upgrade, and
 * backup. The constructor builds the controls, connects them and then has FormShow load the stored
 * values into them. Clicks on the upgrade page run the control states through one shared set of
 * rules, which decides what is enabled, shown and checked. On OK the controls are read back into
 * one value object, the user is asked where the rules want a confirmation, and the dialog closes
 * only after an accepted save. Cancel drops the edits.
 */
#include "maintenance/forms/WorkstationSettingsForm.h"
#include "mail/forms/SMTPAuthenticationForm.h"

#include "platform/dialogs/Dialogs.h"
#include "core/EPYCException.h"
#include "core/ErrorBox.h"
#include "platform/ui/PageTabs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace pennant::maintenance {

// The drive lister may be an empty function; the places that call it then work with an empty list
// of drives.
WorkstationSetupForm2::WorkstationSetupForm2(QWidget *parent, CdDriveLister cdDrives)
    : Form(parent), m_cdDrives(std::move(cdDrives))
{
    // A default that the opener can replace or clear. Both the click handler and showEvent test
    // it, so clearing it turns the button off instead of causing a call through an empty function.
    openSmtpAuthentication = [this] {
        mail::TSMTPAuthenticationForm form(this);
        form.exec();
    };
    setWindowTitle(QStringLiteral("Workstation Settings"));
    auto *root = new QVBoxLayout(this);
    Pages = new QTabWidget(this);
    ui::setPagesAtLeft(Pages);
    root->addWidget(Pages);

    // E-Mail ---------------------------------------------------------------------------
    auto *mailPage = new QWidget;
    auto *mailLayout = new QVBoxLayout(mailPage);
    auto *ftp = new QGroupBox(QStringLiteral("FTP Settings"), mailPage);
    auto *ftpForm = new QFormLayout(ftp);
    ProxyServer = new QLineEdit(ftp);
    ProxyPort = new QLineEdit(ftp);
    ProxyUsername = new QLineEdit(ftp);
    Proxypassword = new QLineEdit(ftp);
    Proxypassword->setEchoMode(QLineEdit::Password);
    Proxy = new QCheckBox(QStringLiteral("Use a proxy server"), ftp);
    FTPPassiveMode = new QCheckBox(QStringLiteral("FTP Passive Mode"), ftp);
    ProxyCheckButton = new QPushButton(QStringLiteral("Detect Proxy Server"), ftp);
    ftpForm->addRow(QStringLiteral("&Proxy"), ProxyServer);
    ftpForm->addRow(QStringLiteral("Po&rt"), ProxyPort);
    ftpForm->addRow(QStringLiteral("&Proxy UserName"), ProxyUsername);
    ftpForm->addRow(QStringLiteral("&Proxy Password"), Proxypassword);
    ftpForm->addRow(Proxy);
    ftpForm->addRow(FTPPassiveMode);
    ftpForm->addRow(ProxyCheckButton);
    mailLayout->addWidget(ftp);
    auto *mail = new QGroupBox(QStringLiteral("Mail Settings"), mailPage);
    auto *mailForm = new QFormLayout(mail);
    Email = new QLineEdit(mail);
    SMTPServer = new QLineEdit(mail);
    SMTPPort = new QLineEdit(mail);
    CheckBoxGoogle = new QCheckBox(QStringLiteral("This is a Google gmail account"), mail);
    btnAuthentication = new QPushButton(QStringLiteral("SMTP Authentication"), mail);
    mailForm->addRow(QStringLiteral("&E-Mail Address"), Email);
    mailForm->addRow(QStringLiteral("&Outgoing Mail Server (SMTP)"), SMTPServer);
    mailForm->addRow(QStringLiteral("&Port"), SMTPPort);
    mailForm->addRow(CheckBoxGoogle);
    mailForm->addRow(btnAuthentication);
    mailLayout->addWidget(mail);
    Pages->addTab(mailPage, QStringLiteral("E-Mail"));

    // Upgrade --------------------------------------------------------------------------
    auto *upgradePage = new QWidget;
    auto *upgradeLayout = new QVBoxLayout(upgradePage);
    CheckBoxAllowUpdates = new QCheckBox(QStringLiteral("Allow updates from this computer"), upgradePage);
    CheckBoxAllowUpdates->setToolTip(QString::fromUtf8("Uncheck this box if this is a workstation on a network\r\nwhich you do not "
                                         "wish to be able to perform \r\nPennantry updates"));
    CheckBoxPublishLocations = new QCheckBox(QStringLiteral("Allow this computer to publish locations"), upgradePage);
    CheckBoxPublishLocations->setToolTip(
        QString::fromUtf8("Select this option if you want other workstations to be able to import the data locations set up on "
            "this computer. Once this is done, select which locations you wish to export by right clicking on them "
            "and selecting 'publish'"));
    // Radio buttons exclude each other among siblings with the same parent. Separate group boxes
    // therefore keep the choice of method independent of the choice of version.
    RadioGroupUpgrademethod = new QGroupBox(QStringLiteral("Upgrade Method"), upgradePage);
    auto *methodLayout = new QVBoxLayout(RadioGroupUpgrademethod);
    InternetUpdate = new QRadioButton(QStringLiteral("Internet Update"), RadioGroupUpgrademethod);
    CDUpdate = new QRadioButton(QStringLiteral("CD Update"), RadioGroupUpgrademethod);
    methodLayout->addWidget(InternetUpdate);
    methodLayout->addWidget(CDUpdate);
    RadioGroupUpgradeVersion = new QGroupBox(QStringLiteral("Upgrade Version"), upgradePage);
    auto *versionLayout = new QVBoxLayout(RadioGroupUpgradeVersion);
    CurrentRelease = new QRadioButton(QStringLiteral("Current Release"), RadioGroupUpgradeVersion);
    DevelopmentCode = new QRadioButton(QStringLiteral("Development Code"), RadioGroupUpgradeVersion);
    versionLayout->addWidget(CurrentRelease);
    versionLayout->addWidget(DevelopmentCode);
    auto *upgradeForm = new QFormLayout;
    DevCodeText = new QLineEdit(upgradePage);
    DevCodeText->setEchoMode(QLineEdit::Password);
    DevCodeLabel = new QLabel(QStringLiteral("Development Code Password"), upgradePage);
    ComboCD = new QComboBox(upgradePage);
    CDLabel = new QLabel(QStringLiteral("CD Drive Letter"), upgradePage);
    upgradeForm->addRow(DevCodeLabel, DevCodeText);
    upgradeForm->addRow(CDLabel, ComboCD);
    CheckBoxUpdateCheck = new QCheckBox(QStringLiteral("Check for updates"), upgradePage);
    CheckBoxUpdateCheck->setToolTip(QStringLiteral("Automatic update checks will be prompted for on starting\r\nthe application."));
    SpinEditCheckDays = new QSpinBox(upgradePage);
    // The box clamps what is put into it: a stored 365 would show as 200 and be saved back as 200.
    SpinEditCheckDays->setRange(0, 200);
    upgradeForm->addRow(QStringLiteral("Check every .. days"), SpinEditCheckDays);
    upgradeLayout->addWidget(CheckBoxAllowUpdates);
    upgradeLayout->addWidget(CheckBoxPublishLocations);
    upgradeLayout->addWidget(RadioGroupUpgrademethod);
    upgradeLayout->addWidget(RadioGroupUpgradeVersion);
    upgradeLayout->addLayout(upgradeForm);
    upgradeLayout->addWidget(CheckBoxUpdateCheck);
    upgradeLayout->addStretch();
    // This has to stay the second tab, because the handler for a change of page recognises it by
    // index 1.
    Pages->addTab(upgradePage, QStringLiteral("Upgrade"));

    // Backup ---------------------------------------------------------------------------
    auto *backupPage = new QWidget;
    auto *backupLayout = new QVBoxLayout(backupPage);
    CheckBoxRemovePhotos = new QCheckBox(QStringLiteral("Remove Player Photos when emailing database"), backupPage);
    CheckBoxRemovePhotos->setToolTip(
        QString::fromUtf8("Select this option if you wish to reduce the amount of data transferred when zipping and emailing data. "
            "If you are using player photographs, it will siginificantly reduce the amount of data that has to be "
            "transferred."));
    auto *warning = new QLabel(QString::fromUtf8("Warning: Use this option only when advised by Kestrelby support staff, in order to "
                                   "reduce the size of your database for emailing."),
                               backupPage);
    warning->setWordWrap(true);
    backupLayout->addWidget(CheckBoxRemovePhotos);
    backupLayout->addWidget(warning);
    auto *days = new QHBoxLayout;
    EditBackupDays = new QLineEdit(backupPage);
    days->addWidget(new QLabel(QStringLiteral("Prompt for Backup after"), backupPage));
    days->addWidget(EditBackupDays);
    days->addWidget(new QLabel(QStringLiteral("days."), backupPage));
    backupLayout->addLayout(days);
    auto *backupForm = new QFormLayout;
    ComboPageSize = new QComboBox(backupPage);
    // The setting is stored as an index into these items, so their order gives the stored number
    // its meaning.
    ComboPageSize->addItems(PageSizeItems());
    ComboPageSize->setToolTip(QString::fromUtf8("This is an expert setting that determines the internal page size of data in your "
                                  "database. Please do not modify this unless advised by Kestrelby staff."));
    backupForm->addRow(QStringLiteral("Page Size:"), ComboPageSize);
    // Builds an edit box with a browse button and sets the member passed in by reference. It must
    // run before FormShow, which writes to both folder boxes.
    auto folderRow = [&](QLineEdit *&box, const QString &title) {
        auto *row = new QHBoxLayout;
        box = new QLineEdit(backupPage);
        auto *button = new QToolButton(backupPage);
        button->setText(QStringLiteral("..."));
        button->setToolTip(title);
        row->addWidget(box);
        row->addWidget(button);
        // The click handler outlives this call, so it takes its own copies of the pointer and the
        // title and holds no reference to the lambda's parameters.
        QLineEdit *target = box;
        connect(button, &QToolButton::clicked, this, [this, target, title] { chooseFolder(target, title); });
        return row;
    };
    backupForm->addRow(QStringLiteral("Backup Path:"), folderRow(cxEditBackup, QStringLiteral("Please select backup folder")));
    backupForm->addRow(QStringLiteral("Data Folder:"), folderRow(cxEditDataFolder, QStringLiteral("Please select data folder")));
    backupLayout->addLayout(backupForm);
    backupLayout->addStretch();
    Pages->addTab(backupPage, QStringLiteral("Backup"));

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    SaveBtn = new QPushButton(QStringLiteral("OK"), this);
    CancelBtn = new QPushButton(QStringLiteral("Cancel"), this);
    buttons->addWidget(SaveBtn);
    buttons->addWidget(CancelBtn);
    root->addLayout(buttons);

    connect(SaveBtn, &QPushButton::clicked, this, &WorkstationSetupForm2::SaveBtnClick);
    connect(CancelBtn, &QPushButton::clicked, this, [this] { done(QDialog::Rejected); });
    // The clicked signal comes only from the user, not from setChecked. Loading values therefore
    // does not set off these handlers, and FormShow has to call the ones it needs itself.
    connect(CheckBoxAllowUpdates, &QCheckBox::clicked, this, &WorkstationSetupForm2::CheckBoxAllowUpdatesClick);
    connect(CheckBoxUpdateCheck, &QCheckBox::clicked, this, &WorkstationSetupForm2::CheckBoxAllowUpdatesClick);
    connect(InternetUpdate, &QRadioButton::clicked, this, &WorkstationSetupForm2::RadioGroupUpgrademethodClick);
    connect(CDUpdate, &QRadioButton::clicked, this, &WorkstationSetupForm2::RadioGroupUpgrademethodClick);
    connect(CurrentRelease, &QRadioButton::clicked, this, &WorkstationSetupForm2::RadioGroupUpgradeVersionClick);
    connect(DevelopmentCode, &QRadioButton::clicked, this, &WorkstationSetupForm2::RadioGroupUpgradeVersionClick);
    connect(CheckBoxGoogle, &QCheckBox::clicked, this, &WorkstationSetupForm2::CheckBoxGoogleClick);
    connect(ProxyCheckButton, &QPushButton::clicked, this, &WorkstationSetupForm2::ProxyCheckButtonClick);
    connect(btnAuthentication, &QPushButton::clicked, this, [this] {
        if (openSmtpAuthentication)
            openSmtpAuthentication();
    });
    // Connected after the tabs were added, so that adding the first one, which makes it current,
    // does not reach the handler.
    connect(Pages, &QTabWidget::currentChanged, this, [this](int index) {
        if (index == 1)
            UpgradePageEnter();
    });
    // Comes last because it writes to every control built above and runs handlers that read
    // several of them.
    FormShow();
}

// Loads the stored settings into the controls, overwriting whatever they hold, and then brings the
// dependent controls into line. The constructor calls it, so the form is filled before it is first
// shown and values() can be used without showing it.
void WorkstationSetupForm2::FormShow()
{
    const WorkstationSettingsValues v = LoadWorkstationSettings();
    Email->setText(v.email);
    SMTPServer->setText(v.smtpServer);
    SMTPPort->setText(v.smtpPort);
    CheckBoxGoogle->setChecked(v.gmail);
    ProxyServer->setText(v.proxyServer);
    ProxyPort->setText(v.proxyPort);
    Proxy->setChecked(v.useProxy);
    FTPPassiveMode->setChecked(v.ftpPassiveMode);
    (v.upgradeMethod == 1 ? CDUpdate : InternetUpdate)->setChecked(true);
    (v.upgradeVersion == 1 ? DevelopmentCode : CurrentRelease)->setChecked(true);
    DevCodeText->setText(v.betaPassword);
    // The stored drive is passed along with the drives found, and the choice comes back as a list
    // plus the index to select.
    const DriveChoice drives = CdDriveChoices(m_cdDrives ? m_cdDrives() : QStringList(), v.cdDrive);
    ComboCD->clear();
    ComboCD->addItems(drives.items);
    ComboCD->setCurrentIndex(drives.selected);
    CheckBoxAllowUpdates->setChecked(v.allowUpdates);
    CheckBoxPublishLocations->setChecked(v.publishLocations);
    CheckBoxRemovePhotos->setChecked(v.removePhotos);
    EditBackupDays->setText(v.backupDays);
    ProxyUsername->setText(v.proxyUserName);
    Proxypassword->setText(v.proxyPassword);
    SpinEditCheckDays->setValue(v.updateCheckDays);
    CheckBoxUpdateCheck->setChecked(v.checkForUpdates);
    ComboPageSize->setCurrentIndex(v.pageSizeIndex);
    cxEditBackup->setText(v.backupFolder);
    cxEditDataFolder->setText(v.dataFolder);
    // These read the check boxes and radio buttons, so they must follow the loading above; run
    // earlier they would apply the rules to the previous state.
    CheckBoxAllowUpdatesClick();
    RadioGroupUpgrademethodClick();
    // The first page has to be in front before the focus is set, since the server box lies on it.
    Pages->setCurrentIndex(0);
    SMTPServer->setFocus();
}

void WorkstationSetupForm2::showEvent(QShowEvent *event)
{
    // Tested at each show and not in the constructor, because the opener can change the function
    // only once the form exists.
    btnAuthentication->setEnabled(bool(openSmtpAuthentication));
    Form::showEvent(event);
}

// Reads the controls as they stand, without checking them; ports and backup days stay plain text.
// It mirrors FormShow field by field, so a new setting has to be added in both or it is lost on
// the next save.
WorkstationSettingsValues WorkstationSetupForm2::values() const
{
    WorkstationSettingsValues v;
    v.email = Email->text();
    v.smtpServer = SMTPServer->text();
    v.smtpPort = SMTPPort->text();
    v.gmail = CheckBoxGoogle->isChecked();
    v.proxyServer = ProxyServer->text();
    v.proxyPort = ProxyPort->text();
    v.useProxy = Proxy->isChecked();
    v.ftpPassiveMode = FTPPassiveMode->isChecked();
    // The numbers match the tests in FormShow: 1 is the CD and 0 the internet.
    v.upgradeMethod = CDUpdate->isChecked() ? 1 : 0;
    // A development choice whose button the rules have hidden is saved as 0. isHidden looks at the
    // button's own state; isVisible would also be false whenever another tab is in front, so
    // pressing OK on the E-Mail page would lose a valid choice of 1.
    v.upgradeVersion = DevelopmentCode->isChecked() && !DevelopmentCode->isHidden() ? 1 : 0;
    v.betaPassword = DevCodeText->text();
    v.cdDrive = ComboCD->currentText();
    v.allowUpdates = CheckBoxAllowUpdates->isChecked();
    v.publishLocations = CheckBoxPublishLocations->isChecked();
    v.removePhotos = CheckBoxRemovePhotos->isChecked();
    v.backupDays = EditBackupDays->text();
    v.proxyUserName = ProxyUsername->text();
    v.proxyPassword = Proxypassword->text();
    v.updateCheckDays = SpinEditCheckDays->value();
    v.checkForUpdates = CheckBoxUpdateCheck->isChecked();
    v.pageSizeIndex = ComboPageSize->currentIndex();
    v.backupFolder = cxEditBackup->text();
    v.dataFolder = cxEditDataFolder->text();
    return v;
}

// Takes three steps, each of which can leave the dialog open with the edits intact: a question the
// user declines, a save that fails, and a save that runs but is not accepted.
void WorkstationSetupForm2::SaveBtnClick()
{
    // Taken once, so that the question and the save judge the same values.
    const WorkstationSettingsValues v = values();
    // The empty drive is refused by the save itself, before anything is asked.
    if (const QString question = WorkstationSaveQuestion(v, m_cdDrives ? m_cdDrives() : QStringList());
        !question.isEmpty() && !ui::dialogs().confirm(question, ui::Icon::Error))
        return; // the dialog stays open
    // The result is assigned inside the call. If the save throws, m_result keeps its earlier
    // value, which is why the return must come before it is looked at.
    if (!RunCommand(CommandFailures{.shows = CommandShows::Refusals}, [&] { m_result = SaveWorkstationSettings(v); }))
        return; // the dialog stays open
    // A save can return normally and still not be accepted, so getting this far is not enough to
    // close.
    if (m_result.accepted)
        done(QDialog::Accepted);
}

// Applies the part of the rules that concerns the two groups and the publishing box. The drive,
// version and password controls are left to RadioGroupUpgrademethodClick, so callers that need the
// whole page in step run both.
void WorkstationSetupForm2::CheckBoxAllowUpdatesClick()
{
    const UpgradeControls c =
        UpgradeControlRules(CheckBoxAllowUpdates->isChecked(), CDUpdate->isChecked() ? 1 : 0,
                            DevelopmentCode->isChecked() ? 1 : 0);
    // Disabling a group box disables the buttons in it but keeps their checks, so the earlier
    // choice is back when the group is enabled again.
    RadioGroupUpgrademethod->setEnabled(c.methodEnabled);
    RadioGroupUpgradeVersion->setEnabled(c.versionEnabled);
    CheckBoxPublishLocations->setVisible(c.publishVisible);
}

// Applies the part of the rules that depends on the upgrade method: the drive box, the versions on
// offer and the password.
void WorkstationSetupForm2::RadioGroupUpgrademethodClick()
{
    // Worked out before any control is touched, because the lines below change the version buttons
    // that the rules take as input.
    const UpgradeControls c =
        UpgradeControlRules(CheckBoxAllowUpdates->isChecked(), CDUpdate->isChecked() ? 1 : 0,
                            DevelopmentCode->isChecked() ? 1 : 0);
    CDLabel->setEnabled(c.cdDriveEnabled);
    ComboCD->setEnabled(c.cdDriveEnabled);
    // The list of versions is used only for its length: with two items the development button
    // shows, with one it is hidden. The index from the same rules then sets the check, so a hidden
    // button need not stay the chosen one.
    DevelopmentCode->setVisible(c.versionItems.size() > 1);
    (c.versionIndex == 1 ? DevelopmentCode : CurrentRelease)->setChecked(true);
    // Set here because checking a button from code sends no clicked signal, so
    // RadioGroupUpgradeVersionClick does not run for the change above.
    DevCodeLabel->setEnabled(c.devPasswordEnabled);
    DevCodeText->setEnabled(c.devPasswordEnabled);
}

void WorkstationSetupForm2::RadioGroupUpgradeVersionClick()
{
    // The password is needed only for the development version, so its label and box follow that
    // button directly. Text already typed is kept while the box is disabled.
    const bool dev = DevelopmentCode->isChecked();
    DevCodeLabel->setEnabled(dev);
    DevCodeText->setEnabled(dev);
}

// Works out the page anew each time it comes to the front, in the same order as FormShow.
void WorkstationSetupForm2::UpgradePageEnter()
{
    CheckBoxAllowUpdatesClick();
    RadioGroupUpgrademethodClick();
}

void WorkstationSetupForm2::CheckBoxGoogleClick()
{
    // The rule supplies a server and port for both states of the box, so ticking and unticking
    // each replace what was typed. Since only a user's click gets here, loading a stored Gmail
    // setting leaves the stored server and port alone.
    const MailServerChoice choice = GmailRule(CheckBoxGoogle->isChecked());
    SMTPServer->setText(choice.server);
    SMTPPort->setText(choice.port);
}

void WorkstationSetupForm2::ProxyCheckButtonClick()
{
    DetectProxyServer(updateFtpHost, connectionTest);
}

void WorkstationSetupForm2::chooseFolder(QLineEdit *box, const QString &title)
{
    const QString current = box->text();
    // The folder in the box is the starting point if it exists, otherwise the program's own
    // folder. The test for empty text is needed because QDir takes an empty path as the current
    // directory, which would pass as existing.
    const QString start = !current.isEmpty() && QDir(current).exists() ? current : QCoreApplication::applicationDirPath();
    // An empty answer means nothing was chosen, and the box keeps its text.
    QString chosen = ui::dialogs().chooseFolder(title, start);
    if (chosen.isEmpty())
        return;
    // Chosen folders end in a separator: "D:/Backup" becomes "D:/Backup/", while "D:/" stays as it
    // is. A trailing backslash counts too, so no second separator is added. A path typed by hand
    // does not pass through here and is saved as typed.
    if (!chosen.endsWith(QLatin1Char('/')) && !chosen.endsWith(QLatin1Char('\\')))
        chosen += QLatin1Char('/');
    box->setText(chosen);
}

} // namespace pennant::maintenance
