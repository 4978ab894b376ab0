// Entering existing teams into a competition in bulk: the candidates listed,
// the questions, reactivated rows, registrations brought along, and one
// transaction for the lot.
#include "CompFixture.h"

#include <competitions/InsertTeams.h>
#include <core/ErrorBox.h>

using namespace pennant;
using namespace pennant::competitions;
using pennant::testing::CompTest;

namespace {

// Sets up two competitions and four current teams of one club; competition 1 takes the inserts,
// and 2 serves for being entered elsewhere. The readers return a row as its columns joined with
// '/', so an expectation such as 11/1/-1/HBW/1 is id, number, group, Alternate_ID and RecStatus.
class InsertTeamsTest : public CompTest
{
protected:
    void SetUp() override
    {
        addComp(1, {{"NAME", "Winter"}, {"NUM_TEAMS", 6}, {"TEAMS_REGISTERED", 0}, {"ABBREVIATION", "W"},
                    {"COMPETITORTYPE", 1}, {"STARTED", "F"}});
        addComp(2, {{"NAME", "Summer"}, {"NUM_TEAMS", 6}, {"COMPETITORTYPE", 1}});
        // HB here and the W of competition 1 together make the HBW that later expectations read in
        // Alternate_ID, so changing either abbreviation changes those strings.
        insertRow("CLUBS", {{"CLUB_ID", 9}, {"NAME", "Harbour"}, {"ABBREVIATION", "HB"}, {"RECSTATUS", 1}});
        for (int t = 11; t <= 14; ++t)
            exec("insert into TEAMS (TEAM_ID, NAME, RECSTATUS, TEAMISPLAYER, CLUB_ID) values (?, ?, 1, 'F', 9)",
                 {t, QString("Team %1").arg(t)});
    }
    void registration(int player, int team, int comp, int recStatus = 1)
    {
        // PLAYRAW is filled once per player, because a test that loops clears Regplay but leaves
        // the player, and a second insert for 501 would otherwise add the same PLAYER_ID again.
        if (count("select count(*) from PLAYRAW where PLAYER_ID=?", {player}) == 0)
            insertRow("PLAYRAW", {{"PLAYER_ID", player}, {"SURNAME", QString("P%1").arg(player)}});
        insertRow("REGPLAY", {{"PLAYER_ID", player}, {"TEAM_ID", team}, {"COMP_ID", comp}, {"PLAYNO", "7"},
                              {"RECSTATUS", recStatus}});
    }
    // Runs the list statement as a derived table so that two of its columns can be picked. There
    // is no outer order, so the sequence the tests compare is whatever the statement itself
    // yields.
    QStringList listed(TTeamStatusFilter filter = TTeamStatusFilter::Current)
    {
        const TTeamList list = InsertTeamListSql(1, filter, "EN");
        return rows("select Team_ID, Status from (" + QString(list.sql).replace("\n", " ") + ")", list.params);
    }
    QStringList competitors(int compId = 1)
    {
        return rows("select CompetitorID, CompetitorNo, GroupNo, Alternate_ID, RecStatus from Competitors where "
                    "CompID=? order by CompetitorID",
                    {compId});
    }
    QStringList registrations(int compId = 1)
    {
        return rows("select Player_ID, Team_ID, PlayNo, Finals, RecStatus from Regplay where Comp_ID=? order by 1, 2",
                    {compId});
    }
};

TEST_F(InsertTeamsTest, ListsRealTeamsNotYetCurrentByStatus)
{
    // The placeholder teams (0 to -4) come with the database.
    ASSERT_GT(count("select count(*) from TEAMS where TEAM_ID<=0 and RECSTATUS in (0,1)"), 0);
    // Team 20 has TEAMISPLAYER set to T, and none of the three expected lists holds it, although
    // it is current and not entered.
    exec("insert into TEAMS (TEAM_ID, NAME, RECSTATUS, TEAMISPLAYER) values (20, 'A Pair', 1, 'T')");
    exec("insert into TEAMS (TEAM_ID, NAME, RECSTATUS, TEAMISPLAYER) values (21, 'Old Boys', 0, 'F')");
    addCompetitor(1, 11);                     // current: not offered
    addCompetitor(1, 12, -1, 0, -1, {}, -1);  // removed: offered again
    struct Case
    {
        TTeamStatusFilter filter;
        QStringList rows;
    };
    const QList<Case> cases{
        {TTeamStatusFilter::Current, {"12/Current", "13/Current", "14/Current"}},
        {TTeamStatusFilter::Historical, {"21/Historical"}},
        {TTeamStatusFilter::All, {"21/Historical", "12/Current", "13/Current", "14/Current"}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(listed(c.filter), c.rows);
    // The team's team competitions.
    addCompetitor(2, 13);
    // Team 13 has joined competition 2 by now, so its Competitions column holds Summer. It is
    // still listed, since being entered elsewhere does not withhold a team from competition 1.
    const TTeamList list = InsertTeamListSql(1, TTeamStatusFilter::Current, "EN");
    EXPECT_EQ(rows("select Competitions from (" + QString(list.sql).replace("\n", " ") + ") where Team_ID=13",
                   list.params),
              QStringList{"Summer"});
}

TEST_F(InsertTeamsTest, NewRowsTakeNumbersAndRegistrations)
{
    // 501 and 504 are registered under competition 0 and 503 under one its team plays in, so all
    // three reach competition 1. 502 stays behind, as team 11 has no row in competition 2.
    registration(501, 11, 0);
    registration(502, 11, 2);  // of a competition the team is not in
    addCompetitor(2, 12);
    registration(503, 12, 2);
    registration(504, 12, 0);
    dialogs.answer(ui::Button::Yes, "Team 12 is already in Summer. Are you sure you wish to add them?");
    const TInsertTeamsResult r = InsertTeams(conn(), 1, {11, 12}, true);
    EXPECT_EQ(r.inserted, (QList<int>{11, 12}));
    EXPECT_EQ(competitors(), (QStringList{"11/1/-1/HBW/1", "12/2/-1/HBW/1"}));
    EXPECT_EQ(rows("select Team_ID, Team_Number from Teams where Team_ID in (11,12) order by 1"),
              (QStringList{"11/1", "12/2"}));
    EXPECT_EQ(count("select Teams_Registered from Comp where Comp_ID=1"), 2);
    EXPECT_EQ(registrations(), (QStringList{"501/11/7/T/1", "503/12/7/T/1", "504/12/7/T/1"}));
    EXPECT_EQ(dialogs.pending(), 0);
}

TEST_F(InsertTeamsTest, WithoutPlayersOnlyCompetitorRowsAreWritten)
{
    registration(501, 11, 0);
    EXPECT_NO_THROW((void)InsertTeams(conn(), 1, {11}, false));
    EXPECT_EQ(competitors().size(), 1);
    EXPECT_TRUE(registrations().isEmpty());
}

TEST_F(InsertTeamsTest, ATeamAnsweredNoIsSkippedAndTheRestGoIn)
{
    addCompetitor(2, 12);
    // Team 12 uses up no number when it is turned down: 13 gets 2, so the numbers have no gap.
    dialogs.answer(ui::Button::No, "Team 12 is already in Summer");
    const TInsertTeamsResult r = InsertTeams(conn(), 1, {11, 12, 13}, true);
    EXPECT_EQ(r.inserted, (QList<int>{11, 13}));
    EXPECT_EQ(r.skipped, QList<int>{12});
    EXPECT_EQ(competitors(), (QStringList{"11/1/-1/HBW/1", "13/2/-1/HBW/1"}));
}

TEST_F(InsertTeamsTest, AReactivatedTeamGetsItsRowAndRegistrationsOnlyWhenPlayingNowhereElse)
{
    struct Case
    {
        bool elsewhere;
        QString registration;
    };
    for (const Case &c : {Case{false, "501/11/7/F/1"}, Case{true, "501/11/7/F/-1"}}) {
        // Both cases use one database, so rows, the registered count and queued answers are reset
        // before each.
        exec("delete from Competitors");
        exec("delete from Regplay");
        exec("Update Comp set Teams_Registered=0");
        // The removed row carries number 5, and the reactivated row must still hold 5 rather than
        // be given number 1. Its registration keeps Finals F, where a newly brought one has T, and
        // returns to status 1 only if the team plays nowhere else.
        addCompetitor(1, 11, -1, 5, -1, {}, -1);
        registration(501, 11, 1, -1);
        if (c.elsewhere)
            addCompetitor(2, 11);
        dialogs.clear();
        if (c.elsewhere)
            dialogs.answer(ui::Button::Yes);
        const TInsertTeamsResult r = InsertTeams(conn(), 1, {11}, true);
        EXPECT_EQ(r.reactivated, QList<int>{11});
        EXPECT_EQ(rows("select CompetitorNo, RecStatus from Competitors where CompID=1"), QStringList{"5/1"});
        EXPECT_EQ(rows("select Player_ID, Team_ID, PlayNo, Finals, RecStatus from Regplay where Comp_ID=1"),
                  QStringList{c.registration})
            << c.elsewhere;
    }
}

TEST_F(InsertTeamsTest, AFullCompetitionNotExpandedTakesNoTeam)
{
    // One place: 11 fills it, 12 meets the No and is skipped, 13 meets the Yes, which raises
    // Num_Teams from 1 to 2 and marks the competition for redrawing. The answers must be queued in
    // that order, as both match the same question.
    exec("Update Comp set Num_Teams=1 where Comp_ID=1");
    dialogs.answer(ui::Button::No, "There are no vacancies in this competition.");
    dialogs.answer(ui::Button::Yes, "There are no vacancies");
    const TInsertTeamsResult r = InsertTeams(conn(), 1, {11, 12, 13}, true);
    EXPECT_EQ(r.inserted, (QList<int>{11, 13}));
    EXPECT_EQ(r.skipped, QList<int>{12});
    // The third went in after the competition was expanded.
    EXPECT_EQ(rows("select Num_Teams, Teams_Registered, NeedsRedraw from Comp where Comp_ID=1"),
              QStringList{"2/2/T"});
    EXPECT_EQ(competitors(), (QStringList{"11/1/-1/HBW/1", "13/2/-1/HBW/1"}));
}

TEST_F(InsertTeamsTest, AFailureKeepsNothing)
{
    // A competitor row that cannot be written fails the whole insert.
    exec("alter table Competitors add constraint CHK_TEST check (CompetitorID<>13)");
    // Gives team 11 something to bring along, so that the empty registration list below shows a
    // rollback and not merely that there was nothing to copy.
    registration(501, 11, 0);
    try {
        (void)InsertTeams(conn(), 1, {11, 13}, true);
        ADD_FAILURE() << "the failure did not leave the insert";
    } catch (const NamedFailure &e) {
        // What the window's box shows.
        EXPECT_TRUE(QString::fromUtf8(e.what()).startsWith("An error has occurred in adding competitors."));
    }
    // Team 11 could be written and comes before 13 in the list, so its row, its registration and
    // the count must be undone as well.
    EXPECT_TRUE(competitors().isEmpty());
    EXPECT_TRUE(registrations().isEmpty());
    EXPECT_EQ(count("select Teams_Registered from Comp where Comp_ID=1"), 0);
}

} // namespace
