#pragma once

#include "updater/CommandLine.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <optional>

namespace pennant::archive {
class InstallTransaction;
}

namespace pennant::updater {

// What the run shows and asks. The window answers with message boxes; tests answer from a script.
class UpdaterPrompts
{
public:
    enum class Kind { Information, Warning, Error, Confirmation, Plain };

    virtual ~UpdaterPrompts() = default;
    virtual void status(const QString &text) = 0;
    virtual void message(Kind kind, const QString &text) = 0;
    // A Yes/No question; true for Yes.
    virtual bool ask(Kind kind, const QString &text) = 0;
    // Called while archives are unpacked, so that the window can keep painting.
    virtual void keepResponsive() {}
};

// True when the process can no longer be reached with the right to end it (it has ended, or it is
// not ours to end). A process id that is absent counts as ended.
bool isProcessClosed(std::optional<qint64> processId);

// One run of the updater: waits (one tick a second) for the program to end, then unpacks every
// archive over the installation and starts the program again.
//
// The archives replace the installation as one step: every archive is checked and staged beside the
// installation before any file of it is replaced, and then all of them go in at once, with a journal
// in the target folder (RecoverInterruptedInstall() finishes or undoes an install that was killed).
// When an archive is missing or fails, nothing has been replaced; the failure is reported and the
// program is not started again. The success of each archive is reported once all of them are in.
class UpdaterRun
{
public:
    enum class Outcome {
        Running,        // still waiting (or not started)
        Restarted,      // updated and the program started again
        Updated,        // updated; there was no program to start again
        Abandoned,      // the user stopped waiting for the program to end
        ArchiveMissing, // an archive of the list was not found; nothing changed
        Failed,         // an archive could not be unpacked; nothing changed
    };

    static constexpr int kTicksBeforeAsking = 10;

    UpdaterRun(UpdaterArguments arguments, UpdaterPrompts &prompts, QString ownFolder);
    ~UpdaterRun();
    UpdaterRun(const UpdaterRun &) = delete;
    UpdaterRun &operator=(const UpdaterRun &) = delete;

    // One tick of the one-second timer. Returns false once the run has ended. A tick that comes
    // while another is still running (from a dialog's event loop) does nothing.
    bool tick();

    bool finished() const { return m_outcome != Outcome::Running; }
    bool busy() const { return m_inTick; }
    Outcome outcome() const { return m_outcome; }
    int tickCount() const { return m_ticks; }
    const UpdaterArguments &arguments() const { return m_args; }
    // The folder the archives went into (the updater's own folder when the given one does not exist).
    QString targetFolder() const { return m_target; }
    // Process id of the restarted program.
    std::optional<qint64> restartedProcessId() const { return m_restartedPid; }

private:
    void unpackAll();
    bool unZip(const QString &archive, archive::InstallTransaction &transaction, QHash<QString, QString> &archiveOf);
    void restart();

    UpdaterArguments m_args;
    UpdaterPrompts &m_prompts;
    QString m_ownFolder;
    QString m_target;
    int m_ticks = 0;
    bool m_inTick = false;
    Outcome m_outcome = Outcome::Running;
    std::optional<qint64> m_restartedPid;
};

} // namespace pennant::updater
