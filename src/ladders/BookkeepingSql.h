#pragma once
// Small statement helpers shared by the competition bookkeeping routines:
// one-value selects and single statements in a given transaction, with every
// value passed as a parameter.
#include <platform/db/Query.h>
#include <platform/db/Transaction.h>

#include <QString>
#include <QVariant>
#include <QVariantList>

namespace pennant::bookkeeping {

// The first column of the first row; an invalid QVariant for NULL or no row.
inline QVariant value(db::Transaction &tr, const QString &sql, const QVariantList &params = {})
{
    db::Query q(tr, sql);
    q.setParams(params);
    q.open();
    return q.eof() ? QVariant() : q.asVariant(0);
}

// The same as a number: NULL and no row give 0.
inline int intValue(db::Transaction &tr, const QString &sql, const QVariantList &params = {})
{
    const QVariant v = value(tr, sql, params);
    return v.isValid() ? v.toInt() : 0;
}

inline double doubleValue(db::Transaction &tr, const QString &sql, const QVariantList &params = {})
{
    const QVariant v = value(tr, sql, params);
    return v.isValid() ? v.toDouble() : 0.0;
}

// The same as text: NULL and no row give an empty text.
inline QString textValue(db::Transaction &tr, const QString &sql, const QVariantList &params = {})
{
    const QVariant v = value(tr, sql, params);
    return v.isValid() ? v.toString() : QString();
}

// Runs one statement; the rows affected.
inline qint64 exec(db::Transaction &tr, const QString &sql, const QVariantList &params = {})
{
    db::Query q(tr, sql);
    q.setParams(params);
    return q.execute();
}

} // namespace pennant::bookkeeping
