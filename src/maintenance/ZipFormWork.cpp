/*
 * Names the zips that backups are packed into, writes them, and compacts a database by backing it
 * up and restoring that backup over it. A compact measures the file, takes the automatic backup,
 * restores it and measures again; it stops after a backup that did not succeed, so the restore
 * starts only from one reported as good. Packing reports a failure by throwing and a cancel by
 * returning false, and records either in the shared LastBackup(). The compact holds failures in
 * its result instead, and CompactMessage turns that result into the closing text.
 */
#include "maintenance/ZipFormWork.h"

#include "maintenance/BackupCommands.h"
#include "maintenance/HeldFailure.h"
#include "platform/archive/Zip.h"
#include "core/EPYCException.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace pennant::maintenance {

namespace {

// The description is free text that becomes part of a path, where a slash would point into another
// folder and a colon or a quote can be refused. "North/South: A" gives "NorthSouth A".
QString withoutFileNameChars(QString text)
{
    for (const QChar c : {QChar(u'"'), QChar(u'\''), QChar(u'*'), QChar(u'/'), QChar(u':'), QChar(u'<'),
                          QChar(u'>'), QChar(u'?'), QChar(u'\\')})
        text.remove(c);
    return text;
}

} // namespace

QString BackupZipFileName(const QString &clientId, const QDate &date, int counter, const QString &description)
{
    QString name = clientId == QLatin1String("0003") ? QStringLiteral("TX-") : QStringLiteral("PYC-");
    // Only the year is padded, so the names do not sort by date: 10-3-2012 comes before 9-3-2012.
    name += QStringLiteral("%1-%2-%3").arg(date.day()).arg(date.month()).arg(date.year(), 4, 10, QLatin1Char('0'));
    // Counter 0 adds nothing, so the first zip of a day has the plain name and the second reads
    // "PYC-9-3-2012-1(North).zip".
    if (counter > 0)
        name += QLatin1Char('-') + QString::number(counter);
    return name + QLatin1Char('(') + withoutFileNameChars(description) + QStringLiteral(").zip");
}

QString MakeBackupZipName(const QString &folder, const QString &description, const QString &clientId,
                          const QDate &today)
{
    // Ends at the first name that is free: with the plain name and "-1" taken, counter 2 is
    // returned. The name is only looked up here; no file is created to hold it.
    for (int counter = 0;; ++counter) {
        const QString path = JoinPath(folder, BackupZipFileName(clientId, today, counter, description));
        if (!QFileInfo::exists(path))
            return path;
    }
}

bool ZipFile(const QString &zipName, const QString &fileToZip, bool deleteExisting, const QString &applicationTitle,
             BackupProgress *progress)
{
    // Whatever DeleteExisting says, the zip holds the one file afterwards: the
    // new archive replaces an old one whole, and only once it is complete, so
    // an old zip is never lost to a new one that fails.
    (void)deleteExisting;
    progressText(progress, 1, QStringLiteral("Zipping %1, please wait").arg(applicationTitle));
    progressText(progress, 2, FileNameOf(fileToZip));
    progressPosition(progress, 0);
    archive::ZipWriter writer;
    archive::ZipError error;
    // The chain stops at the first step that fails, and error then describes that step. Only
    // commit gets the callback, whose false result asks it to stop, so a cancel takes effect there
    // and not while the file is being added.
    bool ok = writer.create(zipName, &error) && writer.addFile(FileNameOf(fileToZip), fileToZip, &error)
              && writer.commit(&error, [progress](int percent) {
                     progressPosition(progress, percent);
                     return !progressCancelled(progress);
                 });
    // A cancel counts only when the zip was not made. One that arrives after the commit has
    // succeeded is ignored, since the new archive is then already in place.
    const bool cancelled = !ok && progressCancelled(progress);
    progressPosition(progress, -1);
    if (cancelled) {
        LastBackup().succeeded = false; // cancelled: nothing to report
        return false;
    }
    if (!ok) {
        // Recorded before the throw, because LastBackup() would otherwise still show the outcome
        // of an earlier backup.
        LastBackup().succeeded = false;
        throw EPYCException(QStringLiteral("An error has occurred in making the backup file, the message is ")
                            + error.text());
    }
    progressText(progress, 1, QStringLiteral("Saving Zip File %1, please wait").arg(zipName));
    LastBackup().succeeded = true;
    LastBackup().fileName = zipName;
    return true;
}

