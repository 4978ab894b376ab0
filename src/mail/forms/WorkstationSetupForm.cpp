/*
 * Edits the workstation's settings on a set of tab pages. The first show loads them into a
 * WorkstationSetupValues, showValues spreads that over the widgets, and values collects it again
 * for saving with OK or for changing several settings at once. Which pages are visible is passed
 * to both loading and saving, so ShowOnlyPage has to be called before the window is shown.
 * Printers travel as indexes into one list, fixed when the window is made. The two free functions
 * at the end open the window modally, directly or as a main command.
 */
#include "mail/forms/WorkstationSetupForm.h"

#include "core/ErrorBox.h"
#include "core/MainCommand.h"
#include "mail/forms/MailOuterWindows.h"
#include "core/GlobalState.h"
#include "core/MailSettings.h"
#include "core/WorkstationSettings.h"
#include "mail/MailTransports.h"
#include "platform/ui/FormPosition.h"
#include "platform/dialogs/Dialogs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPrinterInfo>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace pennant::mail {

namespace {

QLineEdit *passwordBox(QWidget *parent)
{
    auto *e = new QLineEdit(parent);
    e->setEchoMode(QLineEdit::Password);
    return e;
}

// Fills the box in the order of the list, without sorting or an extra first entry, because the
// box's index is stored as the index into m_printers.
QComboBox *printerBox(QWidget *parent, const QStringList &printers)
{
    auto *c = new QComboBox(parent);
    c->addItems(printers);
    return c;
}

} // namespace

