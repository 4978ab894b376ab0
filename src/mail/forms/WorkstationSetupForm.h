#pragma once
// "Workstation Configuration": the folders, printers, camera, e-mail, proxy
// and option settings of this workstation (mail/WorkstationSetup.h), on the
// pages "Paths/Printers", "Camera/Scanner", "Email", "Web Settings" and
// "Other". ShowOnlyPage shows one page alone; the e-mail and proxy settings
// are loaded and saved only while their page is shown.

#include "mail/WorkstationSetup.h"

#include "platform/ui/Form.h"

#include <functional>
#include <optional>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTabWidget;

namespace pennant::mail {

class TWorkstationSetupForm : public ui::Form
{
    Q_OBJECT
public:
    // Printers: the printer list to offer (default: the system's printers).
    explicit TWorkstationSetupForm(QWidget *parent = nullptr, std::optional<QStringList> printers = std::nullopt);

    // Hides every page but Page and makes it the current one.
    void ShowOnlyPage(int page);
    bool pageVisible(int page) const;

    // The values the controls show now.
    WorkstationSetupValues values() const;

    QTabWidget *Pages = nullptr;
    // Paths/Printers
    QLineEdit *ReportDir = nullptr, *ExportDir = nullptr, *CustomReportDir = nullptr, *ImportDir = nullptr;
    QPushButton *ReportDirBtn = nullptr, *ExportDirBtn = nullptr, *CustomReportDirBtn = nullptr, *ImportDirBtn = nullptr;
    QComboBox *ReportPrinter = nullptr, *IDCardPrinter = nullptr, *ClearancePrinter = nullptr;
    // Camera/Scanner
    QCheckBox *CameraPresent = nullptr, *CameraSelBox = nullptr;
    QPushButton *SelectDeviceBtn = nullptr;
    QLabel *DeviceLabel = nullptr;
    // Email
    QLineEdit *SMTPServer = nullptr, *SMTPPort = nullptr, *Email = nullptr, *SenderName = nullptr;
    QCheckBox *GMail = nullptr, *Hotmail = nullptr, *UseAuthentication = nullptr;
    QGroupBox *AuthGroup = nullptr;
    QComboBox *AuthType = nullptr;
    QLabel *AccountLabel = nullptr, *PasswordLabel = nullptr;
    QLineEdit *Account = nullptr, *Password = nullptr;
    QLineEdit *POPServer = nullptr, *POPPort = nullptr, *MailAccountName = nullptr, *MailAccountPassword = nullptr;
    QPushButton *AutoDetectBtn = nullptr;
    QListWidget *MailClients = nullptr;
    QLabel *DefaultClientLabel = nullptr;
    // Web Settings
    QCheckBox *UseProxy = nullptr;
    QGroupBox *ProxyGroup = nullptr;
    QLineEdit *ProxyServer = nullptr, *ProxyPort = nullptr, *ProxyUserName = nullptr, *ProxyPassword = nullptr;
    QPushButton *DetectProxyBtn = nullptr;
    // Other
    QCheckBox *UploadPrompt = nullptr, *RememberFormSizes = nullptr, *PrinterPrompt = nullptr;
    QComboBox *MemberView = nullptr;
    QCheckBox *ShowReportAds = nullptr, *ReportShading = nullptr, *HideMissingReports = nullptr;
    QGroupBox *WebPathsGroup = nullptr;
    QLineEdit *UploadSite = nullptr, *RosterSite = nullptr;
    QPushButton *OKBtn = nullptr, *CancelBtn = nullptr, *HelpBtn = nullptr;

public slots:
    void FormShow();
    void OKBtnClick();
    void GMailClick();
    void HotmailClick();
    void AutoDetectClick();
    void DetectProxyClick();
    void SelectDeviceClick();
    void UpdateControls();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void showValues(const WorkstationSetupValues &v);
    void chooseFolder(QLineEdit *box, const QString &title);

    QStringList m_printers;
    WorkstationSetupValues m_loaded;
    bool m_shown = false;
};

// The workstation configuration (the window of the command
// WorkstationConfiguration1Click), modal over Parent: every page, or the page
// OnlyPage alone (SetupPage) under Caption when one is given; true when it
// closed with OK. The menu's handler opens it.
bool OpenWorkstationSetup(QWidget *parent, int onlyPage = -1, const QString &caption = {});
// The same, opened by another window: run as its command (OpenAsMainCommand,
// core/MainCommand.h), after the command's checks; false when refused too.
bool OpenWorkstationSetupAsCommand(QWidget *parent, int onlyPage, const QString &caption = {});

} // namespace pennant::mail
