/*
 * Replaces and removes installed files as a group that can be undone, also after a crash when a
 * journal is kept. New content goes into hidden side files beside the targets; commit() backs up
 * the old files, writes the journal and only then renames the side files into place. The backups
 * stay until finish() drops them, or until rollback() or the destructor puts the old files back.
 * The journal holds the tag and the entries from which recoverLocked() rebuilds the file names and
 * completes or undoes the work of a process that died; a lock file keeps other processes out
 * meanwhile.
 */
#include "platform/archive/InstallTransaction.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLockFile>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSaveFile>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

#ifndef Q_OS_WIN
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#endif

namespace pennant::archive {

namespace {

// Both files lie in the installation folder itself. RecoverInterruptedInstall takes the presence
// of either as the sign that there is something to look at.
const QLatin1String kJournalName(".install-journal");
const QLatin1String kLockName(".install-journal.lock");

// QFile::encodeName gives the bytes Qt itself uses for a file name, so std::filesystem and QFile
// mean the same file.
std::filesystem::path nativePath(const QString &path)
{
#ifdef _WIN32
    return std::filesystem::path(path.toStdWString());
#else
    return std::filesystem::path(QFile::encodeName(path).toStdString());
#endif
}

// QFileInfo::exists() follows links and is false for one whose target is missing. The second test
// counts such a link as present, so it is backed up and removed like a file.
bool pathPresent(const QString &path)
{
    const QFileInfo fi(path);
    return fi.exists() || fi.isSymLink();
}

QString native(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

// The checks in stage() and commit() compare folders as text, so the form must be fixed: in a
// working folder /opt, "a/../b/" becomes "/opt/b". Symbolic links are not resolved.
QString cleanFolder(const QString &folder)
{
    return QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
}

// The tag marks the side files of one transaction. Its letters and length must keep matching
// tagPattern in recoverLocked(), or recovery would call the journal damaged.
QString newTag()
{
    static const char letters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    QString tag;
    // sizeof counts the closing zero of the string too: 37 - 1 = 36, so the index runs from 0 to
    // 35.
    for (int i = 0; i < 10; ++i)
        tag += QLatin1Char(letters[QRandomGenerator::global()->bounded(int(sizeof letters - 1))]);
    return tag;
}

// Beside `finalPath`: "." + its file name + "." + tag + "." + kind.
QString sideFile(const QString &finalPath, const QString &tag, const char *kind)
{
    // For example /opt/app/tool.bin with tag ab12cd34ef and kind "new" gives
    // /opt/app/.tool.bin.ab12cd34ef.new. Sharing the target's folder lets a plain rename put the
    // file in place.
    const QFileInfo fi(finalPath);
    return fi.absolutePath() + QLatin1String("/.") + fi.fileName() + QLatin1Char('.') + tag + QLatin1Char('.')
        + QLatin1String(kind);
}

// Pushes a file's content to the disk, so that a commit never makes a file visible whose content
// is still only in memory.
bool syncFile(const QString &path)
{
#ifndef Q_OS_WIN
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
#else
    // On Windows nothing is pushed and the result is true, so callers need no case of their own.
    Q_UNUSED(path);
    return true;
#endif
}

// Pushes a folder's entries (renames, new and removed names) to the disk.
void syncFolder(const QString &folder)
{
#ifndef Q_OS_WIN
    // Gives no result: a folder that cannot be opened is passed over and the caller goes on.
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
#else
    Q_UNUSED(folder);
#endif
}

// A backup that does not move the file: a second link to it, else a copy.
bool makeBackup(const QString &from, const QString &backup, QString *error)
{
    // The link shares its content with the installed file, so until finish() that file may only be
    // replaced by a rename or removed. Writing into it in place would change the backup as well.
    std::error_code ec;
    std::filesystem::create_hard_link(nativePath(from), nativePath(backup), ec);
    if (!ec)
        return true;
    std::error_code copyError;
    std::filesystem::copy_file(nativePath(from), nativePath(backup), copyError);
    // A copy is new content and has to reach the disk before it counts as a backup; a link has no
    // content of its own to push.
    if (!copyError && syncFile(backup))
        return true;
    // A copy that was cut short must not stay, since rollBack() would put it in place as the old
    // file.
    std::filesystem::remove(nativePath(backup), ec);
    if (error)
        *error = QStringLiteral("Cannot keep a copy of %1: %2")
                     .arg(native(from), QString::fromLocal8Bit(copyError ? copyError.message().c_str() : "the copy cannot be written"));
    return false;
}

// A path that is already gone counts as success, which lets rollForward() and rollBack() be
// repeated. For a symbolic link, the link goes and not its target.
bool removeFile(const QString &path, QString *error)
{
    if (!pathPresent(path))
        return true;
    std::error_code ec;
    std::filesystem::remove(nativePath(path), ec);
    if (ec) {
        if (error)
            *error = QStringLiteral("Cannot remove %1: %2").arg(native(path), QString::fromLocal8Bit(ec.message().c_str()));
        return false;
    }
    return true;
}

// One file of a commit. The three names: the file itself, the staged new file, the backup.
struct EntryFiles
{
    QString finalPath, staged, backup;
    // Something stood at finalPath before the commit, so a backup was made and undoing means
    // putting it back.
    bool hadOld = false;
    // The entry deletes finalPath; it has no staged file.
    bool removal = false;
};

// Makes the entry new (idempotent: it may have been half done when the process died).
bool rollForward(const EntryFiles &e, QString *problem)
{
    if (e.removal)
        return removeFile(e.finalPath, problem);
    if (pathPresent(e.staged))
        return renameFile(e.staged, e.finalPath, problem);
    return true; // already in place
}

// Makes the entry old again (idempotent, like rollForward).
bool rollBack(const EntryFiles &e, QString *problem)
{
    if (e.hadOld) {
        // No backup although there was an old file means that an earlier attempt has already moved
        // it back.
        if (pathPresent(e.backup)) {
            // While the backup is a second link to a file not replaced yet, the rename does nothing;
            // the backup is then only removed.
            if (!renameFile(e.backup, e.finalPath, problem))
                return false;
            if (pathPresent(e.backup) && !removeFile(e.backup, problem))
                return false;
        }
        // The old file is back; what may remain is the new file that was never put in place. A
        // removal has none.
        return e.removal || removeFile(e.staged, problem);
    }
    if (e.removal)
        return true;
    if (pathPresent(e.staged))
        return removeFile(e.staged, problem); // never put in place
    // There was no old file and the staged one is gone, so it was renamed to finalPath: what
    // stands there is the new file. If an earlier attempt removed that too, removeFile() still
    // succeeds.
    return removeFile(e.finalPath, problem);
}

// Journal names are joined to the folder with a slash, so a name with a separator, or "..", would
// lead out of it. The backslash is refused on every platform.
bool plainName(const QString &name)
{
    return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..")
        && !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\')) && !name.contains(QChar(0));
}

// Removes the staged files and backups of the transaction `tag` left in `folder`.
void removeLeftovers(const QString &folder, const QString &tag)
{
    // With tag ab12cd34ef this matches .tool.bin.ab12cd34ef.old but not a side file with another
    // tag. The tag is escaped so that it is matched as plain text.
    const QRegularExpression pattern(QLatin1String("^\\..+\\.") + QRegularExpression::escape(tag)
                                     + QLatin1String("\\.(new|old)$"));
    // The side files start with a dot, so Hidden is needed to list them; System adds links whose
    // target is missing.
    const QStringList names = QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QString &name : names)
        if (pattern.match(name).hasMatch())
            QFile::remove(folder + QLatin1Char('/') + name);
}

// Takes the folder's lock. A lock whose process has gone is taken over (QLockFile knows it by the
// process id it holds); so is one that a process was killed before it could write its id into.
bool takeLock(QLockFile &lock)
{
    lock.setStaleLockTime(0); // a lock whose process still runs is never taken over
    if (lock.tryLock(0))
        return true;
#ifndef Q_OS_WIN
    qint64 pid = 0;
    QString host, app;
    if (lock.error() == QLockFile::LockFailedError && !lock.getLockInfo(&pid, &host, &app)) {
        // No owner written: gone, unless a process still holds the system lock QLockFile keeps on it.
        const QString path = lock.fileName();
        const int fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CLOEXEC);
        if (fd >= 0) {
            // LOCK_NB makes the call return at once; success means that no other process holds the
            // system lock.
            const bool unheld = ::flock(fd, LOCK_EX | LOCK_NB) == 0;
            // Asked again under the system lock, because the owner may have written its id since
            // the first look. Only a file still without an owner is removed.
            if (unheld && !lock.getLockInfo(&pid, &host, &app))
                ::unlink(QFile::encodeName(path).constData());
            ::close(fd);
            // Closing the descriptor has released the system lock. Another process may win this
            // second try, and then the result is false.
            return lock.tryLock(0);
        }
    }
#endif
    return false;
}

// Finishes or undoes the work a journal describes; the caller holds the folder's lock.
RecoveryOutcome recoverLocked(const QString &folder, QString *error)
{
    const QString journalPath = folder + QLatin1Char('/') + kJournalName;
    auto fail = [&](const QString &why) {
        if (error)
            *error = why;
        return RecoveryOutcome::Failed;
    };
    QFile journal(journalPath);
    if (!journal.open(QIODevice::ReadOnly))
        return fail(QStringLiteral("The installation journal %1 cannot be read: %2").arg(native(journalPath), journal.errorString()));
    QJsonParseError parseError;
    const QJsonDocument doc = QJsonDocument::fromJson(journal.readAll(), &parseError);
    journal.close();
    const QJsonObject root = doc.object();
    const QString tag = root.value(QLatin1String("tag")).toString();
    // The tag becomes part of file names and of the pattern for deleting leftovers, so it is
    // checked before any use.
    static const QRegularExpression tagPattern(QStringLiteral("^[a-z0-9]{1,32}$"));
    if (parseError.error != QJsonParseError::NoError || !doc.isObject() || !tagPattern.match(tag).hasMatch()
        || !root.value(QLatin1String("entries")).isArray())
        return fail(QStringLiteral("The installation journal %1 is damaged; the files in %2 may be a mixture of two "
                                   "versions. Install the program again.")
                        .arg(native(journalPath), native(folder)));

    std::vector<std::pair<EntryFiles, bool>> entries; // files, undo
    // The whole list is read and checked before the first file is moved, so one bad name leaves
    // the folder as it was.
    for (const QJsonValue &v : root.value(QLatin1String("entries")).toArray()) {
        const QJsonObject o = v.toObject();
        const QString name = o.value(QLatin1String("name")).toString();
        if (!plainName(name))
            return fail(QStringLiteral("The installation journal %1 names a file outside %2.").arg(native(journalPath), native(folder)));
        EntryFiles e;
        e.finalPath = folder + QLatin1Char('/') + name;
        e.staged = sideFile(e.finalPath, tag, "new");
        e.backup = sideFile(e.finalPath, tag, "old");
        e.hadOld = o.value(QLatin1String("hadOld")).toBool();
        e.removal = o.value(QLatin1String("removal")).toBool();
        entries.emplace_back(e, o.value(QLatin1String("undo")).toBool());
    }

    QStringList problems;
    bool forward = false;
    // Goes from the newest entry to the oldest, as rollback() does. A failing entry is noted and
    // the others are still worked through; the journal then stays for another attempt.
    for (auto it = entries.rbegin(); it != entries.rend(); ++it) {
        QString problem;
        const bool ok = it->second ? rollBack(it->first, &problem) : rollForward(it->first, &problem);
        // One entry put in place is enough for Completed: with undo flags false, false, true, two
        // files are kept, one is put back, and the result is Completed. A journal without entries
        // gives Undone.
        forward = forward || !it->second;
        if (!ok)
            problems << problem;
    }
    if (!problems.isEmpty())
        return fail(QStringLiteral("An interrupted installation in %1 could not be finished:\n%2")
                        .arg(native(folder), problems.join(QLatin1Char('\n'))));
    // The order matters: the renames reach the disk first, then the backups go, and the journal
    // goes last. A crash at any point before that leaves a journal from which the same work can be
    // repeated.
    syncFolder(folder);
    removeLeftovers(folder, tag);
    QFile::remove(journalPath);
    syncFolder(folder);
    return forward ? RecoveryOutcome::Completed : RecoveryOutcome::Undone;
}

} // namespace

