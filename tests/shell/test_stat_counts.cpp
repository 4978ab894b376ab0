// The shared counts (sports offered, season rows waiting for a rebuild) and
// the typed reader of one line of a list.
#include <TestDatabase.h>
#include <TestSql.h>
#include <core/CountQueryRows.h>
#include <core/GlobalState.h>
#include <core/ListValues.h>
#include <core/MaindataModule.h>
#include <core/StatCounts.h>
#include <platform/db/DbError.h>
#include <platform/db/Query.h>
#include <platform/db/Transaction.h>

#include <gtest/gtest.h>

#include <QDate>
#include <QLocale>

namespace pennant::testing {
namespace {

// Runs the counts against a fresh template database through a real module, because the counting
// functions take no connection and find it themselves.
class StatCountsTest : public ::testing::Test
{
protected:
    StatCountsTest() { module.MainFIBDatabase.open(database.params()); }
    // The filter is global to the process, so one left behind would change the counts of later
    // tests. The destructor clears it even when a test stops early.
    ~StatCountsTest() override { Globals().ClientSportFilter.clear(); }

    // The qualified name is needed: a plain exec here would find this member instead of the
    // helper.
    void exec(const QString &sql) { pennant::test::exec(module.MainFIBDatabase, sql); }

    // Declared before the module so that its parameters exist when the constructor opens the
    // connection, and so that the module is destroyed first.
    test::TestDatabase database{test::TestDatabase::Kind::Template};
    TMaindataModule module;
};

TEST_F(StatCountsTest, SportsFollowTheClientConfigurationsFilter)
{
    Globals().ClientSportFilter.clear();
    EXPECT_EQ(CountSports(), 23);
    // The filter is a complete where clause, including the word "where". Two ids are named, so 2
    // of the 23 sports remain.
    Globals().ClientSportFilter = QStringLiteral("where (ID=1 or ID=5)");
    EXPECT_EQ(CountSports(), 2);
}

TEST_F(StatCountsTest, RowsNeedingRebuildCountOnlyCurrentMembersTeamsAndCompetitions)
{
    exec("insert into PLAYRAW (PLAYER_ID, SURNAME, RECSTATUS) values (1, 'Current', 1)");
    exec("insert into PLAYRAW (PLAYER_ID, SURNAME, RECSTATUS) values (2, 'Deleted', -1)");
    exec("insert into TEAMS (TEAM_ID, NAME, RECSTATUS) values (1, 'Current', 1)");
    exec("insert into TEAMS (TEAM_ID, NAME, RECSTATUS) values (2, 'Historical', 0)");
    exec("insert into COMP (COMP_ID, NAME, SPORT_ID, RECSTATUS) values (1, 'Current', 1, 1)");
    exec("insert into COMP (COMP_ID, NAME, SPORT_ID, RECSTATUS) values (2, 'Historical', 1, 0)");
    // Columns are member, team, competition and flag. Rows two to four each break just one
    // condition, so dropping that condition from the query would raise the count above 1.
    const char *rows[] = {
        "1, 1, 1, 'T'",  // counts
        "1, 1, 2, 'T'",  // historical competition
        "1, 2, 1, 'T'",  // historical team
        "2, 1, 1, 'T'",  // deleted member
        "1, 2, 2, 'F'",  // not flagged
    };
    for (const char *r : rows)
        exec(QStringLiteral("insert into SEASONSTATS (PLAYERID, TEAMID, COMPID, NEEDSREBUILD) values (%1)").arg(r));
    EXPECT_EQ(CountStatsNeedingRebuild(), 1);
    // Counts the rows a whole statement yields: the team ids 1, 1, 2, 1, 2 are two distinct
    // values, and the union below likewise reduces the member ids to 1 and 2.
    EXPECT_EQ(CountQueryRows("select distinct TEAMID from SEASONSTATS"), 2);
    EXPECT_EQ(CountQueryRows("select PLAYERID from SEASONSTATS union select PLAYERID from SEASONSTATS"), 2);
}

TEST_F(StatCountsTest, ACountThatCannotBeReadRaisesInsteadOfGivingNothing)
{
    // A sport filter the engine refuses, then no database at all: the caller
    // hears of it, where it used to be told that there is nothing to count.
    Globals().ClientSportFilter = QStringLiteral("where NOSUCHCOLUMN=1");
    EXPECT_THROW(CountSports(), db::DbError);
    // Cleared so that the next failures come from the closed database and not from the unknown
    // column.
    Globals().ClientSportFilter.clear();
    module.MainFIBDatabase.close();
    EXPECT_ANY_THROW(CountSports());
    EXPECT_ANY_THROW(CountStatsNeedingRebuild());
}

TEST(ReadListValue, ReadsEachKindTheSameUnderAGermanLocale)
{
    // Keeps the current default locale, which is global to the process, so that the last line can
    // put it back.
    const QLocale saved;
    // German writes decimals with a comma, yet "3.75" must still read as 3.75 alongside "1,5".
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    const QStringList list{" 12 ", "12ab", "3.75", "25/12/2024", "2024-12-25", "a\tb  ", "31/02/2024", "1,5"};
    struct Case
    {
        int index;
        char kind;
        QVariant def, expected;
    };
    // Surrounding blanks are dropped, so " 12 " reads as 12, and the tab in "a\tb  " becomes a
    // space. 31/02/2024 is not a real date and gives the default, as do indexes outside 0 to 7.
    const Case cases[] = {
        {0, 'I', 0, 12},
        {1, 'I', QStringLiteral("7"), 7},  // not an integer: the default as an integer
        {2, 'N', -1.0, 3.75},
        {7, 'N', -1.0, 1.5},               // the locale's own form reads too
        {1, 'N', -1.0, -1.0},
        {3, 'D', QVariant(), QDate(2024, 12, 25)},
        {4, 'D', QVariant(), QDate(2024, 12, 25)},
        {6, 'D', QDate(2000, 1, 1), QDate(2000, 1, 1)},
        {5, 'S', QString(), QStringLiteral("a b")},
        {8, 'S', QStringLiteral("none"), QStringLiteral("none")},  // beyond the last line
        {-1, 'I', 4, 4},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.index) + c.kind);
        QVariant value = QStringLiteral("untouched");
        ReadListValue(list, c.index, QLatin1Char(c.kind), c.def, value);
        if (c.expected.typeId() == QMetaType::Double)
            EXPECT_DOUBLE_EQ(value.toDouble(), c.expected.toDouble());
        else
            EXPECT_EQ(value, c.expected);
    }
    QVariant value = QStringLiteral("untouched");
    // An unknown kind leaves the value as it was; not even the default is written.
    ReadListValue(list, 0, QLatin1Char('X'), 1, value);
    EXPECT_EQ(value, QStringLiteral("untouched"));
    for (char kind : {'D', 'I', 'N', 'S'}) {
        ReadListValue({}, 0, QLatin1Char(kind), 9, value);
        EXPECT_EQ(value, 9);
    }
    QLocale::setDefault(saved);
}

} // namespace
} // namespace pennant::testing
