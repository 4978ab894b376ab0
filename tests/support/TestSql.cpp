/*
 * Sets up and reads back test data by passing lambdas to db::inAction for writes and db::readOnly
 * for reads. The readers copy the cells into Qt containers inside the lambda, so their results
 * outlive the query and its transaction. leaveADeadTransaction() instead drives Firebird's own
 * interface through conn.handle(), because it needs to choose the transaction's options itself.
 */
#include "TestSql.h"

#include <platform/db/Query.h>
#include <platform/db/Transaction.h>

#include <firebird/Interface.h>

namespace pennant::test {

qint64 exec(db::Connection &conn, const QString &sql, const QVariantList &params)
{
    return db::inAction(conn, [&](db::Transaction &tr) { return db::exec(tr, sql, params); });
}

void execAll(db::Connection &conn, const QStringList &statements)
{
    // Firebird makes a new table usable for data only after a commit, so a "create table" and the
    // inserts into it need separate calls.
    db::inAction(conn, [&](db::Transaction &tr) {
        for (const QString &sql : statements)
            db::exec(tr, sql);
    });
}

void insertRow(db::Connection &conn, const QString &table, const QVariantMap &columns)
{
    QStringList names, marks;
    QVariantList values;
    // One loop fills all three lists, so each value lines up with its mark. The map runs in key
    // order: {Team_ID: 7, Name: "Hawks"} on TEAMS gives "insert into TEAMS (Name,Team_ID) values
    // (?,?)" with "Hawks", 7. Table and column names go into the text unquoted.
    for (auto it = columns.constBegin(); it != columns.constEnd(); ++it) {
        names << it.key();
        marks << QStringLiteral("?");
        values << it.value();
    }
    exec(conn,
         QStringLiteral("insert into %1 (%2) values (%3)")
             .arg(table, names.join(QLatin1Char(',')), marks.join(QLatin1Char(','))),
         values);
}

QVariant scalarInFile(const QString &database, const QString &sql, const QVariantList &params)
{
    db::Connection conn;
    conn.open({database, QStringLiteral("SYSDBA"), {}, {}, 15});
    return scalar(conn, sql, params);
}

int count(db::Connection &conn, const QString &sql, const QVariantList &params)
{
    // Text that is not a number gives 0 as well.
    return scalar(conn, sql, params).toInt();
}

QVariantList row(db::Connection &conn, const QString &sql, const QVariantList &params)
{
    return db::readOnly(conn, [&](db::Transaction &tr) {
        db::Query q(tr, sql);
        q.setParams(params);
        q.open();
        QVariantList out;
        if (!q.eof())
            for (int i = 0; i < q.fieldCount(); ++i)
                out << q.asVariant(i);
        return out;
    });
}

QVariantMap record(db::Connection &conn, const QString &sql, const QVariantList &params)
{
    return db::readOnly(conn, [&](db::Transaction &tr) {
        db::Query q(tr, sql);
        q.setParams(params);
        q.open();
        QVariantMap out;
        if (!q.eof())
            for (int i = 0; i < q.fieldCount(); ++i)
                out.insert(q.field(i).name.toUpper(), q.asVariant(i));
        return out;
    });
}

QList<QVariantList> rows(db::Connection &conn, const QString &sql, const QVariantList &params)
{
    return db::readOnly(conn, [&](db::Transaction &tr) {
        db::Query q(tr, sql);
        q.setParams(params);
        QList<QVariantList> out;
        for (q.open(); !q.eof(); q.next()) {
            QVariantList cells;
            for (int i = 0; i < q.fieldCount(); ++i)
                cells << q.asVariant(i);
            out << cells;
        }
        return out;
    });
}

QStringList rowTexts(db::Connection &conn, const QString &sql, const QVariantList &params, QChar separator,
                     const QString &nullText)
{
    return db::readOnly(conn, [&](db::Transaction &tr) {
        db::Query q(tr, sql);
        q.setParams(params);
        QStringList out;
        for (q.open(); !q.eof(); q.next()) {
            QStringList cells;
            // With the default nullText a NULL looks like an empty string: (7, NULL) and (7, '')
            // both give "7|". Pass a text of its own where the difference matters.
            for (int i = 0; i < q.fieldCount(); ++i)
                cells << (q.isNull(i) ? nullText : q.asString(i));
            out << cells.join(separator);
        }
        return out;
    });
}

void leaveADeadTransaction(db::Connection &conn, const QString &sql)
{
    using namespace Firebird;
    IMaster *master = fb_get_master_interface();
    // This wrapper turns an error status into an exception, which is why the calls below have no
    // checks.
    ThrowStatusWrapper st(master->getStatus());
    IXpbBuilder *tpb = master->getUtilInterface()->getXpbBuilder(&st, IXpbBuilder::TPB, nullptr, 0);
    tpb->insertTag(&st, isc_tpb_write);
    tpb->insertTag(&st, isc_tpb_concurrency);
    tpb->insertTag(&st, isc_tpb_no_auto_undo);
    ITransaction *tra = conn.handle()->startTransaction(&st, tpb->getBufferLength(&st), tpb->getBuffer(&st));
    // The builder owns the buffer handed to startTransaction, so it can go only after that call.
    tpb->dispose();
    const QByteArray text = sql.toUtf8();
    // Length 0 tells Firebird to read up to the terminating zero, which QByteArray supplies. The
    // null pointers mean no parameters and no output, so the statement must not contain "?" marks.
    conn.handle()->execute(&st, tra, 0, text.constData(), 3, nullptr, nullptr, nullptr, nullptr);
    // A successful rollback also releases the transaction interface, so no release follows.
    tra->rollback(&st);
    st.dispose();
}

void leaveADeadTransaction(const db::ConnectionParams &params, const QString &sql)
{
    db::Connection c;
    c.open(params);
    leaveADeadTransaction(c, sql);
}

} // namespace pennant::test