// A given list replaces the system's printers, even when it is empty; without one Qt is asked. The
// list is not read again, since the indexes in the boxes, in loading and in saving must all mean
// the same printers.
TWorkstationSetupForm::TWorkstationSetupForm(QWidget *parent, std::optional<QStringList> printers)
    : Form(parent), m_printers(printers ? *printers : QPrinterInfo::availablePrinterNames())
{
    setObjectName(QStringLiteral("WorkstationSetupForm"));
    setWindowTitle(QStringLiteral("Workstation Configuration"));
    auto *root = new QVBoxLayout(this);
    // Pages are addressed by tab index, so they must be added in the order of the numbers noted
    // below. A new page in between would shift the ones after it.
    Pages = new QTabWidget(this);
    root->addWidget(Pages);

    // 0 Paths/Printers
    auto *paths = new QWidget;
    auto *pathsForm = new QFormLayout(paths);
    // Makes one row of caption, path box and "..." button. The box and button are references to
    // the member pointers, which are set here, so each member is valid after its call.
    auto folderRow = [&](const char *caption, QLineEdit *&box, QPushButton *&button, const char *title) {
        box = new QLineEdit(paths);
        button = new QPushButton(QStringLiteral("..."), paths);
        // For the caption "Reports Folder" the tip reads "Choose the Reports Folder".
        button->setToolTip(QStringLiteral("Choose the %1").arg(QString::fromUtf8(caption)));
        auto *row = new QHBoxLayout;
        row->addWidget(box, 1);
        row->addWidget(button);
        pathsForm->addRow(QString::fromUtf8(caption), row);
        const QString t = QString::fromUtf8(title);
        // The click comes long after folderRow has returned, so the slot keeps its own copies of
        // the box pointer and the title.
        QLineEdit *target = box;
        connect(button, &QPushButton::clicked, this, [this, target, t] { chooseFolder(target, t); });
    };
    folderRow("Reports Folder", ReportDir, ReportDirBtn, "Please select reports folder");
    folderRow("Exports Folder", ExportDir, ExportDirBtn, "Please select exports folder");
    folderRow("Custom Reports Folder", CustomReportDir, CustomReportDirBtn, "Please select custom reports folder");
    folderRow("Imports Folder", ImportDir, ImportDirBtn, "Please select imports folder");
    ReportPrinter = printerBox(paths, m_printers);
    IDCardPrinter = printerBox(paths, m_printers);
    ClearancePrinter = printerBox(paths, m_printers);
    pathsForm->addRow(QStringLiteral("Report Printer"), ReportPrinter);
    pathsForm->addRow(QStringLiteral("ID Card Printer"), IDCardPrinter);
    pathsForm->addRow(QStringLiteral("Clearance Printer"), ClearancePrinter);
    Pages->addTab(paths, QStringLiteral("Paths/Printers"));

    // 1 Camera/Scanner
    auto *camera = new QWidget;
    auto *cameraLayout = new QVBoxLayout(camera);
    CameraPresent = new QCheckBox(QStringLiteral("Camera/Scanner Present?"), camera);
    CameraSelBox = new QCheckBox(QStringLiteral("Display Source Selection Box on every operation?"), camera);
    SelectDeviceBtn = new QPushButton(QStringLiteral("Select Device"), camera);
    DeviceLabel = new QLabel(camera);
    cameraLayout->addWidget(CameraPresent);
    cameraLayout->addWidget(CameraSelBox);
    cameraLayout->addWidget(SelectDeviceBtn);
    cameraLayout->addWidget(DeviceLabel);
    cameraLayout->addStretch();
    Pages->addTab(camera, QStringLiteral("Camera/Scanner"));

    // 2 Email
    auto *email = new QWidget;
    auto *emailLayout = new QVBoxLayout(email);
    auto *emailForm = new QFormLayout;
    SMTPServer = new QLineEdit(email);
    SMTPPort = new QLineEdit(email);
    Email = new QLineEdit(email);
    SenderName = new QLineEdit(email);
    emailForm->addRow(QStringLiteral("Outgoing Mail Server (SMTP)"), SMTPServer);
    emailForm->addRow(QStringLiteral("Port"), SMTPPort);
    emailForm->addRow(QStringLiteral("E-Mail"), Email);
    emailForm->addRow(QStringLiteral("Sender Name:"), SenderName);
    emailLayout->addLayout(emailForm);
    AutoDetectBtn = new QPushButton(QStringLiteral("Auto detect SMTP Server"), email);
    GMail = new QCheckBox(QStringLiteral("This is a Google gmail account"), email);
    Hotmail = new QCheckBox(QStringLiteral("This is a Hotmail account"), email);
    UseAuthentication = new QCheckBox(QStringLiteral("My server requires authentication to send email"), email);
    emailLayout->addWidget(AutoDetectBtn);
    emailLayout->addWidget(GMail);
    emailLayout->addWidget(Hotmail);
    emailLayout->addWidget(UseAuthentication);
    AuthGroup = new QGroupBox(QStringLiteral("SMTP Authentication"), email);
    auto *authForm = new QFormLayout(AuthGroup);
    AuthType = new QComboBox(AuthGroup);
    AuthType->addItems({QStringLiteral("None"), QStringLiteral("Simple Login")});
    Account = new QLineEdit(AuthGroup);
    Password = passwordBox(AuthGroup);
    AccountLabel = new QLabel(QStringLiteral("Account"), AuthGroup);
    PasswordLabel = new QLabel(QStringLiteral("Password"), AuthGroup);
    authForm->addRow(QStringLiteral("Type:"), AuthType);
    authForm->addRow(AccountLabel, Account);
    authForm->addRow(PasswordLabel, Password);
    emailLayout->addWidget(AuthGroup);
    // kept and written back unchanged; not shown
    POPServer = new QLineEdit(email);
    POPPort = new QLineEdit(email);
    MailAccountName = new QLineEdit(email);
    MailAccountPassword = passwordBox(email);
    // The boxes belong to the page but to no layout; hiding them keeps them from appearing in its
    // corner, while showValues and values still use them.
    for (QWidget *hidden : {static_cast<QWidget *>(POPServer), static_cast<QWidget *>(POPPort),
                            static_cast<QWidget *>(MailAccountName), static_cast<QWidget *>(MailAccountPassword)})
        hidden->hide();
    auto *clients = new QGroupBox(QStringLiteral("Installed Mail Clients"), email);
    auto *clientsLayout = new QVBoxLayout(clients);
    MailClients = new QListWidget(clients);
    MailClients->setMaximumHeight(70);
    DefaultClientLabel = new QLabel(clients);
    clientsLayout->addWidget(MailClients);
    clientsLayout->addWidget(DefaultClientLabel);
    emailLayout->addWidget(clients);
    emailLayout->addStretch();
    Pages->addTab(email, QStringLiteral("Email"));

    // 3 Web Settings
    auto *web = new QWidget;
    auto *webLayout = new QVBoxLayout(web);
    UseProxy = new QCheckBox(QStringLiteral("Use HTTP Proxy"), web);
    ProxyGroup = new QGroupBox(QStringLiteral("HTTP Proxy Settings"), web);
    auto *proxyForm = new QFormLayout(ProxyGroup);
    ProxyServer = new QLineEdit(ProxyGroup);
    ProxyPort = new QLineEdit(ProxyGroup);
    ProxyUserName = new QLineEdit(ProxyGroup);
    ProxyPassword = passwordBox(ProxyGroup);
    proxyForm->addRow(QStringLiteral("Proxy Server"), ProxyServer);
    proxyForm->addRow(QStringLiteral("Proxy Port"), ProxyPort);
    proxyForm->addRow(QStringLiteral("Proxy Username"), ProxyUserName);
    proxyForm->addRow(QStringLiteral("Proxy Password"), ProxyPassword);
    DetectProxyBtn = new QPushButton(QStringLiteral("Detect Proxy Settings"), web);
    webLayout->addWidget(UseProxy);
    webLayout->addWidget(ProxyGroup);
    webLayout->addWidget(DetectProxyBtn);
    webLayout->addStretch();
    Pages->addTab(web, QStringLiteral("Web Settings"));

    // 4 Other
    auto *other = new QWidget;
    auto *otherLayout = new QVBoxLayout(other);
    UploadPrompt = new QCheckBox(QStringLiteral("Prompt for Upload on exit"), other);
    RememberFormSizes = new QCheckBox(QStringLiteral("Remember form sizes and grid customisation settings"), other);
    PrinterPrompt = new QCheckBox(QStringLiteral("Prompt for Printer each time"), other);
    MemberView = new QComboBox(other);
    MemberView->addItems({QStringLiteral("Use Default View"), QStringLiteral("Remember my own")});
    ShowReportAds = new QCheckBox(QStringLiteral("Show Report Advertising"), other);
    ReportShading = new QCheckBox(QStringLiteral("Report Shading"), other);
    HideMissingReports = new QCheckBox(QStringLiteral("Hide Missing Reports"), other);
    auto *viewForm = new QFormLayout;
    viewForm->addRow(QStringLiteral("Member Screen View"), MemberView);
    WebPathsGroup = new QGroupBox(QStringLiteral("Web paths"), other);
    auto *webPaths = new QFormLayout(WebPathsGroup);
    UploadSite = new QLineEdit(WebPathsGroup);
    RosterSite = new QLineEdit(WebPathsGroup);
    webPaths->addRow(QStringLiteral("Match files site"), UploadSite);
    webPaths->addRow(QStringLiteral("Competition rosters site"), RosterSite);
    // Two loops, because the member view row stands between these check boxes and the later
    // widgets, and a layout shows its items in the order added.
    for (QWidget *w : {static_cast<QWidget *>(UploadPrompt), static_cast<QWidget *>(RememberFormSizes),
                       static_cast<QWidget *>(PrinterPrompt)})
        otherLayout->addWidget(w);
    otherLayout->addLayout(viewForm);
    // The casts give the list one element type; check boxes and a group box side by side would not
    // let the compiler deduce it.
    for (QWidget *w : {static_cast<QWidget *>(ShowReportAds), static_cast<QWidget *>(ReportShading),
                       static_cast<QWidget *>(HideMissingReports), static_cast<QWidget *>(WebPathsGroup)})
        otherLayout->addWidget(w);
    otherLayout->addStretch();
    Pages->addTab(other, QStringLiteral("Other"));

    // 5 Language (never shown)
    Pages->addTab(new QWidget, QStringLiteral("Language"));
    // The page is hidden rather than left out, so LanguagePage stays a valid tab index.
    Pages->setTabVisible(LanguagePage, false);
    Pages->setUsesScrollButtons(false); // every page's tab in sight

    auto *buttons = new QHBoxLayout;
    OKBtn = new QPushButton(QStringLiteral("OK"), this);
    CancelBtn = new QPushButton(QStringLiteral("Cancel"), this);
    HelpBtn = new QPushButton(QStringLiteral("Help"), this);
    buttons->addStretch();
    buttons->addWidget(OKBtn);
    buttons->addWidget(CancelBtn);
    buttons->addWidget(HelpBtn);
    root->addLayout(buttons);

    connect(OKBtn, &QPushButton::clicked, this, &TWorkstationSetupForm::OKBtnClick);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    connect(HelpBtn, &QPushButton::clicked, this, &TWorkstationSetupForm::helpRequested);
    // clicked and not toggled: showValues sets these boxes with setChecked, which sends toggled
    // but not clicked. With toggled the handlers, which call showValues themselves, would be
    // started by loading the settings.
    connect(GMail, &QCheckBox::clicked, this, &TWorkstationSetupForm::GMailClick);
    connect(Hotmail, &QCheckBox::clicked, this, &TWorkstationSetupForm::HotmailClick);
    connect(AutoDetectBtn, &QPushButton::clicked, this, &TWorkstationSetupForm::AutoDetectClick);
    connect(DetectProxyBtn, &QPushButton::clicked, this, &TWorkstationSetupForm::DetectProxyClick);
    connect(SelectDeviceBtn, &QPushButton::clicked, this, &TWorkstationSetupForm::SelectDeviceClick);
    // toggled also reports changes made by code, so what depends on these boxes follows when
    // showValues or DetectProxyClick sets them.
    for (QCheckBox *c : {UseAuthentication, UseProxy, CameraSelBox})
        connect(c, &QCheckBox::toggled, this, &TWorkstationSetupForm::UpdateControls);
    connect(AuthType, &QComboBox::currentIndexChanged, this, &TWorkstationSetupForm::UpdateControls);
}

