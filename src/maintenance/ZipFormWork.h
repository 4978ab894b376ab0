#pragma once
// Zipped backups: the names of backup zips, packing a backup into a zip, and
// the compact command (a backup followed at once by a restore into the same
// database, which rebuilds it).

#include "maintenance/BackupRestore.h"

#include <QDate>
#include <QString>

#include <exception>

namespace pennant::maintenance {

// The file name of a backup zip: "PYC-" ("TX-" for client "0003"), the day,
// month and four-digit year without leading zeros joined by "-", "-" and the
// counter when Counter > 0, then the description in brackets with the
// characters " ' * / : < > ? \ removed, and ".zip".
// (9 March 2012, counter 0, "North" gives "PYC-9-3-2012(North).zip".)
QString BackupZipFileName(const QString &clientId, const QDate &date, int counter, const QString &description);

// The full path of the first backup zip name (counter absent, then 1, 2, ...)
// that does not exist yet in Folder.
QString MakeBackupZipName(const QString &folder, const QString &description, const QString &clientId,
                          const QDate &today = QDate::currentDate());

// Packs FileToZip, under its file name only, into ZipName; an existing zip of
// that name is replaced whole, and only once the new one is complete (a zip
// that fails leaves the old one as it was). DeleteExisting makes no
// difference any more: the old zip's entries never survive either way.
// The progress gets "Zipping <title>, please wait" and the percent done, and
// may cancel (false). A failure raises "An error has occurred in making the
// backup file, the message is ..." (EPYCException); LastBackup() records the
// outcome.
bool ZipFile(const QString &zipName, const QString &fileToZip, bool deleteExisting, const QString &applicationTitle,
             BackupProgress *progress = nullptr);

// The size of a file in megabytes (bytes / 1024 / 1024); 0 when it is missing.
double FileSizeMB(const QString &path);

struct [[nodiscard]] CompactResult
{
    bool succeeded = false;
    bool backupFailed = false;  // stopped after the backup (failure says why, when it failed)
    bool databaseUnchanged = false; // the restore failed without touching the database
    double sizeBeforeMB = 0;
    double sizeAfterMB = 0;
    // The failure of the backup or of the restore, named (or a refusal in its
    // own words), for the window to show before the closing text; empty when
    // neither failed. A backup whose zip stayed outside the backup folder
    // says so here when nothing else failed.
    std::exception_ptr failure{};
};

// Compacts the location's database: its size as this computer sees it, the
// Data Manager's automatic backup, the restore of that backup over the
// database (quiet), the size again. A compact whose restore failed has left
// the database as it was and reports failure. A failed backup or restore is
// handed back in the result rather than raised, so that the closing text can
// follow its error box.
CompactResult CompactDatabase(const BackupLocation &location, const BackupEnvironment &environment,
                              BackupProgress *progress = nullptr);

// The closing text of a compact: "Database compacted successfully." (with the
// sizes before and after when both are known), or the failure.
QString CompactMessage(const CompactResult &result);

// The backup file the Restore command proposes: the location's last backup
// file, else the database file with the extension ".fbk".
QString ProposedRestoreFile(const BackupLocation &location, const BackupEnvironment &environment);

} // namespace pennant::maintenance
