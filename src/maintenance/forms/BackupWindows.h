#pragma once
// The Data Manager's backup, restore, validation and support commands, with
// their windows. The Data Manager passes the selected location's values and
// its environment (credentials, settings), closes its own connection to the
// database before a restore or a validation, and afterwards stores what the
// commands report:
//   - a backup that succeeded (LastBackup().succeeded): the location's
//     LastBackupDate := today, BackupFile := LastBackup().fileName, the list
//     stored (RefreshLocations), and the labels updated;
//   - a validation that completed: LastVerifyDate := the outcome's date
//     (none when only a sweep or the list of transactions in limbo ran).

#include "maintenance/BackupCommands.h"
#include "maintenance/BackupRestore.h"

#include <QDateTime>

class QWidget;

namespace pennant::maintenance {

// "&Backup/Restore/Compact...": the "Backup / Restore" window for the
// location. Returns LastBackup().succeeded (a backup was made in it).
bool OpenBackupRestore(const BackupLocation &location, const BackupEnvironment &environment, QWidget *parent = nullptr);

// The Data Manager's backup. Automatic: at once, the backup window showing its
// progress and closing itself; otherwise the backup window in backup mode,
// shown modally for the user to start.
BackupDatabaseResult BackupDatabase(const BackupLocation &location, const BackupEnvironment &environment,
                                    bool showResult, bool automatic, bool withoutPhotos, QWidget *parent = nullptr);

// The reminder at the Data Manager's activation: asks when the last backup
// is BackupDays or more days old (or none is recorded) and backs up on Yes.
bool RemindBackupCommand(const BackupLocation &location, const BackupEnvironment &environment,
                         QWidget *parent = nullptr);

// A restore without questions into the location's database file (a new
// location made from a backup, the compact): the backup window in restore
// mode, quiet. Returns whether the restore succeeded.
bool RunQuietRestore(const QString &backupFile, const BackupLocation &location, const BackupEnvironment &environment,
                     QWidget *parent = nullptr);

// "Check/Repair Database...": the backup window in validation mode.
struct ValidationOutcome
{
    bool completed = false;
    bool healthy = false;
    QDateTime verifiedAt; // the location's new LastVerifyDate when completed; invalid when nothing was validated
};
ValidationOutcome CheckRepairDatabase(const BackupLocation &location, const BackupEnvironment &environment,
                                      QWidget *parent = nullptr);

// "&Zip and Email...": see ZipAndEmail; the backup window shows the progress.
bool ZipAndEmailCommand(const BackupLocation &location, const BackupEnvironment &environment,
                        const SupportEditor &editor = {}, QWidget *parent = nullptr);

} // namespace pennant::maintenance
