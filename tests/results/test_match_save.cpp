// Saving and undoing a result on a real database: one action each.
#include "MatchFixture.h"
#include "SeasonRows.h"
#include "TestResultWindows.h"

#include <core/EPYCException.h>
#include <platform/db/Statements.h>
#include <results/Lineups.h>
#include <results/MatchSave.h>
#include <results/ResultBookkeeping.h>

using namespace pennant;
using namespace pennant::results;
using pennant::testing::MatchTest;

namespace {

// Builds the column map of a played result. The winner is passed on its own and is not worked out
// from the scores: Win(Team1, 72, 50) stores WINNER=Team1 beside 72 and 50. PLAYED and ALLOCATED
// go in as the text 'T', the form in which the tests read flags back.
QVariantMap Win(int winner, int score1, int score2)
{
    return {{"TEAM_1_SCORE", score1}, {"TEAM_2_SCORE", score2}, {"WINNER", winner}, {"PLAYED", "T"},
            {"ALLOCATED", "T"}};
}

} // namespace

TEST_F(MatchTest, SaveAdvancesTheWinnerAndStoresEverythingThatFollows)
{
    // The callback receives the save's own transaction, so the player row it inserts is kept or
    // lost together with the result.
    const TMatchSaveResult r = SaveMatchResult(conn(), Match, Win(Team1, 72, 50), [&](db::Transaction &tr) {
        db::Query q(tr, "insert into GAMEPLAYERS (MATCHID, PLAYERID, TEAMID, STAT1) values (?, ?, ?, 3)");
        // Member ids are built as team * 100 + member number, so team 801 would have member 80101.
        // SeasonRowsTest::save turns this round with an integer division.
        q.setParams({Match, Team1 * 100 + 1, Team1});
        q.execute();
    });
    // An assertion, not an expectation: without a successful save the queries below would only add
    // misleading failures. The error text is printed because the save reports its failure in the
    // result.
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    EXPECT_EQ(count("select TEAM_1 from MATCHES where MATCH_ID=?", {Final}), Team1);
    // The winner gets 4 points and the loser 0.
    EXPECT_EQ(scalar("select TEAM_1_LADDER_PTS from MATCHES where MATCH_ID=?", {Match}).toDouble(), 4.0);
    EXPECT_EQ(scalar("select TEAM_2_LADDER_PTS from MATCHES where MATCH_ID=?", {Match}).toDouble(), 0.0);
    EXPECT_FALSE(scalar("select RESULTDESC1 from MATCHES where MATCH_ID=?", {Match}).toString().isEmpty());
    EXPECT_EQ(count("select LASTROUNDPLAYED from COMPGROUPS where COMPID=? and GROUPNO=-1", {Comp}), 1);
    // The match decides places 1 and 2, so both sides get a finishing position from one save.
    EXPECT_EQ(count("select TOURNFINPOS from COMPETITORS where COMPID=? and COMPETITORID=?", {Comp, Team1}), 1);
    EXPECT_EQ(count("select TOURNFINPOS from COMPETITORS where COMPID=? and COMPETITORID=?", {Comp, Team2}), 2);
    // Both teams get a statistics row with one game played, hence 2 rows for one match.
    EXPECT_EQ(count("select count(*) from TEAMSEASONSTATS where COMPID=? and GAMESPLAYED=1", {Comp}), 2);
    EXPECT_EQ(count("select count(*) from GAMEPLAYERS where MATCHID=?", {Match}), 1);
}

TEST_F(MatchTest, AFailingLadderStepKeepsTheDatabaseAsItWas)
{
    // The break comes before the snapshot, so whatever it may change itself is already in the
    // state the test compares with.
    breakLadderStep();
    const QStringList before = snapshot();
    // The callback writes a row too, so the final comparison covers the caller's rows as well as
    // the save's own columns.
    const TMatchSaveResult r = SaveMatchResult(conn(), Match, Win(Team1, 72, 50), [&](db::Transaction &tr) {
        db::Query q(tr, "insert into GAMEPLAYERS (MATCHID, PLAYERID, TEAMID) values (?, ?, ?)");
        q.setParams({Match, Team1 * 100 + 1, Team1});
        q.execute();
    });
    EXPECT_FALSE(r.ok);
    // The failure comes back as text in the result, not as an exception: a general opening
    // followed by the message of the step that refused.
    EXPECT_TRUE(r.error.contains("ladder points refused")) << r.error.toStdString();
    EXPECT_TRUE(r.error.startsWith("An error has occurred in")) << r.error.toStdString();
    EXPECT_EQ(snapshot(), before);
}