double FileSizeMB(const QString &path)
{
    const QFileInfo fi(path);
    // A folder or a missing file gives 0, which CompactMessage reads as a size that is not known.
    // A file of 5,242,880 bytes gives 5.0.
    if (path.isEmpty() || !fi.isFile())
        return 0;
    return double(fi.size()) / 1024.0 / 1024.0;
}

namespace {

// The database file as this computer sees it; empty when it cannot.
QString localDatabaseFile(const BackupRestoreIB &work, const BackupLocation &location)
{
    // The database path of a server location holds on the server itself. From another computer the
    // location's workstation path is tried, and an empty result ends up as size 0.
    if (!location.isServer() || work.serverIsThisComputer())
        return work.databaseFile();
    if (QFileInfo::exists(location.WorkStationPath))
        return location.WorkStationPath;
    return {};
}

} // namespace

CompactResult CompactDatabase(const BackupLocation &location, const BackupEnvironment &environment,
                              BackupProgress *progress)
{
    CompactResult result;
    BackupRestoreIB work(location, environment, progress);
    result.sizeBeforeMB = FileSizeMB(localDatabaseFile(work, location));
    // A refusal in its own words (no room for the backup, a zip not made, a
    // backup file on a network drive) is handed back as a failure is.
    HeldFailure failed;
    const auto step = [&failed](auto &&run) {
        try {
            failed.run(run);
        } catch (const EPYCException &) {
            failed.hold(std::current_exception());
        }
    };
    BackupDatabaseResult backup;
    step([&] { backup = BackupDatabaseAutomatic(location, environment, false, false, progress); });
    // Nothing has been restored at this point, so the database is as it was; sizeAfterMB stays 0.
    if (!backup.succeeded) {
        result.backupFailed = true;
        result.failure = failed.failure();
        return result;
    }
    work.Quiet = true;
    step([&] { result.succeeded = work.restore(location.Location, backup.backupName); });
    // The backup's zip that stayed outside the backup folder is said when
    // nothing else failed.
    failed.holdRefusal(backup.zipNotMoved);
    result.failure = failed.failure();
    // Claimed only when the restore failed and localView still gives a path for the database;
    // otherwise the closing text leaves that sentence out.
    result.databaseUnchanged = !result.succeeded && !work.localView(location.Location).isEmpty();
    result.sizeAfterMB = FileSizeMB(localDatabaseFile(work, location));
    return result;
}

QString CompactMessage(const CompactResult &result)
{
    if (!result.succeeded)
        return result.backupFailed
                   ? QStringLiteral("The database was not compacted: its backup did not succeed.")
                   : QStringLiteral("The database was not compacted: the restore of its backup did not succeed.")
                         + (result.databaseUnchanged ? QStringLiteral(" The database has not been changed.")
                                                     : QString());
    QString text = QStringLiteral("Database compacted successfully.");
    // Both sizes are needed, as a 0 means the file could not be seen from here. The figures are
    // padded to eight characters: 12.5 is shown as three blanks and "12.50".
    if (result.sizeBeforeMB > 0 && result.sizeAfterMB > 0)
        text += QLatin1Char('\n') + QStringLiteral("File size before") + QStringLiteral(" :")
                + QString::asprintf("%8.2f MB", result.sizeBeforeMB) + QLatin1Char('\n')
                + QStringLiteral("File size after") + QStringLiteral(" :")
                + QString::asprintf("%8.2f MB", result.sizeAfterMB);
    return text;
}

QString ProposedRestoreFile(const BackupLocation &location, const BackupEnvironment &environment)
{
    if (!location.BackupFile.isEmpty())
        return location.BackupFile;
    BackupRestoreIB work(location, environment);
    return WithExtension(work.databaseFile(), QStringLiteral(".fbk"));
}

} // namespace pennant::maintenance
