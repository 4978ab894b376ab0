// DataSet: navigation, editing written back (generated or given SQL), cached
// updates, locate, the select-rewrite hook.

#include "DbFixture.h"

#include <platform/db/DataSet.h>
#include <platform/db/RecordChangedError.h>

namespace pennant::db::testing {
namespace {

class DataSetTest : public DbTest
{
protected:
    void SetUp() override
    {
        exec({"create table TEAMS (TEAM_ID integer not null primary key, NAME varchar(30), NAME_FR varchar(30),"
              " CLUB_ID integer, FEE numeric(9,2), FOUNDED date, ACTIVE char(1) default 'T')"});
        exec({"insert into TEAMS values (1, 'Eagles', 'Aigles', 10, 12.50, '1950-03-01', 'T')",
              "insert into TEAMS values (2, 'Hawks', 'Faucons', 10, 0, null, 'F')",
              "insert into TEAMS values (3, 'Owls', 'Hiboux', 20, null, '1899-12-30', 'T')"});
    }
    QStringList names(const QString &where = QStringLiteral("1=1"))
    {
        Transaction tr(conn(), TransactionOptions::readOnlyCommitted());
        Query q(tr, QStringLiteral("select NAME from TEAMS where %1 order by TEAM_ID").arg(where));
        QStringList out;
        for (q.open(); !q.eof(); q.next())
            out << q.asString(0);
        return out;
    }
    static QStringList column(DataSet &ds, const char *field)
    {
        QStringList out;
        for (int r = 0; r < ds.recordCount(); ++r)
            out << ds.value(r, ds.fieldIndex(field)).toString();
        return out;
    }
};

TEST_F(DataSetTest, NavigationAndValues)
{
    DataSet ds(conn());
    ds.setSelectSql("select * from TEAMS where CLUB_ID >= :Club order by TEAM_ID");
    ds.setParam("club", 10);
    EXPECT_EQ(ds.state(), DataSetState::Inactive);
    ds.open();
    EXPECT_EQ(ds.state(), DataSetState::Browse);
    ASSERT_EQ(ds.recordCount(), 3);
    EXPECT_TRUE(ds.bof());
    EXPECT_EQ(ds.recNo(), 1);
    EXPECT_EQ(ds.value("name").toString(), QStringLiteral("Eagles"));
    EXPECT_DOUBLE_EQ(ds.value("FEE").toDouble(), 12.5);
    EXPECT_EQ(ds.value("founded").toDate(), QDate(1950, 3, 1));
    int visited = 0;
    for (ds.first(); !ds.eof(); ds.next())
        ++visited;
    EXPECT_EQ(visited, 3);
    EXPECT_EQ(ds.recNo(), 3);
    ds.prior();
    EXPECT_EQ(ds.value("NAME").toString(), QStringLiteral("Hawks"));
    EXPECT_TRUE(ds.isNull("FOUNDED"));
    ds.last();
    EXPECT_TRUE(ds.eof());
    EXPECT_EQ(ds.value("FOUNDED").toDate(), QDate(1899, 12, 30));
    ds.setRecNo(2);
    EXPECT_EQ(ds.value("TEAM_ID").toInt(), 2);
    EXPECT_THROW(ds.setRecNo(4), DbError);
    EXPECT_THROW(ds.value("NOPE"), DbError);
    EXPECT_THROW(ds.setValue("NAME", "x"), DbError);  // not editing

    // The parameter is kept for the next open.
    ds.setParam("Club", 20);
    ds.close();
    ds.open();
    EXPECT_EQ(ds.recordCount(), 1);
}

// A new select starts with only the parameters it has a place for: the
// earlier statement's others would be refused when it opens.
TEST_F(DataSetTest, ANewSelectDropsTheEarlierStatementsOtherParameters)
{
    DataSet ds(conn());
    ds.setSelectSql("select NAME from TEAMS where CLUB_ID=:Club and ACTIVE=:Active order by TEAM_ID");
    ds.setParam("Club", 10);
    ds.setParam("Active", "T");
    ds.open();
    EXPECT_EQ(column(ds, "NAME"), QStringList{"Eagles"});

    ds.setSelectSql("select NAME from TEAMS where CLUB_ID=:club order by TEAM_ID");
    EXPECT_FALSE(ds.param("Active").isValid());
    EXPECT_EQ(ds.param("Club").toInt(), 10);
    ASSERT_NO_THROW(ds.open());
    EXPECT_EQ(column(ds, "NAME"), (QStringList{"Eagles", "Hawks"}));

    ds.setSelectSql("select NAME from TEAMS order by TEAM_ID");
    EXPECT_FALSE(ds.param("Club").isValid());
    ASSERT_NO_THROW(ds.open());
    EXPECT_EQ(ds.recordCount(), 3);

    // Positions beyond the new statement's last go too.
    ds.setSelectSql("select NAME from TEAMS where CLUB_ID=? and ACTIVE=? order by TEAM_ID");
    ds.setParam(0, 20);
    ds.setParam(1, "T");
    ds.open();
    EXPECT_EQ(column(ds, "NAME"), QStringList{"Owls"});
    ds.setSelectSql("select NAME from TEAMS where TEAM_ID>? order by TEAM_ID");
    ds.setParam(0, 1);
    ASSERT_NO_THROW(ds.open());
    EXPECT_EQ(column(ds, "NAME"), (QStringList{"Hawks", "Owls"}));
}

TEST_F(DataSetTest, EditInsertDeleteWithGeneratedStatements)
{
    DataSet ds(conn());
    ds.setSelectSql("select t.*, 'x' as EXTRA from TEAMS t order by TEAM_ID");
    ds.setUpdateTable("TEAMS", {"TEAM_ID"});
    ds.open();

    ds.edit();
    EXPECT_EQ(ds.state(), DataSetState::Edit);
    ds.setValue("NAME", "Eagles FC");
    ds.setValue("FEE", "15.75");  // text converted to the field's type
    EXPECT_EQ(ds.value("NAME").toString(), QStringLiteral("Eagles FC"));
    ds.post();
    EXPECT_EQ(ds.state(), DataSetState::Browse);
    EXPECT_DOUBLE_EQ(ds.value("FEE").toDouble(), 15.75);

    ds.edit();
    ds.setValue("NAME", "thrown away");
    ds.cancel();
    EXPECT_EQ(ds.value("NAME").toString(), QStringLiteral("Eagles FC"));

    int newRecords = 0;
    ds.onNewRecord = [&](DataSet &d) {
        ++newRecords;
        d.setValue("CLUB_ID", 30);
    };
    ds.append();
    EXPECT_EQ(ds.state(), DataSetState::Insert);
    EXPECT_TRUE(ds.isNull("NAME"));  // new rows start NULL
    ds.setValue("TEAM_ID", 4);
    ds.setValue("NAME", "Ravens");
    ds.post();
    EXPECT_EQ(newRecords, 1);
    EXPECT_EQ(ds.recordCount(), 4);

    ds.insert();
    ds.setValue("TEAM_ID", 99);
    ds.cancel();  // the new row goes away
    EXPECT_EQ(ds.recordCount(), 4);

    ASSERT_TRUE(ds.locate("NAME", "Hawks"));
    ds.remove();
    EXPECT_EQ(ds.recordCount(), 3);
    EXPECT_EQ(ds.value("NAME").toString(), QStringLiteral("Owls"));

    // Written in the data set's transaction: nothing is visible before the commit.
    EXPECT_EQ(names(), (QStringList{"Eagles", "Hawks", "Owls"}));
    ds.transaction().commit();
    EXPECT_EQ(names(), (QStringList{"Eagles FC", "Owls", "Ravens"}));
    EXPECT_EQ(scalar("select FEE from TEAMS where TEAM_ID = 1").toDouble(), 15.75);
    // An inserted row leaves unset columns to their defaults.
    EXPECT_EQ(scalar("select ACTIVE || CLUB_ID from TEAMS where TEAM_ID = 4").toString(), QStringLiteral("T30"));
    // Rows stay in memory after the commit.
    EXPECT_EQ(column(ds, "NAME"), (QStringList{"Eagles FC", "Owls", "Ravens"}));
}

TEST_F(DataSetTest, GivenStatementsWithOldValues)
{
    Transaction shared(conn());
    DataSet ds(shared);
    ds.setSelectSql("select TEAM_ID, NAME from TEAMS order by TEAM_ID");
    ds.setUpdateSql("update TEAMS set TEAM_ID = :TEAM_ID, NAME = :Name where TEAM_ID = :OLD_TEAM_ID");
    ds.setInsertSql("insert into TEAMS (TEAM_ID, NAME) values (:TEAM_ID, :NAME)");
    ds.setDeleteSql("delete from TEAMS where TEAM_ID = :old_team_id");
    ds.open();
    ds.edit();
    ds.setValue("TEAM_ID", 11);  // the key itself changes: the old value finds the row
    ds.setValue("NAME", "Eleven");
    ds.post();
    EXPECT_EQ(ds.oldValue("TEAM_ID").toInt(), 11);
    ds.next();
    ds.remove();
    ds.append();
    ds.setValue("TEAM_ID", 7);
    ds.setValue("NAME", "Seven");
    ds.post();
    shared.commit();
    EXPECT_EQ(names(), (QStringList{"Owls", "Seven", "Eleven"}));

    // A statement naming no field is refused with the name.
    ds.setUpdateSql("update TEAMS set NAME = :NoSuchField where TEAM_ID = :OLD_TEAM_ID");
    ds.first();
    ds.edit();
    ds.setValue("NAME", "x");
    try {
        ds.post();
        ADD_FAILURE() << "no error";
    } catch (const DbError &e) {
        EXPECT_TRUE(e.message().contains(QLatin1String(":NoSuchField"))) << e.what();
    }
    EXPECT_EQ(ds.state(), DataSetState::Edit);  // still editing, values kept
    EXPECT_EQ(ds.value("NAME").toString(), QStringLiteral("x"));
}

TEST_F(DataSetTest, CachedUpdatesAppliedOnCommitDiscardedOnCancel)
{
    DataSet ds(conn());
    ds.setCachedUpdates(true);
    ds.setSelectSql("select TEAM_ID, NAME from TEAMS order by TEAM_ID");
    ds.setUpdateTable("TEAMS", {"TEAM_ID"});
    ds.open();
    EXPECT_THROW(ds.setCachedUpdates(false), DbError);

    auto change = [&]() {
        ds.first();
        ds.edit();
        ds.setValue("NAME", "Changed");
        ds.post();
        ds.next();
        ds.remove();  // Hawks
        ds.append();
        ds.setValue("TEAM_ID", 5);
        ds.setValue("NAME", "New");
        ds.post();
        ds.append();  // inserted then deleted: never reaches the database
        ds.setValue("TEAM_ID", 6);
        ds.post();
        ds.remove();
    };
    change();
    EXPECT_TRUE(ds.hasPendingUpdates());
    EXPECT_EQ(column(ds, "NAME"), (QStringList{"Changed", "Owls", "New"}));
    EXPECT_EQ(names(), (QStringList{"Eagles", "Hawks", "Owls"}));  // nothing written yet

    ds.cancelUpdates();
    EXPECT_FALSE(ds.hasPendingUpdates());
    EXPECT_EQ(column(ds, "NAME"), (QStringList{"Eagles", "Hawks", "Owls"}));

    // Applied, then rolled back: the changes stay pending and can be applied again.
    change();
    ds.applyUpdates();
    EXPECT_FALSE(ds.hasPendingUpdates());
    ds.transaction().rollback();
    EXPECT_TRUE(ds.hasPendingUpdates());
    EXPECT_EQ(names(), (QStringList{"Eagles", "Hawks", "Owls"}));

    ds.applyUpdates();
    ds.transaction().commit();
    EXPECT_FALSE(ds.hasPendingUpdates());
    EXPECT_EQ(names(), (QStringList{"Changed", "Owls", "New"}));
}

TEST_F(DataSetTest, RowChangedByAnotherUserIsNotOverwritten)
{
    DataSet ds(conn());
    ds.setSelectSql("select TEAM_ID, NAME from TEAMS order by TEAM_ID");
    ds.setUpdateTable("teams", {"team_id"});
    ds.open();
    ds.transaction().commit();
    exec({"delete from TEAMS where TEAM_ID = 1"});
    ds.edit();
    ds.setValue("NAME", "Mine");
    try {
        ds.post();
        ADD_FAILURE() << "no error";
    } catch (const DbError &e) {
        EXPECT_NE(dynamic_cast<const RecordChangedError *>(&e), nullptr);
        EXPECT_TRUE(e.message().startsWith(QLatin1String("Another user has changed or deleted this record"))) << e.what();
    }
    EXPECT_EQ(ds.state(), DataSetState::Edit);
    EXPECT_FALSE(ds.transaction().isActive());  // the failed post started it and rolled it back
    ds.cancel();
    EXPECT_EQ(ds.value("NAME").toString(), QStringLiteral("Eagles"));
}

TEST_F(DataSetTest, AColumnChangedSinceItWasReadIsNotOverwritten)
{
    DataSet ds(conn());
    ds.setSelectSql("select TEAM_ID, NAME, CLUB_ID from TEAMS where TEAM_ID = 2");
    ds.setUpdateTable("TEAMS", {"TEAM_ID"});
    ds.open();
    ds.transaction().commit();
    exec({"update TEAMS set NAME = 'Theirs' where TEAM_ID = 2"});  // another user, committed
    ds.edit();
    ds.setValue("NAME", "Mine");
    EXPECT_THROW(ds.post(), RecordChangedError);
    EXPECT_EQ(names(), (QStringList{"Eagles", "Theirs", "Owls"}));
    // Read again, the same change goes through.
    ds.cancel();
    ds.close();
    ds.open();
    EXPECT_EQ(ds.value("NAME").toString(), "Theirs");
    ds.edit();
    ds.setValue("NAME", "Mine");
    ds.post();
    ds.transaction().commit();
    EXPECT_EQ(names(), (QStringList{"Eagles", "Mine", "Owls"}));
    // A column nobody else changed is written over another user's change of a different one.
    exec({"update TEAMS set NAME = 'Theirs again' where TEAM_ID = 2"});
    ds.edit();
    ds.setValue("CLUB_ID", 7);
    ds.post();
    ds.transaction().commit();
    EXPECT_EQ(names(), (QStringList{"Eagles", "Theirs again", "Owls"}));
}

// A given update statement is guarded the same way: each column it sets from
// the field read from that column must still hold the value read. A value that
// is an expression, or a statement that finds no row at all, runs as given.
TEST_F(DataSetTest, AGivenUpdateStatementDoesNotOverwriteAChangeEither)
{
    exec({"alter table TEAMS add NOTES blob sub_type text"});
    const struct {
        const char *update;      // the data set's own statement
        const char *field;       // what this workstation changes
        const char *theirs;      // what another user committed meanwhile
        bool refused;
    } cases[] = {
        {"update TEAMS set NAME = :NAME, CLUB_ID = :CLUB_ID where TEAM_ID = :OLD_TEAM_ID", "NAME",
         "update TEAMS set CLUB_ID = 99 where TEAM_ID = 2", true},  // a column it writes, changed
        {"update TEAMS set NAME = :NAME where TEAM_ID = :OLD_TEAM_ID", "NAME",
         "update TEAMS set CLUB_ID = 99 where TEAM_ID = 2", false},  // a column it does not write
        {"UPDATE \"TEAMS\" SET \"NAME\"=:name WHERE TEAM_ID=:OLD_TEAM_ID OR TEAM_ID IS NULL", "NAME",
         "update TEAMS set NAME = 'Theirs' where TEAM_ID = 2", true},  // quoted names, an OR in the condition
        {"update TEAMS set NOTES = :NOTES where TEAM_ID = :OLD_TEAM_ID", "NOTES",
         "update TEAMS set NOTES = 'Theirs' where TEAM_ID = 2", true},  // a blob, by content
        {"update TEAMS set NAME = (select max(NAME) from TEAMS where TEAM_ID < 0), FEE = :FEE "
         "where TEAM_ID = :OLD_TEAM_ID", "FEE", "update TEAMS set FEE = 5 where TEAM_ID = 2", true},
        {"update TEAMS set NAME = upper(:NAME) where TEAM_ID = :OLD_TEAM_ID", "NAME",
         "update TEAMS set NAME = 'Theirs' where TEAM_ID = 2", false},  // an expression: as given
        {"update TEAMS set NAME = :NAME where TEAM_ID = :OLD_TEAM_ID", "NAME",
         "delete from TEAMS where TEAM_ID = 2", false},  // no row: nothing written, as before
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.update);
        exec({"delete from TEAMS where TEAM_ID = 2",
              "insert into TEAMS (TEAM_ID, NAME, CLUB_ID, FEE, NOTES) values (2, 'Hawks', 10, 0, 'Read')"});
        DataSet ds(conn());
        ds.setSelectSql("select t.TEAM_ID, t.NAME, t.CLUB_ID, t.FEE, t.NOTES, o.NAME as OTHER from TEAMS t "
                        "left join TEAMS o on o.TEAM_ID = 1 where t.TEAM_ID = 2");
        ds.setUpdateSql(QString::fromLatin1(c.update));
        ds.open();
        ds.transaction().commit();
        exec({c.theirs});
        const QStringList before = names("TEAM_ID = 2");
        ds.edit();
        ds.setValue(QString::fromLatin1(c.field), QString::fromLatin1(c.field) == "FEE" ? QVariant(7) : QVariant("Mine"));
        if (c.refused) {
            EXPECT_THROW(ds.post(), RecordChangedError);
            EXPECT_EQ(names("TEAM_ID = 2"), before);
            EXPECT_FALSE(ds.transaction().isActive());
            // Read again, the same change goes through.
            ds.cancel();
            ds.close();
            ds.open();
            ds.edit();
            ds.setValue(QString::fromLatin1(c.field), QString::fromLatin1(c.field) == "FEE" ? QVariant(7) : QVariant("Mine"));
        }
        EXPECT_NO_THROW(ds.post());
        ds.transaction().commit();
    }
    // The key itself may change through the statement.
    DataSet ds(conn());
    ds.setSelectSql("select TEAM_ID, NAME from TEAMS where TEAM_ID = 1");
    ds.setUpdateSql("update TEAMS set TEAM_ID = :TEAM_ID, NAME = :NAME where TEAM_ID = :OLD_TEAM_ID");
    ds.open();
    ds.edit();
    ds.setValue("TEAM_ID", 21);
    ds.post();
    ds.transaction().commit();
    EXPECT_EQ(names("TEAM_ID = 21"), QStringList{"Eagles"});
}

TEST_F(DataSetTest, Locate)
{
    DataSet ds(conn());
    ds.setSelectSql("select * from TEAMS order by TEAM_ID");
    ds.open();
    struct Case
    {
        QStringList fields;
        QVariantList values;
        LocateOptions options;
        int recNo;  // 0: not found
    };
    const Case cases[] = {
        {{"NAME"}, {"Owls"}, 0, 3},
        {{"NAME"}, {"owls"}, 0, 0},
        {{"NAME"}, {"owls"}, int(LocateOption::CaseInsensitive), 3},
        {{"NAME"}, {"Haw"}, int(LocateOption::PartialKey), 2},
        {{"NAME"}, {"haw"}, int(LocateOption::PartialKey) | int(LocateOption::CaseInsensitive), 2},
        {{"CLUB_ID", "ACTIVE"}, {10, "F"}, 0, 2},
        {{"CLUB_ID", "ACTIVE"}, {20, "F"}, 0, 0},
        {{"TEAM_ID"}, {"3"}, 0, 3},          // converted to the field's type
        {{"FOUNDED"}, {QVariant()}, 0, 2},   // NULL finds NULL
        {{"FEE"}, {12.5}, 0, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.values.first().toString().toStdString());
        ds.setRecNo(1);
        EXPECT_EQ(ds.locate(c.fields, c.values, c.options), c.recNo != 0);
        EXPECT_EQ(ds.recNo(), c.recNo ? c.recNo : 1);
    }
}

TEST_F(DataSetTest, SelectRewriteHookAndRefresh)
{
    DataSet ds(conn());
    ds.setSelectSql("select TEAM_ID, NAME from TEAMS order by TEAM_ID");
    QStringList seen;
    ds.setBeforeOpen([&](const QString &sql) {
        seen << sql;
        QString s = sql;
        return s.replace(QLatin1String("NAME"), QLatin1String("NAME_FR as NAME"));
    });
    ds.open();
    EXPECT_EQ(seen.size(), 1);
    EXPECT_EQ(column(ds, "NAME"), (QStringList{"Aigles", "Faucons", "Hiboux"}));

    // Refresh runs the hook again and finds the same row by key.
    ds.setUpdateTable("TEAMS", {"TEAM_ID"});
    ds.setRecNo(3);
    exec({"insert into TEAMS (TEAM_ID, NAME_FR) values (0, 'Zéro')"});
    ds.refresh();
    EXPECT_EQ(seen.size(), 2);
    EXPECT_EQ(ds.recordCount(), 4);
    EXPECT_EQ(ds.value("TEAM_ID").toInt(), 3);
    EXPECT_EQ(ds.value("NAME").toString(), QStringLiteral("Hiboux"));

    std::vector<DataSetChange::Kind> kinds;
    ds.changed = [&](const DataSetChange &c) { kinds.push_back(c.kind); };
    ds.close();
    EXPECT_EQ(ds.state(), DataSetState::Inactive);
    EXPECT_FALSE(kinds.empty());
    EXPECT_EQ(kinds.front(), DataSetChange::Reset);
}

TEST_F(DataSetTest, SharedTransactionEndingBeforeTheDataSet)
{
    auto tr = std::make_unique<Transaction>(conn());
    DataSet ds(*tr);
    ds.setSelectSql("select TEAM_ID, NAME from TEAMS order by TEAM_ID");
    ds.setUpdateTable("TEAMS", {"TEAM_ID"});
    ds.open();
    ds.edit();
    ds.setValue("NAME", "x");
    ds.post();  // prepares an update statement on the shared transaction
    tr.reset(); // rolled back; the data set and its statements let go of it
    EXPECT_THROW(ds.transaction(), DbError);
    EXPECT_EQ(ds.value("NAME").toString(), QStringLiteral("x"));  // rows stay in memory
    ds.edit();
    ds.setValue("NAME", "y");
    EXPECT_THROW(ds.post(), DbError);
    Transaction other(conn());
    ds.setTransaction(other);  // closes; usable again
    ds.open();
    EXPECT_EQ(ds.value("NAME").toString(), QStringLiteral("Eagles"));
}

} // namespace
} // namespace pennant::db::testing
