// Contracts of the stored procedures and the view, each on a small fixture.

#include "SchemaTestUtil.h"

#include <gtest/gtest.h>

#include <vector>

using namespace pennant;
using namespace pennant::test;

namespace {

// Runs one statement in a transaction of its own and returns its rows, each with the columns in
// select order, so tests address values as [row][column]. It serves plain selects as well as
// execute procedure. A result without rows gives an empty vector.
std::vector<QVariantList> committedRows(db::Connection &conn, const QString &sql, const QVariantList &params = {})
{
    db::Transaction tr(conn);
    db::Query q(tr, sql);
    q.setParams(params);
    std::vector<QVariantList> out;
    // All values are taken out before the query closes, so callers can use the rows after the
    // transaction has ended.
    for (q.open(); !q.eof(); q.next()) {
        QVariantList r;
        for (int i = 0; i < q.fieldCount(); ++i)
            r << q.asVariant(i);
        out.push_back(r);
    }
    q.close();
    tr.commit();  // executable procedures write
    return out;
}

// A competition of `sport` with two teams of one club and a member in each.
void smallCompetition(db::Connection &conn, int sport)
{
    // The tests rely on these fixed ids: clubs 10 and 11, season 5, competition 100, teams 1 to 3
    // and members 1 to 4. Teams 1 and 3 both belong to club 10, team 2 to club 11.
    exec(conn, "insert into clubs (club_id, name, abbreviation) values (10, 'Hawks', 'HAW')");
    exec(conn, "insert into clubs (club_id, name, abbreviation) values (11, 'Lions', 'LIO')");
    exec(conn, "insert into seasons (season_id, seasonname) values (5, 'Winter')");
    // The sport is the one thing that varies, since statistic codes are kept by sport; the cricket
    // test passes 7, for example.
    exec(conn, "insert into comp (comp_id, name, sport_id, season_id_new, league_id) values (100, 'A Grade', ?, 5, 1)",
         {sport});
    exec(conn, "insert into teams (team_id, name, club_id, comp_id) values (1, 'Hawks A', 10, 100)");
    exec(conn, "insert into teams (team_id, name, club_id, comp_id) values (2, 'Lions A', 11, 100)");
    exec(conn, "insert into teams (team_id, name, club_id, comp_id) values (3, 'Hawks B', 10, 100)");
    // Enters the teams in group -1, the group the ladder rows further down use too. The team's id
    // doubles as its competitor number.
    for (int t : {1, 2, 3})
        exec(conn, "insert into competitors (compid, competitorid, groupno, competitorno) values (100, ?, -1, ?)", {t, t});
    // The members are not tied to a team here; each test does that with its own gameplayers,
    // playerinnings or seasonstats rows.
    exec(conn, "insert into playraw (player_id, first_name, surname) values (1, 'Ann', 'Able')");
    exec(conn, "insert into playraw (player_id, first_name, surname) values (2, 'Ben', 'Baker')");
    exec(conn, "insert into playraw (player_id, first_name, surname) values (3, 'Cas', 'Cole')");
    exec(conn, "insert into playraw (player_id, first_name, surname) values (4, 'Dee', 'Dunn')");
}

// Adds a match to competition 100, so smallCompetition has to run first. Byes are entered with a
// negative t2, and a ground of 0 is stored as null.
void match(db::Connection &conn, int id, int round, int t1, int t2, const QString &date, const QString &played,
           int ground = 0)
{
    exec(conn, "insert into matches (match_id, comp_id, roundno, team_1, team_2, match_date, played, ground_id) "
               "values (?, 100, ?, ?, ?, ?, ?, ?)", {id, round, t1, t2, date, played, ground ? QVariant(ground) : QVariant()});
}

} // namespace

