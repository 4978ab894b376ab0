#pragma once
// Rows a path wrote, read back once before the timing so that its floor can
// write the same values through prepared statements without computing them.

#include <platform/db/Connection.h>
#include <platform/db/Query.h>
#include <platform/db/Transaction.h>

#include <QList>
#include <QStringList>
#include <QVariant>

namespace pennant::bench {

struct FloorRows
{
    QStringList columns;
    QList<QVariantList> rows;

    // "insert into Table (columns) values (?, ...)"
    QString insertSql(const QString &table) const
    {
        QStringList marks;
        for (qsizetype i = 0; i < columns.size(); ++i)
            marks << QStringLiteral("?");
        return QStringLiteral("insert into %1 (%2) values (%3)").arg(table, columns.join(','), marks.join(','));
    }
};

// The rows of Sql (a select) with their column names.
inline FloorRows ReadFloorRows(db::Connection &conn, const QString &sql, const QVariantList &params = {})
{
    FloorRows r;
    db::Transaction tr(conn, db::TransactionOptions::readOnlyCommitted());
    db::Query q(tr, sql);
    q.setParams(params);
    r.columns = q.fieldNames();
    for (q.open(); !q.eof(); q.next()) {
        QVariantList row;
        for (int i = 0; i < q.fieldCount(); ++i)
            row << q.asVariant(i);
        r.rows << row;
    }
    q.close();
    tr.commit();
    return r;
}

} // namespace pennant::bench
