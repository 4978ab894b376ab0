/*
 * Checks pool competitions in the database: sharing competitors out over pools, swapping and
 * moving them, keeping COMPGROUPS in line with COMP, and promoting from a finished stage. Group
 * numbers carry the meaning throughout: -1 is no pool, 1 and up are the first pools, 101 and up
 * those of level 1, and 1001 is the final group. The tests set up rows, call one operation and
 * read the tables back, because what counts is the stored state, also after a refused or failed
 * call.
 */
#include "CompFixture.h"

#include <competitions/CompGroups.h>
#include <core/EPYCException.h>
#include <fixtures/FixtureQueries.h>
#include <platform/db/DbError.h>
#include <platform/db/RecordChangedError.h>

using namespace pennant;
using namespace pennant::competitions;
using pennant::testing::CompTest;

namespace {

class PoolsTest : public CompTest
{
protected:
    // Competitors 101, 102 and so on start outside the pools, numbered in list order. The draw
    // size is pools x perPool, which may be more or fewer than the number listed.
    void poolComp(int compId, int pools, int perPool, int listed)
    {
        addComp(compId, {{"COMPSTYLE", 3}, {"NUMGROUPS", pools}, {"TEAMSPERGROUP", perPool},
                         {"NUM_TEAMS", pools * perPool}, {"TEAMS_REGISTERED", listed}});
        for (int i = 1; i <= listed; ++i)
            addCompetitor(compId, 100 + i, -1, i);
    }
    QStringList groups(int compId)
    {
        return rows("select COMPETITORID, GROUPNO, GROUPCOMPETITORNO from COMPETITORS where COMPID=? and RECSTATUS=1 "
                    "order by COMPETITORID",
                    {compId});
    }
};

TEST_F(PoolsTest, AssigningPoolsFillsThemInListOrderAndLeavesTheRestWhereTheyWere)
{
    struct Case
    {
        int listed;
        QStringList expected;   // per competitor: pool/number in the pool
    };
    // Three pools of 4 hold 12. Ten competitors fill pools 1 and 2 and leave two for pool 3; of
    // fourteen, the last two find no place and keep -1/-1.
    const QList<Case> cases{
        {10, {"1/1", "1/2", "1/3", "1/4", "2/1", "2/2", "2/3", "2/4", "3/1", "3/2"}},
        {14, {"1/1", "1/2", "1/3", "1/4", "2/1", "2/2", "2/3", "2/4", "3/1", "3/2", "3/3", "3/4", "-1/-1", "-1/-1"}},
    };
    int compId = 10;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.listed);
        ++compId;
        poolComp(compId, 3, 4, c.listed);
        // 10 / 3 rounds up to 4. For fourteen it would round up to 5, yet the plan stays at 4, the
        // size of a pool.
        EXPECT_EQ(PlanPoolAssignment(conn(), compId, 'I', 0).perGroup, 4);
        AssignPoolNumbers(conn(), compId, 'I', 0, 3, 4, 0);
        QStringList got;
        // Cuts off the competitor id and leaves pool/number. Ids rise in list order, so the order
        // by id is also the list order.
        for (const QString &r : groups(compId))
            got << r.section('/', 1);
        EXPECT_EQ(got, c.expected);
        // The competitor numbers run 1..n in list order afterwards.
        EXPECT_EQ(count("select count(distinct COMPETITORNO) from COMPETITORS where COMPID=? and COMPETITORNO "
                        "between 1 and ?",
                        {compId, c.listed}),
                  c.listed);
    }
}

TEST_F(PoolsTest, PlanAsksAboutFewerThanRequiredAndRefusesADrawnFixture)
{
    poolComp(1, 3, 4, 10);
    const TPoolAssignment fewer = PlanPoolAssignment(conn(), 1, 'I', 0);
    EXPECT_EQ(fewer.perGroup, 4);   // 10 / 3 rounded up
    // The shortfall comes back as a question for the caller to ask, not as an exception; a drawn
    // fixture, below, is refused outright.
    EXPECT_TRUE(fewer.question.startsWith("You have only assigned 10 of a possible 12 teams."));
    exec("update COMP set STARTED='T' where COMP_ID=1");
    try {
        PlanPoolAssignment(conn(), 1, 'I', 0);
        FAIL() << "a drawn fixture must refuse";
    } catch (const EPYCException &e) {
        EXPECT_EQ(e.message(),
                  "Competition already has a fixture. You must undo this before re-assigning teams to groups.");
    }
}

