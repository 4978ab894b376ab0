#pragma once
// Reading a whole document from one consistent view of the database.

#include <platform/db/Transaction.h>

namespace pennant::db {

// Reads in a read-only snapshot of its own (db::readOnly reads committed
// rows): every statement of Work sees the database as it stood when the
// transaction started. Ends without writing anything when Work returns or
// throws; returns what Work returns.
template <typename Work>
auto readSnapshot(Connection &conn, Work &&work)
{
    TransactionOptions options = TransactionOptions::snapshot();
    options.readOnly = true;
    Transaction tr(conn, options);
    tr.start();
    return work(tr);   // the transaction's destructor ends it
}

} // namespace pennant::db
