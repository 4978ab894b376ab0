/*
 * Carries out one online results import from download to closing report. ImportOnlineResults
 * fetches the file into the import folder, passes it to ProcessOnlineResultsFile and, once the
 * import has succeeded, rebuilds ladders and player statistics according to the flags found in the
 * database. ProcessOnlineResultsFile reads the file into lines once, and those lines feed both the
 * import transaction and the archive copy. Failures caught during the import become text in the
 * outcome so that archiving still takes place; ImportOnlineResults then turns that text back into
 * an exception.
 */
#include "sync/OnlineResultsRun.h"

#include "core/EPYCException.h"
#include "core/ErrorBox.h"
#include "core/KeyAllocation.h"
#include "core/RowFailures.h"
#include "core/TextDecoding.h"
#include "core/WaitProgress.h"
#include "ladders/StatsModule.h"
#include "platform/db/DbError.h"
#include "platform/db/Query.h"
#include "platform/db/Statements.h"
#include "platform/db/Transaction.h"
#include "platform/dialogs/Dialogs.h"
#include "sync/OnlineResults.h"
#include "sync/OnlineResultsImport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <optional>

namespace pennant::sync {

namespace {

QStringList loadLines(const QString &fileName)
{
    QFile file(fileName);
    // Owner write is added to the permissions the file already has. On Windows this clears the
    // read-only attribute, which could otherwise stop archive from deleting the file at the end.
    file.setPermissions(file.permissions() | QFileDevice::WriteOwner);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return SplitSectionText(DecodeText(file.readAll()));
}

void status(const OnlineResultsHooks &hooks, bool span, bool progress, const QString &text, int height = 0)
{
    // The console is optional: without one the line is dropped, so callers report without testing
    // for it.
    if (hooks.status)
        hooks.status->AddStatusLine(span, progress, text, height);
}

int oneInt(db::Connection &connection, const QString &sql)
{
    return db::scalarInt(connection, sql);
}

// The archive copy in "Processed" beside the file, then the file deleted.
QString archive(const QString &fileName, const QStringList &lines)
{
    const QFileInfo info(fileName);
    const QString folder = QDir(info.absolutePath()).filePath(QStringLiteral("Processed"));
    if (!QDir().mkpath(folder))
        throw EPYCException(QStringLiteral("Cannot create ") + QDir::toNativeSeparators(folder));
    // The name carries a counter, so a second file processed on the same day gets a copy of its
    // own instead of replacing the first.
    const QString target = NextProcessedFileName(folder, QDate::currentDate());
    // QSaveFile puts the target in place only at commit. A failed write therefore leaves no
    // half-written copy, and the exception comes before the remove below, so the source file is
    // still there.
    QSaveFile out(target);
    if (!out.open(QIODevice::WriteOnly))
        throw EPYCException(QStringLiteral("Cannot create ") + QDir::toNativeSeparators(target));
    // The copy is made from the decoded lines, not from the raw bytes: it is UTF-8 with CR LF line
    // ends whatever encoding the download had.
    for (const QString &line : lines)
        out.write((line + QStringLiteral("\r\n")).toUtf8());
    if (!out.commit())
        throw EPYCException(QStringLiteral("Cannot create ") + QDir::toNativeSeparators(target));
    QFile::remove(fileName);
    return target;
}

// The rebuild's Cancel, as the window's Close button sets it.
class CancelWatch : public WaitProgress
{
public:
    explicit CancelWatch(std::function<bool()> cancelled) : cancelled_(std::move(cancelled)) {}
    void setLine(int, const QString &) override {}
    void setRange(int) override {}
    void setPosition(int) override {}
    void setCancellable(const QString &) override {}
    // No callback means not cancelled. The test comes first because calling an empty std::function
    // throws std::bad_function_call.
    bool cancelled() const override { return cancelled_ && cancelled_(); }

private:
    std::function<bool()> cancelled_;
};

} // namespace

// Import failures caught here do not reach the caller as exceptions: they come back as text in
// failure, with imported left false. An exception from the archive step is not caught and does
// pass to the caller.
OnlineResultsOutcome ProcessOnlineResultsFile(db::Connection &connection, TStatsModule &stats,
                                              const QString &fileName, const QString &logFileName, int profileId,
                                              const OLRProfileRecord &options, const OnlineResultsHooks &hooks)
{
    OnlineResultsOutcome out;
    const QStringList lines = loadLines(fileName);
    // SectionLines gives nothing for a section that is absent, has no end marker or has no lines,
    // so all three are refused here. The previous log is deleted only after this test and survives
    // a refused file.
    if (SectionLines(lines, QStringLiteral("MATCH")).isEmpty()) {
        out.failure = NotOnlineResultsFile;
    } else {
        QFile::remove(logFileName);
        // The run's number is taken first, in a transaction of its own, so that
        // the long import never waits for (or upsets) another workstation
        // taking a number from the settings row; a failed import leaves a gap.
        try {
            const int logId = NextTableID(QStringLiteral("ImportLogID"), true).toInt();
            // Lives outside the action and is copied to the outcome only after inAction has
            // returned, so an import that fails part way reports 0 matches.
            int count = 0;
            db::inAction(connection, [&](db::Transaction &tr) {
                OnlineImportRun run(tr, stats);
                run.logId = logId;
                {
                    db::Query q(tr, QStringLiteral("Select Default_Sport from IDCtrl"));
                    q.open();
                    run.sport = q.eof() ? 0 : q.asInt(0);
                    q.close();
                }
                run.options = options;
                run.logFile = logFileName;
                run.status = hooks.status;
                run.running = hooks.running;
                try {
                    ImportOnlineResultsSections(run, lines, count);
                } catch (...) {
                    // The run object dies with the lambda, so its log is copied out before the
                    // exception moves on. A failed import thus still returns the lines it had
                    // logged.
                    out.log = run.log;
                    throw;
                }
                out.log = run.log;
                db::Query history(tr, QStringLiteral("Insert into ImportLog (Log_ID, ImportDate, Scores, Players, ReimportID)"
                                                     " values (?, ?, ?, ?, 0)"));
                // This row and the profile's stamp below are given the same run.now, so the
                // history and the last synchronisation carry one time.
                history.setParams({run.logId, run.now, options.Scores ? QStringLiteral("T") : QStringLiteral("F"),
                                   options.Players ? QStringLiteral("T") : QStringLiteral("F")});
                history.execute();
                db::Query stamp(tr, QStringLiteral("Update KBYUploaderProfiles set LastSyncTime=? where ProfileID=?"));
                stamp.setParams({run.now, profileId});
                stamp.execute();
            });
            out.imported = true;
            out.matches = count;
        } catch (const OnlineImportFailure &e) {
            out.failure = e.message();
        } catch (const db::DbError &e) {
            out.failure = e.message();
        } catch (const std::exception &e) {
            // e.g. the import log that cannot be written: nothing is kept either
            out.failure = QString::fromStdString(e.what());
        }
    }
    out.archive = archive(fileName, lines);
    return out;
}

// A returned outcome with downloaded false means that no file was fetched. An import that failed
// with a text leaves as EPYCException instead, so the caller then receives neither the archive
// path nor the log lines.
OnlineResultsOutcome ImportOnlineResults(db::Connection &connection, TStatsModule &stats, const QString &importFolder,
                                         int profileId, const OnlineResultsHooks &hooks)
{
    const QDir folder(importFolder);
    const QString fileName = folder.filePath(OnlineResultsFileName);
    OnlineFetchHooks fetch;
    fetch.setup = hooks.setup;
    fetch.status = hooks.status;
    fetch.proxy = hooks.proxy;
    fetch.http = hooks.http;
    fetch.stopped = hooks.stop;
    OnlineResultsOutcome out;
    if (!FetchOnlineResultsFile(connection, fileName, fetch))
        return out;
    const OLRProfileRecord options = OLRProfile();
    const QString logFileName = folder.filePath(OnlineResultsLogFileName);
    out = ProcessOnlineResultsFile(connection, stats, fileName, logFileName, profileId, options, hooks);
    // Set after the assignment above, which replaces the whole outcome and would wipe an earlier
    // value.
    out.downloaded = true;
    if (!out.imported) {
        if (options.Prompts)
            ui::dialogs().message(OnlineResultsCancelled, ui::Icon::Warning);
        status(hooks, true, false, OnlineResultsCancelled);
        // NotOnlineResultsFile is kept off the console and reaches the user only through the
        // exception thrown below.
        if (!out.failure.isEmpty() && out.failure != NotOnlineResultsFile)
            status(hooks, true, false, out.failure);
        // the window that runs the import shows why in its error box
        if (!out.failure.isEmpty())
            throw EPYCException(out.failure);
        return out;
    }
    // Flags left by earlier imports count too.
    const int ladders = oneInt(connection, QStringLiteral("Select count(*) from Ladderstatus where Rebuilt='F'"));
    // Both counts are taken before the ladder rebuild starts, so flags changed by that rebuild do
    // not alter the branches chosen below.
    const int players =
        oneInt(connection, QStringLiteral("Select count(NeedsRebuild) from SeasonStats where NeedsRebuild='T'"));
    // The import is already committed, so a ladder rebuild that fails is reported on the console
    // and the run carries on with the player statistics.
    try {
        if (ladders > 0) {
            status(hooks, false, true, QStringLiteral("Building Ladders and Round Statistics.."), 50);
            stats.RebuildFlaggedLadders(true, hooks.ladderProgress);
        } else {
            status(hooks, true, false, QStringLiteral("There are no ladders to rebuild."), 50);
        }
    } catch (const std::exception &e) {
        status(hooks, true, false, QStringLiteral("An error has occurred in rebuilding the ladders. The error message is ") +
                                       QString::fromStdString(e.what()));
    }
    // Holds a player statistics failure until the completion message and the log question are
    // done; it is thrown as the last step.
    std::optional<NamedFailure> statsFailed;
    if (players > 0 && options.RebuildStats) {
        status(hooks, true, false,
               QStringLiteral("Player statistics will now be rebuilt for %1 player(s).").arg(players) +
                   QStringLiteral(" Press Close button to stop rebuilding"),
               50);
        CancelWatch cancel(hooks.statsCancelled);
        try {
            // Only a true return prints the "rebuilt" line. After a false one the run simply goes
            // on to the completion message.
            if (stats.RebuildPlayerStats({.showProgress = true,
                                          .allowCancel = true,
                                          .career = options.RebuildStatsOption == 1,
                                          .webProgress = true,
                                          .progress = &cancel,
                                          .web = hooks.statsProgress}))
                status(hooks, true, false, QStringLiteral("Player stats rebuilt"));
        } catch (const NamedFailure &e) {
            // The rows that failed are raised once the processing is complete.
            statsFailed = e;
        }
    } else if (players > 0) {
        status(hooks, true, false,
               QStringLiteral("There are %1 player statistics which will require rebuilding").arg(players), 50);
    } else {
        status(hooks, true, false, QStringLiteral("There are no player statistics to rebuild"), 50);
    }
    status(hooks, true, false, QStringLiteral("Online results processing is now complete"));
    if (options.Prompts &&
        ui::dialogs().confirm(QStringLiteral("Online results processing is now complete. Would you like to see the "
                                             "import log file of matches processed?"),
                              ui::Icon::Question) &&
        hooks.openLog) {
        try {
            hooks.openLog(logFileName);
        } catch (const NamedFailure &e) {
            // With no statistics failure waiting, the log's own error leaves unchanged. Otherwise
            // the two are merged into one list, since only one exception can leave the function.
            if (!statsFailed)
                throw;
            // A log that cannot be opened is said after the rows that failed.
            RowFailures both(statsFailed->where());
            both.addRows(*statsFailed);
            both.add({}, e);
            both.raise();
        }
    }
    if (statsFailed)
        throw *statsFailed;
    return out;
}

} // namespace pennant::sync
