// The SQL and data-set helpers of the main data module: whether a table
// exists, the statement builders, the data-set helpers, the member action log
// and the boolean texts.

#include "MaindataFixture.h"

#include <platform/db/DataSet.h>
#include <platform/db/DbError.h>
#include <core/EPYCException.h>
#include <core/KeyAllocation.h>
#include <core/ErrorBox.h>
#include <core/SqlHelpers.h>
#include <shell/forms/DataSetSaving.h>

#include <QDate>

#include <functional>
#include <stdexcept>

namespace pennant::testing {
namespace {

using ui::Icon;

// ---------------------------------------------------------------- module

TEST(MaindataModuleLifetime, OneModuleAtATimeReachableWhileItLives)
{
    // This test uses plain TEST because a fixture's own module would already be registered here.
    // With no module alive, asking for it must throw rather than hand back a dangling reference.
    EXPECT_FALSE(MaindataModuleExists());
    EXPECT_THROW(MaindataModule(), std::logic_error);
    {
        TMaindataModule module;
        EXPECT_EQ(&MaindataModule(), &module);
        // A constructor that throws runs no destructor for its object, so the refused second
        // module must leave the registration pointing at the first. The next line checks that.
        EXPECT_THROW(TMaindataModule second, std::logic_error);
        EXPECT_EQ(&MaindataModule(), &module);
        EXPECT_FALSE(module.MainFIBDatabase.isConnected());
    }
    EXPECT_FALSE(MaindataModuleExists());
}

class SqlHelpersTest : public MaindataTest
{
};

// ---------------------------------------------------------------- names from callers

TEST_F(SqlHelpersTest, TableExistsForTablesOnlyWhateverTheCase)
{
    // The lookup has to ignore case, leave out views and count system tables such as
    // RDB$RELATIONS. The two names with quotes or brackets would turn a condition true if they
    // were pasted into the statement as SQL, so false shows the name is matched as one plain
    // value.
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
    }
}

// ---------------------------------------------------------------- statement builders

TEST_F(SqlHelpersTest, BuildUpdateAndInsertStatementsFromTheColumnsTheSelectYields)
{
    // Column names come back in the engine's upper case, while the table name and the where clause
    // are kept as the caller typed them. Here "Club_ID, Name" gives CLUB_ID and NAME, and
    // :OLD_CLUB_ID stays untouched at the end.
    EXPECT_EQ(BuildUpdateStatement("Clubs", "Club_ID, Name", "where Club_ID = :OLD_CLUB_ID"),
              "Update Clubs Set CLUB_ID = :CLUB_ID,NAME = :NAME where Club_ID = :OLD_CLUB_ID");
    // The star is expanded to the real columns in table order, so CLUBS gives four names and four
    // matching parameters.
    EXPECT_EQ(BuildInsertStatement("Clubs", "*"),
              "Insert into Clubs (CLUB_ID,NAME,RECSTATUS,LASTUPDATED) Values (:CLUB_ID,:NAME,:RECSTATUS,:LASTUPDATED)");
    // The builders must not leave the module's shared data set in a transaction, neither after
    // success here nor after the refused table further down.
    EXPECT_FALSE(module.FIBGeneralDataSet.transaction().isActive());

    // The statements run as built.
    test::exec(module.MainFIBDatabase, BuildInsertStatement("Clubs", "*"),
               {4, "Hawks", 1, QDateTime(QDate(2024, 3, 1), QTime(9, 0))});
    // Values are bound in the order the parameters appear in the text: "Falcons" goes to :NAME in
    // the Set part, 4 to :ID in the where clause.
    test::exec(module.MainFIBDatabase, BuildUpdateStatement("Clubs", "Name", "where Club_ID = :ID"), {"Falcons", 4});
    EXPECT_EQ(scalar("select NAME from CLUBS where CLUB_ID = 4"), "Falcons");
    EXPECT_TRUE(dialogs.asked().isEmpty());

    // A select that cannot be opened raises the database error; no half-built statement is
    // returned.
    EXPECT_THROW(BuildInsertStatement("NoSuchTable", "*"), db::DbError);
    EXPECT_FALSE(module.FIBGeneralDataSet.transaction().isActive());
}

TEST_F(SqlHelpersTest, BuildCopyColumnsSQLKeepsSharedColumnsInTargetOrderWithoutLastUpdated)
{
    // ARCH_CLUBS has its columns in another order, LASTUPDATED in the middle and an extra NOTE.
    // ARCH_SHORT lacks NAME. CLUBS_LU_MID puts LASTUPDATED in the middle of a target, so skipping
    // it must not spoil the commas.
    exec({"create table ARCH_CLUBS (NAME varchar(50), LASTUPDATED timestamp, CLUB_ID integer, NOTE varchar(20))",
          "create table ARCH_SHORT (RECSTATUS smallint, CLUB_ID integer)",
          "create table CLUBS_LU_MID (CLUB_ID integer, LASTUPDATED timestamp, NAME varchar(50))"});
    exec({"insert into ARCH_CLUBS values ('Hawks', '2020-01-01', 1, 'old')",
          "insert into ARCH_SHORT values (-1, 2)"});
    struct Case {
        const char *target;
        const char *source;
        // Either the tail of an insert statement, with a leading space so that it can follow the
        // table name directly, or an error text naming the table that could not be opened. Unlike
        // the two builders above, this function reports a missing table in its result and not by
        // raising.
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
        // The shared data set must be closed and its transaction ended after each case, the two
        // error texts included.
        EXPECT_FALSE(module.FIBGeneralDataSet.isOpen());
        EXPECT_FALSE(module.FIBGeneralDataSet.transaction().isActive());
    }
    // The archive merge: copy the rows back with the result.
    test::exec(module.MainFIBDatabase, "Insert into Clubs" + BuildCopyColumnsSQL("Clubs", "ARCH_CLUBS"));
    // ARCH_SHORT shares only CLUB_ID and RECSTATUS with the target, so club 2 arrives with status
    // -1 and no name.
    test::exec(module.MainFIBDatabase, "Insert into Clubs" + BuildCopyColumnsSQL("Clubs", "ARCH_SHORT"));
    EXPECT_EQ(scalar("select NAME from CLUBS where CLUB_ID = 1"), "Hawks");
    EXPECT_EQ(scalar("select RECSTATUS from CLUBS where CLUB_ID = 2"), -1);
}

// ---------------------------------------------------------------- data sets

class DataSetHelpersTest : public MaindataTest
{
protected:
    // The module belongs to the base class, so it is built before this data set and destroyed
    // after it. The data set therefore never outlives the database it was given.
    DataSetHelpersTest() : clubs(module.MainFIBDatabase)
    {
        // The fixed order makes "first row" mean the lowest CLUB_ID, which the recNo checks below
        // depend on.
        clubs.setSelectSql("select * from CLUBS order by CLUB_ID");
        clubs.setUpdateTable("CLUBS", {"CLUB_ID"});
    }
    // Leaves the new record unposted. A test that needs it written calls post() itself; otherwise
    // PostAndCommit has to do the posting.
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