// A failed save in the caller's action leaves that action to the caller: it
// is still going, and the caller's rollback takes its own work back with the
// save's.
TEST_F(MatchTest, AFailedSaveLeavesTheCallersTransactionToTheCaller)
{
    breakLadderStep();
    const QStringList before = snapshot();
    db::Transaction tr(conn());
    {
        // The guard is never committed, so leaving this block rolls the transaction back.
        db::TransactionGuard action(tr);
        db::exec(tr, "update MATCHES set ATTENDANCE=12 where MATCH_ID=?", {Match});
        // This overload works inside a transaction that the caller already holds. It must undo its
        // own writes on failure but must neither commit nor end that transaction.
        const TMatchSaveResult r = SaveMatchResult(tr, Match, Win(Team1, 72, 50));
        EXPECT_FALSE(r.ok);
        EXPECT_TRUE(tr.isActive());
        // Attendance is read through the same transaction. Still seeing 12 shows that the failed
        // save took back only its own work and not the update made before it.
        EXPECT_EQ(db::scalarInt(tr, "select ATTENDANCE from MATCHES where MATCH_ID=?", {Match}), 12);
    }
    EXPECT_FALSE(tr.isActive());
    EXPECT_EQ(snapshot(), before);
}

// The map's keys become column names, which SQL cannot bind as parameters the way it binds values.
// A key that is not a plain identifier therefore has to make the save return not ok, with the
// database unchanged.
TEST_F(MatchTest, AColumnNameThatIsNoIdentifierIsRefused)
{
    const QStringList before = snapshot();
    const TMatchSaveResult r = SaveMatchResult(conn(), Match, {{"PLAYED='T' --", "T"}});
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(snapshot(), before);
}

TEST_F(MatchTest, UndoEmptiesTheNextSideAndTakesThePlacesBack)
{
    // The rows from here to the votes give the undo something to remove or flag in each dependent
    // table. Without them the zero counts at the end would prove nothing.
    exec("insert into TEAMSTAT (MATCHID, TEAMID, PERIODNO, STAT7) values (?, ?, 0, 10)", {Match, Team1});
    exec("insert into GAMEPLAYERS (MATCHID, PLAYERID, TEAMID) values (?, ?, ?)", {Match, Team1 * 100 + 1, Team1});
    exec("insert into GAMEPLAYERROLES (MATCHID, TEAMID, PLAYERID, UNIQUEID) values (?, ?, ?, 1)",
         {Match, Team1, Team1 * 100 + 1});
    // The flag starts as 'F', so the 'T' checked at the end must have been written in between.
    exec("insert into SEASONSTATS (PLAYERID, TEAMID, COMPID, NEEDSREBUILD) values (?, ?, ?, 'F')",
         {Team1 * 100 + 1, Team1, Comp});
    exec("insert into VOTES (MATCH_ID, PLAYER_ID, VOTES) values (?, ?, 3)", {Match, Team1 * 100 + 1});
    ASSERT_TRUE(SaveMatchResult(conn(), Match, Win(Team1, 72, 50)).ok);
    exec("update COMPETITORS set TOURNFINPOS=5 where COMPETITORID=?", {Third});  // set by another match

    // An empty string means the undo succeeded; a failure text would show up in the comparison.
    EXPECT_EQ(UndoMatchResult(conn(), Match, 1), QString());
    EXPECT_EQ(count("select TEAM_1 from MATCHES where MATCH_ID=?", {Final}), 0);
    // Only the side filled by this match is emptied. The opponent already waiting in the other
    // side stays.
    EXPECT_EQ(count("select TEAM_2 from MATCHES where MATCH_ID=?", {Final}), Third);
    // The save gave places 1 and 2 to the two teams. Once those are cleared, just the 5 set by
    // hand on Third is left, so the count is 1.
    EXPECT_EQ(count("select count(*) from COMPETITORS where COMPID=? and TOURNFINPOS<>0", {Comp}), 1);
    // Joining the columns checks three values at once, and nulls too: in SQL a null operand makes
    // the whole concatenation null, which would not equal this text.
    EXPECT_EQ(scalar("select PLAYED||RESULTDESC1||RESULTDESC2 from MATCHES where MATCH_ID=?", {Match}).toString(),
              "FUnplayedUnplayed");
    EXPECT_TRUE(scalar("select WINNER from MATCHES where MATCH_ID=?", {Match}).isNull());
    EXPECT_TRUE(scalar("select TEAM_1_SCORE from MATCHES where MATCH_ID=?", {Match}).isNull());
    // Each entry carries its key column as well as its table because the names differ: the last
    // one becomes "select count(*) from VOTES where MATCH_ID=?".
    for (const char *table : {"GAMEPLAYERS where MATCHID", "GAMEPLAYERROLES where MATCHID", "TEAMSTAT where MATCHID",
                              "VOTES where MATCH_ID"})
        EXPECT_EQ(count(QString("select count(*) from %1=?").arg(table), {Match}), 0) << table;
    EXPECT_EQ(scalar("select NEEDSREBUILD from SEASONSTATS where PLAYERID=?", {Team1 * 100 + 1}).toString(), "T");
}

