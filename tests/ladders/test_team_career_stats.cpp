// Team season statistics, aggregate career rows, finals qualification and
// member details, and match highlight texts.
#include "StatsFixture.h"

#include "BuildPaths.h"

#include "core/ErrorBox.h"

#include <platform/db/Run.h>
#include <platform/db/DbError.h>

#include <QFile>

#include <functional>

namespace pennant::testing {
namespace {

// ------------------------------------------------------------------ team season

class TeamSeasonStatsTest : public StatsTest
{
protected:
    // Competitor 3 goes into group 1001, the group the tests use for finals, so that a run over
    // the whole competition has one competitor to pass over. Teams 1 and 2 stay ordinary. The two
    // statistics registered here fill STAT1 and STAT2 of the season row.
    void SetUp() override
    {
        addComp(1, 1, 3);
        addTeam(1, 1, -1, "Lions");
        addTeam(1, 2, -1, "Tigers");
        addTeam(1, 3, -1, "Bears");
        exec("update COMPETITORS set GROUPNO=1001 where COMPETITORID=3");
        // Lower case, with a quoted literal whose case matters.
        activeStat(1, 1, 96001, 1, "select count(*) from teams where team_id=:teamid and name='Lions'", false, -8);
        // This count does not look at PLAYED, so it also takes in unplayed matches. That makes
        // STAT2 differ from GAMESPLAYED and shows that the two are worked out separately. The team
        // key stands in it twice, and both places have to be bound.
        activeStat(1, 1, 96002, 2,
                   "select count(*) from matches where comp_id=:compid and (team_1=:teamid or team_2=:teamid)",
                   false, -8);
    }

