#pragma once
// Backup, restore and validation of a data location's database through the
// engine's services manager (the work behind the backup window).
//
// Where files are written:
//   - A backup goes first to a temporary file beside the backup file (its name
//     ends in ".partial") and is renamed to the backup file only after the
//     services manager has reported the end of a backup without error. A
//     backup that fails, is cancelled or is killed never leaves a file under
//     the backup's name; an older backup under that name stays as it was.
//   - A restore never writes over the database itself: it restores into a
//     temporary file beside it, and only a restore that ended without error
//     replaces the database (one rename). Before that the database's
//     pre-restore copy is made (the database file with the extension ".BAK").
//     A failed, cancelled or killed restore leaves the database as it was;
//     a failed or cancelled one also takes its pre-restore copy away again.
//     The embedded engine's restore runs in a program of its own (see
//     db::Services), so that no failure of it ends this program.
//   - A restore refuses a database that is in use (another attachment, or a
//     file that another engine holds open), checked before it starts and again
//     just before the restored file takes the database's place.
//   Renaming needs the files as this computer sees them: the location's own
//   path for a local location or a server on this computer, else the folder of
//   the location's workstation path. For a server location on another computer
//   with no reachable folder the services manager writes the final names
//   directly (nothing here can rename a file on that computer).
//
// Every question and message goes through the dialogs service; the running
// log and the cancel request through a BackupProgress.

#include "maintenance/BackupProgress.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <functional>

namespace pennant::maintenance {

// The values of a data location that backup, restore and validation use
// (the fields of the Data Manager's location record of the same names).
struct BackupLocation
{
    QString Location;        // the database file as the server sees it
    QString WorkStationPath; // server location: the same file as this workstation sees it; may be empty
    QString Server;          // "host" or "host/port"; empty for a local location
    int ConnectionType = 0;  // 0 local, 1 server
    QString Description;
    QString BackupFile;      // the file the last backup wrote; may be empty
    QString LocationType = QStringLiteral("SIN");
    QDateTime LastBackupDate; // invalid or 1 January 2002: none recorded
    QDateTime LastVerifyDate;

    bool isServer() const { return ConnectionType != 0; }
};

// What the program knows around a backup: credentials, settings and the
// machine's answers. LoadBackupEnvironment() fills the settings; the opener
// adds the credentials and the location's database file.
struct BackupEnvironment
{
    QString applicationTitle = QStringLiteral("Pennantry");
    QString clientId;                      // the program's client id ("0003": "TX-" zip names)
    QString adminUser = QStringLiteral("SYSDBA"); // the administrator's database credentials
    QString adminPassword;                 // passed to the engine only; never shown or logged
    int restorePageSize = 4096;            // page size of restored databases (RestorePageSize)
    QString databaseFile;                  // the open location's file as the server reported it; empty: Location
    QString backupFolder;                  // machine setting "Backup Folder"; empty: the database's folder
    bool showValidationSettings = false;   // machine setting "Show Validation Settings"
    QString programPath;                   // the running program; empty: this process's file
    QString programFolder;                 // the program's folder (its script list); empty: the settings' program folder
    QString dataFolder;                    // where "Info.txt" is written; empty: the user's data folder
    int connectTimeoutSeconds = 15;
    // True when a server name means this computer; empty: the built-in test
    // (localhost, 127.0.0.1, ::1, this computer's name or one of its addresses).
    std::function<bool(const QString &server)> isLocalHost;
    // True when a path lies on a network drive; empty: never.
    std::function<bool(const QString &path)> isMappedNetworkDrive;
};

// Reads "Backup Folder", "Show Validation Settings" and the restore page size
// ("Page Size") from the machine settings; the rest keeps its defaults.
BackupEnvironment LoadBackupEnvironment();

// The outcome of the last backup, shared with the Data Manager
// (LastBackupSucceeded, LastBackupFileName).
struct LastBackupState
{
    bool succeeded = false;
    QString fileName;
};
LastBackupState &LastBackup();

// Path helpers for paths of either kind ("C:\Data\x.fdb" or "/data/x.fdb").
QString FolderOf(const QString &path);     // with its trailing separator; empty when there is none
QString FileNameOf(const QString &path);
QString WithExtension(const QString &path, const QString &extension); // extension with its dot
QString JoinPath(const QString &folder, const QString &name);
// A new name for a file that is still being made beside Path: its name
// without the extension, a dot, eight random hex digits and ".partial".
QString PartialFileName(const QString &path);

// The built-in test of a server name (a "host/port" name is judged by its host).
bool IsThisComputer(const QString &server);

// The eight validation options of the backup window.
struct ValidationChoices
{
    bool limboTransactions = false;
    bool checkDb = false;
    bool ignoreChecksum = false;
    bool killShadows = false;
    bool mendDb = false;
    bool sweepDb = false;
    bool validateDb = true;
    bool validateFull = true;
};

// What a validation's output says, read by the engine's counts: its summary
// ("Number of record level errors : 0", "Number of database page warnings :
// 20") under the heading "Summary of validation errors", and the lines of
// the damage it found. A warning is no error.
struct ValidationFindings
{
    int errors = 0;          // the engine's error counts added up (else the lines that report an error)
    int warnings = 0;        // the engine's warning counts added up
    QStringList errorLines;  // the lines that report errors
    QStringList warningLines; // the summary's warning counts above 0
    // The steps that ran: a validation (of the pages, the records or both),
    // a sweep, the list of transactions in limbo. Without a validation
    // nothing was checked, and nothing is said of the database's health.
    bool validated = true;
    bool swept = false;
    bool listedLimbo = false;
    bool healthy() const { return errorLines.isEmpty(); }
};
ValidationFindings ReadValidationOutput(const QStringList &lines);
// What ran when no validation did ("The sweep has been completed. ..."); empty after a validation.
QString StepsWithoutValidationText(const ValidationFindings &findings);
// The closing message of the Validate button for what was found (or, when
// nothing was validated, for what ran).
QString ValidationClosingText(const ValidationFindings &findings);

// The backup window's work for one location.
class BackupRestoreIB
{
public:
    enum class Mode { Backup = 0, Restore = 1, Validation = 2 };