TEST_F(MatchTest, UndoNeedsTheDeleteRight)
{
    ASSERT_TRUE(SaveMatchResult(conn(), Match, Win(Team1, 72, 50)).ok);
    const QStringList before = snapshot();
    // The rights are replaced only after the save, so the refusal can come from nothing but the
    // undo. A missing right is thrown as an EPYCException, unlike the failures of a save, which
    // come back in its result.
    UserRights().LoadFromLevelStr(QString(50, QLatin1Char('F')));
    EXPECT_THROW((void)UndoMatchResult(conn(), Match, 1), EPYCException);
    EXPECT_EQ(snapshot(), before);
}

TEST_F(MatchTest, UndoOutsideKnockoutsRemovesLaterLadderRows)
{
    // Style 1 is round robin and 2 is knockout, as the trace texts of SaveThenUndoEqualsNeverSaved
    // show.
    exec("update COMP set COMPSTYLE=1 where COMP_ID=?", {Comp});
    ASSERT_TRUE(SaveMatchResult(conn(), Match, Win(Team1, 72, 50)).ok);
    // The match belongs to round 1. The undo has to remove the ladder row of that round and the
    // one of the round after it.
    for (int round : {1, 2})
        exec("insert into LADDERS2 (COMPID, TEAMID, ROUNDNO, GROUPNO) values (?, ?, ?, -1)", {Comp, Team1, round});
    EXPECT_EQ(UndoMatchResult(conn(), Match, 1), QString());
    EXPECT_EQ(count("select count(*) from LADDERS2 where COMPID=?", {Comp}), 0);
}