// The procedure returns four columns: the id of the club row, whether it already existed, the id
// of the league row, and whether that existed. The test calls it repeatedly for the same member
// and season and follows these ids through creation, reuse, a second club, and a removed row.
TEST(SchemaProcedures, UpdateMemberSeasonRecordCreatesOnceAndReports)
{
    auto db = templateCopy();
    auto &conn = db->connection();
    auto first = committedRows(conn, "execute procedure updatememberseasonrecord(7, 10, 5)");
    ASSERT_EQ(first.size(), 1u);
    const int clubRow = first[0][0].toInt(), leagueRow = first[0][2].toInt();
    EXPECT_NE(clubRow, leagueRow);
    EXPECT_EQ(first[0][1].toString(), "F");
    EXPECT_EQ(first[0][3].toString(), "F");
    EXPECT_EQ(count(conn, "select count(*) from memberseasons where memberseason_id = ? and player_id = 7 "
                          "and club_id = 10 and season_id = 5 and recstatus = 1", {clubRow}), 1);
    // The league row is the one stored with club 0.
    EXPECT_EQ(count(conn, "select count(*) from memberseasons where memberseason_id = ? and club_id = 0", {leagueRow}), 1);

    // The same call must now find both rows: the ids stay and both flags turn to 'T'.
    auto again = committedRows(conn, "execute procedure updatememberseasonrecord(7, 10, 5)");
    EXPECT_EQ(again[0][0].toInt(), clubRow);
    EXPECT_EQ(again[0][1].toString(), "T");
    EXPECT_EQ(again[0][2].toInt(), leagueRow);
    EXPECT_EQ(again[0][3].toString(), "T");

    // another club in the same season: a new club row, the same league row
    auto other = committedRows(conn, "execute procedure updatememberseasonrecord(7, 11, 5)");
    EXPECT_NE(other[0][0].toInt(), clubRow);
    EXPECT_EQ(other[0][1].toString(), "F");
    EXPECT_EQ(other[0][2].toInt(), leagueRow);
    EXPECT_EQ(other[0][3].toString(), "T");
    // One row for club 10, one for club 11 and the shared league row.
    EXPECT_EQ(count(conn, "select count(*) from memberseasons where player_id = 7"), 3);

    // a removed row comes back (and did not exist as a live row)
    exec(conn, "update memberseasons set recstatus = -1 where memberseason_id = ?", {clubRow});
    auto revived = committedRows(conn, "execute procedure updatememberseasonrecord(7, 10, 5)");
    // The old id comes back, so the row is reused and not replaced by a new one.
    EXPECT_EQ(revived[0][0].toInt(), clubRow);
    EXPECT_EQ(revived[0][1].toString(), "F");
    // count is used here to read a single number, the status itself; 1 is the live state that
    // replaces the -1 set above.
    EXPECT_EQ(count(conn, "select recstatus from memberseasons where memberseason_id = ?", {clubRow}), 1);

    // without a club the club outputs are the league row
    auto noClub = committedRows(conn, "execute procedure updatememberseasonrecord(8, 0, 5)");
    // Club 0 is also what the league row is stored under, so both ids name the same row.
    EXPECT_EQ(noClub[0][0].toInt(), noClub[0][2].toInt());
}

// Of six matches only the first two may count. Each of the others breaks one condition: 3 was not
// played, 4 is excluded from player statistics, 5 is removed, and in 6 the member sat on the
// bench.
TEST(SchemaProcedures, LineupTempProcGivesTheCountingGameLines)
{
    auto db = templateCopy();
    auto &conn = db->connection();
    smallCompetition(conn, 1);
    match(conn, 1, 1, 1, 2, "2025-04-05", "T");
    match(conn, 2, 2, 2, 1, "2025-04-12", "T");
    match(conn, 3, 3, 1, 2, "2025-04-19", "F");   // not played
    match(conn, 4, 4, 1, 2, "2025-04-26", "T");
    exec(conn, "update matches set include_player_stats = 'F' where match_id = 4");
    match(conn, 5, 5, 1, 2, "2025-05-03", "T");
    exec(conn, "update matches set recstatus = -1 where match_id = 5");
    // stat7 gets the match id, so a sum shows which matches were counted: 1 + 2 = 3, while match 4
    // slipping in would make it 7.
    for (int m : {1, 2, 3, 4, 5})
        exec(conn, "insert into gameplayers (matchid, playerid, teamid, stat7, stat8, playno) values (?, 1, 1, ?, 2, '9')",
             {m, m});
    // The match itself qualifies; only the bench flag on the player's line keeps its 50 out of the
    // sum.
    match(conn, 6, 6, 1, 2, "2025-05-10", "T");
    exec(conn, "insert into gameplayers (matchid, playerid, teamid, stat7, bench) values (6, 1, 1, 50, 'T')");

    auto lines = committedRows(conn, "select matchid, stat7, playername, compname, teamname, seasonname, club_id, match_date "
                            "from lineuptempproc(1, 1, 100)");
    ASSERT_EQ(lines.size(), 2u);
    // The select has no order by, so this order has to come from the procedure.
    EXPECT_EQ(lines[0][0].toInt(), 2);  // newest first
    EXPECT_EQ(lines[1][0].toInt(), 1);
    // First name before surname, unlike GETTOPNCOMPSTATS, which gives "Able, Ann".
    EXPECT_EQ(lines[0][2].toString(), "Ann Able");
    EXPECT_EQ(lines[0][3].toString(), "A Grade");
    EXPECT_EQ(lines[0][4].toString(), "Hawks A");
    EXPECT_EQ(lines[0][5].toString(), "Winter");
    EXPECT_EQ(lines[0][6].toInt(), 10);
    // a season snippet as the rebuild runs it
    EXPECT_EQ(count(conn, "select sum(stat7) from lineuptempproc(1, 1, 100)"), 3);
    EXPECT_EQ(count(conn, "select count(*) from lineuptempproc(1, 2, 100)"), 0);
}

