#include "app/ConfigurationWindows.h"

#include "mail/MailTransports.h"

#include "app/MainCommands.h"
#include "core/ErrorBox.h"
#include "core/MailSettings.h"
#include "core/Rights.h"
#include "core/MaindataModule.h"
#include "mail/forms/SMTPAuthenticationForm.h"
#include "organisation/forms/CustomFieldsForm.h"
#include "shell/forms/IDControlForm.h"
#include "shell/forms/WizardStartup.h"

#include <QLoggingCategory>
#include <QPrinterInfo>

namespace pennant {

namespace {

Q_LOGGING_CATEGORY(lcConfiguration, "pennant.configuration")

void OpenSystemConfiguration(TIDControlForm::Mode mode)
{
    TIDControlForm form(mode, MaindataModule().MainFIBDatabase);
    form.exec();
}

} // namespace

void RunStartupWizard(QWidget *parent, bool due)
{
    // The wizard writes the settings row. Refused, it is not shown and stays
    // due for a user who may run it.
    if (const QString refusal = WriteRefusal(raConfig, wkEdit); !refusal.isEmpty()) {
        ShowRefusal(due ? StartupWizardDueRefusal(refusal) : refusal);
        return;
    }
    TWizardStartup wizard(MaindataModule().MainFIBDatabase, parent);
    wizard.listPrinters = [] { return QPrinterInfo::availablePrinterNames(); };
    wizard.reloadMailSettings = [] { LoadSmtpSettings(); };
    // The desktop's mail program can be chosen only where there is one.
    wizard.SetMailProgramFound(mail::OutlookInstalled());
    wizard.openSmtpAuthentication = [&wizard] {
        mail::TSMTPAuthenticationForm form(&wizard);
        form.exec();
    };
    if (due)
        qCInfo(lcConfiguration) << "The start-up wizard is due: it opens";
    wizard.exec();
}

void InstallConfigurationWindows()
{
    TMainCommands &commands = MainCommands();
    TIDControlForm::SetCustomFieldsEditor([](const QString &table, QWidget *parent) {
        organisation::TEditCustomFieldsForm form(MaindataModule().MainFIBDatabase, parent);
        form.OpenFormWith(table);
        form.exec();
    });
    commands.SetHandler(QStringLiteral("Preferences1Click"),
                        [] { OpenSystemConfiguration(TIDControlForm::Mode::Preferences); });
    commands.SetHandler(QStringLiteral("NextNumberControl1Click"),
                        [] { OpenSystemConfiguration(TIDControlForm::Mode::NextNumbers); });
    commands.SetHandler(QStringLiteral("Configuration1Click"),
                        [] { OpenSystemConfiguration(TIDControlForm::Mode::StatsProduct); });
    commands.SetHandler(QStringLiteral("PennantryStartupWizard1Click"), [] { RunStartupWizard(); });
}

QString StartupWizardDueRefusal(const QString &refusal)
{
    return QStringLiteral("The Startup Wizard has yet to be completed for this database; it needs the Config and "
                          "Edit rights. ")
           + refusal;
}

} // namespace pennant
