/*
 * Sorts engine failures by GDS code and SQLSTATE, words them for the user, and wraps writes and
 * row locks so that a clash with another user surfaces as RecordChangedError. The execute
 * functions build on one another: executeWrite translates lock and update conflicts, and the
 * guarded and first-insert forms add their own case on top. Other DbErrors pass through unchanged.
 */
#include "DbError.h"
#include "DbErrorText.h"
#include "RecordChangedError.h"
#include "Query.h"

namespace pennant::db {

DbError::DbError(const QString &message, int sqlCode, long long gdsCode, const QString &sqlState)
    : std::runtime_error(message.toStdString()),
      m_message(message),
      m_sqlCode(sqlCode),
      m_gdsCode(gdsCode),
      m_sqlState(sqlState)
{
}

QString UserText(const DbError &error)
{
    switch (error.gdsCode()) {
    case 335544665: // isc_unique_key_violation
    case 335544349: // isc_no_dup
        return QStringLiteral("A record with the same key or name is stored already.");
    case 335544466: // isc_foreign_key
        return QStringLiteral("The record is linked to another record that does not exist or still uses it.");
    case 335544347: // isc_not_valid: a check or a missing value
        return QStringLiteral("A value the record needs is missing or not allowed.");
    default:
        break;
    }
    // Codes the switch knows have returned by now; SQLSTATE is consulted last, for failures no
    // code above has settled.
    if (isConcurrentChange(error.gdsCode()))
        return QStringLiteral("Another user is changing the same record. Try again in a moment.");
    const QString state = error.sqlState();
    if (state == QLatin1String("22001")) {
        // "expected length N, actual M" names the column's length.
        const QString message = error.message();
        const int at = message.indexOf(QStringLiteral("expected length "));
        // Skips the 16 characters of the phrase and reads up to the comma: "expected length 30,
        // actual 42" gives 30. Text that is no number gives 0, and so the wording without a
        // length.
        const int length = at < 0 ? 0 : message.mid(at + 16).section(QLatin1Char(','), 0, 0).toInt();
        return length > 0 ? QStringLiteral("A text is longer than the %1 characters the database keeps.").arg(length)
                          : QStringLiteral("A text is longer than the database keeps.");
    }
    if (state == QLatin1String("22003"))
        return QStringLiteral("A number is too large for the database.");
    return error.message();
}

QString RecordChangedError::text()
{
    return QStringLiteral("Another user has changed or deleted this record since you opened it, so your changes were not saved. "
                          "Reload the record to see what it holds now, then make your changes again.");
}

// Passes no SQLSTATE, so isStatementFault is false for this error even when it carries an engine
// code.
RecordChangedError::RecordChangedError(const QString &table, long long gdsCode)
    : DbError(text(), 0, gdsCode), m_table(table)
{
}

bool isStatementFault(const DbError &error)
{
    if (!error.isFromEngine() || error.sqlState().size() != 5)
        return false;
    static const char *const kClasses[] = {"07", "21", "22", "39", "42"};
    // The class is the first two characters: "42000" gives 42 and counts as a statement fault,
    // "40001" gives 40 and does not.
    const QString cls = error.sqlState().left(2);
    for (const char *c : kClasses)
        if (cls == QLatin1String(c))
            return true;
    return false;
}

bool isConcurrentChange(long long gdsCode)
{
    switch (gdsCode) {
    case 335544336: // isc_deadlock (update conflict, lock time-out)
    case 335544345: // isc_lock_conflict
    case 335544451: // isc_update_conflict
    case 335544510: // isc_lock_timeout
        return true;
    default:
        return false;
    }
}

bool isDuplicateKey(long long gdsCode)
{
    return gdsCode == 335544665   // isc_unique_key_violation
           || gdsCode == 335544349; // isc_no_dup
}

qint64 executeWrite(Query &write, const QString &table)
{
    try {
        return write.execute();
    } catch (const RecordChangedError &) {
        // RecordChangedError is itself a DbError, so it must be caught first, or one with a
        // conflict code would be wrapped again under this table's name.
        throw;
    } catch (const DbError &e) {
        // Another workstation changed the row (committed after this statement
        // began, or still uncommitted when the lock time-out ran out).
        if (isConcurrentChange(e.gdsCode()))
            throw RecordChangedError(table, e.gdsCode());
        throw;
    }
}

qint64 executeGuardedWrite(Query &write, const QString &table)
{
    const qint64 written = executeWrite(write, table);
    // An update or delete whose WHERE finds no row is no error to the engine; the count of 0 is
    // what reveals that the row changed or went.
    if (written == 0)
        throw RecordChangedError(table);
    return written;
}

qint64 executeFirstInsert(Query &insert, const QString &table)
{
    try {
        return executeWrite(insert, table);
    } catch (const RecordChangedError &) {
        throw;
    } catch (const DbError &e) {
        // Duplicate codes are not among the conflict codes, so executeWrite lets them through to
        // here. For a first insert they mean that the row exists already.
        if (isDuplicateKey(e.gdsCode()))
            throw RecordChangedError(table, e.gdsCode());
        throw;
    }
}

int lockRows(Transaction &tr, const QString &table, const QString &select, const QVariantList &params)
{
    Query q(tr, select + QStringLiteral(" with lock"));
    q.setParams(params);
    int rows = 0;
    try {
        // The engine locks each row as it is fetched, so the loop must run to the end, and a
        // conflict can come from open() or any next(). No rows is not an error here: the caller
        // gets 0.
        for (q.open(); !q.eof(); q.next())
            ++rows;
    } catch (const DbError &e) {
        if (isConcurrentChange(e.gdsCode()))
            throw RecordChangedError(table, e.gdsCode());
        throw;
    }
    return rows;
}

} // namespace pennant::db
