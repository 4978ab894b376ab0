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

namespace pennant::db {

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

} // namespace pennant::db
