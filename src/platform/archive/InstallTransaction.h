#pragma once

#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

class QLockFile;

namespace pennant::archive {

// Replaces files as one step that can be undone.
//
// New content is first written to a staged file beside the file it replaces. commit() keeps a
// backup of each file it replaces (a second link to it, else a copy) and then renames every staged
// file over its target, so that a file being replaced is always there, old or new. finish() then
// removes the backups, rollback() puts them back. A transaction that is destroyed without finish()
// rolls back, so an error that escapes never leaves half an installation behind.
//
// A transaction given a folder keeps a journal in it (".install-journal") while it runs, and every
// file it stages must lie directly in that folder. When the process dies half way, the journal lets
// RecoverInterruptedInstall() finish the work: files of a commit whose journal entry was written
// are all put in place, everything else is undone. Only one such transaction (or recovery) runs in a
// folder at a time.
class InstallTransaction
{
public:
    InstallTransaction();
    explicit InstallTransaction(const QString &journalFolder);
    InstallTransaction(const InstallTransaction &) = delete;
    InstallTransaction &operator=(const InstallTransaction &) = delete;
    ~InstallTransaction();

    // Creates an empty staged file that will become `finalPath` at the next commit and returns its
    // path, or an empty text (with `error` set) when the file cannot be created. Staging the same
    // final path twice keeps only the later file.
    QString stage(const QString &finalPath, QString *error);
    // Marks `path` to be removed at the next commit (kept as a backup until finish()).
    void stageRemoval(const QString &path);
    // Forgets (and deletes) the staged files that are not committed yet, from the `from`th on
    // (stagedCount() before staging them): all of them by default. A file staged again keeps the
    // place of its first staging.
    void discardStaged(int from = 0);
    bool hasStaged() const { return !m_staged.empty(); }
    int stagedCount() const { return int(m_staged.size()); }

    // Moves the staged files into place. When a move fails, the moves of this commit are undone,
    // the remaining staged files are deleted, and false is returned with `error` set (and
    // `failedPath`, when given, naming the file that could not be put in place).
    bool commit(QString *error, QString *failedPath = nullptr);
    // Undoes every commit so far, newest first. Returns false when a file could not be put back;
    // `problems` then names each such file (and a journal, when kept, still holds the work).
    bool rollback(QStringList *problems = nullptr);
    // Makes every commit final: the backups are removed.
    void finish();
    // Number of files committed and not yet finished or rolled back.
    int committedCount() const { return int(m_done.size()); }

private:
    struct Staged
    {
        QString finalPath;
        bool removal = false;
    };
    struct Done
    {
        QString finalPath;
        bool hadOld = false; // a file was there before (its backup is kept until finish)
        bool removal = false;
        bool undo = false; // being put back
    };

    bool begin(QString *error);
    void end();
    bool writeJournal(QString *error) const;
    QString stagedPath(const QString &finalPath) const;
    QString backupPath(const QString &finalPath) const;
    bool journaled() const { return !m_folder.isEmpty(); }

    QString m_folder; // empty: no journal
    QString m_tag;    // names this transaction's staged files and backups
    bool m_begun = false;
    std::unique_ptr<QLockFile> m_lock;
    std::vector<Staged> m_staged;
    std::vector<Done> m_done;
};

// What RecoverInterruptedInstall() found.
enum class RecoveryOutcome {
    Nothing,   // no interrupted installation in the folder
    Completed, // an installation had committed: every one of its files is now the new one
    Undone,    // an installation had not committed (or was being undone): every file is the old one
    Busy,      // another process is installing into the folder right now; nothing was touched
    Failed,    // the journal could not be read or a file could not be moved; the journal is kept
};

// Finishes or undoes an installation into `folder` that was interrupted (the process was killed,
// the machine stopped): afterwards every file it touched is either all old or all new. Call it
// before the program's files are used, at the start of the program and of the updater. `error`
// receives what went wrong when the outcome is Busy or Failed.
RecoveryOutcome RecoverInterruptedInstall(const QString &folder, QString *error = nullptr);

// Renames `from` to `to` in one step (replacing `to` where the system allows it).
bool renameFile(const QString &from, const QString &to, QString *error);

} // namespace pennant::archive
