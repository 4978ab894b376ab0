#pragma once
// Small statement helpers of the competition routines: one statement with its
// values bound by position, in the caller's transaction.
#include <platform/db/Query.h>
#include <platform/db/Transaction.h>

#include <QString>
#include <QVariant>
#include <QVariantList>

namespace pennant::competitions::detail {

inline qint64 exec(db::Transaction &tr, const QString &sql, const QVariantList &params = {})
{
    db::Query q(tr, sql);
    q.setParams(params);
    return q.execute();
}

// The first column of the first row; an invalid QVariant for no row or NULL.
inline QVariant scalar(db::Transaction &tr, const QString &sql, const QVariantList &params = {})
{
    db::Query q(tr, sql);
    q.setParams(params);
    q.open();
    return q.eof() || q.isNull(0) ? QVariant() : q.asVariant(0);
}

inline int scalarInt(db::Transaction &tr, const QString &sql, const QVariantList &params = {})
{
    return scalar(tr, sql, params).toInt();
}

// Runs Work in a transaction of its own that commits when Work returns and is
// rolled back when it throws.
template <typename Work>
auto inTransaction(db::Connection &conn, Work work)
{
    db::Transaction tr(conn);
    tr.start();
    try {
        if constexpr (std::is_void_v<decltype(work(tr))>) {
            work(tr);
            tr.commit();
        } else {
            auto result = work(tr);
            tr.commit();
            return result;
        }
    } catch (...) {
        if (tr.isActive())
            tr.rollback();
        throw;
    }
}

template <typename Work>
auto readOnly(db::Connection &conn, Work work)
{
    db::Transaction tr(conn, db::TransactionOptions::readOnlyCommitted());
    tr.start();
    auto result = work(tr);
    tr.commit();
    return result;
}

} // namespace pennant::competitions::detail
