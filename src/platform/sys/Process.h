#pragma once
// Starting other programs and small file facts.
//
// Programs are started with an argument list and never through a command
// interpreter: each argument reaches the child as one argv element, exactly as
// given, whatever blanks, quotes or shell characters it holds.

#include <QProcess>
#include <QString>
#include <QStringList>
#include <memory>

namespace pennant {

// The full path of a program found on the search path (PATH), or the name
// unchanged when it is not found there.
QString FindOnSearchPath(const QString &program);

// True when a file or a folder of that name exists.
bool FileOrFolderExists(const QString &path);

// Makes the file writable by its owner when it is not (the other permission
// bits are kept). True unless that fails; false also for a missing file.
[[nodiscard]] bool ClearReadOnlyAttr(const QString &fileName);

namespace sys {

// A started program. It belongs to whoever holds it: the holder may wait for
// it and read its exit code. Dropping the handle does not stop the program:
// a program still running then runs on by itself, even after this program ends.
class ProgramHandle {
public:
    ProgramHandle() = default;
    ProgramHandle(ProgramHandle &&) noexcept;
    ProgramHandle &operator=(ProgramHandle &&) noexcept;
    ProgramHandle(const ProgramHandle &) = delete;
    ProgramHandle &operator=(const ProgramHandle &) = delete;
    ~ProgramHandle();

    // False for the empty handle of a program that could not start (the
    // "handle 0" of the callers).
    bool isValid() const { return process_ != nullptr; }
    explicit operator bool() const { return isValid(); }

    qint64 processId() const;
    bool isRunning() const;
    // Waits until the program has ended (msecs < 0: without limit). True when
    // it has ended.
    bool waitForFinished(int msecs = -1);
    int exitCode() const;
    // True when the program ended normally (not killed or crashed).
    bool exitedNormally() const;

private:
    friend ProgramHandle startProgram(const QString &, const QString &, const QStringList &, QString *,
                                      const QString &);
    explicit ProgramHandle(std::unique_ptr<QProcess> p);
    void release();
    std::unique_ptr<QProcess> process_;
};

// Starts Program with Arguments in WorkDir (the current folder when WorkDir is
// empty). The child gets no standard input and its output goes nowhere, but
// its standard error goes to ErrorFile when one is given. On failure the
// handle is empty and *error (when given) says why.
ProgramHandle startProgram(const QString &program, const QString &workDir,
                           const QStringList &arguments, QString *error = nullptr, const QString &errorFile = {});

} // namespace sys
} // namespace pennant
