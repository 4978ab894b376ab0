// A competition turned into a round robin in one pool or a knockout, and a
// new competition filled with its sport's defaults; each as one action.

#include "BookkeepingFixture.h"

#include <fixtures/CompConversion.h>
#include <ladders/CompSportDefaults.h>
#include <platform/db/DbError.h>

namespace pennant::testing {
namespace {

// Runs the two competition conversions and the sport-default initialisation against a test
// database and compares the stored rows with what was there before. The conversion tests seed a
// drawn competition, convert it, then read it back as short strings: one per table and group, and
// one for the style columns. The sport-default tests add a bare COMP row, initialise it and check
// the columns and side tables that were filled in. Both groups also force a failure part way and
// expect the stored rows to be as they were before the call. The database behind conn() is the
// state they share, so a test that loops over cases empties the tables itself.
class ConversionTest : public BookkeepingTest
{
protected:
    // A drawn competition of 8 teams in its main group, with rows in every
    // table keyed by group, some of them (stale) in pool 1 already.
    void drawnComp(int compId)
    {
        // Style 1 with zero groups and zero teams per group reads back as "1/0/0", so the "3/1/8"
        // expected after a round-robin conversion can only have been written by the conversion.
        addCompRow(compId, {{"NAME", "Grade B"}, {"COMPSTYLE", 1}, {"NUM_TEAMS", 8}, {"NUMGROUPS", 0},
                            {"TEAMSPERGROUP", 0}, {"STARTED", "T"}});
        for (int t = 1; t <= 8; ++t) {
            // Team ids carry the competition id: competition 1 gets 101 to 108 and competition 2
            // gets 201 to 208, so two seeded competitions never share a team.
            const int team = compId * 100 + t;
            // GROUPCOMPETITORNO starts at -1 while COMPETITORNO runs from 1 to 8. A later check
            // that the two are equal therefore fails unless the conversion fills in the pool
            // number.
            exec("insert into COMPETITORS (COMPID, COMPETITORID, GROUPNO, COMPETITORNO, GROUPCOMPETITORNO, RECSTATUS) "
                 "values (?, ?, -1, ?, -1, 1)",
                 {compId, team, t});
            // Points equal the team's index, so team 101 has 1 point here against 99 in its stale
            // pool-1 row. The value tells which of the two rows survived.
            exec("insert into LADDERS2 (COMPID, TEAMID, ROUNDNO, GROUPNO, POINTS) values (?, ?, 1, -1, ?)",
                 {compId, team, t});
        }
        // Seven rounds is what 8 teams need to meet once each, but only one match per round is
        // added, which is why the expected MATCHES count is 7.
        for (int r = 1; r <= 7; ++r) {
            addFixtureMatch(compId, -1, r, compId * 100 + 1, compId * 100 + 2);
            exec("insert into ROUNDDESC (COMPID, GROUPNO, ROUNDNO, ROUNDNAME) values (?, -1, ?, ?)",
                 {compId, r, QString("Round %1").arg(r)});
            exec("insert into COMPDATES (COMPID, GROUPNO, ROUNDNO, ROUNDDATE) values (?, -1, ?, ?)",
                 {compId, r, QDate(2024, 4, 6).addDays(7 * r)});
            exec("insert into ROUNDSTATS (COMPID, GROUPNO, ROUNDNO, STATID, POSN) values (?, -1, ?, 1, 1)", {compId, r});
        }
        exec("insert into COMPGROUPS (COMPID, GROUPNO, GROUPNAME, NUMROUNDS) values (?, -1, 'Normal Season', 7)",
             {compId});
        // Stale pool-1 rows.
        exec("insert into ROUNDDESC (COMPID, GROUPNO, ROUNDNO, ROUNDNAME) values (?, 1, 1, 'Stale')", {compId});
        // This row has the same competition and round as a main-group row. Moving the main group
        // to pool 1 without clearing it first would leave two rows for round 1.
        exec("insert into COMPDATES (COMPID, GROUPNO, ROUNDNO, ROUNDDATE) values (?, 1, 1, '2020-01-01')", {compId});
        exec("insert into COMPGROUPS (COMPID, GROUPNO, GROUPNAME) values (?, 1, 'Stale')", {compId});
        exec("insert into LADDERS2 (COMPID, TEAMID, ROUNDNO, GROUPNO, POINTS) values (?, ?, 1, 1, 99)",
             {compId, compId * 100 + 1});
        // Position 9 marks the stale row, since the main-group rows all have position 1.
        exec("insert into ROUNDSTATS (COMPID, GROUPNO, ROUNDNO, STATID, POSN) values (?, 1, 1, 1, 9)", {compId});
    }

