/*
 * Runs single statements inside a caller's transaction and hands back plain values, so no cursor
 * outlives a call. The readers share one pattern: build a query, bind and open it, test for the
 * end, then take column 0. The overloads that take a connection wrap the same readers in a short
 * read-only transaction.
 */
#include "platform/db/Statements.h"
#include "platform/db/WholeNumber.h"
#include "platform/db/DbError.h"
#include "platform/db/Services.h"

#include <QFileInfo>

#include <cmath>

namespace pennant::db {

namespace {

// Opens Sql with Params bound by position; the query stands on its first row.
void openWith(Query &q, const QVariantList &params)
{
    q.setParams(params);
    q.open();
}

} // namespace

// Committing stays with the caller; the query itself is gone on return.
qint64 exec(Transaction &tr, const QString &sql, const QVariantList &params)
{
    Query q(tr, sql);
    q.setParams(params);
    return q.execute();
}

QVariant scalar(Transaction &tr, const QString &sql, const QVariantList &params)
{
    Query q(tr, sql);
    openWith(q, params);
    // The end of the rows is tested first, as there is no column to ask about without a row.
    return q.eof() || q.isNull(0) ? QVariant() : q.asVariant(0);
}

int scalarInt(Transaction &tr, const QString &sql, const QVariantList &params)
{
    Query q(tr, sql);
    openWith(q, params);
    return q.eof() ? 0 : q.asInt(0);
}

qint64 scalarInt64(Transaction &tr, const QString &sql, const QVariantList &params)
{
    Query q(tr, sql);
    openWith(q, params);
    return q.eof() ? 0 : q.asInt64(0);
}

double scalarDouble(Transaction &tr, const QString &sql, const QVariantList &params)
{
    Query q(tr, sql);
    openWith(q, params);
    return q.eof() ? 0.0 : q.asDouble(0);
}

QString scalarString(Transaction &tr, const QString &sql, const QVariantList &params)
{
    Query q(tr, sql);
    openWith(q, params);
    return q.eof() ? QString() : q.asString(0);
}

bool exists(Transaction &tr, const QString &sql, const QVariantList &params)
{
    Query q(tr, sql);
    openWith(q, params);
    // Only the presence of a row counts: one whose first column is NULL still gives true.
    return !q.eof();
}

// Rounds a fractional type to the nearest whole number, halves away from zero: 2.5 gives 3 and
// -2.5 gives -3. Null gives an invalid QVariant; integers, text and other types pass through
// unchanged.
QVariant wholeNumber(const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return {};
    const int type = value.typeId();
    if (type != QMetaType::Double && type != QMetaType::Float && type != qMetaTypeId<Numeric>())
        return value;
    const double d = type == qMetaTypeId<Numeric>() ? value.value<Numeric>().toDouble() : value.toDouble();
    // Beyond the whole numbers the parameter refuses it as out of range.
    if (!std::isfinite(d) || std::fabs(d) >= 9.2e18)
        return value;
    // The limit above lies just under 2^63 (about 9.22e18), so the rounded value fits a qlonglong.
    return QVariant(qlonglong(std::llround(d)));
}

QList<int> intColumn(Transaction &tr, const QString &sql, const QVariantList &params)
{
    QList<int> out;
    Query q(tr, sql);
    for (openWith(q, params); !q.eof(); q.next())
        out.append(q.asInt(0));
    return out;
}

QStringList stringColumn(Transaction &tr, const QString &sql, const QVariantList &params)
{
    QStringList out;
    Query q(tr, sql);
    for (openWith(q, params); !q.eof(); q.next())
        out.append(q.asString(0));
    return out;
}

QVariant scalar(Connection &conn, const QString &sql, const QVariantList &params)
{
    // The query lives within the inner call, so it is destroyed before readOnly's transaction
    // ends.
    return readOnly(conn, [&](Transaction &tr) { return scalar(tr, sql, params); });
}

int scalarInt(Connection &conn, const QString &sql, const QVariantList &params)
{
    return readOnly(conn, [&](Transaction &tr) { return scalarInt(tr, sql, params); });
}

QString databaseFileName(Connection &conn)
{
    try {
        return scalar(conn, QStringLiteral("select mon$database_name from mon$database")).toString().trimmed();
    } catch (const DbError &e) {
        // SQLSTATE for a string cut on the right: the name did not fit its column. Only this error
        // leads to the fallback below; any other goes on to the caller.
        constexpr QLatin1String rightTruncation("22001");
        if (e.sqlState() != rightTruncation)
            throw;
    }
    const DatabaseLocation opened = SplitDatabaseLocation(conn.database());
    // A server's path is returned as given, because resolving it here would use this machine's
    // current directory.
    return opened.onServer() ? opened.path : QFileInfo(opened.path).absoluteFilePath();
}

} // namespace pennant::db
