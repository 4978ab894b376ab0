// The Data Manager: the update check, the program update and the updater
// started when the window closes.

#include "maintenance/DataManager.h"
#include "maintenance/DataManagerSupport.h"
#include "maintenance/ProgramUpdates.h"

#include "maintenance/MachineSetup.h"
#include "platform/settings/SettingsStore.h"
#include "platform/sys/Process.h"
#include "platform/sys/TypedDates.h"
#include "platform/dialogs/Dialogs.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace pennant {

using namespace datamanager;

bool ProgramUpdater::updateCheckWanted() const
{
    // One question at a time: a showing that offers the first database (and
    // then launches it) asks nothing about updates.
    return StartUpFlag() && !shared().firstTimeRun && !dm_.launcher().firstRunDue() && !dm_.launcher().firstRunOffered();
}

// Two jobs chosen by mode: 0 records today under name and gives false, 1 tells whether the
// interval has passed and writes nothing unless reading fails. Other modes give false.
bool ProgramUpdater::updateCheckDue(const QString &name, int mode)
{
    const QString format = QStringLiteral("dd/MM/yyyy");
    if (mode == 0) {
        WriteSetting(name, QDate::currentDate().toString(format), QStringLiteral("S"), true, ProductKey);
        return false;
    }
    if (mode != 1)
        return false;
    try {
        const int days = ReadSetting(QStringLiteral("Update Check Days"), 7, QStringLiteral("I"), true, ProductKey).toInt();
        // The old default date makes the check due on a machine that has never recorded one; text
        // that cannot be read as a date falls back to the same day below.
        const QString text =
            ReadSetting(name, QStringLiteral("1/1/2001"), QStringLiteral("S"), true, ProductKey).toString().trimmed();
        QDate last = sys::ReadTypedDate(text);
        if (!last.isValid())
            last = QDate(2001, 1, 1);
        // The day the interval ends counts as due. With 7 days and a last check on 10 March, 16
        // March gives 9 March, which is too early, and 17 March gives 10 March, which is due.
        return QDate::currentDate().addDays(-days) >= last;
    } catch (const std::exception &) {
        // Recording today puts the question off for a full interval, instead of meeting the same
        // failure at the next check.
        updateCheckDue(name, 0);
        return false;
    }
}

void ProgramUpdater::runUpdateCheck()
{
    const QString name = QStringLiteral("Last Update Check");
    // The due test stands last because it reads the settings and may write the date; it is skipped
    // when updates are switched off or no upgrade function is set.
    if (!shared().allowUpdates || !shared().checkForUpdates || !env().upgradeNow || !updateCheckDue(name, 1))
        return;
    if (dialogs().confirm(QStringLiteral("Would you like to check for %1 updates now ?").arg(env().applicationTitle)))
        upgradeCommand(); // records the check
    else
        updateCheckDue(name, 0); // "No" holds until the interval has passed again
}

void ProgramUpdater::upgradeCommand()
{
    // Recorded before the upgrade runs, so the interval starts again whatever the outcome, even
    // when no upgrade function is set.
    updateCheckDue(QStringLiteral("Last Update Check"), 0);
    if (!env().upgradeNow)
        return;
    // The edition is not set here and keeps the default given in UpgradeRequest.
    UpgradeRequest request;
    request.programFolder = shared().programFolder;
    request.method = ReadUpgradeSetting(0);
    request.version = ReadUpgradeSetting(1);
    request.cdDrive = ReadCDDriveSetting();
    const UpdateOutcome outcome = env().upgradeNow(request);
    if (outcome.pending) {
        // The update is only noted here; closing() reads this flag and the zip list to start the
        // updater.
        updatePending_ = true;
        updateZipList_ = outcome.zipList;
        dialogs().message(QStringLiteral("There is an update to %1. You must not continue to use the program until this "
                                     "update has taken place. Press OK to continue.")
                          .arg(env().applicationTitle),
                      Icon::Question);
    } else if (!shared().firstTimeRun && env().offerReleaseNotes) {
        env().offerReleaseNotes();
    }
}

// Hands a pending update over to the updater as the window closes. The server is disconnected
// first, on every path, so the connection is given up before the updater starts.
void ProgramUpdater::closing()
{
    dm_.server().disconnect();
    const QString updater = QDir(shared().programFolder).filePath(QStringLiteral("Renewly"));
    if (!updatePending_ || !QFileInfo(updater).isFile())
        return;
    // The word "None" stands in when there is no client id or no picture, so the argument is never
    // empty.
    const QString picture =
        !env().clientId.isEmpty() && !env().updaterPicture.isEmpty() ? env().updaterPicture : QStringLiteral("None");
    // The zip files travel as one argument: "a.zip" and "b.zip" become "a.zip,b.zip".
    StartUpdater(updater, updateZipList_.join(QLatin1Char(',')), shared().programFolder, env().applicationTitle, picture);
}

bool ProgramUpdater::StartUpdater(const QString &updaterPath, const QString &zipList, const QString &targetFolder,
                               const QString &title, const QString &picture)
{
    // Cut to two upper-case letters, so a setting of "en-GB" is passed as "EN".
    const QString language = ReadSetting(QStringLiteral("Language"), QStringLiteral("EN"), QStringLiteral("S"), true,
                                         ProductKey)
                                 .toString()
                                 .left(2)
                                 .toUpper();
    // The updater receives these by position, so their order is part of the agreement with it. The
    // process id and the program's own path identify the running copy.
    const QStringList args = {QString::number(QCoreApplication::applicationPid()),
                              zipList,
                              targetFolder,
                              title,
                              picture,
                              QCoreApplication::applicationFilePath(),
                              language};
    sys::ProgramHandle handle = sys::startProgram(updaterPath, {}, args);
    return handle.isValid(); // the updater runs on by itself; a failed start is not reported
}

} // namespace pennant
