// The regrading window offscreen: opening on a competition, a move between
// the sides, the new doubles team, closing, and the right on every opener.

#include "MovementFixture.h"

#include "app/TeamWindows.h"
#include "core/ErrorBox.h"
#include "competitions/forms/TeamListForms.h"
#include "fixtures/GameTexts.h"
#include "ladders/StatsModule.h"
#include "organisation/forms/TeamMovementForm.h"
#include "organisation/forms/TeamsForm.h"
#include "platform/ui/DataGrid.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>

namespace pennant::organisation::test {

using ui::Button;

class MovementFormTest : public MovementTest {
protected:
    void SetUp() override
    {
        MovementTest::SetUp();
        fixtureWindows.onMatchPicker = [this](const fixtures::MatchPickerCall &call) { pickerCalls.append(call); };
    }
    // Index of the entry of the competition and group on a side.
    static int entryOf(const TTeamMovementForm &form, int compId, int groupNo = -1)
    {
        const auto &entries = form.sides[0].entries;
        for (int i = 0; i < entries.size(); ++i)
            if (entries[i].CompID == compId && entries[i].GroupNo == groupNo)
                return i;
        return -1;
    }
    QList<fixtures::MatchPickerCall> pickerCalls;
};

TEST_F(MovementFormTest, OpensOnTheStartCompetitionAndMovesATeamRight)
{
    TStatsModule stats(conn());
    TTeamMovementForm form(conn());
    form.pickNumber = picker();
    form.StartCompID = 1;
    form.show();
    TTeamMovementForm::Side &left = form.sides[0];
    TTeamMovementForm::Side &right = form.sides[1];
    EXPECT_EQ(left.combo->currentText(), "1 - Division 1");
    EXPECT_EQ(left.teamsLabel->text(), "10 Teams");
    EXPECT_EQ(left.roundsLabel->text(), "4 of 9 rounds played.");
    EXPECT_EQ(left.byesLabel->text(), "0 byes");
    EXPECT_TRUE(left.moveOut->isEnabled());
    EXPECT_FALSE(form.btnMoveRight->isEnabled()) << "only once both sides have a competition";
    EXPECT_FALSE(right.redraw->isEnabled());

    form.SelectCompetition(1, entryOf(form, 2));
    EXPECT_EQ(right.teamsLabel->text(), "7 Teams");
    EXPECT_EQ(right.byesLabel->text(), "1 bye");
    EXPECT_TRUE(form.btnMoveRight->isEnabled());
    ASSERT_EQ(form.selectedTeam(0), 101);

    // Another workstation renames the competition while the window is open.
    exec("update Comp set Name='Division One' where Comp_ID=1");
    dialogs.answer(Button::Yes, QStringLiteral("Are you sure you wish to move Team 101 from Division 1 to Division 2?"))
        .answer(Button::No, QStringLiteral("transfer in"))
        .answer(Button::No, QStringLiteral("have been made into byes"))
        .answer(Button::No, QStringLiteral("has been reduced\nfrom 1 to 0"));
    form.MoveTeam(0);
    EXPECT_EQ(dialogs.pending(), 0);
    // The window asked the round itself, before the move.
    ASSERT_EQ(pickRequests.size(), 1);
    EXPECT_EQ(pickRequests[0].Numbers, (QList<int>{5, 6, 7, 8, 9}));
    EXPECT_EQ(left.teamsLabel->text(), "9 Teams");
    EXPECT_EQ(right.teamsLabel->text(), "8 Teams");
    EXPECT_EQ(left.byesLabel->text(), "1 bye");
    EXPECT_EQ(right.byesLabel->text(), "0 byes");
    EXPECT_EQ(compValue(1, "Name").toString(), "Division One");
    ASSERT_EQ(pickerCalls.size(), 2) << "each side's matches offered for editing";
    EXPECT_EQ(pickerCalls[0].compId, 1);
    EXPECT_EQ(pickerCalls[1].compId, 2);
    EXPECT_EQ(pickerCalls[1].caption, "Select Match for Editing");
    EXPECT_TRUE(form.ByeNumbersTouched);

    // Closing renumbers the placeholder sides that differ.
    exec("update Matches set Team_1_Number=7 where Team_1=-1");
    exec("update Matches set Team_2_Number=7 where Team_2=-1");
    form.reject();
    EXPECT_EQ(count("select count(*) from Matches where (Team_1=-1 and Team_1_Number<>0) or "
                    "(Team_2=-1 and Team_2_Number<>0)"),
              0);
    EXPECT_EQ(form.StartCompID, 0);
}

// With every round played only Cancel is offered: nothing is withdrawn.
TEST_F(MovementFormTest, MovingOutWithEveryRoundPlayedOffersOnlyCancel)
{
    exec("update Comp set Last_Round_Played=9 where Comp_ID=1");
    TStatsModule stats(conn());
    TTeamMovementForm form(conn());
    form.pickNumber = picker();
    form.StartCompID = 1;
    form.show();
    ASSERT_EQ(form.selectedTeam(0), 101);
    pickedRound = -1;
    const QString before = snapshot();
    dialogs.answer(Button::Yes, QStringLiteral("Are you sure you wish to move Team 101 out of"));
    form.MoveTeamOut(0);
    ASSERT_EQ(pickRequests.size(), 1);
    EXPECT_TRUE(pickRequests[0].Numbers.isEmpty());
    ASSERT_FALSE(dialogs.asked().isEmpty());
    EXPECT_EQ(dialogs.asked().last().text, "Team withdrawal has been cancelled");
    EXPECT_EQ(snapshot(), before);
}

TEST_F(MovementFormTest, ClosingWithoutAMoveLeavesEveryMatch)
{
    exec("update Matches set Team_1_Number=7 where Team_1=-1");
    exec("update Matches set Team_2_Number=7 where Team_2=-1");
    const QString before = snapshot();
    const QVariant stamp = scalar("select max(LastUpdated) from Matches");
    TTeamMovementForm form(conn());
    form.StartCompID = 2;
    form.show();
    EXPECT_EQ(form.sides[0].combo->currentText(), "2 - Division 2");
    form.reject();
    EXPECT_EQ(snapshot(), before);
    EXPECT_EQ(scalar("select max(LastUpdated) from Matches"), stamp);
}

TEST_F(MovementFormTest, MoveTeamInRefusesATeamOfTheWrongKind)
{
    comp({5, 1, 4, 0});
    exec("update Comp set CompetitorType=2, SinglesorDoubles='S', DisplayOrder=5 where Comp_ID=5");
    exec("insert into CompGroups (CompID, GroupNo) values (5, -1)");
    team(300, QStringLiteral("Free Agents"));
    exec("insert into Matches (Match_ID, Comp_ID, Team_1, Team_2, Played, RecStatus) values (9999, 9, 300, -1, 'T', 1)");
    TTeamMovementForm form(conn());
    form.StartCompID = 1;
    form.show();
    ASSERT_EQ(form.FIBUnallocatedTeamsQuery.recordCount(), 1);
    form.SelectCompetition(1, entryOf(form, 5));
    const QString before = snapshot();
    dialogs.answer(Button::Yes, QStringLiteral("Are you sure you wish to move Free Agents into 5 - Competition 5?"));
    // As the window's In button runs it: the refusal the logic raises is shown.
    EXPECT_FALSE(RunCommand(QStringLiteral("regrading teams"), [&] { form.MoveTeamIn(1, false); }));
    EXPECT_EQ(dialogs.asked().last().text,
              "You must add a player as team rather than a regular team to this competition.");
    EXPECT_EQ(dialogs.asked().last().icon, ui::Icon::Error);
    EXPECT_EQ(snapshot(), before);
}

TEST_F(MovementFormTest, DoublesPairFoundInEitherOrderAndNoMakesASecondTeam)
{
    member(9001, "Able", "Ann");
    member(9002, "Baker", "Bo");
    exec("insert into Teams (Team_ID, Name, Club_ID, RecStatus, TeamIsPlayer, PlayerID, Player2ID) "
         "values (400, 'Baker & Able', 5, 1, 'T', 9002, 9001)");
    TMoveComp doubles;
    doubles.CompID = 6;
    doubles.CompetitorType = 2;
    doubles.SinglesOrDoubles = QLatin1Char('D');
    TTeamMovementForm form(conn());
    QList<int> openedOn;
    form.pickMembers = [](const QString &, int, const QString &title, int count) {
        EXPECT_EQ(title, "Select 2 players for this team");
        EXPECT_EQ(count, 2);
        return QList<int>{9001, 9002};
    };
    form.showTeamForm = [&](TTeamsForm &f) {
        openedOn << (f.isNewTeam() ? -999 : f.GetTeamID());
        return int(QDialog::Rejected);
    };
    dialogs.answer(Button::No, QStringLiteral("existing doubles team containing these 2 players"));
    EXPECT_EQ(form.NewTeamForCompetition(doubles), 0);
    dialogs.answer(Button::Yes, QStringLiteral("existing doubles team"));
    form.NewTeamForCompetition(doubles);
    dialogs.answer(Button::Cancel, QStringLiteral("existing doubles team"));
    form.NewTeamForCompetition(doubles);
    ASSERT_EQ(openedOn.size(), 2);
    EXPECT_EQ(openedOn[0], -999) << "No: a new team for the pair";
    EXPECT_EQ(openedOn[1], 400);
}

TEST_F(MovementFormTest, EveryOpenerChecksTheRegradingRight)
{
    QString levelStr(LevelStrLength, QLatin1Char('T'));
    levelStr[RightPosition(raRegrading) - 1] = QLatin1Char('F');
    UserRights().LoadFromLevelStr(levelStr);
    // The team list's and the competition form's opener, then the main menu's.
    competitions::TEditTeamForm list(conn());
    list.RegradeClick();
    ASSERT_FALSE(dialogs.asked().isEmpty());
    EXPECT_EQ(dialogs.asked().last().icon, ui::Icon::Error);
    const int asked = int(dialogs.asked().size());
    EXPECT_FALSE(TTeamMovementForm::Execute(conn(), 0));
    EXPECT_EQ(dialogs.asked().size(), asked + 1);
}

} // namespace pennant::organisation::test