TEST_F(PoolsTest, SwapExchangesPoolAndNumbers)
{
    poolComp(1, 2, 2, 0);
    addCompetitor(1, 201, 1, 1, 1);
    addCompetitor(1, 202, 2, 4, 2);
    const QList<TStageCompetitor> list = StageCompetitors(conn(), 1, 'I', 0);
    ASSERT_EQ(list.size(), 2);
    SwapCompetitors(conn(), 1, list[0], list[1]);
    // Pool, competitor number and number in the pool all change hands, so each takes over the
    // other's place completely.
    EXPECT_EQ(rows("select COMPETITORID, GROUPNO, COMPETITORNO, GROUPCOMPETITORNO from COMPETITORS where COMPID=1 "
                   "order by COMPETITORID"),
              (QStringList{"201/2/4/2", "202/1/1/1"}));
}

TEST_F(PoolsTest, SwapThatFailsAfterItsFirstStatementLeavesBothAsTheyWere)
{
    poolComp(1, 2, 2, 0);
    addCompetitor(1, 201, 1, 1, 1);
    addCompetitor(1, 202, 2, 4, 2);
    // 202 left pool 1 earlier: its removed row there makes the second statement fail.
    addCompetitor(1, 202, 1, 9, 9, {}, -1);
    const QList<TStageCompetitor> list = StageCompetitors(conn(), 1, 'I', 0);
    ASSERT_EQ(list.size(), 2);
    // Moving 202 into pool 1 collides with its removed row there. By then the first statement has
    // already run, so the checks below show that its change was undone as well.
    EXPECT_THROW(SwapCompetitors(conn(), 1, list[0], list[1]), db::DbError);
    EXPECT_EQ(rows("select COMPETITORID, GROUPNO, COMPETITORNO, GROUPCOMPETITORNO, RECSTATUS from COMPETITORS where "
                   "COMPID=1 order by COMPETITORID, GROUPNO"),
              (QStringList{"201/1/1/1/1", "202/1/9/9/-1", "202/2/4/2/1"}));
    EXPECT_EQ(count("select count(*) from COMPETITORS where GROUPNO=-99"), 0);
}

TEST_F(PoolsTest, MoveTakesTheNextFreeNumberAndClosesTheGap)
{
    poolComp(1, 2, 3, 0);
    addCompetitor(1, 201, 1, 1, 1);
    addCompetitor(1, 202, 1, 2, 2);
    addCompetitor(1, 203, 1, 3, 3);
    addCompetitor(1, 204, 2, 4, 1);
    // 201 goes behind 204 as number 2 in pool 2, and 202 and 203 move up from 2 and 3 to 1 and 2
    // in pool 1.
    MoveToPool(conn(), 1, 201, 1, 2, 'I', 0);
    EXPECT_EQ(groups(1), (QStringList{"201/2/2", "202/1/1", "203/1/2", "204/2/1"}));
}

TEST_F(PoolsTest, SyncKeepsPoolNamesAndFollowsTheCounts)
{
    poolComp(1, 3, 4, 0);
    // The last argument goes with the competition's COMPSTYLE: 3 for pools here, 1 for the normal
    // season further down.
    SyncCompGroups(conn(), 1, 3);
    EXPECT_EQ(rows("select GROUPNO, STATUS, GROUPNAME from COMPGROUPS where COMPID=1 order by GROUPNO"),
              (QStringList{"1/I/Group 1", "2/I/Group 2", "3/I/Group 3", "1001/F/Final Group"}));
    SetPoolName(conn(), 1, 2, "Blue");
    // Pool 2 gets two rounds with the first one played. The next sync must turn that into started,
    // last round played 1 and 2 rounds, while pools without matches stay at F/0/0.
    addMatch(1, 2, 1, true);
    addMatch(1, 2, 2, false);
    exec("update COMP set NUMGROUPS=4 where COMP_ID=1");
    SyncCompGroups(conn(), 1, 3);
    EXPECT_EQ(rows("select GROUPNO, GROUPNAME, STARTED, LASTROUNDPLAYED, NUMROUNDS from COMPGROUPS where COMPID=1 "
                   "and GROUPNO<100 order by GROUPNO"),
              (QStringList{"1/Group 1/F/0/0", "2/Blue/T/1/2", "3/Group 3/F/0/0", "4/Group 4/F/0/0"}));
    // Pools 3 and 4 lie above the new count and lose their rows. The limit below 100 keeps the
    // final group out of the number compared.
    exec("update COMP set NUMGROUPS=2 where COMP_ID=1");
    SyncCompGroups(conn(), 1, 3);
    EXPECT_EQ(count("select count(*) from COMPGROUPS where COMPID=1 and GROUPNO<100"), 2);
}

