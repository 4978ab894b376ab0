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
//
// One action, one commit. While a TransactionGuard holds the transaction (an
// action is in progress), only that guard commits it: commit() and
// commitRetaining() called by anything else (a routine the action calls, a
// helper that commits a data set, a nested guard) do nothing, so a routine
// that commits on its own when it runs alone is harmless inside a caller's
// action. A rollback inside the action does roll it back; the holding guard's
// commit then fails instead of committing what came after.

#include <QStringList>

#include <functional>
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
    void commit();             // hard commit: ends the transaction (nothing while a guard holds it)
    void commitRetaining();    // commits, keeps the transaction context and open cursors (likewise)
    void rollback();           // hard rollback: ends the transaction
    void rollbackRetaining();  // rolls back, keeps the transaction context and open cursors
    bool isActive() const;

    // True while a TransactionGuard holds the transaction: an action is in
    // progress and commits at its end.
    bool isHeld() const;

    // Work to do once what is written now is committed (a rebuild that reads
    // the committed rows in transactions of its own): runs right after the
    // next commit that really happens, in the order given; dropped when the
    // transaction is rolled back. Runs at once when the transaction is not
    // active. An exception of the work passes to whoever committed.
    void afterCommit(std::function<void()> work);

    // Starts the transaction when it is not active; true when it did.
    bool ensureStarted();

    Connection *connection() const;   // null once the connection was destroyed
    Firebird::ITransaction *handle() const;  // null when not active

    struct Private;
    Private *d_func() const { return d.get(); }

private:
    std::unique_ptr<Private> d;
};

// One action on a transaction. Starts the transaction when it is not active
// yet and holds it until it goes out of scope: commit() commits once at the
// end of the action; leaving the scope without commit() (an exception, an
// early return on failure) rolls it back.
//
//     TransactionGuard guard(tr);
//     q1.execute(); q2.execute();
//     guard.commit();          // an exception before this line rolls both back
//
// A guard made while another guard holds the transaction is nested: it is part
// of the outer action and its commit() does nothing. Leaving its scope without
// commit() rolls nothing back but marks the action failed: the outer guard's
// commit then throws DbError and nothing of the action is kept (a statement
// that failed does not undo the statements before it).
class TransactionGuard
{
public:
    explicit TransactionGuard(Transaction &transaction);
    ~TransactionGuard();  // rolls back when holding, not committed and still active; never throws
    TransactionGuard(const TransactionGuard &) = delete;
    TransactionGuard &operator=(const TransactionGuard &) = delete;

    void commit();           // hard commit (nothing when nested)
    void commitRetaining();  // commit keeping the transaction open (nothing when nested)
    bool isNested() const { return m_nested; }
    Transaction &transaction() { return m_tr; }

private:
    Transaction &m_tr;
    bool m_done = false;
    bool m_nested = false;
};

} // namespace pennant::db