// Batting and bowling come from the member's own innings rows, fielding from the other side's rows
// that name the member as assistor. The test then runs the shipped statistic selects on these
// lines.
TEST(SchemaProcedures, LineupTempProcCricketGivesInningsAndFielding)
{
    auto db = templateCopy();
    auto &conn = db->connection();
    smallCompetition(conn, 7);
    match(conn, 1, 1, 1, 2, "2025-10-04", "T");
    // member 1 (team 1) bats twice: 57 not out and 12 out; bowls 4.3 overs taking 3 for 20
    exec(conn, "insert into playerinnings (match_id, player_id, team_id, innings_num, batted, runs_scored, not_out, "
               "how_out_id, bowled, overs, wkts, runs_conceded) values (1, 1, 1, 1, 'T', 57, 'T', 'N', 'T', 4.3, 3, 20)");
    exec(conn, "insert into playerinnings (match_id, player_id, team_id, innings_num, batted, runs_scored, not_out, "
               "how_out_id) values (1, 1, 1, 2, 'T', 12, 'F', 'B')");
    // member 2 of the other side is caught by member 1 in innings 1, member 3 stumped by member 1
    exec(conn, "insert into playerinnings (match_id, player_id, team_id, innings_num, batted, runs_scored, how_out_id, "
               "assistor_id) values (1, 2, 2, 1, 'T', 5, 'C', 1)");
    exec(conn, "insert into playerinnings (match_id, player_id, team_id, innings_num, batted, runs_scored, how_out_id, "
               "assistor_id) values (1, 3, 2, 1, 'T', 0, 'S', 1)");
    auto r = committedRows(conn, "select innings_num, runs_scored, dismissed, inningsbatted, catches, stumpings, ballsbowled, "
                        "compname, teamname, seasonname, leaguename from lineuptempproccricket(1, 1, 100) "
                        "order by innings_num");
    ASSERT_EQ(r.size(), 2u);
    EXPECT_EQ(r[0][1].toInt(), 57);
    // dismissed is a number, 0 for not out and 1 for out, so a select can add it up as the divisor
    // of an average.
    EXPECT_EQ(r[0][2].toInt(), 0);
    EXPECT_EQ(r[1][2].toInt(), 1);
    // The 'C' row gives the catch and the 'S' row the stumping, both credited to innings 1, in
    // which they happened.
    EXPECT_EQ(r[0][4].toInt(), 1);
    EXPECT_EQ(r[0][5].toInt(), 1);
    // The digit after the point counts balls, not tenths: 4 * 6 + 3 = 27.
    EXPECT_EQ(r[0][6].toInt(), 27);  // 4.3 overs
    EXPECT_EQ(r[0][7].toString(), "A Grade");
    EXPECT_EQ(r[0][8].toString(), "Hawks A");
    // the shipped batting average: 69 runs, one dismissal
    const QString avg = scalar(conn, "select seasonstatsql from statcodes where sportid = 7 and codetype = -7 "
                                     "and abbrev = 'AVG'").toString();
    // The shipped select reads from the name LineupTemp; putting the procedure call in its place
    // makes it runnable here. The replacement is case-sensitive, so the shipped text must spell
    // the name just like this. The result is (57 + 12) / 1 = 69.
    EXPECT_DOUBLE_EQ(scalar(conn, QString(avg).replace("LineupTemp", "LINEUPTEMPPROCCRICKET(1,1,100)")).toDouble(), 69.0);
    const QString hs = scalar(conn, "select seasonstatsql from statcodes where sportid = 7 and codetype = -7 "
                                    "and abbrev = 'HS'").toString();
    // 57 is the higher of the two scores, and the star says that it was not out.
    EXPECT_EQ(scalar(conn, QString(hs).replace("LineupTemp", "LINEUPTEMPPROCCRICKET(1,1,100)")).toString(), "57*");
    // a batsman who was out: the score alone, no blank after it
    EXPECT_EQ(scalar(conn, QString(hs).replace("LineupTemp", "LINEUPTEMPPROCCRICKET(2,2,100)")).toString(), "5");
}