// A pool renamed from the name a window read: another user's new name, saved
// meanwhile, is kept and the rename refused.
TEST_F(PoolsTest, APoolRenameKeepsAnotherUsersNameSavedMeanwhile)
{
    poolComp(1, 3, 4, 0);
    SyncCompGroups(conn(), 1, 3);
    const QVariant read = QStringLiteral("Group 2");
    SetPoolName(conn(), 1, 2, "Red");   // another user
    // The last argument is the name the window read. It is "Group 2" while the table now holds
    // "Red", so nothing is written. Without that argument, as in the call above, the name is
    // stored unchecked.
    EXPECT_THROW(SetPoolName(conn(), 1, 2, "Blue", read), db::RecordChangedError);
    EXPECT_EQ(rows("select GROUPNAME from COMPGROUPS where COMPID=1 and GROUPNO=2"), QStringList{"Red"});
    SetPoolName(conn(), 1, 2, "Blue", QStringLiteral("Red"));
    EXPECT_EQ(rows("select GROUPNAME from COMPGROUPS where COMPID=1 and GROUPNO=2"), QStringList{"Blue"});
}

TEST_F(PoolsTest, LevelsDownToNoneDropTheLevelPools)
{
    poolComp(1, 2, 4, 0);
    exec("update COMP set INTERMEDIATELEVELS=1 where COMP_ID=1");
    // Level 1 has two pools, which the sync numbers 101 and 102.
    insertRow("COMPGROUPLEVELS", {{"COMPID", 1}, {"LEVELNO", 1}, {"NUMGROUPS", 2}, {"NUMTEAMS", 2},
                                  {"TEAMSTOPROGRESS", 2}});
    SyncCompGroups(conn(), 1, 3);
    EXPECT_EQ(rows("select GROUPNO, GROUPNAME from COMPGROUPS where COMPID=1 and GROUPNO between 101 and 199 "
                   "order by GROUPNO"),
              (QStringList{"101/Level 1 Pool 1", "102/Level 1 Pool 2"}));
    exec("update COMP set INTERMEDIATELEVELS=0 where COMP_ID=1");
    SyncCompGroups(conn(), 1, 3);
    EXPECT_EQ(count("select count(*) from COMPGROUPS where COMPID=1 and GROUPNO between 101 and 199"), 0);
    // Dropping the level must not touch the first pools or the final group.
    EXPECT_EQ(count("select count(*) from COMPGROUPS where COMPID=1 and GROUPNO in (1, 2, 1001)"), 3);
}

TEST_F(PoolsTest, NormalCompetitionGetsItsSingleGroupOnce)
{
    addComp(1, {{"COMPSTYLE", 1}, {"NUM_ROUNDS", 12}, {"FIXTURE_ID", 3}});
    SyncCompGroups(conn(), 1, 1);
    // The second call must find the rows of the first and add nothing, for the group as well as
    // for its level.
    SyncCompGroups(conn(), 1, 1);
    EXPECT_EQ(rows("select GROUPNO, STATUS, FIXTUREID, NUMROUNDS, GROUPNAME from COMPGROUPS where COMPID=1"),
              (QStringList{"-1/N/3/12/Normal Season"}));
    EXPECT_EQ(count("select count(*) from COMPGROUPLEVELS where COMPID=1 and LEVELNO=1"), 1);
}

