/*
 * Covers the list of competitions and what can be done from it: filtering, adding one with
 * defaults, deleting, duplicating and choosing from the archive. Pure text and rule functions are
 * tested from tables without a database, the rest by setting up rows, calling the function and
 * reading the tables back. Deletion is judged by one string that sums up nine tables, so that an
 * untouched row counts as much as a changed one. Copies are tested both as a new competition and
 * over a row that already exists.
 */
#include "CompFixture.h"

#include <competitions/CompetitionList.h>
#include <platform/db/DbError.h>

using namespace pennant;
using namespace pennant::competitions;
using pennant::testing::CompTest;

namespace {

class CompListTest : public CompTest
{
protected:
    // Ids are raised before use, so the members start at 101, men first and women after them. A
    // second call in the same test would use the same ids again.
    void addMembers(int men, int women)
    {
        int id = 100;
        for (int i = 0; i < men; ++i)
            exec("insert into PLAYRAW (PLAYER_ID, SEX) values (?, 'M')", {++id});
        for (int i = 0; i < women; ++i)
            exec("insert into PLAYRAW (PLAYER_ID, SEX) values (?, 'F')", {++id});
    }
    QString compValue(int compId, const QString &column)
    {
        // Null is written out as "null", so that the comparisons can tell a missing value from an
        // empty one.
        const QVariant v = scalar("select " + column + " from COMP where COMP_ID=?", {compId});
        return v.isNull() ? QStringLiteral("null") : v.toString();
    }
};

TEST(CompListWhere, TheFourFormsOfTheFilter)
{
    struct Case
    {
        TCompListFilter filter;
        const char *where;
    };
    // League 0 and season -1 mean no restriction and drop their condition. The RecStatus condition
    // is always there, 1 for true and 0 for false, so even the widest filter keeps to one status.
    const Case cases[] = {
        {{3, 7, true}, " where c.Season_ID_New=7 and c.RecStatus=1 and c.League_ID=3"},
        {{3, -1, false}, " where c.RecStatus=0 and c.League_ID=3"},
        {{0, 7, true}, " where c.Season_ID_New=7 and c.RecStatus=1"},
        {{0, -1, true}, " where c.RecStatus=1"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(CompListWherePart(c.filter), QString::fromLatin1(c.where));
}

TEST(CompListGender, FromTheMemberCounts)
{
    struct Case
    {
        int men, women;
        const char *sex;
    };
    // One side must be more than double the other to name the competition. 10 men to 4 women is
    // above 8 and gives Men, while 10 to 5 is exactly double and stays Mixed; likewise 4 to 8 is
    // Mixed and 4 to 9 is Women. No members at all also gives Mixed.
    const Case cases[] = {{10, 4, "Men"}, {10, 5, "Mixed"}, {0, 0, "Mixed"}, {3, 0, "Men"},
                          {0, 2, "Women"}, {4, 8, "Mixed"}, {4, 9, "Women"}};
    for (const Case &c : cases)
        EXPECT_EQ(CompetitionGenderFor(c.men, c.women), QString::fromLatin1(c.sex)) << c.men << "/" << c.women;
}

TEST(CompListQuestion, DeleteQuestionNamesFixturedAndPlayedGames)
{
    // The two counts are fixtured and played games, in that order. With no fixtured games the
    // sentence about them is left out altogether.
    EXPECT_EQ(DeleteCompetitionQuestion({0, 0}),
              "Are you sure you want to delete this competition and all its associated data?");
    EXPECT_EQ(DeleteCompetitionQuestion({12, 3}),
              "This competition has 12 fixtured games of which 3 have been played.\n"
              "Are you sure you want to delete this competition and all its associated data?");
    // With nothing played the "of which" part goes, but the fixtured games are still named.
    EXPECT_EQ(DeleteCompetitionQuestion({12, 0}),
              "This competition has 12 fixtured games\n"
              "Are you sure you want to delete this competition and all its associated data?");
}

TEST_F(CompListTest, DefaultsTakeTheGenderFromTheMembers)
{
    addMembers(10, 4);
    // The empty filter has no season, which is stored as -1, and still gives an active record with
    // RECSTATUS 1.
    const int id = AddDefaultCompetition(conn(), 1, {});
    EXPECT_EQ(compValue(id, "SEX"), "Men");
    // The new competition takes its own id as display order, so the expected value can only be
    // worked out after the call.
    EXPECT_EQ(compValue(id, "DISPLAYORDER"), QString::number(id));
    EXPECT_EQ(compValue(id, "COMPSTYLE"), "1");
    EXPECT_EQ(compValue(id, "STARTED"), "F");
    EXPECT_EQ(compValue(id, "UPLOADTOWEB"), "T");
    EXPECT_EQ(compValue(id, "USEPLAYERPOSN"), "T");
    EXPECT_EQ(compValue(id, "LADDER_ID"), "2");
    EXPECT_EQ(compValue(id, "SEASON_ID_NEW"), "-1");   // no season filter
    EXPECT_EQ(compValue(id, "RECSTATUS"), "1");
    // Compared with the sport's own row and not with a fixed number, so the test holds whatever
    // points the sport is set up with.
    EXPECT_EQ(compValue(id, "WIN_PTS"), scalar("select WIN_PTS from SPORTS where ID=1").toString());
}

TEST_F(CompListTest, DefaultsFollowTheSportAndTheFilter)
{
    // The filter's season 4 goes into the record, and its false becomes RECSTATUS 0, so the new
    // competition matches the filter it was added under. No members were added, hence the Mixed
    // below.
    const int tennis = AddDefaultCompetition(conn(), 15, {0, 4, false});
    EXPECT_EQ(compValue(tennis, "SETSPERMATCH") + "/" + compValue(tennis, "WINNINGSCORE"), "3/6");
    EXPECT_EQ(compValue(tennis, "USEPLAYERPOSN"), "F");
    EXPECT_EQ(compValue(tennis, "SEASON_ID_NEW"), "4");
    EXPECT_EQ(compValue(tennis, "RECSTATUS"), "0");
    EXPECT_EQ(compValue(tennis, "SEX"), "Mixed");
    const int cricket = AddDefaultCompetition(conn(), 7, {});
    // Two one-letter columns are joined: W for the score style and T for the separate innings
    // bonus.
    EXPECT_EQ(compValue(cricket, "SCORESTYLE") + compValue(cricket, "BONUS_PTS_INNINGS_SEP"), "WT");
}

TEST_F(CompListTest, BowlsDefaultsRiseToTheLargestEarlierRinks)
{
    const int first = AddDefaultCompetition(conn(), 3, {});
    EXPECT_EQ(compValue(first, "NUM_RINKS"), "4");
    EXPECT_EQ(compValue(first, "RINK_WIN_PTS") + "/" + compValue(first, "RINK_LOSS_PTS") + "/" +
                  compValue(first, "RINK_TIE_PTS"),
              "2/0/1");
    EXPECT_EQ(compValue(first, "USETEAMLADDERPTS"), "T");
    // Raising the first competition to 6 rinks shows that the default of 4 is only a starting
    // point: the next new competition takes the larger number already in use.
    exec("update COMP set NUM_RINKS=6 where COMP_ID=?", {first});
    const int second = AddDefaultCompetition(conn(), 3, {});
    EXPECT_EQ(compValue(second, "NUM_RINKS"), "6");
}

TEST_F(CompListTest, GroupsOfANewCompetition)
{
    addComp(1, {{"COMPSTYLE", 1}, {"FIXTURE_ID", 5}, {"NUM_ROUNDS", 18}});
    addComp(2, {{"COMPSTYLE", 3}, {"NUMGROUPS", 4}, {"NUM_ROUNDS", 3}});
    // This group of the normal season is left over from before the competition had pools. The last
    // check expects only pools 1 to 4, so creating the groups must also remove it.
    exec("insert into COMPGROUPS (COMPID, GROUPNO, STATUS) values (2, -1, 'N')");
    for (int id : {1, 2}) {
        // CreateCompGroups works inside the caller's transaction, so its rows need the commit here
        // before the queries below can count on them.
        db::Transaction tr(conn());
        tr.start();
        CreateCompGroups(tr, id);
        tr.commit();
    }
    // A competition without pools gets the single group -1, which takes the template 5 and the 18
    // rounds from the competition and starts with no round played.
    EXPECT_EQ(rows("select GROUPNO, GROUPNAME, STATUS, STARTED, FIXTUREID, LASTROUNDPLAYED, NUMROUNDS from COMPGROUPS "
                   "where COMPID=1"),
              QStringList{"-1/Normal Season/N/F/5/0/18"});
    EXPECT_EQ(rows("select GROUPNO, GROUPNAME, STATUS from COMPGROUPS where COMPID=2 order by GROUPNO"),
              (QStringList{"1/Pool 1/I", "2/Pool 2/I", "3/Pool 3/I", "4/Pool 4/I"}));
}

// Two competitions share team 11 and player 101. A delete that goes by team or player alone would
// therefore also hit competition 2 and show in the state string.
class CompDeleteTest : public CompListTest
{
protected:
    // Competition 1 with 12 matches (3 played), registrations, officials,
    // statistics and ladder adjustments; team 11 also plays in competition 2.
    void SetUp() override
    {
        addComp(1);
        addComp(2);
        addCompetitor(1, 11);
        addCompetitor(2, 11);
        // Twelve matches in rounds 1 to 12, of which the first three, i = 0 to 2, are played.
        for (int i = 0; i < 12; ++i)
            addMatch(1, -1, i + 1, i < 3);
        addMatch(2, -1, 1, true);
        insertRow("REGPLAY", {{"REGPLAY_ID", 1}, {"PLAYER_ID", 101}, {"TEAM_ID", 11}, {"COMP_ID", 1}});
        insertRow("REGPLAY", {{"REGPLAY_ID", 2}, {"PLAYER_ID", 101}, {"TEAM_ID", 11}, {"COMP_ID", 2}});
        // Both officials have entity id 1, but only type 4 belongs to the competition. The second
        // has type 3 and must survive both kinds of deletion.
        insertRow("OFFICIALS", {{"OFFICIALID", 1}, {"ENTITYID", 1}, {"ENTITYTYPE", 4}});
        insertRow("OFFICIALS", {{"OFFICIALID", 2}, {"ENTITYID", 1}, {"ENTITYTYPE", 3}});
        insertRow("SEASONSTATS", {{"PLAYERID", 101}, {"TEAMID", 11}, {"COMPID", 1}});
        // The two career rows differ in status: the one with 'C' goes with the competition and the
        // one with 'B' stays, so "cs 2" is expected after either deletion.
        insertRow("CAREERSTATS", {{"CAREERID", 1}, {"COMPID", 1}, {"STATUS", "C"}});
        insertRow("CAREERSTATS", {{"CAREERID", 2}, {"COMPID", 1}, {"STATUS", "B"}});
        insertRow("LADDADJ", {{"TEAM_ID", 11}, {"COMP_ID", 1}, {"GROUPNO", -1}});
        insertRow("LADDADJ", {{"TEAM_ID", 11}, {"COMP_ID", 2}, {"GROUPNO", -1}});
        insertRow("LADDERS2", {{"COMPID", 1}, {"TEAMID", 11}, {"ROUNDNO", 1}, {"GROUPNO", -1}});
    }
    QString state()
    {
        // One string for nine tables, in a fixed order. Columns are joined by a slash and rows by
        // a comma, so "reg 1/-1,2/1" means that the registration in competition 1 is marked as
        // deleted and the one in competition 2 is active. A table with no matching rows leaves its
        // part empty.
        return QStringLiteral("comp %1|matches %2|reg %3|off %4|ss %5|cs %6|adj %7|lad %8|cmp %9")
            .arg(rows("select RECSTATUS from COMP where COMP_ID=1").join(','))
            .arg(rows("select RECSTATUS, count(*) from MATCHES where COMP_ID=1 group by 1").join(','))
            .arg(rows("select COMP_ID, RECSTATUS from REGPLAY order by 1").join(','))
            .arg(rows("select OFFICIALID, RECSTATUS from OFFICIALS order by 1").join(','))
            .arg(count("select count(*) from SEASONSTATS"))
            .arg(rows("select CAREERID from CAREERSTATS order by 1").join(','))
            .arg(rows("select COMP_ID from LADDADJ order by 1").join(','))
            .arg(count("select count(*) from LADDERS2"))
            .arg(rows("select COMPID, RECSTATUS from COMPETITORS order by 1").join(','));
    }
};

TEST_F(CompDeleteTest, TheQuestionCountsFixturedAndPlayedGames)
{
    // Played games are counted among the fixtured ones, so 12 and 3 do not add up to 15. The match
    // in competition 2 must not be counted.
    const TCompMatchCounts c = CountCompMatches(conn(), 1);
    EXPECT_EQ(c.fixtured, 12);
    EXPECT_EQ(c.played, 3);
}

TEST_F(CompDeleteTest, SoftDeleteMarksAndDropsStatistics)
{
    DeleteCompetition(conn(), 1, false);
    // The competition, its 12 matches, the registration and the official are kept with status -1.
    // Season statistics and career row 1 are really removed, while adjustments, the ladder row and
    // the competitors stay as they were.
    EXPECT_EQ(state(), "comp -1|matches -1/12|reg 1/-1,2/1|off 1/-1,2/1|ss 0|cs 2|adj 1,2|lad 1|cmp 1/1,2/1");
    EXPECT_EQ(count("select count(*) from MATCHES where COMP_ID=2 and RECSTATUS=1"), 1);
}

TEST_F(CompDeleteTest, HardDeleteSparesOtherCompetitionsAdjustments)
{
    DeleteCompetition(conn(), 1, true);
    // Now the rows themselves are gone, except that the competitor row of competition 1 stays with
    // status -1. The adjustment of team 11 in competition 2 must remain, so the delete has to look
    // at the competition as well as the team.
    EXPECT_EQ(state(), "comp |matches |reg 2/1|off 2/1|ss 0|cs 2|adj 2|lad 0|cmp 1/-1,2/1");
    EXPECT_EQ(count("select count(*) from MATCHES where COMP_ID=2"), 1);
}

TEST_F(CompDeleteTest, AFailureMidwayLeavesEverything)
{
    const QString before = state();
    exec("create exception TEST_NO_DELETE 'no'");
    // The trigger makes the delete on MATCHES fail while the deletion is under way. It is a real
    // database error, raised inside the same work that has to be rolled back.
    exec("create trigger TEST_MATCHES_BD for MATCHES before delete as begin exception TEST_NO_DELETE; end");
    EXPECT_THROW(DeleteCompetition(conn(), 1, true), std::exception);
    // The whole string must match, so work done in other tables before the failure has to be
    // undone too.
    EXPECT_EQ(state(), before);
}

TEST_F(CompDeleteTest, AnUnknownCompetitionChangesNothing)
{
    const QString before = state();
    // A hard delete is the stricter test here: with no competition 99, none of the nine summaries
    // may change, and the call must not throw.
    DeleteCompetition(conn(), 99, true);
    EXPECT_EQ(state(), before);
}

// Adds nothing to CompListTest; the separate name groups the copying tests when they are run or
// filtered.
class CompDuplicateTest : public CompListTest
{
};

TEST_F(CompDuplicateTest, TheRecordIsCopiedWithFlagsReset)
{
    addComp(1, {{"NAME", "Grade A"}, {"STARTED", "T"}, {"NEEDSREDRAW", "T"}, {"LAST_ROUND_PLAYED", 7},
                {"FINALS_DRAWN_UP", "T"}, {"ONLINEID", 555}, {"TAVRIXID", "x1"}, {"NUM_ROUNDS", 18},
                {"COMPSTYLE", 3}, {"NUMGROUPS", 2}});
    // The pool has its own started flag, last round and TAVRIXID, and these must be reset in the
    // copy just like the ones on the competition.
    insertRow("COMPGROUPS", {{"COMPID", 1}, {"GROUPNO", 1}, {"STARTED", "T"}, {"LASTROUNDPLAYED", 4}, {"TAVRIXID", "g"}});
    insertRow("COMPGROUPLEVELS", {{"COMPID", 1}, {"LEVELNO", 1}, {"NUMGROUPS", 2}});
    insertRow("COMPDATES", {{"COMPID", 1}, {"GROUPNO", -1}, {"ROUNDNO", 1}, {"ROUNDDATE", QDate(2025, 4, 5)}});
    addCompetitor(1, 11);
    // With default options no teams and no round dates are copied, but pools and levels are. The
    // source has a competitor and a date, so the zeros below prove that they were left out.
    const int copy = DuplicateComp(conn(), 1, {});
    // 0 would mean that nothing was copied and 1 that the source was used, so a usable copy has an
    // id above 1.
    ASSERT_GT(copy, 1);
    // The start, redraw, finals and last round fields go back to F or 0, and both outside ids
    // become null. The 18 rounds and style 3 are settings and are carried over.
    EXPECT_EQ(rows("select NAME, STARTED, NEEDSREDRAW, LAST_ROUND_PLAYED, FINALS_DRAWN_UP, ONLINEID, TAVRIXID, "
                   "NUM_ROUNDS, COMPSTYLE from COMP where COMP_ID=?",
                   {copy}),
              QStringList{"Copy of Grade A/F/F/0/F/null/null/18/3"});
    EXPECT_EQ(rows("select GROUPNO, STARTED, LASTROUNDPLAYED, TAVRIXID from COMPGROUPS where COMPID=?", {copy}),
              QStringList{"1/F/0/null"});
    EXPECT_EQ(count("select count(*) from COMPGROUPLEVELS where COMPID=?", {copy}), 1);
    EXPECT_EQ(count("select count(*) from COMPDATES where COMPID=?", {copy}), 0);
    EXPECT_EQ(count("select count(*) from COMPETITORS where COMPID=?", {copy}), 0);   // no teams asked for
    TDuplicateOptions dates;
    dates.duplicateRoundDates = true;
    // A second copy of the same source, now with round dates. It gets its own id, so the first
    // copy does not affect the count.
    const int withDates = DuplicateComp(conn(), 1, dates);
    EXPECT_EQ(count("select count(*) from COMPDATES where COMPID=?", {withDates}), 1);
}

TEST_F(CompDuplicateTest, TheWizardsRowIsOverwritten)
{
    addComp(1, {{"NAME", "Grade A"}, {"NUM_ROUNDS", 9}});
    addComp(40, {{"NAME", "New"}, {"ONLINEID", 77}});
    // Given a target row, the copy is written there and the target's id is returned. Name and
    // rounds come from the source, but the ONLINEID 77 already on the row is kept.
    EXPECT_EQ(DuplicateComp(conn(), 1, {}, 40), 40);
    EXPECT_EQ(rows("select NAME, NUM_ROUNDS, ONLINEID from COMP where COMP_ID=40"), QStringList{"Copy of Grade A/9/77"});
    // The missing source is noticed before the target is written: the result is 0 and row 40 keeps
    // the name it got from the first copy.
    EXPECT_EQ(DuplicateComp(conn(), 99, {}, 40), 0);   // no source: nothing written
    EXPECT_EQ(rows("select NAME from COMP where COMP_ID=40"), QStringList{"Copy of Grade A"});
}

TEST_F(CompDuplicateTest, ModeOneMakesNewTeamsWithTheSameNames)
{
    addComp(1);
    // Teams 11 to 18 alternate between pools 1 and 2, so the test can show that the pools are not
    // taken over in this mode.
    for (int t = 0; t < 8; ++t)
        addCompetitor(1, 11 + t, 1 + t % 2, t + 1);
    TDuplicateOptions o;
    o.duplicateTeams = true;
    o.teamMode = 1;
    const int copy = DuplicateComp(conn(), 1, o);
    EXPECT_EQ(count("select count(*) from TEAMS where COMP_ID=?", {copy}), 8);
    // All 8 competitors end up in group -1: the smallest and the largest group number are both -1.
    EXPECT_EQ(rows("select count(*), min(c.GROUPNO), max(c.GROUPNO) from COMPETITORS c where c.COMPID=?", {copy}),
              QStringList{"8/-1/-1"});
    // None of the old team ids may appear as a competitor of the copy; the new competition must
    // point to its own new teams.
    EXPECT_EQ(count("select count(*) from COMPETITORS where COMPID=? and COMPETITORID between 11 and 18", {copy}), 0);
    // Number 3 comes from t = 2, which is team 11 + 2 = 13, so the new team carries the old name
    // under a new id.
    EXPECT_EQ(rows("select t.NAME from TEAMS t where t.COMP_ID=? and t.TEAM_NUMBER=3", {copy}), QStringList{"Team 13"});
}

TEST_F(CompDuplicateTest, ModeTwoKeepsThePoolsAndRegistersPlayersOnce)
{
    addComp(1);
    addComp(40);
    addCompetitor(1, 11, 1, 1);
    addCompetitor(1, 12, 2, 2);
    addCompetitor(1, 11, 1001, 1);   // the finals group stays behind
    // The last argument marks this competitor as deleted, so team 13 must not reach the copy.
    addCompetitor(1, 13, 1, 3, -1, {}, -1);
    insertRow("REGPLAY", {{"REGPLAY_ID", 1}, {"PLAYER_ID", 101}, {"TEAM_ID", 11}, {"COMP_ID", 1}, {"PLAYNO", 7}});
    insertRow("REGPLAY", {{"REGPLAY_ID", 2}, {"PLAYER_ID", 102}, {"TEAM_ID", 12}, {"COMP_ID", 1}});
    // Player 101 already has a deleted registration for the same team in the target. The copy must
    // end with one active row for this player and not with a second one beside the old.
    insertRow("REGPLAY", {{"REGPLAY_ID", 3}, {"PLAYER_ID", 101}, {"TEAM_ID", 11}, {"COMP_ID", 40}, {"RECSTATUS", -1}});
    TDuplicateOptions o;
    o.duplicateTeams = true;
    o.teamMode = 2;
    o.duplicateRegisteredPlayers = true;
    EXPECT_EQ(DuplicateComp(conn(), 1, o, 40), 40);
    // Teams 11 and 12 keep their ids and pools 1 and 2. Team 11 appears once, because its place in
    // group 1001 is not copied.
    EXPECT_EQ(rows("select COMPETITORID, GROUPNO from COMPETITORS where COMPID=40 order by 1"),
              (QStringList{"11/1", "12/2"}));
    EXPECT_EQ(rows("select PLAYER_ID, TEAM_ID, RECSTATUS from REGPLAY where COMP_ID=40 order by 1"),
              (QStringList{"101/11/1", "102/12/1"}));
}

TEST_F(CompDuplicateTest, MessagesAfterTheCopy)
{
    struct Case
    {
        TDuplicateOptions o;
        const char *middle;
    };
    // The members are given by position. The first decides whether teams are copied at all; when
    // it is false the team mode of 1 in the first case has no effect on the text. With mode 2 the
    // last member decides whether players are mentioned.
    const Case cases[] = {{{false, false, 1, false}, " without any teams."},
                          {{true, false, 1, false}, " with the same team names, but different teams."},
                          {{true, false, 2, true}, " with the same teams and registered players."},
                          {{true, false, 2, false}, " with the same teams but not the players."}};
    for (const Case &c : cases)
        EXPECT_EQ(DuplicationMessage(c.o), QStringLiteral("Competition duplicated") + c.middle +
                                               "\nYou may need to edit the competition details before drawing a fixture.");
}

TEST_F(CompListTest, ArchiveAndGroupChoicesCarryTheIds)
{
    EXPECT_TRUE(ArchiveChoices(conn(), 0).isEmpty());
    addComp(1, {{"NAME", "Smith, Jones Cup"}, {"ABBREVIATION", "SJC"}, {"NUM_ROUNDS", 10}, {"LAST_ROUND_PLAYED", 4}});
    addComp(2, {{"NAME", "Archived"}, {"RECSTATUS", 0}});
    addComp(3, {{"NAME", "Deleted"}, {"RECSTATUS", -1}});
    // With 0 only the active competition is offered, with 1 below only the archived one. The one
    // with status -1 appears in neither list.
    const QList<TCompChoice> current = ArchiveChoices(conn(), 0);
    ASSERT_EQ(current.size(), 1);
    EXPECT_EQ(current[0].text, "1,Smith, Jones Cup,SJC (4 of 10 rounds)");
    // The id is the first field, so reading up to the first comma works even though the name
    // "Smith, Jones Cup" contains a comma itself.
    EXPECT_EQ(current[0].text.section(',', 0, 0).toInt(), 1);
    const QList<TCompChoice> archived = ArchiveChoices(conn(), 1);
    ASSERT_EQ(archived.size(), 1);
    EXPECT_EQ(archived[0].compId, 2);
    QStringList names;
    for (const TCompChoice &c : GroupSelectionChoices(conn()))
        names << QString::number(c.compId);
    // The group choices include the archived and the deleted competition. They come in order of
    // name, Archived, Deleted, Smith, which gives the ids 2, 3, 1.
    EXPECT_EQ(names, (QStringList{"2", "3", "1"}));
}

} // namespace

// With a warehouse profile, the copy of a basketball competition is logged for
// the warehouse with its pools, as a new competition or over the wizard's row
// (sent already), and keeps the source's ladder name and display order as
// they are: the update's fills stay out of the copy.
TEST_F(CompDuplicateTest, TheCopyIsLoggedForTheWarehouseAndKeepsItsColumns)
{
    struct Case
    {
        const char *name;
        int wizardRow;
        const char *logged;   // the copy's pending change-log row
    };
    const Case cases[] = {{"new competition", 0, "0"}, {"the wizard's row", 40, "1"}};
    // Set up before the competitions are added. Their sport number 6 is the one for which the test
    // expects log rows.
    exec("insert into KBYUPLOADERPROFILES (PROFILEID, DESCRIPTION, UPLOADERTYPE) values (6, 'Warehouse', 6)");
    addComp(1, {{"NAME", "Hoops"}, {"SPORT_ID", 6}, {"LADDER_NAME", ""}});
    insertRow("COMPGROUPS", {{"COMPID", 1}, {"GROUPNO", 1}});
    addComp(40, {{"NAME", "New"}, {"SPORT_ID", 6}});
    // Setting up the competitions may have left log rows of its own. Marking them as uploaded
    // makes sure that what is pending below was written by the copying.
    exec("update KBIDWHLOG set UPLOADED=LASTUPDATED, POSTED=LASTUPDATED");
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const int copy = DuplicateComp(conn(), 1, {}, c.wizardRow);
        ASSERT_GT(copy, 1);
        EXPECT_EQ(rows("select NAME, LADDER_NAME, DISPLAYORDER from COMP where COMP_ID=?", {copy}),
                  QStringList{"Copy of Hoops//null"});
        // A log row is pending when it was updated after its last upload; one never uploaded is
        // compared with a date far in the past and so counts too. Filtering by the copy's id keeps
        // the rows of the first case out of the second.
        EXPECT_EQ(rows("select AREAID, ACTIONTYPE, ID2 from KBIDWHLOG where ID1=? and"
                       " LASTUPDATED>coalesce(UPLOADED, '1899-12-31') order by AREAID",
                       {copy}),
                  (QStringList{QStringLiteral("6/%1/null").arg(c.logged), "8/0/1"}));
    }
}