// The last argument selects the rows: 1 takes the B and C rows of the given level, 2 the overall B
// row plus the C rows of every level, 3 the B and C rows of every level. Rows with status A belong
// to none of them.
TEST(SchemaProcedures, TempCStatsProcModes)
{
    auto db = templateCopy();
    auto &conn = db->connection();
    // level 50 and the overall level 99; member 1 has C rows at 50 and a B row at 50 and at 99
    const char *ins = "insert into careerstats (playerid, sportid, levelno, status, gamesplayed, stat1) values (1, 1, ?, ?, ?, ?)";
    exec(conn, ins, {50, "C", 10, 20.0});
    exec(conn, ins, {51, "C", 4, 2.0});
    exec(conn, ins, {50, "B", 30, 60.0});
    exec(conn, ins, {99, "B", 100, 150.0});
    // With 999 in both figures, an A row that got in would upset every sum below.
    exec(conn, ins, {50, "A", 999, 999.0});
    // Another member's row at the same level; if it were mixed in, the first sum would be 47 and
    // not 40.
    exec(conn, "insert into careerstats (playerid, sportid, levelno, status, gamesplayed) values (2, 1, 50, 'C', 7)");
    // 10 from the C row and 30 from the B row.
    EXPECT_EQ(count(conn, "select sum(gamesplayed) from tempcstatsproc(1, 50, 1)"), 40);   // B and C at level 50
    // 100 + 10 + 4; the B row at level 50 stays out.
    EXPECT_EQ(count(conn, "select sum(gamesplayed) from tempcstatsproc(1, 99, 2)"), 114);  // overall B + every C
    // Adds that row as well: 114 + 30.
    EXPECT_EQ(count(conn, "select sum(gamesplayed) from tempcstatsproc(1, 99, 3)"), 144);  // every B and C
    EXPECT_EQ(count(conn, "select count(*) from tempcstatsproc(1, 50, 1) where status = 'A'"), 0);
    // The statistic follows the same choice of rows: 20 + 60.
    EXPECT_EQ(count(conn, "select sum(stat1) from tempcstatsproc(1, 50, 1)"), 80);
}

// The arguments are the competition, the number of places, the number of the statistic (7 for
// stat7) and the tie switch. With 0 the list stops at the requested places; with 1 everyone level
// with the last place is added. The values 10, 8, 8 and 5 put a tie right at second place.
TEST(SchemaProcedures, GetTopNCompStatsWithAndWithoutTies)
{
    auto db = templateCopy();
    auto &conn = db->connection();
    smallCompetition(conn, 1);
    const char *ins = "insert into seasonstats (playerid, teamid, compid, stat7) values (?, ?, 100, ?)";
    exec(conn, ins, {1, 1, 10.0});
    exec(conn, ins, {2, 2, 8.0});
    exec(conn, ins, {3, 2, 8.0});
    exec(conn, ins, {4, 3, 5.0});
    // stat7 stays null here, and such a row must not be listed: asking for ten places below gives
    // four rows, not five.
    exec(conn, "insert into seasonstats (playerid, teamid, compid) values (1, 3, 100)");  // no value
    auto top2 = committedRows(conn, "select teamid, playerid, playername, teamname, stat, recno from gettopncompstats(100, 2, 7, 0) "
                           "order by 6");
    ASSERT_EQ(top2.size(), 2u);
    EXPECT_EQ(top2[0][1].toInt(), 1);
    EXPECT_EQ(top2[0][2].toString(), "Able, Ann");
    EXPECT_EQ(top2[0][3].toString(), "Hawks A");
    EXPECT_EQ(top2[0][5].toInt(), 1);
    // Members 2 and 3 are level on 8, so which of them comes second is left open and only the
    // place number is checked.
    EXPECT_EQ(top2[1][5].toInt(), 2);
    auto equal = committedRows(conn, "select playerid, stat, recno from gettopncompstats(100, 2, 7, 1) order by 3");
    ASSERT_EQ(equal.size(), 3u);
    // The third row shares the 8 of second place.
    EXPECT_DOUBLE_EQ(equal[2][1].toDouble(), 8.0);
    // Asking for more places than there are values simply returns those that exist.
    EXPECT_EQ(committedRows(conn, "select * from gettopncompstats(100, 10, 7, 0)").size(), 4u);
    EXPECT_TRUE(committedRows(conn, "select * from gettopncompstats(100, 10, 26, 0)").empty());  // a text statistic
    EXPECT_TRUE(committedRows(conn, "select * from gettopncompstats(100, 10, 99, 0)").empty());
}