// Leaves one tab visible, and none if the language page is asked for. To be called before the
// first show: with EmailPage, loading and saving are then told that the email page is visible and
// the web page is not.
void TWorkstationSetupForm::ShowOnlyPage(int page)
{
    for (int i = 0; i < Pages->count(); ++i)
        Pages->setTabVisible(i, i == page && i != LanguagePage);
    Pages->setCurrentIndex(page);
}

bool TWorkstationSetupForm::pageVisible(int page) const
{
    return Pages->isTabVisible(page);
}

// Loading waits for the first show instead of the constructor, so that a ShowOnlyPage in between
// is taken into account. A later show does not load again and keeps what was typed.
void TWorkstationSetupForm::showEvent(QShowEvent *event)
{
    Form::showEvent(event);
    if (!m_shown) {
        m_shown = true;
        FormShow();
    }
}

void TWorkstationSetupForm::FormShow()
{
    // Kept in m_loaded as the base from which values starts.
    m_loaded = LoadWorkstationSetup(pageVisible(EmailPage), pageVisible(WebPage), m_printers);
    showValues(m_loaded);
    // Only the visibility depends on the client: the two site boxes are filled and read back also
    // when the group is hidden.
    WebPathsGroup->setVisible(Globals().ClientID == QLatin1String("0003"));
    QStringList clients;
    ListMailClients(clients);
    MailClients->clear();
    MailClients->addItems(clients);
    DefaultClientLabel->setText(QStringLiteral("Default Client: %1").arg(DefaultMailClient()));
}

