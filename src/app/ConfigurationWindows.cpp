/*
 * Opens the system configuration form in the mode each menu command asks for, and the start-up
 * wizard once the user's write rights have been checked. Form and wizard are given the same
 * ShellOuterWindows object, through which they reach the custom field editor and the mail sign-in.
 * The wizard also receives callbacks for printer names and mail settings, which are set before it
 * is shown.
 */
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

// The custom field editor of the organisation and the mail sign-in, for the
// configuration windows.
struct ShellOuterWindowsOfProgram final : ShellOuterWindows
{
    void editCustomFields(const QString &table, QWidget *parent) override
    {
        organisation::TEditCustomFieldsForm form(MaindataModule().MainFIBDatabase, parent);
        form.OpenFormWith(table);
        form.exec();
    }
    void editSmtpAuthentication(QWidget *parent) override
    {
        mail::TSMTPAuthenticationForm form(parent);
        form.exec();
    }
};

// Passed by reference to the form and the wizard. It has no data members, so sharing one instance
// carries nothing from one window to the next.
ShellOuterWindowsOfProgram shellOuterWindows;

void OpenSystemConfiguration(TIDControlForm::Mode mode)
{
    TIDControlForm form(mode, MaindataModule().MainFIBDatabase, shellOuterWindows);
    form.exec();
}

} // namespace

void RunStartupWizard(QWidget *parent, bool due)
{
    // The wizard writes the settings row. Refused, it is not shown and stays
    // due for a user who may run it.
    if (const QString refusal = WriteRefusal(raConfig, wkEdit); !refusal.isEmpty()) {
        // The due flag changes the wording: at an opening the user also learns that the wizard is
        // outstanding, while from the menu the bare refusal is enough.
        ShowRefusal(due ? StartupWizardDueRefusal(refusal) : refusal);
        return;
    }
    TWizardStartup wizard(MaindataModule().MainFIBDatabase, shellOuterWindows, parent);
    // A callback instead of a ready list, so the printers are those present when the wizard asks.
    wizard.listPrinters = [] { return QPrinterInfo::availablePrinterNames(); };
    wizard.reloadMailSettings = [] { LoadSmtpSettings(); };
    // The desktop's mail program can be chosen only where there is one.
    wizard.SetMailProgramFound(mail::OutlookInstalled());
    if (due)
        qCInfo(lcConfiguration) << "The start-up wizard is due: it opens";
    wizard.exec();
}

void InstallConfigurationWindows()
{
    TMainCommands &commands = MainCommands();
    commands.SetHandler(MainCommand::Preferences1Click,
                        [] { OpenSystemConfiguration(TIDControlForm::Mode::Preferences); });
    commands.SetHandler(MainCommand::NextNumberControl1Click,
                        [] { OpenSystemConfiguration(TIDControlForm::Mode::NextNumbers); });
    commands.SetHandler(MainCommand::Configuration1Click,
                        [] { OpenSystemConfiguration(TIDControlForm::Mode::StatsProduct); });
    // Uses the defaults, no parent and not due, so a refusal from the menu is shown without the
    // reminder.
    commands.SetHandler(MainCommand::PennantryStartupWizard1Click, [] { RunStartupWizard(); });
}

QString StartupWizardDueRefusal(const QString &refusal)
{
    // The fixed text ends with a space because the refusal follows it directly as the next
    // sentence.
    return QStringLiteral("The Startup Wizard has yet to be completed for this database; it needs the Config and "
                          "Edit rights. ")
           + refusal;
}

} // namespace pennant