// A club's figures come from its counting teams, and for each of these only from the ladder of its
// latest round. The fixture adds rows that would distort the totals if they got in: an earlier
// round, a team that does not count, and a singles competition.
TEST(SchemaProcedures, GetClubChampPtsUsesTheLatestLadderOfCountingTeams)
{
    auto db = templateCopy();
    auto &conn = db->connection();
    smallCompetition(conn, 1);
    // Team 3 is left out although it belongs to club 10 like team 1, so its row would show in the
    // Hawks' figures if it were counted.
    exec(conn, "update competitors set includeinchamp = 'T' where compid = 100 and competitorid in (1, 2)");
    const char *lad = "insert into ladders2 (compid, teamid, roundno, groupno, played, won, lost, drawn, for_, against, "
                      "points) values (100, ?, ?, -1, ?, ?, ?, 0, ?, ?, ?)";
    // Ladder rows are running totals. Adding this one to the round 2 row would give 3 played and
    // 160 scored instead of 2 and 110.
    exec(conn, lad, {1, 1, 1, 1, 0, 50, 40, 4});
    exec(conn, lad, {1, 2, 2, 2, 0, 110, 80, 8});   // latest round of team 1
    exec(conn, lad, {2, 2, 2, 0, 2, 80, 110, 0});
    exec(conn, lad, {3, 2, 2, 1, 1, 90, 90, 4});    // team 3 does not count
    exec(conn, "update clubs set champpts = 12 where club_id = 10");
    exec(conn, "update clubs set champpts = 3 where club_id = 11");
    // A singles knockout enters member 1, whose id is Hawks A's: its ladder is no team's.
    exec(conn, "insert into comp (comp_id, name, sport_id, season_id_new, league_id, competitortype, compstyle, "
               "singlesordoubles, includeinchamp) values (101, 'Singles Championship', 1, 5, 1, 2, 2, 'S', 'T')");
    exec(conn, "insert into competitors (compid, competitorid, groupno, competitorno, includeinchamp) "
               "values (101, 1, -1, 1, 'T')");
    // Round 3 is later than team 1's last round, so matching on the id alone would put these
    // figures in place of the Hawks' own.
    exec(conn, "insert into ladders2 (compid, teamid, roundno, groupno, played, won, lost, drawn, for_, against, "
               "points) values (101, 1, 3, -1, 3, 3, 0, 0, 300, 10, 12)");
    auto t = committedRows(conn, "select recno, clubname, played, wins, losses, draws, scorefor, scoreagst, points, clubpts "
                        "from getclubchamppts order by 1");
    ASSERT_EQ(t.size(), 2u);
    EXPECT_EQ(t[0][0].toInt(), 1);
    EXPECT_EQ(t[0][1].toString(), "Hawks");
    EXPECT_EQ(t[0][2].toInt(), 2);
    EXPECT_EQ(t[0][3].toInt(), 2);
    EXPECT_DOUBLE_EQ(t[0][6].toDouble(), 110.0);
    // This column is the club's own champpts, not the ladder points, which would be 8.
    EXPECT_DOUBLE_EQ(t[0][9].toDouble(), 12.0);
    EXPECT_EQ(t[1][1].toString(), "Lions");
    EXPECT_EQ(t[1][4].toInt(), 2);
}

