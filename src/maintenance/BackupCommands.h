#pragma once
// The Data Manager's backup commands: the backup of the selected location
// (also used by the compact and the support e-mail), the reminder when the
// last backup is too old, and the zipped copy of the database for support.
// They take the location's values and report back what the Data Manager
// stores: after a backup that succeeded, the location's LastBackupDate becomes
// today and its BackupFile LastBackup().fileName.

#include "maintenance/BackupRestore.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <functional>

namespace pennant::maintenance {

// The backup file of a location: "pennant.fbk", or "pennant(without
// photos).fbk", in the database file's folder (as the server sees it); for a
// local location when the machine setting "Backup Folder" is set, in that
// folder and named by the location, "pennant(<Description>).fbk" or
// "pennant(<Description>)(without photos).fbk" (the description without the
// characters a file name cannot hold; the database's file name when that
// leaves nothing), since every local location shares it. Where a backup made
// from another database is there under that name (as far as this computer
// can see the folder), the location's own mark follows the name
// ("pennant(<Description>)-<8 hex digits>.fbk", made from its database's
// path): one location's backup never replaces another's.
QString BackupFileFor(const BackupLocation &location, const BackupEnvironment &environment, bool withoutPhotos);
// The backup folder: the machine setting "Backup Folder" when set, else the
// database file's folder.
QString BackupFolderFor(const BackupLocation &location, const BackupEnvironment &environment);

struct [[nodiscard]] BackupDatabaseResult
{
    bool succeeded = false;
    QString zipName;    // the zip the backup was packed into
    QString backupName; // the backup file
    // The backup was made, but its zip could not be copied into the backup
    // folder: the error saying where it is, for the window to show.
    QString zipNotMoved;
};

// The window's part after a backup that succeeded: a zip that stayed outside
// the backup folder (ZipNotMoved not empty) is raised as a refusal in those
// words, for the window's RunCommand to show.
void RaiseZipNotMoved(const QString &zipNotMoved);

// The backup without user interaction (the Data Manager's automatic backup,
// the compact, the support e-mail): the backup folder is made when this
// computer holds it, the zip is named in it (or in the workstation path's
// folder for a server location that has one), and the backup runs at once.
// SourceDatabase: back up that database instead of the location's (the
// photo-free copy for support). ShowResult: the completion box. A failure of
// the backup is raised, named "backing up the database" (see runBackup).
BackupDatabaseResult BackupDatabaseAutomatic(const BackupLocation &location, const BackupEnvironment &environment,
                                             bool showResult, bool withoutPhotos, BackupProgress *progress = nullptr,
                                             const QString &sourceDatabase = {});

// The reminder's question for a location, or empty when none is due: the
// number of days since the last backup when it is at least BackupDays, or the
// warning that no backup is recorded.
struct BackupReminder
{
    enum class Kind { None, TooOld, NeverBackedUp } kind = Kind::None;
    int days = 0;
    QString text;
};
BackupReminder CheckBackupReminder(const BackupLocation &location, int backupDays, const QDate &today);

// Asks the reminder's question (when one is due) and, on Yes, runs Backup.
// Returns whether the backup ran and succeeded.
bool RemindBackup(const BackupLocation &location, int backupDays, const QDate &today,
                  const std::function<bool()> &backup);

// The machine setting "Backup Days" (2 when missing or not a number).
int ReadBackupDays();

// What the support message is given.
struct SupportPackage
{
    QString zipName;  // the zipped database
    QString infoFile; // "Info.txt" with the system information
    QString subject;  // the registration name + " - " + title + " Data"; empty when not read
    // The sender: the first SenderAddress of the location's uploader
    // profiles, else the machine setting "Sender E-Mail Address".
    QString senderAddress;
    QString description; // the message's text to begin with (empty: the user types it)
    QStringList files;   // more files attached after the two above
};
// Opens the support message editor with the package (the program passes its
// own); empty: the package is only handed back (ZipAndEmail's Package).
using SupportEditor = std::function<void(const SupportPackage &)>;

struct SupportEmailOptions
{
    bool removePhotos = false; // machine setting "Remove Photos" = 1
    QString supportAddress = QStringLiteral("support@pennantry.net");
};
SupportEmailOptions ReadSupportEmailOptions();

// The Data Manager's warning when a command needs a location and none is listed.
inline const QString NoLocationWarning =
    QStringLiteral("You must have an existing data location before you can use this feature. Use File --> Add "
                   "Location to add a location first.");

// "Zip and Email": backs the location up, zipped; with Remove Photos the
// member photos are removed from a working copy restored from that backup
// (the database itself is never changed), and the copy is backed up and
// zipped as "pennant(without photos).fbk"; then "Info.txt" is written and the
// support message opened ("Info.txt" goes into the program folder, else,
// when that cannot be written, beside the zip). The backup files it wrote are
// removed again (also when the message is not sent or a step fails); the
// full backup's zip stays in the backup folder and is the backup recorded
// (LastBackup()). The working copy is restored beside the database, and
// refused in words when that disk lacks room for it. A server location
// elsewhere without a workstation path is told so (false); one whose
// workstation path is not there is refused (EPYCException). False when the
// command ended early. A failure of a backup or of the photo-free copy is raised; a
// system information file that could not be written is raised once the
// package was handed on without it, and so is a zip of the command's that
// could not be copied into the backup folder (see BackupRestoreIB::zipNotMoved).
bool ZipAndEmail(const BackupLocation &location, const BackupEnvironment &environment,
                 const SupportEmailOptions &options, const SupportEditor &editor,
                 BackupProgress *progress = nullptr, SupportPackage *package = nullptr);

} // namespace pennant::maintenance
