// The administration program: single-instance check, the program-wide state,
// the main data module, the main window with its splash screen, and the
// message loop. The working database is opened from the main window's timer.

#include "shell/GlobalState.h"
#include "shell/MaindataModule.h"
#include "shell/SingleInstance.h"
#include "shell/Terminology.h"
#include "shell/services/ShellHooks.h"
#include "shell/startup/MainForm.h"
#include "shell/startup/SplashScreen.h"
#include "shell/startup/Startup.h"

#include <QApplication>
#include <QLocale>

using namespace pennant;

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Pennantry"));
    QApplication::setApplicationDisplayName(QStringLiteral("Pennantry Vantory"));
    const QStringList arguments = QApplication::arguments().mid(1);

    // A copy that runs already takes the arguments over; this start ends.
    if (!CheckSingleInstance(arguments))
        return 0;

    InstallShellHooks();
    InstallTerminology({});
    InstallCredentialCipher();
    ApplyCommandLine(arguments);
    if (!Globals().CommandLine.LanguageCode.isEmpty())
        QLocale::setDefault(QLocale(Globals().CommandLine.LanguageCode));

    // The command line is read above; the module's creation relies on it
    // (the report data source, the credentials).
    TMaindataModule module;
    module.MainDataModuleCreate();
    ReadWorkstationSettings();
    TPennantryMainForm mainForm(module, DefaultOpeningHooks());

    SingleInstanceServer instance;
    instance.bringProgramToFront = [&mainForm] { mainForm.BringProgramToFront(); };
    instance.listen();

    if (QGuiApplication::platformName() != QLatin1String("offscreen")) {
        TSplashScreen splash(Globals().CommandLine.BetaSwitch && !Globals().CommandLine.NoBetaSwitch);
        splash.exec();
    }
    mainForm.show();
    return app.exec();
}
