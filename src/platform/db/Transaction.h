#pragma once
// Transactions. A connection can have any number of them active at once; each
// data set may own one or share another's.
//
// Default (TransactionOptions{}): READ COMMITTED with RECORD_VERSION, read-write,
// WAIT with a lock time-out of 10 seconds. Readers never wait (record versions);
// a writer that meets a row locked by another transaction waits up to the
// time-out for it to end, then fails with the engine's lock-conflict error
// instead of hanging the user interface. lockTimeoutSeconds 0 means NO WAIT,
// a negative value waits without limit.
//
// Queries and data sets start their transaction themselves when it is not active
// (and roll it back again when the statement that started it fails); committing
// and rolling back is always the caller's decision.
//
// commit() and rollback() end the transaction and close the open cursors of
// queries running in it; commitRetaining() and rollbackRetaining() keep the
// transaction and its cursors open.

#include <QStringList>

#include <memory>

namespace Firebird { class ITransaction; }

namespace pennant::db {

class Connection;

enum class Isolation {
    ReadCommitted,   // sees what others committed, at each statement (record_version)
    Snapshot,        // one stable view from the start of the transaction (concurrency)
};

struct TransactionOptions
{
    Isolation isolation = Isolation::ReadCommitted;
    bool readOnly = false;
    int lockTimeoutSeconds = 10;
    // Tables (names as stored, e.g. "IDCTRL") this transaction reserves for
    // protected write when it starts: others may read them but not write them
    // until it ends. A start waits (as the lock time-out says) while another
    // transaction writes or reserves one of them, so such transactions take
    // turns instead of meeting in update conflicts.
    QStringList protectedWriteTables;

    static TransactionOptions snapshot() { TransactionOptions o; o.isolation = Isolation::Snapshot; return o; }
    // Read-only read committed: used for reports and for running a user's own conditions.
    static TransactionOptions readOnlyCommitted() { TransactionOptions o; o.readOnly = true; return o; }
};

class Transaction
{
public:
    explicit Transaction(Connection &connection, const TransactionOptions &options = {});
    ~Transaction();  // rolls back when active; never throws
    Transaction(const Transaction &) = delete;
    Transaction &operator=(const Transaction &) = delete;

    // Options apply from the next start(). Throws DbError when active.
    void setOptions(const TransactionOptions &options);
    const TransactionOptions &options() const;

    void start();              // throws DbError when already active or the connection is closed
    void commit();             // hard commit: ends the transaction
    void commitRetaining();    // commits, keeps the transaction context and open cursors
    void rollback();           // hard rollback: ends the transaction
    void rollbackRetaining();  // rolls back, keeps the transaction context and open cursors
    bool isActive() const;

    // Starts the transaction when it is not active; true when it did.
    bool ensureStarted();

    Connection *connection() const;   // null once the connection was destroyed
    Firebird::ITransaction *handle() const;  // null when not active

    struct Private;
    Private *d_func() const { return d.get(); }

private:
    std::unique_ptr<Private> d;
};

// Rolls the transaction back when it goes out of scope without commit().
// Starts the transaction when it is not active yet.
//
//     TransactionGuard guard(tr);
//     q1.execute(); q2.execute();
//     guard.commit();          // an exception before this line rolls both back
class TransactionGuard
{
public:
    explicit TransactionGuard(Transaction &transaction);
    ~TransactionGuard();  // rolls back when not committed and still active; never throws
    TransactionGuard(const TransactionGuard &) = delete;
    TransactionGuard &operator=(const TransactionGuard &) = delete;

    void commit();           // hard commit
    void commitRetaining();  // commit keeping the transaction open
    Transaction &transaction() { return m_tr; }

private:
    Transaction &m_tr;
    bool m_done = false;
};

} // namespace pennant::db
