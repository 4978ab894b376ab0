#pragma once

#include <QString>
#include <QStringList>
#include <vector>

namespace pennant::archive {

// Replaces files as one step that can be undone.
//
// New content is first written to a staged file beside the file it replaces. commit() moves every
// staged file into place and keeps each replaced file as a hidden backup beside it; finish() then
// removes the backups, rollback() puts them back. A transaction that is destroyed without finish()
// rolls back, so an error that escapes never leaves half an installation behind.
class InstallTransaction
{
public:
    InstallTransaction() = default;
    InstallTransaction(const InstallTransaction &) = delete;
    InstallTransaction &operator=(const InstallTransaction &) = delete;
    ~InstallTransaction();

    // Creates an empty staged file that will become `finalPath` at the next commit and returns its
    // path, or an empty text (with `error` set) when the file cannot be created. Staging the same
    // final path twice keeps only the later file.
    QString stage(const QString &finalPath, QString *error);
    // Marks `path` to be removed at the next commit (kept as a backup until finish()).
    void stageRemoval(const QString &path);
    // Forgets (and deletes) every staged file that is not committed yet.
    void discardStaged();
    bool hasStaged() const { return !m_staged.empty(); }

    // Moves the staged files into place. When a move fails, the moves of this commit are undone,
    // the remaining staged files are deleted, and false is returned with `error` set.
    bool commit(QString *error);
    // Undoes every commit so far, newest first. Returns false when a file could not be put back;
    // `problems` then names each such file.
    bool rollback(QStringList *problems = nullptr);
    // Makes every commit final: the backups are removed.
    void finish();
    // Number of files committed and not yet finished or rolled back.
    int committedCount() const { return int(m_done.size()); }

private:
    struct Staged
    {
        QString finalPath;
        QString stagedPath; // empty for a removal
    };
    struct Done
    {
        QString finalPath;
        QString backupPath; // empty when nothing was there before
        bool removal = false;
    };

    bool undo(const Done &done, QString *problem);

    std::vector<Staged> m_staged;
    std::vector<Done> m_done;
};

// Renames `from` to `to` in one step (replacing `to` where the system allows it).
bool renameFile(const QString &from, const QString &to, QString *error);

} // namespace pennant::archive
