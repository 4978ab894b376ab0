// The match picker's select and views, and the bookkeeping after an entry.
#include "PickerFixture.h"

#include <core/ErrorBox.h>
#include <fixtures/KnockoutProgression.h>
#include <results/MatchPickerQuery.h>
#include <results/ResultBookkeeping.h>

#include <functional>

namespace pennant::testing {
namespace {

using namespace results;

TEST(MatchSelectLines, TenLinesByNameModeAndSport)
{
    // The first argument is the name mode, 1 for teams and 2 for players. The second chooses the
    // table from which the players of a side are counted.
    const QStringList teams = BuildMatchSelectLines(1, false);
    ASSERT_EQ(teams.size(), 10);
    EXPECT_TRUE(teams[0].startsWith("Select Case m.Team_1 when 0 then 'Undecided' else t1.Name end Team1Name"));
    EXPECT_TRUE(teams[0].endsWith(",g.VenueName,c.CompetitorType,c.CompStyle,c.HasResults"));
    EXPECT_TRUE(teams[1].contains("from GamePlayers gp where gp.MatchID=m.Match_ID and gp.TeamID=m.Team_1"));
    EXPECT_EQ(teams[2], "from Matches m");
    EXPECT_EQ(teams[3], "join Comp c on c.Comp_ID=m.Comp_ID");
    EXPECT_EQ(teams[4], "Left outer join Teams t1 on m.Team_1=t1.Team_ID");
    EXPECT_EQ(teams[5], "Left outer join Teams t2 on m.Team_2=t2.Team_ID");
    EXPECT_EQ(teams[6], "Left outer join Grounds g on g.Ground_ID=m.Ground_ID");
    EXPECT_EQ(teams[7], "where m.Comp_ID=:CompID and m.Recstatus=1");
    EXPECT_TRUE(teams[8].isEmpty() && teams[9].isEmpty());

    // Cricket counts players from PlayerInnings, held to the first innings so that a player with
    // two innings is not counted twice.
    const QStringList cricket = BuildMatchSelectLines(1, true);
    EXPECT_TRUE(cricket[1].contains("from PlayerInnings gp where gp.Match_ID=m.Match_ID and gp.Team_ID=m.Team_2 and "
                                    "gp.Innings_Num=1"));
    const QStringList players = BuildMatchSelectLines(2, true);
    EXPECT_TRUE(players[0].startsWith("Select Case when Team_1<0 then 'Bye' else Coalesce(t1.First_Name"));
    // In player mode each side is one person, so both counts are the constant 1 even with the
    // cricket flag set.
    EXPECT_EQ(players[1], ",1 as Team1Players,1 as Team2Players,m.*");
    EXPECT_EQ(players[4], "Left outer join Playraw t1 on m.Team_1=t1.Player_ID");
}

// Checks the round, pool and order parts of the select against exact text, spaces included.
TEST(MatchSelectLines, LinesEightAndNineCarryFilterAndOrder)
{
    struct Case
    {
        // The cases fill this struct by position, so adding or moving a field in TMatchFilter
        // shifts the values in the cases below.
        TMatchFilter filter;
        // A rolling competition is ordered by match number within the round, without date and
        // time.
        bool rolling;
        // The second filter value switches from one round to a range: with false the first value
        // gives RoundNo=3, with true the next two give 1 to 9. Pool 0 gives the range 0 to 4,
        // while pool 3 gives just that pool.
        const char *line8, *line9;
    } cases[] = {
        {{3, false, 1, 9, -1, true, 0, 0, 1}, false, "and m.RoundNo=3 and m.GroupNo=-1",
         "order by m.GroupNo,m.RoundNo,m.Match_Date,m.Match_Time,m.Match_Number"},
        {{3, true, 1, 9, -1, true, 0, 0, 1}, true, "and m.RoundNo>=1 and m.RoundNo<=9 and m.GroupNo=-1",
         "order by m.GroupNo,m.RoundNo,m.Match_Number"},
        {{2, false, 1, 5, 0, true, 0, 4, 3}, false, "and m.RoundNo=2 and m.GroupNo>=0 and m.GroupNo<=4",
         "order by m.GroupNo,m.RoundNo,m.Match_Date,m.Match_Time,m.Match_Number"},
        {{2, false, 1, 5, 3, false, 0, 4, 3}, false, "and m.RoundNo=2 and  m.GroupNo=3",
         "order by m.GroupNo,m.RoundNo,m.Match_Date,m.Match_Time,m.Match_Number"},
    };
    for (const Case &c : cases) {
        const QStringList lines = MatchSelectText(BuildMatchSelectLines(1, false), c.filter, c.rolling).split('\n');
        // Empty lines must survive the joining, and no clause may contain a line break, or the
        // indexes below would be off.
        ASSERT_EQ(lines.size(), 10);
        EXPECT_EQ(lines[8], c.line8);
        EXPECT_EQ(lines[9], c.line9);
    }
}

class PickerViews : public PickerTest
{
protected:
    TPickerComp comp(int id)
    {
        db::Transaction tr(conn(), db::TransactionOptions::readOnlyCommitted());
        return ReadPickerComp(tr, id);
    }
    // Goes through the steps in order: read the competition, choose its first view, then compute
    // the state of that view. One read-only transaction covers all three, and nothing is written.
    TPickerViewState view(int id, int mode, int preset = 0)
    {
        db::Transaction tr(conn(), db::TransactionOptions::readOnlyCommitted());
        const TPickerComp c = ReadPickerComp(tr, id);
        return ComputePickerView(tr, c, FirstPickerView(tr, c, mode), mode, preset);
    }
};

// The start moves on only when the last played round is complete. With 9001 and 9002 both played
// it is round 2; with 9001 alone it stays at 1.
TEST_F(PickerViews, StartingRoundFollowsTheLastPlayedRound)
{
    struct Case
    {
        const char *what;
        QList<int> played;
        // In mode 6 the preset wins: round 1 is complete, yet the start is the preset round 1 and
        // not 2.
        int lastRound, mode, preset;
        int start;
    } cases[] = {
        {"nothing played", {}, 0, 0, 0, 1},
        {"round 1 complete", {9001, 9002}, 1, 0, 0, 2},
        {"round 1 not complete", {9001}, 1, 0, 0, 1},
        {"mode 6 starts at the preset round", {9001, 9002}, 1, 6, 1, 1},
    };
    for (const Case &c : cases) {
        // The cases share one database, so the matches played in the case before are reset first.
        exec("update MATCHES set PLAYED='F' where COMP_ID=?", {League});
        for (int id : c.played)
            playMatch(id);
        exec("update COMP set LAST_ROUND_PLAYED=? where COMP_ID=?", {c.lastRound, League});
        const TPickerViewState s = view(League, c.mode, c.preset);
        EXPECT_EQ(s.view, PickerView::Initial) << c.what;
        EXPECT_EQ(s.startRound, c.start) << c.what;
        EXPECT_EQ(s.roundMax, 2) << c.what;
        // A competition without pools reports pool -1, the group number its matches carry.
        EXPECT_EQ(s.pool, -1) << c.what;
        EXPECT_FALSE(s.radioVisible) << c.what;
        EXPECT_TRUE(s.tallCompLabel) << c.what;
    }
}

// Group 1001 holds the finals matches. With one finals round there is nothing to choose, so the
// selector is disabled.
TEST_F(PickerViews, FinalsViewDisablesTheRoundSelectorAtOneRound)
{
    exec("update COMP set FINALS_DRAWN_UP='T' where COMP_ID=?", {League});
    addMatch(9011, League, 1, 1001, 901, 902);
    // The preset round 3 lies beyond the single finals round, and the start must still be 1.
    TPickerViewState s = view(League, 5, 3);
    EXPECT_EQ(s.view, PickerView::Finals);
    EXPECT_EQ(s.pool, 1001);
    EXPECT_EQ(s.roundMax, 1);
    EXPECT_FALSE(s.roundEnabled);
    EXPECT_EQ(s.startRound, 1);

    // A second round enables the selector, and with the first round's match played the start moves
    // on to 2.
    addMatch(9012, League, 2, 1001, 903, 904);
    playMatch(9011);
    s = view(League, 2, 0);
    EXPECT_TRUE(s.roundEnabled);
    EXPECT_EQ(s.startRound, 2);
    EXPECT_EQ(s.radioItems, (QStringList{"Initial Matches", "Finals Matches"}));
    EXPECT_EQ(s.radioValue, 1);
    // Mode 6 keeps the finals view's own start.
    {
        db::Transaction tr(conn(), db::TransactionOptions::readOnlyCommitted());
        // The preset is 1 but the start stays 2, unlike in the initial view, where mode 6 takes
        // the preset. The view is passed in directly, so FirstPickerView has no part in this.
        EXPECT_EQ(ComputePickerView(tr, comp(League), PickerView::Finals, 6, 1).startRound, 2);
    }
    // The initial view of a competition with finals offers both.
    s = view(League, 0);
    EXPECT_TRUE(s.radioVisible);
    EXPECT_EQ(s.radioValue, 0);
}

// Takes a pooled competition through its three phases. Groups 1 and 2 are the first phase, 101 the
// intermediate one and 1001 the finals.
TEST_F(PickerViews, PooledCompetitionViews)
{
    constexpr int Pools = 95;
    addComp(Pools, "Pooled Cup", 1, 3, 1, 3);
    exec("update COMP set NUMGROUPS=2, INTERMEDIATELEVELS=1, LAST_ROUND_PLAYED=0 where COMP_ID=?", {Pools});
    exec("insert into COMPGROUPS (COMPID, GROUPNO, NUMROUNDS, LASTROUNDPLAYED, GROUPNAME) values (?, 1, 3, 0, 'A')",
         {Pools});
    exec("insert into COMPGROUPS (COMPID, GROUPNO, NUMROUNDS, LASTROUNDPLAYED, GROUPNAME) values (?, 2, 3, 0, 'B')",
         {Pools});
    exec("insert into COMPGROUPS (COMPID, GROUPNO, NUMROUNDS, LASTROUNDPLAYED) values (?, 101, 2, 1)", {Pools});
    exec("insert into COMPGROUPS (COMPID, GROUPNO, NUMROUNDS, LASTROUNDPLAYED) values (?, 1001, 1, 0)", {Pools});
    // Teams 951 and 952 go to pool 1, 953 and 954 to pool 2.
    for (int t = 1; t <= 4; ++t)
        addTeam(Pools, 950 + t, t <= 2 ? 1 : 2);
    // One team from each pool also stands in intermediate group 101.
    addTeam(Pools, 951, 101);
    addTeam(Pools, 953, 101);
    // One match for each pool. The first phase counts as complete when both are played, although
    // the groups are set up for three rounds.
    addMatch(9501, Pools, 1, 1, 951, 952);
    addMatch(9502, Pools, 1, 2, 953, 954);

    struct Case
    {
        const char *what;
        QList<int> played;
        const char *finals;
        PickerView view;
        // The first phase opens on pool 0 with the range 0 to 2, the intermediate phase on 100
        // with the range 100 to 101. No group has the number 0 or 100. The finals have the single
        // pool 1001, so the pool selector is hidden.
        int pool, poolMin, poolMax, roundMax, start, radioValue;
        bool poolVisible, positions;
    } cases[] = {
        {"first phase running", {9501}, "F", PickerView::Pool, 0, 0, 2, 3, 1, 0, true, false},
        {"first phase complete", {9501, 9502}, "F", PickerView::Intermediate, 100, 100, 101, 2, 1, 1, true, false},
        {"finals drawn up", {9501, 9502}, "T", PickerView::PoolFinals, 1001, 1001, 1001, 1, 1, 2, false, true},
    };
    for (const Case &c : cases) {
        // Both the played marks and the finals flag are set afresh for each case, so no case
        // depends on the one before.
        exec("update MATCHES set PLAYED='F' where COMP_ID=?", {Pools});
        for (int id : c.played)
            playMatch(id);
        exec("update COMP set FINALS_DRAWN_UP=? where COMP_ID=?", {c.finals, Pools});
        const TPickerViewState s = view(Pools, 0);
        EXPECT_EQ(s.view, c.view) << c.what;
        EXPECT_EQ(s.pool, c.pool) << c.what;
        EXPECT_EQ(s.poolMin, c.poolMin) << c.what;
        EXPECT_EQ(s.poolMax, c.poolMax) << c.what;
        EXPECT_EQ(s.roundMax, c.roundMax) << c.what;
        EXPECT_EQ(s.startRound, c.start) << c.what;
        EXPECT_EQ(s.radioItems, (QStringList{"Initial", "Intermediate", "Finals Matches"})) << c.what;
        EXPECT_EQ(s.radioValue, c.radioValue) << c.what;
        EXPECT_EQ(s.poolVisible, c.poolVisible) << c.what;
        EXPECT_EQ(s.positionColumns, c.positions) << c.what;
    }
    const TPickerComp pc = comp(Pools);
    EXPECT_EQ(ViewOfRadioItem(pc, 0, "Initial"), PickerView::Pool);
    EXPECT_EQ(ViewOfRadioItem(pc, 1, "Intermediate"), PickerView::Intermediate);
    EXPECT_EQ(ViewOfRadioItem(pc, 2, "Finals Matches"), PickerView::PoolFinals);
    // The same caption leads to a different view in a competition without pools, which is why the
    // competition is passed along with the text.
    EXPECT_EQ(ViewOfRadioItem(comp(League), 1, "Finals Matches"), PickerView::Finals);
}

// Player names need three things together: style 2, competitor type 2 and "S". Each later case
// breaks exactly one of them and falls back to mode 1.
TEST_F(PickerViews, NameModeOnlyForSinglesKnockoutsOfPlayers)
{
    struct Case
    {
        int style, competitorType;
        const char *singles;
        int mode;
    } cases[] = {{2, 2, "S", 2}, {2, 2, "D", 1}, {1, 2, "S", 1}, {2, 1, "S", 1}};
    for (const Case &c : cases) {
        TPickerComp pc;
        pc.compStyle = c.style;
        pc.competitorType = c.competitorType;
        pc.singlesOrDoubles = c.singles;
        EXPECT_EQ(PickerNameMode(pc), c.mode);
    }
}

// ---------------------------------------------------------------- bookkeeping

class Bookkeeping : public PickerTest
{
protected:
    // Team 905's bye (match 9006) in round 1, with rounds 1 and 2 played and
    // their ladders stored.
    void addByeOfRoundOneAfterTwoRounds()
    {
        // Builds a bye that is still unprocessed when both ladders are stored. Team 905 therefore
        // has a row in round 2 with no bye counted, which the tests then see change.
        addTeam(League, 905);
        addMatch(9006, League, 1, -1, 905, -1);
        for (int id : {9001, 9002, 9003, 9004})
            playMatch(id);
        // Stored in round order, after the matches of both rounds are played.
        stats.RebuildLadder(League, 1, -1, true);
        stats.RebuildLadder(League, 2, -1, true);
    }
    TBookkeepingResult run(int matchId, int currentPool = -1, bool cancelled = false, bool changed = true,
                           bool byeUndone = false)
    {
        // Competition, round and group are read back from the stored match, so the match must
        // exist before run is called. The caller gives only what the entry itself would know.
        TEntryOutcome o;
        o.compId = scalar("select COMP_ID from MATCHES where MATCH_ID=?", {matchId}).toInt();
        o.currentPool = currentPool;
        o.roundNo = scalar("select ROUNDNO from MATCHES where MATCH_ID=?", {matchId}).toInt();
        o.groupNo = scalar("select GROUPNO from MATCHES where MATCH_ID=?", {matchId}).toInt();
        o.cancelled = cancelled;
        o.resultsChanged = changed;
        o.byeUndone = byeUndone;
        return RunResultBookkeeping(conn(), stats, o);
    }
};

// Enters the two matches of round 1 one after the other, then checks the stored ladder against one
// built directly.
TEST_F(Bookkeeping, CompleteRoundIsRebuiltWithItsLeadersAndLastRound)
{
    playMatch(9001);
    TBookkeepingResult r = run(9001);
    // Half a round gives no ladder, but LAST_ROUND_PLAYED already moves to 1.
    EXPECT_FALSE(r.roundRebuilt);
    EXPECT_EQ(count("select count(*) from LADDERS2 where COMPID=?", {League}), 0);
    EXPECT_EQ(scalar("select LAST_ROUND_PLAYED from COMP where COMP_ID=?", {League}).toInt(), 1);

    playMatch(9002, 3, 7);
    r = run(9002);
    EXPECT_TRUE(r.roundRebuilt);
    EXPECT_EQ(r.rebuiltRound, 1);
    const QStringList viaPicker = ladderRows(League, 1);
    EXPECT_EQ(viaPicker.size(), 4);
    // The rows are kept, deleted and built again by a direct call. Equal rows show that the
    // bookkeeping adds nothing of its own to the ladder.
    exec("delete from LADDERS2");
    stats.RebuildLadder(League, 1, -1, true);
    EXPECT_EQ(ladderRows(League, 1), viaPicker);

    // Cancelled, unchanged or knockout entries keep the ladder as it is.
    exec("delete from LADDERS2");
    // The ladder was emptied just before, so a rebuild that should not happen would leave rows
    // behind and be caught at the end.
    EXPECT_FALSE(run(9002, -1, true).roundRebuilt);
    EXPECT_FALSE(run(9002, -1, false, false).roundRebuilt);
    exec("update COMP set COMPSTYLE=2 where COMP_ID=?", {League});
    EXPECT_FALSE(run(9002).roundRebuilt);
    EXPECT_EQ(count("select count(*) from LADDERS2"), 0);
}

// Taking back the results of round 2 lowers the last round from 2 to 1. Ladder rows of round 2 may
// go only when the entry was made in the main group.
TEST_F(Bookkeeping, LowerLastRoundDeletesLaterLadderRowsOnlyInTheMainGroup)
{
    for (int id : {9001, 9002, 9003, 9004})
        playMatch(id);
    exec("update COMP set LAST_ROUND_PLAYED=2 where COMP_ID=?", {League});
    stats.RebuildLadder(League, 1, -1, false);
    stats.RebuildLadder(League, 2, -1, false);
    exec("update MATCHES set PLAYED='F' where MATCH_ID in (9003, 9004)");

    struct Case
    {
        // The order of the cases matters: pool 1001 must find the four rows of round 2 still
        // there, and -1 then deletes them. The other way round the first check would find none.
        int pool;
        int round2Rows;
    } cases[] = {{1001, 4}, {-1, 0}};
    for (const Case &c : cases) {
        // The run before lowered this to 1, so it is raised again to give the next case something
        // to lower.
        exec("update COMP set LAST_ROUND_PLAYED=2 where COMP_ID=?", {League});
        // Called with unchanged results, which shows that the last round is worked out again even
        // when no ladder rebuild is due.
        const TBookkeepingResult r = run(9003, c.pool, false, false);
        EXPECT_TRUE(r.lastRoundChanged);
        EXPECT_EQ(r.lastRound, 1);
        EXPECT_EQ(ladderRows(League, 2).size(), c.round2Rows) << c.pool;
        EXPECT_EQ(ladderRows(League, 1).size(), 4);
    }
}

TEST_F(Bookkeeping, ByesLeftAloneAreProcessedAndTheRoundRebuiltOnce)
{
    // Round 1 gets a bye; once both real matches are in, the bye is processed
    // with them and the round rebuilt.
    addMatch(9005, League, 1, -1, 905, -1);
    addTeam(League, 905);
    playMatch(9001);
    // The bye waits while match 9002 is still open.
    EXPECT_EQ(run(9001).byesProcessed, 0);
    playMatch(9002);
    const TBookkeepingResult r = run(9002);
    EXPECT_EQ(r.byesProcessed, 1);
    EXPECT_TRUE(r.roundRebuilt);
    EXPECT_EQ(scalar("select PLAYED from MATCHES where MATCH_ID=9005").toString(), "T");
    EXPECT_EQ(scalar("select RESULTDESC1 from MATCHES where MATCH_ID=9005").toString(), "Processed");
    // The four teams that played and the one with the bye.
    EXPECT_EQ(ladderRows(League, 1).size(), 5);

    // A bye just undone is not processed again, and the finals pool never rebuilds.
    exec("update MATCHES set PLAYED='F' where MATCH_ID=9005");
    exec("delete from LADDERS2");
    // Here the last argument says that the bye was just undone. Processing it again would cancel
    // what the user did.
    EXPECT_EQ(run(9002, -1, false, true, true).byesProcessed, 0);
    EXPECT_EQ(run(9002, 1001).byesProcessed, 0);
    EXPECT_EQ(count("select count(*) from LADDERS2"), 0);
}

// Updating the last round and rebuilding the ladder must stand or fall together.
TEST_F(Bookkeeping, AFailedRebuildWritesNothing)
{
    playMatch(9001);
    playMatch(9002);
    exec("create exception E_NO_ROUND 'no round stats'");
    exec("create trigger T_NO_LADDER for LADDERS2 before insert as begin exception E_NO_ROUND; end");
    EXPECT_ANY_THROW((void)run(9002));
    // A single played match is enough to set this to 1, so 0 shows that the update was rolled back
    // with the ladder.
    EXPECT_EQ(scalar("select LAST_ROUND_PLAYED from COMP where COMP_ID=?", {League}).toInt(), 0);
    EXPECT_EQ(count("select count(*) from LADDERS2"), 0);
}

TEST_F(Bookkeeping, UndoingAByeDeletesLadderRowsAfterTheNewLastRound)
{
    addTeam(League, 905);
    // The bye stands in round 2 and has its team in the second place, so this also covers -1 as
    // the first team.
    addMatch(9006, League, 2, -1, -1, 905);
    for (int id : {9001, 9002, 9003, 9004})
        playMatch(id);
    ASSERT_TRUE(ProcessByeMatch(conn(), 9006));
    stats.RebuildLadder(League, 1, -1, false);
    stats.RebuildLadder(League, 2, -1, false);
    // Now the bye is the only thing still played in round 2. Undoing it must bring the last round
    // back to 1, and with that the ladder of round 2 goes.
    exec("update MATCHES set PLAYED='F' where MATCH_ID in (9003, 9004)");
    ASSERT_FALSE(ladderRows(League, 2).isEmpty());

    ASSERT_TRUE(UndoByeMatch(conn(), 9006));
    EXPECT_EQ(scalar("select PLAYED from MATCHES where MATCH_ID=9006").toString(), "F");
    EXPECT_TRUE(ladderRows(League, 2).isEmpty());
    EXPECT_FALSE(ladderRows(League, 1).isEmpty());
    // Both calls tell the user when they are done, and nothing else may be asked or shown.
    QStringList told;
    for (const auto &q : script.asked())
        told << q.text;
    EXPECT_EQ(told, (QStringList{"Bye has been processed", "Bye has been undone"}));
}

// The BYES count in a stored ladder carries earlier rounds with it, so a change in round 1 has to
// reach round 2: 0 before, 1 after processing, 0 after undoing.
TEST_F(Bookkeeping, AByeInAnOldRoundReachesTheLaterStoredRounds)
{
    addByeOfRoundOneAfterTwoRounds();
    const QString byes = "select BYES from LADDERS2 where COMPID=? and ROUNDNO=2 and TEAMID=905";
    ASSERT_EQ(count(byes, {League}), 0);

    ASSERT_TRUE(ProcessByeMatch(conn(), 9006));
    EXPECT_EQ(count(byes, {League}), 1);
    ASSERT_TRUE(UndoByeMatch(conn(), 9006));
    EXPECT_EQ(count(byes, {League}), 0);
    // Round 2 is still played, so undoing rebuilds its rows and does not delete them: four teams
    // and team 905 make five.
    EXPECT_EQ(count("select count(*) from LADDERS2 where COMPID=? and ROUNDNO=2", {League}), 5);
}

// A bye whose stored ladders cannot follow is neither processed nor undone:
// the failure leaves named as the window's box says it, and the match and its
// ladders stay as they were.
TEST_F(Bookkeeping, AByeWhoseLaddersCannotFollowKeepsNothing)
{
    addByeOfRoundOneAfterTwoRounds();
    exec("create exception E_NO_LADDER 'ladder rows refused'");
    // Created inactive, so the trigger refuses rows only while the helper below switches it on.
    // The successful processing between the two refusals needs it off.
    exec("create trigger T_NO_LADDER for LADDERS2 inactive before insert as begin exception E_NO_LADDER; end");
    // Runs one action with ladder writes refused, then checks the name of the failure and that the
    // match, the ladder and the user's messages are untouched.
    const auto refused = [&](const char *where, const std::function<bool()> &act) {
        exec("alter trigger T_NO_LADDER active");
        const QStringList before = rows("select * from MATCHES where MATCH_ID=9006");
        const QStringList ladder = ladderRows(League, 2);
        // Drops earlier messages, so that the check for silence covers this attempt alone.
        script.clear();
        try {
            act();
            // Returning normally is itself a failure here: the error has to reach the caller as a
            // NamedFailure.
            ADD_FAILURE() << where << ": no failure left";
        } catch (const NamedFailure &e) {
            EXPECT_EQ(e.where(), where);
            EXPECT_TRUE(e.message().contains("ladder rows refused")) << e.message().toStdString();
        }
        EXPECT_EQ(rows("select * from MATCHES where MATCH_ID=9006"), before) << where;
        EXPECT_EQ(ladderRows(League, 2), ladder) << where;
        EXPECT_TRUE(script.asked().isEmpty()) << where << ": nothing said done";
        exec("alter trigger T_NO_LADDER inactive");
    };

    refused("processing the bye", [&] { return ProcessByeMatch(conn(), 9006); });
    EXPECT_EQ(scalar("select PLAYED from MATCHES where MATCH_ID=9006").toString(), "F");
    // Processes the bye for real, since the undo tried next needs a processed bye to work on.
    ASSERT_TRUE(ProcessByeMatch(conn(), 9006));
    refused("undoing bye", [&] { return UndoByeMatch(conn(), 9006); });
    // The refused undo leaves the bye processed, just as the refused processing left it unplayed.
    EXPECT_EQ(scalar("select PLAYED from MATCHES where MATCH_ID=9006").toString(), "T");
    // A match that is not there: nothing changes, nothing is said.
    script.clear();
    // For a match number that does not exist both calls return false and do not throw.
    EXPECT_FALSE(ProcessByeMatch(conn(), 9999));
    EXPECT_FALSE(UndoByeMatch(conn(), 9999));
    EXPECT_TRUE(script.asked().isEmpty());
}

} // namespace
} // namespace pennant::testing
