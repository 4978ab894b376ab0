// The shared data sets and the lookup container, on the blank template database.

#include "StartupFixture.h"
#include "TestSql.h"

#include "core/EPYCException.h"
#include "core/SharedDataSets.h"
#include "core/SharedLookups.h"

#include <platform/db/DbError.h>

using namespace pennant;
using namespace pennant::test;

namespace {

// Gives the tests two views of the same data: column() reads what a data set shows, scalar() asks
// the database directly.
class SharedDataSets : public StartupTest {
protected:
    // Returns one field of all rows in row order. Null becomes "<null>", so that it can be told
    // from an empty text, and trimming removes the padding of fixed-length columns.
    static QStringList column(db::DataSet &ds, const char *field)
    {
        QStringList out;
        const int f = ds.fieldIndex(QString::fromLatin1(field));
        EXPECT_GE(f, 0) << field;
        // An unknown field has index -1. The check above records the failure and the f >= 0
        // condition then skips the loop, giving an empty list.
        for (int r = 0; f >= 0 && r < ds.recordCount(); ++r) {
            const QVariant v = ds.value(r, f);
            out << (v.isNull() ? QStringLiteral("<null>") : v.toString().trimmed());
        }
        return out;
    }
    // Queries past the data sets, so a value found here was stored and not merely held in a data
    // set's edited row.
    QVariant scalar(const QString &sql) { return pennant::test::scalar(database.connection(), sql); }
};

// One pass over every data set in each language catches a wrong table or
// column name in any select text.
TEST_F(SharedDataSets, EveryDataSetOpensInEveryLanguage)
{
    TSharedDataSets shared(database.connection());
    // The total of 89 must be adjusted whenever a data set is added or removed.
    ASSERT_EQ(shared.All().size(), 35 + 14 + 40);
    QStringList seen;
    for (const auto &[name, ds] : shared.All()) {
        // Names have to differ by more than case, because Find ignores case and could reach only
        // one of two such data sets.
        EXPECT_FALSE(seen.contains(name, Qt::CaseInsensitive)) << name.toStdString();
        seen << name;
        EXPECT_EQ(ds->name(), name);
        EXPECT_EQ(shared.Find(name.toUpper()), ds);
    }
    EXPECT_EQ(shared.Find("FIBNoSuchQuery"), nullptr);
    // The numbered accessors count from 1 and return the very object that Find yields. A number
    // past the range throws instead of giving a null pointer as Find does.
    EXPECT_EQ(&shared.FIBClubLookupQuery(10), shared.Find("FIBClubLookup10Query"));
    EXPECT_EQ(&shared.FIBNatLookupQuery(1), shared.Find("FIBNatLookup1Query"));
    EXPECT_THROW(shared.FIBLookupQuery(11), std::out_of_range);

    for (const char *language : {"EN", "FR", "ES"}) {
        Globals().InterfaceLanguage = QString::fromLatin1(language);
        for (const auto &[name, ds] : shared.All()) {
            SCOPED_TRACE(name.toStdString() + " " + language);
            // Caught for each data set, so that one broken select is reported by name and language
            // while the others are still tried.
            try {
                ds->open();
            } catch (const std::exception &e) {
                ADD_FAILURE() << e.what();
            }
            // Runs after a failed open too, so that each data set enters the next language closed
            // and without a transaction left running.
            ds->close();
            ds->transaction().rollback();
        }
    }
    // What the template holds shows through.
    shared.FIBLevelsQuery.open();
    EXPECT_GE(shared.FIBLevelsQuery.recordCount(), 1);
    shared.FIBTourQuery.open();
    EXPECT_EQ(column(shared.FIBTourQuery, "NAME").value(0), "No Tour");
    shared.FIBSportQuery.open();
    EXPECT_EQ(shared.FIBSportQuery.recordCount(), 23);
}

TEST_F(SharedDataSets, UpdateModesFollowTheDataSet)
{
    TSharedDataSets shared(database.connection());
    shared.FIBClubQuery.open();
    exec("insert into Clubs (Club_ID, Name) values (501, 'Rovers')");
    shared.FIBClubQuery.close();
    shared.FIBClubQuery.open();
    // A row must exist, otherwise the refusal of edit() could come from an empty data set rather
    // than from its being read-only.
    ASSERT_FALSE(shared.FIBClubQuery.isEmpty());
    EXPECT_THROW(shared.FIBClubQuery.edit(), db::DbError);
    shared.FIBSportQuery.open();
    EXPECT_THROW(shared.FIBSportQuery.edit(), db::DbError);
    shared.FIBUsersQuery.open();
    EXPECT_THROW(shared.FIBUsersQuery.append(), db::DbError);
    shared.FIBAddTeamQuery.open();
    // This set opens without rows but accepts a new one. The cancel drops that row, so nothing is
    // stored.
    EXPECT_TRUE(shared.FIBAddTeamQuery.isEmpty());
    shared.FIBAddTeamQuery.append();
    shared.FIBAddTeamQuery.cancel();

    // The settings row is written back although its key column is still empty,
    // and only the column changed: a counter moved meanwhile stays.
    ASSERT_TRUE(scalar("select Registration_Name from IDCtrl").isNull());
    shared.FIBIDCtrlQuery.open();
    // Changed after the data set has read its row. If Fixtures was 10 at the open, the table now
    // holds 17 while the data set still has 10; writing all columns back would undo the step of 7.
    exec("update IDCtrl set Fixtures = Fixtures + 7");
    const int fixtures = scalar("select Fixtures from IDCtrl").toInt();
    shared.FIBIDCtrlQuery.edit();
    shared.FIBIDCtrlQuery.setValue("Real_Registration_Name", "Hills League");
    shared.FIBIDCtrlQuery.post();
    shared.FIBIDCtrlQuery.transaction().commit();
    EXPECT_EQ(scalar("select Real_Registration_Name from IDCtrl").toString(), "Hills League");
    EXPECT_EQ(scalar("select Fixtures from IDCtrl").toInt(), fixtures);
    // The settings row may be edited but not deleted.
    EXPECT_THROW(shared.FIBIDCtrlQuery.remove(), db::DbError);
}

TEST_F(SharedDataSets, SecurityLevelsShowEachRightAtItsPosition)
{
    // Only five letters are stored, so the columns for positions 6 to 44 have no letter of their
    // own.
    exec("insert into Levels (Level_, LevelDesc, LevelStr) values (20, 'Five', 'TTFTT')");
    // 44 different letters: every column must show the letter of its own position.
    const QString marks = QStringLiteral("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQR");
    exec("insert into Levels (Level_, LevelDesc, LevelStr) values (21, 'Marks', :S)", {{"S", marks}});
    exec("insert into Levels (Level_, LevelDesc, LevelStr) values (22, 'Empty', null)");
    TSharedDataSets shared(database.connection());
    db::DataSet &levels = shared.FIBLevelsQuery;
    levels.open();
    const QStringList &rights = TSharedDataSets::LevelRightFields();
    ASSERT_EQ(rights.size(), 44);
    // The right columns are the last 44 fields, in the same order as LevelRightFields(). The loops
    // below rely on this list to rebuild the letters.
    EXPECT_EQ(levels.fieldNames().mid(levels.fieldCount() - 44), rights);
    // List indexes start at 0: index 43 is the 44th and last letter, index 33 the 34th. The
    // spelling matters as well, since indexOf distinguishes case.
    EXPECT_EQ(rights.indexOf("AgeGroups"), 43);
    EXPECT_EQ(rights.indexOf("SECURITY"), 33);

    ASSERT_TRUE(levels.locate("LEVEL_", 20));
    QString shown;
    for (const QString &r : rights)
        shown += levels.value(r).toString();
    // 5 stored letters and 39 filled in make the 44 columns; a missing letter counts as a right
    // not given.
    EXPECT_EQ(shown, QStringLiteral("TTFTT") + QString(39, QLatin1Char('F')));
    ASSERT_TRUE(levels.locate("LEVEL_", 21));
    shown.clear();
    for (const QString &r : rights)
        shown += levels.value(r).toString();
    EXPECT_EQ(shown, marks);
    ASSERT_TRUE(levels.locate("LEVEL_", 22));
    // A null LevelStr reads as 'F' too, not as null.
    EXPECT_EQ(levels.value("Players").toString(), "F");

    // A new level: all 'F', stored as 50 of them.
    levels.append();
    levels.setValue("LEVEL_", 23);
    levels.setValue("LEVELDESC", "New");
    // Read before the row is posted and with LEVELSTR not set by the test, so the columns already
    // have to follow the letters a new row starts with.
    shown.clear();
    for (const QString &r : rights)
        shown += levels.value(r).toString();
    EXPECT_EQ(shown, QString(44, QLatin1Char('F')));
    // The right columns are derived from LEVELSTR and refuse a value of their own; a right is
    // changed through the letters.
    EXPECT_THROW(levels.setValue("Add_", "T"), db::DbError);
    levels.post();
    levels.transaction().commit();
    EXPECT_EQ(scalar("select LevelStr from Levels where Level_=23").toString(), QString(50, QLatin1Char('F')));
    // Editing the letters moves the columns with them.
    levels.edit();
    // Players shows the fourth letter. The three leading 'F' make sure that a column one position
    // off would not pass.
    levels.setValue("LEVELSTR", "FFFT");
    EXPECT_EQ(levels.value("Players").toString(), "T");
    // Cancelling brings back the 50 stored 'F', and the column follows without a reopen.
    levels.cancel();
    EXPECT_EQ(levels.value("Players").toString(), "F");
}

TEST_F(SharedDataSets, ClearancesWithTheirTextsAndNames)
{
    // This name stands for the own league wherever a clearance has no other league on that side.
    exec("update IDCtrl set Real_Registration_Name = 'Hills League'");
    exec("insert into Clubs (Club_ID, Name) values (601, 'Eagles')");
    exec("insert into Clubs (Club_ID, Name) values (602, 'Hawks')");
    exec("insert into TransferClubs (Club_ID, Name) values (701, 'Far Rovers')");
    exec("insert into TransferLeagues (ID, Name) values (801, 'Coast League')");
    const char *insert = "insert into Clearanc (ID, Surname, First_Name, CType, CStatus, Source, Destination, ToFrom, "
                         "ToFromClub, SourceLeagueName, DestinationClubName, Application_Date, RecStatus) values "
                         "(:ID, :S, 'Al', :T, :C, :Src, :Dst, :TF, :TFC, :SL, :DC, :D, :R)";
    // The optional columns are passed as QVariant, so that an empty one is stored as null and the
    // data set has to look elsewhere for the text.
    auto add = [&](int id, const char *surname, int type, int status, QVariant src, QVariant dst, QVariant tf,
                   QVariant tfc, QVariant sourceLeague, QVariant destClub, QDate date, int rec) {
        exec(insert, {{"ID", id}, {"S", surname}, {"T", type}, {"C", status}, {"Src", src}, {"Dst", dst}, {"TF", tf},
                      {"TFC", tfc}, {"SL", sourceLeague}, {"DC", destClub}, {"D", date}, {"R", rec}});
    };
    const QVariant none;
    // The numbers come back as words: type 0, 1, 2 as Internal, Inward, Outward, and status 0, 1,
    // 2, 3 as Pending, Approved, Refused, Automatic.
    add(1, "Internal", 0, 1, 601, 602, none, none, none, none, QDate(2024, 1, 1), 1);
    // An inward clearance takes its source from the transfer tables: club 701 gives "Far Rovers"
    // and league 801 "Coast League". The destination is the own club 602, "Hawks".
    add(2, "Inward", 1, 0, none, 602, 801, 701, none, none, QDate(2024, 3, 1), 1);
    // Outward, the same league 801 is the destination instead. There is no transfer club, so the
    // name kept in the row is shown.
    add(3, "Outward", 2, 2, 601, none, 801, none, none, "Kept Name", QDate(2024, 2, 1), 1);
    // RecStatus 0 moves the row from the current list to the archive.
    add(4, "Archived", 2, 3, 601, none, none, none, "Old League", "Gone", QDate(2023, 1, 1), 0);
    // RecStatus -1 keeps it out of both lists. It has the latest date, so if it slipped through it
    // would come first.
    add(5, "Deleted", 0, 1, 601, 602, none, none, none, none, QDate(2024, 4, 1), -1);

    TSharedDataSets shared(database.connection());
    db::DataSet &current = shared.FIBClearanceQuery;
    current.open();
    EXPECT_EQ(column(current, "SURNAME"), (QStringList{"Inward", "Outward", "Internal"}));  // newest first
    EXPECT_EQ(column(current, "CLEARANCETYPE"), (QStringList{"Inward", "Outward", "Internal"}));
    EXPECT_EQ(column(current, "CRESULT"), (QStringList{"Pending", "Refused", "Approved"}));
    EXPECT_EQ(column(current, "SOURCECLUB"), (QStringList{"Far Rovers", "Eagles", "Eagles"}));
    EXPECT_EQ(column(current, "DESTINATIONCLUB"), (QStringList{"Hawks", "Kept Name", "Hawks"}));
    EXPECT_EQ(column(current, "SOURCELEAGUE"), (QStringList{"Coast League", "Hills League", "Hills League"}));
    EXPECT_EQ(column(current, "DESTINATIONLEAGUE"), (QStringList{"Hills League", "Coast League", "Hills League"}));
    EXPECT_THROW(current.edit(), db::DbError);

    db::DataSet &archived = shared.FIBArchiveClearanceQuery;
    archived.open();
    EXPECT_EQ(column(archived, "SURNAME"), QStringList{"Archived"});
    EXPECT_EQ(column(archived, "CRESULT"), QStringList{"Automatic"});
    // A league name kept in the row takes precedence over the registration name, which the current
    // rows without one show.
    EXPECT_EQ(column(archived, "SOURCELEAGUE"), QStringList{"Old League"});
    EXPECT_EQ(column(archived, "DESTINATIONCLUB"), QStringList{"Gone"});  // no transfer club: the kept name
}

TEST_F(SharedDataSets, MembersWithTheirClubAndLastGame)
{
    const char *member = "insert into Playraw (Player_ID, Surname, First_Name, RecStatus, Is_Active) "
                         "values (:ID, :S, :F, :R, :A)";
    // The small first letter tests the sorting: by plain character codes "smith" would come after
    // "Undecided", in upper case it comes before.
    exec(member, {{"ID", 901}, {"S", "smith"}, {"F", "Zoe"}, {"R", 1}, {"A", "T"}});
    exec(member, {{"ID", 902}, {"S", "Adams"}, {"F", "Bob"}, {"R", 1}, {"A", "T"}});
    exec(member, {{"ID", 903}, {"S", "Brown"}, {"F", "Cy"}, {"R", 0}, {"A", "F"}});
    exec(member, {{"ID", 904}, {"S", "Gone"}, {"F", "Di"}, {"R", -1}, {"A", "F"}});
    exec("insert into Clubs (Club_ID, Name) values (611, 'Eagles')");
    exec("insert into Clubs (Club_ID, Name) values (612, 'Old Club')");
    exec("insert into MemberClubs (MemberClub_ID, Player_ID, Club_ID, RecStatus) values (1, 901, 611, 1)");
    // A former membership. It must neither show its club nor list member 901 a second time.
    exec("insert into MemberClubs (MemberClub_ID, Player_ID, Club_ID, RecStatus) values (2, 901, 612, 0)");
    exec("insert into Playerdetails (Player_ID, Last_Recd_Game) values (901, '2024-05-04')");

    TSharedDataSets shared(database.connection());
    db::DataSet &members = shared.FIBPlayrawQuery;
    members.open();
    // By upper-cased surname; the template's member 0 "Undecided" is current too.
    EXPECT_EQ(column(members, "PLAYER_ID"), (QStringList{"902", "901", "0"}));
    // Member 902 has no club and is still listed, with null as the club name. The first two rows
    // are compared, which leaves out the template's own member.
    EXPECT_EQ(column(members, "CLUBNAME").mid(0, 2), (QStringList{"<null>", "Eagles"}));
    EXPECT_EQ(column(members, "FULLNAME").mid(0, 2), (QStringList{"Adams, Bob", "smith, Zoe"}));
    EXPECT_EQ(column(members, "STATUS").mid(0, 2), (QStringList{"Record Active", "Record Active"}));
    EXPECT_EQ(members.value(1, members.fieldIndex("LAST_RECD_GAME")).toDate(), QDate(2024, 5, 4));

    db::DataSet &archived = shared.FIBArchivePlayerQuery;
    archived.open();
    EXPECT_EQ(column(archived, "PLAYER_ID"), QStringList{"903"});
    EXPECT_EQ(column(archived, "IS_ACTIVE"), QStringList{"F"});
    EXPECT_EQ(column(archived, "STATUS"), QStringList{"Record Inactive"});

    // The merge pair: the first writes back, the second only shows.
    shared.FIBMerge1Query.setParam("PlayerID", 901);
    shared.FIBMerge2Query.setParam("PlayerID", 902);
    shared.FIBMerge1Query.open();
    shared.FIBMerge2Query.open();
    EXPECT_THROW(shared.FIBMerge2Query.edit(), db::DbError);
    shared.FIBMerge1Query.edit();
    shared.FIBMerge1Query.setValue("MIDDLENAME", "Q");
    shared.FIBMerge1Query.post();
    shared.FIBMerge1Query.transaction().commit();
    EXPECT_EQ(scalar("select MiddleName from Playraw where Player_ID=901").toString(), "Q");
}

// ---------------------------------------------------------------- the container

TEST_F(SharedDataSets, ContainerGivesLookupsTheInterfaceLanguage)
{
    exec("delete from Countries");
    exec("insert into Countries (CountryID, Name, Name_FR) values (1, 'Germany', 'Allemagne')");
    // Without a French name the entry falls back to Name, so "Australia" appears in the French
    // list.
    exec("insert into Countries (CountryID, Name, Name_FR) values (2, 'Australia', null)");
    exec("delete from Codes where CodeType=-21");
    exec("insert into Codes (UniqueID, CodeID, CodeType, Name, Name_FR, RecStatus) values (9101, 1, -21, 'Senior', "
         "'Aîné', 1)");
    Globals().InterfaceLanguage = QStringLiteral("FR");

    TDSContainer container;
    db::DataSet country(database.connection());
    // This text would give the plain names with no empty row. The container puts its own in place
    // at the open, as the French names show.
    country.setSelectSql("select Name as CountryName from Countries");
    // Attaching comes before the open and also names the data set; the name decides which lookup
    // it gets.
    container.Attach(country, "FIBCountryQuery");
    country.open();
    EXPECT_EQ(country.name(), "FIBCountryQuery");
    EXPECT_EQ(column(country, "COUNTRYNAME"), (QStringList{"", "Allemagne", "Australia"}));

    db::DataSet comp(database.connection()), team(database.connection());
    comp.setSelectSql("select 1 from IDCtrl");
    team.setSelectSql("select 1 from IDCtrl");
    container.Attach(comp, "FIBCompLevelQuery");
    // In small letters on purpose, since the lookup names are matched without regard to case.
    container.Attach(team, "fibteamlevelquery");
    comp.open();
    team.open();
    // Both lookups read the same code. Only the team list offers an empty choice.
    EXPECT_EQ(column(comp, "DISPLAYNAME"), QStringList{"Aîné"});
    EXPECT_EQ(column(team, "DISPLAYNAME"), (QStringList{"", "Aîné"}));  // the empty row first
    EXPECT_EQ(column(team, "UNIQUEID"), (QStringList{"<null>", "9101"}));

    // A name the container does not know keeps its own text.
    db::DataSet own(database.connection());
    own.setSelectSql("select Name from Countries where CountryID=2");
    container.Attach(own, "FIBMyFormQuery");
    own.open();
    EXPECT_EQ(column(own, "NAME"), QStringList{"Australia"});

    // The language is read at every open.
    Globals().InterfaceLanguage = QStringLiteral("EN");
    // The open data set keeps its French rows until it is reopened. The order changes too, as the
    // rows are sorted by the name shown: "Allemagne" came before "Australia", "Germany" comes
    // after it.
    country.close();
    country.open();
    EXPECT_EQ(column(country, "COUNTRYNAME"), (QStringList{"", "Australia", "Germany"}));
}

TEST_F(SharedDataSets, SportsHonourTheClientSportFilter)
{
    TSharedDataSets shared(database.connection());
    Globals().ClientSportFilter = QStringLiteral("where ID=6");
    // The filter was set after the data sets were made, so it has to be read at the open.
    shared.FIBSportQuery.open();
    EXPECT_EQ(column(shared.FIBSportQuery, "ID"), QStringList{"6"});

    // Reopening rebuilds the own text with the filter and opens it again.
    Globals().ClientSportFilter = QStringLiteral("Where ID in (4, 6)");
    shared.ReopenSportsQuery();
    EXPECT_TRUE(shared.FIBSportQuery.isOpen());
    QStringList ids = column(shared.FIBSportQuery, "ID");
    // Sorted here, so that the test does not depend on the order of the sports.
    ids.sort();
    EXPECT_EQ(ids, (QStringList{"4", "6"}));
    EXPECT_TRUE(shared.FIBSportQuery.selectSql().contains("Where ID in (4, 6)"));
    // The own text on its own runs too.
    db::DataSet detached(database.connection());
    detached.setSelectSql(shared.FIBSportQuery.selectSql());
    detached.open();
    EXPECT_EQ(detached.recordCount(), 2);
    EXPECT_EQ(detached.fieldIndex("SPORTNAME"), 0);

    // A filter that would carry more than a where clause opens nothing.
    Globals().ClientSportFilter = QStringLiteral("where 1=1 union select * from Users");
    shared.FIBSportQuery.close();
    // EPYCException rather than DbError shows that the filter was turned down by the program's own
    // check and not by the engine.
    EXPECT_THROW(shared.FIBSportQuery.open(), EPYCException);
    EXPECT_FALSE(shared.FIBSportQuery.isOpen());
    EXPECT_THROW(shared.ReopenSportsQuery(), EPYCException);
}

TEST_F(SharedDataSets, TheSportFilterRunsInAReadOnlyTransaction)
{
    // A filter that passes the check may still reach a procedure that writes;
    // the sports list's transaction refuses the write.
    exec("create table SPORT_FILTER_TRACE (N integer)");
    // Selecting from this procedure inserts a row as a side effect and then returns 6, a valid
    // sport, so the filter looks like an ordinary one.
    exec("create procedure SPORT_FILTER_SPY returns (ID integer) as begin "
         "insert into SPORT_FILTER_TRACE values (1); ID = 6; suspend; end");
    TSharedDataSets shared(database.connection());
    EXPECT_TRUE(shared.FIBSportQuery.transaction().options().readOnly);
    Globals().ClientSportFilter = QStringLiteral("where ID in (select ID from SPORT_FILTER_SPY)");
    // The check of the text lets this filter pass, a single where clause with a subselect. The
    // DbError comes from the engine, which refuses the insert in a read-only transaction.
    EXPECT_THROW(shared.FIBSportQuery.open(), db::DbError);
    EXPECT_FALSE(shared.FIBSportQuery.isOpen());
    // The failed open may leave the transaction active. It is ended before the table is counted
    // and before the options are replaced.
    if (shared.FIBSportQuery.transaction().isActive())
        shared.FIBSportQuery.transaction().rollback();
    EXPECT_EQ(scalar("select count(*) from SPORT_FILTER_TRACE").toInt(), 0);

    // Made writable behind the container's back, the list does not open.
    shared.FIBSportQuery.transaction().setOptions({});
    Globals().ClientSportFilter = QStringLiteral("where ID=6");
    // The filter itself is fit this time; the open is refused because of the transaction's options
    // alone.
    EXPECT_THROW(shared.FIBSportQuery.open(), EPYCException);
    EXPECT_FALSE(shared.FIBSportQuery.isOpen());
}

TEST(ClientSportFilter, OnlyOneWhereClausePasses)
{
    // fit says whether the filter may be used; the loop below checks the reported problem against
    // it.
    struct Case {
        const char *filter;
        bool fit;
    };
    // Words and signs count by where they stand. In 'It''s; -- fine' the doubled quote keeps the
    // literal open, so the semicolon and dashes are text. A where inside a bracketed subselect
    // passes, a second one outside does not. "where ID=6) or (1=1" has as many closing as opening
    // brackets but closes before it opens, so a bare count would let it through.
    const Case cases[] = {
        {"", true},
        {"   ", true},
        {"where ID=6", true},
        {"  WHERE (ID in (1,2,6)) and Name <> 'It''s; -- fine'", true},
        {"where ID in (select SportID from Codes where CodeType=-21)", true},
        {"where \"ID\" = 6", true},
        {"ID=6", false},
        {"where", false},
        {"where ID=6; delete from Users", false},
        {"where ID=6 -- comment", false},
        {"where ID=6 /* comment */", false},
        {"where ID=6 union select * from Users", false},
        {"where ID=6 order by 2", false},
        {"where ID=6 group by ID", false},
        {"where ID=6) or (1=1", false},
        {"where (ID=6", false},
        {"where Name='open", false},
        {"where Name=q'{x'} union select 1 from rdb$database where '}'", false},
        {"where ID=6 where ID=7", false},
        {"(where ID=6)", false},
        {"where ID=6 rows 1", false},
    };
    for (const Case &c : cases) {
        // An empty result means the filter is fit; otherwise it holds the reason.
        const QString problem = ClientSportFilterProblem(QString::fromUtf8(c.filter));
        EXPECT_EQ(problem.isEmpty(), c.fit) << c.filter << ": " << problem.toStdString();
        if (!c.fit) {
            // Building the select text applies the same rule, so a caller that skips the check
            // gets an exception and no statement.
            EXPECT_THROW(LookupSelectText("FIBSPORTQUERY", "EN", QString::fromUtf8(c.filter)), EPYCException);
        }
    }
}

} // namespace

namespace {

// The module makes its data sets before it connects, and reconnects when
// another database is opened.
TEST_F(SharedDataSets, MadeBeforeTheConnectionOpensAndKeptAcrossReconnects)
{
    // A connection of its own, still closed, instead of the fixture's open one.
    db::Connection main;
    TSharedDataSets shared(main);
    EXPECT_THROW(shared.FIBLevelsQuery.open(), db::DbError);
    main.open(database.params());
    shared.FIBLevelsQuery.open();
    shared.FIBSportQuery.open();
    const int levels = shared.FIBLevelsQuery.recordCount();
    // Closed while both data sets are still open, so their close() below has to work without a
    // connection beneath it.
    main.close();
    shared.FIBLevelsQuery.close();
    shared.FIBSportQuery.close();
    main.open(database.params());
    // The same objects serve the new connection; nothing is made or attached again.
    shared.FIBLevelsQuery.open();
    shared.FIBSportQuery.open();
    EXPECT_EQ(shared.FIBLevelsQuery.recordCount(), levels);
    EXPECT_EQ(shared.FIBSportQuery.recordCount(), 23);
}

} // namespace
