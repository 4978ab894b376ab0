/*
 * Fills the hooks of a DataManagerEnvironment with lambdas that run the backup, restore, compact,
 * check, support and settings commands. A command on the selected location turns its record into a
 * BackupLocation, builds a BackupEnvironment at that moment, runs the work and writes the outcome
 * back into the record before RefreshLocations gets the table. The outcome of a backup travels
 * through the shared LastBackup(), which RecordBackup reads, so the flag there has to belong to
 * the run just made.
 */
#include "maintenance/forms/BackupDataManager.h"

#include "core/ErrorBox.h"

#include "maintenance/BackupCommands.h"
#include "maintenance/BackupSystemInfo.h"
#include "maintenance/forms/BackupWindows.h"
#include "maintenance/forms/WorkstationSettingsForm.h"
#include "maintenance/forms/ZipForm.h"
#include "platform/dialogs/Dialogs.h"

#include <QCoreApplication>
#include <QDate>
#include <QPointer>

namespace pennant::maintenance {

BackupLocation ToBackupLocation(const PennantRec &rec)
{
    BackupLocation l;
    l.Location = rec.Location;
    l.WorkStationPath = rec.WorkStationPath;
    l.Server = rec.Server;
    l.ConnectionType = rec.ConnectionType;
    l.Description = rec.Description;
    l.BackupFile = rec.BackupFile;
    l.LocationType = rec.LocationType;
    l.LastBackupDate = rec.LastBackupDate;
    l.LastVerifyDate = rec.LastVerifyDate;
    return l;
}

// Starts from the loaded settings and lays the program's own values over them. The hooks call it
// when a command runs, not when they are installed, so credentials and database file are those of
// that moment.
BackupEnvironment BackupEnvironmentFor(const DataManagerEnvironment &environment)
{
    BackupEnvironment env = LoadBackupEnvironment();
    env.applicationTitle = environment.applicationTitle;
    env.clientId = environment.clientId;
    env.programPath = environment.programFile;
    if (environment.databaseCredentials) {
        const DatabaseCredentials admin = environment.databaseCredentials(true);
        // An empty user name keeps the one from the settings, while the password is replaced in
        // either case.
        env.adminUser = admin.user.isEmpty() ? env.adminUser : admin.user;
        env.adminPassword = admin.password;
    }
    env.databaseFile = DataLocations().databaseFile;
    env.isLocalHost = [](const QString &server) { return IsLocalHost(server); };
    return env;
}

// Leaves the record untouched unless LastBackup() reports success. The date is stored with the
// time 00:00, so two backups on one day give the same LastBackupDate.
void RecordBackup(PennantRec &rec)
{
    if (!LastBackup().succeeded)
        return;
    rec.LastBackupDate = QDateTime(QDate::currentDate(), QTime(0, 0));
    rec.BackupFile = LastBackup().fileName;
}

namespace {

// The selected location, or nothing (after the warning, when one is given).
PennantRec *selected(bool warn)
{
    LocationState &state = DataLocations();
    // Positions count from 1: with three locations 1 to 3 are accepted, while 0 or 4 give a null
    // pointer that callers have to test.
    if (state.current <= 0 || state.current > state.table.count()) {
        if (warn)
            ui::dialogs().message(NoLocationWarning, ui::Icon::Warning);
        return nullptr;
    }
    return &state.table[state.current];
}

} // namespace

void InstallBackupCommands(DataManagerEnvironment &environment, QWidget *parent, SupportEditor supportEditor)
{
    // Copied because the lambdas outlive this call and must not hold a reference to the caller's
    // object.
    const DataManagerEnvironment shell = environment; // the credentials and names the commands use
    // Becomes null when the parent widget is destroyed, so a hook called later passes no dangling
    // parent.
    QPointer<QWidget> owner(parent);
    auto env = [shell] { return BackupEnvironmentFor(shell); };
    // The file the server reported is the selected location's: the database
    // in use may be another (the reminder at close), whose backup goes
    // beside its own file.
    auto envOf = [env](const PennantRec &rec) {
        BackupEnvironment e = env();
        const PennantRec *current = selected(false);
        // Location and server must both match, since the same path can exist on two servers.
        if (!current || current->Location != rec.Location || current->Server != rec.Server)
            e.databaseFile.clear();
        return e;
    };

    environment.backupReminder = [envOf, owner](PennantRec &rec) {
        // Cleared first, or the success of an earlier backup would be recorded for this one.
        LastBackup().succeeded = false;
        if (RemindBackupCommand(ToBackupLocation(rec), envOf(rec), owner))
            RecordBackup(rec);
    };
    environment.restoreBackup = [env, owner](const QString &backupFile, const PennantRec &rec) {
        return RunQuietRestore(backupFile, ToBackupLocation(rec), env(), owner);
    };
    environment.compactDatabase = [envOf, owner](const PennantRec &rec) {
        ZipForm form(ToBackupLocation(rec), envOf(rec), owner);
        const bool done = form.btnCompactClick(false).succeeded;
        // The record passed in is const, so the outcome goes to the selected record, and only when
        // that is the same location.
        if (PennantRec *current = selected(false); current && current->Location == rec.Location) {
            RecordBackup(*current);
            RefreshLocations(DataLocations().table);
        }
        return done;
    };
    environment.backupRestoreCompact = [env, owner] {
        PennantRec *rec = selected(true);
        if (!rec)
            return;
        if (OpenBackupRestore(ToBackupLocation(*rec), env(), owner))
            RecordBackup(*rec);
        RefreshLocations(DataLocations().table);
    };
    environment.checkRepair = [env, owner] {
        PennantRec *rec = selected(true);
        if (!rec)
            return;
        const ValidationOutcome outcome = CheckRepairDatabase(ToBackupLocation(*rec), env(), owner);
        if (outcome.completed && outcome.verifiedAt.isValid()) { // a validation ran, not only a sweep
            rec->LastVerifyDate = outcome.verifiedAt;
            RefreshLocations(DataLocations().table);
        }
    };
    environment.zipAndEmail = [env, owner, supportEditor] {
        PennantRec *rec = selected(false);
        if (!rec)
            return;
        // An email given up before its backup then leaves the date and file as they were.
        LastBackup().succeeded = false;
        ZipAndEmailCommand(ToBackupLocation(*rec), env(), supportEditor, owner);
        RecordBackup(*rec);
        RefreshLocations(DataLocations().table);
    };
    environment.versionCheck = [env] {
        if (const PennantRec *rec = selected(true))
            RunCommand(CommandFailures{.shows = CommandShows::Refusals},
                       [&] { VersionCheck(ToBackupLocation(*rec), env()); });
    };
    environment.workstationSettings = [owner] {
        WorkstationSetupForm2 form(owner);
        return form.exec() == QDialog::Accepted;
    };
}

} // namespace pennant::maintenance
