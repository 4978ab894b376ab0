// The SQL and data-set helpers of the main data module: values read, statements
// run, their failure values and messages, the shared statement's state after
// each, the statement builders, the member action log and the boolean texts.

#include "MaindataFixture.h"

#include <platform/db/DataSet.h>
#include <platform/db/DbError.h>
#include <core/EPYCException.h>
#include <core/KeyAllocation.h>
#include <core/SqlHelpers.h>

#include <QDate>

#include <functional>
#include <stdexcept>

namespace pennant::testing {
namespace {

using ui::Icon;

const QVariant kError = QStringLiteral("Error");

// ---------------------------------------------------------------- module

TEST(MaindataModuleLifetime, OneModuleAtATimeReachableWhileItLives)
{
    EXPECT_FALSE(MaindataModuleExists());
    EXPECT_THROW(MaindataModule(), std::logic_error);
    {
        TMaindataModule module;
        EXPECT_EQ(&MaindataModule(), &module);
        EXPECT_THROW(TMaindataModule second, std::logic_error);
        EXPECT_EQ(&MaindataModule(), &module);
        EXPECT_FALSE(module.MainFIBDatabase.isConnected());
        EXPECT_EQ(module.FIBExSQL.connection(), &module.MainFIBDatabase);
    }
    EXPECT_FALSE(MaindataModuleExists());
}

TEST(MaindataModuleLifetime, HelpersWithoutAnOpenDatabaseFailQuietly)
{
    TMaindataModule module;
    ui::ScriptedDialogs d;
    ui::ScopedDialogs use(d);
    EXPECT_EQ(GetSQLValue("select 1 from rdb$database"), kError);
    EXPECT_EQ(ExecSQL("delete from CLUBS", false), -1);
    EXPECT_EQ(GetSQLValueParams("select 1 from rdb$database", {}, TMaindataModule::ReportLangDB), kError);
    EXPECT_TRUE(d.asked().isEmpty());
}

// ---------------------------------------------------------------- reading values

class SqlHelpersTest : public MaindataTest
{
};

TEST_F(SqlHelpersTest, GetSQLValueNullAndErrorRules)
{
    exec({"create table EMPTYT (I integer, N numeric(9,2), DP double precision, S varchar(10), D date, T time,"
          " TS timestamp)",
          "insert into CLUBS (CLUB_ID, NAME) values (7, null)"});
    struct Case {
        const char *sql;
        QVariant expected;
        int typeId;  // of the value returned
    };
    const Case cases[] = {
        {"select count(*) from EMPTYT", 0, QMetaType::LongLong},
        {"select max(I) from EMPTYT", 0, QMetaType::Int},
        {"select max(N) from EMPTYT", 0, QMetaType::Int},
        {"select max(DP) from EMPTYT", 0, QMetaType::Int},
        {"select max(D) from EMPTYT", 0, QMetaType::Int},
        {"select max(T) from EMPTYT", 0, QMetaType::Int},
        {"select max(TS) from EMPTYT", 0, QMetaType::Int},
        {"select max(S) from EMPTYT", QString(), QMetaType::QString},
        {"select NAME from CLUBS where CLUB_ID = 7", QString(), QMetaType::QString},   // null text
        {"select NAME from CLUBS where CLUB_ID = 99", QString(), QMetaType::QString},  // no row
        {"select CLUB_ID from CLUBS where CLUB_ID = 99", 0, QMetaType::Int},           // no row, numeric
        {"select CLUB_ID, NAME from CLUBS", 7, QMetaType::Int},                        // first column
        {"select ASSOCIATIONEMAIL from IDCTRL", QStringLiteral("office@example.org"), QMetaType::QString},
        {"select DEFAULT_SPORT from IDCTRL", 5, QMetaType::Int},
        {"selec count(*) from CLUBS", kError, QMetaType::QString},                     // syntax error
        {"select count(*) from NOSUCHTABLE", kError, QMetaType::QString},
        {"delete from CLUBS", kError, QMetaType::QString},                             // no value to read
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.sql);
        const QVariant v = GetSQLValue(QString::fromUtf8(c.sql));
        EXPECT_EQ(v, c.expected);
        EXPECT_EQ(v.typeId(), c.typeId);
        expectFIBExSQLIdle();
    }
    // The delete was never committed.
    EXPECT_EQ(scalar("select count(*) from CLUBS").toInt(), 1);
    EXPECT_TRUE(dialogs.asked().isEmpty());
}

TEST_F(SqlHelpersTest, GetSQLValueParamsBindsByPositionWhateverTheNames)
{
    exec({"insert into LANGTEXTS values (2, 'ES', 'Principal')"});
    EXPECT_EQ(GetSQLValueParams("select CAPTION from LANGTEXTS where LANG = :B and ID = :A", {"ES", 2},
                                TMaindataModule::MainDB),
              "Principal");
    // One name twice is two parameters.
    EXPECT_EQ(GetSQLValueParams("select count(*) from LANGTEXTS where ID = :X or ID = :X", {1, 2},
                                TMaindataModule::MainDB),
              2);
    // Fewer values than parameters is a failure, not a silent null.
    EXPECT_EQ(GetSQLValueParams("select CAPTION from LANGTEXTS where ID = :A and LANG = :B", {1},
                                TMaindataModule::MainDB),
              kError);
    expectFIBExSQLIdle();
}

TEST_F(SqlHelpersTest, GetSQLValueParamsOnTheReportLanguageDatabaseReturnsToTheMainOne)
{
    openReportLang();
    const QString sql = QStringLiteral("select CAPTION from LANGTEXTS where ID = :ID and LANG = :Lang");
    EXPECT_EQ(GetSQLValueParams(sql, {1, "FR"}, TMaindataModule::ReportLangDB), "Rapport");
    expectFIBExSQLIdle("after a read on DB 1");
    EXPECT_EQ(GetSQLValueParams(sql, {1, "FR"}, TMaindataModule::MainDB), "Main database");
    // Any other selector stays on the main database.
    EXPECT_EQ(GetSQLValueParams(sql, {1, "FR"}, 7), "Main database");

    EXPECT_EQ(GetSQLValueParams("select CAPTION from NOSUCHTABLE where ID = :ID", {1}, TMaindataModule::ReportLangDB),
              kError);
    expectFIBExSQLIdle("after a failure on DB 1");
    EXPECT_EQ(GetSQLValue("select CAPTION from LANGTEXTS where ID = 1"), "Main database");

    module.ReportLangFIBDatabase.close();
    EXPECT_EQ(GetSQLValueParams(sql, {1, "FR"}, TMaindataModule::ReportLangDB), kError);
    expectFIBExSQLIdle("with DB 1 closed");
}

// ---------------------------------------------------------------- running statements

TEST_F(SqlHelpersTest, ExecSQLParamsCommitsAndCountsRows)
{
    openReportLang();
    EXPECT_EQ(ExecSQLParams("insert into CLUBS (CLUB_ID, NAME) values (:ID, :Name)", {1, "Hawks"},
                            TMaindataModule::MainDB, true),
              1);
    EXPECT_EQ(ExecSQLParams("insert into CLUBS (CLUB_ID, NAME) values (?, ?)", {2, "Owls"}, TMaindataModule::MainDB,
                            true),
              1);
    EXPECT_EQ(ExecSQLParams("update CLUBS set RECSTATUS = :S where CLUB_ID > :Min", {-1, 0}, TMaindataModule::MainDB,
                            true),
              2);
    EXPECT_EQ(scalar("select count(*) from CLUBS where RECSTATUS = -1").toInt(), 2);  // committed
    EXPECT_EQ(ExecSQLParams("delete from LANGTEXTS where LANG = :L", {"ES"}, TMaindataModule::ReportLangDB, true), 1);
    expectFIBExSQLIdle();
    EXPECT_EQ(GetSQLValueParams("select count(*) from LANGTEXTS", {}, TMaindataModule::ReportLangDB), 1);
    EXPECT_EQ(GetSQLValue("select count(*) from LANGTEXTS"), 1);  // the main one untouched
    EXPECT_TRUE(dialogs.asked().isEmpty());
}

TEST_F(SqlHelpersTest, ExecSQLParamsFailureRollsBackAndShowsThePlainMessageOnlyWhenAsked)
{
    const QString sql = QStringLiteral("insert into CLUBS (CLUB_ID, NAME) values (:ID, :Name)");
    ASSERT_EQ(ExecSQLParams(sql, {1, "Hawks"}, TMaindataModule::MainDB, false), 1);

    EXPECT_EQ(ExecSQLParams(sql, {1, "Again"}, TMaindataModule::MainDB, false), -1);  // duplicate key
    EXPECT_TRUE(dialogs.asked().isEmpty());
    expectFIBExSQLIdle("silent");

    EXPECT_EQ(ExecSQLParams(sql, {1, "Again"}, TMaindataModule::MainDB, true), -1);
    ASSERT_EQ(dialogs.asked().size(), 1);
    const ui::Question &q = dialogs.asked().first();
    EXPECT_TRUE(q.text.startsWith("An error has occurred running the script(" + sql + "). The message is "))
        << q.text.toStdString();
    EXPECT_TRUE(q.text.contains("PRIMARY or UNIQUE KEY")) << q.text.toStdString();
    EXPECT_EQ(q.icon, Icon::None);
    expectFIBExSQLIdle("with message");
    EXPECT_EQ(scalar("select NAME from CLUBS where CLUB_ID = 1"), "Hawks");
}

TEST_F(SqlHelpersTest, ExecSQLFailsSilentlyOrWithTheStandardErrorBox)
{
    EXPECT_EQ(ExecSQL("insert into CLUBS (CLUB_ID, NAME) values (1, 'Hawks')", false), 1);
    EXPECT_EQ(scalar("select count(*) from CLUBS").toInt(), 1);

    const QString bad = QStringLiteral("insert into CLUBS (CLUB_ID, NAME) values (1, 'Hawks')");
    EXPECT_EQ(ExecSQL(bad, false), -1);
    EXPECT_TRUE(dialogs.asked().isEmpty());
    expectFIBExSQLIdle("silent");

    EXPECT_EQ(ExecSQL(bad, true), -1);
    ASSERT_EQ(dialogs.asked().size(), 1);
    EXPECT_TRUE(dialogs.asked().first().text.startsWith("An error has occurred in running sql statement " + bad
                                                        + ". The error message was\n"))
        << dialogs.asked().first().text.toStdString();
    EXPECT_EQ(dialogs.asked().first().icon, Icon::Error);
    expectFIBExSQLIdle("with message");
}

TEST_F(SqlHelpersTest, DeleteFromTableSQLWithAndWithoutWhere)
{
    struct Case {
        const char *where;
        qint64 deleted;
        int left;
    };
    const Case cases[] = {
        {"where RECSTATUS = -1", 2, 3},
        {"where CLUB_ID = 99", 0, 5},
        {"", 5, 0},                       // no where: every row
        {"where NOSUCHCOLUMN = 1", -1, 5},  // failure: nothing deleted, no message
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.where);
        (void)ExecSQL("delete from CLUBS", false);
        for (int i = 1; i <= 5; ++i)
            (void)ExecSQLParams("insert into CLUBS (CLUB_ID, RECSTATUS) values (?, ?)", {i, i <= 2 ? -1 : 1},
                          TMaindataModule::MainDB, false);
        EXPECT_EQ(DeleteFromTableSQL("Clubs", c.where), c.deleted);
        EXPECT_EQ(scalar("select count(*) from CLUBS").toInt(), c.left);
        expectFIBExSQLIdle();
    }
    EXPECT_TRUE(dialogs.asked().isEmpty());
}