// Puts a whole set of values into the widgets, replacing what they hold. Callers that want to keep
// the user's entries must start from values, as GMailClick does.
void TWorkstationSetupForm::showValues(const WorkstationSetupValues &v)
{
    SMTPServer->setText(v.smtpServer);
    SMTPPort->setText(v.smtpPort);
    Email->setText(v.email);
    SenderName->setText(v.senderName);
    UseAuthentication->setChecked(v.useAuthentication);
    // The box has two entries, so any type other than 1 is shown as "None" and is read back as 0.
    AuthType->setCurrentIndex(v.authType == 1 ? 1 : 0);
    Account->setText(v.userId);
    Password->setText(v.password);
    GMail->setChecked(v.gmail);
    Hotmail->setChecked(v.hotmail);
    POPServer->setText(v.popServer);
    POPPort->setText(v.popPort);
    MailAccountName->setText(v.mailAccountName);
    MailAccountPassword->setText(v.mailAccountPassword);
    UseProxy->setChecked(v.useProxy);
    ProxyServer->setText(v.proxyServer);
    ProxyPort->setText(v.proxyPort);
    ProxyUserName->setText(v.proxyUserName);
    ProxyPassword->setText(v.proxyPassword);
    ReportDir->setText(v.reportDir);
    ExportDir->setText(v.exportDir);
    CustomReportDir->setText(v.customReportDir);
    ImportDir->setText(v.importDir);
    // An index of -1 selects no printer, and values gives that -1 back.
    ReportPrinter->setCurrentIndex(v.reportPrinter);
    IDCardPrinter->setCurrentIndex(v.idCardPrinter);
    ClearancePrinter->setCurrentIndex(v.clearancePrinter);
    CameraPresent->setChecked(v.cameraPresent);
    CameraSelBox->setChecked(v.cameraSelBox);
    DeviceLabel->setText(v.cameraProductName);
    UploadPrompt->setChecked(v.uploadPrompt);
    RememberFormSizes->setChecked(v.rememberFormSizes);
    PrinterPrompt->setChecked(v.printerPrompt);
    MemberView->setCurrentIndex(v.memberView);
    ShowReportAds->setChecked(v.showReportAds);
    ReportShading->setChecked(v.reportShading);
    HideMissingReports->setChecked(v.hideMissingReports);
    UploadSite->setText(v.uploadSite);
    RosterSite->setText(v.rosterSite);
    // Setting the boxes sends signals only where a state changes. This call brings the enabled
    // states into line also when the values equal what the widgets held before.
    UpdateControls();
}

