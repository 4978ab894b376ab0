#include "app/ConfigurationWindows.h"

#include "app/MainCommands.h"
#include "core/MailSettings.h"
#include "core/MaindataModule.h"
#include "shell/forms/IDControlForm.h"
#include "shell/forms/WizardStartup.h"

#include <QPrinterInfo>

namespace pennant {

namespace {

void OpenSystemConfiguration(TIDControlForm::Mode mode)
{
    TIDControlForm form(mode, MaindataModule().MainFIBDatabase);
    form.exec();
}

} // namespace

void RunStartupWizard(QWidget *parent)
{
    TWizardStartup wizard(MaindataModule().MainFIBDatabase, parent);
    wizard.listPrinters = [] { return QPrinterInfo::availablePrinterNames(); };
    wizard.reloadMailSettings = [] { LoadSmtpSettings(); };
    wizard.exec();
}

void InstallConfigurationWindows()
{
    TMainCommands &commands = MainCommands();
    commands.SetHandler(QStringLiteral("Preferences1Click"),
                        [] { OpenSystemConfiguration(TIDControlForm::Mode::Preferences); });
    commands.SetHandler(QStringLiteral("NextNumberControl1Click"),
                        [] { OpenSystemConfiguration(TIDControlForm::Mode::NextNumbers); });
    commands.SetHandler(QStringLiteral("Configuration1Click"),
                        [] { OpenSystemConfiguration(TIDControlForm::Mode::StatsProduct); });
    commands.SetHandler(QStringLiteral("PennantryStartupWizard1Click"), [] { RunStartupWizard(); });
}

} // namespace pennant
