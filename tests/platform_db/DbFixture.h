#pragma once
// A blank embedded database per test, with a connection and a transaction.

#include <TestDatabase.h>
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

    // Runs statements (e.g. DDL) and commits them.
    void exec(std::initializer_list<const char *> statements)
    {
        Transaction tr(conn());
        for (const char *s : statements) {
            Query q(tr, QString::fromUtf8(s));
            q.execute();
        }
        tr.commit();
    }

    // First column of the first row, in its own read-only transaction.
    QVariant scalar(const QString &sql)
    {
        Transaction tr(conn(), TransactionOptions::readOnlyCommitted());
        Query q(tr, sql);
        q.open();
        return q.eof() ? QVariant() : q.asVariant(0);
    }

    test::TestDatabase db;
};

} // namespace pennant::db::testing
