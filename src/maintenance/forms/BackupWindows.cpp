/*
 * Runs each backup, restore, validation or support window for one call and turns what it leaves
 * behind into a return value. Some calls block in exec() until the window closes. The others show
 * the window without blocking, do the work inside RunCommand with the form as progress receiver,
 * and close the window themselves. A backup made in a modal window reports through the shared
 * LastBackup() record, while restore and validation results are read from the form before it goes
 * out of scope.
 */
#include "maintenance/forms/BackupWindows.h"

#include "maintenance/forms/BackupRestoreIBForm.h"
#include "maintenance/forms/ZipForm.h"

#include "core/ErrorBox.h"

#include <QDate>

namespace pennant::maintenance {

bool OpenBackupRestore(const BackupLocation &location, const BackupEnvironment &environment, QWidget *parent)
{
    // The record outlives the window, so without this reset a success from an earlier backup would
    // be returned when the user merely closes this one.
    LastBackup().succeeded = false;
    ZipForm form(location, environment, parent);
    form.exec();
    return LastBackup().succeeded;
}

BackupDatabaseResult BackupDatabase(const BackupLocation &location, const BackupEnvironment &environment,
                                    bool showResult, bool automatic, bool withoutPhotos, QWidget *parent)
{
    BackupRestoreIBForm form(parent);
    form.CloseAfterBackup = automatic;
    if (automatic) {
        form.SetupForLocation(location, environment, BackupFileFor(location, environment, withoutPhotos), 0, false);
        form.show();
        form.BeginRun(QStringLiteral("Backing up %1").arg(location.Location));
        BackupDatabaseResult result;
        RunCommand([&] {
            result = BackupDatabaseAutomatic(location, environment, showResult, withoutPhotos, &form);
            // Comes after the assignment, so result already holds the backup's outcome if this
            // call raises.
            RaiseZipNotMoved(result.zipNotMoved);
        });
        // Has to precede close(), because the window cannot be closed while a run is marked as
        // active.
        form.EndRun(result.succeeded ? QStringLiteral("Backup completed") : QStringLiteral("Backup not completed"),
                    result.succeeded);
        form.close();
        return result;
    }
    LastBackup().succeeded = false;
    BackupDatabaseResult result;
    result.backupName = BackupFileFor(location, environment, withoutPhotos);
    form.SetupForLocation(location, environment, result.backupName, 0, false);
    form.exec();
    result.succeeded = LastBackup().succeeded;
    // The recorded name replaces the one proposed above, since the file name can be changed in the
    // window.
    result.backupName = LastBackup().fileName;
    return result;
}

bool RemindBackupCommand(const BackupLocation &location, const BackupEnvironment &environment, QWidget *parent)
{
    return RemindBackup(location, ReadBackupDays(), QDate::currentDate(), [&] {
        // The flags are showResult, automatic and withoutPhotos: the backup starts at once, shows
        // its result and includes the photos.
        return BackupDatabase(location, environment, true, true, false, parent).succeeded;
    });
}

bool RunQuietRestore(const QString &backupFile, const BackupLocation &location, const BackupEnvironment &environment,
                     QWidget *parent)
{
    BackupRestoreIBForm form(parent);
    form.SetupForLocation(location, environment, backupFile, 1, true);
    form.exec();
    return form.RestoreSucceeded();
}

ValidationOutcome CheckRepairDatabase(const BackupLocation &location, const BackupEnvironment &environment,
                                      QWidget *parent)
{
    BackupRestoreIBForm form(parent);
    form.SetupForValidation(location, environment, location.Location);
    form.exec();
    ValidationOutcome outcome;
    outcome.completed = form.ValidationCompleted();
    // The form's healthy flag counts only together with a completed validation, so an interrupted
    // one is reported as not healthy.
    outcome.healthy = outcome.completed && form.ValidationHealthy();
    outcome.verifiedAt = form.LastVerifyDate();
    return outcome;
}

bool ZipAndEmailCommand(const BackupLocation &location, const BackupEnvironment &environment,
                        const SupportEditor &editor, QWidget *parent)
{
    BackupRestoreIBForm progress(parent);
    progress.SetupForLocation(location, environment, BackupFileFor(location, environment, false), 0, false);
    progress.show();
    progress.BeginRun(QStringLiteral("Preparing %1 for support").arg(location.Location));
    // Stays false if ZipAndEmail throws, so the status line then ends with "not completed".
    bool ok = false;
    RunCommand([&] { ok = ZipAndEmail(location, environment, ReadSupportEmailOptions(), editor, &progress); });
    progress.EndRun(ok ? QStringLiteral("Zip and Email completed") : QStringLiteral("Zip and Email not completed"), ok);
    progress.close();
    return ok;
}

} // namespace pennant::maintenance