    // The hard commit ended the transaction, so the data set is opened again before the row can be
    // edited.
    OpenDataSet(clubs);
    clubs.edit();
    clubs.setValue("NAME", "Falcons");
    // With false the change is saved, but the transaction stays active and the data set stays
    // open, so a window can carry on with the same rows.
    EXPECT_TRUE(PostAndCommit(clubs, "updating club data", false));
    EXPECT_TRUE(clubs.transaction().isActive());
    EXPECT_TRUE(clubs.isOpen());
    EXPECT_EQ(scalar("select NAME from CLUBS where CLUB_ID = 1"), "Falcons");
    EXPECT_TRUE(dialogs.asked().isEmpty());
}

TEST_F(DataSetHelpersTest, PostAndCommitAppliesCachedUpdates)
{
    // With cached updates a post only fills the cache. Hawks is already posted and Owls is still
    // being entered when PostAndCommit runs, so it must post the open record and then apply both;
    // two rows and nothing pending prove it.
    clubs.setCachedUpdates(true);
    OpenDataSet(clubs);
    appendClub(1, "Hawks");
    clubs.post();
    appendClub(2, "Owls");
    EXPECT_TRUE(PostAndCommit(clubs, "updating club data", true));
    EXPECT_FALSE(clubs.hasPendingUpdates());
    EXPECT_EQ(scalar("select count(*) from CLUBS").toInt(), 2);
}

// A failed save rolls back and is raised named by the work, a refusal raised
// before the post too; the window's save shows it as the standard box.
TEST_F(DataSetHelpersTest, PostAndCommitFailureRollsBackAndIsRaisedNamedByTheWork)
{
    // The stored club 1 makes each later appendClub(1, ...) a duplicate, and is the one row that
    // must remain after every failure.
    exec({"insert into CLUBS (CLUB_ID, NAME) values (1, 'Hawks')"});
    struct Case {
        const char *name;
        std::function<void()> prepare;
        const char *message;  // the reason the box shows, from its start
    };
    // The cases build on each other: the beforePost handler set by the second one stays on the
    // data set, so a case added after it would be refused by that handler too. In the second case
    // the handler throws before the insert is sent, so its message appears and not the key
    // violation.
    const Case cases[] = {
        {"a duplicate key", [] {}, "violation of PRIMARY or UNIQUE KEY"},
        {"a refusal before the post",
         [this] { clubs.beforePost = [](db::DataSet &) { throw EPYCException("Club name is required"); }; },
         "Club name is required"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        c.prepare();
        OpenDataSet(clubs);
        appendClub(1, "Duplicate");
        // Caught by hand because both the name of the work and the message are checked.
        // ADD_FAILURE reports the case where the save returns normally.
        try {
            (void)PostAndCommit(clubs, "updating club data", true);
            ADD_FAILURE() << "saved";
        } catch (const NamedFailure &f) {
            EXPECT_EQ(f.where(), "updating club data");
            EXPECT_TRUE(f.message().contains(c.message)) << f.message().toStdString();
        }
        // PostAndCommit only raises and shows no box itself. Telling the user is left to
        // SaveDataSet, tested next.
        EXPECT_TRUE(dialogs.asked().isEmpty());
        EXPECT_FALSE(clubs.transaction().isActive());
        EXPECT_EQ(scalar("select count(*) from CLUBS").toInt(), 1);

        // Saved from a window: the standard box, and nothing saved.
        OpenDataSet(clubs);
        appendClub(1, "Duplicate");
        // SaveDataSet turns the same failure into a false result and exactly one box, so a window
        // can stay open without handling an exception.
        EXPECT_FALSE(SaveDataSet(clubs, "updating club data", true));
        ASSERT_EQ(dialogs.asked().size(), 1);
        const QString shown = dialogs.asked().first().text;
        EXPECT_TRUE(shown.startsWith("An error has occurred in updating club data. The error message was\n"))
            << shown.toStdString();
        EXPECT_TRUE(shown.contains(c.message)) << shown.toStdString();
        // The user sees the reason, but the statement text must stay out of the box.
        EXPECT_FALSE(shown.contains("SQL:")) << shown.toStdString();
        EXPECT_EQ(dialogs.asked().first().icon, Icon::Error);
        EXPECT_FALSE(clubs.transaction().isActive());
        EXPECT_EQ(scalar("select count(*) from CLUBS").toInt(), 1);
        // Each pass starts by expecting no box and then exactly one, so the box of this case must
        // be dropped before the next.
        dialogs.clear();
    }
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
    test::exec(module.MainFIBDatabase, "insert into CLUBS (CLUB_ID, NAME) values (3, 'Crows')");

    RefreshDataSet(clubs, false);  // same transaction: its own row still there
    // The three rows are 1, committed before the open, 2, written by this transaction, and 3,
    // committed by someone else since. A running transaction thus sees what others commit in the
    // meantime.
    EXPECT_EQ(clubs.recordCount(), 3);
    RefreshDataSet(clubs, true);   // restarted: the uncommitted row is gone
    EXPECT_TRUE(clubs.transaction().isActive());
    EXPECT_EQ(clubs.recordCount(), 2);
    EXPECT_FALSE(clubs.locate("CLUB_ID", 2));

    clubs.setSelectSql("select * from NOSUCHTABLE");
    // A select that fails on reopening reaches the caller as DbError, through the refresh as well
    // as through a plain open.
    EXPECT_THROW(RefreshDataSet(clubs, true), db::DbError);
    EXPECT_THROW(OpenDataSet(clubs), db::DbError);
}

TEST_F(DataSetHelpersTest, RefreshDataSetCommitKeepsWhatTheTransactionWrote)
{
    OpenDataSet(clubs);
    appendClub(1, "Hawks");
    clubs.post();
    RefreshDataSet(clubs, {RefreshTransaction::Commit});
    EXPECT_TRUE(clubs.transaction().isActive());
    EXPECT_EQ(clubs.recordCount(), 1);
    // Rolling back the transaction started by the refresh must not lose Hawks, which shows that
    // the row was committed before the data set was reopened.
    clubs.transaction().rollback();
    EXPECT_EQ(scalar("select NAME from CLUBS where CLUB_ID = 1"), "Hawks");
}

TEST_F(DataSetHelpersTest, RefreshDataSetFindsTheRowItWasOnOrTheOneNamed)
{
    exec({"insert into CLUBS (CLUB_ID, NAME) values (1, 'Hawks')",
          "insert into CLUBS (CLUB_ID, NAME) values (2, 'Owls')",
          "insert into CLUBS (CLUB_ID, NAME) values (3, 'Crows')"});
    OpenDataSet(clubs);
    ASSERT_TRUE(clubs.locate("CLUB_ID", 2));
    // With only a key field given, the key is read from the current row before the data set is
    // reopened: the cursor is on 2, so it returns to Owls.
    EXPECT_TRUE(RefreshDataSet(clubs, {.keyField = "CLUB_ID"}));
    EXPECT_EQ(clubs.value("NAME"), "Owls");
    // A key given by the caller wins over the current row, so the cursor moves from 2 to 3.
    EXPECT_TRUE(RefreshDataSet(clubs, {.keyField = "CLUB_ID", .key = 3}));
    EXPECT_EQ(clubs.value("NAME"), "Crows");

    // Gone meanwhile, or nothing to seek: the first row.
    test::exec(module.MainFIBDatabase, "delete from CLUBS where CLUB_ID = 3");
    EXPECT_FALSE(RefreshDataSet(clubs, {RefreshTransaction::Restart, "CLUB_ID"}));
    EXPECT_EQ(clubs.recNo(), 1);
    // Moves off the first row, so that recNo 1 afterwards is the work of the refresh and not
    // simply where the cursor already was.
    clubs.last();
    // A key passed as null differs from a key left out: it means there is nothing to seek, and the
    // current row is not used in its place.
    EXPECT_FALSE(RefreshDataSet(clubs, {.keyField = "CLUB_ID", .key = QVariant()}));
    EXPECT_EQ(clubs.recNo(), 1);
    clubs.last();
    RefreshDataSet(clubs, false);
    EXPECT_EQ(clubs.recNo(), 1);

    // Closed before: nothing was current, nothing is sought.
    clubs.close();
    // The result tells whether the row was found, not whether the refresh worked: it is false here
    // although the data set ends up open.
    EXPECT_FALSE(RefreshDataSet(clubs, {.keyField = "CLUB_ID"}));
    EXPECT_TRUE(clubs.isOpen());
}

TEST_F(DataSetHelpersTest, ZeroNullNumericFieldsTouchesOnlyNullNumbers)
{
    // One column for each kind of number, plus a text and a date that must stay null.
    exec({"create table MIXED (ID integer not null primary key, SI smallint, BI bigint, N numeric(9,2),"
          " DP double precision, S varchar(10), D date)"});
    db::DataSet ds(module.MainFIBDatabase);
    ds.setSelectSql("select * from MIXED");
    ds.setUpdateTable("MIXED", {"ID"});
    OpenDataSet(ds);
    ds.append();
    ds.setValue("ID", 1);
    ds.setValue("DP", 2.5);
    // Called while the record is still being entered, so the zeros are part of what PostAndCommit
    // saves below.
    ZeroNullNumericFields(ds);
    EXPECT_EQ(ds.value("ID"), 1);
    EXPECT_EQ(ds.value("SI").toInt(), 0);
    // toInt() gives 0 for a null as well, so only the isNull check shows that a real zero was
    // written.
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
    // The arguments are the action code, the member's id and the logon name: 3 lands in ACTION_,
    // 42 in PLAYER_ID.
    LogMemberAction(3, 42, module.UserID);
    EXPECT_EQ(scalar("select count(*) from MEMACTIONS").toInt(), 1);
    EXPECT_EQ(scalar("select PLAYER_ID from MEMACTIONS where ACTION_ID = 1"), 42);
    EXPECT_EQ(scalar("select ACTION_ from MEMACTIONS where ACTION_ID = 1"), 3);
    EXPECT_EQ(scalar("select LOGON from MEMACTIONS where ACTION_ID = 1"), "jsmith");
    EXPECT_EQ(scalar("select UPDATE_DATE from MEMACTIONS where ACTION_ID = 1").toDate(), QDate::currentDate());
    EXPECT_FALSE(scalar("select UPDATE_TIME from MEMACTIONS where ACTION_ID = 1").isNull());
    // The counter holds the next id to hand out: the row took 1 and left 2, and the second call
    // takes 2 and leaves 3.
    EXPECT_EQ(scalar("select MEMACTIONS from IDCTRL"), 2);

    LogMemberAction(5, 43, "jsmith");
    EXPECT_EQ(scalar("select PLAYER_ID from MEMACTIONS where ACTION_ID = 2"), 43);
    EXPECT_EQ(scalar("select MEMACTIONS from IDCTRL"), 3);
    // The log is written in a transaction of its own, which must be over when the call returns.
    EXPECT_FALSE(module.FIBMemberActionTransaction.isActive());
    EXPECT_TRUE(dialogs.asked().isEmpty());
}

TEST_F(SqlHelpersTest, LogMemberActionCatchesUpWithALaggingCounter)
{
    // Ids 1 to 5 are in use while the counter still says 3, so 3, 4 and 5 would all collide. The
    // log has to move on to 6, the first free id.
    for (int id = 1; id <= 5; ++id)
        test::exec(module.MainFIBDatabase, "insert into MEMACTIONS (ACTION_ID, PLAYER_ID, ACTION_) values (?, 1, 0)", {id});
    test::exec(module.MainFIBDatabase, "update IDCTRL set MEMACTIONS = 3");

    LogMemberAction(6, 77, "admin");
    EXPECT_EQ(scalar("select count(*) from MEMACTIONS").toInt(), 6);
    EXPECT_EQ(scalar("select PLAYER_ID from MEMACTIONS where ACTION_ID = 6"), 77);
    EXPECT_EQ(scalar("select MEMACTIONS from IDCTRL"), 7);  // one above the row written
    EXPECT_FALSE(module.FIBMemberActionTransaction.isActive());

    EXPECT_TRUE(dialogs.asked().isEmpty());
}

TEST_F(SqlHelpersTest, AMemberActionThatCannotBeRecordedIsRaised)
{
    // Without a counter column no id can be taken: nothing is written, and
    // the caller hears why, named by the work.
    exec({"alter table IDCTRL drop MEMACTIONS"});
    try {
        LogMemberAction(6, 78, "admin");
        ADD_FAILURE() << "recorded";
    } catch (const NamedFailure &f) {
        EXPECT_EQ(f.where(), "recording the member action");
        EXPECT_TRUE(f.message().contains("No new key could be taken for \"MEMACTIONS\"")) << f.message().toStdString();
    }
    EXPECT_EQ(scalar("select count(*) from MEMACTIONS").toInt(), 0);
    EXPECT_TRUE(dialogs.asked().isEmpty());
    // The log's own transaction must be ended on failure too, not just after a row was written.
    EXPECT_FALSE(module.FIBMemberActionTransaction.isActive());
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
    // Null and empty text give the default as text, while 0 and false count as real values and are
    // kept. A kind that is not handled, such as a string list, gives the text "0" whatever default
    // was passed: here "S" is ignored.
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
        // QVariant compares numbers across types, so a short 3 equals an int 3. The type check
        // shows that a kept value keeps its type as well.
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
    // Case does not matter, but surrounding spaces do: " T" is false. A number is not read as a
    // boolean, so 1 is false too.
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
    // Only the whole word "true", in whatever case, gives T here. This is narrower than VarIsTrue:
    // "T" and "Yes" count as true there but give F below, as does "True " with its trailing space.
    for (const char *t : {"True", "TRUE", "true"})
        EXPECT_EQ(TrueTextToTF(t), "T") << t;
    for (const char *t : {"T", "Yes", "False", "", "True "})
        EXPECT_EQ(TrueTextToTF(t), "F") << t;
}

} // namespace
} // namespace pennant::testing
