// The rebuild of ladders flagged stale: pooled competitions rebuilt once per
// pool, pools without the round only marked, a normal competition with its
// round leaders, the steps reported, and a failure that keeps the flags.

#include "LadderFixture.h"

#include <platform/db/DbError.h>

namespace pennant::testing {
namespace {

// Keeps the reported steps in two parallel lists: entry i of percents and entry i of texts come
// from the same call.
class RecordingProgress : public TFlaggedRebuildProgress
{
public:
    void ReportStep(int percent, const QString &text) override
    {
        percents << percent;
        texts << text;
    }
    void ProcessEvents() override { ++events; }
    QList<int> percents;
    QStringList texts;
    int events = 0;
};

class FlaggedTest : public LadderTest
{
protected:
    // Competition 1: three pools of two teams, two rounds each (pool 3 has
    // NumRounds Pool3Rounds).
    void pooled(int pool3Rounds = 2)
    {
        // The teams are numbered pool x 10 + 1 and + 2, so pool 2 has 21 and 22 and no team is in
        // two pools. Only the NUMROUNDS of pool 3 varies; its round 2 match is added either way.
        addComp(1, 10, 3, "COMPSTYLE=3, NUMGROUPS=3, NUM_ROUNDS=2, NAME='Pooled'");
        for (int pool = 1; pool <= 3; ++pool) {
            exec("insert into COMPGROUPS (COMPID, GROUPNO, GROUPNAME, NUMROUNDS) values (1, ?, ?, ?)",
                 {pool, QStringLiteral("Pool %1").arg(pool), pool == 3 ? pool3Rounds : 2});
            const int a = pool * 10 + 1, b = pool * 10 + 2;
            addTeam(1, a, pool);
            addTeam(1, b, pool);
            addMatch(1, 1, a, b, 2, pool, {}, pool);
            addMatch(1, 2, b, a, pool, 1, {}, pool);
        }
        // Set back to 0 once the matches are in, so that a 2 found after a rebuild must have been
        // written by that rebuild.
        exec("update COMP set LAST_ROUND_PLAYED=0 where COMP_ID=1");
        exec("update COMPGROUPS set LASTROUNDPLAYED=0 where COMPID=1");
    }

    // Adds a ladder waiting for its rebuild: REBUILT is 'F' until a pass has dealt with it, then
    // 'T'.
    void flag(int logId, int comp, int round, int group)
    {
        exec("insert into LADDERSTATUS (LOG_ID, COMP_ID, ROUNDNO, GROUPNO, REBUILT) values (?, ?, ?, ?, 'F')",
             {logId, comp, round, group});
    }

    // Sorted by LOG_ID first, so the answers come in the order of the log numbers given to flag().
    QStringList flags()
    {
        db::Transaction tr(conn(), db::TransactionOptions::readOnlyCommitted());
        db::Query q(tr, "select REBUILT from LADDERSTATUS order by LOG_ID, COMP_ID, GROUPNO, ROUNDNO");
        QStringList out;
        for (q.open(); !q.eof(); q.next())
            out << q.asString(0).trimmed();
        return out;
    }