    BackupRestoreIB(BackupLocation location, BackupEnvironment environment, BackupProgress *progress = nullptr);
    // A backup still extracted from a zip (see backupFileFromZip) goes with it.
    ~BackupRestoreIB();
    BackupRestoreIB(const BackupRestoreIB &) = delete;
    BackupRestoreIB &operator=(const BackupRestoreIB &) = delete;

    void setProgress(BackupProgress *progress) { m_progress = progress; }
    const BackupLocation &location() const { return m_location; }
    const BackupEnvironment &environment() const { return m_env; }

    // Restore without questions: no question about a synchronised database,
    // no completion box.
    bool Quiet = false;
    // Result of the last restore.
    bool RestoreSucceeded = false;

    // Backs DatabaseName (as the server sees it) up into BackupFile, then,
    // where this computer can reach the file, zips it into ZipFile (made from
    // the backup file's name when empty) and moves the zip into TargetFolder.
    // ShowMessage: the completion box. False when cancelled; a failure is
    // raised, named "backing up the database", except a backup refused for
    // want of room, raised in plain words naming the folder, and a zip that
    // could not be made, raised in its own words (see ZipFile). A zip that
    // could not be moved into TargetFolder stays where it was made and the
    // backup still succeeds: zipNotMoved() says so for the window to show.
    bool runBackup(const QString &databaseName, const QString &backupFile, QString &zipFile, bool showMessage,
                   const QString &targetFolder);
    // After runBackup: the error that the zip could not be copied into the
    // backup folder and where the backup is instead; empty when the zip
    // went where it belongs (or no zip was made).
    const QString &zipNotMoved() const { return m_zipNotMoved; }
    // The backup itself, without zipping or messages: the engine's backup into
    // a partial file beside BackupFile, renamed to BackupFile once the engine
    // reported its end. Throws DbError on failure (EPYCException, in plain
    // words, when its disk has no room for it); false when cancelled.
    bool backupToFile(const QString &databaseName, const QString &backupFile);

    // The Backup button: refuses a backup file on a network drive
    // (EPYCException), names the zip in the backup folder and runs the backup
    // with its completion box.
    bool backupButton(const QString &databaseName, const QString &backupFile);

    // The Restore button: restores BackupFile into DatabaseName (as the server
    // sees it); a zip holding one backup file is unpacked first (see
    // backupFileFromZip). Refusals (a backup file that is not there too)
    // throw EPYCException before anything changed;
    // a failure (a database in use, a restore that did not run to its end) is
    // raised, named "restoring database", once the partial file is gone; the
    // other outcomes are returned (also in RestoreSucceeded). KeepFirstSyncCode:
    // the restored database gets the first sync code of the database it
    // replaces; a failure to write it is raised after the restore succeeded.
    // Unless Quiet, a backup made from another database than DatabaseName
    // (its header names it), or whose header names no database or cannot be
    // read here, is restored only when the person says so (the question names
    // the zip, for a backup taken out of one). A database folder without room
    // for the pre-restore copy and the restored database (taken to be as large
    // as the database or its backup, whichever is more), or that this program
    // may not write in, is refused in plain words (EPYCException) before
    // anything changed, naming the folder and the room free. A restore that
    // still runs out of room there is refused in plain words too, once
    // nothing of it is left (its partial file and the pre-restore copy gone).
    bool restore(const QString &databaseName, const QString &backupFile, bool keepFirstSyncCode = false);
    // Set when the window should close itself after a refused restore.
    bool closeRequested() const { return m_closeRequested; }

