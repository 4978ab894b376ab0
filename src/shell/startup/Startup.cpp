/*
 * Prepares what the program needs before its first database opens: the credential cipher, the
 * command line, the database server and the hooks for choosing a database and signing in.
 * ApplyCommandLine has to come before the workstation settings are read, since those fill only the
 * folders and client id it left empty.
 */
#include "shell/startup/Startup.h"

#include "shell/Credentials.h"
#include "shell/GlobalState.h"
#include "shell/MaindataModule.h"

#include "maintenance/DataManagerLaunch.h"
#include "maintenance/LoginForm.h"
#include "maintenance/MachineSetup.h"
#include "platform/machine/MachineServices.h"
#include "shell/services/ErrorBox.h"

#include <platform/ui/Dialogs.h>

#include <QApplication>
#include <QLineEdit>
#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcOpening)

namespace pennant {

void InstallCredentialCipher()
{
    SetCredentialCipher([](const QString &text) { return EncryptText(text); });
}

void ApplyCommandLine(const QStringList &arguments)
{
    TGlobalState &g = Globals();
    g.CommandLine = ParseCommandLine(arguments);
    g.ClientID = g.CommandLine.ClientID;
    g.ReportDir = g.CommandLine.ReportDir;
    g.CustomReportDir = g.CommandLine.CustomReportDir;
    g.TestMode = g.CommandLine.TestMode;
    g.UseAdminCredentials = g.CommandLine.UseAdminCredentials;
    qCInfo(lcOpening).noquote() << "Command line:" << DescribeCommandLine(arguments);
}

// Types other than 1 and 2 return an empty list and touch nothing. A service that cannot be
// started is reported but stops nothing: type 2 still goes on to ask for the firewall rule, for
// Firebird's usual port 3050.
QStringList PrepareDatabaseServer(int installationType)
{
    QStringList done;
    if (installationType != 1 && installationType != 2)
        return done;
    sys::MachineServices &machine = sys::machineServices();
    const sys::MachineActionResult service = machine.startDatabaseService();
    done << service.message;
    if (!service.done)
        ShowErrorMessage(QStringLiteral("The Firebird Server Service doesn't appear to be running on this computer. An "
                                        "attempt to start it from the program has failed. This may be a problem unless "
                                        "you are running data from another machine as the server."));
    if (installationType == 2)
        done << machine.addFirewallRule(QStringLiteral("gds_db"), 3050).message;
    for (const QString &line : done)
        qCInfo(lcOpening).noquote() << line;
    return done;
}

DataManagerEnvironment DataManagerEnvironmentOfTheShell()
{
    DataManagerEnvironment env;
    env.applicationTitle = QApplication::applicationDisplayName();
    env.programVersion = QApplication::applicationVersion();
    env.clientId = Globals().ClientID;
    env.systemLogin = Globals().UseAdminCredentials;
    env.defaultSportId = Globals().DefaultSport;
    // The credentials are read when the Data Manager asks for them, not when this environment is
    // built.
    env.databaseCredentials = [](bool administrator) {
        const ServerCredentials c = ReadDatabaseCredentials(administrator);
        return DatabaseCredentials{c.user, c.password};
    };
    return env;
}

// Only two hooks are filled here; the main window's constructor adds its own to those left empty.
// The lambdas keep the parent pointer, so that widget has to outlive the hooks.
OpeningHooks DefaultOpeningHooks(QWidget *parent)
{
    OpeningHooks hooks;
    hooks.chooseDatabase = [parent]() { return RunDataManager(DataManagerEnvironmentOfTheShell(), parent); };
    hooks.loginDialog = [parent](const QString &user, const QString &password) -> std::optional<SignedInUser> {
        TLoginForm form(&MaindataModule().MainFIBDatabase, parent);
        form.UserIDEdit->setText(user);
        form.PasswordEdit->setText(password);
        // Any way of leaving the dialog other than accepting it counts as Cancel.
        if (form.exec() != QDialog::Accepted)
            return std::nullopt;
        return form.signedInUser();
    };
    return hooks;
}

} // namespace pennant