TEST_F(MatchTest, QuestionsBeforeTheSave)
{
    // The current day is passed in, so the cases do not depend on the clock.
    const QDate today(2026, 3, 10);
    // One row per situation: what is known about the match, the answers given, and the expected
    // outcome. A future date asks first, and No stops the save. A missing venue or time also asks,
    // but there No proceeds with the match unallocated, while Yes sends the user to choose the
    // value. A null ground and ground 0 both count as missing, and so do a null time and midnight.
    struct Case
    {
        QDate date;
        QVariant ground, time;
        QList<ui::Button> answers;
        SaveQuestionOutcome outcome;
        bool allocated;
        int questions;
    } cases[] = {
        {today, Venue, QTime(14, 0), {}, SaveQuestionOutcome::Proceed, true, 0},
        {today.addDays(1), Venue, QTime(14, 0), {ui::Button::No}, SaveQuestionOutcome::Stop, false, 1},
        {today.addDays(1), Venue, QTime(14, 0), {ui::Button::Yes}, SaveQuestionOutcome::Proceed, true, 1},
        {today, QVariant(), QTime(14, 0), {ui::Button::No}, SaveQuestionOutcome::Proceed, false, 1},
        {today, 0, QTime(14, 0), {ui::Button::Yes}, SaveQuestionOutcome::ChooseVenue, false, 1},
        {today, Venue, QTime(0, 0), {ui::Button::No}, SaveQuestionOutcome::Proceed, false, 1},  // midnight: no time
        {today, Venue, QVariant(), {ui::Button::Yes}, SaveQuestionOutcome::ChooseTime, false, 1},
    };
    for (const Case &c : cases) {
        // Answers and recorded questions build up in the script, so it is emptied for each case.
        // Otherwise the question count would include those of earlier cases.
        script.clear();
        for (ui::Button b : c.answers)
            script.answer(b);
        const TSaveQuestions q = AskSaveQuestions(c.date, c.ground, c.time, today);
        EXPECT_EQ(q.outcome, c.outcome);
        EXPECT_EQ(q.allocated, c.allocated);
        EXPECT_EQ(script.asked().size(), c.questions);
    }
}

TEST_F(MatchTest, WashoutSettingsComeFromTheSettingsRow)
{
    // The update has no where clause because the settings are held in a single row.
    exec("update IDCTRL set WASHOUT_RESULT=2, HOME_TEAM_SCORE='1', AWAY_TEAM_SCORE='1'");
    const TWashoutSettings s = ReadWashoutSettings(conn());
    EXPECT_EQ(s.result, 2);
    EXPECT_EQ(s.homeScore.toString(), "1");
}

TEST_F(MatchTest, PaymentsRunInsideTheSave)
{
    int calls = 0;
    // The handler is not passed to SaveMatchResult, which finds it by itself, so the object has to
    // be created before the save and stay in scope during it.
    TestGamePayments payments([&](db::Transaction &tr, int matchId) {
        ++calls;
        db::Query q(tr, "update MATCHES set ATTENDANCE=99 where MATCH_ID=?");
        q.setParams({matchId});
        q.execute();
    });
    breakLadderStep();
    EXPECT_FALSE(SaveMatchResult(conn(), Match, Win(Team1, 72, 50)).ok);
    // The counter lives in memory and survives a rollback. It proves the payment step ran, while
    // the null attendance below proves that its write was rolled back with the failed save.
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(scalar("select ATTENDANCE from MATCHES where MATCH_ID=?", {Match}).isNull());
}

// Undoing a saved result leaves the ladder side of the database as if the
// match had never been saved: its ladder points, the group's last played
// round, both teams' season statistics and the ladder rows.
TEST_F(MatchTest, SaveThenUndoEqualsNeverSaved)
{
    // Both styles run on the same database, so the second pass starts from what the first undo
    // left behind.
    for (const int style : {1, 2}) {
        SCOPED_TRACE(style == 1 ? "round robin" : "knockout");
        exec("update COMP set COMPSTYLE=? where COMP_ID=?", {style, Comp});
        // The season statistics as they stand without the match.
        {
            // The team rows are calculated before the baseline is taken. Otherwise rows that the
            // undo recalculates could be missing from the baseline and show up as a difference.
            db::Transaction tr(conn());
            db::TransactionGuard g(tr);
            stats.UpdateTeamSeasonStats(tr, Team1, Comp);
            stats.UpdateTeamSeasonStats(tr, Team2, Comp);
            // Without this commit the guard would roll the new rows back at the end of the block.
            g.commit();
        }
        // Flattens the ladder tables into one list of text rows, so two states compare with a
        // single equality. Each call opens a new transaction and so reads what has been committed
        // by then.
        const auto ladderSide = [this] {
            QStringList rows;
            db::Transaction tr(conn(), db::TransactionOptions::readOnlyCommitted());
            for (const char *sql :
                 {"select MATCH_ID, TEAM_1_LADDER_PTS, TEAM_2_LADDER_PTS from MATCHES order by MATCH_ID",
                  "select * from TEAMSEASONSTATS order by 1,2", "select COMPID, GROUPNO, LASTROUNDPLAYED from COMPGROUPS",
                  "select * from LADDERS2 order by 1,2,3,4"}) {
                db::Query q(tr, sql);
                for (q.open(); !q.eof(); q.next()) {
                    QStringList cells;
                    for (int i = 0; i < q.fieldCount(); ++i)
                        if (q.field(i).name.toUpper() != "LASTUPDATED")
                            cells << q.asString(i);
                    rows << cells.join('|');
                }
            }
            return rows;
        };
        const QStringList neverSaved = ladderSide();
        ASSERT_TRUE(SaveMatchResult(conn(), Match, Win(Team1, 72, 50)).ok);
        ASSERT_NE(ladderSide(), neverSaved);  // the save did change them
        ASSERT_EQ(UndoMatchResult(conn(), Match, 1), QString());
        EXPECT_EQ(ladderSide(), neverSaved);
    }
}

