#pragma once
// One-off statements and one-action transactions: the small helpers every
// logic file uses instead of building a Query for a single statement.
//
//     db::exec(tr, "update TEAMS set Name=? where Team_ID=?", {name, teamId});
//     const int n = db::scalarInt(tr, "select count(*) from TEAMS where Club_ID=?", {clubId});
//     const QList<int> ids = db::intColumn(tr, "select Team_ID from TEAMS where Club_ID=?", {clubId});
//
//     db::inAction(conn, [&](db::Transaction &tr) { ...; });      // commits once
//     const int total = db::readOnly(conn, [&](db::Transaction &tr) { return ...; });
//
// Values are bound by position (the i-th parameter of the text, whatever its
// name). Each call prepares its statement afresh: a loop that runs the same
// text many times keeps a Query, or a db::Run (Run.h) for a whole run.

#include <platform/db/Connection.h>
#include <platform/db/Query.h>
#include <platform/db/Transaction.h>

#include <QList>
#include <QString>
#include <QVariant>
#include <QVariantList>

#include <type_traits>

namespace pennant::db {

// Runs a statement; the rows it affected (0 for statements that affect none).
qint64 exec(Transaction &tr, const QString &sql, const QVariantList &params = {});

// The first column of the first row; an invalid QVariant for no row or NULL.
QVariant scalar(Transaction &tr, const QString &sql, const QVariantList &params = {});
// The same as a number or text: no row and NULL give 0 or "".
int scalarInt(Transaction &tr, const QString &sql, const QVariantList &params = {});
qint64 scalarInt64(Transaction &tr, const QString &sql, const QVariantList &params = {});
double scalarDouble(Transaction &tr, const QString &sql, const QVariantList &params = {});
QString scalarString(Transaction &tr, const QString &sql, const QVariantList &params = {});
// True when the select gives at least one row.
bool exists(Transaction &tr, const QString &sql, const QVariantList &params = {});

// The first column of every row, in the select's order (NULL gives 0 or "").
QList<int> intColumn(Transaction &tr, const QString &sql, const QVariantList &params = {});
QStringList stringColumn(Transaction &tr, const QString &sql, const QVariantList &params = {});

// One action in a transaction of its own: Work(tr) runs under a
// TransactionGuard and its work is committed once when it returns; when it
// throws, nothing of it is kept and the exception goes on to the caller.
// Returns what Work returns.
template <typename Work>
auto inAction(Connection &conn, Work &&work)
{
    Transaction tr(conn);
    TransactionGuard guard(tr);
    if constexpr (std::is_void_v<std::invoke_result_t<Work &, Transaction &>>) {
        work(tr);
        guard.commit();
    } else {
        auto result = work(tr);
        guard.commit();
        return result;
    }
}

// Reads in a read-only transaction of its own that ends (without writing
// anything) when Work returns or throws. Returns what Work returns.
template <typename Work>
auto readOnly(Connection &conn, Work &&work)
{
    Transaction tr(conn, TransactionOptions::readOnlyCommitted());
    tr.start();
    return work(tr);   // the transaction's destructor ends it
}

// The one-value reads on their own: each runs in a read-only transaction of
// its own (as readOnly), for a window or a check that reads one value.
QVariant scalar(Connection &conn, const QString &sql, const QVariantList &params = {});
int scalarInt(Connection &conn, const QString &sql, const QVariantList &params = {});

// The database file that Conn has open, as the engine names it. The engine
// reports no more than 255 bytes of a path (MON$DATABASE_NAME and the
// attachment's information alike): a longer one is the path the connection
// was opened with (without its server part; made absolute for a local file).
QString databaseFileName(Connection &conn);

} // namespace pennant::db
