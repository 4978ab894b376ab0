#pragma once
// The start-up wizard: six pages of first settings (organisation and default
// sport, logos, upload accounts, competition defaults, clearances and report
// header, the workstation's printer and mail). The uploader profiles 1 and 2
// are made when missing as it opens. Finish saves the settings row and both
// profiles in one transaction and then, also when that failed, clears the
// reasons to show the wizard again ("First Time Run", RunSetupWizard).
// Cancel writes nothing, so the wizard comes back at the next opening.

#include "platform/db/DataSet.h"
#include "platform/db/Transaction.h"
#include "platform/ui/WizardBase.h"

#include <functional>
#include <memory>
#include <vector>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;

namespace pennant {

namespace ui { class FieldBindings; }

// The address uploads are mailed to (preset in new uploader profiles).
extern const QString ResultsServiceUploadAddress;

class TWizardStartup : public ui::WizardBase
{
    Q_OBJECT
public:
    explicit TWizardStartup(db::Connection &connection, QWidget *parent = nullptr);
    ~TWizardStartup() override;

    // The mail servers of the workstation's mail programs (none: empty).
    std::function<QStringList()> listSmtpServers;
    // The installed printers, and whether a desktop mail program was found.
    std::function<QStringList()> listPrinters;
    bool mailProgramFound = true;
    // The main window reloads its mail settings.
    std::function<void()> reloadMailSettings;

    QWidget *editor(const QString &field) const;
    void DefaultSportChosen(int sport);

    QCheckBox *UploadCompetition = nullptr, *SyncMembership = nullptr, *Google = nullptr;
    QGroupBox *CompetitionDetails = nullptr, *MembershipDetails = nullptr;
    QComboBox *Printer = nullptr, *MailClient = nullptr;
    QLineEdit *SmtpServer = nullptr, *SmtpPort = nullptr, *EmailAddress = nullptr;
    QLabel *Logo1Image = nullptr, *Logo2Image = nullptr;
    QLineEdit *CompetitionUser = nullptr, *CompetitionPassword = nullptr, *MembershipUser = nullptr,
              *MembershipPassword = nullptr;

public slots:
    void reject() override;

protected:
    bool finishWizard() override;
    void pageShown(int index) override;

private:
    QString checkOrganisation();
    QString checkUploads();
    QString checkMail();
    void syncUploadGroups();
    void showLogos();

    db::Connection &conn_;
    db::Transaction tr_;
    db::DataSet idctrl_, profile1_, profile2_, sports_, countries_;
    std::vector<std::unique_ptr<ui::FieldBindings>> bindings_;
};

} // namespace pennant