    // Validates DatabaseName; true when the engine reported no error
    // (warnings do not count; see ReadValidationOutput). A validation the
    // engine could not run is raised, named "validating the database", once
    // the connections that the engine's failed validation left to the
    // database are closed.
    bool runValidation(const QString &databaseName, const ValidationChoices &choices = {});
    // What the last validation found.
    const ValidationFindings &validationFindings() const { return m_findings; }
    // Whether the last validation's steps ran to their end.
    bool validationCompleted() const { return m_validationCompleted; }
    // When the database was last validated to the end (the location's verify
    // date); invalid while only a sweep or the list of transactions in limbo ran.
    QDateTime lastVerifyDate() const { return m_lastVerifyDate; }
    // The Validate button: the validation and its closing message.
    bool validateButton(const QString &databaseName, const ValidationChoices &choices = {});

    // A zip chosen as the backup to restore: refuses it (EPYCException) unless
    // it holds exactly one ".gbk" or ".fbk" file, extracts that file into the
    // database's folder as this computer sees it, under a new name made from
    // its own (never over a file that is there), and returns the backup file
    // as the server sees it. Throws EPYCException for a server location
    // without a workstation path; a zip that cannot be opened is raised, named
    // "opening the zip file"; an extraction that fails is refused in words
    // that say why. The extracted file is temporary: a successful restore
    // from it removes it, and so does this object when it goes; restore()
    // given the zip itself removes it whatever the outcome.
    QString backupFileFromZip(const QString &zipPath);
    // Removes the backup extracted from a zip, if one is still there.
    void removeExtractedBackup();

    // The file filters of the window's file choices.
    static QString databaseFilter();
    static QString backupFilter(bool restoreMode);
    // Whether "Keep First Sync Code" is offered: the program runs from a development folder.
    static bool isDevelopmentProgram(const QString &programPath);

    // The server name the services manager is reached on ("" for the embedded engine).
    QString serviceServer() const;
    // DatabaseName as a connection string.
    QString connectString(const QString &databaseName) const;
    // The path under which this computer sees a file that the server names
    // ServerPath; empty when it cannot see it.
    QString localView(const QString &serverPath) const;
    // True when the server is this computer.
    bool serverIsThisComputer() const;
    // The database as the server reports it (DatabaseFile), else Location.
    QString databaseFile() const;

    // Whether DatabaseName is in use by anyone else; Why gets the reason.
    bool databaseInUse(const QString &databaseName, QString *why = nullptr) const;

    // Restores BackupFile into a file that does not exist yet (the server's
    // path Target), without questions: used for the working copies of other
    // commands. Throws DbError; false when cancelled.
    bool restoreToNewFile(const QString &backupFile, const QString &target);

private:
    void log(const QString &line) const { progressLog(m_progress, line); }
    bool isMapped(const QString &path) const;
    QString readFirstSyncCode(const QString &databaseName) const;
    // The number of an attachment made to DatabaseName now (every later one
    // has a higher number); -1 when it cannot be attached.
    qint64 lastAttachmentId(const QString &databaseName) const;
    // Ends the attachments to DatabaseName that the engine made for its own
    // work after Since (a failed validation leaves its own open).
    void endAttachmentsLeftBy(const QString &databaseName, qint64 since) const;
    // The question before a backup made from another database replaces
    // DatabaseName; it names the backup as ShownAs (the zip it came from).
    bool confirmBackupSource(const QString &databaseName, const QString &backupFile, const QString &shownAs) const;
    // The restore of a backup file, named ShownAs to the person.
    bool restoreFile(const QString &databaseName, const QString &backupFile, bool keepFirstSyncCode,
                     const QString &shownAs);

    BackupLocation m_location;
    BackupEnvironment m_env;
    BackupProgress *m_progress = nullptr;
    bool m_closeRequested = false;
    QString m_zipNotMoved;
    // The backup last extracted from a zip: as the server sees it, and here.
    QString m_extractedAs, m_extractedHere;
    bool m_validationCompleted = false;
    ValidationFindings m_findings;
    QDateTime m_lastVerifyDate;
};

} // namespace pennant::maintenance
