// The officials list of a competition, the statistics profile activation and
// the cricket result types, without the window.
#include "CompFixture.h"

#include <competitions/CompOfficialsStats.h>
#include <core/UserRights.h>

using namespace pennant;
using namespace pennant::competitions;
using pennant::testing::CompTest;

namespace {

// UserRights() is state outside the test object, so it is filled before each test and cleared
// afterwards. Otherwise a right withdrawn in one test could carry over into the next.
class CompOfficialsStatsTest : public CompTest
{
protected:
    void SetUp() override { UserRights().LoadFromLevelStr(QString(50, QLatin1Char('T'))); }
    void TearDown() override { UserRights().Clear(); }
    QStringList listed(int compId)
    {
        // The competition id is the query's one positional parameter. Sorting by the first column
        // puts the rows in OfficialID order, which keeps the comparison stable.
        return rows("select OfficialID, Official_Name, Official_Position from (" +
                        CompOfficialsSql("EN").replace("\n", " ") + ") order by 1",
                    {compId});
    }
    // If the sport had no profile, min would give null and toInt would turn it into 0. The first
    // activation test therefore asserts a value above 0 before using it.
    int profile() { return scalar("select min(ProfileID) from StatProfile where SportID=1").toInt(); }
    TStatProfileServices services()
    {
        // Both services report success and only leave a trace: commits counts the saves and
        // rebuilt holds "sport/competition". The lambdas capture this, so they must not outlive
        // the test object.
        TStatProfileServices s;
        s.commitRecord = [this] {
            ++commits;
            return true;
        };
        s.rebuildPlayerStats = [this](int sport, int comp) {
            rebuilt << QString("%1/%2").arg(sport).arg(comp);
            return true;
        };
        return s;
    }
    int commits = 0;
    QStringList rebuilt;
};

TEST_F(CompOfficialsStatsTest, ARemovedOfficialIsHiddenButKept)
{
    addComp(1);
    insertRow("PLAYRAW", {{"PLAYER_ID", 70}, {"FIRST_NAME", "Ann"}, {"SURNAME", "Lee"}});
    insertRow("CODES", {{"UNIQUEID", 9001}, {"CODETYPE", -14}, {"SPORTID", -1}, {"NAME", "Umpire"}});
    // The second row is the same person in the same position, but for entity 2. It must neither
    // show in the list of competition 1 nor be touched by the removal there.
    for (int id : {1, 2})
        insertRow("OFFICIALS", {{"OFFICIALID", id}, {"PLAYERID", 70}, {"TYPEID", 9001}, {"ENTITYTYPE", 4},
                                {"ENTITYID", id == 1 ? 1 : 2}, {"RECSTATUS", 1}});
    EXPECT_EQ(listed(1), QStringList{"1/Ann Lee/Umpire"});
    dialogs.answer(ui::Button::No, "Are you sure you wish to delete Ann Lee from the position Umpire?");
    EXPECT_FALSE(RemoveCompOfficial(conn(), 1, "Ann Lee", "Umpire"));
    EXPECT_EQ(listed(1).size(), 1);
    dialogs.answer(ui::Button::Yes);
    EXPECT_TRUE(RemoveCompOfficial(conn(), 1, "Ann Lee", "Umpire"));
    EXPECT_TRUE(listed(1).isEmpty());
    // Removal sets RecStatus to -1 on official 1 and keeps the row. Official 2 keeps its 1,
    // although name and position are the same.
    EXPECT_EQ(rows("select OfficialID, RecStatus from Officials order by 1"), (QStringList{"1/-1", "2/1"}));
}

TEST_F(CompOfficialsStatsTest, AProfileWithoutSeasonStatisticsOnlyTellsItWasApplied)
{
    addComp(1);
    ASSERT_GT(profile(), 0);
    dialogs.answer(ui::Button::Yes, "This will activate all statistics in this profile");
    EXPECT_TRUE(ActivateStatProfile(conn(), 1, 1, profile(), services()));
    EXPECT_EQ(commits, 1);
    // Two dialogs are expected, the confirmation and the closing message. The size is asserted
    // first because the next line reads the second entry.
    ASSERT_EQ(dialogs.asked().size(), 2);
    EXPECT_EQ(dialogs.asked().at(1).text, "Stats Profile has been applied to this competition.");
    EXPECT_GT(count("select count(*) from ActiveStats where CompID=1"), 0);
    EXPECT_TRUE(rebuilt.isEmpty());
}

TEST_F(CompOfficialsStatsTest, TheRebuildQuestionFollowsSeasonStatisticsAndRights)
{
    struct Case
    {
        ui::Button answer;
        bool rights;
        QStringList rebuilt;
        QString last;
    };
    // No leaves the question itself as the last dialog. Yes without the right ends in the refusal,
    // and Yes with it calls the rebuild once for sport 1 and competition 1, recorded as "1/1".
    const QList<Case> cases{
        {ui::Button::No, true, {}, "Statistics may need to be rebuilt for this competition if this profile has altered "
                                   "active competition statistics, would you like to do this now?"},
        {ui::Button::Yes, false, {}, "You do not have access rights to this area. Please contact your system "
                                     "administrator for more information."},
        {ui::Button::Yes, true, {"1/1"}, "Player stats rebuilt"},
    };
    addComp(1);
    // This one season statistics row is what brings up the rebuild question; the test above has
    // none and is not asked.
    insertRow("SEASONSTATS", {{"PLAYERID", 70}, {"TEAMID", 5}, {"COMPID", 1}, {"NEEDSREBUILD", "F"}});
    for (const Case &c : cases) {
        // Back to 'F' for each case, so that the 'T' checked below must come from the activation
        // just made.
        exec("Update SeasonStats set NeedsRebuild='F'");
        rebuilt.clear();
        dialogs.clear();
        QString levels(50, QLatin1Char('T'));
        // RightPosition counts from 1 and the string index from 0, hence the minus one. Just this
        // right is taken away.
        if (!c.rights)
            levels[RightPosition(raPlayerStats) - 1] = QLatin1Char('F');
        UserRights().LoadFromLevelStr(levels);
        dialogs.answer(ui::Button::Yes).answer(c.answer, "Statistics may need to be rebuilt");
        EXPECT_TRUE(ActivateStatProfile(conn(), 1, 1, profile(), services()));
        EXPECT_EQ(rows("select NeedsRebuild from SeasonStats"), QStringList{"T"});
        EXPECT_EQ(rebuilt, c.rebuilt);
        EXPECT_EQ(dialogs.asked().last().text, c.last);
    }
    // No profile chosen: nothing asked.
    dialogs.clear();
    EXPECT_FALSE(ActivateStatProfile(conn(), 1, 1, 0, services()));
    EXPECT_TRUE(dialogs.asked().isEmpty());
}

TEST_F(CompOfficialsStatsTest, CricketResultTypesOfTheTemplate)
{
    // The control rows refer to both templates and types, so they are deleted first.
    exec("delete from ResultCtrl");
    exec("delete from ResultTemplates");
    exec("delete from ResultTypes");
    insertRow("RESULTTYPES", {{"RESULT_TYPE_ID", 1}, {"NAME", "Outright Win"}});
    insertRow("RESULTTYPES", {{"RESULT_TYPE_ID", 2}, {"NAME", "Outright Loss"}});
    insertRow("RESULTTEMPLATES", {{"RESULT_ID", 5}, {"NAME", "Cricket"}});
    insertRow("RESULTCTRL", {{"RESULT_ID", 5}, {"RESULT_TYPE_ID", 2}, {"POINTS", 0}, {"OTHERTEAM", 1}});
    insertRow("RESULTCTRL", {{"RESULT_ID", 5}, {"RESULT_TYPE_ID", 1}, {"POINTS", 6.5}, {"OTHERTEAM", 2}});
    // Type 2 was inserted before type 1, yet type 1 is expected first, so the order has to come
    // from the query and not from insertion. The 6.5 shows that half points survive.
    EXPECT_EQ(rows("select Result_Type_ID, Name, Points, OtherTeam from (" + CricketResultTypesSql().replace("\n", " ") +
                       ")",
                   {5}),
              (QStringList{"1/Outright Win/6.5/2", "2/Outright Loss/0/1"}));
}

} // namespace
