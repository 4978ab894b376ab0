// Teams of one player or a pair, the average score of a round, a team's last
// ten results, the officials count of a match and custom field captions.

#include "BookkeepingFixture.h"
#include "TestSql.h"

#include <ladders/PlayerTeams.h>
#include <platform/db/DbError.h>

namespace pennant::testing {
namespace {

// The fixture seeds five members who differ in what is missing (first name, club, e-mail), plus
// competition 20, which has its own sex and default start time. Each test then calls the name
// builder or CreatePlayerTeam and reads back the stored rows.
class PlayerTeamTest : public BookkeepingTest
{
protected:
    PlayerTeamTest()
    {
        addMember(1, "Smith", "Ann", 4, "ann@example.org");
        addMember(2, "Lee", "Bo", 5, "bo@example.org");
        // Members 3 to 5 supply the gaps: 3 has no first name, club or e-mail, 4 has club 0 and
        // the text "0" as e-mail, and 5 has a first name but neither of the others.
        addMember(3, "Nguyen", QVariant(), 0, QVariant());
        addMember(4, "Smith", "Ann", 0, "0");
        addMember(5, "Park", "Jo", 0, QVariant());
        addCompRow(20, {{"NAME", "Doubles"}, {"SEX", "F"}, {"DEF_START_TIME", QTime(18, 30)}, {"COMPETITORTYPE", 1}});
    }
    QVariantMap team(int teamId) { return pennant::test::record(conn(), "select * from TEAMS where TEAM_ID=?", {teamId}); }
};

TEST_F(PlayerTeamTest, Names)
{
    // A second id of 0 means a team of one, so no "&" is added. An id without a member, such as
    // 404, still takes its place in the name as "Unknown". The short form joins with a bare "&",
    // the full form with spaces around it.
    const struct
    {
        int p1, p2;
        const char *shortName, *fullName;
    } cases[] = {
        {1, 2, "A Smith&B Lee", "Smith,Ann & Lee,Bo"},
        {1, 0, "A Smith", "Smith,Ann"},
        {3, 0, "Nguyen", "Nguyen"},
        {3, 404, "Nguyen&Unknown", "Nguyen & Unknown"},
        {404, 0, "Unknown", "Unknown"},
    };
    for (const auto &c : cases) {
        const TPlayerTeamNames n = PlayerTeamNames(conn(), c.p1, c.p2);
        EXPECT_EQ(n.ShortName, c.shortName) << c.p1 << "/" << c.p2;
        EXPECT_EQ(n.FullName, c.fullName) << c.p1 << "/" << c.p2;
    }
}

TEST_F(PlayerTeamTest, ADoublesTeamIsMadeAndEntered)
{
    // Competitor 900 already holds number 1, so the new team must get number 2 and the registered
    // count must also reach 2.
    exec("insert into COMPETITORS (COMPID, COMPETITORID, GROUPNO, COMPETITORNO, RECSTATUS) values (20, 900, -1, 1, 1)");
    int teamId = 0;
    // An id of 0 going in asks for a new team; the call writes the new id back through the same
    // variable.
    CreatePlayerTeam(conn(), 20, 1, 2, teamId);
    ASSERT_GT(teamId, 0);
    expectColumns(team(teamId),
                  {{"NAME", "Smith,Ann & Lee,Bo"}, {"LADDER_NAME", "A Smith&B Lee"}, {"NICKNAME", "A Smith&B Lee"},
                   {"COMP_ID", 20}, {"CLUB_ID", 4}, {"PLAYERID", 1}, {"PLAYER2ID", 2}, {"TEAMISPLAYER", "T"},
                   {"INCLUDEINCHAMP", "F"}, {"TEAM_NUMBER_LOCKED", "F"}, {"SEX", "F"}, {"TEAM_NUMBER", 2},
                   {"INTERNET", "ann@example.org"}, {"RECSTATUS", 1}},
                  "team");
    // The start preference comes from the competition's DEF_START_TIME, just as SEX "F" does.
    EXPECT_EQ(team(teamId).value("START_PREF").toTime(), QTime(18, 30));
    EXPECT_EQ(scalar("select count(*) from REGPLAY where TEAM_ID=? and COMP_ID=20 and IS_ACTIVE='T' and RECSTATUS=1",
                     {teamId})
                  .toInt(),
              2);
    EXPECT_EQ(scalar("select PLAYNO from REGPLAY where TEAM_ID=? and PLAYER_ID=2", {teamId}).toString(), "2");
    EXPECT_EQ(scalar("select COMPETITORNO from COMPETITORS where COMPID=20 and COMPETITORID=? and GROUPNO=-1", {teamId})
                  .toInt(),
              2);
    EXPECT_EQ(scalar("select TEAMS_REGISTERED from COMP where COMP_ID=20").toInt(), 2);
}

TEST_F(PlayerTeamTest, RecreatingRegistersNobodyTwice)
{
    int teamId = 0;
    CreatePlayerTeam(conn(), 20, 1, 2, teamId);
    // The first name changes between the two calls so that the second call has something visible
    // to refresh in the stored team name.
    exec("update PLAYRAW set FIRST_NAME='Anne' where PLAYER_ID=1");
    int again = teamId;
    // Passing the existing id updates that team in place: the id stays the same, and there are
    // still two player registrations and one competitor row.
    CreatePlayerTeam(conn(), 20, 1, 2, again);
    EXPECT_EQ(again, teamId);
    EXPECT_EQ(team(teamId).value("NAME").toString(), "Smith,Anne & Lee,Bo");
    EXPECT_EQ(team(teamId).value("TEAM_NUMBER").toInt(), 1);  // keeps its competitor number
    EXPECT_EQ(scalar("select count(*) from REGPLAY where TEAM_ID=?", {teamId}).toInt(), 2);
    EXPECT_EQ(scalar("select count(*) from COMPETITORS where COMPETITORID=?", {teamId}).toInt(), 1);
    EXPECT_EQ(scalar("select TEAMS_REGISTERED from COMP where COMP_ID=20").toInt(), 1);
}

TEST_F(PlayerTeamTest, ClubAndInternetFromTheFirstPlayerThatHasThem)
{
    const struct
    {
        int p1, p2;
        int club;
        QVariant internet;
    } cases[] = {
        {4, 2, 5, "bo@example.org"},  // "0" counts as none
        {3, 5, -1, QVariant()},
        {3, 0, -1, QVariant()},
    };
    for (const auto &c : cases) {
        int teamId = 0;
        CreatePlayerTeam(conn(), 20, c.p1, c.p2, teamId);
        EXPECT_EQ(team(teamId).value("CLUB_ID").toInt(), c.club) << c.p1;
        EXPECT_EQ(team(teamId).value("INTERNET"), c.internet) << c.p1;
    }
}

TEST_F(PlayerTeamTest, AFailureKeepsNothing)
{
    // For competition 20 the divisor is 20 - 20 = 0, so the insert into COMPETITORS raises a
    // database error partway through creating the team.
    exec("create trigger TEST_COMPETITORS_FAIL for COMPETITORS active before insert position 99 "
         "as begin new.COMPETITORNO = 1 / (new.COMPID - 20); end");
    const int teams = scalar("select count(*) from TEAMS").toInt();
    int teamId = 0;
    EXPECT_THROW(CreatePlayerTeam(conn(), 20, 1, 2, teamId), db::DbError);
    // The caller's id must still be 0 after the failure, and the counts below show that neither
    // the team nor its player registrations survived.
    EXPECT_EQ(teamId, 0);
    EXPECT_EQ(scalar("select count(*) from TEAMS").toInt(), teams);
    EXPECT_EQ(scalar("select count(*) from REGPLAY").toInt(), 0);
}

class RoundAverageTest : public BookkeepingTest
{
protected:
    // The match being given a forfeit score, in round 1 of competition 1.
    int forfeited = 0;
    void SetUp() override { forfeited = addFixtureMatch(1, -1, 1, 1, 2, {{"FORFEIT", "T"}}); }
    void played(double s1, double s2, const QVariantMap &extra = {})
    {
        // The counter is static, so it runs on across tests in the same process and every call
        // gets a fresh pair of teams: 12 and 13, then 14 and 15. Tests should not depend on the
        // actual numbers.
        static int team = 10;
        team += 2;
        // WINNER holds the id of the team with the higher score, or 0 for a draw.
        QVariantMap cols{{"PLAYED", "T"},
                         {"FORFEIT", "F"},
                         {"TEAM_1_SCORE", s1},
                         {"TEAM_2_SCORE", s2},
                         {"WINNER", s1 > s2 ? team : s2 > s1 ? team + 1 : 0}};
        // Inserting an existing key replaces its value, so a test can override a default such as
        // PLAYED or FORFEIT.
        for (auto it = extra.constBegin(); it != extra.constEnd(); ++it)
            cols.insert(it.key(), it.value());
        addFixtureMatch(1, -1, 1, team, team + 1, cols);
    }
};

TEST_F(RoundAverageTest, EqualScoresEachCount)
{
    // Side 2 wins the second match, so scores must be picked by result and not by side. The two
    // winning 80s must both be summed; counting distinct values would give (80 + 70) / 2 = 75.
    played(80, 60);
    played(50, 80);
    played(70, 40);
    // False averages the winners' scores and true the losers'. The result is rounded to the
    // nearest whole number: 230 / 3 = 76.67 gives 77.
    EXPECT_EQ(RoundAverageScore(conn(), false, forfeited), 77);  // (80 + 80 + 70) / 3
    EXPECT_EQ(RoundAverageScore(conn(), true, forfeited), 50);   // (60 + 50 + 40) / 3
}

TEST_F(RoundAverageTest, WhatCounts)
{
    played(80, 60);
    played(66, 66);                                      // a draw counts its side-1 score in both
    played(200, 10, {{"FORFEIT", "T"}});                 // forfeited: left out
    played(90, 30, {{"FORFEIT", QVariant()}});           // no forfeit recorded: counts
    played(300, 0, {{"RECSTATUS", -1}, {"PLAYED", "F"}});  // deleted: neither counts nor keeps the round open
    // This match and the next are unplayed, so including either would also make the round look
    // incomplete.
    addFixtureMatch(1, -1, 2, 30, 31);                   // another round
    addFixtureMatch(2, -1, 1, 30, 31);                   // another competition
    EXPECT_EQ(RoundAverageScore(conn(), false, forfeited), 79);  // (80 + 66 + 90) / 3 = 78.67
    EXPECT_EQ(RoundAverageScore(conn(), true, forfeited), 52);   // (60 + 66 + 30) / 3
}

TEST_F(RoundAverageTest, IncompleteOrEmptyRounds)
{
    // With no other match in the round the average is 0, so the forfeited match does not hold its
    // own round open.
    EXPECT_EQ(RoundAverageScore(conn(), false, forfeited), 0);
    played(80, 60);
    addFixtureMatch(1, -1, 1, 40, 41);
    // One unplayed match gives -1 even though an 80-60 result is there, which keeps "not finished"
    // distinct from an average of 0.
    EXPECT_EQ(RoundAverageScore(conn(), false, forfeited), -1);
}

TEST_F(BookkeepingTest, LastTenRecordUmpiresAndCustomFields)
{
    EXPECT_EQ(LastTenRecord(conn(), 5), "0-0");
    // Rounds are a week apart so the dates give a clear order. Draws fill a place among the ten
    // but do not show in the result: 4 wins, 3 losses and 3 draws read "4-3". Counting all twelve
    // matches would give "4-5".
    for (int i = 0; i < 12; ++i) {
        // Oldest first: two old losses, then W L D repeated.
        const int winner = i < 2 ? 6 : (i % 3 == 2 ? 5 : i % 3 == 0 ? 6 : 0);
        addFixtureMatch(1, -1, i + 1, 5, 6,
                        {{"PLAYED", "T"}, {"WINNER", winner}, {"MATCH_DATE", QDate(2024, 1, 1).addDays(7 * i)},
                         {"RECSTATUS", i == 11 ? 0 : 1}});
    }
    // This has the latest date of all, so if it took one of the ten places the win at i=2 would
    // drop out and the record would read "3-3".
    addFixtureMatch(1, -1, 13, 5, 6, {{"MATCH_DATE", QDate(2025, 1, 1)}});  // unplayed
    // The last ten (rounds 3..12): wins in rounds 3, 6, 9, 12 -> 3 (i=2,5,8) + i=11; losses i=3,6,9.
    EXPECT_EQ(LastTenRecord(conn(), 5), "4-3");

    const int m = addFixtureMatch(1, -1, 1, 1, 2);
    exec("insert into MATCHUMPIRES (MATCHID, UMPIRESTYLE, UMPIRENO, UMPIREID) values (?, 1, 1, 9)", {m});
    exec("insert into MATCHUMPIRES (MATCHID, UMPIRESTYLE, UMPIRENO, UMPIREID) values (?, 1, 2, 8)", {m});
    // The official rows are inserted directly, and this call then stores their number on the
    // match.
    RecountMatchUmpires(conn(), m);
    EXPECT_EQ(scalar("select UMPIRESALLOCATED from MATCHES where MATCH_ID=?", {m}).toInt(), 2);

    exec("update CUSTOMFIELDS set CUSTOMNAME='Shirt size' where TABLENAME='PLAYRAW' and FIELDNAME='CUSTOM1'");
    EXPECT_EQ(GetCustomFieldName(conn(), "CUSTOM1"), "Shirt size");
    EXPECT_EQ(GetCustomFieldName(conn(), "custom1"), "");  // the caller passes the name in upper case
    // A field without a caption and a field that does not exist both give an empty string, so
    // callers cannot tell them apart.
    EXPECT_EQ(GetCustomFieldName(conn(), "CUSTOM2"), "");
    EXPECT_EQ(GetCustomFieldName(conn(), "NOSUCHFIELD"), "");
}

} // namespace
} // namespace pennant::testing
