#include "maintenance/BackupRestore.h"
#include "maintenance/BackupSource.h"

#include "maintenance/SchemaMaintenance.h"
#include "maintenance/WorkstationSettings.h"
#include "maintenance/ZipBackup.h"
#include "maintenance/ZipFormWork.h"
#include "platform/archive/Zip.h"
#include "platform/db/Connection.h"
#include "platform/db/DbError.h"
#include "platform/db/Query.h"
#include "platform/db/Statements.h"
#include "platform/db/Services.h"
#include "platform/db/Transaction.h"
#include "platform/settings/SettingsStore.h"
#include "platform/dialogs/Dialogs.h"
#include "core/EPYCException.h"
#include "core/ErrorBox.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QHostInfo>
#include <QNetworkInterface>
#include <QRandomGenerator>
#include <QStorageInfo>
#include <QRegularExpression>

#include <filesystem>
#include <system_error>

#ifndef _WIN32
#include <fcntl.h>
#include <unistd.h>
#endif

namespace pennant::maintenance {

using ui::Icon;
using ui::dialogs;

namespace {

const QString kPartialSuffix = QStringLiteral(".partial");

// A failure inside a run that ends it with the error box.
struct RunFailure
{
    QString message;
};

// What a failure of the backup and of the restore is named in the error box.
const QString BackupPlace = QStringLiteral("backing up the database");
const QString RestorePlace = QStringLiteral("restoring database");

QString normalFolder(const QString &folder)
{
    QString f = folder;
    f.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (!f.isEmpty() && !f.endsWith(QLatin1Char('/')))
        f += QLatin1Char('/');
    return f.toUpper();
}

} // namespace

QString PartialFileName(const QString &path)
{
    QString base = FileNameOf(path);
    const int dot = int(base.lastIndexOf(QLatin1Char('.')));
    if (dot > 0)
        base.truncate(dot);
    return base + QLatin1Char('.')
           + QStringLiteral("%1").arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0'))
           + kPartialSuffix;
}

namespace {

// Removes what runs that were killed left beside Path: partial files of the
// same name not touched for an hour (a running backup keeps writing its own).
void removeStalePartials(const QString &path)
{
    const QString folder = FolderOf(path);
    if (folder.isEmpty())
        return;
    QString base = FileNameOf(path);
    const int dot = int(base.lastIndexOf(QLatin1Char('.')));
    if (dot > 0)
        base.truncate(dot);
    QDir dir(folder);
    const QDateTime limit = QDateTime::currentDateTime().addSecs(-3600);
    const QFileInfoList found =
        dir.entryInfoList({base + QStringLiteral(".????????") + kPartialSuffix}, QDir::Files | QDir::Hidden);
    for (const QFileInfo &fi : found)
        if (fi.lastModified() < limit)
            QFile::remove(fi.absoluteFilePath());
}

// Flushes a file's data to the disk, so that a rename that follows never
// names a file whose data is still only in memory.
void flushToDisk(const QString &path)
{
#ifndef _WIN32
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
#else
    QFile f(path);
    if (f.open(QIODevice::ReadWrite))
        f.flush();
#endif
}

std::filesystem::path fsPath(const QString &path)
{
#ifdef _WIN32
    return std::filesystem::path(path.toStdWString());
#else
    return std::filesystem::path(QFile::encodeName(path).toStdString());
#endif
}

// Puts From in the place of To in one step (To may exist).
bool replaceFile(const QString &from, const QString &to, QString *why)
{
    std::error_code ec;
    std::filesystem::rename(fsPath(from), fsPath(to), ec);
    if (ec) {
        if (why)
            *why = QStringLiteral("Cannot rename %1 to %2: %3")
                       .arg(QDir::toNativeSeparators(from), QDir::toNativeSeparators(to),
                            QString::fromLocal8Bit(ec.message().c_str()));
        return false;
    }
    return true;
}

// Copies From to To through a partial file, so that To is either the whole
// copy or not there.
bool copyFileWhole(const QString &from, const QString &to)
{
    const QString partial = JoinPath(FolderOf(to), PartialFileName(to));
    QFile::remove(partial);
    if (!QFile::copy(from, partial)) {
        QFile::remove(partial);
        return false;
    }
    flushToDisk(partial);
    if (!replaceFile(partial, to, nullptr)) {
        QFile::remove(partial);
        return false;
    }
    return true;
}

void clearReadOnly(const QString &path)
{
    QFileInfo fi(path);
    if (fi.exists() && !fi.isWritable())
        QFile::setPermissions(path, QFile::permissions(path) | QFileDevice::WriteOwner);
}

// The engine's last verbose lines of a backup and of a restore that ran to
// their end. A restore of a cut-off backup can end without an error from the
// services manager (the engine then asks on its console for a next volume),
// so only this line tells a whole restore from half of one.
const QLatin1String kBackupFinished("closing file, committing, and finishing");
const QLatin1String kRestoreFinished("finishing, closing, and going home");

// The engine's and the system's words for a disk that is full.
bool isDiskFull(const QString &text)
{
    for (const QLatin1String words : {QLatin1String("disk space"), QLatin1String("no space left"),
                                      QLatin1String("disk full"), QLatin1String("disk is full")})
        if (text.contains(words, Qt::CaseInsensitive))
            return true;
    return false;
}

QString megabytes(qint64 bytes)
{
    return QString::number(double(qMax<qint64>(bytes, 0)) / (1024.0 * 1024.0), 'f', 1);
}

// What keeps a file from being written in a folder (as this computer sees it).
struct FolderProblem
{
    enum class Kind { None, Missing, ReadOnly, NoRoom } kind = Kind::None;
    qint64 bytesFree = -1; // the disk's free room; -1 when unknown
};

// The free room of Folder's disk; -1 when unknown.
qint64 freeBytes(const QString &folder)
{
    const QStorageInfo disk(folder);
    return disk.isValid() ? disk.bytesAvailable() : -1;
}

// Looks at Folder for a file of about Needed bytes (0: of any size): a
// folder that is not there, one this program may not write in (a read-only
// disk, or no right to write), or a disk with less room than Needed (or none).
FolderProblem folderProblem(const QString &folder, qint64 needed)
{
    FolderProblem problem;
    if (folder.isEmpty())
        return problem;
    if (!QFileInfo(folder).isDir()) {
        problem.kind = FolderProblem::Kind::Missing;
        return problem;
    }
    const QStorageInfo disk(folder);
    if (disk.isValid()) {
        problem.bytesFree = disk.bytesAvailable();
        if (disk.isReadOnly()) {
            problem.kind = FolderProblem::Kind::ReadOnly;
            return problem;
        }
        if (problem.bytesFree < qMax<qint64>(needed, 1)) {
            problem.kind = FolderProblem::Kind::NoRoom;
            return problem;
        }
    }
    // Rights are the system's to judge: a file is made and taken away again.
    QFile probe(JoinPath(folder, PartialFileName(QStringLiteral("write-check"))));
    if (!probe.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
        problem.kind = FolderProblem::Kind::ReadOnly;
        return problem;
    }
    probe.close();
    probe.remove();
    return problem;
}

// The sentence that says a folder's problem, naming it and What could not go
// there ("the backup file pennant.fbk"); empty for none.
QString folderProblemText(const FolderProblem &problem, const QString &folder, const QString &what)
{
    const QString shown = QDir::toNativeSeparators(folder);
    switch (problem.kind) {
    case FolderProblem::Kind::None:
        return {};
    case FolderProblem::Kind::Missing:
        return QStringLiteral("The folder %1 does not exist, so %2 cannot be written there.").arg(shown, what);
    case FolderProblem::Kind::ReadOnly:
        return QStringLiteral("The folder %1 is read-only for this program, so %2 cannot be written there.")
            .arg(shown, what);
    case FolderProblem::Kind::NoRoom:
        break;
    }
    QString text = QStringLiteral("There is not enough free disk space in the folder %1 for %2.").arg(shown, what);
    if (problem.bytesFree >= 0)
        text += QStringLiteral(" Its disk has %1 MB free.").arg(megabytes(problem.bytesFree));
    return text;
}

// A backup of a database whose path is 256 bytes or more, which the engine's
// restore cannot read as the engine wrote it: a copy that it can (see
// MendBackupHeader), in Folder under a temporary name; empty when Backup
// needs none. A copy that cannot be written is refused, naming the folder
// and why.
QString mendedCopy(const QString &backup, const QString &folder)
{
    const QString mended = JoinPath(folder, PartialFileName(backup));
    switch (MendBackupHeader(backup, mended)) {
    case HeaderMend::NotNeeded:
        return {};
    case HeaderMend::Mended:
        return mended;
    case HeaderMend::Failed:
        break;
    }
    throw EPYCException(
        (QStringLiteral("The backup file %1 names a database path longer than 255 bytes, and its copy that the "
                        "database engine can read could not be written. ")
             .arg(QDir::toNativeSeparators(backup))
         + folderProblemText(folderProblem(folder, QFileInfo(backup).size()), folder, QStringLiteral("the copy")))
            .trimmed());
}

// The room a restore takes beside the database (as this computer sees it):
// the pre-restore copy (as large as the database) and the restored database,
// taken to be as large as the database it replaces or as its backup,
// whichever is more (the engine's own lines on a full disk name only its
// temporary file, and an engine that runs out of room may end its process).
struct RestoreRoom
{
    QString folder;
    qint64 copy = 0;
    qint64 restored = 0;
    FolderProblem problem;

