#pragma once
// A fingerprint of every user table of a database: per table a hash of its
// rows (each row's values in column order, the rows in any order), so that a
// test can say "nothing was written" by comparing before and after.
//
//   const TableChecksums before = ReadTableChecksums(conn);
//   ... what must write nothing ...
//   EXPECT_EQ(ChangedTables(before, ReadTableChecksums(conn)), QStringList());

#include <platform/db/Connection.h>
#include <platform/db/Query.h>
#include <platform/db/Transaction.h>

#include <QByteArray>
#include <QCryptographicHash>
#include <QMap>
#include <QStringList>
#include <QVariant>

#include <algorithm>

namespace pennant::test {

using TableChecksums = QMap<QString, QByteArray>;

inline TableChecksums ReadTableChecksums(db::Connection &conn)
{
    TableChecksums sums;
    db::Transaction tr(conn, db::TransactionOptions::readOnlyCommitted());
    QStringList tables;
    {
        db::Query q(tr, QStringLiteral("select trim(rdb$relation_name) from rdb$relations where "
                                       "coalesce(rdb$system_flag,0)=0 and rdb$view_blr is null and "
                                       "rdb$relation_type in (0) order by 1"));
        for (q.open(); !q.eof(); q.next())
            tables << q.asString(0);
    }
    for (const QString &table : tables) {
        db::Query q(tr, QStringLiteral("select * from \"%1\"").arg(table));
        QList<QByteArray> rows;
        for (q.open(); !q.eof(); q.next()) {
            QByteArray row;
            for (int i = 0; i < q.fieldCount(); ++i) {
                const QVariant v = q.asVariant(i);
                row += v.isNull() ? QByteArray("\x01null") : v.toByteArray().isEmpty() ? v.toString().toUtf8()
                                                                                         : v.toByteArray();
                row += '\x1f';
            }
            rows << row;
        }
        std::sort(rows.begin(), rows.end());
        QCryptographicHash hash(QCryptographicHash::Sha256);
        for (const QByteArray &row : rows) {
            hash.addData(row);
            hash.addData(QByteArrayView("\x1e", 1));
        }
        sums.insert(table, QByteArray::number(rows.size()) + ':' + hash.result().toHex());
    }
    tr.commit();
    return sums;
}

// The tables whose rows differ (or that came or went), with their row counts.
// A table that came empty is not counted.
inline QStringList ChangedTables(const TableChecksums &before, const TableChecksums &after,
                                 const QStringList &ignored = {})
{
    QStringList changed;
    QStringList names = before.keys() + after.keys();
    names.removeDuplicates();
    names.sort();
    for (const QString &name : names) {
        // A work table that a window creates for itself, left empty, holds
        // no data.
        if (!before.contains(name) && after.value(name).startsWith("0:"))
            continue;
        if (!ignored.contains(name) && before.value(name) != after.value(name))
            changed << QStringLiteral("%1 (%2 -> %3 rows)")
                           .arg(name, QString::fromLatin1(before.value(name).split(':').value(0)),
                                QString::fromLatin1(after.value(name).split(':').value(0)));
    }
    return changed;
}

} // namespace pennant::test
