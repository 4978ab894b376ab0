#pragma once
// Internal: access to fbclient's OO API shared by the data layer's sources.
// Not part of the public API.

#include "Connection.h"
#include "DbError.h"
#include "Query.h"
#include "Transaction.h"

#include <firebird/Interface.h>

#include <QString>
#include <functional>
#include <vector>

namespace pennant::db::fb {

Firebird::IMaster *master();   // created on first use; the one process-wide object
Firebird::IUtil *util();
// The engine's shutdown on a termination signal is refused from now on (its
// connections stay open); false when the engine could not be asked to.
bool RefuseShutdownOnSignals();

// A status vector with the checking wrapper, reused across calls.
class Status
{
public:
    Status();
    ~Status();
    Status(const Status &) = delete;
    Status &operator=(const Status &) = delete;

    Firebird::CheckStatusWrapper *operator&() { return &m_wrapper; }
    bool failed() const { return (m_status->getState() & Firebird::IStatus::STATE_ERRORS) != 0; }
    // Throws DbError with the engine's message when the last call failed;
    // `context` (e.g. the SQL) goes in front of the engine's text when not empty.
    // `suffix` (e.g. the SQL text) goes after it.
    void check(const QString &context = {}, const QString &suffix = {}) { if (failed()) raise(context, suffix); }
    [[noreturn]] void raise(const QString &context, const QString &suffix = {});
    DbError error(const QString &context, const QString &suffix = {}) const;
    void clear() { m_status->init(); }

private:
    Firebird::IStatus *m_status;
    Firebird::CheckStatusWrapper m_wrapper;
};

// Builds a DPB/TPB/SPB with IXpbBuilder; the bytes are copied out.
class Xpb
{
public:
    explicit Xpb(unsigned kind);
    ~Xpb();
    Xpb &tag(unsigned char t);
    Xpb &integer(unsigned char t, int value);
    Xpb &string(unsigned char t, const QString &value);
    Xpb &bytes(unsigned char t, const QByteArray &value);
    QByteArray data();

private:
    Status m_st;
    Firebird::IXpbBuilder *m_b;
};

// Objects that refer to a transaction and must hear when it ends or goes away.
struct TransactionUser
{
    virtual ~TransactionUser() = default;
    // Called before a commit/rollback is sent (retaining: the context stays).
    virtual void transactionEnding(bool commit, bool retaining) = 0;
    // Called after the commit/rollback succeeded.
    virtual void transactionEnded(bool commit, bool retaining) { (void)commit; (void)retaining; }
    virtual void transactionDestroyed() = 0;
};

// Objects holding a prepared statement on a connection.
struct StatementUser
{
    virtual ~StatementUser() = default;
    virtual void connectionClosing() = 0;
};

} // namespace pennant::db::fb

namespace pennant::db {

struct Connection::Private
{
    Firebird::IProvider *provider = nullptr;
    Firebird::IAttachment *att = nullptr;
    QString database;
    QString user;
    ConnectionParams params;                       // as last opened, for reopen()
    std::vector<Transaction *> transactions;       // every Transaction on this connection
    std::vector<fb::StatementUser *> statements;   // every prepared statement on it
    fb::Status status;

    void attach(const ConnectionParams &params, bool create, const CreateOptions &options);
};

struct Transaction::Private
{
    Connection *conn = nullptr;
    TransactionOptions options;
    Firebird::ITransaction *tra = nullptr;
    std::vector<fb::TransactionUser *> users;
    fb::Status status;
    // The guard that holds the transaction for an action, and whether the
    // action was rolled back under it.
    const TransactionGuard *holder = nullptr;
    bool abandoned = false;
    std::vector<std::function<void()>> afterCommit;

    void runAfterCommit();

    void end(bool commit, bool retaining);
    // The attachment goes while the transaction could not be rolled back
    // (the engine refused): the engine ends it with the attachment, and the
    // handle is given up so that the object can start anew.
    void giveUp();
    void notifyDestroyed();
};

template<class T>
void eraseValue(std::vector<T> &v, const T &value)
{
    for (auto it = v.begin(); it != v.end(); ++it)
        if (*it == value) { v.erase(it); return; }
}

} // namespace pennant::db