    // Rows of the competition per keyed table and group, as text.
    QStringList groupCounts(int compId)
    {
        QStringList out;
        // The order of this list is the order of the result, so the expected lists in the tests
        // must follow it. Table names cannot be bound as SQL parameters, hence the text
        // substitution below.
        for (const char *t : {"COMPETITORS", "LADDERS2", "ROUNDDESC", "COMPDATES", "COMPGROUPS", "ROUNDSTATS"}) {
            db::Transaction tr(conn(), db::TransactionOptions::readOnlyCommitted());
            db::Query q(tr, QString("select GROUPNO, count(*) from %1 where COMPID=? group by GROUPNO order by 1").arg(t));
            q.setParam(0, compId);
            for (q.open(); !q.eof(); q.next())
                out << QString("%1 %2:%3").arg(t).arg(q.asInt(0)).arg(q.asInt(1));
        }
        db::Transaction tr(conn(), db::TransactionOptions::readOnlyCommitted());
        // MATCHES is read apart from the loop because its competition column is COMP_ID, not
        // COMPID. Its entries come last in the result.
        db::Query q(tr, "select GROUPNO, count(*) from MATCHES where COMP_ID=? group by GROUPNO order by 1");
        q.setParam(0, compId);
        for (q.open(); !q.eof(); q.next())
            out << QString("MATCHES %1:%2").arg(q.asInt(0)).arg(q.asInt(1));
        return out;
    }