bool renameFile(const QString &from, const QString &to, QString *error)
{
#ifdef Q_OS_WIN
    std::error_code ec;
    std::filesystem::rename(nativePath(from), nativePath(to), ec); // replaces `to` (MOVEFILE_REPLACE_EXISTING)
    const QString why = ec ? QString::fromLocal8Bit(ec.message().c_str()) : QString();
#else
    // rename() replaces `to` in one step: it is there, old or new, at every moment.
    const bool failed = ::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) != 0;
    const QString why = failed ? QString::fromLocal8Bit(std::strerror(errno)) : QString();
#endif
    // An empty reason stands for success on both platforms.
    if (!why.isEmpty()) {
        if (error)
            *error = QStringLiteral("Cannot move %1 to %2: %3").arg(native(from), native(to), why);
        return false;
    }
    return true;
}

RecoveryOutcome RecoverInterruptedInstall(const QString &folderPath, QString *error)
{
    const QString folder = cleanFolder(folderPath);
    const QString journalPath = folder + QLatin1Char('/') + kJournalName;
    const QString lockPath = folder + QLatin1Char('/') + kLockName;
    // Tested before the lock is made, so a folder without either file gives Nothing even if it
    // cannot be written.
    if (!pathPresent(journalPath) && !pathPresent(lockPath))
        return RecoveryOutcome::Nothing;
    QLockFile lock(lockPath);
    if (!takeLock(lock)) {
        // LockFailedError means that another process holds the lock; other errors mean that the
        // lock file could not be made at all.
        if (lock.error() == QLockFile::LockFailedError) {
            if (error)
                *error = QStringLiteral("Another installation into %1 is running.").arg(native(folder));
            return RecoveryOutcome::Busy;
        }
        if (error)
            *error = QStringLiteral("The installation in %1 cannot be checked: the folder cannot be written.").arg(native(folder));
        return RecoveryOutcome::Failed;
    }
    // A journal whose writing was cut off never counted: its temporary file
    // (the journal's name and six letters or digits) goes.
    const QRegularExpression halfWritten(QRegularExpression::anchoredPattern(
        QRegularExpression::escape(QString(kJournalName)) + QStringLiteral("\\.[A-Za-z0-9]{6}")));
    // The lock is held here, so no running transaction is still writing such a file. The pattern
    // takes .install-journal.Ab3xY9 but not .install-journal.lock, whose ending has only four
    // letters.
    const QStringList entries = QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QString &name : entries)
        if (halfWritten.match(name).hasMatch())
            QFile::remove(folder + QLatin1Char('/') + name);
    if (!pathPresent(journalPath))
        return RecoveryOutcome::Nothing; // a lock left behind before any work began
    return recoverLocked(folder, error);
}

