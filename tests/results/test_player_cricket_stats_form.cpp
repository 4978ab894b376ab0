// The cricket player innings editor offscreen: moving among the batters,
// committing each, the fielding side's players, Cancel.
#include "MatchFixture.h"

#include <results/forms/PlayerCricketStatsForm.h>

#include <QComboBox>

using namespace pennant;
using namespace pennant::results;
using pennant::testing::MatchTest;

namespace {

// Gives the tests a match whose innings rows cover both sides, and opens the editor on whichever
// batter a test names. The tests call the form's click methods themselves and then compare its
// data sets with the stored rows.
class InningsTest : public MatchTest
{
protected:
    InningsTest()
    {
        // Side 801 bats 80101, 80102, 80103 in that order; 80102 belongs to two clubs.
        int order = 0;
        // Runs start at 0, so a later test can tell a stored figure from one that was given up.
        for (int p : {80101, 80102, 80103})
            exec("insert into PLAYERINNINGS (MATCH_ID, PLAYER_ID, TEAM_ID, INNINGS_NUM, BAT_POSITION, RUNS_SCORED)"
                 " values (?, ?, ?, 1, ?, 0)",
                 {Match, p, Team1, ++order});
        for (int p : {80201, 80202})
            exec("insert into PLAYERINNINGS (MATCH_ID, PLAYER_ID, TEAM_ID, INNINGS_NUM) values (?, ?, ?, 1)",
                 {Match, p, Team2});
        // 80203 has a row in innings 2 only, so an innings 1 editor must leave him out of the
        // fielders.
        exec("insert into PLAYERINNINGS (MATCH_ID, PLAYER_ID, TEAM_ID, INNINGS_NUM) values (?, 80203, ?, 2)",
             {Match, Team2});
        exec("insert into CLUBS (CLUB_ID, NAME) values (61, 'East')");
        exec("insert into CLUBS (CLUB_ID, NAME) values (62, 'West')");
        // Two memberships for one batter: a plain join to the clubs would return 80102 twice and
        // make four batters of three.
        exec("insert into MEMBERCLUBS (MEMBERCLUB_ID, PLAYER_ID, CLUB_ID) values (1, 80102, 61)");
        exec("insert into MEMBERCLUBS (MEMBERCLUB_ID, PLAYER_ID, CLUB_ID) values (2, 80102, 62)");
    }

    // The caller owns the form. Match, player, innings and both sides are set before FormShow,
    // which is called directly in place of showing a window.
    std::unique_ptr<TEditPlayerCricketstats> open(int player)
    {
        auto form = std::make_unique<TEditPlayerCricketstats>(conn());
        form->MatchID = Match;
        form->PlayerID = player;
        form->InningsNo = 1;
        form->BattingTeamID = Team1;
        form->FieldingTeamID = Team2;
        form->FormShow();
        return form;
    }
};

} // namespace

TEST_F(InningsTest, PreviousWrapsToTheLastBatterAndNextStopsThere)
{
    auto form = open(80101);
    EXPECT_EQ(form->Batters.recordCount(), 3);  // the two-club batter once
    EXPECT_EQ(form->windowTitle(), "Match Statistics for First80101 Sur80101 Innings 1");
    // The steps run on one form, so each starts where the last one ended: Prior from 80101 wraps
    // to 80103, and Next then stays on 80103.
    struct Step { bool (TEditPlayerCricketstats::*move)(); int player; };
    const Step steps[] = {{&TEditPlayerCricketstats::PriorClick, 80103}, {&TEditPlayerCricketstats::NextClick, 80103},
                          {&TEditPlayerCricketstats::FirstClick, 80101}, {&TEditPlayerCricketstats::NextClick, 80102},
                          {&TEditPlayerCricketstats::LastClick, 80103}, {&TEditPlayerCricketstats::PriorClick, 80102}};
    for (const Step &s : steps) {
        ASSERT_TRUE(((*form).*(s.move))());
        // The innings row and the batter list must move together, or figures would be entered
        // against the wrong name.
        EXPECT_EQ(form->Innings.value("PLAYER_ID").toInt(), s.player);
        EXPECT_EQ(form->Batters.value("PLAYER_ID").toInt(), s.player);
    }
}

TEST_F(InningsTest, AMovedFromBatterKeepsHisFiguresWhenTheDialogIsCancelled)
{
    auto form = open(80101);
    form->Innings.setValue("RUNS_SCORED", 42);
    form->Innings.setValue("BOWLER_ID", 80201);
    // Moving on stores the 42 and the bowler for 80101; the 7 set afterwards belongs to 80102 and
    // is still unsaved at Cancel.
    ASSERT_TRUE(form->NextClick());
    form->Innings.setValue("RUNS_SCORED", 7);
    // The shown batter's 7 is named first; No loses it.
    script.answer(ui::Button::No, "the figures of First80102 Sur80102 in innings 1");
    form->CancelClick();
    // Nothing left in the script means the question really was asked.
    EXPECT_EQ(script.pending(), 0);
    EXPECT_EQ(form->result(), QDialog::Rejected);
    EXPECT_EQ(count("select RUNS_SCORED from PLAYERINNINGS where PLAYER_ID=80101 and INNINGS_NUM=1"), 42);
    EXPECT_EQ(count("select BOWLER_ID from PLAYERINNINGS where PLAYER_ID=80101 and INNINGS_NUM=1"), 80201);
    EXPECT_EQ(count("select RUNS_SCORED from PLAYERINNINGS where PLAYER_ID=80102 and INNINGS_NUM=1"), 0);
}

TEST_F(InningsTest, TheBowlerComesFromTheFieldingSideOfTheInningsAndCanBeRemoved)
{
    auto form = open(80102);
    EXPECT_EQ(form->Fielders.recordCount(), 2);
    auto *bowler = qobject_cast<QComboBox *>(form->fields()->editor("BOWLER_ID"));
    ASSERT_NE(bowler, nullptr);
    QStringList names;
    for (int i = 0; i < bowler->count(); ++i)
        names << bowler->itemText(i);
    EXPECT_TRUE(names.contains("Sur80201, First80201"));
    EXPECT_FALSE(names.contains("Sur80203, First80203"));
    form->Innings.setValue("BOWLER_ID", 80202);
    // The assistor is set as well, to show that removing the bowler leaves him in place.
    form->Innings.setValue("ASSISTOR_ID", 80201);
    form->RemoveBowler();
    EXPECT_TRUE(form->Innings.value("BOWLER_ID").isNull());
    ASSERT_TRUE(form->OKClick());
    EXPECT_EQ(form->result(), QDialog::Accepted);
    // No innings condition is needed, as 80102 has a single row.
    EXPECT_TRUE(scalar("select BOWLER_ID from PLAYERINNINGS where PLAYER_ID=80102").isNull());
    EXPECT_EQ(count("select ASSISTOR_ID from PLAYERINNINGS where PLAYER_ID=80102"), 80201);
}
