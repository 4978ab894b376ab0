/*
 * Starts programs through QProcess and answers small questions about files. startProgram hands
 * back a filled ProgramHandle only after the child has started; the handle then owns the QProcess
 * for waiting and for the exit code. When a handle is destroyed or assigned over, release either
 * deletes an ended process or moves a running one to the orphans list, where it stays until its
 * finished signal removes it. That signal depends on Qt processing events in this program.
 */
#include "platform/sys/Process.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <vector>

namespace pennant {

QString FindOnSearchPath(const QString &program)
{
    if (program.isEmpty())
        return program;
    const QString found = QStandardPaths::findExecutable(program);
    return found.isEmpty() ? program : found;
}

bool FileOrFolderExists(const QString &path)
{
    return !path.isEmpty() && QFileInfo::exists(path);
}

bool ClearReadOnlyAttr(const QString &fileName)
{
    QFileInfo info(fileName);
    if (!info.exists())
        return false;
    const QFile::Permissions perms = QFile::permissions(fileName);
    if (perms & QFile::WriteOwner)
        return true;
    // setPermissions replaces the whole set, so the existing bits have to be passed along with the
    // new ones.
    return QFile::setPermissions(fileName, perms | QFile::WriteOwner | QFile::WriteUser);
}

namespace sys {

namespace {

// Programs whose handle was dropped while they still ran. They are kept here
// until they end; the list is never destroyed, so that a program still running
// when this program ends is not killed by QProcess's destructor.
std::vector<QProcess *> &orphans()
{
    static auto *list = new std::vector<QProcess *>();
    return *list;
}

} // namespace

ProgramHandle::ProgramHandle(std::unique_ptr<QProcess> p) : process_(std::move(p)) {}

ProgramHandle::ProgramHandle(ProgramHandle &&other) noexcept : process_(std::move(other.process_)) {}

ProgramHandle &ProgramHandle::operator=(ProgramHandle &&other) noexcept
{
    if (this != &other) {
        // The program held so far is let go first; otherwise the unique_ptr assignment would
        // delete its QProcess and kill it while running.
        release();
        process_ = std::move(other.process_);
    }
    return *this;
}

ProgramHandle::~ProgramHandle() { release(); }

void ProgramHandle::release()
{
    if (!process_)
        return;
    if (process_->state() == QProcess::NotRunning) {
        process_.reset();
        return;
    }
    QProcess *p = process_.release();
    orphans().push_back(p);
    QObject::connect(p, &QProcess::finished, p, [p] {
        auto &list = orphans();
        std::erase(list, p);
        // Deferred because this runs inside p's own signal, where the sender must not be deleted
        // at once.
        p->deleteLater();
    });
}

qint64 ProgramHandle::processId() const { return process_ ? process_->processId() : 0; }

bool ProgramHandle::isRunning() const
{
    return process_ && process_->state() != QProcess::NotRunning;
}

bool ProgramHandle::waitForFinished(int msecs)
{
    if (!process_)
        return false;
    // QProcess::waitForFinished returns false for a process that has already ended, so that case
    // is answered here.
    if (process_->state() == QProcess::NotRunning)
        return true;
    return process_->waitForFinished(msecs);
}

int ProgramHandle::exitCode() const { return process_ ? process_->exitCode() : -1; }

bool ProgramHandle::exitedNormally() const
{
    return process_ && process_->state() == QProcess::NotRunning &&
           process_->exitStatus() == QProcess::NormalExit;
}

ProgramHandle startProgram(const QString &program, const QString &workDir,
                           const QStringList &arguments, QString *error, const QString &errorFile)
{
    auto p = std::make_unique<QProcess>();
    p->setProgram(program);
    p->setArguments(arguments);
    if (!workDir.isEmpty())
        p->setWorkingDirectory(workDir);
    // With the null device or a file instead of pipes, a child that writes a lot cannot block on
    // output nobody reads.
    p->setStandardInputFile(QProcess::nullDevice());
    p->setStandardOutputFile(QProcess::nullDevice());
    p->setStandardErrorFile(errorFile.isEmpty() ? QProcess::nullDevice() : errorFile);
    if (!workDir.isEmpty() && !QFileInfo(workDir).isDir()) {
        if (error)
            *error = QStringLiteral("the folder %1 does not exist").arg(QDir::toNativeSeparators(workDir));
        return {};
    }
    p->start(QIODevice::NotOpen);
    // Blocks without limit until the start has succeeded or failed, so the error text is final
    // when it is read.
    if (!p->waitForStarted(-1)) {
        if (error)
            *error = p->errorString();
        return {};
    }
    return ProgramHandle(std::move(p));
}

} // namespace sys
} // namespace pennant
