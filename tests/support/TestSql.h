#pragma once
// Statements for tests: set up rows, then read back what was stored.
//
//     test::exec(conn, "insert into TEAMS (Team_ID, Name) values (?, ?)", {7, "Hawks"});
//     EXPECT_EQ(test::count(conn, "select count(*) from TEAMS where Club_ID=?", {3}), 2);
//     EXPECT_EQ(test::rowTexts(conn, "select Team_ID, Name from TEAMS order by 1"),
//               QStringList({"7|Hawks", "8|Owls"}));
//
// Every write runs in a transaction of its own and is committed; every read
// runs in a read-only transaction of its own and so sees what is committed.
// Inside a transaction a test already holds, use db::exec / db::scalar
// (platform/db/Statements.h) with that transaction. Values are bound by
// position.

#include <platform/db/Connection.h>
#include <platform/db/Statements.h>

#include <QChar>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>

namespace pennant::test {

// Runs one statement and commits it; the rows it affected.
qint64 exec(db::Connection &conn, const QString &sql, const QVariantList &params = {});
// Runs the statements in order in one transaction, committed once at the end.
void execAll(db::Connection &conn, const QStringList &statements);
// Inserts one row: the map's keys are the column names, its values their values.
void insertRow(db::Connection &conn, const QString &table, const QVariantMap &columns);

// The first column of the first row, in a read-only transaction of its own; an
// invalid QVariant for no row or NULL: the data layer's own.
using db::scalar;
// The same, read over a connection of its own to the database file (as
// SYSDBA): for a database the test does not hold open.
QVariant scalarInFile(const QString &database, const QString &sql, const QVariantList &params = {});
// The first column of the first row as a number (no row and NULL give 0):
// for counts, keys and flags.
int count(db::Connection &conn, const QString &sql, const QVariantList &params = {});
// The columns of the first row; empty for no row (NULL gives an invalid QVariant).
QVariantList row(db::Connection &conn, const QString &sql, const QVariantList &params = {});
// The first row, each column by its upper-case name; empty for no row.
QVariantMap record(db::Connection &conn, const QString &sql, const QVariantList &params = {});
// Every row, column by column.
QList<QVariantList> rows(db::Connection &conn, const QString &sql, const QVariantList &params = {});
// Every row as one text: its columns as text joined by Separator, a NULL
// shown as NullText.
QStringList rowTexts(db::Connection &conn, const QString &sql, const QVariantList &params = {},
                     QChar separator = QLatin1Char('|'), const QString &nullText = {});

// Runs Sql in a transaction that ends without undoing its work: it starts
// without the engine's undo log ("no auto undo") and rolls back, so its
// record versions stay in the table and the engine keeps it as not
// committed until a sweep (the oldest interesting transaction stays at it),
// as it keeps one that a kill or a server's crash cut off.
void leaveADeadTransaction(db::Connection &conn, const QString &sql);
// The same on a connection of its own to Params.
void leaveADeadTransaction(const db::ConnectionParams &params, const QString &sql);

} // namespace pennant::test