// Collects the present entries, saved or not. It starts from the loaded values, so a member that
// no line below sets goes back as it was loaded. A new setting needs its line both here and in
// showValues.
WorkstationSetupValues TWorkstationSetupForm::values() const
{
    WorkstationSetupValues v = m_loaded;
    v.smtpServer = SMTPServer->text();
    v.smtpPort = SMTPPort->text();
    v.email = Email->text();
    v.senderName = SenderName->text();
    v.useAuthentication = UseAuthentication->isChecked();
    v.authType = AuthType->currentIndex() == 1 ? 1 : 0;
    v.userId = Account->text();
    v.password = Password->text();
    v.gmail = GMail->isChecked();
    v.hotmail = Hotmail->isChecked();
    v.popServer = POPServer->text();
    v.popPort = POPPort->text();
    v.mailAccountName = MailAccountName->text();
    v.mailAccountPassword = MailAccountPassword->text();
    v.useProxy = UseProxy->isChecked();
    v.proxyServer = ProxyServer->text();
    v.proxyPort = ProxyPort->text();
    v.proxyUserName = ProxyUserName->text();
    v.proxyPassword = ProxyPassword->text();
    v.reportDir = ReportDir->text();
    v.exportDir = ExportDir->text();
    v.customReportDir = CustomReportDir->text();
    v.importDir = ImportDir->text();
    // Positions in m_printers, not names; the list therefore goes along to SaveWorkstationSetup.
    v.reportPrinter = ReportPrinter->currentIndex();
    v.idCardPrinter = IDCardPrinter->currentIndex();
    v.clearancePrinter = ClearancePrinter->currentIndex();
    v.cameraPresent = CameraPresent->isChecked();
    v.cameraSelBox = CameraSelBox->isChecked();
    // The label is the store of the device name, not just its display, so its text must remain the
    // bare name.
    v.cameraProductName = DeviceLabel->text();
    v.uploadPrompt = UploadPrompt->isChecked();
    v.rememberFormSizes = RememberFormSizes->isChecked();
    v.printerPrompt = PrinterPrompt->isChecked();
    v.memberView = MemberView->currentIndex() == 1 ? 1 : 0;
    v.showReportAds = ShowReportAds->isChecked();
    v.reportShading = ReportShading->isChecked();
    v.hideMissingReports = HideMissingReports->isChecked();
    v.uploadSite = UploadSite->text();
    v.rosterSite = RosterSite->text();
    return v;
}