TEST_F(SqlHelpersTest, UpdateAndInsertBuildersRunTheirStatements)
{
    EXPECT_TRUE(InsertIntoTableSQL("Clubs", "(CLUB_ID, NAME) Values (1, 'Hawks')", true));
    EXPECT_TRUE(InsertIntoTableSQL("Clubs", "(CLUB_ID, NAME) Select 2, 'Owls' from RDB$DATABASE", true));
    EXPECT_TRUE(UpdateTableSQL("Clubs", "Set RECSTATUS = 1 where CLUB_ID = 2", true));
    EXPECT_TRUE(UpdateTableSQL("Clubs", "Set RECSTATUS = 5 where CLUB_ID = 99", true));  // no row is no failure
    EXPECT_EQ(scalar("select count(*) from CLUBS where RECSTATUS = 1").toInt(), 1);
    EXPECT_TRUE(dialogs.asked().isEmpty());

    struct Case {
        const char *name;
        std::function<bool(bool)> run;
    };
    const Case failures[] = {
        {"insert duplicate", [](bool show) { return InsertIntoTableSQL("Clubs", "(CLUB_ID) Values (1)", show); }},
        {"update unknown column", [](bool show) { return UpdateTableSQL("Clubs", "Set NOPE = 1", show); }},
    };
    for (const Case &c : failures) {
        SCOPED_TRACE(c.name);
        dialogs.clear();
        EXPECT_FALSE(c.run(false));
        EXPECT_TRUE(dialogs.asked().isEmpty());
        EXPECT_FALSE(c.run(true));
        ASSERT_EQ(dialogs.asked().size(), 1);
        EXPECT_TRUE(dialogs.asked().first().text.startsWith(
            "An error has occurred during the update of your data, the error message is "))
            << dialogs.asked().first().text.toStdString();
        EXPECT_EQ(dialogs.asked().first().icon, Icon::Error);
        expectFIBExSQLIdle();
    }
    EXPECT_EQ(scalar("select count(*) from CLUBS").toInt(), 2);
}

