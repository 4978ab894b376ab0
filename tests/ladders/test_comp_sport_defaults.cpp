// A new competition filled with its sport's defaults, as one action.

#include "BookkeepingFixture.h"
#include "TestSql.h"

#include <ladders/CompSportDefaults.h>
#include <platform/db/DbError.h>

namespace pennant::testing {
namespace {

// Checks that a bare COMP row is filled with its sport's defaults, and that a missing competition
// or a failing step leaves nothing behind. Each test adds a row, calls InitCompFromSport with a
// competition and a sport, then compares the row and the related COMPGROUPS and ACTIVESTATS rows.
// Expected values are partly fixed numbers and partly looked up in the sport tables. Rows added
// earlier in a test matter, because the rink count of a new bowls competition follows an existing
// one.
class SportDefaultsTest : public BookkeepingTest
{
protected:
    QVariantMap comp(int compId) { return pennant::test::record(conn(), "select * from COMP where COMP_ID=?", {compId}); }
};

TEST_F(SportDefaultsTest, TenTeamsOfTheDefaultSport)
{
    exec("update IDCTRL set DEFAULT_SPORT=7");
    // The start date decides the playing day: a Wednesday start must set WEDNESDAY and leave the
    // other days listed below at "F".
    addCompRow(5, {{"NAME", "New"}, {"NUM_TEAMS", 10}, {"START_DATE", QDate(2024, 5, 8)}});  // a Wednesday
    ASSERT_TRUE(InitCompFromSport(conn(), 5, 10));
    const QVariantMap c = comp(5);
    const int fixture =
        scalar("select min(FIXTUREID) from FIXTURES where COMPETITORNUMBER=10 and COMPSTYLE=1").toInt();
    ASSERT_GT(fixture, 0) << "the template ships round-robin fixtures for 10 teams";
    // Ten teams need 9 rounds to meet once each. WIN_PTS is looked up in SPORTS, so the test
    // follows that table's content.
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
    // All the expected values sit in the where clause, so one wrong column turns the count from 1
    // to 0.
    EXPECT_EQ(scalar("select count(*) from COMPGROUPS where COMPID=5 and GROUPNO=-1 and GROUPNAME='Normal Season' and "
                     "STATUS='N' and FIXTUREID=? and STARTED='F' and LASTROUNDPLAYED=0 and NUMROUNDS=9",
                     {fixture})
                  .toInt(),
              1);
    const int profile = scalar("select min(PROFILEID) from STATPROFILE where SPORTID=10").toInt();
    EXPECT_EQ(c.value("STATPROFILEID").toInt(), profile);
    if (profile > 0) {
        EXPECT_GT(scalar("select count(*) from ACTIVESTATS where COMPID=5").toInt(), 0);
    }
}

TEST_F(SportDefaultsTest, WeekdaySetsAndRinks)
{
    // Without a start date the playing day falls back to Saturday. Four teams give 3 rounds.
    addCompRow(6, {{"NAME", "No date"}, {"NUM_TEAMS", 4}});
    ASSERT_TRUE(InitCompFromSport(conn(), 6, 11));
    expectColumns(comp(6), {{"SATURDAY", "T"}, {"WEDNESDAY", "F"}, {"SETSPERMATCH", 3}, {"WINNINGSCORE", 25},
                            {"USEPLAYERPOSN", "F"}, {"NUM_ROUNDS", 3}, {"BONUS_PTS_INNINGS_SEP", "F"}},
                  "volleyball");

    addCompRow(7, {{"NAME", "Bowls"}, {"NUM_TEAMS", 6}});
    ASSERT_TRUE(InitCompFromSport(conn(), 7, 3));
    expectColumns(comp(7), {{"NUM_RINKS", 4}, {"RINK_WIN_PTS", 2}, {"RINK_LOSS_PTS", 0}, {"RINK_TIE_PTS", 1}},
                  "first bowls competition");

    // The 6 rinks here are both the newest and the highest count after the 4 of competition 7, so
    // the test does not tell which of the two rules picks them.
    addCompRow(8, {{"NAME", "Six rinks"}, {"SPORT_ID", 3}, {"NUM_RINKS", 6}, {"RINK_WIN_PTS", 1}});
    addCompRow(9, {{"NAME", "Bowls 2"}, {"NUM_TEAMS", 6}});
    ASSERT_TRUE(InitCompFromSport(conn(), 9, 3));
    expectColumns(comp(9), {{"NUM_RINKS", 6}, {"RINK_WIN_PTS", 2}}, "after a six-rink competition");

    // For a competition that does not exist the call returns false instead of throwing, and it
    // must not leave a group row without a competition.
    EXPECT_FALSE(InitCompFromSport(conn(), 404, 3));
    EXPECT_EQ(scalar("select count(*) from COMPGROUPS where COMPID=404").toInt(), 0);
}

TEST_F(SportDefaultsTest, AnExistingMainGroupIsKeptAndAFailureKeepsNothing)
{
    addCompRow(5, {{"NAME", "New"}, {"NUM_TEAMS", 10}});
    // The group is named differently from the default "Normal Season", so an overwrite would show.
    exec("insert into COMPGROUPS (COMPID, GROUPNO, GROUPNAME) values (5, -1, 'Mine')");
    ASSERT_TRUE(InitCompFromSport(conn(), 5, 10));
    EXPECT_EQ(scalar("select GROUPNAME from COMPGROUPS where COMPID=5").toString(), "Mine");

    addCompRow(6, {{"NAME", "Other"}, {"NUM_TEAMS", 10}});
    exec("create trigger TEST_COMPGROUPS_FAIL for COMPGROUPS active before insert position 99 "
         "as begin new.NUMROUNDS = 1 / (new.COMPID - 6); end");
    EXPECT_THROW(InitCompFromSport(conn(), 6, 10), db::DbError);
    // These columns belong to COMP while the forced error is in COMPGROUPS, so the check shows
    // that the steps succeed or fail together.
    EXPECT_TRUE(comp(6).value("NUM_ROUNDS").toInt() == 0);
    EXPECT_TRUE(comp(6).value("SPORT_ID").isNull());
    EXPECT_EQ(scalar("select count(*) from ACTIVESTATS where COMPID=6").toInt(), 0);
}

} // namespace
} // namespace pennant::testing
