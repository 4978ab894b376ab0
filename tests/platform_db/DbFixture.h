#pragma once
// A blank embedded database per test, with a connection and a transaction.

#include <TestDatabase.h>
#include <TestSql.h>
#include <platform/db/Connection.h>
#include <platform/db/DbError.h>
#include <platform/db/Query.h>
#include <platform/db/Transaction.h>

#include <gtest/gtest.h>

namespace pennant::db::testing {

class DbTest : public ::testing::Test
{
protected:
    DbTest() : db(test::TestDatabase::Kind::Blank) {}

    Connection &conn() { return db.connection(); }

    // Runs statements (e.g. DDL) in one transaction and commits them.
    void exec(const QStringList &statements) { test::execAll(conn(), statements); }

    // First column of the first row, in its own read-only transaction.
    QVariant scalar(const QString &sql) { return test::scalar(conn(), sql); }

    test::TestDatabase db;
};

} // namespace pennant::db::testing
