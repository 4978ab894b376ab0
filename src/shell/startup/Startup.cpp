#include "shell/startup/Startup.h"

#include "shell/Credentials.h"
#include "shell/GlobalState.h"
#include "shell/MaindataModule.h"

#include "maintenance/MachineSetup.h"

#include <platform/ui/Dialogs.h>

#include <QApplication>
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

std::optional<DataManagerResult> ChooseDatabaseThroughDataManager()
{
    DataManagerEnvironment env;
    env.applicationTitle = QApplication::applicationDisplayName();
    env.clientId = Globals().ClientID;
    env.systemLogin = Globals().UseAdminCredentials;
    env.databaseCredentials = [](bool administrator) {
        const ServerCredentials c = ReadDatabaseCredentials(administrator);
        return DatabaseCredentials{c.user, c.password};
    };
    DataManager manager(env);
    manager.show();
    manager.activate();
    for (;;) {
        if (manager.table().count() == 0)
            return std::nullopt;
        QList<int> numbers = manager.sortedNumbers();
        int chosen = numbers.value(0);
        if (!(manager.launchRequested() && numbers.size() == 1)) {
            QStringList items;
            int current = 0;
            for (int i = 0; i < numbers.size(); ++i) {
                items << manager.table()[numbers[i]].Description;
                if (numbers[i] == manager.state().current)
                    current = i;
            }
            const int pick = ui::dialogs().chooseFromList(QStringLiteral("Data Manager"),
                                                          QStringLiteral("Select the database to open"), items, current);
            if (pick < 0)
                return std::nullopt;
            chosen = numbers[pick];
        }
        manager.clearLaunchRequest();
        manager.showLocation(chosen);
        if (auto result = manager.launch())
            return result;
    }
}

OpeningHooks DefaultOpeningHooks()
{
    OpeningHooks hooks;
    hooks.chooseDatabase = &ChooseDatabaseThroughDataManager;
    hooks.loginDialog = [](const QString &user, const QString &password) -> std::optional<SignedInUser> {
        QString u = user, p = password;
        for (;;) {
            const auto id = ui::dialogs().inputText(QStringLiteral("Login"), QStringLiteral("User ID"), u);
            if (!id)
                return std::nullopt;
            const auto pw = ui::dialogs().inputText(QStringLiteral("Login"), QStringLiteral("Password"), {}, true);
            if (!pw)
                return std::nullopt;
            SignedInUser signedIn;
            const int code = CheckUserLogin(MaindataModule().MainFIBDatabase, *id, *pw, &signedIn);
            if (code == LoginSignedIn)
                return signedIn;
            ui::dialogs().message(code == LoginNoSuchUser ? QStringLiteral("Unknown user ID")
                                                          : QStringLiteral("Incorrect password"),
                                  ui::Icon::Error);
            u = *id;
        }
    };
    return hooks;
}

} // namespace pennant