// Sets what can be used from the present state of the boxes alone, so it can be called at any time
// and any number of times.
void TWorkstationSetupForm::UpdateControls()
{
    // Disabling a group disables what is in it, whatever the lines below set. With authentication
    // off and "Simple Login" chosen, Account stays disabled, and it becomes usable as soon as
    // authentication is switched on.
    AuthGroup->setEnabled(UseAuthentication->isChecked());
    const bool simple = AuthType->currentIndex() == 1;
    for (QWidget *w : {static_cast<QWidget *>(Account), static_cast<QWidget *>(Password),
                       static_cast<QWidget *>(AccountLabel), static_cast<QWidget *>(PasswordLabel)})
        w->setEnabled(simple);
    ProxyGroup->setEnabled(UseProxy->isChecked());
    // A fixed device matters only when the source is not asked for on every operation. Hiding the
    // label keeps its text, so the device name is still saved.
    SelectDeviceBtn->setEnabled(!CameraSelBox->isChecked());
    DeviceLabel->setVisible(!CameraSelBox->isChecked());
}

// Reads all entries, lets ApplyMailService change those that go with the service, and shows the
// result. Going through values keeps the user's other unsaved entries, and nothing is stored until
// OK. When clicked arrives, isChecked is already the new state.
void TWorkstationSetupForm::GMailClick()
{
    WorkstationSetupValues v = values();
    ApplyMailService(v, MailService::GMail, GMail->isChecked());
    showValues(v);
}

// The same round trip as in GMailClick. Showing all values again also brings the GMail box into
// line with what ApplyMailService has set.
void TWorkstationSetupForm::HotmailClick()
{
    WorkstationSetupValues v = values();
    ApplyMailService(v, MailService::Hotmail, Hotmail->isChecked());
    showValues(v);
}

void TWorkstationSetupForm::AutoDetectClick()
{
    // The result only tells whether a server was found; its name is then read from the shared SMTP
    // settings. Otherwise the box keeps its text.
    if (DetectSmtpServer(SMTPServer->text()))
        SMTPServer->setText(SmtpSettings().SmtpServer);
}

void TWorkstationSetupForm::DetectProxyClick()
{
    THttpProxySettings found;
    if (LoadSystemProxySettings(found)) {
        if (ui::dialogs().confirm(QStringLiteral("A proxy server has been located. Do you wish to load the settings?"))) {
            // Checking the box enables the proxy group through toggled. User name and password are
            // not taken from the detected settings, so those boxes keep their entries.
            UseProxy->setChecked(found.UseProxy);
            ProxyServer->setText(found.Server);
            ProxyPort->setText(found.Port);
        }
    } else {
        ui::dialogs().message(QStringLiteral("No proxy server is currently enabled"));
    }
}

