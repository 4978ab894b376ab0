#pragma once
// A save refused because the row no longer holds what this workstation read.
//
// A data set writes a row it read only while the row still holds, in every
// column the update writes, the value read (blobs excepted), in the write's
// own transaction. When it does not (another user saved it meanwhile), or the
// write meets another transaction's change of the row (committed after the
// statement began, or still uncommitted when the lock time-out ends), nothing
// is written and RecordChangedError is thrown: a DbError whose message is the
// words the user is told. Reading the row again (refresh, or close and open)
// takes the other user's values as the new starting point.

#include "DbError.h"

#include <QStringList>
#include <QVariantList>

namespace pennant::db {

class Query;
class Transaction;

class RecordChangedError : public DbError
{
public:
    // Table: the table written; may be empty.
    explicit RecordChangedError(const QString &table, long long gdsCode = 0);
    QString table() const { return m_table; }
    // "Another user has changed or deleted this record since you opened it, ..."
    static QString text();

private:
    QString m_table;
};

// True for the engine's answers to a write that met another transaction's
// change of the same row (update conflict, lock conflict or time-out, deadlock).
bool isConcurrentChange(long long gdsCode);

// True for a write refused because a row of the same key is already there.
bool isDuplicateKey(long long gdsCode);

// Writes that change a row this workstation read earlier, outside a data set,
// keep the data sets' rule with these:
//
// Runs Write; another transaction's change of the row in the way becomes
// RecordChangedError for Table. The rows written.
qint64 executeWrite(Query &write, const QString &table);
// Runs Write, whose condition holds only while the row still holds what this
// workstation read (e.g. "... where KEY=:K and VOTES=:OLD_VOTES"): no row
// written, or another transaction's change in the way, throws
// RecordChangedError for Table, and nothing is written.
qint64 executeGuardedWrite(Query &write, const QString &table);
// Runs Insert, the first row of its key, made because none was there when this
// workstation read: another user's row of that key, saved meanwhile, throws
// RecordChangedError for Table.
qint64 executeFirstInsert(Query &insert, const QString &table);
// Locks the rows of Table that Select ("select ... from <Table> where ...",
// written in code) gives until Tr ends, so that they still hold, when Tr
// writes them, what Tr reads of them now: another workstation's change not
// committed yet, or committed after this one began to wait, throws
// RecordChangedError for Table. The number of rows locked.
int lockRows(Transaction &tr, const QString &table, const QString &select, const QVariantList &params);

} // namespace pennant::db