// ---------------------------------------------------------------------------------------------

InstallTransaction::InstallTransaction() : m_tag(newTag()) {}

// Touches nothing on the disk; the lock, the recovery of earlier work and the first journal wait
// for begin().
InstallTransaction::InstallTransaction(const QString &journalFolder)
    : m_folder(cleanFolder(journalFolder)), m_tag(newTag())
{
}

// Without a call to finish(), the committed files are put back here. finish() and rollback() both
// empty m_done, so after them only end() has a say.
InstallTransaction::~InstallTransaction()
{
    discardStaged();
    if (!m_done.empty())
        rollback();
    // Does nothing after a rollback that failed in a journaled transaction: m_begun is false then,
    // and the journal stays for the next recovery.
    end();
}

// Follows from the path and the tag alone, so the journal needs to store neither this name nor
// that of the backup.
QString InstallTransaction::stagedPath(const QString &finalPath) const
{
    return sideFile(finalPath, m_tag, "new");
}

QString InstallTransaction::backupPath(const QString &finalPath) const
{
    return sideFile(finalPath, m_tag, "old");
}

// Takes the lock, settles what an earlier installation left and writes a first journal, in that
// order. Later calls return at once, as does a transaction without a journal, so stage() and
// commit() can both call it freely.
bool InstallTransaction::begin(QString *error)
{
    if (m_begun || !journaled())
        return true;
    if (!QFileInfo(m_folder).isDir()) {
        if (error)
            *error = QStringLiteral("The folder %1 does not exist").arg(native(m_folder));
        return false;
    }
    auto lock = std::make_unique<QLockFile>(m_folder + QLatin1Char('/') + kLockName);
    if (!takeLock(*lock)) {
        if (error)
            *error = lock->error() == QLockFile::LockFailedError
                ? QStringLiteral("Another installation into %1 is running.").arg(native(m_folder))
                : QStringLiteral("Cannot write in the folder %1").arg(native(m_folder));
        return false;
    }
    // An earlier journal has to be worked off before writeJournal() replaces it; with it would go
    // the only record of the tag that its backups carry. If that fails, the local lock is released
    // on return.
    if (pathPresent(m_folder + QLatin1Char('/') + kJournalName)) {
        const RecoveryOutcome recovered = recoverLocked(m_folder, error);
        if (recovered == RecoveryOutcome::Failed)
            return false;
    }
    m_lock = std::move(lock);
    // This journal has no entries yet, but it carries the tag. If the process dies while files are
    // being staged, recovery finds them by it and removes them.
    if (!writeJournal(error)) {
        m_lock.reset();
        return false;
    }
    m_begun = true;
    return true;
}