// The argument is the largest distance in rounds at which a second meeting is reported. Teams 1
// and 2 meet in rounds 1, 3 and 6, which gives distances of 2 and 3.
TEST(SchemaProcedures, GetReplayGamesFindsMeetingsWithinTheRounds)
{
    auto db = templateCopy();
    auto &conn = db->connection();
    smallCompetition(conn, 10);
    exec(conn, "insert into grounds (ground_id, name) values (1, 'Park')");
    match(conn, 1, 1, 1, 2, "2025-04-05", "F", 1);
    match(conn, 2, 3, 2, 1, "2025-04-19", "F", 1);   // meets again two rounds later, home and away swapped
    match(conn, 3, 6, 1, 2, "2025-05-10", "F", 1);   // three rounds after that
    match(conn, 4, 1, 3, -1, "2025-04-05", "F");     // bye
    match(conn, 5, 2, 3, -2, "2025-04-12", "F");     // bye again the next round
    auto within2 = committedRows(conn, "select compname, roundno, team1name, team2name, matchdate, matchtime, venuename, matchid, "
                              "compid, team1, team2 from getreplaygames(2) where roundno >= 1 and (team1 > 0 and team2 > 0)");
    // 3 - 1 = 2 is within the limit, 6 - 3 = 3 is not. The later match of the pair is the one
    // returned, with its own home and away sides, so Lions A stands first.
    ASSERT_EQ(within2.size(), 1u);
    EXPECT_EQ(within2[0][7].toInt(), 2);
    EXPECT_EQ(within2[0][2].toString(), "Lions A");
    EXPECT_EQ(within2[0][6].toString(), "Park");
    // A limit of 3 adds the match of round 6.
    EXPECT_EQ(committedRows(conn, "select matchid from getreplaygames(3) where team1 > 0 and team2 > 0").size(), 2u);
    EXPECT_TRUE(committedRows(conn, "select matchid from getreplaygames(0) where team1 > 0 and team2 > 0").empty());
    // Team 3 has byes in rounds 1 and 2, one round apart. They are entered as -1 and -2 but still
    // count as a repeat, and again the later match is returned.
    auto byes = committedRows(conn, "select matchid, team2name from getreplaygames(1) where team1 < 0 or team2 < 0");
    ASSERT_EQ(byes.size(), 1u);
    EXPECT_EQ(byes[0][0].toInt(), 5);
    EXPECT_EQ(byes[0][1].toString(), "Bye");
}

// A team's total is the number of its cards of each kind times the points the competition sets for
// that kind, here 1, 3 and 5.
TEST(SchemaProcedures, GetFairPlayPtsTotalsTheCards)
{
    auto db = templateCopy();
    auto &conn = db->connection();
    smallCompetition(conn, 10);
    exec(conn, "update comp set yellowpts = 1, doubleyellowpts = 3, redpts = 5 where comp_id = 100");
    match(conn, 1, 1, 1, 2, "2025-04-05", "T");
    match(conn, 2, 2, 1, 2, "2025-04-12", "F");  // not played: its cards do not count
    // Cards are counted in numbered gameplayers columns, and STATID tells which. Looking the
    // numbers up keeps the test independent of their place in the seed.
    const int yc = scalar(conn, "select statid from statcodes where sportid = 10 and codetype = -4 and abbrev = 'YC'").toInt();
    const int dy = scalar(conn, "select statid from statcodes where sportid = 10 and codetype = -4 and abbrev = '2YC'").toInt();
    const int rc = scalar(conn, "select statid from statcodes where sportid = 10 and codetype = -4 and abbrev = 'RC'").toInt();
    // The number becomes part of a column name below, so it has to be positive.
    ASSERT_GT(yc, 0);
    // A column name cannot be a query parameter, so the number is put into the text while the
    // values are bound. "update or insert" keeps one row for each match, member and team, however
    // many kinds of card are entered.
    auto card = [&](int m, int p, int t, int col, int n) {
        exec(conn, QString("update or insert into gameplayers (matchid, playerid, teamid, stat%1) values (?, ?, ?, ?) "
                           "matching (matchid, playerid, teamid)").arg(col), {m, p, t, n});
    };
    card(1, 1, 1, yc, 2);
    // A card of a second member of team 1, to show that the total is by team.
    card(1, 4, 1, dy, 1);
    card(1, 2, 2, rc, 1);
    card(2, 2, 2, rc, 1);
    auto t = committedRows(conn, "select teamname, yellows, doubleyellows, reds, totalpts from getfairplaypts(100) "
                        "order by 5, 1");
    ASSERT_EQ(t.size(), 3u);   // every competitor, also one without cards
    EXPECT_EQ(t[0][0].toString(), QString("Hawks B"));
    EXPECT_DOUBLE_EQ(t[0][4].toDouble(), 0.0);
    // Hawks A and Lions A both reach 5 points; the team name as second sort key keeps their order
    // fixed.
    EXPECT_EQ(t[1][0].toString(), QString("Hawks A"));
    EXPECT_EQ(t[1][1].toInt(), 2);
    EXPECT_EQ(t[1][2].toInt(), 1);
    EXPECT_EQ(t[1][3].toInt(), 0);
    EXPECT_DOUBLE_EQ(t[1][4].toDouble(), 2 * 1.0 + 1 * 3.0);
    EXPECT_EQ(t[2][0].toString(), QString("Lions A"));
    EXPECT_EQ(t[2][3].toInt(), 1);  // the red card of the unplayed match does not count
    EXPECT_DOUBLE_EQ(t[2][4].toDouble(), 5.0);
}

