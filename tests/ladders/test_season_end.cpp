// Season-end points: the byes and forfeits adjustment with its rebuilds, the
// club championship in both modes with its commands, and contracts copied
// from a template.

#include "BookkeepingFixture.h"

#include <ladders/ByesForfeitsAdjustment.h>
#include <ladders/ClubChampionship.h>
#include <core/EPYCException.h>
#include <core/ErrorBox.h>
#include <core/UserRights.h>

namespace pennant::testing {
namespace {

// Forfeit wins earn average scores and byes earn average points. In the first case 10 played less
// 2 forfeit wins leaves 8 games, so 800 / 8 x 2 = 200 for and 600 / 8 x 2 = 150 against.
TEST(ByesForfeitsArithmetic, AveragesPerForfeitWinAndBye)
{
    // The score adjustments are whole numbers, while points keep one decimal: 25 / 7 x 3 = 10.71
    // gives 10.7. Store is false when there is nothing to add or no game to average over, and the
    // amounts are then 0.
    const struct
    {
        const char *name;
        int played, byes, forfeitWins;
        double forScore, against, points;
        bool byesToPlayed;
        bool store;
        int forAdj, agstAdj;
        double ptsAdj;
    } cases[] = {
        {"2 forfeit wins in 10 games", 10, 0, 2, 800, 600, 30, true, true, 200, 150, 0},
        {"byes not counted as played", 8, 2, 2, 800, 600, 30, false, true, 200, 150, 6.0 + 1.5},
        {"3 byes, 30 points", 10, 3, 0, 0, 0, 30, true, true, 0, 0, 9.0},
        {"25 points over 7", 7, 3, 0, 0, 0, 25, true, true, 0, 0, 10.7},
        {"halves to even", 4, 0, 1, 10, 6, 0, true, true, 3 /* 3.33 */, 2, 0},
        {"2.5 goes to 2", 5, 0, 1, 10, 10, 0, true, true, 2, 2, 0},
        {"nothing to add", 10, 0, 0, 800, 600, 30, true, false, 0, 0, 0},
        {"only forfeit wins: no games", 2, 0, 2, 0, 0, 6, true, false, 0, 0, 0},
        {"byes but nothing played", 0, 2, 0, 0, 0, 0, false, false, 0, 0, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const TByesForfeitsAdjustment a =
            ComputeByesForfeitsAdjustment(c.played, c.byes, c.forfeitWins, c.forScore, c.against, c.points, c.byesToPlayed);
        EXPECT_EQ(a.Store, c.store);
        EXPECT_EQ(a.ForAdj, c.forAdj);
        EXPECT_EQ(a.AgstAdj, c.agstAdj);
        EXPECT_DOUBLE_EQ(a.PtsAdj, c.ptsAdj);
    }
    // 7.5 per game over 1 forfeit win: 7.5 rounds to 8, 6.5 to 6.
    const TByesForfeitsAdjustment even = ComputeByesForfeitsAdjustment(3, 0, 1, 15, 13, 0, true);
    EXPECT_EQ(even.ForAdj, 8);
    EXPECT_EQ(even.AgstAdj, 6);
}

// Builds complete seasons and checks the ladder before and after the adjustment. The amounts are
// stored in LADDADJ, and the rebuild that follows brings them into the ladder rows.
class AdjustmentTest : public BookkeepingTest
{
protected:
    // A soccer competition of ten rounds: team 1 wins 8 games 100-75 and 2 by
    // forfeit; team 2 wins 7 games 2-1 and has 3 byes (3 points each).
    void season(int compId, const QString &name)
    {
        // Byes and forfeit wins both count as played, so each of the two main teams ends with 10
        // played and 10 x 3 = 30 points. The averages below depend on these settings.
        addComp(compId, 10, 3,
                "NUM_ROUNDS=10, BYES_TO_PLAYED='T', FWINSTOPLAYED='T', FWINSTOWINS='T', WIN_PTS=3, LOSS_PTS=0, "
                "DRAW_PTS=1, BYE_PTS=3, FORFEIT_PTS=3, FORFEIT_PTS_AG=0, SCORE_FOR_BYE=0, SCORE_AG_BYE=0");
        exec("update COMP set NAME=? where COMP_ID=?", {name, compId});
        // Team numbers start at compId * 100, which keeps the teams of two seasons in one test
        // apart.
        const int base = compId * 100;
        addTeam(compId, base + 1);
        addTeam(compId, base + 2);
        // The opponents are new teams in each round, so none of them has more than one match, and
        // none has a bye or forfeit win that would earn an adjustment.
        for (int r = 1; r <= 10; ++r) {
            addTeam(compId, base + 10 + r);
            addTeam(compId, base + 30 + r);
            if (r <= 8)
                addMatch(compId, r, base + 1, base + 10 + r, 100, 75);
            else
                addMatch(compId, r, base + 1, base + 10 + r, 0, 0, {{"FORFEIT", "T"}, {"WINNER", base + 1}});
            if (r <= 7)
                addMatch(compId, r, base + 2, base + 30 + r, 2, 1);
            else
                addMatch(compId, r, base + 2, -1, 0, 0, {{"WINNER", base + 2}});
        }
        // The adjustment takes its figures from the stored ladder, so the ladder must exist up to
        // round 10 before a test applies it.
        stats.RebuildLadder(compId, 10, -1, false);
    }
};

TEST_F(AdjustmentTest, AdjustsChosenCompetitionsAndRebuildsTheirLastRound)
{
    // The chosen competition's name holds commas and another competition's id.
    season(1, "Seniors,Div 2,7 A");
    season(7, "Reserves");
    // A copy of the unchosen competition's last round, compared at the end to show that no row of
    // it was touched.
    const auto untouched = roundRows(7, 10);
    expectColumns(row(1, 10, 101), {{"PLAYED", 10}, {"FORFEITWINS", 2}, {"FOR_", 800}, {"AGAINST", 600}, {"POINTS", 30}},
                  "team 1 before");
    expectColumns(row(1, 10, 102), {{"PLAYED", 10}, {"BYES", 3}, {"POINTS", 30}}, "team 2 before");

    // The result matches the two LADDADJ rows checked below, one for team 101 and one for team
    // 102.
    EXPECT_EQ(stats.ApplyByesForfeitsAdjustments({1}), 2);

    // 800 + 200 = 1000 and 600 + 150 = 750. The points stay at 30 because forfeit wins add scores
    // only and this team has no bye.
    expectColumns(row(1, 10, 101), {{"FOR_", 1000}, {"AGAINST", 750}, {"POINTS", 30}}, "team 1 after");
    // Three byes at an average of 30 / 10 = 3 points add 9, giving 39. The scores stay at 14 and
    // 7, as the team has no forfeit win.
    expectColumns(row(1, 10, 102), {{"FOR_", 14}, {"AGAINST", 7}, {"POINTS", 39}}, "team 2 after");
    expectColumns(row(1, 10, 111), {{"FOR_", 75}, {"AGAINST", 100}}, "an opponent");
    EXPECT_EQ(scalar("select count(*) from LADDADJ where COMP_ID=1").toInt(), 2);
    // The row is filed under the ungrouped ladder, -1, and the last round, 10, where the rebuild
    // picks it up.
    EXPECT_EQ(scalar("select GROUPNO from LADDADJ where TEAM_ID=101").toInt(), -1);
    EXPECT_EQ(scalar("select ROUNDNO from LADDADJ where TEAM_ID=101").toInt(), 10);
    EXPECT_EQ(scalar("select WON from LADDADJ where TEAM_ID=101").toInt(), 0);
    // Not chosen: neither adjusted nor rebuilt.
    EXPECT_EQ(scalar("select count(*) from LADDADJ where COMP_ID=7").toInt(), 0);
    EXPECT_EQ(roundRows(7, 10), untouched);
}

TEST_F(AdjustmentTest, ASecondRunAddsAgainOnTopOfHandEnteredAmounts)
{
    season(1, "Seniors");
    // A hand-entered row for round 4 adds one point and leaves PLAYED and FOR_ null. The null
    // amounts must not spoil the sums when the ladder is rebuilt or adjusted.
    exec("insert into LADDADJ (TEAM_ID, COMP_ID, GROUPNO, ROUNDNO, PLAYED, POINTS, FOR_, AGAINST) "
         "values (102, 1, -1, 4, null, 1, null, 0)");
    stats.RebuildLadder(1, 10, -1, false);
    stats.ApplyByesForfeitsAdjustments({1});
    // Team 2 had 31 points from 10 played (one by hand): 3 x 3.1 = 9.3 more.
    expectColumns(row(1, 10, 102), {{"POINTS", 40.3}}, "first run");
    // A repeated run is not neutral: it averages over the ladder that already holds the first
    // adjustment, and adds the new amounts on top.
    stats.ApplyByesForfeitsAdjustments({1});
    // From the adjusted ladder: 1000/8 x 2 = 250, 750/8 x 2 = 187.5 -> 188; 40.3/10 x 3 = 12.09 -> 12.1.
    expectColumns(row(1, 10, 101), {{"FOR_", 1250}, {"AGAINST", 938}}, "team 1, second run");
    expectColumns(row(1, 10, 102), {{"POINTS", 52.4}}, "team 2, second run");
    EXPECT_DOUBLE_EQ(scalar("select PLAYED from LADDADJ where TEAM_ID=102").toDouble(), 0);
    EXPECT_EQ(scalar("select FOR_ from LADDADJ where TEAM_ID=102").toInt(), 0);
}

TEST_F(AdjustmentTest, PoolsAreAdjustedAndRebuiltInTheirGroup)
{
    // A pool competition keeps its ladder under group 1, so the matches, the rebuild and the row
    // lookups below all pass that group.
    addComp(3, 10, 3, "COMPSTYLE=3, NUMGROUPS=1, NUM_ROUNDS=2, BYES_TO_PLAYED='T', WIN_PTS=3, BYE_PTS=3");
    addTeam(3, 31, 1);
    addTeam(3, 32, 1);
    addMatch(3, 1, 31, 32, 3, 1, {}, 1);
    // Two byes fall in the same round, so they use different opponent numbers, -1 and -2.
    addMatch(3, 2, 31, -1, 0, 0, {{"WINNER", 31}}, 1);
    addMatch(3, 2, 32, -2, 0, 0, {{"WINNER", 32}}, 1);
    stats.RebuildLadder(3, 2, 1, false);
    expectColumns(row(3, 2, 31, 1), {{"PLAYED", 2}, {"BYES", 1}, {"POINTS", 6}}, "before");
    stats.ApplyByesForfeitsAdjustments({3});
    // Team 31 has 6 points from 2 played and one bye: 6 / 2 = 3 more makes 9. Team 32 has only the
    // 3 points of its bye, so 3 / 2 = 1.5 more makes 4.5.
    expectColumns(row(3, 2, 31, 1), {{"POINTS", 9}}, "team 31");
    expectColumns(row(3, 2, 32, 1), {{"POINTS", 4.5}}, "team 32");
    EXPECT_EQ(scalar("select count(*) from LADDADJ where COMP_ID=3 and GROUPNO=1").toInt(), 2);
    // The rebuild must stay in the pool: a row under -1 would mean it had also written an
    // ungrouped ladder.
    EXPECT_TRUE(row(3, 2, 31, -1).isEmpty());
}

TEST_F(AdjustmentTest, AFailureKeepsNothing)
{
    // Both seasons are built before the trigger exists, because building them writes ladder rows
    // for competition 2 as well.
    season(1, "Seniors");
    season(2, "Juniors");
    const auto before1 = roundRows(1, 10);
    // Competition 2's ladder rows cannot be written: its rebuild fails after competition 1 was done.
    exec("create trigger TEST_LADDERS2_FAIL for LADDERS2 active before insert position 99 as begin "
         "if (new.COMPID = 2) then new.ROUNDNO = 1 / (new.COMPID - 2); end");
    // Competition 1 comes first in the list, so its work is finished when competition 2 fails. The
    // checks below show that the whole list is kept or undone together.
    EXPECT_ANY_THROW(stats.ApplyByesForfeitsAdjustments({1, 2}));
    EXPECT_EQ(scalar("select count(*) from LADDADJ").toInt(), 0);
    EXPECT_EQ(roundRows(1, 10), before1);
}

// ------------------------------------------------------------ championship

class ChampionshipTest : public BookkeepingTest
{
protected:
    // Sets up teams and clubs that count beside others that must be left out, each for a reason of
    // its own. The excluded ones have high ladder figures, so counting one by mistake would change
    // a total visibly.
    ChampionshipTest()
    {
        exec("insert into CLUBS (CLUB_ID, NAME, RECSTATUS) values (1, 'North', 1)");
        exec("insert into CLUBS (CLUB_ID, NAME, RECSTATUS) values (2, 'South', 1)");
        // The old values tell two cases apart: club 3 is not current and must keep its 99, while
        // club 4 is current without an included team and must drop from 55 to 0.
        exec("insert into CLUBS (CLUB_ID, NAME, RECSTATUS, CHAMPPTS) values (3, 'Old', 0, 99)");
        exec("insert into CLUBS (CLUB_ID, NAME, RECSTATUS, CHAMPPTS) values (4, 'East', 1, 55)");
        addCompRow(50, {{"NAME", "Premier"}, {"COMPETITORTYPE", 1}, {"SPORT_ID", 10}});
        addCompRow(60, {{"NAME", "Singles"}, {"COMPETITORTYPE", 2}, {"SPORT_ID", 10}});
        team(101, 1, 50, -1, "T");
        team(102, 1, 50, -1, "T");
        team(201, 2, 50, -1, "T", QVariant());  // no bye multiplier
        // The same team has a second entry under group 1001. Its ladder row must not add to the
        // total, and its TEAMCHAMPPTS must stay null.
        team(201, 2, 50, 1001, "T");            // its finals entry
        team(202, 2, 50, -1, "F");              // excluded
        team(301, 3, 50, -1, "T");              // club no longer current
        team(102, 1, 60, -1, "T");              // a competition of players
        //                     team comp group round  W  D  L  B  pts  in
        ladder(101, 50, -1, 1, 1, 0, 0, 0, 3, "T");
        // The figures of round 2 already include round 1, so only the latest round may be used.
        // Adding both rows would give team 101 two points too many for the first win.
        ladder(101, 50, -1, 2, 5, 1, 2, 1, 17, "T");
        ladder(102, 50, -1, 2, 3, 2, 3, 0, 11, "F");
        ladder(201, 50, -1, 2, 4, 0, 4, 0, 12, "T");
        ladder(201, 50, 1001, 3, 1, 0, 0, 0, 3, "T");
        ladder(202, 50, -1, 2, 8, 0, 0, 0, 24, "T");
        ladder(301, 50, -1, 2, 8, 0, 0, 0, 24, "T");
        ladder(102, 60, -1, 2, 8, 0, 0, 0, 24, "T");
    }
    // The team itself is inserted once, while each call adds an entry, so a team can be in several
    // groups or competitions. A null perBye leaves the bye multiplier unset.
    void team(int teamId, int clubId, int compId, int groupNo, const char *include, const QVariant &perBye = 1.5)
    {
        if (scalar("select count(*) from TEAMS where TEAM_ID=?", {teamId}).toInt() == 0)
            exec("insert into TEAMS (TEAM_ID, NAME, CLUB_ID) values (?, ?, ?)", {teamId, QString::number(teamId), clubId});
        exec("insert into COMPETITORS (COMPID, COMPETITORID, GROUPNO, RECSTATUS, INCLUDEINCHAMP, POINTSPERWIN, "
             "POINTSPERDRAW, POINTSPERLOSS, POINTSPERBYE) values (?, ?, ?, 1, ?, 2, 1, 0.5, ?)",
             {compId, teamId, groupNo, include, perBye});
    }
    void ladder(int teamId, int compId, int groupNo, int round, int w, int d, int l, int b, double pts, const char *in)
    {
        exec("insert into LADDERS2 (COMPID, TEAMID, GROUPNO, ROUNDNO, WON, DRAWN, LOST, BYES, POINTS, INCLUDEINLADDER) "
             "values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
             {compId, teamId, groupNo, round, w, d, l, b, pts, in});
    }
    // Returns the variant unconverted, so a test can tell a value that was never written, null,
    // from a computed 0.
    QVariant teamPts(int teamId, int compId = 50, int groupNo = -1)
    {
        return scalar("select TEAMCHAMPPTS from COMPETITORS where COMPETITORID=? and COMPID=? and GROUPNO=?",
                      {teamId, compId, groupNo});
    }
    QVariant clubPts(int clubId) { return scalar("select CHAMPPTS from CLUBS where CLUB_ID=?", {clubId}); }
};

TEST_F(ChampionshipTest, BothModes)
{
    const struct
    {
        const char *mode;
        double t101, t102, t201, north, south;
    } cases[] = {
        // Wins: 101 5x2 + 1x1 + 2x0.5 + 1x1.5; 102 outside the ladder: no wins; 201 no bye multiplier.
        {"Wins", 13.5, 3.5, 10, 17, 10},
        // Points: ladder points x PointsPerWin; a row outside the ladder earns nothing.
        {"Points", 34, 0, 24, 34, 24},
    };
    // The second mode runs on the results of the first, so it also shows that old points are
    // replaced: team 102 goes from 3.5 to 0.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.mode);
        stats.CalculateClubChampionship(QString::fromLatin1(c.mode));
        EXPECT_DOUBLE_EQ(teamPts(101).toDouble(), c.t101);
        EXPECT_DOUBLE_EQ(teamPts(102).toDouble(), c.t102);
        EXPECT_DOUBLE_EQ(teamPts(201).toDouble(), c.t201);
        EXPECT_DOUBLE_EQ(clubPts(1).toDouble(), c.north);
        EXPECT_DOUBLE_EQ(clubPts(2).toDouble(), c.south);
        EXPECT_DOUBLE_EQ(clubPts(4).toDouble(), 0);  // no included team
        // Never written: finals entries, excluded teams, non-current clubs, player competitions.
        EXPECT_TRUE(teamPts(201, 50, 1001).isNull());
        EXPECT_TRUE(teamPts(202).isNull());
        EXPECT_TRUE(teamPts(301).isNull());
        EXPECT_TRUE(teamPts(102, 60).isNull());
        EXPECT_DOUBLE_EQ(clubPts(3).toDouble(), 99);
    }
}

TEST_F(ChampionshipTest, PointSettingsGoToFirstPhaseCompetitors)
{
    // The five entries are teams 101, 102, 201, 202 and 301 under group -1. The excluded team and
    // the one of a non-current club are set too, but the entry in group 1001 keeps its "T".
    SetCompetitorPointSettings(conn(), 50, 'F', 4, 3, 2, 1);
    EXPECT_EQ(scalar("select count(*) from COMPETITORS where COMPID=50 and INCLUDEINCHAMP='F' and POINTSPERWIN=4 and "
                     "POINTSPERDRAW=3 and POINTSPERLOSS=2 and POINTSPERBYE=1")
                  .toInt(),
              5);
    EXPECT_EQ(scalar("select INCLUDEINCHAMP from COMPETITORS where COMPID=50 and GROUPNO=1001").toString(), "T");
}

class ChampionshipCommandsTest : public ChampionshipTest
{
protected:
    // The user rights outlive a single test, so they are granted here and cleared in the
    // destructor to keep them from reaching the tests that follow.
    ChampionshipCommandsTest() { UserRights().LoadFromLevelStr(QString(50, 'T')); }
    ~ChampionshipCommandsTest() override { UserRights().Clear(); }