// The journal goes before the lock. The other way round, another process could begin in between
// and have its own new journal removed here.
void InstallTransaction::end()
{
    if (!m_begun)
        return;
    QFile::remove(m_folder + QLatin1Char('/') + kJournalName);
    syncFolder(m_folder);
    m_lock.reset(); // unlocks: the lock file goes
    m_begun = false;
}

bool InstallTransaction::writeJournal(QString *error) const
{
    if (!journaled())
        return true;
    QJsonArray entries;
    // m_done grows over several commits, so each journal describes the whole transaction and not
    // just the latest commit.
    for (const Done &d : m_done) {
        QJsonObject o;
        // Only the file name is stored; recovery joins it to the folder in which it finds the
        // journal.
        o.insert(QLatin1String("name"), QFileInfo(d.finalPath).fileName());
        o.insert(QLatin1String("hadOld"), d.hadOld);
        o.insert(QLatin1String("removal"), d.removal);
        o.insert(QLatin1String("undo"), d.undo);
        entries.append(o);
    }
    QJsonObject root;
    root.insert(QLatin1String("tag"), m_tag);
    root.insert(QLatin1String("entries"), entries);
    const QString path = m_folder + QLatin1Char('/') + kJournalName;
    // QSaveFile writes to a temporary file and renames it in commit(), so after a crash the
    // journal is either the previous one or the new one, whole.
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(QJsonDocument(root).toJson(QJsonDocument::Compact)) < 0 || !f.commit()) {
        if (error)
            *error = QStringLiteral("Cannot write %1: %2").arg(native(path), f.errorString());
        return false;
    }
    syncFolder(m_folder);
    return true;
}

