// Two workstations on one server editing the same record: the second save
// never overwrites the first unseen. It is refused with words the user
// understands, Reload shows the other user's values, and a save after the
// reload writes. A change the other workstation has not committed yet gives
// the same words, not the engine's message. The same holds for a data set
// that writes through its own update statement, and for a blob column.

#include "FirebirdServer.h"
#include "TestDatabase.h"
#include "TestSql.h"

#include <core/SqlHelpers.h>
#include <organisation/CustomFields.h>

#include <platform/db/Connection.h>
#include <platform/db/DataSet.h>
#include <platform/db/RecordChangedError.h>
#include <platform/db/Query.h>
#include <platform/db/Transaction.h>
#include <platform/dialogs/ScriptedDialogs.h>

#include <gtest/gtest.h>

namespace pennant::testing {
namespace {

class ConcurrentSaves : public test::WithFirebirdServer<>
{
protected:
    void SetUp() override
    {
        test::WithFirebirdServer<>::SetUp();
        if (IsSkipped())
            return;
        database = std::make_unique<test::TestDatabase>(test::TestDatabase::Kind::Template);
        params = {server->location(database->path()), server->user(), server->password(), {}, 10};
        a.open(params);
        b.open(params);
        exec("insert into PLAYRAW (PLAYER_ID, SURNAME, FIRST_NAME, RECSTATUS) values (7001, 'Read', 'Mary', 1)");
        exec("insert into COMP (COMP_ID, NAME, RECSTATUS) values (7001, 'Read', 1)");
        exec("insert into TEAMS (TEAM_ID, NAME, LADDER_NAME, RECSTATUS) values (7001, 'Read', 'Read', 1)");
        exec("insert into CUSTOMFIELDS (FIELDID, TABLENAME, FIELDNAME, CUSTOMNAME, SHOWFIELD) "
             "values (7001, 'PLAYRAW', 'CUSTOM1', 'Read', 'T')");
        exec("update PLAYRAW set NOTES = 'Read' where PLAYER_ID = 7001");
    }

    void exec(const QString &sql) { pennant::test::exec(a, sql); }
    QString stored(const QString &table, const QString &key, const QString &field)
    {
        db::Connection c;
        c.open(params);
        db::Transaction tr(c, db::TransactionOptions::readOnlyCommitted());
        db::Query q(tr, QStringLiteral("select %1 from %2 where %3 = 7001").arg(field, table, key));
        q.open();
        return q.asString(0);
    }

    // A workstation's window: the record's row, edited and written back by table and key, or by
    // the window's own update statement when it has one.
    static std::unique_ptr<db::DataSet> window(db::Connection &c, const QString &table, const QString &key,
                                               int lockTimeoutSeconds = 10, const QString &updateSql = {})
    {
        db::TransactionOptions options;
        options.lockTimeoutSeconds = lockTimeoutSeconds;
        auto ds = std::make_unique<db::DataSet>(c, options);
        ds->setSelectSql(QStringLiteral("select * from %1 where %2 = :ID").arg(table, key));
        if (updateSql.isEmpty())
            ds->setUpdateTable(table, {key});
        else
            ds->setUpdateSql(updateSql);
        ds->setParam(QStringLiteral("ID"), 7001);
        ds->open();
        ds->edit();
        return ds;
    }

