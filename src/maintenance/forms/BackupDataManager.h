#pragma once
// Connects the Data Manager's backup, restore, validation, support and
// workstation-settings commands to their windows and work:
//
//     DataManagerEnvironment env = ...;
//     maintenance::InstallBackupCommands(env, mainWindow);
//     RunDataManager(env, mainWindow);
//
// Each command works on the selected location (DataLocations()) and stores
// what it changed in the location list: a backup that succeeded sets the
// location's LastBackupDate to today and its BackupFile to the file written;
// a validation that ran to its end sets LastVerifyDate.

#include "maintenance/BackupCommands.h"
#include "maintenance/BackupRestore.h"
#include "maintenance/DataManager.h"

class QWidget;

namespace pennant::maintenance {

// The backup values of a data location.
BackupLocation ToBackupLocation(const PennantRec &rec);
// The settings ("Backup Folder", "Page Size", ...), the administrator's
// credentials and the selected location's database file.
BackupEnvironment BackupEnvironmentFor(const DataManagerEnvironment &environment);
// After a backup: today and the file written, when LastBackup() says it succeeded.
void RecordBackup(PennantRec &rec);

// Fills the hooks backupReminder, restoreBackup, compactDatabase,
// backupRestoreCompact, checkRepair, zipAndEmail, versionCheck and
// workstationSettings. SupportEditor: the support message editor, when the
// program has one.
void InstallBackupCommands(DataManagerEnvironment &environment, QWidget *parent = nullptr,
                           SupportEditor supportEditor = {});

} // namespace pennant::maintenance