// Returns the path of a new, empty file for the caller to fill, or an empty string on failure. The
// installed file is not touched before commit().
QString InstallTransaction::stage(const QString &finalPath, QString *error)
{
    if (!begin(error))
        return {};
    // The journal keeps names without folders, so recovery could not find a file that lies
    // elsewhere.
    if (journaled() && QDir::cleanPath(QFileInfo(finalPath).absolutePath()) != m_folder) {
        if (error)
            *error = QStringLiteral("%1 is not in the folder %2").arg(native(finalPath), native(m_folder));
        return {};
    }
    const QString staged = stagedPath(finalPath);
    // Paths are compared as given, so a caller must spell the same file the same way each time.
    auto known = std::find_if(m_staged.begin(), m_staged.end(), [&](const Staged &s) { return s.finalPath == finalPath; });
    if (known != m_staged.end() && !known->removal)
        QFile::remove(staged); // staged again: the later file counts
    QFile f(staged);
    // NewOnly fails if the file exists, which is why an earlier staged file had to be removed
    // above.
    if (!f.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
        // The earlier staged file is already gone, so its entry must go too, or commit() would
        // look for it.
        if (known != m_staged.end() && !known->removal)
            m_staged.erase(known);
        if (error)
            *error = QStringLiteral("Cannot create %1: %2").arg(native(staged), f.errorString());
        return {};
    }
    f.close();
    // The latest call counts: a removal planned for this path becomes a replacement.
    if (known != m_staged.end())
        known->removal = false;
    else
        m_staged.push_back({finalPath, false});
    return staged;
}