    // Counts the LADDERS2 rows written from now on.
    void countInserts()
    {
        // A sequence is not rolled back with a transaction, so it counts each insert made,
        // including rows that are later deleted or undone.
        exec("create sequence TEST_LADDER_INSERTS");
        // The set_context call is only there to give gen_id a statement to run in; the step of 1
        // does the counting.
        exec("create trigger TEST_LADDERS2_COUNT for LADDERS2 after insert as begin "
             "  rdb$set_context('USER_SESSION', 'x', gen_id(TEST_LADDER_INSERTS, 1)); end");
    }
    // A step of 0 reads the sequence without moving it.
    int inserts() { return scalar("select gen_id(TEST_LADDER_INSERTS, 0) from rdb$database").toInt(); }
};

TEST_F(FlaggedTest, APooledCompetitionIsRebuiltOncePerPoolLikeADirectRebuild)
{
    pooled();
    flag(1, 1, 2, 1);
    flag(2, 1, 2, 2);
    flag(3, 1, 2, 3);
    // Must come before the rebuild, as earlier inserts are not counted.
    countInserts();
    RecordingProgress progress;
    stats.RebuildFlaggedLadders(true, &progress);

    EXPECT_EQ(flags(), QStringList({"T", "T", "T"}));
    // Rebuilding all three pools for each of the three flags would give 18.
    EXPECT_EQ(inserts(), 6);  // three pools of two teams, each once
    // One step per flagged row, rounded: 1 of 3 is 33 and 2 of 3 is 67.
    EXPECT_EQ(progress.percents, QList<int>({33, 67, 100}));
    EXPECT_EQ(progress.texts.last(), "  100%  3 of 3 Pooled Round 2");
    EXPECT_EQ(progress.texts.first(), "  33%  1 of 3 Pooled Round 2");
    EXPECT_GE(progress.events, 3);

    // The rows are kept aside before the direct rebuilds below write the same ladders again. Pool
    // n is at index n - 1.
    std::vector<std::vector<std::string>> flagged;
    for (int pool = 1; pool <= 3; ++pool) {
        flagged.push_back(roundRows(1, 2, pool));
        EXPECT_EQ(flagged.back().size(), 2u) << pool;
    }
    for (int pool = 1; pool <= 3; ++pool)
        stats.RebuildLadder(1, 2, pool, false);
    for (int pool = 1; pool <= 3; ++pool)
        EXPECT_EQ(roundRows(1, 2, pool), flagged[pool - 1]) << pool;

    // The last played rounds follow the matches.
    EXPECT_EQ(scalar("select LAST_ROUND_PLAYED from COMP where COMP_ID=1").toInt(), 2);
    // The minimum shows that no pool was left behind at 0.
    EXPECT_EQ(scalar("select min(LASTROUNDPLAYED) from COMPGROUPS where COMPID=1").toInt(), 2);
}

TEST_F(FlaggedTest, APoolWithFewerRoundsIsOnlyMarked)
{
    // Pool 3 has one round while its competition has two, so a flag for round 2 asks for a ladder
    // the pool cannot have. The flag still has to be cleared, or it would be taken up again in
    // each pass.
    pooled(1);
    flag(1, 1, 2, 3);
    stats.RebuildFlaggedLadders(true);
    EXPECT_EQ(flags(), QStringList({"T"}));
    EXPECT_EQ(roundRows(1, 2, 3).size(), 0u);
    EXPECT_EQ(roundRows(1, 2, 1).size(), 2u);  // the row stands for every pool of the phase
}

TEST_F(FlaggedTest, ANormalCompetitionGetsItsLadderAndRoundLeaders)
{
    // Three rounds are planned but only round 1 has a match, so the last played round must come
    // out as 1 and not 3.
    addComp(2, 10, 3, "NUM_ROUNDS=3");
    exec("insert into COMPGROUPS (COMPID, GROUPNO, GROUPNAME, NUMROUNDS) values (2, -1, 'Normal Season', 3)");
    exec("insert into ACTIVESTATS (COMPID, CODETYPE, UNIQUEID, DISPLAYORDER, DISPLAYNO) values (2, -6, 4, 1, 1)");
    addTeam(2, 1);
    addTeam(2, 2);
    const int m = addMatch(2, 1, 1, 2, 3, 1);
    exec("insert into GAMEPLAYERS (MATCHID, PLAYERID, TEAMID, STAT1) values (?, 7, 1, 3)", {m});
    flag(1, 2, 1, -1);
    stats.RebuildFlaggedLadders(true);
    EXPECT_EQ(flags(), QStringList({"T"}));
    EXPECT_EQ(roundRows(2, 1).size(), 2u);
    EXPECT_EQ(scalar("select count(*) from ROUNDSTATS where COMPID=2 and ROUNDNO=1 and PLAYERID=7").toInt(), 1);
    EXPECT_EQ(scalar("select LAST_ROUND_PLAYED from COMP where COMP_ID=2").toInt(), 1);
}

TEST_F(FlaggedTest, AFailureInPoolTwoKeepsTheFlagsAndStillRefreshesLastPlayedRounds)
{
    pooled();
    flag(1, 1, 2, 1);
    flag(2, 1, 2, 2);
    // The exception has to exist before the trigger that names it.
    exec("create exception TEST_POOL_TWO 'pool two refused'");
    // Refuses only the rows of pool 2, so pool 1 can be written before the pass fails.
    exec("create trigger TEST_LADDERS2_POOL2 for LADDERS2 before insert as begin "
         "  if (new.GROUPNO = 2) then exception TEST_POOL_TWO; end");
    RecordingProgress progress;
    EXPECT_THROW(stats.RebuildFlaggedLadders(true, &progress), db::DbError);
    EXPECT_EQ(flags(), QStringList({"F", "F"}));
    EXPECT_EQ(roundRows(1, 2, 1).size(), 0u);  // the pass is one action: pool 1 is not kept either
    // Steps are not reported ahead of the work, so a pass that fails reports none, not even for
    // pool 1.
    EXPECT_TRUE(progress.percents.isEmpty());
    // pooled() left these at 0. They reach 2 even though the ladders were undone, so the refresh
    // does not depend on the rebuild succeeding.
    EXPECT_EQ(scalar("select LAST_ROUND_PLAYED from COMP where COMP_ID=1").toInt(), 2);
    EXPECT_EQ(scalar("select min(LASTROUNDPLAYED) from COMPGROUPS where COMPID=1").toInt(), 2);
}

} // namespace
} // namespace pennant::testing
