// Transactions: the guard, retaining commits, isolation, several at once.

#include "DbFixture.h"

#include <stdexcept>

#include <platform/db/TransactionHold.h>

namespace pennant::db::testing {
namespace {

class TransactionTest : public DbTest
{
protected:
    void SetUp() override
    {
        exec({"create table T (ID integer not null primary key, NAME varchar(20))"});
    }
    int count(Transaction &tr) { return scalarInt(tr, "select count(*) from T"); }
    void insert(Transaction &tr, int id)
    {
        Query q(tr, "insert into T (ID, NAME) values (:ID, :N)");
        q.setParam("ID", id);
        q.setParam("N", QStringLiteral("row %1").arg(id));
        q.execute();
    }
};

TEST_F(TransactionTest, GuardRollsBackUnlessCommitted)
{
    Transaction tr(conn());
    try {
        TransactionGuard guard(tr);
        EXPECT_TRUE(tr.isActive());
        insert(tr, 1);
        insert(tr, 1);  // key violation: the whole action goes
        guard.commit();
    } catch (const DbError &e) {
        EXPECT_TRUE(e.message().contains(QLatin1String("PRIMARY or UNIQUE KEY"), Qt::CaseInsensitive)) << e.what();
    }
    EXPECT_FALSE(tr.isActive());
    EXPECT_EQ(scalar("select count(*) from T").toInt(), 0);

    {
        TransactionGuard guard(tr);
        insert(tr, 1);
        insert(tr, 2);
        guard.commit();
    }
    EXPECT_FALSE(tr.isActive());
    EXPECT_EQ(scalar("select count(*) from T").toInt(), 2);
}

// A routine that commits when it runs alone is part of its caller's action
// when the caller holds the transaction: only the outermost guard commits,
// and a part that failed keeps the action from committing anything.
TEST_F(TransactionTest, NestedUseCommitsOnlyAtTheOutermostGuard)
{
    // A routine as logic writes it: its own guard, its own commit.
    auto routine = [this](Transaction &tr, int id, bool fail) {
        TransactionGuard guard(tr);
        insert(tr, id);
        if (fail)
            insert(tr, id);  // key violation
        guard.commit();
    };
    struct Case
    {
        const char *name;
        bool innerFails;      // the nested routine throws (caught by the caller)
        bool innerReturns;    // the nested routine leaves without commit and without a throw
        bool plainCommit;     // a helper calls tr.commit() in the middle
        bool innerRollback;   // a helper rolls back in the middle
        int expectedRows;     // rows kept after the outer commit (or its refusal)
        bool outerCommitThrows;
    };
    const Case cases[] = {
        {"all parts succeed", false, false, false, false, 3, false},
        {"a nested guard fails", true, false, false, false, 0, true},
        {"a nested guard leaves without commit", false, true, false, false, 0, true},
        {"a plain commit inside is deferred", false, false, true, false, 3, false},
        {"a rollback inside ends the action", false, false, false, true, 0, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        exec({"delete from T"});
        Transaction tr(conn());
        bool threw = false;
        try {
            TransactionGuard outer(tr);
            EXPECT_TRUE(IsHeld(tr));
            insert(tr, 1);
            routine(tr, 2, false);
            EXPECT_EQ(scalar("select count(*) from T").toInt(), 0);  // nothing committed yet
            if (c.innerFails) {
                try {
                    routine(tr, 3, true);
                } catch (const DbError &) {
                }
            } else if (c.innerReturns) {
                TransactionGuard part(tr);
                EXPECT_TRUE(IsNested(part));
                insert(tr, 3);
            } else if (c.innerRollback) {
                tr.rollback();
                insert(tr, 3);  // starts a new transaction: must not be committed by the outer guard
            } else {
                insert(tr, 3);
                if (c.plainCommit) {
                    tr.commit();
                    EXPECT_TRUE(tr.isActive());
                    EXPECT_EQ(scalar("select count(*) from T").toInt(), 0);
                }
            }
            outer.commit();
        } catch (const DbError &) {
            threw = true;
        }
        EXPECT_EQ(threw, c.outerCommitThrows);
        EXPECT_FALSE(tr.isActive());
        EXPECT_FALSE(IsHeld(tr));
        EXPECT_EQ(scalar("select count(*) from T").toInt(), c.expectedRows);
    }
}

// Work after the commit runs once the outermost commit has happened, sees the
// committed rows, and is dropped by a rollback.
TEST_F(TransactionTest, AfterCommitWorkRunsOnceTheActionCommitted)
{
    QStringList ran;
    Transaction tr(conn());
    {
        TransactionGuard outer(tr);
        insert(tr, 1);
        {
            TransactionGuard part(tr);
            AfterCommit(tr, [&] { ran << QStringLiteral("rows %1").arg(scalar("select count(*) from T").toInt()); });
            part.commit();
        }
        EXPECT_TRUE(ran.isEmpty());
        outer.commit();
    }
    EXPECT_EQ(ran, QStringList{QStringLiteral("rows 1")});

    ran.clear();
    {
        TransactionGuard outer(tr);
        insert(tr, 2);
        AfterCommit(tr, [&] { ran << QStringLiteral("dropped"); });
    }  // rolled back
    tr.start();
    tr.commit();
    EXPECT_TRUE(ran.isEmpty());

    AfterCommit(tr, [&] { ran << QStringLiteral("at once"); });  // not active: runs at once
    EXPECT_EQ(ran, QStringList{QStringLiteral("at once")});
}

// A failing piece of work after the commit keeps the action, goes to the
// reporter, and does not keep the work after it from running.
TEST_F(TransactionTest, AfterCommitFailureGoesToTheReporterAndKeepsTheAction)
{
    QStringList reported, ran;
    const AfterCommitReporter before =
        setAfterCommitReporter([&](const std::exception &e) { reported << QString::fromUtf8(e.what()); });
    Transaction tr(conn());
    {
        TransactionGuard action(tr);
        insert(tr, 7);
        AfterCommit(tr, [] { throw std::runtime_error("rebuild refused"); });
        AfterCommit(tr, [&] { ran << QStringLiteral("next"); });
        EXPECT_NO_THROW(action.commit());
    }
    setAfterCommitReporter(before);
    EXPECT_EQ(reported, QStringList{QStringLiteral("rebuild refused")});
    EXPECT_EQ(ran, QStringList{QStringLiteral("next")});
    EXPECT_EQ(scalar("select count(*) from T where ID = 7").toInt(), 1);
}

TEST_F(TransactionTest, CommitRetainingKeepsTheCursorOpen)
{
    Transaction tr(conn());
    for (int i = 1; i <= 10; ++i)
        insert(tr, i);
    tr.commit();

    Query sel(tr, "select ID from T order by ID");
    sel.open();
    EXPECT_EQ(sel.asInt(0), 1);
    sel.next();
    Query upd(tr, "update T set NAME = 'changed' where ID = 10");
    upd.execute();
    tr.commitRetaining();
    EXPECT_TRUE(tr.isActive());
    EXPECT_TRUE(sel.isOpen());
    int seen = 2;
    while (sel.next())
        ++seen;
    EXPECT_EQ(seen, 10);
    EXPECT_EQ(scalar("select NAME from T where ID = 10").toString(), QStringLiteral("changed"));

    // A hard commit ends the transaction and closes the cursor.
    sel.open();
    tr.commit();
    EXPECT_FALSE(sel.isOpen());
    EXPECT_TRUE(sel.eof());
    EXPECT_FALSE(sel.next());
}

TEST_F(TransactionTest, ReadCommittedSeesOtherCommitsSnapshotDoesNot)
{
    Transaction writer(conn());
    Transaction readCommitted(conn());
    Transaction snapshot(conn(), TransactionOptions::snapshot());
    readCommitted.start();
    snapshot.start();
    EXPECT_EQ(count(snapshot), 0);

    insert(writer, 1);
    EXPECT_EQ(count(writer), 1);          // its own uncommitted row
    EXPECT_EQ(count(readCommitted), 0);   // not committed yet: invisible, and no waiting
    writer.commit();
    EXPECT_EQ(count(readCommitted), 1);   // committed: visible in the same transaction
    EXPECT_EQ(count(snapshot), 0);        // the snapshot keeps its view
    snapshot.commit();
    snapshot.start();
    EXPECT_EQ(count(snapshot), 1);
}

TEST_F(TransactionTest, ReadOnlyAndLockConflicts)
{
    Transaction ro(conn(), TransactionOptions::readOnlyCommitted());
    try {
        insert(ro, 1);
        ADD_FAILURE() << "read-only transaction wrote";
    } catch (const DbError &e) {
        EXPECT_TRUE(e.message().contains(QLatin1String("read-only"), Qt::CaseInsensitive)) << e.what();
    }
    EXPECT_FALSE(ro.isActive());

    Transaction a(conn());
    insert(a, 1);
    a.commit();
    Query upd(a, "update T set NAME = 'a' where ID = 1");
    upd.execute();  // a holds the row now

    TransactionOptions noWait;
    noWait.lockTimeoutSeconds = 0;
    Transaction b(conn(), noWait);
    Query upd2(b, "update T set NAME = 'b' where ID = 1");
    try {
        upd2.execute();
        ADD_FAILURE() << "no lock conflict";
    } catch (const DbError &e) {
        EXPECT_TRUE(e.message().contains(QLatin1String("conflict"), Qt::CaseInsensitive)) << e.what();
        EXPECT_EQ(e.sqlCode(), -913) << e.what();
    }
    EXPECT_FALSE(b.isActive());
    a.rollback();
    upd2.execute();  // free again
    b.commit();
    EXPECT_EQ(scalar("select NAME from T").toString(), QStringLiteral("b"));
}

TEST_F(TransactionTest, AProtectedWriteReservationMakesWritersTakeTurns)
{
    Transaction a(conn());
    insert(a, 1);
    a.commit();

    TransactionOptions reserve;
    reserve.protectedWriteTables = {QStringLiteral("T")};
    reserve.lockTimeoutSeconds = 0;
    Transaction holder(conn(), reserve);
    holder.start();

    // Others read the table, but neither a second reservation nor a plain
    // writer gets in while the holder lives.
    Transaction reader(conn(), TransactionOptions::readOnlyCommitted());
    EXPECT_EQ(count(reader), 1);
    Transaction second(conn(), reserve);
    EXPECT_THROW(second.start(), DbError);
    EXPECT_FALSE(second.isActive());
    TransactionOptions noWait;
    noWait.lockTimeoutSeconds = 0;
    Transaction writer(conn(), noWait);
    EXPECT_THROW(insert(writer, 2), DbError);

    // The holder writes without meeting anyone; then the next one's turn.
    Query upd(holder, "update T set NAME = 'held' where ID = 1");
    upd.execute();
    holder.commit();
    second.start();
    Query upd2(second, "update T set NAME = 'next' where ID = 1");
    upd2.execute();
    second.commit();
    EXPECT_EQ(scalar("select NAME from T").toString(), QStringLiteral("next"));
}

TEST_F(TransactionTest, ObjectsOutlivedByTheirTransactionOrConnection)
{
    auto tr = std::make_unique<Transaction>(conn());
    Query q(*tr, "select count(*) from T");
    q.open();
    tr.reset();  // rolls back, closes the cursor, and the query notices
    EXPECT_EQ(q.transaction(), nullptr);
    EXPECT_FALSE(q.isOpen());
    EXPECT_THROW(q.open(), DbError);

    Transaction t2(conn());
    t2.start();
    EXPECT_THROW(t2.start(), DbError);
    EXPECT_THROW(t2.setOptions(TransactionOptions::snapshot()), DbError);
    conn().close();  // rolls back t2
    EXPECT_FALSE(t2.isActive());
    EXPECT_THROW(t2.start(), DbError);
    EXPECT_THROW(t2.commit(), DbError);
}

// What a configured expression may fall back from, and what must reach the caller.
TEST_F(TransactionTest, OnlyTheStatementsOwnFaultsAreStatementFaults)
{
    exec({"create exception E_REFUSED 'refused'",
          "create trigger T_REFUSE for T before insert as begin if (new.ID = 99) then exception E_REFUSED; end"});
    Transaction holder(conn());
    insert(holder, 1);
    holder.commit();
    Query lock(holder, "update T set NAME = 'held' where ID = 1");
    lock.execute();  // the holder keeps row 1 locked

    TransactionOptions noWait;
    noWait.lockTimeoutSeconds = 0;
    Transaction tr(conn(), noWait);
    struct Case
    {
        const char *what;
        const char *sql;
        bool fault;
    };
    const Case cases[] = {
        {"a syntax error", "selec 1 from RDB$DATABASE", true},
        {"an unknown column", "select NOPE from T", true},
        {"an unknown table", "select 1 from NO_SUCH_TABLE", true},
        {"a division by zero", "select 1 / 0 from RDB$DATABASE", true},
        {"a failed conversion", "select cast('abc' as integer) from RDB$DATABASE", true},
        {"several rows for one value", "select (select ID from T) from RDB$DATABASE", true},
        {"a lock conflict", "update T set NAME = 'mine' where ID = 1", false},
        {"a duplicate key", "insert into T (ID) values (1)", false},
        {"a trigger's refusal", "insert into T (ID) values (99)", false},
    };
    insert(tr, 2);  // two rows for the singleton case
    for (const Case &c : cases) {
        Query q(tr, c.sql);
        try {
            q.execute();
            while (q.isOpen() && !q.eof())
                q.next();
            ADD_FAILURE() << c.what << ": no failure";
        } catch (const DbError &e) {
            EXPECT_EQ(isStatementFault(e), c.fault) << c.what << ": " << e.sqlState().toStdString() << " "
                                                    << e.message().toStdString();
        }
        if (!tr.isActive())
            insert(tr, 2);
    }
    EXPECT_FALSE(isStatementFault(DbError(QStringLiteral("a failure of the layer"))));
    holder.rollback();
}

} // namespace
} // namespace pennant::db::testing