// Only notes the wish; the file stays until commit(). Content staged earlier for the path is
// dropped, since the latest call counts.
void InstallTransaction::stageRemoval(const QString &path)
{
    auto known = std::find_if(m_staged.begin(), m_staged.end(), [&](const Staged &s) { return s.finalPath == path; });
    if (known == m_staged.end()) {
        m_staged.push_back({path, true});
    } else if (!known->removal) {
        QFile::remove(stagedPath(path));
        known->removal = true;
    }
}

// Drops the staged entries from index `from` on and keeps those before it. With five entries, 3
// drops the last two, a negative number drops all, and 5 or more drops none.
void InstallTransaction::discardStaged(int from)
{
    from = std::clamp(from, 0, int(m_staged.size()));
    for (size_t i = size_t(from); i < m_staged.size(); ++i)
        if (!m_staged[i].removal)
            QFile::remove(stagedPath(m_staged[i].finalPath));
    m_staged.resize(size_t(from));
}

// Works in four phases: check, back up, write the journal, then rename or remove. Up to the
// journal a failure leaves the installed files as they were; after it, the files of this commit
// are rolled back. It can be called again for further staged files.
bool InstallTransaction::commit(QString *error, QString *failedPath)
{
    if (m_staged.empty())
        return true;
    auto fail = [&](const QString &problem, const QString &path) {
        discardStaged();
        if (error)
            *error = problem;
        if (failedPath)
            *failedPath = path;
        return false;
    };
    QString problem;
    if (!begin(&problem))
        return fail(problem, QString());
    // stage() has checked its own paths already, but stageRemoval() takes any path, so the folder
    // is checked here for all.
    if (journaled()) {
        for (const Staged &s : m_staged)
            if (QDir::cleanPath(QFileInfo(s.finalPath).absolutePath()) != m_folder)
                return fail(QStringLiteral("%1 is not in the folder %2").arg(native(s.finalPath), native(m_folder)),
                            s.finalPath);
    }

    // Everything that can fail without touching an installed file comes first.
    for (const Staged &s : m_staged) {
        // A link to a folder passes, because the rename replaces the link itself.
        const QFileInfo target(s.finalPath);
        if (target.isDir() && !target.isSymLink())
            return fail(QStringLiteral("Cannot replace %1: it is a folder").arg(native(s.finalPath)), s.finalPath);
        if (!s.removal && !syncFile(stagedPath(s.finalPath)))
            return fail(QStringLiteral("Cannot write %1").arg(native(stagedPath(s.finalPath))), s.finalPath);
    }
    // Divides earlier commits from this one: with three files done before and two now it is 3, and
    // a failure undoes entries 3 and 4 only.
    const size_t firstOfThisCommit = m_done.size();
    QStringList backupsMade;
    // Returns to the state before this commit. It is used only while no installed file has been
    // changed, so the backups can simply be deleted.
    auto dropBackups = [&] {
        for (const QString &b : backupsMade)
            QFile::remove(b);
        m_done.resize(firstOfThisCommit);
    };
    for (const Staged &s : m_staged) {
        bool known = false;
        for (const Done &d : m_done)
            known = known || d.finalPath == s.finalPath;
        if (known)
            continue; // replaced again: its first backup stays the one to put back
        // hadOld is settled before anything is replaced; later the path would hold the new file
        // and the answer would be wrong.
        Done done{s.finalPath, pathPresent(s.finalPath), s.removal, false};
        if (done.removal && !done.hadOld)
            continue; // nothing to remove
        if (done.hadOld) {
            if (!makeBackup(s.finalPath, backupPath(s.finalPath), &problem)) {
                dropBackups();
                return fail(problem, s.finalPath);
            }
            backupsMade << backupPath(s.finalPath);
        }
        m_done.push_back(done);
    }
    // From here on the commit counts: after a crash the journal puts every file of it in place.
    if (!writeJournal(&problem)) {
        dropBackups();
        return fail(problem, QString());
    }

    for (const Staged &s : m_staged) {
        // A removal whose file was missing from the start has no entry in m_done, and removeFile()
        // succeeds for it here.
        const bool ok = s.removal ? removeFile(s.finalPath, &problem)
                                  : renameFile(stagedPath(s.finalPath), s.finalPath, &problem);
        if (!ok) {
            // Undo this commit. The journal says so first, so that a crash now still undoes it.
            for (size_t i = firstOfThisCommit; i < m_done.size(); ++i)
                m_done[i].undo = true;
            writeJournal(nullptr);
            QStringList undoProblems;
            // Covers the whole commit, including files whose turn had not come; rollBack() tells
            // from the staged file and the backup what is left to do.
            for (size_t i = m_done.size(); i > firstOfThisCommit; --i) {
                const Done &d = m_done[i - 1];
                QString undoProblem;
                if (!rollBack({d.finalPath, stagedPath(d.finalPath), backupPath(d.finalPath), d.hadOld, d.removal},
                              &undoProblem))
                    undoProblems << undoProblem;
            }
            if (!undoProblems.isEmpty()) {
                // Left to the journal: the next recovery (or the next begin) puts the files back.
                // Nothing more is done by this transaction.
                discardStaged();
                // With m_done empty, neither rollback() nor the destructor tries these files
                // again, and with m_begun false end() leaves the journal where it is.
                m_done.clear();
                if (m_begun) {
                    m_lock.reset();
                    m_begun = false;
                }
                return fail(problem + QLatin1Char('\n') + undoProblems.join(QLatin1Char('\n')), s.finalPath);
            }
            // The journal is then rewritten with the earlier commits alone, so a crash from here
            // on no longer concerns this one.
            m_done.resize(firstOfThisCommit);
            writeJournal(nullptr);
            return fail(problem, s.finalPath);
        }
    }
    // In a journaled transaction the files share one folder, so the first path is enough to name
    // it.
    syncFolder(QFileInfo(m_staged.front().finalPath).absolutePath());
    // The staged files have been renamed away, so only the list is emptied. m_done and the backups
    // stay, which keeps rollback() possible until finish().
    m_staged.clear();
    return true;
}