    // The pick-list stand-in runs the select as the dialog would and keeps its rows.
    QList<TPickListRequest> shown;
    QList<QStringList> rows;
    ScopedPickList pickList{[this](const TPickListRequest &r) {
        shown << r;
        db::Transaction tr(conn(), db::TransactionOptions::readOnlyCommitted());
        db::Query q(tr, r.Sql + " order by " + r.SortColumn);
        for (q.open(); !q.eof(); q.next()) {
            QStringList cells;
            for (int i = 0; i < q.fieldCount(); ++i)
                cells << q.asString(i);
            rows << cells;
        }
        return TPickListResult{};
    }};
};

TEST_F(ChampionshipCommandsTest, ComputeThenShowTheTable)
{
    UseTeamWins(stats);
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown[0].Caption, "Current Club Championship Points");
    EXPECT_EQ(shown[0].ColumnCaptions.size(), 10);
    EXPECT_EQ(shown[0].ColumnCaptions.last(), "Championship Points");
    // The rows are indexed next, so the test must stop here if there are too few. Cell 1 is the
    // club's name and cell 9 the last of the ten columns, the points; North comes first with the
    // higher total.
    ASSERT_GE(rows.size(), 2);
    EXPECT_EQ(rows[0][1], "North");
    EXPECT_DOUBLE_EQ(rows[0][9].toDouble(), 17);
    EXPECT_EQ(rows[1][1], "South");

