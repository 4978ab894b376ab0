#include "Transaction.h"

#include "FbApi.h"
#include "TransactionHold.h"

#include <utility>

using namespace Firebird;

namespace pennant::db {

namespace {

AfterCommitReporter &afterCommitReporter()
{
    static AfterCommitReporter reporter;
    return reporter;
}

} // namespace

AfterCommitReporter setAfterCommitReporter(AfterCommitReporter reporter)
{
    return std::exchange(afterCommitReporter(), std::move(reporter));
}

Transaction::Transaction(Connection &connection, const TransactionOptions &options)
    : d(std::make_unique<Private>())
{
    d->conn = &connection;
    d->options = options;
    connection.d_func()->transactions.push_back(this);
}

Transaction::~Transaction()
{
    if (d->tra) {
        try {
            rollback();
        } catch (const DbError &e) {
            qWarning("Rolling back a transaction failed: %s", qPrintable(e.message()));
            if (d->tra) {
                d->tra->release();
                d->tra = nullptr;
            }
        }
    }
    d->notifyDestroyed();
    if (d->conn)
        eraseValue(d->conn->d_func()->transactions, this);
}

void Transaction::Private::notifyDestroyed()
{
    // A user may destroy other users while it reacts (a data set frees its
    // queries), and those take themselves off the list: take one at a time.
    while (!users.empty()) {
        fb::TransactionUser *u = users.back();
        users.pop_back();
        u->transactionDestroyed();
    }
}

void Transaction::setOptions(const TransactionOptions &options)
{
    if (d->tra)
        throw DbError(QStringLiteral("The options of an active transaction cannot be changed."));
    d->options = options;
}

const TransactionOptions &Transaction::options() const
{
    return d->options;
}

void Transaction::start()
{
    if (d->tra)
        throw DbError(QStringLiteral("The transaction is already active."));
    if (!d->conn || !d->conn->isConnected())
        throw DbError(QStringLiteral("Cannot start a transaction: not connected to a database."));

    fb::Xpb tpb(IXpbBuilder::TPB);
    tpb.tag(d->options.readOnly ? isc_tpb_read : isc_tpb_write);
    if (d->options.isolation == Isolation::Snapshot) {
        tpb.tag(isc_tpb_concurrency);
    } else {
        tpb.tag(isc_tpb_read_committed);
        tpb.tag(isc_tpb_rec_version);
    }
    if (d->options.lockTimeoutSeconds == 0) {
        tpb.tag(isc_tpb_nowait);
    } else {
        tpb.tag(isc_tpb_wait);
        if (d->options.lockTimeoutSeconds > 0)
            tpb.integer(isc_tpb_lock_timeout, d->options.lockTimeoutSeconds);
    }
    for (const QString &table : d->options.protectedWriteTables) {
        tpb.string(isc_tpb_lock_write, table);
        tpb.tag(isc_tpb_protected);
    }
    const QByteArray bytes = tpb.data();
    ITransaction *t = d->conn->handle()->startTransaction(
        &d->status, unsigned(bytes.size()), reinterpret_cast<const unsigned char *>(bytes.constData()));
    d->status.check(QStringLiteral("Starting a transaction:"));
    d->tra = t;
}

bool Transaction::ensureStarted()
{
    if (d->tra)
        return false;
    start();
    return true;
}

void Transaction::Private::end(bool commit, bool retaining)
{
    if (!tra)
        throw DbError(QStringLiteral("The transaction is not active."));
    const auto copy = users;
    for (fb::TransactionUser *u : copy)
        u->transactionEnding(commit, retaining);
    if (commit && retaining)
        tra->commitRetaining(&status);
    else if (commit)
        tra->commit(&status);
    else if (retaining)
        tra->rollbackRetaining(&status);
    else
        tra->rollback(&status);
    if (status.failed()) {
        // A failed commit leaves the transaction active: the caller rolls it back.
        status.raise(commit ? QStringLiteral("Commit failed:") : QStringLiteral("Rollback failed:"));
    }
    if (!retaining)
        tra = nullptr;  // commit()/rollback() released the interface
    if (!commit) {
        afterCommit.clear();
        if (holder)
            abandoned = true;  // the holding action's commit must not keep what follows
    }
    const auto after = users;
    for (fb::TransactionUser *u : after)
        u->transactionEnded(commit, retaining);
    if (commit)
        runAfterCommit();
}

void Transaction::Private::giveUp()
{
    if (!tra)
        return;
    tra->release();
    tra = nullptr;
    afterCommit.clear();
    if (holder)
        abandoned = true;
    const auto after = users;
    for (fb::TransactionUser *u : after)
        u->transactionEnded(false, false);
}

void Transaction::Private::runAfterCommit()
{
    // Work added while running runs too (after the work before it). The
    // action is kept by now: a failure of the work is its own to show, and is
    // never passed on as if the commit had failed.
    while (!afterCommit.empty()) {
        std::function<void()> work = std::move(afterCommit.front());
        afterCommit.erase(afterCommit.begin());
        try {
            if (work)
                work();
        } catch (const std::exception &e) {
            qWarning("Work after a commit failed: %s", e.what());
            if (afterCommitReporter())
                afterCommitReporter()(e);
        }
    }
}

void Transaction::commit()
{
    if (!d->holder)
        d->end(true, false);
}

void Transaction::commitRetaining()
{
    if (!d->holder)
        d->end(true, true);
}

void Transaction::rollback() { d->end(false, false); }
void Transaction::rollbackRetaining() { d->end(false, true); }

bool Transaction::isActive() const
{
    return d->tra != nullptr;
}

Connection *Transaction::connection() const
{
    return d->conn;
}

ITransaction *Transaction::handle() const
{
    return d->tra;
}

bool IsHeld(const Transaction &transaction)
{
    return transaction.d_func()->holder != nullptr;
}

void AfterCommit(Transaction &transaction, std::function<void()> work)
{
    if (!work)
        return;
    Transaction::Private *d = transaction.d_func();
    if (!d->tra) {
        work();
        return;
    }
    d->afterCommit.push_back(std::move(work));
}

// A guard holds its transaction when it is Private::holder; any other guard
// made while the transaction was held is nested in that action. (The guard's
// layout has no room of its own for this: the holder says it.)
TransactionGuard::TransactionGuard(Transaction &transaction) : m_tr(transaction)
{
    Transaction::Private *d = m_tr.d_func();
    if (d->holder)
        return;  // nested in the holder's action
    m_tr.ensureStarted();
    d->holder = this;
    d->abandoned = false;
}

bool IsNested(const TransactionGuard &guard)
{
    return const_cast<TransactionGuard &>(guard).transaction().d_func()->holder != &guard;
}

TransactionGuard::~TransactionGuard()
{
    Transaction::Private *d = m_tr.d_func();
    if (d->holder != this) {
        // Nested (an owner's holder is cleared only by its own successful
        // commit, after which it is done): a part of the action that did not
        // finish keeps the action from committing.
        if (!m_done && d->holder)
            d->abandoned = true;
        return;
    }
    d->holder = nullptr;
    d->abandoned = false;
    if (m_done || !m_tr.isActive())
        return;
    try {
        m_tr.rollback();
    } catch (const DbError &e) {
        qWarning("Rolling back a transaction failed: %s", qPrintable(e.message()));
    }
}

namespace {

// The holding guard's commit: refused when a part of the action failed; the
// work that runs after the commit is not part of the action and may commit.
void commitHeld(Transaction &tr, const TransactionGuard *guard, bool retaining)
{
    Transaction::Private *d = tr.d_func();
    if (d->abandoned)
        throw DbError(QStringLiteral("A step of this action failed and was rolled back; nothing was committed."));
    d->holder = nullptr;
    try {
        d->end(true, retaining);
    } catch (...) {
        d->holder = guard;  // still this guard's to roll back
        throw;
    }
    if (retaining)
        d->holder = guard;  // the action goes on under the same guard
}

} // namespace

void TransactionGuard::commit()
{
    if (m_tr.d_func()->holder == this)
        commitHeld(m_tr, this, false);
    m_done = true;
}

void TransactionGuard::commitRetaining()
{
    if (m_tr.d_func()->holder == this)
        commitHeld(m_tr, this, true);
    m_done = true;
}

} // namespace pennant::db
