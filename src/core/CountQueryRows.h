#pragma once
// The number of rows a select would return.
#include <QString>

namespace pennant {

namespace db {
class Transaction;
}

// Counted by the server over the select as written (distinct, group by and
// union selects included). Failures pass to the caller (db::DbError).
int CountQueryRows(db::Transaction &tr, const QString &sql);
// The same on a read-only transaction of the main database.
int CountQueryRows(const QString &sql);

} // namespace pennant