namespace {

// A season of four rounds among the fixture's three sides, with football's
// kicks as a season statistic: every path a result takes (the save with the
// competition's automatic rebuild, the save followed by a rebuild of the
// flagged rows, the undo followed by either) leaves the season, competition
// career and aggregate career rows a full rebuild of the competition writes.
class SeasonRowsTest : public MatchTest
{
protected:
    // These ids belong to the matches added by the constructor; Match itself serves as round 1.
    static constexpr int Round2 = 8003, Round3 = 8004, Round4 = 8005;

    // GoogleTest builds a new fixture object for each test, so this setup runs before every test
    // of the class. It turns the base fixture's competition into a round robin with automatic
    // rebuild.
    SeasonRowsTest()
    {
        exec("update COMP set COMPSTYLE=1, AUTOREBUILD='T', LADDER_ID=2 where COMP_ID=?", {Comp});
        exec("delete from MATCHES where MATCH_ID=?", {Final});
        // With Final deleted, Match must no longer send its winner there or hand out finishing
        // places.
        exec("update MATCHES set WINNERTO=0, TOURNWINNERPOS=0, TOURNLOSERPOS=0 where MATCH_ID=?", {Match});
        const struct
        {
            int id, round, team1, team2;
        } matches[] = {{Round2, 2, Team1, Third}, {Round3, 3, Team2, Third}, {Round4, 4, Team1, Team2}};
        // The round also serves as match number and sets the date, a week apart: round 2 falls on
        // 21 March, round 3 on 28 March and round 4 on 4 April.
        for (const auto &m : matches)
            exec("insert into MATCHES (MATCH_ID, COMP_ID, GROUPNO, ROUNDNO, MATCH_NUMBER, TEAM_1, TEAM_2, MATCH_DATE,"
                 " MATCH_TIME, GROUND_ID, PLAYED, INCLUDE_IN_STATS, RECSTATUS) values (?, ?, -1, ?, ?, ?, ?, ?,"
                 " '14:00', ?, 'F', 'T', 1)",
                 {m.id, Comp, m.round, m.round, m.team1, m.team2, QDate(2026, 3, 7).addDays(7 * m.round), Venue});
        // This runs after the inserts so that the new matches are covered as well.
        exec("update MATCHES set INCLUDE_PLAYER_STATS='T'");
        exec("update COMP set NUM_ROUNDS=4 where COMP_ID=?", {Comp});
        exec("update COMPGROUPS set NUMROUNDS=4 where COMPID=?", {Comp});
        exec("update IDCTRL set DOCAREER='T', COUNTBYES='F', ALLGAMESFORFINALS='F', DEFAULT_SPORT=1");
        // The shipped kicks (and a calculated statistic that reads the team games).
        exec("insert into STATCODES (UNIQUEID, CODETYPE, CODEID, SPORTID, STATID, NAME, SEASONSTATSQL, CALCULATED,"
             " CAREERSTAT) values (97002, -7, 97002, 1, 7, 'Share', 'Select s.Stat1*10+s.TeamGames from SeasonStats s"
             " where s.PlayerID=:PlayerID and s.TeamID=:TeamID and s.CompID=:CompID', 'T', 'F')");
        // This selects from STATCODES, so it has to follow the insert of 97002. That statistic is
        // Stat1*10 + TeamGames, so 3 kicks in 1 team game give 31, and a stale team game count
        // also shows up in it.
        exec("insert into ACTIVESTATS (COMPID, CODETYPE, UNIQUEID, CODEID) select ?, -7, UNIQUEID, CODEID from"
             " STATCODES where UNIQUEID in (169, 97002)",
             {Comp});
    }