// The first five arguments form the key of KBIDWHLOOKUP, AREAID and ID1 to ID4, and the sixth is
// the warehouse id. The test records an id, replaces it, keeps ids with different sub-keys apart,
// and finally removes one.
TEST(SchemaProcedures, UpdateKbidsRecordsAndReplacesWarehouseIds)
{
    auto db = templateCopy();
    auto &conn = db->connection();
    exec(conn, "execute procedure updatekbids(2, 15, null, null, null, 900000000001, 0, 0, 0)");
    // The id does not fit into 32 bits, hence toLongLong here and the LL on the expected value.
    EXPECT_EQ(scalar(conn, "select kbidwhid from kbidwhlookup where areaid = 2 and id1 = 15").toLongLong(),
              900000000001LL);
    exec(conn, "execute procedure updatekbids(2, 15, 0, 0, 0, 900000000002, 0, 0, 0)");
    // The first call passed null sub-keys and the second zeros, yet one row remains: both forms
    // have to mean the same key.
    EXPECT_EQ(count(conn, "select count(*) from kbidwhlookup where areaid = 2 and id1 = 15"), 1);
    EXPECT_EQ(scalar(conn, "select kbidwhid from kbidwhlookup where areaid = 2 and id1 = 15").toLongLong(),
              900000000002LL);
    EXPECT_EQ(scalar(conn, "select id1 from kbidwhlookup where areaid = 2 and kbidwhid = 900000000002").toLongLong(), 15);
    // records of different sub-keys keep their own ids
    exec(conn, "execute procedure updatekbids(16, 7, 1, 3, 0, 555, 0, 0, 0)");
    // Differs from the call before only in ID3, 4 instead of 3, and must get a row of its own.
    exec(conn, "execute procedure updatekbids(16, 7, 1, 4, 0, 556, 0, 0, 0)");
    EXPECT_EQ(count(conn, "select count(*) from kbidwhlookup where areaid = 16 and id1 = 7"), 2);
    // A warehouse id of 0 deletes the entry instead of storing a zero.
    exec(conn, "execute procedure updatekbids(2, 15, 0, 0, 0, 0, 0, 0, 0)");
    EXPECT_EQ(count(conn, "select count(*) from kbidwhlookup where areaid = 2"), 0);
}

// The view gives one row for each day with the date, the number of matches and how many of them
// are unplayed.
TEST(SchemaProcedures, GamesByDayCountsMatchesAndUnplayed)
{
    auto db = templateCopy();
    auto &conn = db->connection();
    smallCompetition(conn, 5);
    match(conn, 1, 1, 1, 2, "2025-04-05", "T");
    match(conn, 2, 1, 3, -1, "2025-04-05", "F");   // a bye is not a match
    match(conn, 3, 2, 2, 1, "2025-04-12", "F");
    match(conn, 4, 2, 3, 2, "2025-04-12", "F");
    match(conn, 5, 2, 1, 3, "2025-04-12", "T");
    // Without this removal 12 April would have three matches.
    exec(conn, "update matches set recstatus = -1 where match_id = 5");
    // select * makes the checks below depend on the view's column order.
    auto days = committedRows(conn, "select * from gamesbyday order by 1");
    ASSERT_EQ(days.size(), 2u);
    EXPECT_EQ(days[0][0].toDate(), QDate(2025, 4, 5));
    EXPECT_EQ(days[0][1].toInt(), 1);
    EXPECT_EQ(days[0][2].toInt(), 0);
    // Matches 3 and 4 remain on this day, and neither has been played.
    EXPECT_EQ(days[1][1].toInt(), 2);
    EXPECT_EQ(days[1][2].toInt(), 2);
}