// Undoes all commits of this transaction, not just the last one, and ends it. Returns false if a
// file could not be put back.
bool InstallTransaction::rollback(QStringList *problems)
{
    discardStaged();
    if (m_done.empty()) {
        end();
        return true;
    }
    // Marked and written before the first file moves: with undo still false, recovery after a
    // crash would put the new files in place again.
    for (Done &d : m_done)
        d.undo = true;
    writeJournal(nullptr);
    bool ok = true;
    // A file that cannot be put back does not stop the rest; its problem is added to the list if
    // the caller gave one.
    for (auto it = m_done.rbegin(); it != m_done.rend(); ++it) {
        QString problem;
        if (!rollBack({it->finalPath, stagedPath(it->finalPath), backupPath(it->finalPath), it->hadOld, it->removal},
                      &problem)) {
            ok = false;
            if (problems)
                problems->append(problem);
        }
    }
    m_done.clear();
    if (!ok && m_begun) {
        // The journal stays: the next recovery tries again to put the files back.
        m_lock.reset();
        m_begun = false;
        return false;
    }
    // A failed rollback without a journal comes here too; end() then has nothing to do and the
    // result is still false.
    end();
    return ok;
}

// Makes the commits final: once the backups are gone, rollback() has nothing left to put back.
// Files staged but not committed are dropped.
void InstallTransaction::finish()
{
    discardStaged();
    // The new names reach the disk before the backups that could replace them are deleted.
    if (!m_done.empty())
        syncFolder(QFileInfo(m_done.front().finalPath).absolutePath());
    // The journal is still there during this loop. After a crash, recovery finds no staged files
    // left to rename and deletes the remaining backups by their tag.
    for (const Done &d : m_done)
        if (d.hadOld)
            QFile::remove(backupPath(d.finalPath));
    m_done.clear();
    end();
}

} // namespace pennant::archive