    // Gives style, number of groups and teams per group as one string, such as "3/1/8". The COMP
    // row must exist, as the fields are read without testing for an empty result.
    QString compStyle(int compId)
    {
        db::Transaction tr(conn(), db::TransactionOptions::readOnlyCommitted());
        db::Query q(tr, "select COMPSTYLE, NUMGROUPS, TEAMSPERGROUP from COMP where COMP_ID=?");
        q.setParam(0, compId);
        q.open();
        return QString("%1/%2/%3").arg(q.asInt(0)).arg(q.asInt(1)).arg(q.asInt(2));
    }
};

TEST_F(ConversionTest, EveryKeyedTableMovesToPoolOne)
{
    drawnComp(1);
    // Competition 2 is seeded in the same way and never converted. Comparing it before and after
    // shows that the conversion is limited to the competition asked for.
    drawnComp(2);
    const QStringList other = groupCounts(2);
    ConvertCompToRoundRobin(conn(), 1);
    EXPECT_EQ(compStyle(1), "3/1/8");
    // The list is exact, so it also proves that nothing is left in group -1. LADDERS2 had 8 main
    // rows and 1 stale one, and 1:8 means the stale one was removed, not added to.
    EXPECT_EQ(groupCounts(1), (QStringList{"COMPETITORS 1:8", "LADDERS2 1:8", "ROUNDDESC 1:7", "COMPDATES 1:7",
                                           "COMPGROUPS 1:1", "ROUNDSTATS 1:7", "MATCHES 1:7"}));
    // Each competitor's pool number is its competitor number; the stale pool-1 rows gave way.
    EXPECT_EQ(scalar("select count(*) from COMPETITORS where COMPID=1 and GROUPCOMPETITORNO=COMPETITORNO").toInt(), 8);
    EXPECT_DOUBLE_EQ(scalar("select POINTS from LADDERS2 where COMPID=1 and TEAMID=101").toDouble(), 1);
    // There is no group filter here: the query relies on a single COMPGROUPS row being left, and
    // its name shows that the main group's row replaced the stale one.
    EXPECT_EQ(scalar("select GROUPNAME from COMPGROUPS where COMPID=1").toString(), "Normal Season");
    EXPECT_EQ(scalar("select count(*) from ROUNDSTATS where COMPID=1 and POSN=9").toInt(), 0);
    EXPECT_EQ(groupCounts(2), other);
    EXPECT_EQ(compStyle(2), "1/0/0");
}

TEST_F(ConversionTest, AFailureHalfWayLeavesTheCompetitionWhole)
{
    const struct
    {
        const char *name;
        // The trigger divides by GROUPNO - 1. An update that sets group 1 divides by zero and
        // raises an error, while group -1 gives 1 / -2 and passes.
        const char *ddl;  // makes one step fail
        const char *sql;
    } cases[] = {
        {"a competitor already in pool 1", nullptr,
         "insert into COMPETITORS (COMPID, COMPETITORID, GROUPNO, RECSTATUS) values (1, 105, 1, 1)"},
        {"the last table refuses", "create trigger TEST_ROUNDSTATS_FAIL for ROUNDSTATS active before update position 99 "
                                   "as begin new.ROUNDNO = 1 / (new.GROUPNO - 1); end",
         nullptr},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one database and drawnComp inserts the same ids each time, so the rows
        // of the case before have to go first.
        exec("delete from COMP");
        for (const char *t : {"COMPETITORS", "LADDERS2", "ROUNDDESC", "COMPDATES", "COMPGROUPS", "ROUNDSTATS"})
            exec(QString("delete from %1").arg(t));
        exec("delete from MATCHES");
        drawnComp(1);
        // The extra row puts team 105 in pool 1 as well as in the main group. Unlike stale rows in
        // the other tables, a competitor already there must make the conversion fail.
        if (c.sql)
            exec(c.sql);
        if (c.ddl)
            exec(c.ddl);
        // Taken after the case's own changes, so the extra competitor row is part of the state
        // that must survive.
        const QStringList before = groupCounts(1);
        EXPECT_THROW(ConvertCompToRoundRobin(conn(), 1), db::DbError);
        EXPECT_EQ(compStyle(1), "1/0/0");
        EXPECT_EQ(groupCounts(1), before);
        // Dropped inside the loop so that the trigger cannot affect whatever updates ROUNDSTATS
        // next.
        if (c.ddl)
            exec("drop trigger TEST_ROUNDSTATS_FAIL");
    }
}

TEST_F(ConversionTest, KnockoutChangesOnlyTheStyle)
{
    drawnComp(1);
    const QStringList before = groupCounts(1);
    ConvertCompToKnockout(conn(), 1);
    EXPECT_EQ(compStyle(1), "2/0/0");
    EXPECT_EQ(groupCounts(1), before);
}

class SportDefaultsTest : public BookkeepingTest
{
protected:
    // Returns the whole COMP row keyed by upper-case column name, or an empty map when there is no
    // such row.
    QVariantMap comp(int compId)
    {
        db::Transaction tr(conn(), db::TransactionOptions::readOnlyCommitted());
        db::Query q(tr, "select * from COMP where COMP_ID=?");
        q.setParam(0, compId);
        q.open();
        QVariantMap m;
        if (!q.eof())
            for (int i = 0; i < q.fieldCount(); ++i)
                m.insert(q.field(i).name.toUpper(), q.asVariant(i));
        return m;
    }
};

TEST_F(SportDefaultsTest, TenTeamsOfTheDefaultSport)
{
    // The control table says sport 7 but 10 is passed to the call, and SPORT_ID must come out as
    // 10: the argument decides.
    exec("update IDCTRL set DEFAULT_SPORT=7");
    addCompRow(5, {{"NAME", "New"}, {"NUM_TEAMS", 10}, {"START_DATE", QDate(2024, 5, 8)}});  // a Wednesday
    ASSERT_TRUE(InitCompFromSport(conn(), 5, 10));
    const QVariantMap c = comp(5);
    const int fixture =
        scalar("select min(FIXTUREID) from FIXTURES where COMPETITORNUMBER=10 and COMPSTYLE=1").toInt();
    // A missing fixture would read as 0, and the comparisons below would then prove nothing, so
    // the test stops here.
    ASSERT_GT(fixture, 0) << "the template ships round-robin fixtures for 10 teams";
    expectColumns(c,
                  {{"NUM_ROUNDS", 9}, {"FIXTURE_ID", fixture}, {"SPORT_ID", 10}, {"DISPLAYORDER", 5},
                   {"WIN_PTS", scalar("select WIN_PTS from SPORTS where ID=10").toDouble()},
                   {"WEDNESDAY", "T"}, {"SATURDAY", "F"}, {"SUNDAY", "F"}, {"MONDAY", "F"}, {"COMPSTYLE", 1},
                   {"USEPLAYERPOSN", "T"}, {"USEPLAYNO", "F"}, {"SETSPERMATCH", 1}, {"WINNINGSCORE", 1},
                   {"BONUS_PTS_INNINGS_SEP", "T"}, {"BATTING_BONUS_PTS", 0.1}, {"BOWLING_BONUS_PTS", 0.2},
                   {"STREAKTYPE", "N"}, {"SCORESTYLE", "W"}, {"MATCHDURATION", 60}},
                  "competition");
    EXPECT_EQ(c.value("DEF_START_TIME").toTime(), QTime(14, 0));
    EXPECT_EQ(c.value("LADDER_ID").toInt(), scalar("select min(LADDERID) from LADDERSPORTS where SPORTID=10").toInt());
    EXPECT_TRUE(c.value("NUM_RINKS").isNull());
    EXPECT_EQ(scalar("select count(*) from COMPGROUPS where COMPID=5 and GROUPNO=-1 and GROUPNAME='Normal Season' and "
                     "STATUS='N' and FIXTUREID=? and STARTED='F' and LASTROUNDPLAYED=0 and NUMROUNDS=9",
                     {fixture})
                  .toInt(),
              1);
    // With no profile for the sport, min() is null and reads as 0, which also matches a null
    // STATPROFILEID. Active statistics are expected only when a profile exists.
    const int profile = scalar("select min(PROFILEID) from STATPROFILE where SPORTID=10").toInt();
    EXPECT_EQ(c.value("STATPROFILEID").toInt(), profile);
    if (profile > 0) {
        EXPECT_GT(scalar("select count(*) from ACTIVESTATS where COMPID=5").toInt(), 0);
    }
}

TEST_F(SportDefaultsTest, WeekdaySetsAndRinks)
{
    addCompRow(6, {{"NAME", "No date"}, {"NUM_TEAMS", 4}});
    ASSERT_TRUE(InitCompFromSport(conn(), 6, 11));
    expectColumns(comp(6), {{"SATURDAY", "T"}, {"WEDNESDAY", "F"}, {"SETSPERMATCH", 3}, {"WINNINGSCORE", 25},
                            {"USEPLAYERPOSN", "F"}, {"NUM_ROUNDS", 3}, {"BONUS_PTS_INNINGS_SEP", "F"}},
                  "volleyball");

    addCompRow(7, {{"NAME", "Bowls"}, {"NUM_TEAMS", 6}});
    ASSERT_TRUE(InitCompFromSport(conn(), 7, 3));
    expectColumns(comp(7), {{"NUM_RINKS", 4}, {"RINK_WIN_PTS", 2}, {"RINK_LOSS_PTS", 0}, {"RINK_TIE_PTS", 1}},
                  "first bowls competition");

    // Competition 8 has 6 rinks and 1 point per rink win. Competition 9 must take over the 6 but
    // still get 2 points, so only the rink count is carried across.
    addCompRow(8, {{"NAME", "Six rinks"}, {"SPORT_ID", 3}, {"NUM_RINKS", 6}, {"RINK_WIN_PTS", 1}});
    addCompRow(9, {{"NAME", "Bowls 2"}, {"NUM_TEAMS", 6}});
    ASSERT_TRUE(InitCompFromSport(conn(), 9, 3));
    expectColumns(comp(9), {{"NUM_RINKS", 6}, {"RINK_WIN_PTS", 2}}, "after a six-rink competition");

    EXPECT_FALSE(InitCompFromSport(conn(), 404, 3));
    EXPECT_EQ(scalar("select count(*) from COMPGROUPS where COMPID=404").toInt(), 0);
}

TEST_F(SportDefaultsTest, AnExistingMainGroupIsKeptAndAFailureKeepsNothing)
{
    addCompRow(5, {{"NAME", "New"}, {"NUM_TEAMS", 10}});
    exec("insert into COMPGROUPS (COMPID, GROUPNO, GROUPNAME) values (5, -1, 'Mine')");
    ASSERT_TRUE(InitCompFromSport(conn(), 5, 10));
    EXPECT_EQ(scalar("select GROUPNAME from COMPGROUPS where COMPID=5").toString(), "Mine");

    addCompRow(6, {{"NAME", "Other"}, {"NUM_TEAMS", 10}});
    // Dividing by COMPID - 6 makes the insert fail for competition 6 alone. Position 99 lets
    // triggers with lower positions run first.
    exec("create trigger TEST_COMPGROUPS_FAIL for COMPGROUPS active before insert position 99 "
         "as begin new.NUMROUNDS = 1 / (new.COMPID - 6); end");
    EXPECT_THROW(InitCompFromSport(conn(), 6, 10), db::DbError);
    // toInt() gives 0 for null as well as for zero, so either counts as not filled in.
    EXPECT_TRUE(comp(6).value("NUM_ROUNDS").toInt() == 0);
    EXPECT_TRUE(comp(6).value("SPORT_ID").isNull());
    EXPECT_EQ(scalar("select count(*) from ACTIVESTATS where COMPID=6").toInt(), 0);
}

} // namespace
} // namespace pennant::testing