    // Only the rows are cleared; the list of requests keeps growing, which is why the later checks
    // expect 2 and then 3.
    rows.clear();
    UseTeamPoints(stats);
    EXPECT_DOUBLE_EQ(clubPts(1).toDouble(), 34);
    ASSERT_EQ(shown.size(), 2);
    EXPECT_DOUBLE_EQ(rows[0][9].toDouble(), 34);

    // View shows without computing.
    exec("update CLUBS set CHAMPPTS=1 where CLUB_ID=1");
    ViewClubChampionship();
    EXPECT_EQ(shown.size(), 3);
    EXPECT_DOUBLE_EQ(clubPts(1).toDouble(), 1);
}

TEST_F(ChampionshipCommandsTest, AFailedComputationIsRaisedNamedAndNothingIsShownOrKept)
{
    exec("create exception CLUB_TEST_REFUSED 'club points refused'");
    // The trigger refuses the update of CLUBS, so the computation fails inside the database. Team
    // points must then be undone as well, which the count at the end checks.
    exec("create trigger CLUB_TEST_FAIL for CLUBS active before update position 5 as begin "
         "exception CLUB_TEST_REFUSED; end");
    try {
        UseTeamPoints(stats);
        ADD_FAILURE() << "the refused computation was not raised";
    } catch (const NamedFailure &e) {
        // The failure names the step it happened in and carries the database's own text. It
        // reaches the caller as an exception, with no dialog asked and no table shown.
        EXPECT_EQ(e.where(), "updating team points");
        EXPECT_TRUE(e.message().contains("club points refused")) << e.message().toStdString();
    }
    EXPECT_TRUE(shown.isEmpty());
    EXPECT_TRUE(dialogs.asked().isEmpty());
    EXPECT_TRUE(clubPts(1).isNull());
    EXPECT_EQ(scalar("select count(*) from COMPETITORS where TEAMCHAMPPTS is not null").toInt(), 0);
}

TEST_F(ChampionshipCommandsTest, WithoutTheEditRightNothingIsComputed)
{
    // Takes back the rights the constructor granted. The command must throw before it computes, so
    // the club's points stay null and no table is opened.
    UserRights().Clear();
    EXPECT_THROW(UseTeamWins(stats), EPYCException);
    EXPECT_TRUE(clubPts(1).isNull());
    EXPECT_TRUE(shown.isEmpty());
}

// ------------------------------------------------------------ contracts

TEST_F(BookkeepingTest, ContractsFromATemplate)
{
    // A template is a contract row with PLAYER_ID 0 and a TEMPLATENAME. This one has two detail
    // levels, the second mostly empty, while "Bare" has none.
    exec("insert into CONTRACTS (CONTRACT_ID, PLAYER_ID, TEMPLATENAME, STARTDATE, ENDDATE, BASE_PAYMENT, SIGN_ON_FEE, "
         "BONUS_PAYMENT, COMMENTS, EXTRA_COMMENTS, ISACTIVE) values (1, 0, 'Senior', '2024-03-01', '2024-09-30', "
         "100, 50, 25, 'Base', 'Extra', 'T')");
    exec("insert into CONTRACTDETAILS (CONTRACT_ID, LEVELNO, BASEGAMES, GAMESTART1, GAMEEND1, WINPAY1, LOSSPAY1) "
         "values (1, 1, 5, 1, 10, 20, 10)");
    exec("insert into CONTRACTDETAILS (CONTRACT_ID, LEVELNO, BASEGAMES) values (1, 2, 3)");
    exec("insert into CONTRACTS (CONTRACT_ID, PLAYER_ID, TEMPLATENAME) values (2, 0, 'Bare')");
    // The player already has a contract of his own, which must keep its payment when the copies
    // are added.
    exec("insert into CONTRACTS (CONTRACT_ID, PLAYER_ID, BASE_PAYMENT) values (3, 77, 999)");
    // Moves the generator past the numbers inserted by hand, so that the new contracts get numbers
    // above 10 and cannot collide with 1 to 3.
    exec("set generator GEN_CONTRACTS_ID to 10");

    const int first = stats.UpdateContractsFromTemplate(1, 77);
    // Using the same template twice gives a second contract with a new number; it neither replaces
    // nor reuses the first.
    const int second = stats.UpdateContractsFromTemplate(1, 77);
    const int bare = stats.UpdateContractsFromTemplate(2, 77);
    EXPECT_GT(first, 10);
    EXPECT_NE(first, second);
    // An unknown template returns 0 and adds nothing, so the player has 4 contracts: his own, two
    // from "Senior" and one from "Bare".
    EXPECT_EQ(stats.UpdateContractsFromTemplate(404, 77), 0);

    EXPECT_EQ(scalar("select count(*) from CONTRACTS where PLAYER_ID=77").toInt(), 4);
    for (int id : {first, second}) {
        SCOPED_TRACE(id);
        // The copy points to its template through PARENT_ID, and its TEMPLATENAME is null so that
        // it is not taken for a template itself.
        EXPECT_EQ(scalar("select count(*) from CONTRACTS where CONTRACT_ID=? and PARENT_ID=1 and TEMPLATENAME is null "
                         "and STARTDATE='2024-03-01' and ENDDATE='2024-09-30' and BASE_PAYMENT=100 and SIGN_ON_FEE=50 "
                         "and BONUS_PAYMENT=25 and ISACTIVE='T'",
                         {id})
                      .toInt(),
                  1);
        EXPECT_EQ(scalar("select COMMENTS from CONTRACTS where CONTRACT_ID=?", {id}).toString(), "Base");
        EXPECT_EQ(scalar("select count(*) from CONTRACTDETAILS where CONTRACT_ID=?", {id}).toInt(), 2);
        EXPECT_EQ(scalar("select WINPAY1 from CONTRACTDETAILS where CONTRACT_ID=? and LEVELNO=1", {id}).toDouble(), 20);
    }
    EXPECT_EQ(scalar("select count(*) from CONTRACTDETAILS where CONTRACT_ID=?", {bare}).toInt(), 0);
    EXPECT_EQ(scalar("select BASE_PAYMENT from CONTRACTS where CONTRACT_ID=3").toDouble(), 999);
    // The detail rows are copied, not moved: the template still has its own two after two uses.
    EXPECT_EQ(scalar("select count(*) from CONTRACTDETAILS where CONTRACT_ID=1").toInt(), 2);
}

} // namespace
} // namespace pennant::testing
