#pragma once
// The start-up wizard: six pages of first settings (organisation and default
// sport, logos, upload accounts, competition defaults, clearances and report
// header, the workstation's printer and mail). The uploader profiles 1 and 2
// are made when missing as it opens. Finish saves the settings row and both
// profiles in one transaction and then, also when that failed, clears the
// reasons to show the wizard again ("First Time Run", RunSetupWizard).
// Cancel writes nothing, so the wizard comes back at the next opening.
// The logos (page 1) and the default sport's statements are stored at once
// and stay after Cancel. The hint line at the foot shows the help of the last
// control the mouse moved over.

#include "core/SystemConfiguration.h"
#include "platform/db/DataSet.h"
#include "platform/db/Transaction.h"
#include "platform/ui/WizardBase.h"
#include "shell/forms/ShellOuterWindows.h"

#include <QTimer>

#include <functional>
#include <memory>
#include <vector>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace pennant {

namespace ui { class FieldBindings; }

class TWizardStartup : public ui::WizardBase
{
    Q_OBJECT
public:
    TWizardStartup(db::Connection &connection, ShellOuterWindows &outerWindows, QWidget *parent = nullptr);
    ~TWizardStartup() override;

    // The mail servers of the workstation's mail programs (none: empty).
    std::function<QStringList()> listSmtpServers;
    // The installed printers.
    std::function<QStringList()> listPrinters;
    // Whether a desktop mail program was found. Without one, "Outlook Mail"
    // cannot be chosen, and a workstation whose mail was never set up starts
    // on internal mail instead.
    void SetMailProgramFound(bool found);
    bool mailProgramFound() const { return mailProgramFound_; }
    // The main window reloads its mail settings.
    std::function<void()> reloadMailSettings;
    // The preview of a logo: view-only (no result), else editing; true with
    // OutFile naming the changed picture.
    std::function<bool(const QImage &, bool viewOnly, QString *outFile)> previewLogo;

    // The hint line's text with nothing chosen yet.
    static const QString NoHint;

    QWidget *editor(const QString &field) const;
    void DefaultSportChosen(int sport);
    // Stores a picture as logo 1 or 2 at once (a null picture clears it).
    bool SetLogo(int which, const QImage &picture);
    // A double click on a logo: preview it, or edit it and store the result.
    void LogoDoubleClick(int which);
    // The hint line: the chosen control's help (or NoHint), refreshed by HintTimer.
    void RefreshHint();
    QString hintSelection() const { return hint_; }

    QCheckBox *UploadCompetition = nullptr, *SyncMembership = nullptr, *Google = nullptr;
    QGroupBox *CompetitionDetails = nullptr, *MembershipDetails = nullptr;
    QComboBox *Printer = nullptr, *MailClient = nullptr;
    QLineEdit *SmtpServer = nullptr, *SmtpPort = nullptr, *EmailAddress = nullptr;
    QLabel *Logo1Image = nullptr, *Logo2Image = nullptr;
    QPushButton *SmtpAuthentication = nullptr;
    QTimer HintTimer;
    QLineEdit *CompetitionUser = nullptr, *CompetitionPassword = nullptr, *MembershipUser = nullptr,
              *MembershipPassword = nullptr;

public slots:
    void reject() override;

protected:
    bool finishWizard() override;
    void pageShown(int index) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool mailProgramFound_ = true;
    bool mailNeverSetUp_ = false;
    QString checkOrganisation();
    QString checkUploads();
    QString checkMail();
    void syncUploadGroups();
    void showLogos();
    void hint(QWidget *control, const QString &text);

    db::Connection &conn_;
    ShellOuterWindows &outerWindows_;
    db::Transaction tr_;
    db::DataSet idctrl_, profile1_, profile2_, sports_, countries_;
    std::vector<std::unique_ptr<ui::FieldBindings>> bindings_;
    QString hint_;
    QString openedName_;   // REAL_REGISTRATION_NAME when the wizard opened
};

} // namespace pennant
