/*
 * Checks adding and removing competitors straight against the database, with no window involved.
 * The tests set up rows, call one function and read the tables back, because the TEAMS_REGISTERED
 * counter on COMP has to move together with the rows in COMPETITORS. A removed team keeps its row,
 * marked by RECSTATUS, and adding the team again revives that row. Refusals arrive as
 * EPYCException and their messages are compared word for word.
 */
#include "CompFixture.h"

#include <competitions/Competitors.h>
#include <core/EPYCException.h>

using namespace pennant;
using namespace pennant::competitions;
using pennant::testing::CompTest;

namespace {

class CompetitorsTest : public CompTest
{
protected:
    // Reads the stored counter and does not count rows, so a test notices when the two drift
    // apart.
    int registered(int compId) { return count("select TEAMS_REGISTERED from COMP where COMP_ID=?", {compId}); }
};

TEST_F(CompetitorsTest, AddCountsTheCompetitorOnce)
{
    addComp(1, {{"NUM_TEAMS", 8}, {"TEAMS_REGISTERED", 0}});
    addTeamRow(201);
    EXPECT_EQ(AddCompetitor(conn(), 1, 201, 1), TAddResult::Added);
    // The team is listed already, so a different last argument changes nothing: no second row, and
    // the counter stays at 1.
    EXPECT_EQ(AddCompetitor(conn(), 1, 201, 2), TAddResult::AlreadyListed);
    EXPECT_EQ(rows("select GROUPNO, COMPETITORNO, GROUPCOMPETITORNO from COMPETITORS where COMPID=1"),
              QStringList{"-1/1/-1"});
    EXPECT_EQ(registered(1), 1);
}

TEST_F(CompetitorsTest, ARemovedTeamAddedAgainIsOneRowAgainInItsStageOnly)
{
    addComp(1, {{"COMPSTYLE", 3}, {"NUM_TEAMS", 8}, {"TEAMS_REGISTERED", 1}});
    addCompetitor(1, 201, -1, 1);
    addCompetitor(1, 201, 1001, 1, 1, {}, -1);   // removed from the finals earlier
    insertRow("REGPLAY", {{"REGPLAY_ID", 1}, {"PLAYER_ID", 9}, {"TEAM_ID", 201}, {"COMP_ID", 1}, {"RECSTATUS", 1}});
    RemoveCompetitor(conn(), 1, 201, -1, 'I');
    EXPECT_EQ(registered(1), 0);
    EXPECT_EQ(AddCompetitor(conn(), 1, 201, 0, 'I'), TAddResult::Revived);
    // Two rows, not three: stage 'I' revived the row of group -1, and the finals row in group 1001
    // kept its -1.
    EXPECT_EQ(rows("select GROUPNO, RECSTATUS from COMPETITORS where COMPID=1 and COMPETITORID=201 order by GROUPNO"),
              (QStringList{"-1/1", "1001/-1"}));
    EXPECT_EQ(registered(1), 1);
}

TEST_F(CompetitorsTest, RemovalRefusedOnceDrawn)
{
    struct Case
    {
        QChar stage;
        int group;
        QString message;
    };
    // Both stages are marked as drawn, so one competition serves both cases.
    addComp(1, {{"COMPSTYLE", 3}, {"STARTED", "T"}, {"FINALS_DRAWN_UP", "T"}, {"TEAMS_REGISTERED", 1}});
    addCompetitor(1, 201, 1, 1, 1);
    addCompetitor(1, 201, 1001, 1, 1);
    addMatch(1, 1001, 1, false);
    const QList<Case> cases{
        {'I', 1, "This competition has a fixture drawn up, you cannot delete a team. Use the regrade procedure to "
                 "remove the team."},
        {'F', 1001, "This competition has a fixture drawn up, you cannot delete a team."},
    };
    for (const Case &c : cases) {
        try {
            RemoveCompetitor(conn(), 1, 201, c.group, c.stage);
            // Reached only when nothing was thrown. ADD_FAILURE does not end the test, so the
            // other stage is still tried.
            ADD_FAILURE() << "stage " << c.stage.toLatin1() << " must refuse";
        } catch (const EPYCException &e) {
            EXPECT_EQ(e.message(), c.message);
        }
    }
    EXPECT_EQ(count("select count(*) from COMPETITORS where COMPID=1 and RECSTATUS=1"), 2);
    EXPECT_EQ(registered(1), 1);
}

TEST_F(CompetitorsTest, AddRefusalsByStage)
{
    struct Case
    {
        QVariantMap comp;
        QChar stage;
        bool knockoutTab;
        QString message;   // empty: allowed
    };
    // The last flag changes the wording for a drawn competition and brings in the limit on teams:
    // 4 registered of 4 is refused, 3 of 4 passes.
    const QList<Case> cases{
        {{{"STARTED", "F"}}, 'N', false, {}},
        {{{"STARTED", "T"}},
         'N',
         false,
         "The fixture has already been drawn up. You may not add competitors to the competition at this stage."},
        {{{"FINALS_DRAWN_UP", "T"}},
         'F',
         false,
         "The finals fixture has already been drawn. You may not add competitors to the competition at this stage."},
        {{{"COMPSTYLE", 2}, {"STARTED", "T"}},
         'N',
         true,
         "This competition is already fixtured, you must undo the fixture before more competitors can be added."},
        {{{"COMPSTYLE", 2}, {"NUM_TEAMS", 4}, {"TEAMS_REGISTERED", 4}},
         'N',
         true,
         "The competition already has the required number of teams."},
        {{{"COMPSTYLE", 2}, {"NUM_TEAMS", 4}, {"TEAMS_REGISTERED", 3}}, 'N', true, {}},
    };
    int id = 0;
    for (const Case &c : cases) {
        addComp(++id, c.comp);
        try {
            CheckCanAddCompetitors(conn(), id, c.stage, c.knockoutTab);
            // Catches a missing refusal; an unexpected one fails in the handler, where its text is
            // compared with the empty message.
            EXPECT_TRUE(c.message.isEmpty()) << id;
        } catch (const EPYCException &e) {
            EXPECT_EQ(e.message(), c.message) << id;
        }
    }
}

TEST_F(CompetitorsTest, RegistrationMovesRunInTheAddAndRemove)
{
    addComp(1, {{"NUM_TEAMS", 8}});
    addComp(2, {{"NUM_TEAMS", 8}});
    addTeamRow(201);
    QStringList calls;
    TRegistrationMoves moves;
    // Answers that the team is registered in competition 2, so the add has to copy its players
    // from 2 to 1.
    moves.findTeamCompetition = [&](db::Transaction &, int team) {
        calls << QStringLiteral("find %1").arg(team);
        return 2;
    };
    moves.copyRegisteredPlayers = [&](db::Transaction &, int team, int from, int to, bool) {
        calls << QStringLiteral("copy %1 %2 %3").arg(team).arg(from).arg(to);
    };
    moves.releaseTeamPlayersFromComp = [&](db::Transaction &, int team, int comp) {
        calls << QStringLiteral("release %1 %2").arg(team).arg(comp);
    };
    // Returns the hooks in force before. They belong to no connection, so they are put back for
    // the tests that follow.
    const TRegistrationMoves before = SetRegistrationMoves(moves);
    AddCompetitor(conn(), 1, 201, 1);
    RemoveCompetitor(conn(), 1, 201, -1, 'N');
    SetRegistrationMoves(before);
    EXPECT_EQ(calls, (QStringList{"find 201", "copy 201 2 1", "release 201 1"}));
}

} // namespace

