/*
 * Turns the rows of a sheet into new Postcode records and reports what became of the run. The run
 * function hands each row to the insert function inside one transaction, sets a savepoint before
 * it and stops at the first row that throws. Counts and messages gather in the outcome while log
 * lines gather in memory. The lines go to the log file only after the commit has succeeded or
 * failed, so that the log can tell the final result.
 */
#include "import/PostcodeImport.h"

#include "core/DateHelpers.h"
#include "core/ErrorBox.h"
#include "core/Logs.h"
#include "import/MemberImport.h"
#include "platform/db/Connection.h"
#include "platform/db/Query.h"
#include <platform/db/Savepoint.h>
#include "platform/db/Transaction.h"

#include <QDate>
#include <QTime>

namespace pennant {

namespace {

QString stamp()
{
    return DisplayDate(QDate::currentDate()) + QLatin1Char(' ') + QTime::currentTime().toString(QStringLiteral("hh:mm:ss"));
}

} // namespace

int AddImportedPostcode(db::Transaction &tr, const QStringList &cells)
{
    db::Query q(tr, QStringLiteral("Insert into Postcode (No_,Name,Postcode,State,Region,Abbrev) Values "
                                   "(Next Value for Gen_Postcode_ID,:Name,:Postcode,:State,:Region,:Abbrev) "
                                   "Returning No_"));
    // value() gives an empty string for a cell past the end, so a row of two cells still fills all
    // five parameters.
    q.setParam(QStringLiteral("Name"), cells.value(0).left(30));
    q.setParam(QStringLiteral("Postcode"), cells.value(1).left(15));
    q.setParam(QStringLiteral("State"), cells.value(2).left(30));
    q.setParam(QStringLiteral("Region"), cells.value(3).left(30));
    q.setParam(QStringLiteral("Abbrev"), cells.value(4).left(10));
    q.execute();
    return q.asInt(0);
}

PostcodeImportOutcome RunPostcodeImport(db::Connection &conn, const QString &filePath, const office::SheetRows &rows,
                                        const PostcodeImportHooks &hooks)
{
    PostcodeImportOutcome outcome;
    // The lines wait for the commit: a run cut off says nothing was added.
    QStringList lines;
    auto log = [&](const QString &line) { lines << line; };
    auto writeLog = [&] {
        if (!hooks.LogFile.isEmpty())
            for (const QString &line : std::as_const(lines))
                AppendToLog(hooks.LogFile, line, false);
        lines.clear();
    };
    log(ImportLogStartLine(filePath));
    log(QString());
    // One action: one transaction, each row under a savepoint; a failing row
    // goes back to its savepoint and ends the run, the rows before it are
    // committed with the run.
    // Hand-built: a commit that fails is told in the outcome and the log, not thrown.
    db::Transaction tr(conn);
    db::TransactionGuard action(tr);
    db::Savepoint rowSave(tr, QStringLiteral("POSTCODE_ROW"));
    for (int r = 1; r <= rows.size(); ++r) {
        const QStringList &cells = rows.at(r - 1);
        // Cut to the same 30 characters as the insert, so that progress and log show the name as
        // stored.
        const QString name = cells.value(0).left(30);
        if (hooks.Progress)
            hooks.Progress(QStringLiteral("Importing record %1 %2").arg(r).arg(name));
        // Set again for each row, so that undo() takes back the failing row alone and not the ones
        // before it.
        rowSave.set();
        try {
            const int key = AddImportedPostcode(tr, cells);
            ++outcome.Added;
            log(QStringLiteral("%1, %2 - %3 successfully added").arg(stamp()).arg(key).arg(name));
        } catch (const std::exception &e) {
            rowSave.undo();
            outcome.Stopped = true;
            outcome.Error = FailureMessage(e);
            log(QStringLiteral("%1, %2 import failed. Message was %3").arg(stamp(), name, outcome.Error));
            break;
        }
    }
    for (const QString &line : ImportLogEndLines(filePath))
        log(line);
    try {
        action.commit();
    } catch (const std::exception &e) {
        // Failed takes the count before Added is cleared: with 5 rows added and a failed commit,
        // Failed is 5 and Added 0. The error of a row that stopped the run earlier is replaced by
        // the commit's.
        outcome.Failed = outcome.Added;
        outcome.Added = 0;
        outcome.Stopped = true;
        outcome.Error = FailureMessage(e);
        log(QStringLiteral("%1, the import could not be saved; no postal code of it was kept. Message was %2")
                .arg(stamp(), outcome.Error));
    }
    writeLog();
    if (hooks.Progress)
        hooks.Progress(QStringLiteral("Import complete"));
    return outcome;
}

} // namespace pennant