TEST_F(SqlHelpersTest, EveryStatementHelperWithASyntaxErrorFailsAndLeavesNothingOpen)
{
    openReportLang();
    struct Case {
        const char *name;
        std::function<QVariant()> run;
        QVariant failure;
    };
    const Case cases[] = {
        {"GetSQLValue", [] { return GetSQLValue("selectt 1 from rdb$database"); }, kError},
        {"GetSQLValueParams DB 0",
         [] { return GetSQLValueParams("select :A from from rdb$database", {1}, TMaindataModule::MainDB); }, kError},
        {"GetSQLValueParams DB 1",
         [] { return GetSQLValueParams("select :A from from rdb$database", {1}, TMaindataModule::ReportLangDB); },
         kError},
        {"ExecSQLParams DB 1",
         [] { return QVariant(ExecSQLParams("delete LANGTEXTS where", {}, TMaindataModule::ReportLangDB, false)); },
         QVariant(qint64(-1))},
        {"ExecSQL", [] { return QVariant(ExecSQL("update CLUBS set", false)); }, QVariant(qint64(-1))},
        {"DeleteFromTableSQL", [] { return QVariant(DeleteFromTableSQL("CLUBS", "where where")); },
         QVariant(qint64(-1))},
        {"UpdateTableSQL", [] { return QVariant(UpdateTableSQL("CLUBS", "Set", false)); }, false},
        {"InsertIntoTableSQL", [] { return QVariant(InsertIntoTableSQL("CLUBS", "Values (", false)); }, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.run(), c.failure);
        expectFIBExSQLIdle();
    }
    EXPECT_TRUE(dialogs.asked().isEmpty());
    // The helpers still work afterwards.
    EXPECT_EQ(GetSQLValue("select count(*) from LANGTEXTS"), 1);
    EXPECT_EQ(GetSQLValueParams("select count(*) from LANGTEXTS", {}, TMaindataModule::ReportLangDB), 2);
}