    // Reads through competition 1 only. An empty map means the team has no row, which is how the
    // tests check that a team was skipped.
    QVariantMap teamRow(int team) { return rowOf("select * from TEAMSEASONSTATS where TEAMID=? and COMPID=1", {team}); }
};

TEST_F(TeamSeasonStatsTest, RowsCountPlayedAndFinalsMatchesAndBindTheSnippetKeys)
{
    // Team 1 plays at home, then away in a finals match, then has a match with PLAYED='F'. So two
    // games are played, one of them a finals game, while the snippet behind STAT2 finds three
    // matches. The date expected is that of the round 2 match, as the unplayed round 3 must not
    // move it.
    addMatch(1, 1, 1, 2, 3, 1);
    addMatch(1, 2, 2, 1, 3, 1, {{"GROUPNO", 1001}}, 1001);
    addMatch(1, 3, 1, 2, 0, 0, {{"PLAYED", "F"}});
    stats.UpdateTeamSeasonStats(1, 1);
    const QVariantMap r = teamRow(1);
    EXPECT_EQ(r["GAMESPLAYED"].toInt(), 2);
    EXPECT_EQ(r["FINALSGAMESPLAYED"].toInt(), 1);
    EXPECT_EQ(r["LASTPLAYEDDATE"].toDate(), QDate(2024, 1, 15));
    // The snippet reaches the database with its key names in lower case. If the whole text were
    // upper-cased to match the keys, 'Lions' would become 'LIONS' and the count would be 0.
    EXPECT_DOUBLE_EQ(r["STAT1"].toDouble(), 1);  // the literal kept its case
    EXPECT_DOUBLE_EQ(r["STAT2"].toDouble(), 3);
}

TEST_F(TeamSeasonStatsTest, ATeamWithoutMatchesGetsZerosAndNoDate)
{
    // A row with 7 games is put in beforehand, so the zeros expected below can only come from an
    // update that replaces it. Without this row the test would not show that old figures are
    // cleared.
    exec("insert into TEAMSEASONSTATS (TEAMID, COMPID, GAMESPLAYED) values (2, 1, 7)");
    stats.UpdateTeamSeasonStats(2, 1);
    const QVariantMap r = teamRow(2);
    EXPECT_EQ(r["GAMESPLAYED"].toInt(), 0);
    EXPECT_EQ(r["FINALSGAMESPLAYED"].toInt(), 0);
    EXPECT_FALSE(r["LASTPLAYEDDATE"].isValid());
    EXPECT_DOUBLE_EQ(r["STAT1"].toDouble(), 0);
}

TEST_F(TeamSeasonStatsTest, ACompetitionSkipsFinalsCompetitorsAndAFailureKeepsTheOldRow)
{
    stats.UpdateCompTeamSeasonStats(1);
    EXPECT_FALSE(teamRow(1).isEmpty());
    EXPECT_FALSE(teamRow(2).isEmpty());
    EXPECT_TRUE(teamRow(3).isEmpty());

    // The 5 marks the old row, since a real recount for team 2 would give 0. The trigger fires
    // before insert, so it strikes when the new row is written, and finding the 5 again proves
    // that any removal of the old row was undone with the failed insert.
    exec("update TEAMSEASONSTATS set GAMESPLAYED=5 where TEAMID=2");
    exec("create exception TEAM_TEST_REFUSED 'refused'");
    exec("create trigger TEAM_TEST_FAIL for TEAMSEASONSTATS active before insert position 5 as begin "
         "if (new.TEAMID = 2) then exception TEAM_TEST_REFUSED; end");
    try {
        stats.UpdateTeamSeasonStats(2, 1);
        // Reached only if nothing was thrown. Without it the test would pass when the failure is
        // swallowed.
        ADD_FAILURE() << "the refused row was not raised";
    } catch (const NamedFailure &e) {
        EXPECT_EQ(e.where(), "updating stats");
        EXPECT_TRUE(e.message().contains("refused")) << e.message().toStdString();
    }
    EXPECT_EQ(teamRow(2)["GAMESPLAYED"].toInt(), 5);
    EXPECT_TRUE(dialogs.asked().isEmpty());  // the window that asked shows the box
}

// A competition's run goes on past a failing team: the others' rows are
// written, the failing one keeps its old row, and one failure names it,
// whether it came first or last.
TEST_F(TeamSeasonStatsTest, AFailingTeamOfACompetitionIsNamedOnceAndTheOthersAreWritten)
{
    // One played match between teams 1 and 2 gives each of them one game, so whichever team is not
    // refused must end with GAMESPLAYED 1.
    addMatch(1, 1, 1, 2, 3, 1);
    exec("create exception TEAM_TEST_REFUSED 'team row refused'");
    // The trigger reads the team to refuse from a session variable, so one trigger serves both
    // cases. While the variable is unset the comparison yields null and no row is refused.
    exec("create trigger TEAM_TEST_FAIL for TEAMSEASONSTATS active before insert position 5 as begin "
         "if (new.TEAMID = rdb$get_context('USER_SESSION', 'REFUSED_TEAM')) then exception TEAM_TEST_REFUSED; end");
    struct Case
    {
        int refused, other;
        const char *name;
    };
    for (const Case &c : {Case{1, 2, "Lions"}, Case{2, 1, "Tigers"}}) {
        SCOPED_TRACE(c.name);
        // Both rows go first, so the other team's row can only come from this run and not from the
        // case before. The refused team then gets its old row with 7 games.
        exec("delete from TEAMSEASONSTATS");
        exec("insert into TEAMSEASONSTATS (TEAMID, COMPID, GAMESPLAYED) values (?, 1, 7)", {c.refused});
        // A USER_SESSION variable belongs to the connection and outlives the transaction that sets
        // it, which is why the trigger still sees it when the statistics are written later. It
        // would not reach a trigger fired from another connection.
        exec(QStringLiteral("execute block as declare n integer; begin "
                            "n = rdb$set_context('USER_SESSION', 'REFUSED_TEAM', %1); end")
                 .arg(c.refused));
        try {
            stats.UpdateCompTeamSeasonStats(1);
            ADD_FAILURE() << "the refused team was not raised";
        } catch (const NamedFailure &e) {
            EXPECT_EQ(e.where(), "updating stats");
            // Each line of the message stands for one failure, so a single line means the refused
            // team is reported once and the other team not at all.
            const QStringList lines = e.message().split('\n');
            ASSERT_EQ(lines.size(), 1) << e.message().toStdString();
            EXPECT_TRUE(lines[0].startsWith(QString(c.name) + ": ")) << lines[0].toStdString();
            EXPECT_TRUE(lines[0].contains("team row refused")) << lines[0].toStdString();
            // The message is meant for a user, so the text of the failed statement must not be in
            // it.
            EXPECT_FALSE(lines[0].contains("insert into", Qt::CaseInsensitive)) << lines[0].toStdString();
        }
        EXPECT_EQ(teamRow(c.refused)["GAMESPLAYED"].toInt(), 7);
        EXPECT_EQ(teamRow(c.other)["GAMESPLAYED"].toInt(), 1);
        EXPECT_TRUE(dialogs.asked().isEmpty());
    }
}

// A team's games are counted as its ladder counts them played (a forfeit
// won or lost, a bye and a washout as the competition's settings say), and
// the shipped basketball "Average Points" divides the points by the games
// that have them: a game entered without statistics is no game of nought.
TEST_F(TeamSeasonStatsTest, GamesAsTheLadderCountsThemAndAveragesOverGamesWithFigures)
{
    // Sport 6 is used here because the shipped "Average Points", statistic 42, belongs to it. The
    // insert below activates that shipped definition for competition 2 by copying its keys, so the
    // test runs the select as it is stored in STATCODES.
    addComp(2, 6, 3);
    addTeam(2, 11, -1, "Hawks A");
    addTeam(2, 12, -1, "Owls");
    member(501, QStringLiteral("First"), QStringLiteral("Player"));
    exec("insert into ACTIVESTATS (COMPID, CODETYPE, UNIQUEID, CODEID) select 2, -8, UNIQUEID, CODEID from STATCODES"
         " where SPORTID=6 and CODETYPE=-8 and STATID=42");
    // The only match with a player line: 65 points. Round 2 was played too but has just a score,
    // so the average has to stay 65 / 1 = 65. Dividing by both played games would give 32.5.
    line(addMatch(2, 1, 11, 12, 65, 50), 501, 11, {{21, 65}});  // statistics entered
    addMatch(2, 2, 12, 11, 40, 61);                              // the score alone
    // Team 11 is at home and loses 0 to 20. In the next match it is the away side with the 20, so
    // there it wins by forfeit. Each of the two falls under its own setting.
    addMatch(2, 3, 11, 12, 0, 20, {{"FORFEIT", "T"}});          // a forfeit lost
    addMatch(2, 4, 12, 11, 0, 20, {{"FORFEIT", "T"}});          // a forfeit won
    addMatch(2, 5, 11, -1, 0, 0, {{"WINNER", QVariant()}});     // a bye
    addMatch(2, 6, 11, 12, 0, 0, {{"WASHOUT", "T"}});           // a washout
    // Rounds 1 and 2 count under all settings, which gives the base of 2. Each 'T' adds one match:
    // in the first case a forfeit won, the bye and the washout make 2 + 3 = 5, and in the last a
    // forfeit lost and the washout make 2 + 2 = 4.
    const struct
    {
        const char *settings;
        int games;
    } cases[] = {
        {"FWINSTOPLAYED='T', FLOSSESTOPLAYED='F', BYES_TO_PLAYED='T', WASHOUTS_TO_PLAYED='T'", 5},
        {"FWINSTOPLAYED='T', FLOSSESTOPLAYED='T', BYES_TO_PLAYED='T', WASHOUTS_TO_PLAYED='T'", 6},
        {"FWINSTOPLAYED='F', FLOSSESTOPLAYED='F', BYES_TO_PLAYED='F', WASHOUTS_TO_PLAYED='F'", 2},
        {"FWINSTOPLAYED='F', FLOSSESTOPLAYED='T', BYES_TO_PLAYED='F', WASHOUTS_TO_PLAYED='T'", 4},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.settings);
        exec(QStringLiteral("update COMP set %1 where COMP_ID=2").arg(QString::fromLatin1(c.settings)));
        stats.UpdateTeamSeasonStats(11, 2);
        const QVariantMap r = rowOf("select * from TEAMSEASONSTATS where TEAMID=11 and COMPID=2", {});
        EXPECT_EQ(r["GAMESPLAYED"].toInt(), c.games);
        // The average is the same in all four cases, because forfeits, byes and washouts bring no
        // points figures and must not enter the divisor even when they count as played.
        EXPECT_DOUBLE_EQ(r["STAT42"].toDouble(), 65);
        // The ladder is rebuilt under the same settings and read at round 6, the last round
        // entered, so its PLAYED covers the same matches as the season row. The two numbers have
        // to change together if either way of counting is altered.
        stats.RebuildLadder(2, 6, -1, false);
        EXPECT_EQ(count("select PLAYED from LADDERS2 where COMPID=2 and ROUNDNO=6 and TEAMID=11"), c.games);
    }
    EXPECT_EQ(dialogs.asked().size(), 0);
}

// The shipped basketball team statistics: a match whose statistics were
// entered per player adds up the team's player lines; a team line that holds
// a figure keeps it; percentages and averages work on those figures. A
// database still holding the first shipped selects gets these.
TEST_F(TeamSeasonStatsTest, ShippedStatisticsAddUpThePlayersLinesWhereTheTeamLineIsEmpty)
{
    addComp(2, 6, 3);
    addTeam(2, 11, -1, "Hawks A");
    addTeam(2, 12, -1, "Owls");
    for (int m : {501, 502, 503})
        member(m, QStringLiteral("First"), QStringLiteral("Player %1").arg(m));
    // All three are activated from the shipped definitions, so a change to the stored selects
    // shows up in the figures checked below.
    for (int id : {21, 3, 42}) // Points, 2 Point %, Average Points
        exec("insert into ACTIVESTATS (COMPID, CODETYPE, UNIQUEID, CODEID) select 2, -8, UNIQUEID, CODEID from STATCODES"
             " where SPORTID=6 and CODETYPE=-8 and STATID=?",
             {id});
    // Round 1 by player: 10 + 12 points, 2 of 4 and 3 of 4 two-pointers; a team line without figures.
    const int first = addMatch(2, 1, 11, 12, 22, 20);
    line(first, 501, 11, {{21, 10}, {1, 4}, {2, 2}});
    line(first, 502, 11, {{21, 12}, {1, 4}, {2, 3}});
    // A line of the opposing team in the same match. Its 20 points and 9 of 9 two-pointers would
    // show at once if the sum were taken by match and not by team.
    line(first, 503, 12, {{21, 20}, {1, 9}, {2, 9}});
    // The team line exists but its statistics are null, so the mere presence of a line must not
    // stop the players' lines from being added up.
    exec("insert into TEAMSTAT (MATCHID, TEAMID, PERIODNO) values (?, 11, 0)", {first});
    // Round 2: the team line holds the points (30), the players' lines only two-pointers.
    const int second = addMatch(2, 2, 12, 11, 25, 30);
    // The choice between team line and player lines is made for each statistic. Points come from
    // the team line, so the player's 7 are left out (22 + 30 = 52, not 59), while the
    // two-pointers, empty on this line, still come from the player: 1 of 2.
    exec("insert into TEAMSTAT (MATCHID, TEAMID, PERIODNO, STAT21) values (?, 11, 0, 30)", {second});
    line(second, 501, 11, {{21, 7}, {1, 2}, {2, 1}});
    // Not played: not counted.
    const int later = addMatch(2, 3, 11, 12, 0, 0, {{"PLAYED", "F"}});
    // The figures of 99 are large enough to spoil all three results if an unplayed match were
    // taken in.
    line(later, 501, 11, {{21, 99}, {1, 99}, {2, 99}});

    // Kept as the reference before the definitions are overwritten. After the script has run, the
    // stored select must be equal to this text.
    const QString points = scalar("select SEASONSTATSQL from STATCODES where SPORTID=6 and CODETYPE=-8 and STATID=21").toString();
    const auto check = [&] {
        stats.UpdateTeamSeasonStats(11, 2);
        const QVariantMap r = rowOf("select * from TEAMSEASONSTATS where TEAMID=11 and COMPID=2", {});
        EXPECT_EQ(r["GAMESPLAYED"].toInt(), 2);
        EXPECT_DOUBLE_EQ(r["STAT21"].toDouble(), 52);            // 10 + 12, then the team line's 30
        // The percentage is taken over the summed figures, 6 of 10, which is 60. Averaging the
        // percentages of single lines (50, 75 and 50) would give about 58.3.
        EXPECT_DOUBLE_EQ(r["STAT3"].toDouble(), 100.0 * 6 / 10); // (2 + 3 + 1) of (4 + 4 + 2)
        EXPECT_DOUBLE_EQ(r["STAT42"].toDouble(), 26);            // 52 over two matches
    };
    check();

    // An older database: the selects first shipped become these, a select someone changed stays.
    QFile script(QStringLiteral(PENNANT_SCHEMA_DIR "/66_team_season_from_player_lines.sql"));
    ASSERT_TRUE(script.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(script.readAll());
    // This earlier select reads the team line alone. For round 1, where that line is empty, it
    // would find no points, which is the case the newer select covers.
    const QString shipped = QStringLiteral("Select Sum(t.Stat21) from TeamStat t join Matches m on m.Match_ID=t.MatchID "
                                           "where t.TeamID=:TEAMID and m.Comp_ID=:COMPID and t.PeriodNo=0 and "
                                           "m.Played='T' and m.Recstatus=1");
    exec("update STATCODES set SEASONSTATSQL=? where SPORTID=6 and CODETYPE=-8 and STATID=21", {shipped});
    // Stands for a select changed by hand. It matches no shipped text, so the script has to leave
    // it as it is.
    exec("update STATCODES set SEASONSTATSQL='select 7 from rdb$database' where SPORTID=6 and CODETYPE=-8 and STATID=3");
    // A plain cut at a semicolon followed by a line feed. Only pieces that begin with UPDATE in
    // capitals are run, so a statement with a comment directly ahead of it, or with Windows line
    // ends in the file, would be passed over.
    const QStringList statements = text.split(QStringLiteral(";\n"));
    int run = 0;
    for (const QString &statement : statements)
        if (statement.trimmed().startsWith(QStringLiteral("UPDATE"))) {
            exec(statement.trimmed());
            ++run;
        }
    // Guards the loop itself: if the cutting or the prefix no longer fits the script, few or no
    // statements run, and the count fails with a clearer reason than the comparisons that follow.
    EXPECT_GT(run, 40);
    EXPECT_EQ(scalar("select SEASONSTATSQL from STATCODES where SPORTID=6 and CODETYPE=-8 and STATID=21").toString(), points);
    EXPECT_EQ(scalar("select SEASONSTATSQL from STATCODES where SPORTID=6 and CODETYPE=-8 and STATID=3").toString(),
              "select 7 from rdb$database");
}

// Inside a caller's action the row counts the matches the action has written
// (its snippets see them too), and nothing of it outlives a rollback; a
// failure is thrown to the caller, with no message of its own.
TEST_F(TeamSeasonStatsTest, InsideAnActionTheRowSeesItsMatchesAndGoesWithItsRollback)
{
    // Outside the action the match belongs to team 1, and the stored row says 9 games, a number no
    // recount would give. Both have to be found again after the rollback.
    const int match = addMatch(1, 1, 1, 2, 3, 1);
    exec("insert into TEAMSEASONSTATS (TEAMID, COMPID, GAMESPLAYED) values (1, 1, 9)");
    {
        db::Transaction tr(conn());
        // Handing the match to team 3 leaves team 1 without any. The change is not committed, so a
        // recount made in another transaction would still find one game, and only the caller's
        // transaction gives 0.
        db::Query q(tr, "update MATCHES set TEAM_1=3 where MATCH_ID=?");
        q.setParams({match});
        q.execute();
        stats.UpdateTeamSeasonStats(tr, 1, 1);
        // Read through the caller's transaction, because the new row is not visible to others
        // before a commit.
        db::Query row(tr, "select GAMESPLAYED, STAT2 from TEAMSEASONSTATS where TEAMID=1 and COMPID=1");
        row.open();
        ASSERT_FALSE(row.eof());
        EXPECT_EQ(row.asInt(0), 0);             // the action's own change counts
        EXPECT_DOUBLE_EQ(row.asDouble(1), 0);  // and so does the snippet
        row.close();
        tr.rollback();
    }
    EXPECT_EQ(teamRow(1)["GAMESPLAYED"].toInt(), 9);
    EXPECT_EQ(count("select TEAM_1 from MATCHES where MATCH_ID=?", {match}), 1);

    exec("create exception TEAM_TEST_REFUSED 'refused'");
    exec("create trigger TEAM_TEST_FAIL for TEAMSEASONSTATS active before insert position 5 as begin "
         "exception TEAM_TEST_REFUSED; end");
    {
        // The transaction is left without commit or rollback after the throw, and the old row is
        // still there afterwards. The form that takes a transaction lets DbError through as it is,
        // while the form without one turns it into a NamedFailure with a place and a message.
        db::Transaction tr(conn());
        EXPECT_THROW(stats.UpdateTeamSeasonStats(tr, 1, 1), db::DbError);
    }
    EXPECT_EQ(teamRow(1)["GAMESPLAYED"].toInt(), 9);
    EXPECT_TRUE(dialogs.asked().isEmpty());
}

// ------------------------------------------------------------------ career

class CareerStatsTest : public StatsTest
{
protected:
    // Level numbers as stored in LEVELNO. Overall is a level of its own, so an overall total is
    // told from a level total by this number and not by its status, which is 'A' for both.
    static constexpr int Overall = 326, Senior = 327, Reserves = 328;

    void SetUp() override
    {
        member(501, "Ann", "Lee");
        // Career statistics of football: only ours.
        exec("update STATCODES set CAREERSTAT='F' where SPORTID=1");
        exec("insert into STATCODES (UNIQUEID, CODETYPE, CODEID, SPORTID, STATID, NAME, DATATYPE, FIELDSIZE,"
             " CAREERSTAT, CAREERSTATSQL) values (97001, -7, 1, 1, 1, 'Goals', 'N', 0, 'T',"
             " 'Select Sum(Stat1) from TempCStats')");
        // The sums the tests rest on: Senior has 5 + 10 = 15 games and 10 + 1 = 11 goals, Reserves
        // 3 games and 4 goals, and all rows together 18 games and 15 goals.
        careerRow("C", Senior, 5, 10);
        careerRow("C", Reserves, 3, 4);
        careerRow("B", Senior, 10, 1);
    }

    void careerRow(const char *status, int level, int games, double goals, int sport = 1)
    {
        exec("insert into CAREERSTATS (PLAYERID, SPORTID, LEVELNO, STATUS, GAMESPLAYED, STAT1, TEAMID, COMPID)"
             " values (501, ?, ?, ?, ?, ?, 1, 1)",
             {sport, level, status, games, goals});
    }

    QVariantMap aggregate(int level, int sport = 1)
    {
        return rowOf("select * from CAREERSTATS where PLAYERID=501 and STATUS='A' and LEVELNO=? and SPORTID=?",
                     {level, sport});
    }

    // Both calls are needed for a full set of rows: the first gives the level rows, the second,
    // with the third argument true, the overall row. A failed ASSERT leaves only this helper, so
    // the calling test goes on.
    void recalculate()
    {
        ASSERT_TRUE(stats.RecalculateAggregateCareerStats(1, 501, false, false, false));
        ASSERT_TRUE(stats.RecalculateAggregateCareerStats(1, 501, true, false, false));
    }
};

TEST_F(CareerStatsTest, TwoLevelsGiveTwoLevelRowsAndOneOverallRow)
{
    careerRow("A", Overall, 1, 1, 7);  // cricket's overall row stays
    careerRow("C", Senior, 50, 50, 7); // and cricket rows are not summed into football
    recalculate();
    recalculate();  // replaced, not added
    // Senior, Reserves and Overall. After two runs a rebuild that added rows would show six.
    EXPECT_EQ(count("select count(*) from CAREERSTATS where STATUS='A' and SPORTID=1"), 3);
    EXPECT_EQ(aggregate(Senior)["GAMESPLAYED"].toInt(), 15);
    EXPECT_DOUBLE_EQ(aggregate(Senior)["STAT1"].toDouble(), 11);
    EXPECT_EQ(aggregate(Reserves)["GAMESPLAYED"].toInt(), 3);
    EXPECT_EQ(aggregate(Overall)["GAMESPLAYED"].toInt(), 18);  // mode 3: every 'B' and 'C' row
    EXPECT_EQ(aggregate(Overall, 7)["GAMESPLAYED"].toInt(), 1);
    // The source rows all name team 1, but a total spans teams and carries -1 in place of one.
    EXPECT_EQ(aggregate(Overall)["TEAMID"].toInt(), -1);
}

TEST_F(CareerStatsTest, AHandEnteredOverallRowMakesTheOverallRowFromModeTwo)
{
    // With a 'B' row at the overall level, the total is 100 + 5 + 3 = 108 games and 40 + 10 + 4 =
    // 54 goals. Adding the Senior 'B' row as well would count its 10 games twice and give 118.
    careerRow("B", Overall, 100, 40);
    recalculate();
    // Mode 2: the overall 'B' rows and every 'C' row (the level 'B' row is in the overall one).
    EXPECT_EQ(aggregate(Overall)["GAMESPLAYED"].toInt(), 108);
    EXPECT_DOUBLE_EQ(aggregate(Overall)["STAT1"].toDouble(), 54);
}

TEST_F(CareerStatsTest, AMemberWithNothingLeftLosesOnlyThisSportsAggregateRows)
{
    // The aggregate rows must exist before their sources are deleted, or the count of 0 below
    // would hold without any work done. The sport 7 row is added afterwards as the one that has to
    // survive.
    recalculate();
    careerRow("A", Overall, 1, 1, 7);
    exec("delete from CAREERSTATS where STATUS in ('B','C')");
    // This single call, made for the overall row, also has to remove the level rows, since the
    // count that follows covers every level of sport 1.
    ASSERT_TRUE(stats.RecalculateAggregateCareerStats(1, 501, true, false, false));
    EXPECT_EQ(count("select count(*) from CAREERSTATS where STATUS='A' and SPORTID=1"), 0);
    EXPECT_EQ(count("select count(*) from CAREERSTATS where STATUS='A' and SPORTID=7"), 1);
}

// A member whose aggregate rows fail keeps his old ones; the other members'
// rows are written, each member on his own or the listed members together,
// and one failure names the member of each failed row.
TEST_F(CareerStatsTest, AFailingMemberIsNamedOnceTheOthersAreWritten)
{
    member(502, "Bo", "Tan");
    exec("insert into CAREERSTATS (PLAYERID, SPORTID, LEVELNO, STATUS, GAMESPLAYED, STAT1, TEAMID, COMPID)"
         " values (502, 1, ?, 'C', 6, 2, 1, 1)",
         {Senior});
    // An old aggregate row with 77 games, a number the sources cannot produce. It is put in before
    // the trigger exists, as the trigger would refuse it.
    careerRow("A", Senior, 77, 0);
    exec("create exception CAREER_TEST_REFUSED 'aggregate refused'");
    exec("create trigger CAREER_TEST_FAIL for CAREERSTATS active before insert position 5 as begin "
         "if (new.PLAYERID = 501 and new.STATUS = 'A') then exception CAREER_TEST_REFUSED; end");
    struct Case
    {
        const char *how;
        std::function<void()> run;
    };
    // Member -1 stands for all members. The second form takes a list and works on its members
    // together, so one member's failure must not take the other's rows with it.
    const Case cases[] = {
        {"every member, each on his own", [&] { (void)stats.RecalculateAggregateCareerStats(1, -1, false, false, false); }},
        {"the listed members together", [&] { (void)stats.RecalculateAggregateCareerStats(1, QList<int>{501, 502}); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.how);
        // Removes what the case before wrote for member 502, so the count of 1 below proves that
        // this case wrote the row itself.
        exec("delete from CAREERSTATS where PLAYERID=502 and STATUS='A'");
        try {
            c.run();
            ADD_FAILURE() << "the refused member was not raised";
        } catch (const NamedFailure &e) {
            EXPECT_EQ(e.where(), "updating career stats");
            const QStringList lines = e.message().split('\n');
            ASSERT_FALSE(lines.isEmpty());
            // Unlike the team test, more than one line is allowed: Ann Lee has rows at several
            // levels and each failed row may give a line. What must not appear is a line for
            // another member.
            for (const QString &line : lines) {
                EXPECT_TRUE(line.startsWith("Ann Lee")) << line.toStdString();
                EXPECT_TRUE(line.contains("aggregate refused")) << line.toStdString();
            }
        }
        EXPECT_EQ(aggregate(Senior)["GAMESPLAYED"].toInt(), 77);
        EXPECT_EQ(count("select count(*) from CAREERSTATS where PLAYERID=502 and STATUS='A' and LEVELNO=?", {Senior}), 1);
        EXPECT_TRUE(dialogs.asked().isEmpty());
    }
}

TEST_F(CareerStatsTest, EveryKnownSportGetsItsOwnInsert)
{
    db::Transaction tr(conn());
    QStringList snippets, types;
    QString sql;
    stats.BuildCareerInsertSQL(tr, 1, snippets, types, sql);
    // Only the end of the statement is compared. It fixes the order of the last column and the
    // parameters, with the statistics following the fixed columns, so that names and values stay
    // paired.
    EXPECT_TRUE(sql.endsWith(",Club_ID,Stat1) values (:CareerID,:PlayerID,:TeamID,:CompID,:SportID,:LevelNo,:Status,"
                             ":GamesPlayed,:FinalsGamesPlayed,:TeamGames,:LastPlayedDate,:LastUpdateDate,:LeagueName,"
                             ":Club_ID,:Stat1)"));
    EXPECT_EQ(types, QStringList{"N"});
    // Ends this transaction before the rows below are written and recalculated outside it.
    tr.rollback();
    // Sport -1 walks every sport with that sport's own statistics: the
    // football statistic is never written into a cricket row.
    careerRow("C", Senior, 2, 2, 7);
    ASSERT_TRUE(stats.RecalculateAggregateCareerStats(-1, 501, true, false, false));
    EXPECT_EQ(aggregate(Overall)["GAMESPLAYED"].toInt(), 18);
    const QVariantMap cricket = aggregate(Overall, 7);
    ASSERT_FALSE(cricket.isEmpty());
    EXPECT_EQ(cricket["GAMESPLAYED"].toInt(), 2);
}

TEST_F(CareerStatsTest, TotalsAreListedUnderTheClubOfTheLastTeamPlayedFor)
{
    // The later date lies with the Senior row, so New Club has to win. The order of the dates
    // decides here, not the order of the rows or the club numbers.
    exec("insert into CLUBS (CLUB_ID, NAME, RECSTATUS) values (61, 'Old Club', 1)");
    exec("insert into CLUBS (CLUB_ID, NAME, RECSTATUS) values (62, 'New Club', 1)");
    exec("update CAREERSTATS set CLUB_ID=61, LASTPLAYEDDATE='2023-08-01' where PLAYERID=501 and LEVELNO=? and STATUS='C'",
         {Reserves});
    exec("update CAREERSTATS set CLUB_ID=62, LASTPLAYEDDATE='2025-04-05' where PLAYERID=501 and LEVELNO=? and STATUS='C'",
         {Senior});
    recalculate();
    // The stored total holds no club, so the name expected below can only be worked out by the
    // query when it is read.
    ASSERT_EQ(aggregate(Overall)["CLUB_ID"].toInt(), -1) << "the stored row is as the rebuild makes it";
    for (const char *members : {"all", "one"}) {
        SCOPED_TRACE(members);
        db::Transaction tr(conn());
        db::DataSet ds(tr);
        QStringList formats, captions;
        // The QByteArray makes this a comparison of text. Comparing the two char pointers directly
        // would compare addresses.
        const int player = QByteArray(members) == "all" ? -1 : 501;
        db::Query q(tr, stats.BuildCareerStatsQuery(tr, 1, player, ds, formats, captions, "A", "1"));
        int rows = 0;
        for (q.open(); !q.eof(); q.next(), ++rows)
            EXPECT_EQ(q.asString(q.fieldIndex("CLUBNAME")), "New Club");
        // With no rows the loop would check nothing and the test would still pass.
        EXPECT_GT(rows, 0);
    }
    // Without a played team's club the totals have none either.
    exec("update CAREERSTATS set CLUB_ID=-1 where PLAYERID=501");
    // A new transaction, begun after the update, so that it sees the cleared clubs.
    db::Transaction tr(conn());
    db::DataSet ds(tr);
    QStringList formats, captions;
    db::Query q(tr, stats.BuildCareerStatsQuery(tr, 1, 501, ds, formats, captions, "A", "1"));
    q.open();
    ASSERT_FALSE(q.eof());
    EXPECT_EQ(q.asString(q.fieldIndex("CLUBNAME")), "No Club");
}

TEST_F(CareerStatsTest, CareerGridTextsFollowStatusAndMember)
{
    db::Transaction tr(conn());
    db::DataSet ds(tr);
    QStringList formats, captions;
    const QString select = stats.BuildCareerStatsQuery(tr, 1, -1, ds, formats, captions, "A", "1");
    EXPECT_EQ(formats, QStringList{"0"});
    // Thirteen fixed columns and the one active statistic, which comes last. The field count of
    // the opened query must agree, because captions and fields are matched by position.
    EXPECT_EQ(captions.size(), 14);
    EXPECT_EQ(captions.last(), "Goals");
    EXPECT_FALSE(select.contains("TeamName"));
    {
        db::Query q(tr, select);
        q.open();
        EXPECT_EQ(q.fieldCount(), 14);
    }
    // The same lists are passed in again with the entries of the first call still in them. The
    // field count can equal the caption count only if the call starts the lists afresh and does
    // not append.
    const QString one = stats.BuildCareerStatsQuery(tr, 1, 501, ds, formats, captions, "C", "0,1");
    db::Query q(tr, one);
    q.open();
    EXPECT_EQ(q.fieldCount(), captions.size());
    EXPECT_FALSE(q.eof());
    // The query comes back as finished text and is opened with nothing bound to it, so the status
    // has to be checked before the text is built. A value with a quote and a bracket must raise
    // invalid_argument and give no query.
    EXPECT_THROW(stats.BuildCareerStatsQuery(tr, 1, 501, ds, formats, captions, "C') or (1=1", "1"),
                 std::invalid_argument);
}

// ------------------------------------------------------------------ finals and member details

class FinalsTest : public StatsTest
{
protected:
    // The player is registered with team 1 in two competitions with different thresholds, 2 and 5,
    // but has matches only in competition 1: two ordinary ones and one in group 1001. The starting
    // values 99 and 'F' show later whether a registration was written at all.
    void SetUp() override
    {
        member(501, "Ann", "Lee");
        addComp(1, 1, 3, "FINALS_QUALS=2");
        addComp(2, 1, 3, "FINALS_QUALS=5");
        addTeam(1, 1);
        addTeam(1, 2);
        addTeam(2, 1);
        addTeam(2, 2);
        const int a = addMatch(1, 1, 1, 2, 1, 0);
        const int b = addMatch(1, 2, 1, 2, 1, 0);
        const int f = addMatch(1, 3, 1, 2, 1, 0, {}, 1001);
        for (int m : {a, b, f})
            line(m, 501, 1);
        exec("insert into REGPLAY (PLAYER_ID, TEAM_ID, COMP_ID, FINALSQUAL, FINALS) values (501, 1, 1, 99, 'F')");
        exec("insert into REGPLAY (PLAYER_ID, TEAM_ID, COMP_ID, FINALSQUAL, FINALS) values (501, 1, 2, 99, 'F')");
    }

    QVariantMap reg(int comp)
    {
        return rowOf("select FINALSQUAL, FINALS from REGPLAY where PLAYER_ID=501 and COMP_ID=?", {comp});
    }
};

TEST_F(FinalsTest, ModesCountAndJudgeEachRegistrationByItsOwnThreshold)
{
    struct Case
    {
        const char *mode;
        int qual1;
        const char *finals1;
        int qual2;
        const char *finals2;
    };
    // Mode F writes only the registration of the competition asked for, so competition 2 keeps 99.
    // T and A write both with the count of 2: that reaches the threshold 2 of competition 1 but
    // not the 5 of competition 2, hence 'T' and 'F'.
    const Case cases[] = {
        {"F", 2, "T", 99, "F"},   // exactly the threshold; the group 1001 match never counts
        {"T", 2, "T", 2, "F"},    // every current registration of the team, its own threshold
        {"A", 2, "T", 2, "F"},
        {"X", 99, "F", 99, "F"},  // an unknown mode writes nothing
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.mode);
        // Puts back the starting values, since otherwise the results of one mode would pass for
        // those of the next, above all for mode X, which must change nothing.
        exec("update REGPLAY set FINALSQUAL=99, FINALS='F'");
        TStatsSettings s;
        s.AllGamesForFinals = c.mode;
        db::Transaction tr(conn());
        db::OwnRun run(tr);
        stats.UpdateFinalsQualification(run.run, s, 501, 1, 1, 1, 2);
        // The checks below read outside this transaction, so the work must be committed first. The
        // commit is made only if the call has left the transaction active.
        if (tr.isActive())
            tr.commit();
        EXPECT_EQ(reg(1)["FINALSQUAL"].toInt(), c.qual1);
        EXPECT_EQ(reg(1)["FINALS"].toString(), c.finals1);
        EXPECT_EQ(reg(2)["FINALSQUAL"].toInt(), c.qual2);
        EXPECT_EQ(reg(2)["FINALS"].toString(), c.finals2);
    }
}

TEST_F(FinalsTest, CricketCountsFirstInningsOfCurrentMatchesOnly)
{
    addComp(3, 7, 3);
    addTeam(3, 11);
    addTeam(3, 12);
    // Of the three innings, one may count: the second innings belongs to the same match and would
    // make it 2, and the other match has RECSTATUS 2 and is not current.
    const int live = addMatch(3, 1, 11, 12, 1, 0);
    const int gone = addMatch(3, 2, 11, 12, 1, 0, {{"RECSTATUS", 2}});
    innings(live, 501, 11, 1, 10);
    innings(live, 501, 11, 2, 10);
    innings(gone, 501, 11, 1, 10);
    db::Transaction tr(conn());
    db::OwnRun run(tr);
    for (const char *mode : {"F", "T", "A"}) {
        SCOPED_TRACE(mode);
        TStatsSettings s;
        s.AllGamesForFinals = mode;
        EXPECT_EQ(stats.CountFinalsQualifyingGames(run.run, s, 501, 11, 3, 7), 1);
    }
}

TEST_F(FinalsTest, LastRecordedGameNeverMovesBackAndCareerGoalsFollowTheDefaultSport)
{
    // The stored date is later than any of the player's matches, so an update that simply took the
    // last match would set it back to 2024.
    exec("insert into PLAYERDETAILS (PLAYER_ID, LAST_RECD_GAME) values (501, '2030-01-01')");
    setIdctrl("COMP_TYPES=326");
    exec("insert into CAREERSTATS (PLAYERID, SPORTID, LEVELNO, STATUS, STAT1, STAT3) values (501, 1, 326, 'A', 7, 4)");
    struct Case
    {
        int sport, goals;
    };
    // The career row holds 7 in STAT1 and 4 in STAT3, and DEFAULT_SPORT decides which of them is
    // stored as goals: 1 takes STAT1, 5 takes STAT3, and 7 takes neither and stores 0.
    for (const Case &c : {Case{1, 7}, Case{5, 4}, Case{7, 0}}) {
        SCOPED_TRACE(c.sport);
        setIdctrl(QStringLiteral("DEFAULT_SPORT=%1").arg(c.sport));
        stats.UpdateMemberCareerDetails(501);
        const QVariantMap d = rowOf("select CAREERGOALS, LAST_RECD_GAME from PLAYERDETAILS where PLAYER_ID=501", {});
        EXPECT_EQ(d["CAREERGOALS"].toInt(), c.goals);
        EXPECT_EQ(d["LAST_RECD_GAME"].toDate(), QDate(2030, 1, 1));
    }
    // With no stored date the latest match sets it. That is the round 3 match in group 1001, which
    // does not count towards finals qualification but does count as a recorded game.
    exec("update PLAYERDETAILS set LAST_RECD_GAME=null");
    stats.UpdateMemberCareerDetails(501);
    EXPECT_EQ(scalar("select LAST_RECD_GAME from PLAYERDETAILS where PLAYER_ID=501").toDate(), QDate(2024, 1, 22));
}

// ------------------------------------------------------------------ highlights

class HighlightsTest : public StatsTest
{
protected:
    void SetUp() override
    {
        member(501, "John", "Doe");
        member(502, "Amy", "Lee");
        member(503, "", "Solo");
        addComp(1, 1, 3);
        addTeam(1, 1);
        addTeam(1, 2);
        match = addMatch(1, 1, 1, 2, 4, 0);
        // Goals are STAT1 plus STAT17, so John has 2 + 1 = 3 and Amy 1. STAT3 ranks the best
        // players: Amy 1, John 2, and the 0 of the third player keeps him off the list.
        line(match, 501, 1, {{1, 2}, {17, 1}, {3, 2}});
        line(match, 502, 1, {{1, 1}, {3, 1}});
        line(match, 503, 1, {{3, 0}});
        // Both teams start with known texts, so a test can tell a text that was left alone from
        // one that was emptied.
        for (int team : {1, 2})
            exec("insert into TEAMSTAT (MATCHID, TEAMID, PERIODNO, HIGHLIGHTS, HIGHLIGHTS2) values (?, ?, 0, 'old', 'old2')",
                 {match, team});
    }
    QString text(const char *column, int team)
    {
        // The column name is set into the text because a query parameter can stand only for a
        // value. The match comes from the member that SetUp fills.
        return scalar(QStringLiteral("select %1 from TEAMSTAT where MATCHID=? and TEAMID=? and PERIODNO=0").arg(column),
                      {match, team})
            .toString();
    }
    int match = 0;
};

TEST_F(HighlightsTest, ScorersWithCountsFromTwoGoalsAndBestPlayersAscending)
{
    EXPECT_EQ(stats.MatchGoalScorersText(match, 1), "J. Doe 3, A. Lee");
    EXPECT_EQ(stats.MatchBestPlayersText(match, 1), "A. Lee, J. Doe");
    // Team 2 has no player lines, and the result is an empty text, not a failure.
    EXPECT_EQ(stats.MatchGoalScorersText(match, 2), "");
    // With 2 goals Solo comes between the two others, which shows the order from most to fewest
    // goals. Without a first name the surname stands alone, with no initial or stray full stop.
    exec("update GAMEPLAYERS set STAT1=2, STAT17=0 where PLAYERID=503");  // no first name
    EXPECT_EQ(stats.MatchGoalScorersText(match, 1), "J. Doe 3, Solo 2, A. Lee");
}

TEST_F(HighlightsTest, FootballAndHockeyStoreTheirTextsAndATeamWithoutKeepsItsOwn)
{
    stats.UpdateMatchHighlights(match, 1);
    // For sport 1 the scorers go into HIGHLIGHTS2 and the best players into HIGHLIGHTS. Sport 18
    // below puts the scorers into HIGHLIGHTS and leaves HIGHLIGHTS2 alone, so the meaning of a
    // column depends on the sport.
    EXPECT_EQ(text("HIGHLIGHTS2", 1), "J. Doe 3, A. Lee");
    EXPECT_EQ(text("HIGHLIGHTS", 1), "A. Lee, J. Doe");
    // Team 2 has no scorers or best players, and its empty texts must not overwrite what is
    // already stored.
    EXPECT_EQ(text("HIGHLIGHTS2", 2), "old2");
    EXPECT_EQ(text("HIGHLIGHTS", 2), "old");

    // Restores the starting texts, so that the next sport's result is not mistaken for the one
    // before.
    exec("update TEAMSTAT set HIGHLIGHTS='old', HIGHLIGHTS2='old2'");
    stats.UpdateMatchHighlights(match, 18);
    EXPECT_EQ(text("HIGHLIGHTS", 1), "J. Doe 3, A. Lee");
    EXPECT_EQ(text("HIGHLIGHTS2", 1), "old2");

    exec("update TEAMSTAT set HIGHLIGHTS='old'");
    stats.UpdateMatchHighlights(match, 5);  // other sports store nothing
    EXPECT_EQ(text("HIGHLIGHTS", 1), "old");
}

} // namespace
} // namespace pennant::testing
