/*
 * Decides whether a Firebird installer has to be offered and runs it once the user agrees. The
 * installation type picks both the component the installer is given and the engine test. A pending
 * update is dealt with before that test, and both offers end in the same run routine, which also
 * clears the pending-update setting.
 */
#include "maintenance/EngineSetup.h"

#include "maintenance/MachineSetup.h"
#include "platform/machine/MachineServices.h"
#include "platform/settings/SettingsStore.h"
#include "platform/dialogs/Dialogs.h"

#include <QDir>
#include <QFileInfo>

namespace pennant {

using ui::Icon;
using ui::dialogs;

void RunFirebirdUpdate(const QString &installer, const QString &arguments)
{
    sys::MachineServices &machine = sys::machineServices();
    const sys::MachineActionResult stopped = machine.stopDatabaseServices();
    // The installer is run even when the services could not be stopped. Both results are kept so
    // that their messages appear together in one box.
    const sys::MachineActionResult ran = machine.runInstaller(installer, {arguments});
    QStringList notDone;
    for (const auto &r : {stopped, ran})
        if (!r.done)
            notDone << r.message;
    // A run that was not done leaves the setting as it was, so a pending update is offered again
    // at the next check.
    if (ran.done)
        WriteSetting(QStringLiteral("Firebird Update"), 0, QStringLiteral("I"), true, ProductKey);
    if (!notDone.isEmpty())
        dialogs().message(notDone.join(QLatin1Char('\n')), Icon::Warning);
}

void CheckDatabaseEngine(const QString &applicationTitle)
{
    const int installation = settings::installationType();
    const QDir program(settings::programFolder());
    const QString components =
        installation < 3 ? QStringLiteral("/Components=FBServer") : QStringLiteral("/Components=FBClient");

    // An engine update delivered by a program update.
    const QString updateFile =
        ReadSetting(QStringLiteral("Firebird Update File"), QString(), QStringLiteral("S"), true, ProductKey).toString();
    if (ReadSetting(QStringLiteral("Firebird Update"), 0, QStringLiteral("I"), true, ProductKey).toInt() == 1 &&
        !updateFile.isEmpty() && QFileInfo(program.filePath(updateFile)).isFile()) {
        if (dialogs().confirm(QStringLiteral("There appears to be an update for the Firebird database engine. Would you "
                                             "like to install this update now? It may require a computer restart."))) {
            if (installation <= 3)
                RunFirebirdUpdate(program.filePath(updateFile), components);
        } else if (!dialogs().confirm(QStringLiteral("Would you like to be reminded about the firebird update next time?"),
                                      Icon::Information)) {
            // Reached when both questions are declined. Agreeing to the reminder leaves the 1 in
            // place, so the next check asks again.
            WriteSetting(QStringLiteral("Firebird Update"), 0, QStringLiteral("I"), true, ProductKey);
        }
    }

    if (installation == 4)
        return;
    // Tested after the update above, so it sees the machine as that installer left it. Types below
    // 3 need the server, type 3 needs just the client, and a higher type is never reported
    // missing.
    const bool missing = installation < 3 ? !IsFirebirdServerSupported()
                         : installation == 3 ? !IsSystemFbClientSupported()
                                             : false;
    if (!missing)
        return;
    dialogs().message(QStringLiteral("Firebird 2.1 or higher is not installed. It is necessary to upgrade because this "
                                     "version of %1 will not work without it.")
                          .arg(applicationTitle),
                      Icon::Information);
    QString installer = program.filePath(QStringLiteral("Firebird_2_5_Setup.exe"));
    // The 2.5 installer is preferred; 2.1 is looked for when it is absent, and the check ends with
    // a warning when neither is there.
    if (!QFileInfo(installer).isFile())
        installer = program.filePath(QStringLiteral("Firebird_2_1_Setup.exe"));
    if (!QFileInfo(installer).isFile()) {
        dialogs().message(QStringLiteral("The firebird setup file is not present, please try an upgrade to get this file."),
                          Icon::Warning);
        return;
    }
    if (dialogs().confirm(QStringLiteral("Would you like to install the newer Firebird  engine now? You may be required "
                                         "to restart the computer after the installation, so it is recommended that you "
                                         "shut down any other applications now.")))
        RunFirebirdUpdate(installer, components);
}

} // namespace pennant