void TWorkstationSetupForm::SelectDeviceClick()
{
    // MailOuter throws std::logic_error when no outer windows are installed, and the choice itself
    // can fail. The error is shown here, as an exception must not pass through Qt's event
    // handling.
    try {
        const QString name = MailOuter().selectPictureSource();
        if (name.isEmpty())
            return;
        ui::dialogs().message(QStringLiteral("Future operations will automatically use") + QStringLiteral(": ") + name);
        // The label carries the name to values, and from there it is saved with OK. An empty name,
        // meaning none chosen, has returned above and leaves the earlier device.
        DeviceLabel->setText(name);
    } catch (const std::exception &e) {
        ui::dialogs().message(QString::fromUtf8(e.what()), ui::Icon::Error);
    }
}

void TWorkstationSetupForm::chooseFolder(QLineEdit *box, const QString &title)
{
    // Starts in the folder now in the box if it exists, otherwise in the program's folder. The
    // test for empty text is needed because QDir takes an empty path as the current directory,
    // which exists.
    const QString start = QDir(box->text()).exists() && !box->text().isEmpty() ? box->text()
                                                                               : QCoreApplication::applicationDirPath();
    const QString chosen = ui::dialogs().chooseFolder(title, start);
    // A chosen folder ends in one slash: "/data/reports" becomes "/data/reports/", and "/" stays
    // as it is. An empty answer leaves the box unchanged.
    if (!chosen.isEmpty())
        box->setText(chosen.endsWith(QLatin1Char('/')) ? chosen : chosen + QLatin1Char('/'));
}

void TWorkstationSetupForm::OKBtnClick()
{
    // A settings store that cannot be written: the error is shown and the window stays open.
    SetupSaveResult result = SetupSaveResult::Refused;
    if (!RunCommand({.shows = CommandShows::Everything}, [&] {
            // Gets the same page visibility and printer list as the loading in FormShow, so that
            // both treat the same pages and the printer indexes keep their meaning.
            result = SaveWorkstationSetup(values(), pageVisible(EmailPage), pageVisible(WebPage), m_printers);
        }))
        return;
    // Reached when the saving ran without an error. In test mode the window closes as if
    // cancelled, so callers do not act on new settings; a refusal leaves it open with the entries
    // for the user to change.
    switch (result) {
    case SetupSaveResult::TestMode:
        reject();
        break;
    case SetupSaveResult::Refused:
        break;
    case SetupSaveResult::Saved:
        // The member list applies its layout by this choice from now on.
        Globals().MemberViewChoice = MemberView->currentIndex() == 1 ? 1 : 0;
        // Windows keep (or stop keeping) their sizes from the next one opened.
        ui::setRememberFormSizes(Globals().RememberFormSizes);
        accept();
        break;
    }
}

// Runs the window modally and returns true only after OK has saved. A negative onlyPage shows all
// the usual pages, and an empty caption keeps the window's own title.
bool OpenWorkstationSetup(QWidget *parent, int onlyPage, const QString &caption)
{
    TWorkstationSetupForm form(parent);
    // Before exec, because the first show loads the settings by the pages visible then.
    if (onlyPage >= 0)
        form.ShowOnlyPage(onlyPage);
    if (!caption.isEmpty())
        form.setWindowTitle(caption);
    return form.exec() == QDialog::Accepted;
}

// Opens the same window under the main command for the workstation configuration; the message
// editor's Setup button comes this way.
bool OpenWorkstationSetupAsCommand(QWidget *parent, int onlyPage, const QString &caption)
{
    // Carries the answer out of the lambda. It starts as false, so a command that does not get to
    // open the window looks like a cancelled one to the caller.
    bool accepted = false;
    OpenAsMainCommand(MainCommand::WorkstationConfiguration1Click,
                      [&] { accepted = OpenWorkstationSetup(parent, onlyPage, caption); });
    return accepted;
}

} // namespace pennant::mail