    // A result with the lines (member, kicks) of the members who played,
    // flagged as the entry window flags the lines it posts.
    TMatchSaveResult save(int matchId, int winner, const QList<QPair<int, int>> &lines)
    {
        return SaveMatchResult(conn(), matchId, Win(winner, 60, 40), [&](db::Transaction &tr) {
            for (const auto &[player, kicks] : lines) {
                // Integer division recovers the team from the member id: 80201 / 100 is 802.
                const int team = player / 100;
                db::exec(tr, "insert into GAMEPLAYERS (MATCHID, PLAYERID, TEAMID, STAT1, BENCH) values (?, ?, ?, ?, 'F')",
                         {matchId, player, team, kicks});
                // The flag is set in the save's transaction, so a line and its rebuild flag are
                // stored together or not at all.
                MarkPlayerSeasonStatsForRebuild(tr, team, player, Comp, 0);
            }
        });
    }

    // The rows of the competition's members and football's career rows.
    QStringList seasonRows() { return pennant::testing::SeasonAndCareerRows(conn(), Comp, 1); }

    // Names no competition and does not ask for all rows, so it works from the rebuild flags,
    // unlike the full rebuild below.
    bool flaggedRebuild() { return stats.RebuildPlayerStats({.career = true}); }

    // The rows as they stand, then as the competition's full rebuild writes them.
    void expectAFullRebuildsRows(const char *step)
    {
        SCOPED_TRACE(step);
        // The stored rows must be read before the rebuild overwrites them. As the full rebuild
        // stays in the database, each following step starts from its rows, and an error in one
        // step is not carried into the next.
        const QStringList stored = seasonRows();
        ASSERT_TRUE(stats.RebuildPlayerStats({.compId = Comp, .career = true, .rebuildAll = true}));
        EXPECT_EQ(stored, seasonRows());
        // Two empty lists would also be equal, so this check keeps the comparison from passing on
        // nothing. It also means the helper cannot be used where no rows are expected.
        EXPECT_FALSE(stored.isEmpty());
    }
};

} // namespace

