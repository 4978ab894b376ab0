#pragma once
// The "Workstation Settings" dialog: pages "E-Mail", "Upgrade" and "Backup".
// It loads, checks and writes the settings through WorkstationSettings.h.

#include "maintenance/WorkstationSettings.h"

#include "platform/ui/Form.h"

#include <functional>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTabWidget;

namespace pennant::maintenance {

class WorkstationSetupForm2 : public ui::Form
{
    Q_OBJECT
public:
    explicit WorkstationSetupForm2(QWidget *parent = nullptr, CdDriveLister cdDrives = SystemCdDrives);

    // Opens the SMTP authentication dialog (at first the mail settings'
    // window); none: the button is disabled.
    std::function<void()> openSmtpAuthentication;
    // The connection test of "Detect Proxy Server" and the host it tries.
    ConnectionTest connectionTest = SystemConnectionTest;
    QString updateFtpHost = QStringLiteral("ftp.pennantry.net");

    // What the last OK did.
    const WorkstationSaveResult &saveResult() const { return m_result; }

    // The values the controls show now.
    WorkstationSettingsValues values() const;

    QTabWidget *Pages = nullptr;
    QLineEdit *Email = nullptr, *SMTPServer = nullptr, *SMTPPort = nullptr;
    QCheckBox *CheckBoxGoogle = nullptr;
    QLineEdit *ProxyServer = nullptr, *ProxyPort = nullptr, *ProxyUsername = nullptr, *Proxypassword = nullptr;
    QCheckBox *Proxy = nullptr, *FTPPassiveMode = nullptr;
    QGroupBox *RadioGroupUpgrademethod = nullptr, *RadioGroupUpgradeVersion = nullptr;
    QRadioButton *InternetUpdate = nullptr, *CDUpdate = nullptr, *CurrentRelease = nullptr, *DevelopmentCode = nullptr;
    QLabel *DevCodeLabel = nullptr, *CDLabel = nullptr;
    QLineEdit *DevCodeText = nullptr;
    QComboBox *ComboCD = nullptr;
    QCheckBox *CheckBoxAllowUpdates = nullptr, *CheckBoxPublishLocations = nullptr, *CheckBoxUpdateCheck = nullptr;
    QSpinBox *SpinEditCheckDays = nullptr;
    QCheckBox *CheckBoxRemovePhotos = nullptr;
    QLineEdit *EditBackupDays = nullptr;
    QComboBox *ComboPageSize = nullptr;
    QLineEdit *cxEditBackup = nullptr, *cxEditDataFolder = nullptr;
    QPushButton *SaveBtn = nullptr, *CancelBtn = nullptr, *btnAuthentication = nullptr, *ProxyCheckButton = nullptr;

public slots:
    void FormShow();
    void SaveBtnClick();
    void CheckBoxAllowUpdatesClick();
    void RadioGroupUpgrademethodClick();
    void RadioGroupUpgradeVersionClick();
    void CheckBoxGoogleClick();
    void ProxyCheckButtonClick();
    void UpgradePageEnter();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void chooseFolder(QLineEdit *box, const QString &title);

    CdDriveLister m_cdDrives;
    WorkstationSaveResult m_result;
};

} // namespace pennant::maintenance
