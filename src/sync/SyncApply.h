#pragma once
// Applying a downloaded change file to the local tables: the sections of the
// file are taken out in their order and each line is written into its area's
// table, rows matched by their online id and lookup values translated from
// online ids into local keys (the areas and their columns from SYNCDATA and
// SYNCFIELDS of the profile).
//
// One file is one action: everything is written in the caller's transaction,
// each line under a savepoint of its own. A line that fails is rolled back to
// its savepoint and logged with its error, and the next line follows. A file
// with a line longer than its format writes nothing (SyncFileRefused). While
// the file is applied the transaction sets PENNANT_SKIP_TRIGGERS, so that the
// last-updated triggers keep the stamps the service sent; other transactions
// are not touched.

#include "sync/SyncText.h"

#include <platform/db/Connection.h>
#include <platform/db/Transaction.h>

#include <QList>
#include <QString>

#include <functional>

namespace pennant::sync {

struct SyncApplyOptions
{
    QString logFile;           // the run log; empty for none
    QString languageCode;      // the interface language of the codes' names; empty: the program's
    std::function<void(const QString &)> status;   // status lines; may be empty
    // The progress cell of the section's status line: "  <p>%  <i> of <n>" as the lines go.
    std::function<void(const QString &)> progress;
};

struct [[nodiscard]] SyncApplyResult
{
    int linesWritten = 0;      // rows inserted or updated
    int linesFailed = 0;       // lines rolled back with an error (logged)
    QString firstFailure;      // the error of the first of them, with its line
    // Members whose member type changed (their package was applied), in order.
    QList<int> updatedMembers;
};

// Applies the change file's text (lines as read). Throws SyncFileRefused for
// a file that cannot be applied, db::DbError for a failure outside the lines.
SyncApplyResult ApplySyncText(db::Transaction &tr, int profileId, const QStringList &fileLines,
                              const SyncApplyOptions &options = {});

// Reads the file (UTF-8, else Windows-1252) and applies it as ApplySyncText.
SyncApplyResult ProcessSyncFile(db::Transaction &tr, int profileId, const QString &fileName,
                                const SyncApplyOptions &options = {});

// As its own action: one transaction committed once, then members that now
// share an online id are merged.
SyncApplyResult ProcessSyncFile(db::Connection &conn, int profileId, const QString &fileName,
                                const SyncApplyOptions &options = {});

// The offline import of a change file for a profile: a missing file is
// refused (EPYCException); the file is applied as one action with its log
// beside it (the name with " import log" before the extension), whole or not
// at all: a line that cannot be written, or any other failure, rolls the
// whole file back and is refused with a message that says what failed (the
// window shows it). After a success the user may open the log. The options'
// status and progress show the work (their log file is replaced by the
// import log).
void ImportSyncFile(db::Connection &conn, const QString &fileName, int profileId,
                    const SyncApplyOptions &options = {});

// The log of an offline import: "x.txt" gives "x import log.txt"; only the
// last extension counts ("a.txt/b.txt" gives "a.txt/b import log.txt"), and a
// name without one gets " import log" added ("x" gives "x import log").
QString ImportLogFileName(const QString &fileName);

} // namespace pennant::sync