TEST_F(PoolsTest, AddPoolRaisesTheDrawAndAddsThePoolRow)
{
    poolComp(1, 2, 5, 0);
    const QString shown = AddPool(conn(), 1);
    EXPECT_EQ(shown, "This competition is now configured for 3 groups of 5 competitors.");
    // The pool size stays at 5, so a third pool raises the draw from 10 to 3 x 5 = 15.
    EXPECT_EQ(rows("select NUMGROUPS, NUM_TEAMS from COMP where COMP_ID=1"), QStringList{"3/15"});
    EXPECT_EQ(count("select count(*) from COMPGROUPS where COMPID=1 and GROUPNO=3 and STATUS='I'"), 1);
}

TEST_F(PoolsTest, PromotionNeedsACompleteStageAndRoom)
{
    poolComp(1, 2, 2, 0);
    exec("update COMP set TEAMSTOPROGRESS=2 where COMP_ID=1");
    addCompetitor(1, 201, 1, 1, 1);
    addCompetitor(1, 202, 1, 2, 2);
    addCompetitor(1, 203, 2, 3, 1);
    addMatch(1, 1, 1, true);
    addMatch(1, 2, 1, false);
    // The match in pool 2 is unplayed, which blocks promotion even for 201, whose own pool is
    // finished.
    EXPECT_THROW(PromoteCompetitors(conn(), 1, 'F', 0, {201}), EPYCException);
    exec("update MATCHES set PLAYED='T' where COMP_ID=1");
    try {
        PromoteCompetitors(conn(), 1, 'F', 0, {201, 202, 203});
        FAIL() << "three for two places";
    } catch (const EPYCException &e) {
        EXPECT_EQ(e.message(), "You have selected 3 row(s) when a maximum of 2 are required.");
    }
    // A row removed from the finals earlier comes back instead of a second one.
    addCompetitor(1, 203, 1001, 7, 7, {}, -1);
    // Both count as promoted: 201 gets a new row with the first free numbers, while 203's removed
    // row is made active again and keeps its 7/7.
    EXPECT_EQ(PromoteCompetitors(conn(), 1, 'F', 0, {201, 203}), 2);
    EXPECT_EQ(rows("select COMPETITORID, COMPETITORNO, GROUPCOMPETITORNO, RECSTATUS from COMPETITORS where "
                   "COMPID=1 and GROUPNO=1001 order by COMPETITORID"),
              (QStringList{"201/1/1/1", "203/7/7/1"}));
}

TEST_F(PoolsTest, StageIsCompleteOnlyWithAPlayedMatchAndNoneUnplayed)
{
    addComp(1);
    struct Case
    {
        QList<std::pair<int, bool>> matches;   // group, played
        int phase;
        bool complete;
    };
    // The phase selects the groups looked at: -1 for group -1, 0 for the first pools, 1 for those
    // from 101 and 10 for the finals. The unplayed match in 101 therefore leaves phase 0 complete
    // and phase 1 not. A phase without matches is not complete, as the first and last cases show.
    const QList<Case> cases{
        {{}, -1, false},
        {{{-1, true}}, -1, true},
        {{{-1, true}, {-1, false}}, -1, false},
        {{{1, true}, {2, true}, {101, false}}, 0, true},
        {{{1, true}, {2, true}, {101, false}}, 1, false},
        {{{1001, true}}, 10, true},
        {{{1, false}}, 10, false},
    };
    for (const Case &c : cases) {
        // The cases share one competition, so matches left from the case before would change the
        // answer.
        exec("delete from MATCHES");
        for (auto [g, played] : c.matches)
            addMatch(1, g, 1, played);
        EXPECT_EQ(fixtures::IsStageComplete(conn(), 1, c.phase), c.complete) << c.phase << " " << c.matches.size();
    }
    // Deleted matches count too.
    exec("delete from MATCHES");
    addMatch(1, -1, 1, true);
    // The final -1 marks the match as deleted. It is unplayed, so the stage stays incomplete
    // although its other match was played.
    addMatch(1, -1, 2, false, -1);
    EXPECT_FALSE(fixtures::IsStageComplete(conn(), 1, -1));
}

} // namespace