    std::unique_ptr<test::TestDatabase> database;
    db::ConnectionParams params;
    db::Connection a, b;
    ui::ScriptedDialogs dialogs;
    ui::ScopedDialogs use{dialogs};
};

const struct Record {
    const char *what, *table, *key, *field;
    QString (*updateSql)() = nullptr;  // the window's own statement
} records[] = {
    {"member", "PLAYRAW", "PLAYER_ID", "SURNAME"},
    {"competition", "COMP", "COMP_ID", "NAME"},
    {"team", "TEAMS", "TEAM_ID", "NAME"},
    {"member's notes (a blob)", "PLAYRAW", "PLAYER_ID", "NOTES"},
    {"custom field (its own update statement)", "CUSTOMFIELDS", "FIELDID", "CUSTOMNAME", organisation::CustomFieldsUpdateSql},
};

TEST_F(ConcurrentSaves, TheLaterSaveIsToldAndWritesOnlyAfterAReload)
{
    for (const Record &r : records) {
        SCOPED_TRACE(r.what);
        const QString table = QString::fromLatin1(r.table), key = QString::fromLatin1(r.key),
                      field = QString::fromLatin1(r.field);
        const QString updateSql = r.updateSql ? r.updateSql() : QString();
        auto atA = window(a, table, key, 10, updateSql);
        auto atB = window(b, table, key, 10, updateSql);

        atA->setValue(field, "Typed at A");
        ASSERT_TRUE(PostAndCommit(*atA, QStringLiteral("saving"), true));

        // B saves what it typed over what it read: refused, nothing written.
        atB->setValue(field, "Typed at B");
        dialogs.clear();
        dialogs.answer(ui::Button::No, "changed or deleted this record");
        EXPECT_FALSE(PostAndCommit(*atB, QStringLiteral("saving"), true));
        ASSERT_EQ(dialogs.asked().size(), 1);
        EXPECT_EQ(dialogs.asked().first().text, db::RecordChangedError::text() + "\n\nReload the record now?");
        EXPECT_EQ(stored(table, key, field), "Typed at A");
        EXPECT_EQ(atB->value(field).toString(), "Typed at B");  // still there to copy

        // Again, this time taking Reload: B sees A's values.
        dialogs.clear();
        dialogs.answer(ui::Button::Yes, "changed or deleted this record");
        EXPECT_FALSE(PostAndCommit(*atB, QStringLiteral("saving"), true));
        EXPECT_EQ(atB->state(), db::DataSetState::Browse);
        EXPECT_EQ(atB->value(field).toString(), "Typed at A");
        EXPECT_EQ(stored(table, key, field), "Typed at A");

        // After the reload B's save writes.
        atB->edit();
        atB->setValue(field, "Typed at B");
        dialogs.clear();
        ASSERT_TRUE(PostAndCommit(*atB, QStringLiteral("saving"), true));
        EXPECT_TRUE(dialogs.asked().isEmpty());
        EXPECT_EQ(stored(table, key, field), "Typed at B");
    }
}

TEST_F(ConcurrentSaves, AChangeNotYetCommittedGivesTheSameWords)
{
    for (const Record &r : records) {
        SCOPED_TRACE(r.what);
        const QString table = QString::fromLatin1(r.table), key = QString::fromLatin1(r.key),
                      field = QString::fromLatin1(r.field);
        const QString updateSql = r.updateSql ? r.updateSql() : QString();
        auto atA = window(a, table, key, 10, updateSql);
        auto atB = window(b, table, key, 1, updateSql);
        atA->setValue(field, "Uncommitted at A");
        atA->post();  // written, its transaction still open

        atB->setValue(field, "Typed at B");
        try {
            atB->post();
            ADD_FAILURE() << "B's save went through";
        } catch (const db::RecordChangedError &e) {
            EXPECT_EQ(e.message(), db::RecordChangedError::text());
            EXPECT_FALSE(e.message().contains("concurrent"));
        }
        EXPECT_EQ(atB->state(), db::DataSetState::Edit);
        atA->transaction().rollback();
        // A gave its change up: B's retry writes.
        atB->post();
        atB->transaction().commit();
        EXPECT_EQ(stored(table, key, field), "Typed at B");
    }
}

// A row this workstation changed in a column nobody else touched is saved;
// a column the other workstation changed meanwhile is never overwritten.
TEST_F(ConcurrentSaves, OnlyTheColumnsWrittenAreCompared)
{
    auto atA = window(a, "PLAYRAW", "PLAYER_ID");
    auto atB = window(b, "PLAYRAW", "PLAYER_ID");
    atA->setValue("FIRST_NAME", "Anne");
    ASSERT_TRUE(PostAndCommit(*atA, QStringLiteral("saving"), true));
    atB->setValue("SURNAME", "Other");
    ASSERT_TRUE(PostAndCommit(*atB, QStringLiteral("saving"), true));
    EXPECT_EQ(stored("PLAYRAW", "PLAYER_ID", "FIRST_NAME"), "Anne");
    EXPECT_EQ(stored("PLAYRAW", "PLAYER_ID", "SURNAME"), "Other");
}

} // namespace
} // namespace pennant::testing
