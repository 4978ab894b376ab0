#include "maintenance/BackupCommands.h"
#include "platform/settings/DataFolder.h"

#include "maintenance/BackupSource.h"
#include "maintenance/BackupSystemInfo.h"
#include "maintenance/HeldFailure.h"
#include "maintenance/SchemaMaintenance.h"
#include "maintenance/SupportMail.h"
#include "maintenance/ZipFormWork.h"
#include "platform/db/Connection.h"
#include "platform/db/DbError.h"
#include "platform/db/Query.h"
#include "platform/db/Statements.h"
#include "platform/db/Transaction.h"
#include "platform/settings/SettingsStore.h"
#include "platform/dialogs/Dialogs.h"
#include "core/EPYCException.h"
#include "core/ErrorBox.h"
#include "core/TextHelpers.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStorageInfo>

namespace pennant::maintenance {

using ui::Icon;
using ui::dialogs;

QString BackupFolderFor(const BackupLocation &location, const BackupEnvironment &environment)
{
    if (!environment.backupFolder.isEmpty())
        return environment.backupFolder;
    return FolderOf(BackupRestoreIB(location, environment).databaseFile());
}

namespace {

// A mark of the location's own, from its database (as the server sees it):
// the same for every backup of the location, different for another database.
QString locationMark(const BackupRestoreIB &work, const QString &database)
{
    const QByteArray key = work.connectString(NormalDatabasePath(database)).toUtf8();
    return QString::fromLatin1(QCryptographicHash::hash(key, QCryptographicHash::Sha1).toHex().left(8));
}

// Whether the backup file Here (as this computer sees it) may be written by
// the location: it is not there, or it was made from the location's database.
bool backupFileIsOwn(const QString &here, const BackupLocation &location, const QString &database)
{
    if (!QFileInfo::exists(here))
        return true;
    const QString source = BackupSourceDatabase(here);
    return SameDatabaseFile(source, database) || SameDatabaseFile(source, location.Location);
}

} // namespace

QString BackupFileFor(const BackupLocation &location, const BackupEnvironment &environment, bool withoutPhotos)
{
    // The engine of a local location runs in this program and writes where
    // the backup goes; a server writes on its own disks, beside the database.
    const BackupRestoreIB work(location, environment);
    const QString database = work.databaseFile();
    const bool shared = !location.isServer() && !environment.backupFolder.isEmpty();
    const QString folder = shared ? environment.backupFolder : FolderOf(database);
    QString readable = QStringLiteral("pennant");
    if (shared) {
        // The backup folder holds the backups of every local location: each
        // file carries its location's name.
        QString own = ReplaceFileNameChars(location.Description, {}).trimmed();
        if (own.isEmpty())
            own = QFileInfo(FileNameOf(database)).completeBaseName();
        readable += QLatin1Char('(') + own + QLatin1Char(')');
    }
    // The readable name is the location's while no backup of another database
    // is there under it (two descriptions that differ only in the characters
    // a file name cannot hold, another user's location of the same name,
    // another database in the same folder): else the location's own mark is
    // added, so that one location's backup never replaces another's. Which
    // name is taken depends on the full backup, so that the copy without
    // photos goes with it.
    // A location that already has a backup under its marked name keeps it.
    QString name = readable;
    const auto fullBackup = [&](const QString &stem) { return JoinPath(folder, stem + QStringLiteral(".fbk")); };
    const QString marked = readable + QLatin1Char('-') + locationMark(work, database);
    const QString markedHere = work.localView(fullBackup(marked));
    const bool keepsMarked = QFileInfo::exists(markedHere) && backupFileIsOwn(markedHere, location, database);
    if (const QString here = work.localView(fullBackup(readable));
        keepsMarked || (!here.isEmpty() && !backupFileIsOwn(here, location, database))) {
        name = marked;
        for (int n = 2; !backupFileIsOwn(work.localView(fullBackup(name)), location, database); ++n)
            name = marked + QLatin1Char('-') + QString::number(n);
    }
    if (withoutPhotos)
        name += QStringLiteral("(without photos)");
    return fullBackup(name);
}

BackupDatabaseResult BackupDatabaseAutomatic(const BackupLocation &location, const BackupEnvironment &environment,
                                             bool showResult, bool withoutPhotos, BackupProgress *progress,
                                             const QString &sourceDatabase)
{
    LastBackup().succeeded = false;
    BackupRestoreIB work(location, environment, progress);
    const QString folder = BackupFolderFor(location, environment);
    if (!location.isServer() || (work.serverIsThisComputer() && QFileInfo::exists(work.databaseFile())))
        QDir().mkpath(folder);

    BackupDatabaseResult result;
    result.zipName = MakeBackupZipName(folder, location.Description, environment.clientId);
    result.backupName = BackupFileFor(location, environment, withoutPhotos);
    LastBackup().fileName = result.backupName;
    if (location.isServer() && !location.WorkStationPath.isEmpty()) {
        const QString w = FolderOf(location.WorkStationPath);
        if (!w.isEmpty() && QDir(w).exists())
            result.zipName = JoinPath(w, FileNameOf(result.zipName));
    }
    const bool ran = work.runBackup(sourceDatabase.isEmpty() ? location.Location : sourceDatabase, result.backupName,
                                    result.zipName, showResult, folder);
    result.succeeded = ran && LastBackup().succeeded;
    result.zipNotMoved = work.zipNotMoved();
    return result;
}

void RaiseZipNotMoved(const QString &zipNotMoved)
{
    if (!zipNotMoved.isEmpty())
        throw EPYCException(zipNotMoved);
}

BackupReminder CheckBackupReminder(const BackupLocation &location, int backupDays, const QDate &today)
{
    BackupReminder reminder;
    const QDate last = location.LastBackupDate.date();
    if (last.isValid() && last != QDate(2002, 1, 1)) {
        reminder.days = int(last.daysTo(today));
        if (reminder.days >= backupDays) {
            reminder.kind = BackupReminder::Kind::TooOld;
            reminder.text = QStringLiteral("You have not backed up this data for %1 days, would you like to backup now?")
                                .arg(reminder.days);
        }
    } else {
        reminder.kind = BackupReminder::Kind::NeverBackedUp;
        reminder.text = QStringLiteral("There is no record of the last backup for this data, it is strongly suggested "
                                       "that you backup now. Would you like to do this?");
    }
    return reminder;
}

bool RemindBackup(const BackupLocation &location, int backupDays, const QDate &today,
                  const std::function<bool()> &backup)
{
    const BackupReminder reminder = CheckBackupReminder(location, backupDays, today);
    if (reminder.kind == BackupReminder::Kind::None)
        return false;
    const Icon icon = reminder.kind == BackupReminder::Kind::TooOld ? Icon::Question : Icon::Warning;
    if (!dialogs().confirm(reminder.text, icon))
        return false;
    return backup && backup();
}

int ReadBackupDays()
{
    return ReadSetting(QStringLiteral("Backup Days"), 2, QStringLiteral("I"), true, ProductKey).toInt();
}

SupportEmailOptions ReadSupportEmailOptions()
{
    SupportEmailOptions options;
    options.removePhotos = ReadSetting(QStringLiteral("Remove Photos"), 0, QStringLiteral("I"), true, ProductKey).toInt()
                           == 1;
    return options;
}

namespace {

QString megabytes(qint64 bytes)
{
    return QString::number(double(bytes) / (1024.0 * 1024.0), 'f', 1);
}

// The room the working copy restored from Backup may take: as much as the
// database it was made from or twice the backup, whichever is more, and a
// margin for the engine's own pages.
qint64 roomForCopy(const QString &localDatabase, const QString &localBackup)
{
    constexpr qint64 margin = 4 * 1024 * 1024;
    return qMax(QFileInfo(localDatabase).size(), 2 * QFileInfo(localBackup).size()) + margin;
}

// A copy of the database made from its full backup, without member photos,
// backed up and zipped as the photo-free backup. The copy is removed again.
BackupDatabaseResult photoFreeBackup(const BackupLocation &location, const BackupEnvironment &environment,
                                     const QString &fullBackup, BackupProgress *progress)
{
    BackupDatabaseResult result;
    BackupRestoreIB work(location, environment, progress);
    // Beside the database, under a name of its own: the engine that makes
    // the copy must never run out of room while it writes a database file
    // (it ends the program when it does), and the database's disk is the one
    // known to hold such a file; the backup folder may be a small disk that
    // the backups have filled. Its room is checked before the engine starts.
    const QString copy =
        JoinPath(FolderOf(work.databaseFile()), PartialFileName(QStringLiteral("pennant-support-copy.fdb")));
    const QString here = work.localView(copy);
    if (!here.isEmpty()) {
        const QStorageInfo disk(FolderOf(here));
        const qint64 needed = roomForCopy(work.localView(work.databaseFile()), work.localView(fullBackup));
        if (disk.isValid() && disk.bytesAvailable() < needed)
            throw EPYCException(
                QStringLiteral("The copy of the database without photos was not made. There is not enough free disk "
                               "space in the folder %1 for it: it needs about %2 MB, and the disk has %3 MB free. "
                               "Please make room there, or send the database with its photos.")
                    .arg(QDir::toNativeSeparators(FolderOf(here)), megabytes(needed),
                         megabytes(qMax<qint64>(disk.bytesAvailable(), 0))));
    }
    // The copy goes whatever happens to it.
    struct RemoveCopy
    {
        QString here;
        ~RemoveCopy()
        {
            if (!here.isEmpty())
                QFile::remove(here);
        }
    } removeAtEnd{here};
    NamingFailures(QStringLiteral("making the copy of the database without photos"), [&] {
        if (!work.restoreToNewFile(fullBackup, copy))
            return;
        // A copy that still holds its photos is never sent.
        NamingFailures(QStringLiteral("removing the photos from the copy of the database"), [&] {
            db::Connection conn;
            conn.open({work.connectString(copy), environment.adminUser, environment.adminPassword, {},
                       environment.connectTimeoutSeconds});
            db::inAction(conn, [](db::Transaction &tr) { db::exec(tr, QStringLiteral("Delete from PlayerPhoto")); });
        });
        result = BackupDatabaseAutomatic(location, environment, false, true, progress, copy);
    });
    return result;
}

// Removes a backup file that this command wrote (written at Started or
// later: an older backup under its name, which a backup that failed early
// never replaced, stays), as this computer sees it (a server elsewhere keeps
// its own). True when it was removed.
bool removeWrittenBackup(const BackupRestoreIB &work, const QString &backupName, const QDateTime &started)
{
    const QString here = backupName.isEmpty() ? QString() : work.localView(backupName);
    const QFileInfo file(here);
    return !here.isEmpty() && file.isFile() && file.lastModified() >= started && QFile::remove(here);
}

} // namespace

bool ZipAndEmail(const BackupLocation &location, const BackupEnvironment &environment,
                 const SupportEmailOptions &options, const SupportEditor &editor, BackupProgress *progress,
                 SupportPackage *packageOut)
{
    BackupRestoreIB work(location, environment, progress);
    if (!location.Server.isEmpty() && location.ConnectionType != 0 && !work.serverIsThisComputer()) {
        if (location.WorkStationPath.isEmpty()) {
            dialogs().message(
                QStringLiteral("Zip and email is not supported with server based databases unless you specify the "
                               "workstation path\nby right clicking the location from the Edit Location menu.\nThe "
                               "alternative is to make a backup file, and then manually zip and email it to ")
                    + options.supportAddress
                    + QStringLiteral("\nalong with a description of the problems you are experiencing."),
                Icon::Warning);
            return false;
        }
        if (!QFileInfo::exists(location.WorkStationPath))
            throw EPYCException(QStringLiteral("The specified workstation path is not a valid path. Please use Edit "
                                               "Location\nand right click the location to specify the workstation "
                                               "path."));
    }

    // Whatever happens next (the message sent or cancelled, a step failing
    // or cut short), the backup files this command wrote are taken away: they
    // go out zipped. The full backup's zip, once made, is the backup on record.
    // (A backup that raised has taken its half-written file away itself.)
    const QDateTime started = QDateTime::currentDateTime();
    BackupDatabaseResult full, sent;
    struct RemoveWrittenBackups
    {
        const BackupRestoreIB &work;
        const BackupDatabaseResult &full, &sent;
        const QDateTime &started;
        ~RemoveWrittenBackups()
        {
            if (sent.backupName != full.backupName)
                removeWrittenBackup(work, sent.backupName, started);
            removeWrittenBackup(work, full.backupName, started);
            if (full.succeeded && QFileInfo(full.zipName).isFile())
                LastBackup() = {true, full.zipName};
        }
    } removeAtEnd{work, full, sent, started};

    // The full backup comes first; photos are only ever removed from a copy
    // made from it. Each backup is named before it runs, so that one whose
    // zip raised is taken away too.
    full.backupName = BackupFileFor(location, environment, false);
    full = BackupDatabaseAutomatic(location, environment, false, false, progress);
    if (!full.succeeded)
        return false;
    // What does not stop the package (a zip left outside the backup folder,
    // the system information not written) is raised once it was handed on.
    HeldFailure held;
    held.holdRefusal(full.zipNotMoved);
    if (options.removePhotos) {
        sent.backupName = BackupFileFor(location, environment, true);
        sent = photoFreeBackup(location, environment, full.backupName, progress);
        held.holdRefusal(sent.zipNotMoved);
        if (!sent.succeeded) {
            held.raise();
            return false;
        }
    } else {
        sent = full;
    }

    SupportPackage package;
    package.zipName = sent.zipName;
    const QString folder = environment.dataFolder.isEmpty() ? settings::userDataFolder() : environment.dataFolder;
    package.infoFile = JoinPath(folder, QStringLiteral("Info.txt"));
    const QString report = BuildSystemInfoReport(GatherSystemInfo(location, environment));
    // The package goes without the system information when it cannot be
    // written anywhere; that failure is raised once the package is handed on.
    if (!WriteSystemInfoFile(package.infoFile, report)) {
        // The data folder refused it: then beside the zip.
        const QString besideZip = JoinPath(FolderOf(package.zipName), QStringLiteral("Info.txt"));
        if (WriteSystemInfoFile(besideZip, report))
            package.infoFile = besideZip;
        else
            held.hold(std::make_exception_ptr(
                NamedFailure(QStringLiteral("writing the system information"),
                             QStringLiteral("Cannot write %1.").arg(QDir::toNativeSeparators(package.infoFile)))));
    }
    if (location.LocationType.size() >= 2 && location.LocationType.at(1) == QLatin1Char('I')) {
        try {
            db::Connection conn;
            conn.open(maintenance::BeforeTidyConnectionParams({work.connectString(location.Location), environment.adminUser,
                                                               environment.adminPassword, {},
                                                               environment.connectTimeoutSeconds}));
            const QString name =
                db::scalar(conn, QStringLiteral("Select Registration_name from IdCtrl")).toString().trimmed();
            package.subject = name + QStringLiteral(" - ") + environment.applicationTitle + QStringLiteral(" Data");
            package.senderAddress = UploaderProfileSenderAddress(conn);
        } catch (const db::DbError &) {
            // The subject and the sender stay for the user to write.
        }
    }
    if (package.senderAddress.isEmpty())
        package.senderAddress = MachineSenderAddress();
    if (packageOut)
        *packageOut = package;
    if (editor)
        editor(package);
    held.raise();
    return true;
}

} // namespace pennant::maintenance