namespace {

TEST_F(CompetitorsTest, AStartedPoolTakesAnInsertedTeamIntoItsFreeSlot)
{
    // Two pools of three. Pool 2 has its places 1 and 3 filled and place 2 free.
    addComp(1, {{"COMPSTYLE", 3}, {"NUMGROUPS", 2}, {"TEAMSPERGROUP", 3}, {"NUM_TEAMS", 6}, {"TEAMS_REGISTERED", 5},
                {"STARTED", "T"}});
    addCompetitor(1, 201, 1, 1, 1);
    addCompetitor(1, 202, 1, 2, 2);
    addCompetitor(1, 203, 1, 3, 3);
    addCompetitor(1, 204, 2, 4, 1);
    addCompetitor(1, 206, 2, 6, 3);
    insertRow("COMPGROUPS", {{"COMPID", 1}, {"GROUPNO", 2}, {"STARTED", "T"}});
    const int m1 = addMatch(1, 2, 1, false);
    const int m2 = addMatch(1, 2, 2, false);
    // TEAM_1_NUMBER and TEAM_2_NUMBER hold places in the pool, and -1 stands where the team of
    // place 2 is still missing.
    exec("update MATCHES set TEAM_1_NUMBER=2, TEAM_2_NUMBER=1, TEAM_1=-1, TEAM_2=204 where MATCH_ID=?", {m1});
    exec("update MATCHES set TEAM_1_NUMBER=3, TEAM_2_NUMBER=2, TEAM_1=206, TEAM_2=-1 where MATCH_ID=?", {m2});
    addTeamRow(205);
    AddCompetitorToPool(conn(), 1, 205, 2);
    // Place 2 of pool 2 gives competitor number (2 - 1) * 3 + 2 = 5, the one number from 1 to 6
    // still free.
    EXPECT_EQ(rows("select GROUPNO, COMPETITORNO, GROUPCOMPETITORNO from COMPETITORS where COMPETITORID=205"),
              QStringList{"2/5/2"});
    EXPECT_EQ(rows("select TEAM_1, TEAM_2 from MATCHES order by MATCH_ID"), (QStringList{"205/204", "206/205"}));
    EXPECT_EQ(registered(1), 6);
    addTeamRow(207);
    // Pool 2 now holds three of three, so the next team is refused and gets no row.
    EXPECT_THROW(AddCompetitorToPool(conn(), 1, 207, 2), EPYCException);
    EXPECT_EQ(count("select count(*) from COMPETITORS where COMPETITORID=207"), 0);
}

} // namespace