    // The refusal in words; empty when there is room.
    QString refusal() const
    {
        if (problem.kind == FolderProblem::Kind::None)
            return {};
        const QString restoredText =
            QStringLiteral("the restored database (about %1 MB)").arg(megabytes(restored));
        const QString what = copy > 0 ? QStringLiteral("the copy of the database that is made before a restore "
                                                       "(about %1 MB) and %2")
                                            .arg(megabytes(copy), restoredText)
                                      : restoredText;
        return QStringLiteral("The database was not restored. ") + folderProblemText(problem, folder, what)
               + (problem.kind == FolderProblem::Kind::NoRoom
                      ? QStringLiteral(" Please make room there and restore again.")
                      : QString());
    }
};

RestoreRoom roomForRestore(const QString &localDatabase, qint64 backupSize)
{
    RestoreRoom room;
    room.folder = FolderOf(localDatabase);
    room.copy = QFileInfo::exists(localDatabase) ? QFileInfo(localDatabase).size() : 0;
    room.restored = qMax(room.copy, backupSize);
    room.problem = folderProblem(room.folder, room.copy + room.restored);
    return room;
}

// Whether a restore that failed with Message ran out of room in Folder: the
// engine or the system says so, or the disk is all but full (an engine that
// ends half-way says nothing).
bool ranOutOfRoom(const QString &message, const QString &folder)
{
    constexpr qint64 allButFull = 1024 * 1024;
    if (isDiskFull(message))
        return true;
    const qint64 free = freeBytes(folder);
    return free >= 0 && free < allButFull;
}

bool reportsEnd(const db::ServiceResult &result, QLatin1String marker)
{
    for (const QString &line : result.lines)
        if (line.contains(marker, Qt::CaseInsensitive))
            return true;
    return false;
}

} // namespace

BackupEnvironment LoadBackupEnvironment()
{
    BackupEnvironment env;
    env.backupFolder = ReadSetting(QStringLiteral("Backup Folder"), QString(), QStringLiteral("S"), true, ProductKey)
                           .toString();
    env.showValidationSettings =
        ReadSetting(QStringLiteral("Show Validation Settings"), false, QStringLiteral("B"), true, ProductKey).toBool();
    env.restorePageSize = RestorePageSize();
    return env;
}

LastBackupState &LastBackup()
{
    static LastBackupState state;
    return state;
}

static int lastSeparator(const QString &path)
{
    return int(qMax(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\'))));
}

QString FolderOf(const QString &path)
{
    const int i = lastSeparator(path);
    return i < 0 ? QString() : path.left(i + 1);
}

QString FileNameOf(const QString &path)
{
    return path.mid(lastSeparator(path) + 1);
}

QString WithExtension(const QString &path, const QString &extension)
{
    const QString name = FileNameOf(path);
    const int dot = int(name.lastIndexOf(QLatin1Char('.')));
    if (dot <= 0)
        return path + extension;
    return FolderOf(path) + name.left(dot) + extension;
}

QString JoinPath(const QString &folder, const QString &name)
{
    if (folder.isEmpty())
        return name;
    if (folder.endsWith(QLatin1Char('/')) || folder.endsWith(QLatin1Char('\\')))
        return folder + name;
    const QChar sep = folder.contains(QLatin1Char('\\')) && !folder.contains(QLatin1Char('/')) ? QLatin1Char('\\')
                                                                                             : QLatin1Char('/');
    return folder + sep + name;
}

bool IsThisComputer(const QString &server)
{
    const QString host = server.section(QLatin1Char('/'), 0, 0).trimmed();
    if (host.isEmpty())
        return false;
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0 || host == QLatin1String("127.0.0.1")
        || host == QLatin1String("::1"))
        return true;
    const QString name = QHostInfo::localHostName();
    if (!name.isEmpty()
        && (host.compare(name, Qt::CaseInsensitive) == 0
            || host.compare(name.section(QLatin1Char('.'), 0, 0), Qt::CaseInsensitive) == 0))
        return true;
    const QHostAddress address(host);
    if (!address.isNull()) {
        const QList<QHostAddress> own = QNetworkInterface::allAddresses();
        for (const QHostAddress &a : own)
            if (a.isEqual(address))
                return true;
    }
    return false;
}

// --------------------------------------------------------------------------------------------

BackupRestoreIB::BackupRestoreIB(BackupLocation location, BackupEnvironment environment, BackupProgress *progress)
    : m_location(std::move(location)), m_env(std::move(environment)), m_progress(progress)
{
}

BackupRestoreIB::~BackupRestoreIB()
{
    removeExtractedBackup();
}

void BackupRestoreIB::removeExtractedBackup()
{
    if (!m_extractedHere.isEmpty())
        QFile::remove(m_extractedHere);
    m_extractedAs.clear();
    m_extractedHere.clear();
}

QString BackupRestoreIB::serviceServer() const
{
    return m_location.isServer() ? m_location.Server.trimmed() : QString();
}

QString BackupRestoreIB::connectString(const QString &databaseName) const
{
    const QString server = serviceServer();
    return server.isEmpty() ? databaseName : server + QLatin1Char(':') + databaseName;
}

bool BackupRestoreIB::serverIsThisComputer() const
{
    const QString server = serviceServer();
    if (server.isEmpty())
        return false;
    return m_env.isLocalHost ? m_env.isLocalHost(server) : IsThisComputer(server);
}

QString BackupRestoreIB::databaseFile() const
{
    return m_env.databaseFile.isEmpty() ? m_location.Location : m_env.databaseFile;
}

QString BackupRestoreIB::localView(const QString &serverPath) const
{
    if (serviceServer().isEmpty() || serverIsThisComputer())
        return serverPath;
    const QString station = m_location.WorkStationPath;
    if (station.isEmpty())
        return {};
    const QString w = FolderOf(station);
    if (w.isEmpty() || !QDir(w).exists())
        return {};
    if (serverPath.compare(m_location.Location, Qt::CaseInsensitive) == 0)
        return station;
    if (normalFolder(FolderOf(serverPath)) == normalFolder(FolderOf(m_location.Location)))
        return JoinPath(w, FileNameOf(serverPath));
    return {};
}

bool BackupRestoreIB::isMapped(const QString &path) const
{
    return m_env.isMappedNetworkDrive && m_env.isMappedNetworkDrive(path);
}

bool BackupRestoreIB::databaseInUse(const QString &databaseName, QString *why) const
{
    const QString local = localView(databaseName);
    if (!local.isEmpty() && !QFileInfo::exists(local))
        return false;
    db::Connection conn;
    try {
        conn.open(BeforeTidyConnectionParams(
            {connectString(databaseName), m_env.adminUser, m_env.adminPassword, {}, m_env.connectTimeoutSeconds}));
    } catch (const db::DbError &e) {
        // Another engine (a server, or another program with the embedded
        // engine) holds the file open.
        const QString text = e.message();
        if (text.contains(QLatin1String("already opened"), Qt::CaseInsensitive)
            || text.contains(QLatin1String("during \"lock\""), Qt::CaseInsensitive)) {
            if (why)
                *why = QStringLiteral("The database is open in another program.");
            return true;
        }
        return false; // missing or damaged: nobody can be working in it
    }
    try {
        const qint64 others = db::scalar(conn, QStringLiteral("select count(*) from mon$attachments "
                                                              "where mon$attachment_id <> current_connection and "
                                                              "mon$system_flag = 0"))
                                  .toLongLong();
        if (others > 0) {
            if (why)
                *why = QStringLiteral("The database has %1 other connection(s).").arg(others);
            return true;
        }
    } catch (const db::DbError &) {
        return false;
    }
    return false;
}

QString BackupRestoreIB::readFirstSyncCode(const QString &databaseName) const
{
    const QString local = localView(databaseName);
    if (!local.isEmpty() && !QFileInfo::exists(local))
        return {};
    try {
        db::Connection conn;
        conn.open(BeforeTidyConnectionParams(
            {connectString(databaseName), m_env.adminUser, m_env.adminPassword, {}, m_env.connectTimeoutSeconds}));
        return db::scalar(conn, QStringLiteral("Select FirstSyncCode from IDCtrl")).toString().trimmed();
    } catch (const db::DbError &) {
        return {};
    }
}

// --------------------------------------------------------------------------------------------
// Backup

bool BackupRestoreIB::backupToFile(const QString &databaseName, const QString &backupFile)
{
    const QString localBackup = localView(backupFile);
    QString target = backupFile;
    QString localPartial;
    if (!localBackup.isEmpty()) {
        removeStalePartials(localBackup);
        const QString name = PartialFileName(backupFile);
        target = JoinPath(FolderOf(backupFile), name);
        localPartial = JoinPath(FolderOf(localBackup), name);
    }
    struct RemovePartial
    {
        QString *path;
        ~RemovePartial()
        {
            if (!path->isEmpty())
                QFile::remove(*path);
        }
    } removeAtEnd{&localPartial};

    db::BackupOptions options;
    options.ignoreLimbo = true;
    options.noGarbageCollect = true;
    options.verbose = true;
    db::Services services({serviceServer(), m_env.adminUser, m_env.adminPassword, m_env.connectTimeoutSeconds});
    // Without a partial file nothing could take a half backup away: then it runs to its end.
    db::ServiceResult result;
    try {
        result = services.backup(databaseName, target, options, [&](const QString &line) {
            log(line);
            return localPartial.isEmpty() || !progressCancelled(m_progress);
        });
    } catch (const db::DbError &e) {
        // The engine names its temporary file and neither the folder nor why
        // it could not write there: the refusal says both in plain words.
        const QString folder = FolderOf(localBackup.isEmpty() ? backupFile : localBackup);
        FolderProblem problem;
        if (isDiskFull(e.message()))
            problem = {FolderProblem::Kind::NoRoom,
                       localBackup.isEmpty() ? -1 : folderProblem(folder, 0).bytesFree};
        else if (!localBackup.isEmpty())
            problem = folderProblem(folder, 0);
        if (problem.kind == FolderProblem::Kind::None)
            throw;
        QString text = QStringLiteral("The backup was not made. ")
                       + folderProblemText(problem, folder, QStringLiteral("the backup file %1").arg(FileNameOf(backupFile)));
        text += problem.kind == FolderProblem::Kind::NoRoom
                    ? QStringLiteral(" Please make room there or choose a backup folder on another disk.")
                    : QStringLiteral(" Please choose a backup folder that this program can write in.");
        throw EPYCException(text);
    }
    if (result.cancelled) {
        log(QStringLiteral("Backup cancelled"));
        return false;
    }
    if (!reportsEnd(result, kBackupFinished))
        throw db::DbError(QStringLiteral("The backup of %1 did not run to its end.").arg(databaseName));
    if (!localPartial.isEmpty()) {
        const QFileInfo made(localPartial);
        if (!made.isFile() || made.size() == 0)
            throw db::DbError(QStringLiteral("The backup file %1 was not written.").arg(target));
        // Written so that the engine's restore can read it, whatever the database's path.
        if (const QString mended = mendedCopy(localPartial, FolderOf(localPartial)); !mended.isEmpty()) {
            QFile::remove(localPartial);
            localPartial = mended;
        }
        flushToDisk(localPartial);
        QString why;
        if (!replaceFile(localPartial, localBackup, &why))
            throw db::DbError(why);
        localPartial.clear();
    }
    return true;
}

bool BackupRestoreIB::runBackup(const QString &databaseName, const QString &backupFile, QString &zipFile,
                                bool showMessage, const QString &targetFolder)
{
    const QString w = (!m_location.Server.isEmpty() && !m_location.WorkStationPath.isEmpty())
                          ? FolderOf(m_location.WorkStationPath)
                          : QString();
    const bool wExists = !w.isEmpty() && QDir(w).exists();
    const QString server = serviceServer();
    m_zipNotMoved.clear();
    bool ok = false;
    try {
        if (progressCancelled(m_progress) || !backupToFile(databaseName, backupFile))
            throw RunFailure{};
        log(QStringLiteral("Backup Completed"));
        LastBackup().succeeded = true;
        LastBackup().fileName = backupFile;

        QString completion;
        QString shownBackup = backupFile;
        if (!m_location.isServer() || serverIsThisComputer() || wExists) {
            log(QString());
            log(QStringLiteral("Now zipping backup file."));
            if (!server.isEmpty() && wExists)
                shownBackup = JoinPath(w, FileNameOf(backupFile));
            if (zipFile.isEmpty())
                zipFile = WithExtension(shownBackup, QStringLiteral(".zip"));
            if (ZipFile(zipFile, shownBackup, true, m_env.applicationTitle, m_progress)) {
                const QString target = targetFolder.isEmpty() ? FolderOf(zipFile) : targetFolder;
                if (normalFolder(FolderOf(zipFile)) != normalFolder(target)) {
                    const QString moved = JoinPath(target, FileNameOf(zipFile));
                    if (copyFileWhole(zipFile, moved)) {
                        QFile::remove(zipFile);
                        completion = QLatin1Char(' ')
                                     + QStringLiteral("and a zipped version has been saved as %1").arg(moved);
                        zipFile = moved;
                    } else {
                        // The backup itself is made: the window says where its zip is.
                        m_zipNotMoved = QStringLiteral("There was an error in copying the zipped backup file to the "
                                                       "backup folder %1 ,however a backup file is located at %2")
                                            .arg(targetFolder, zipFile);
                        const QString why = folderProblemText(
                            folderProblem(target, QFileInfo(zipFile).size()), target,
                            QStringLiteral("the zip file %1").arg(FileNameOf(zipFile)));
                        if (!why.isEmpty())
                            m_zipNotMoved += QStringLiteral(". ") + why;
                    }
                } else {
                    completion = QLatin1Char(' ') + QStringLiteral("and a zipped version has been saved as")
                                 + QLatin1Char(' ') + JoinPath(target, FileNameOf(zipFile));
                }
                LastBackup().fileName = backupFile;
            }
        }
        if (showMessage && LastBackup().succeeded)
            dialogs().message(QStringLiteral("Backup of database %1 has been completed to backup file %2")
                                  .arg(databaseName, shownBackup + completion));
        // A zip that could not be written leaves the backup unrecorded.
        ok = LastBackup().succeeded;
    } catch (const RunFailure &f) {
        if (f.message.isEmpty())
            return false; // cancelled
        throw NamedFailure(BackupPlace, f.message);
    } catch (const NamedFailure &) {
        throw;
    } catch (const EPYCException &) {
        throw; // a refusal in its own words (no room for the backup, a zip not made)
    } catch (const std::exception &e) {
        throw NamedFailure(BackupPlace, FailureMessage(e));
    }
    return ok;
}

bool BackupRestoreIB::backupButton(const QString &databaseName, const QString &backupFile)
{
    if (isMapped(backupFile))
        throw EPYCException(QStringLiteral("A file may not be backed up to a network location, please select a local "
                                           "drive before attempting to backup."));
    QString folder = m_env.backupFolder;
    if (folder.isEmpty())
        folder = FolderOf(databaseFile());
    QString zipFile = MakeBackupZipName(folder, m_location.Description, m_env.clientId);
    if (m_location.ConnectionType == 1 && !m_location.Server.isEmpty() && !m_location.WorkStationPath.isEmpty()) {
        const QString w = FolderOf(m_location.WorkStationPath);
        if (!w.isEmpty() && QDir(w).exists())
            zipFile = JoinPath(w, FileNameOf(zipFile));
    }
    return runBackup(databaseName, backupFile, zipFile, true, folder);
}

// --------------------------------------------------------------------------------------------
// Restore

bool BackupRestoreIB::restoreToNewFile(const QString &backupFile, const QString &target)
{
    db::RestoreOptions options;
    options.replace = false;
    options.useAllSpace = true;
    options.pageSize = m_env.restorePageSize;
    options.verbose = true;
    db::Services services({serviceServer(), m_env.adminUser, m_env.adminPassword, m_env.connectTimeoutSeconds});
    const auto removeTarget = [&] {
        if (const QString local = localView(target); !local.isEmpty())
            QFile::remove(local);
    };
    db::ServiceResult r;
    try {
        r = services.restore(backupFile, target, options, [this](const QString &line) {
            log(line);
            return !progressCancelled(m_progress);
        });
    } catch (const db::DbError &) {
        removeTarget();
        throw;
    }
    if (r.cancelled || !reportsEnd(r, kRestoreFinished)) {
        removeTarget();
        if (!r.cancelled)
            throw db::DbError(QStringLiteral("The restore of %1 did not run to its end; the backup file may be "
                                             "incomplete.")
                                  .arg(backupFile));
    }
    return !r.cancelled;
}

bool BackupRestoreIB::confirmBackupSource(const QString &databaseName, const QString &backupFile,
                                          const QString &shownAs) const
{
    // A database that is not there yet has no data of its own to lose.
    if (const QString target = localView(databaseName); !target.isEmpty() && !QFileInfo::exists(target))
        return true;
    const QString here = QFileInfo::exists(backupFile) ? backupFile : localView(backupFile);
    const QString source = BackupSourceDatabase(here);
    if (source.isEmpty())
        return dialogs().confirm(
            QStringLiteral("The backup file %1 does not say which database it was made from, so it cannot be "
                           "checked that it is a backup of the database %2 that it would replace. Restoring it "
                           "gives %2 the backup's data. Do you wish to proceed?")
                .arg(shownAs, databaseName),
            Icon::Warning);
    if (SameDatabaseFile(source, databaseName))
        return true;
    return dialogs().confirm(QStringLiteral("The backup file %1 was made from the database %2, not from the database "
                                            "%3 that it would replace. Restoring it gives %3 the data of %2. Do you "
                                            "wish to proceed?")
                                 .arg(shownAs, source, databaseName),
                             Icon::Warning);
}

bool BackupRestoreIB::restore(const QString &databaseName, const QString &backupFile, bool keepFirstSyncCode)
{
    RestoreSucceeded = false;
    m_closeRequested = false;
    if (!m_location.isServer() && isMapped(backupFile))
        throw EPYCException(QStringLiteral("A file may not be restored from a network location, please move the file "
                                           "to a local drive before attempting to restore."));
    // A zipped backup (the one on record after Zip and Email): its backup file first.
    if (backupFile.endsWith(QLatin1String(".zip"), Qt::CaseInsensitive) && QFileInfo(backupFile).isFile()) {
        const QString extracted = backupFileFromZip(backupFile);
        // The zip keeps the backup: what was taken out of it for this restore
        // goes again whatever the restore's outcome.
        struct RemoveExtracted
        {
            BackupRestoreIB &work;
            ~RemoveExtracted() { work.removeExtractedBackup(); }
        } removeAtEnd{*this};
        // The questions and messages name the zip that was chosen.
        return restoreFile(databaseName, extracted, keepFirstSyncCode, backupFile);
    }
    return restoreFile(databaseName, backupFile, keepFirstSyncCode, backupFile);
}

bool BackupRestoreIB::restoreFile(const QString &databaseName, const QString &backupFile, bool keepFirstSyncCode,
                                  const QString &shownAs)
{
    const QString firstSyncCode = readFirstSyncCode(databaseName);

    QString local = localView(databaseName);
    if (!QFileInfo::exists(backupFile)) {
        const bool remote = m_location.ConnectionType == 1 && !m_location.Server.isEmpty() && !serverIsThisComputer();
        if (!remote)
            throw EPYCException(QStringLiteral("The specified backup file cannot be found, please select a "
                                               "different backup file to restore."));
        const QString station = m_location.WorkStationPath;
        if (station.isEmpty() || FolderOf(station).isEmpty() || !QDir(FolderOf(station)).exists()) {
            dialogs().message(QStringLiteral("You are restoring from a workstation, however the workstation path has "
                                             "not been correctly specified. Please right click on the data location in "
                                             "Edit Details and enter the workstation path."),
                              Icon::Warning);
            m_closeRequested = true;
            return false;
        }
        if (local.isEmpty())
            local = station; // the server reads the backup itself
    }

    if (!Quiet && !confirmBackupSource(databaseName, backupFile, shownAs))
        return false;
    if (!Quiet && !firstSyncCode.isEmpty()
        && !dialogs().confirm(
            QStringLiteral("You are attempting to restore over a database that has been synchronised with the online "
                           "membership database. This may cause problems if the database being restored is not the "
                           "same database or has not been synchronised before Do you wish to proceed?"),
            Icon::Warning))
        return false;

    QString why;
    if (databaseInUse(databaseName, &why)) {
        log(why);
        throw NamedFailure(RestorePlace, QStringLiteral("The database %1 is in use. Please close every program that "
                                                        "works with it before restoring over it.")
                                             .arg(databaseName));
    }

    if (QFileInfo::exists(backupFile))
        clearReadOnly(backupFile);
    // The pre-restore copy made here, taken away again when the restore does
    // not replace the database (which then is its own copy).
    QString madeCopy;
    if (!local.isEmpty()) {
        // The copy and the restored database are both written beside the
        // database: without room for both nothing starts.
        const QString here = QFileInfo::exists(backupFile) ? backupFile : localView(backupFile);
        const RestoreRoom room = roomForRestore(local, here.isEmpty() ? 0 : QFileInfo(here).size());
        if (const QString refusal = room.refusal(); !refusal.isEmpty())
            throw EPYCException(refusal);
        const QString bak = WithExtension(local, QStringLiteral(".BAK"));
        QFile::remove(bak);
        if (QFileInfo::exists(local)) {
            log(QStringLiteral("Pre-restore copy"));
            log(QStringLiteral("Making a copy of the database at %1").arg(bak));
            if (copyFileWhole(local, bak)) {
                madeCopy = bak;
                log(QStringLiteral("Pre-restore copy completed"));
                log(QString());
            } else {
                // No room for the copy (or no right to write beside the
                // database): the restore, which writes its new database there
                // too, cannot go either. Nothing has changed yet.
                const qint64 size = QFileInfo(local).size();
                const FolderProblem problem = folderProblem(FolderOf(local), size);
                if (problem.kind != FolderProblem::Kind::None)
                    throw EPYCException(
                        QStringLiteral("The database was not restored. ")
                        + folderProblemText(problem, FolderOf(local),
                                            QStringLiteral("the copy of the database that is made before a restore "
                                                           "(about %1 MB)")
                                                .arg(megabytes(size)))
                        + (problem.kind == FolderProblem::Kind::NoRoom
                               ? QStringLiteral(" The restore needs that room beside the database too. Please make "
                                                "room there and restore again.")
                               : QString()));
                if (!dialogs().confirm(
                        QStringLiteral("An attempt to rename the current database file before restoring has failed. "
                                       "It is advised that you not proceed with the restore\nprocess because there "
                                       "will be no current database if the restore process fails. Do you wish to "
                                       "proceed anyway?"),
                        Icon::Warning))
                    return false;
            }
        }
    }

    // Into a partial file beside the database when this computer can rename
    // it; else (a server elsewhere that this computer cannot reach) straight
    // over the database, and then without cancelling half-way.
    const bool viaPartial = !local.isEmpty();
    QString serverTarget = databaseName;
    QString localPartial;
    if (viaPartial) {
        removeStalePartials(local);
        const QString name = PartialFileName(databaseName);
        serverTarget = JoinPath(FolderOf(databaseName), name);
        localPartial = JoinPath(FolderOf(local), name);
    }
    // A backup the engine made from a database path of 256 bytes or more,
    // which its restore cannot read as written: restored from a mended copy
    // beside the database, gone again afterwards.
    QString engineBackup = backupFile;
    struct RemoveMended
    {
        QString here;
        ~RemoveMended()
        {
            if (!here.isEmpty())
                QFile::remove(here);
        }
    } mended;
    if (viaPartial && QFileInfo::exists(backupFile)) {
        mended.here = mendedCopy(backupFile, FolderOf(local));
        if (!mended.here.isEmpty())
            engineBackup = JoinPath(FolderOf(databaseName), FileNameOf(mended.here));
    }
    bool failed = false;
    bool restoreEnded = false; // the engine's restore ran to its end
    QStringList engineLines;   // those of a restore that did not
    bool roomRanOut = false;
    QString failure;
    bool cancelled = false;
    const qint64 freeAtStart = viaPartial ? freeBytes(FolderOf(localPartial)) : -1;
    try {
        db::RestoreOptions options;
        options.replace = true;
        options.useAllSpace = true;
        options.pageSize = m_env.restorePageSize;
        options.verbose = true;
        db::Services services({serviceServer(), m_env.adminUser, m_env.adminPassword, m_env.connectTimeoutSeconds});
        const db::ServiceResult r = services.restore(engineBackup, serverTarget, options, [&](const QString &line) {
            log(line);
            return !viaPartial || !progressCancelled(m_progress);
        });
        cancelled = r.cancelled;
        if (!cancelled && !reportsEnd(r, kRestoreFinished)) {
            engineLines = r.lines;
            throw RunFailure{QStringLiteral("The restore of %1 did not run to its end; the backup file may be "
                                            "incomplete.")
                                 .arg(shownAs)};
        }
        restoreEnded = true;
        if (!cancelled && viaPartial) {
            if (!QFileInfo(localPartial).isFile())
                throw RunFailure{QStringLiteral("The restored database did not appear at %1.").arg(localPartial)};
            if (databaseInUse(databaseName, &why))
                throw RunFailure{QStringLiteral("The database %1 came into use during the restore and was not "
                                                "replaced. %2")
                                     .arg(databaseName, why)};
            QString renameWhy;
            if (!replaceFile(localPartial, local, &renameWhy))
                throw RunFailure{renameWhy};
            localPartial.clear();
        }
    } catch (const RunFailure &f) {
        failed = true;
        failure = f.message;
    } catch (const std::exception &e) {
        failed = true;
        failure = FailureMessage(e);
    }
    // A restore that filled the disk up is said in words, never in the
    // engine's lines that name its temporary file.
    if (failed && !restoreEnded && viaPartial
        && ranOutOfRoom(failure + QLatin1Char('\n') + engineLines.join(QLatin1Char('\n')), FolderOf(localPartial))) {
        log(failure);
        failure = QStringLiteral("The database was not restored. There was not enough free disk space in the folder "
                                 "%1 for the restored database")
                      .arg(QDir::toNativeSeparators(FolderOf(local)));
        failure += freeAtStart >= 0 ? QStringLiteral(": its disk had %1 MB free when the restore began.")
                                          .arg(megabytes(freeAtStart))
                                    : QStringLiteral(".");
        failure += QStringLiteral(" Please make room there and restore again. The database has not been changed.");
        roomRanOut = true;
    }
    if (!localPartial.isEmpty())
        QFile::remove(localPartial);

    RestoreSucceeded = !failed && !cancelled;
    if (!RestoreSucceeded && !madeCopy.isEmpty() && viaPartial)
        QFile::remove(madeCopy);
    if (RestoreSucceeded && !m_extractedAs.isEmpty() && backupFile == m_extractedAs) {
        // The backup taken out of a zip for this restore has served (the zip
        // keeps it); one chosen in the window is kept after a failed restore
        // to be tried again, until the window goes.
        removeExtractedBackup();
    }
    if (RestoreSucceeded) {
        log(QStringLiteral("Restore Completed"));
        if (!Quiet)
            dialogs().message(QStringLiteral("Restore of database %1 has been completed from backup file %2")
                                  .arg(databaseName, shownAs));
        if (keepFirstSyncCode) {
            NamingFailures(QStringLiteral("keeping the first sync code"), [&] {
                db::Connection conn;
                conn.open({connectString(databaseName), m_env.adminUser, m_env.adminPassword, {},
                           m_env.connectTimeoutSeconds});
                db::inAction(conn, [&](db::Transaction &tr) {
                    db::Query q(tr, QStringLiteral("Update IDCtrl Set FirstSyncCode=:FS"));
                    q.setParam(QStringLiteral("FS"), firstSyncCode);
                    q.execute();
                });
            });
        }
    } else if (cancelled) {
        log(QStringLiteral("Restore cancelled; the database has not been changed."));
    } else if (viaPartial) {
        log(QStringLiteral("The database has not been changed."));
    }
    // Raised once the partial file is gone and the log says what is left.
    if (roomRanOut)
        throw EPYCException(failure);
    if (failed)
        throw NamedFailure(RestorePlace, failure);
    return RestoreSucceeded;
}

// --------------------------------------------------------------------------------------------
// Validation

ValidationFindings ReadValidationOutput(const QStringList &lines)
{
    static const QRegularExpression count(QStringLiteral("^Number of (.+) (errors|warnings)\\s*:\\s*(\\d+)$"),
                                          QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression heading(QStringLiteral("^Summary of validation errors$"),
                                            QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression found(QStringLiteral("\\b(\\d+)\\s+(errors?|warnings?)\\s+found\\b"),
                                          QRegularExpression::CaseInsensitiveOption);
    // A line that names a table or an index ("Relation 263 (UPGRADEERRORS)")
    // reports nothing by its name; a warning is no error.
    static const QRegularExpression named(QStringLiteral("^(Relation|Index)\\s+\\d+\\s+\\("),
                                          QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression warning(QStringLiteral("^Warning\\b"), QRegularExpression::CaseInsensitiveOption);
    ValidationFindings f;
    int summaryErrors = 0;
    for (const QString &raw : lines) {
        QString line = raw;
        line.replace(QLatin1Char('\t'), QLatin1Char(' '));
        line = line.simplified();
        if (line.isEmpty() || heading.match(line).hasMatch())
            continue;
        if (const QRegularExpressionMatch m = count.match(line); m.hasMatch()) {
            const int n = m.captured(3).toInt();
            if (m.captured(2).compare(QLatin1String("errors"), Qt::CaseInsensitive) == 0) {
                summaryErrors += n;
                if (n > 0)
                    f.errorLines << line;
            } else if (n > 0) {
                f.warnings += n;
                f.warningLines << line;
            }
            continue;
        }
        if (const QRegularExpressionMatch m = found.match(line); m.hasMatch()) {
            if (m.captured(2).startsWith(QLatin1String("error"), Qt::CaseInsensitive) && m.captured(1).toInt() > 0)
                f.errorLines << line;
            continue;
        }
        if (named.match(line).hasMatch() || warning.match(line).hasMatch())
            continue;
        if (line.contains(QLatin1String("error"), Qt::CaseInsensitive))
            f.errorLines << line;
    }
    f.errors = summaryErrors > 0 ? summaryErrors : int(f.errorLines.size());
    return f;
}

QString StepsWithoutValidationText(const ValidationFindings &findings)
{
    if (findings.validated)
        return {};
    QStringList done;
    if (findings.swept)
        done << QStringLiteral("The sweep has been completed.");
    if (findings.listedLimbo)
        done << QStringLiteral("The list of transactions in limbo has been asked for.");
    done << QStringLiteral("The database was not validated, so nothing has been checked; tick Validate DB to "
                           "check it.");
    return done.join(QLatin1Char(' '));
}

QString ValidationClosingText(const ValidationFindings &findings)
{
    if (!findings.validated && findings.healthy())
        return StepsWithoutValidationText(findings);
    if (findings.healthy()) {
        QString text = QStringLiteral("Validation seems to indicate that your database is healthy.");
        if (!findings.warningLines.isEmpty())
            text += QStringLiteral("\n\nNo errors were found. The database engine reported these warnings, which "
                                   "are not errors:\n")
                    + findings.warningLines.join(QLatin1Char('\n'));
        return text;
    }
    return QStringLiteral("There appears to have been errors in validating your database. Please try the compact "
                          "option (or backup followed by restore) to see if this is successful in removing the "
                          "problems. If this fails then please contact Kestrelby support for assistance.")
           + QStringLiteral("\n\nThe database engine reported:\n") + findings.errorLines.join(QLatin1Char('\n'));
}

qint64 BackupRestoreIB::lastAttachmentId(const QString &databaseName) const
{
    try {
        db::Connection conn;
        conn.open(BeforeTidyConnectionParams(
            {connectString(databaseName), m_env.adminUser, m_env.adminPassword, {}, m_env.connectTimeoutSeconds}));
        return db::scalar(conn, QStringLiteral("select current_connection from rdb$database")).toLongLong();
    } catch (const db::DbError &) {
        return -1; // the engine cannot open it: it holds no attachment of its own either
    }
}

void BackupRestoreIB::endAttachmentsLeftBy(const QString &databaseName, qint64 since) const
{
    if (since < 0)
        return;
    // The attachments the engine made for its own work since then: no
    // program's, which come through the network (a server's) or are none
    // (the embedded engine's file is this program's alone), nor the engine's
    // own system attachments.
    try {
        db::Connection conn;
        conn.open(BeforeTidyConnectionParams(
            {connectString(databaseName), m_env.adminUser, m_env.adminPassword, {}, m_env.connectTimeoutSeconds}));
        const qint64 ended = db::inAction(conn, [&](db::Transaction &tr) {
            db::Query q(tr, QStringLiteral("delete from mon$attachments where mon$attachment_id > :SINCE and "
                                           "mon$attachment_id <> current_connection and mon$system_flag = 0 and "
                                           "mon$remote_protocol is null"));
            q.setParam(QStringLiteral("SINCE"), since);
            return q.execute();
        });
        if (ended > 0)
            log(QStringLiteral("The database engine's validation left %1 connection(s) to the database; they have "
                               "been closed.")
                    .arg(ended));
    } catch (const db::DbError &e) {
        log(e.message());
    }
}

bool BackupRestoreIB::runValidation(const QString &databaseName, const ValidationChoices &choices)
{
    m_findings = {};
    m_validationCompleted = false;
    log(QStringLiteral("Validation is starting,please wait...."));
    db::ValidateOptions options;
    options.validate = choices.validateDb;
    options.full = choices.validateFull;
    options.mend = choices.mendDb;
    options.ignoreChecksum = choices.ignoreChecksum;
    options.checkOnly = choices.checkDb;
    options.killShadows = choices.killShadows;
    options.sweep = choices.sweepDb;
    options.listLimbo = choices.limboTransactions;
    // The engine's validation that fails on a page it cannot read (past the
    // file's end) leaves its own connection to the database open: that one
    // is closed again, so that the restore the failure calls for can run.
    const qint64 before = lastAttachmentId(databaseName);
    try {
        db::Services services({serviceServer(), m_env.adminUser, m_env.adminPassword, m_env.connectTimeoutSeconds});
        const db::ServiceResult r = services.validate(databaseName, options, [&](const QString &line) {
            log(line);
            return !progressCancelled(m_progress);
        });
        m_findings = ReadValidationOutput(r.lines);
        m_findings.validated = options.validates();
        m_findings.swept = options.sweep;
        m_findings.listedLimbo = options.listLimbo;
        if (r.cancelled) {
            log(QStringLiteral("Validation cancelled"));
            return false;
        }
    } catch (const db::DbError &e) {
        log(e.message());
        endAttachmentsLeftBy(databaseName, before);
        throw NamedFailure(QStringLiteral("validating the database"), e.message());
    }
    log(QStringLiteral("Validation is complete"));
    m_validationCompleted = true;
    // A sweep or the list of transactions in limbo alone checked nothing.
    if (m_findings.validated)
        m_lastVerifyDate = QDateTime::currentDateTime();
    return m_findings.healthy();
}

bool BackupRestoreIB::validateButton(const QString &databaseName, const ValidationChoices &choices)
{
    const bool healthy = runValidation(databaseName, choices);
    if (!m_validationCompleted)
        return false;
    dialogs().message(ValidationClosingText(m_findings), healthy ? Icon::Information : Icon::Warning);
    return healthy;
}

// --------------------------------------------------------------------------------------------
// Backup files inside a zip

QString BackupRestoreIB::backupFileFromZip(const QString &zipPath)
{
    QString folder;
    if (m_location.ConnectionType != 0) {
        folder = FolderOf(m_location.WorkStationPath);
        if (m_location.WorkStationPath.isEmpty())
            throw EPYCException(
                QStringLiteral("You cannot restore a zip file when the workstation path of the data is not defined"));
    } else {
        folder = FolderOf(databaseFile());
    }
    clearReadOnly(zipPath);
    const QString refusal =
        QStringLiteral("The zip file must contain a single backup file with the gbk or fbk extension.");
    archive::ZipReader zip;
    archive::ZipError error;
    if (!zip.open(zipPath, &error))
        throw NamedFailure(QStringLiteral("opening the zip file"), error.text());
    const QList<archive::ZipEntry> &entries = zip.entries();
    if (entries.size() != 1 || entries.first().isDirectory || entries.first().baseName.isEmpty())
        throw EPYCException(refusal);
    const QString name = entries.first().baseName;
    const QString suffix = QFileInfo(name).suffix().toLower();
    if (suffix != QLatin1String("gbk") && suffix != QLatin1String("fbk"))
        throw EPYCException(refusal);
    log(QStringLiteral("Extracting backup file from zip.."));
    // Under a new name of its own: a backup of the same name beside the
    // database (the newest one, say) is never overwritten.
    QString why;
    const QString extractedFile =
        folder.isEmpty() ? QString()
                         : ExtractToNewFile(zip, entries.first().index, folder, name, &why,
                                            [this](int percent) { progressPosition(m_progress, percent); });
    zip.close();
    progressPosition(m_progress, -1);
    if (extractedFile.isEmpty() || !QFileInfo::exists(extractedFile))
        throw EPYCException(QStringLiteral("The backup file has not been successfully extracted from the zip file.")
                            + (why.isEmpty() ? QString() : QLatin1Char('\n') + why));
    // The backup as the server sees it: beside the database.
    m_extractedHere = extractedFile;
    m_extractedAs = JoinPath(FolderOf(databaseFile()), FileNameOf(extractedFile));
    return m_extractedAs;
}

QString BackupRestoreIB::databaseFilter()
{
    return QStringLiteral("Firebird databases|*.gdb;*.fdb");
}

QString BackupRestoreIB::backupFilter(bool restoreMode)
{
    return restoreMode ? QStringLiteral("All Backup Files|*.gbk;*.fbk;*.zip|Firebird backup files|*.gbk;*.fbk|Zipped "
                                        "Backup files|*.zip")
                       : QStringLiteral("Firebird backup files|*.gbk;*.fbk");
}

bool BackupRestoreIB::isDevelopmentProgram(const QString &programPath)
{
    const QString path = QDir::fromNativeSeparators(
                             programPath.isEmpty() ? QCoreApplication::applicationFilePath() : programPath)
                             .toLower();
    return path.contains(QLatin1String("/build/bin/"));
}

} // namespace pennant::maintenance