// ---------------------------------------------------------------- names from callers

TEST_F(SqlHelpersTest, TableExistsForTablesOnlyWhateverTheCase)
{
    struct Case {
        const char *name;
        bool exists;
    };
    const Case cases[] = {
        {"CLUBS", true},
        {"clubs", true},
        {"Clubs", true},
        {"IDCtrl", true},
        {"CLUBS_VIEW", false},  // a view
        {"clubs_view", false},
        {"NOSUCHTABLE", false},
        {"", false},
        {"CLUBS' or '1'='1", false},
        {"CLUBS) or (1=1", false},
        {"RDB$RELATIONS", true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(TableExists(QString::fromUtf8(c.name)), c.exists);
        expectFIBExSQLIdle();
    }
}

TEST_F(SqlHelpersTest, ReplaceColumnValueChangesTheOldValueOnlyAndRefusesOddNames)
{
    exec({"insert into CLUBS (CLUB_ID, NAME) values (1, 'North')", "insert into CLUBS (CLUB_ID, NAME) values (2, 'South')",
          "insert into CLUBS (CLUB_ID, NAME) values (3, 'North')"});
    ReplaceColumnValue("Northern", "North", "Clubs", "Name");
    EXPECT_EQ(scalar("select count(*) from CLUBS where NAME = 'Northern'").toInt(), 2);
    EXPECT_EQ(scalar("select NAME from CLUBS where CLUB_ID = 2"), "South");

    struct Case {
        const char *table;
        const char *column;
    };
    const Case refused[] = {
        {"Clubs", "Name = 'x', RECSTATUS"},
        {"Clubs", "Name=Name or 1=1 --"},
        {"Clubs; delete from Clubs", "Name"},
        {"", "Name"},
        {"Clubs", ""},
    };
    for (const Case &c : refused) {
        SCOPED_TRACE(c.column);
        ReplaceColumnValue("X", "South", QString::fromUtf8(c.table), QString::fromUtf8(c.column));
        EXPECT_EQ(scalar("select count(*) from CLUBS where NAME = 'X' or RECSTATUS is not null").toInt(), 0);
        EXPECT_EQ(scalar("select count(*) from CLUBS").toInt(), 3);
    }
    // A failing replacement is silent.
    ReplaceColumnValue("X", "South", "NoSuchTable", "Name");
    EXPECT_TRUE(dialogs.asked().isEmpty());
    expectFIBExSQLIdle();
}

// ---------------------------------------------------------------- statement builders

TEST_F(SqlHelpersTest, BuildUpdateAndInsertStatementsFromTheColumnsTheSelectYields)
{
    EXPECT_EQ(BuildUpdateStatement("Clubs", "Club_ID, Name", "where Club_ID = :OLD_CLUB_ID"),
              "Update Clubs Set CLUB_ID = :CLUB_ID,NAME = :NAME where Club_ID = :OLD_CLUB_ID");
    EXPECT_EQ(BuildInsertStatement("Clubs", "*"),
              "Insert into Clubs (CLUB_ID,NAME,RECSTATUS,LASTUPDATED) Values (:CLUB_ID,:NAME,:RECSTATUS,:LASTUPDATED)");
    EXPECT_FALSE(module.FIBGeneralDataSet.transaction().isActive());

    // The statements run as built.
    (void)ExecSQLParams(BuildInsertStatement("Clubs", "*"), {4, "Hawks", 1, QDateTime(QDate(2024, 3, 1), QTime(9, 0))},
                  TMaindataModule::MainDB, true);
    (void)ExecSQLParams(BuildUpdateStatement("Clubs", "Name", "where Club_ID = :ID"), {"Falcons", 4}, TMaindataModule::MainDB,
                  true);
    EXPECT_EQ(scalar("select NAME from CLUBS where CLUB_ID = 4"), "Falcons");
    EXPECT_TRUE(dialogs.asked().isEmpty());

    EXPECT_THROW(BuildInsertStatement("NoSuchTable", "*"), db::DbError);
    EXPECT_FALSE(module.FIBGeneralDataSet.transaction().isActive());
}

TEST_F(SqlHelpersTest, BuildCopyColumnsSQLKeepsSharedColumnsInTargetOrderWithoutLastUpdated)
{
    exec({"create table ARCH_CLUBS (NAME varchar(50), LASTUPDATED timestamp, CLUB_ID integer, NOTE varchar(20))",
          "create table ARCH_SHORT (RECSTATUS smallint, CLUB_ID integer)",
          "create table CLUBS_LU_MID (CLUB_ID integer, LASTUPDATED timestamp, NAME varchar(50))"});
    exec({"insert into ARCH_CLUBS values ('Hawks', '2020-01-01', 1, 'old')",
          "insert into ARCH_SHORT values (-1, 2)"});
    struct Case {
        const char *target;
        const char *source;
        const char *expected;
    };
    const Case cases[] = {
        // Target CLUBS ends in LASTUPDATED: the list is still closed.
        {"Clubs", "ARCH_CLUBS", " (CLUB_ID,NAME) Select CLUB_ID,NAME from ARCH_CLUBS"},
        // The source has fewer columns than the target: every shared one still comes.
        {"Clubs", "ARCH_SHORT", " (CLUB_ID,RECSTATUS) Select CLUB_ID,RECSTATUS from ARCH_SHORT"},
        {"CLUBS_LU_MID", "Clubs", " (CLUB_ID,NAME) Select CLUB_ID,NAME from Clubs"},
        {"Clubs", "NOSUCHTABLE", "Error opening table NOSUCHTABLE"},
        {"NOSUCHTABLE", "Clubs", "Error opening table NOSUCHTABLE"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.source);
        EXPECT_EQ(BuildCopyColumnsSQL(c.target, c.source), c.expected);
        EXPECT_FALSE(module.FIBGeneralDataSet.isOpen());
        EXPECT_FALSE(module.FIBGeneralDataSet.transaction().isActive());
    }
    // The archive merge: copy the rows back with the result.
    ASSERT_TRUE(InsertIntoTableSQL("Clubs", BuildCopyColumnsSQL("Clubs", "ARCH_CLUBS"), true));
    ASSERT_TRUE(InsertIntoTableSQL("Clubs", BuildCopyColumnsSQL("Clubs", "ARCH_SHORT"), true));
    EXPECT_EQ(scalar("select NAME from CLUBS where CLUB_ID = 1"), "Hawks");
    EXPECT_EQ(scalar("select RECSTATUS from CLUBS where CLUB_ID = 2"), -1);
}

// ---------------------------------------------------------------- data sets

class DataSetHelpersTest : public MaindataTest
{
protected:
    DataSetHelpersTest() : clubs(module.MainFIBDatabase)
    {
        clubs.setSelectSql("select * from CLUBS order by CLUB_ID");
        clubs.setUpdateTable("CLUBS", {"CLUB_ID"});
    }
    void appendClub(int id, const char *name)
    {
        clubs.append();
        clubs.setValue("CLUB_ID", id);
        clubs.setValue("NAME", QString::fromUtf8(name));
    }
    db::DataSet clubs;
};

TEST_F(DataSetHelpersTest, PostAndCommitHardEndsTheTransactionSoftKeepsIt)
{
    OpenDataSet(clubs);
    appendClub(1, "Hawks");
    EXPECT_TRUE(PostAndCommit(clubs, "updating club data", true));
    EXPECT_FALSE(clubs.transaction().isActive());
    EXPECT_EQ(scalar("select NAME from CLUBS where CLUB_ID = 1"), "Hawks");

    OpenDataSet(clubs);
    clubs.edit();
    clubs.setValue("NAME", "Falcons");
    EXPECT_TRUE(PostAndCommit(clubs, "updating club data", false));
    EXPECT_TRUE(clubs.transaction().isActive());
    EXPECT_TRUE(clubs.isOpen());
    EXPECT_EQ(scalar("select NAME from CLUBS where CLUB_ID = 1"), "Falcons");
    EXPECT_TRUE(dialogs.asked().isEmpty());
}

TEST_F(DataSetHelpersTest, PostAndCommitAppliesCachedUpdates)
{
    clubs.setCachedUpdates(true);
    OpenDataSet(clubs);
    appendClub(1, "Hawks");
    clubs.post();
    appendClub(2, "Owls");
    EXPECT_TRUE(PostAndCommit(clubs, "updating club data", true));
    EXPECT_FALSE(clubs.hasPendingUpdates());
    EXPECT_EQ(scalar("select count(*) from CLUBS").toInt(), 2);
}

TEST_F(DataSetHelpersTest, PostAndCommitFailureRollsBackAndShowsTheStandardBox)
{
    exec({"insert into CLUBS (CLUB_ID, NAME) values (1, 'Hawks')"});
    OpenDataSet(clubs);
    appendClub(1, "Duplicate");
    EXPECT_FALSE(PostAndCommit(clubs, "updating club data", true));
    ASSERT_EQ(dialogs.asked().size(), 1);
    EXPECT_TRUE(dialogs.asked().first().text.startsWith(
        "An error has occurred in updating club data. The error message was\n"))
        << dialogs.asked().first().text.toStdString();
    EXPECT_EQ(dialogs.asked().first().icon, Icon::Error);
    EXPECT_FALSE(clubs.transaction().isActive());
    EXPECT_EQ(scalar("select count(*) from CLUBS").toInt(), 1);

    // A refusal raised before the post is shown the same way.
    dialogs.clear();
    clubs.beforePost = [](db::DataSet &) { throw EPYCException("Club name is required"); };
    OpenDataSet(clubs);
    appendClub(2, "");
    EXPECT_FALSE(PostAndCommit(clubs, "updating club data", true));
    ASSERT_EQ(dialogs.asked().size(), 1);
    EXPECT_EQ(dialogs.asked().first().text,
              "An error has occurred in updating club data. The error message was\nClub name is required");
}

TEST_F(DataSetHelpersTest, RefreshDataSetRestartsTheTransactionWithoutCommitting)
{
    exec({"insert into CLUBS (CLUB_ID, NAME) values (1, 'Hawks')"});
    OpenDataSet(clubs);
    EXPECT_TRUE(clubs.transaction().isActive());
    EXPECT_EQ(clubs.recordCount(), 1);
    appendClub(2, "Owls");
    clubs.post();  // written in the data set's transaction, not committed

    // Another workstation adds a club.
    (void)ExecSQL("insert into CLUBS (CLUB_ID, NAME) values (3, 'Crows')", false);

    RefreshDataSet(clubs, false);  // same transaction: its own row still there
    EXPECT_EQ(clubs.recordCount(), 3);
    RefreshDataSet(clubs, true);   // restarted: the uncommitted row is gone
    EXPECT_TRUE(clubs.transaction().isActive());
    EXPECT_EQ(clubs.recordCount(), 2);
    EXPECT_FALSE(clubs.locate("CLUB_ID", 2));

    clubs.setSelectSql("select * from NOSUCHTABLE");
    EXPECT_THROW(RefreshDataSet(clubs, true), db::DbError);
    EXPECT_THROW(OpenDataSet(clubs), db::DbError);
}

TEST_F(DataSetHelpersTest, ZeroNullNumericFieldsTouchesOnlyNullNumbers)
{
    exec({"create table MIXED (ID integer not null primary key, SI smallint, BI bigint, N numeric(9,2),"
          " DP double precision, S varchar(10), D date)"});
    db::DataSet ds(module.MainFIBDatabase);
    ds.setSelectSql("select * from MIXED");
    ds.setUpdateTable("MIXED", {"ID"});
    OpenDataSet(ds);
    ds.append();
    ds.setValue("ID", 1);
    ds.setValue("DP", 2.5);
    ZeroNullNumericFields(ds);
    EXPECT_EQ(ds.value("ID"), 1);
    EXPECT_EQ(ds.value("SI").toInt(), 0);
    EXPECT_FALSE(ds.value("SI").isNull());
    EXPECT_EQ(ds.value("BI").toLongLong(), 0);
    EXPECT_FALSE(ds.value("N").isNull());
    EXPECT_EQ(ds.value("DP").toDouble(), 2.5);
    EXPECT_TRUE(ds.value("S").isNull());
    EXPECT_TRUE(ds.value("D").isNull());
    ASSERT_TRUE(PostAndCommit(ds, "updating data", true));
    EXPECT_EQ(scalar("select N from MIXED where ID = 1").toDouble(), 0.0);
}

// ---------------------------------------------------------------- member action log

TEST_F(SqlHelpersTest, LogMemberActionWritesOneRowUnderTheCounter)
{
    module.UserID = "jsmith";
    EXPECT_TRUE(LogMemberAction(3, 42, module.UserID));
    EXPECT_EQ(scalar("select count(*) from MEMACTIONS").toInt(), 1);
    EXPECT_EQ(scalar("select PLAYER_ID from MEMACTIONS where ACTION_ID = 1"), 42);
    EXPECT_EQ(scalar("select ACTION_ from MEMACTIONS where ACTION_ID = 1"), 3);
    EXPECT_EQ(scalar("select LOGON from MEMACTIONS where ACTION_ID = 1"), "jsmith");
    EXPECT_EQ(scalar("select UPDATE_DATE from MEMACTIONS where ACTION_ID = 1").toDate(), QDate::currentDate());
    EXPECT_FALSE(scalar("select UPDATE_TIME from MEMACTIONS where ACTION_ID = 1").isNull());
    EXPECT_EQ(scalar("select MEMACTIONS from IDCTRL"), 2);

    EXPECT_TRUE(LogMemberAction(5, 43, "jsmith"));
    EXPECT_EQ(scalar("select PLAYER_ID from MEMACTIONS where ACTION_ID = 2"), 43);
    EXPECT_EQ(scalar("select MEMACTIONS from IDCTRL"), 3);
    EXPECT_FALSE(module.FIBMemberActionTransaction.isActive());
    expectFIBExSQLIdle();
    EXPECT_TRUE(dialogs.asked().isEmpty());
}

TEST_F(SqlHelpersTest, LogMemberActionCatchesUpWithALaggingCounter)
{
    for (int id = 1; id <= 5; ++id)
        (void)ExecSQLParams("insert into MEMACTIONS (ACTION_ID, PLAYER_ID, ACTION_) values (?, 1, 0)", {id},
                      TMaindataModule::MainDB, false);
    (void)ExecSQL("update IDCTRL set MEMACTIONS = 3", false);

    EXPECT_TRUE(LogMemberAction(6, 77, "admin"));
    EXPECT_EQ(scalar("select count(*) from MEMACTIONS").toInt(), 6);
    EXPECT_EQ(scalar("select PLAYER_ID from MEMACTIONS where ACTION_ID = 6"), 77);
    EXPECT_EQ(scalar("select MEMACTIONS from IDCTRL"), 7);  // one above the row written
    EXPECT_FALSE(module.FIBMemberActionTransaction.isActive());
    expectFIBExSQLIdle();

    EXPECT_TRUE(dialogs.asked().isEmpty());
}

TEST_F(SqlHelpersTest, AMemberActionThatCannotBeRecordedIsReported)
{
    // Without a counter column no id can be taken: nothing is written, and
    // the caller hears of it and the user sees why.
    exec({"alter table IDCTRL drop MEMACTIONS"});
    EXPECT_FALSE(LogMemberAction(6, 78, "admin"));
    EXPECT_EQ(scalar("select count(*) from MEMACTIONS").toInt(), 0);
    ASSERT_EQ(dialogs.asked().size(), 1);
    EXPECT_TRUE(dialogs.asked().first().text.contains("An error has occurred in recording the member action"))
        << dialogs.asked().first().text.toStdString();
    EXPECT_TRUE(dialogs.asked().first().text.contains("MEMACTIONS counter")) << dialogs.asked().first().text.toStdString();
    EXPECT_FALSE(module.FIBMemberActionTransaction.isActive());
    expectFIBExSQLIdle();
}

// ---------------------------------------------------------------- values

TEST(NullDefault, KeepsValuesAndDefaultsNullAndEmpty)
{
    struct Case {
        const char *name;
        QVariant value;
        const char *defaultText;
        QVariant expected;
    };
    const Case cases[] = {
        {"null", QVariant(), "-1", QStringLiteral("-1")},
        {"empty text", QString(""), "0", QStringLiteral("0")},
        {"empty text, empty default", QString(""), "", QString("")},
        {"integer", 5, "0", 5},
        {"zero", 0, "T", 0},
        {"small integer", QVariant::fromValue<short>(3), "0", QVariant::fromValue<short>(3)},
        {"64-bit integer", QVariant(qlonglong(5000000000LL)), "0", QVariant(qlonglong(5000000000LL))},
        {"double", 2.75, "0", 2.75},
        {"single", QVariant::fromValue(1.5f), "0", QVariant::fromValue(1.5f)},
        {"date", QDate(2024, 3, 1), "0", QDate(2024, 3, 1)},
        {"date and time", QDateTime(QDate(2024, 3, 1), QTime(9, 30)), "0", QDateTime(QDate(2024, 3, 1), QTime(9, 30))},
        {"boolean", false, "T", false},
        {"text", QString("F"), "T", QString("F")},
        {"bytes", QByteArray("ab"), "0", QByteArray("ab")},
        {"other kind", QVariant(QStringList{"a"}), "S", QStringLiteral("0")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QVariant v = NullDefault(c.value, QString::fromUtf8(c.defaultText));
        EXPECT_EQ(v, c.expected);
        EXPECT_EQ(v.typeId(), c.expected.typeId());
    }
}

TEST(BooleanTexts, TrueLikeValuesAndTheirTexts)
{
    struct Case {
        QVariant value;
        bool isTrue;
        const char *yesNo;
    };
    const Case cases[] = {
        {QString("T"), true, "Yes"},     {QString("t"), true, "Yes"},   {QString("Y"), true, "Yes"},
        {QString("yes"), true, "Yes"},   {QString("True"), true, "Yes"}, {QString("F"), false, "No"},
        {QString("N"), false, "No"},     {QString("no"), false, "No"},  {QString(""), false, "No"},
        {QVariant(), false, "No"},       {QString(" T"), false, "No"},  {true, true, "Yes"},
        {false, false, "No"},            {1, false, "No"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.value.toString().toStdString());
        EXPECT_EQ(VarIsTrue(c.value), c.isTrue);
        EXPECT_EQ(YesNoText(c.value), c.yesNo);
    }
    EXPECT_EQ(BoolToTF(true), "T");
    EXPECT_EQ(BoolToTF(false), "F");
    for (const char *t : {"True", "TRUE", "true"})
        EXPECT_EQ(TrueTextToTF(t), "T") << t;
    for (const char *t : {"T", "Yes", "False", "", "True "})
        EXPECT_EQ(TrueTextToTF(t), "F") << t;
}

} // namespace
} // namespace pennant::testing
