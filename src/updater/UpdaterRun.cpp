/*
 * Waits for a running program to end, installs the downloaded archives over it and starts a
 * program again. The caller repeats tick() while it returns true; the first tick that finds the
 * process closed does the whole installation through unpackAll. There unZip stages each archive
 * into one shared transaction, which is committed once. m_outcome records how the run ended, and
 * prompts put every question and message to the user.
 */
#include "updater/UpdaterRun.h"

#include "platform/archive/InstallTransaction.h"
#include "platform/archive/Zip.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QProcess>

#include <limits>

#ifdef Q_OS_WIN
#include <windows.h>
#else
#include <cerrno>
#include <signal.h>
#include <sys/types.h>
#endif

#include "platform/sys/MessageText.h"

namespace pennant::updater {

using archive::InstallTransaction;
using archive::ZipError;
using archive::ZipErrorKind;
using archive::ZipReader;
using Kind = UpdaterPrompts::Kind;

namespace {

// Texts without a translation in this context come back as the English source. The context name
// must match the one in the translation files.
QString text(const char *source)
{
    return QCoreApplication::translate("Renewly", source);
}

using sys::fillPlaces;

// Holds a flag at true for the length of a scope and clears it on every way out, exceptions
// included. The flag must outlive the guard.
class Guard
{
public:
    explicit Guard(bool &flag) : m_flag(flag) { m_flag = true; }
    ~Guard() { m_flag = false; }

private:
    bool &m_flag;
};

} // namespace

// Without a usable id there is nothing to wait for, so the process counts as closed. One that
// cannot be opened for termination, or signalled, counts as closed too.
bool isProcessClosed(std::optional<qint64> processId)
{
    if (!processId || *processId <= 0)
        return true;
#ifdef Q_OS_WIN
    // Larger numbers cannot be a process id, and the cast below would cut them to another one:
    // 4294967297 would become 1.
    if (*processId > std::numeric_limits<DWORD>::max())
        return true;
    HANDLE h = OpenProcess(PROCESS_TERMINATE, FALSE, DWORD(*processId));
    if (!h)
        return true;
    CloseHandle(h);
    return false;
#else
    if (*processId > std::numeric_limits<pid_t>::max())
        return true;
    const pid_t pid = pid_t(*processId);
    // Signal 0 sends nothing; it only checks that the process exists and may be signalled.
    if (::kill(pid, 0) != 0)
        return true; // gone, or not ours to end
    // A process that has ended but whose parent has not collected it yet has ended all the same.
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (stat.open(QIODevice::ReadOnly)) {
        const QByteArray line = stat.readAll();
        // The state letter follows the process name, which stands in brackets and may contain
        // brackets itself, so the last one is searched. In "412 (a) b) Z 1" it is at index 9, and
        // index 11 holds Z.
        const qsizetype close = line.lastIndexOf(')');
        if (close > 0 && close + 2 < line.size() && (line.at(close + 2) == 'Z' || line.at(close + 2) == 'X'))
            return true;
    }
    return false;
#endif
}

// m_target is copied from m_args, not from the moved parameter, so m_args has to be declared
// before it in the class.
UpdaterRun::UpdaterRun(UpdaterArguments arguments, UpdaterPrompts &prompts, QString ownFolder)
    : m_args(std::move(arguments)), m_prompts(prompts), m_ownFolder(std::move(ownFolder)), m_target(m_args.targetFolder)
{
    // The own folder gets a closing delimiter, as targetFolder has one, because unpackAll may use
    // it in place of the target.
    if (!m_ownFolder.isEmpty() && !m_ownFolder.endsWith(u'/') && !m_ownFolder.endsWith(u'\\'))
        m_ownFolder += u'/';
}

UpdaterRun::~UpdaterRun() = default;

// Returns true while the caller should tick again. The process is checked on each tick, and the
// user is asked only once kTicksBeforeAsking ticks have passed.
bool UpdaterRun::tick()
{
    if (finished())
        return false;
    // A prompt may let events run that call tick() again; the inner call must not count a tick or
    // start a second installation.
    if (m_inTick)
        return true;
    Guard guard(m_inTick);
    const QString app = m_args.applicationName;
    ++m_ticks;
    m_prompts.status(fillPlaces(text("Waiting for %s to finish"), {app}));
    if (!isProcessClosed(m_args.processId)) {
        if (m_ticks >= kTicksBeforeAsking) {
            if (m_prompts.ask(Kind::Warning, fillPlaces(text("Timeout waiting for %s to finish, do you wish to wait for longer?"), {app}))) {
                // Starting from 0 gives the program a full new waiting period before the next
                // question.
                m_ticks = 0;
            } else {
                m_prompts.message(Kind::Error, text("Application update has been unsuccessful, please try upgrading again "
                                                    "or contact Kestrelby support."));
                m_outcome = Outcome::Abandoned;
            }
        }
        return !finished();
    }
    unpackAll();
    return false;
}

// Stages all archives and commits them together. There are two levels of retry: unZip repeats a
// single archive, while a failed commit starts the loop below again and stages every archive anew.
void UpdaterRun::unpackAll()
{
    const QString app = m_args.applicationName;
    m_prompts.status(text("Upgrading") + u' ' + app);
    if (!QFileInfo(m_target).isDir())
        m_target = m_ownFolder;

    // The split gives at least one entry, so archives.last() below has an element. An empty text
    // gives one empty path, which ends as ArchiveMissing.
    const QStringList archives = m_args.archives();
    // Must be called after m_target is settled, as the message names the folder for extracting by
    // hand.
    auto failed = [&](const QString &path) {
        m_prompts.message(Kind::Error,
                          fillPlaces(text("%s upgrade has failed. If the location is on a network, then another person may "
                                          "have had the application file open. The suggested courses of action are to "
                                          "either do the upgrade again making sure that all other users are out of %s or "
                                          "to manually extract the downloaded file from the file %s to the folder %s. It "
                                          "is not recommended that %s is run again until the update has been succesfully "
                                          "completed."),
                                     {app, app, QDir::toNativeSeparators(path), QDir::toNativeSeparators(m_target), app}));
        m_outcome = Outcome::Failed;
    };
    for (;;) {
        // Every archive is staged before any file of the installation is replaced, and all of them
        // go in with one commit: a crash at any moment leaves (after recovery) the old set or the new.
        InstallTransaction transaction(m_target);
        QHash<QString, QString> archiveOf; // installed file -> the archive it comes from
        for (const QString &path : archives) {
            // One missing archive stops the whole update, and what earlier archives have staged is
            // discarded with it.
            if (!QFileInfo(path).isFile()) {
                transaction.discardStaged();
                m_prompts.message(Kind::Error,
                                  fillPlaces(text("%s upgrade has failed because the downloaded file can't be found. The "
                                                  "suggested course of action is to do the upgrade again making sure that "
                                                  "all other users are out of %s. It is not recommended that %s is run "
                                                  "again until the update has been succesfully completed."),
                                             {app, app, app}));
                m_outcome = Outcome::ArchiveMissing;
                return;
            }
            if (!unZip(path, transaction, archiveOf)) {
                transaction.discardStaged();
                failed(path);
                return;
            }
        }
        QString why, failedPath;
        if (transaction.commit(&why, &failedPath)) {
            transaction.finish();
            break;
        }
        // Nothing was replaced: the files that moved were put back.
        m_prompts.message(Kind::Plain, text("A file creation error has occurred, another user may have the file open"));
        if (!m_prompts.ask(Kind::Confirmation, text("Would you like to try again to extract the file?"))) {
            // Names the archive that the failed file came from, or the last archive when the path
            // is not in the map.
            failed(archiveOf.value(failedPath, archives.last()));
            return;
        }
    }
    for (qsizetype i = 0; i < archives.size(); ++i)
        m_prompts.message(Kind::Information, fillPlaces(text("%s has been successfully upgraded."), {app}));
    // Set before the restart, so a program that is absent or does not start leaves the outcome at
    // Updated; restart() changes it only on success.
    m_outcome = Outcome::Updated;
    if (!m_args.program.isEmpty() && QFileInfo(m_args.program).isFile())
        restart();
}

// Stages one archive and repeats until it succeeds or the user declines. It replaces nothing
// itself: true means only that the files wait for the commit in unpackAll.
bool UpdaterRun::unZip(const QString &path, InstallTransaction &transaction, QHash<QString, QString> &archiveOf)
{
    ZipReader zip;
    ZipError error;
    for (;;) {
        // A reader that is already open is kept for the next attempt, so only a failed open is
        // repeated.
        bool ok = zip.isOpen() || zip.open(path, &error);
        if (ok) {
            archive::ExtractOptions options;
            options.progress = [this](int) { m_prompts.keepResponsive(); };
            const int first = zip.firstFileIndex();
            const QString &install = m_args.installName;
            // Without an install name every file keeps its stored name, and an archive without
            // files is not refused here.
            if (!install.isEmpty()) {
                if (first < 0) {
                    error = ZipError{ZipErrorKind::Library, QString(), text("the archive holds no file")};
                    ok = false;
                } else {
                    options.firstEntryName = install;
                }
            }
            ok = ok && archive::stageFlat(zip, m_target, transaction, options, &error);
            if (ok) {
                const QString folder = QFileInfo(m_target).absoluteFilePath() + u'/';
                // Notes the archive of each file under its installed name: with the install name
                // app.exe, a first file stored as new.exe is noted as app.exe. When two archives
                // hold the same name, the later one replaces the entry.
                for (const archive::ZipEntry &e : zip.entries())
                    if (!e.isDirectory)
                        archiveOf.insert(folder + (e.index == first && !install.isEmpty() ? install : e.baseName), path);
            }
            if (ok && !install.isEmpty()) {
                // the first file goes in under the install name only: a file under its stored name goes
                const QString stored = QFileInfo(m_target).absoluteFilePath() + u'/' + zip.entries().at(first).baseName;
                // The index is valid here, since an archive without files has already set ok to
                // false. The removal joins the same transaction, so the old file goes only with
                // the commit.
                if (zip.entries().at(first).baseName != install && QFileInfo::exists(stored)) {
                    transaction.stageRemoval(stored);
                    archiveOf.insert(stored, path);
                }
            }
        }
        if (ok)
            return true;
        switch (error.kind) {
        case ZipErrorKind::Library:
        case ZipErrorKind::Unsafe:
            m_prompts.message(Kind::Plain, text("An error has occured in extracting the file, the message is ") + error.text());
            break;
        case ZipErrorKind::CreateFile:
        case ZipErrorKind::OpenFile:
            m_prompts.message(Kind::Plain, text("A file creation error has occurred, another user may have the file open"));
            break;
        // No message is shown for this kind, but the question below still follows.
        case ZipErrorKind::None:
            break;
        }
        if (!m_prompts.ask(Kind::Confirmation, text("Would you like to try again to extract the file?")))
            return false;
    }
}

// The program is started detached, so it lives on after the updater ends. An empty argument is
// left out rather than passed on as an empty one.
void UpdaterRun::restart()
{
    QStringList arguments;
    if (!m_args.programArgument.isEmpty())
        arguments << m_args.programArgument;
    qint64 pid = 0;
    if (QProcess::startDetached(m_args.program, arguments, QString(), &pid)) {
        m_restartedPid = pid;
        m_outcome = Outcome::Restarted;
    }
}

} // namespace pennant::updater