TEST_F(SeasonRowsTest, EverySaveAndUndoLeavesTheRowsOfAFullRebuild)
{
    for (const bool automatic : {true, false}) {
        SCOPED_TRACE(automatic ? "automatic rebuild" : "rebuild of the flagged rows");
        exec("update COMP set AUTOREBUILD=? where COMP_ID=?", {automatic ? "T" : "F", Comp});
        const auto after = [&](const char *step) {
            // No rebuild is left owed: the automatic one has ended, and
            // without it none was owed.
            EXPECT_EQ(count("select count(*) from PENDINGSTATREBUILDS"), 0) << step;
            // In automatic mode the save itself has to have produced the rows; a rebuild here
            // would hide it if it had not.
            if (!automatic) {
                EXPECT_TRUE(flaggedRebuild());
            }
            expectAFullRebuildsRows(step);
        };
        // Member 80103 sits round 2 out; 80202 plays only in round 3.
        ASSERT_TRUE(save(Match, Team1, {{80101, 3}, {80102, 1}, {80103, 2}, {80201, 4}}).ok);
        after("round 1");
        ASSERT_TRUE(save(Round2, Team1, {{80101, 2}, {80102, 2}, {80301, 5}}).ok);
        after("round 2");
        // Team games count the team's matches, not the member's: 80103 missed round 2 but still
        // stands at 2.
        EXPECT_EQ(count("select TEAMGAMES from SEASONSTATS where PLAYERID=80103 and COMPID=?", {Comp}), 2);
        ASSERT_TRUE(save(Round3, Team2, {{80201, 1}, {80202, 6}, {80301, 1}}).ok);
        after("round 3");
        ASSERT_TRUE(save(Round4, Team2, {{80101, 1}, {80201, 2}}).ok);
        after("round 4");
        // Round 2 taken back: its members' and their teammates' rows follow.
        ASSERT_EQ(UndoMatchResult(conn(), Round2, 1), QString());
        // After an undo the flagged rows are rebuilt in both modes, since an undo leaves its rows
        // to a later rebuild.
        EXPECT_TRUE(flaggedRebuild());
        expectAFullRebuildsRows("round 2 undone");
        // The team had played rounds 1, 2 and 4. Without round 2 that leaves 2 games, again for a
        // member who did not play in the match taken back.
        EXPECT_EQ(count("select TEAMGAMES from SEASONSTATS where PLAYERID=80103 and COMPID=?", {Comp}), 2);
        // Round 3, the only game of member 80202, taken back.
        ASSERT_EQ(UndoMatchResult(conn(), Round3, 1), QString());
        EXPECT_TRUE(flaggedRebuild());
        expectAFullRebuildsRows("round 3 undone");
        // A member without any game left must lose the rows altogether, not keep them with zeros.
        EXPECT_EQ(count("select count(*) from SEASONSTATS where PLAYERID=80202"), 0);
        EXPECT_EQ(count("select count(*) from CAREERSTATS where PLAYERID=80202"), 0);
        // The season again from the start.
        for (int m : {Match, Round4})
            ASSERT_EQ(UndoMatchResult(conn(), m, 1), QString());
        EXPECT_TRUE(flaggedRebuild());
        // All four results are gone, so the season is empty again and the next pass starts from
        // the same state as the first.
        EXPECT_EQ(count("select count(*) from SEASONSTATS where COMPID=?", {Comp}), 0);
    }
    EXPECT_EQ(script.asked().size(), 0) << (script.asked().isEmpty() ? "" : script.asked().first().text.toStdString());
}

// Undoing a result outside the match picker brings the competition's last
// played round back with the group's, as the picker's bookkeeping does.
TEST_F(SeasonRowsTest, UndoBringsBothLastPlayedRoundsBack)
{
    exec("update COMP set AUTOREBUILD='F' where COMP_ID=?", {Comp});
    // Reads the competition's last played round and then its group's, as text, so that one
    // comparison checks that the two agree.
    const auto lastRounds = [this] {
        return QStringList{scalar("select LAST_ROUND_PLAYED from COMP where COMP_ID=?", {Comp}).toString(),
                           scalar("select LASTROUNDPLAYED from COMPGROUPS where COMPID=? and GROUPNO=-1", {Comp})
                               .toString()};
    };
    for (int m : {Match, Round2, Round3}) {
        // Saved as the full match entry saves: the result counts on the ladder at once.
        db::Transaction tr(conn());
        db::TransactionGuard action(tr);
        ASSERT_TRUE(SaveMatchResult(tr, m, Win(Team2, 50, 60)).ok);
        (void)CountMatchOnLadder(tr, stats, m);
        // A save inside the caller's transaction does not commit, so the result and its ladder
        // count become permanent together here.
        action.commit();
    }
    // The extra parentheses keep the commas of the braced list from being taken as separators of
    // macro arguments.
    EXPECT_EQ(lastRounds(), (QStringList{"3", "3"}));
    ASSERT_EQ(UndoMatchResult(conn(), Round3, 1), QString());
    EXPECT_EQ(lastRounds(), (QStringList{"2", "2"}));
    EXPECT_EQ(count("select count(*) from LADDERS2 where COMPID=? and ROUNDNO>2", {Comp}), 0);
    ASSERT_EQ(UndoMatchResult(conn(), Match, 1), QString());  // a late undo: round 2 stays the last played
    EXPECT_EQ(lastRounds(), (QStringList{"2", "2"}));
    ASSERT_EQ(UndoMatchResult(conn(), Round2, 1), QString());
    // Round 1 was undone before, so taking back round 2 leaves no played match and the value drops
    // from 2 straight to 0.
    EXPECT_EQ(lastRounds(), (QStringList{"0", "0"}));
}
