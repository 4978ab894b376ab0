// Regrading: withdrawing, entering and moving teams during a season, the
// lists and the refusals of the regrading window.

#include "MovementFixture.h"

#include "core/EPYCException.h"
#include "core/ErrorBox.h"
#include "organisation/TeamMovement.h"

namespace pennant::organisation::test {

using ui::Button;

namespace {

QString refusalOf(const std::function<void()> &fn)
{
    try {
        fn();
    } catch (const EPYCException &e) {
        return e.message();
    }
    return {};
}

} // namespace

// The move of the issue: team 101 from round 5 of competition 1 into
// competition 2 with its ladder record, in one commit.
TEST_F(MovementTest, MoveBetweenCompetitionsWritesEveryPartInOneAction)
{
    exec("insert into Ladders2 (CompID, TeamID, RoundNo, GroupNo, Played, Won, Lost, Points, BonusPoints, "
         "PenaltyPoints, For_, Against, WDLRecord) values (1, 101, 4, -1, 4, 3, 1, 16, 2, 1, 240, 160, 'WWLW')");
    exec("insert into MatchUmpires (MatchID, UmpireStyle, UmpireNo, UmpireID) values (1060, 1, 1, 5)");
    exec("insert into MatchUmpires (MatchID, UmpireStyle, UmpireNo, UmpireID) values (1010, 1, 1, 5)");
    member(9001, "Able", "Ann");
    member(9002, "Baker", "Bo");
    registration(5001, 9001, 101, 1);
    registration(5002, 9002, 101, 1, "2");
    const QStringList playedBefore = sidesOf(1, 101, true);
    const QStringList byeSlots = sidesOf(2, -1);
    ASSERT_FALSE(byeSlots.isEmpty());

    dialogs.answer(Button::Yes, QStringLiteral("transfer in with any records"));
    EXPECT_EQ(WithdrawalRoundRequest(conn(), 1, -1).Numbers, (QList<int>{5, 6, 7, 8, 9}));
    const auto move = MoveTeam(conn(), 1, -1, 2, -1, 101, 5);
    ASSERT_TRUE(move.has_value());
    EXPECT_EQ(dialogs.pending(), 0);

    // Out of competition 1: its row withdrawn, rounds 5-9 bye 1 (number 0), played rounds kept.
    EXPECT_EQ(count("select RecStatus from Competitors where CompID=1 and CompetitorID=101"), -1);
    EXPECT_EQ(move->Withdrawal.ByeNumber, 1);
    EXPECT_EQ(move->Withdrawal.MatchesChanged, 5);
    EXPECT_EQ(sidesOf(1, 101, true), playedBefore);
    EXPECT_TRUE(sidesOf(1, 101).isEmpty());
    EXPECT_EQ(sidesOf(1, -1).size(), 5);
    for (const QString &slot : sidesOf(1, -1))
        EXPECT_TRUE(slot.endsWith(QLatin1String("#0"))) << slot.toStdString();
    EXPECT_EQ(count("select count(*) from MatchUmpires where MatchID=1060"), 0);
    EXPECT_EQ(count("select count(*) from MatchUmpires where MatchID=1010"), 1) << "a played match keeps its officials";
    EXPECT_EQ(compValue(1, "Teams_Registered").toInt(), 9);
    EXPECT_EQ(compValue(1, "Num_Teams").toInt(), 9);
    EXPECT_EQ(compValue(1, "Num_Byes").toInt(), 1);

    // Into competition 2: number 8, the bye's unplayed slots, the counts.
    EXPECT_EQ(count("select CompetitorNo from Competitors where CompID=2 and CompetitorID=101 and RecStatus=1"), 8);
    QStringList filled;
    for (QString slot : byeSlots) {
        const int round = slot.section(QLatin1Char(':'), 0, 0).toInt();
        if (round > 4)
            filled << slot.section(QLatin1Char('#'), 0, 0) + QStringLiteral("#8");
    }
    EXPECT_EQ(sidesOf(2, 101), filled);
    EXPECT_TRUE(sidesOf(2, -1).isEmpty());
    EXPECT_EQ(sidesOf(2, -1, true).size(), 4) << "played byes stay";
    EXPECT_EQ(compValue(2, "Teams_Registered").toInt(), 8);
    EXPECT_EQ(compValue(2, "Num_Byes").toInt(), 0);

    // The players: through the registrations outside competitions into competition 2.
    EXPECT_EQ(count("select count(*) from RegPlay where Team_ID=101 and Comp_ID=2"), 2);
    EXPECT_EQ(count("select count(*) from RegPlay where Team_ID=101 and Comp_ID=1"), 2);
    EXPECT_EQ(count("select count(*) from RegPlay where Team_ID=101 and Comp_ID=0"), 0);

    // The ladder record in the target group: points without bonus, with penalty.
    EXPECT_EQ(scalar("select Points from LaddAdj where Team_ID=101 and Comp_ID=2 and GroupNo=-1").toDouble(), 15.0);
    EXPECT_EQ(count("select RoundNo from LaddAdj where Team_ID=101 and Comp_ID=2"), 5);
    EXPECT_EQ(count("select Won from LaddAdj where Team_ID=101 and Comp_ID=2"), 3);
    EXPECT_EQ(scalar("select WDLRecord from LaddAdj where Team_ID=101 and Comp_ID=2").toString(), "WWLW");
}

// A ladder's totals may have fractions (bowls' match points, baseball's
// innings); the adjustment holds whole numbers in For_, Against and the
// innings, so the move carries them rounded (half away from zero, as the
// engine rounds) and keeps the fraction where the adjustment can hold one.
TEST_F(MovementTest, MoveCarriesALadderRecordWithFractionalTotals)
{
    exec("insert into Ladders2 (CompID, TeamID, RoundNo, GroupNo, Played, Won, Lost, Points, BonusPoints, "
         "PenaltyPoints, For_, Against, InningsFor, InningsAgst, WDLRecord) "
         "values (1, 101, 4, -1, 4, 3, 1, 16.5, 2, 0.25, 240.5, 160.25, 8.5, 7.4, 'WWLW')");
    dialogs.answer(Button::Yes, QStringLiteral("transfer in with any records"));
    const auto move = MoveTeam(conn(), 1, -1, 2, -1, 101, 5);
    ASSERT_TRUE(move.has_value()) << (dialogs.asked().isEmpty() ? std::string()
                                                                : dialogs.asked().last().text.toStdString());
    EXPECT_EQ(dialogs.pending(), 0);
    const QVariantMap adj = pennant::test::record(
        conn(), "select * from LaddAdj where Team_ID=101 and Comp_ID=2 and GroupNo=-1", {});
    ASSERT_FALSE(adj.isEmpty());
    EXPECT_EQ(adj["FOR_"].toInt(), 241);
    EXPECT_EQ(adj["AGAINST"].toInt(), 160);
    EXPECT_EQ(adj["INNINGS_FOR"].toInt(), 9);
    EXPECT_EQ(adj["INNINGS_AGST"].toInt(), 7);
    EXPECT_DOUBLE_EQ(adj["POINTS"].toDouble(), 14.75);  // without the bonus, with the penalty
    EXPECT_DOUBLE_EQ(adj["BONUSPOINTS"].toDouble(), 2);
    EXPECT_DOUBLE_EQ(adj["PENALTY_POINTS"].toDouble(), 0.25);
    EXPECT_EQ(adj["WON"].toInt(), 3);
    EXPECT_EQ(adj["WDLRECORD"].toString(), "WWLW");
}

TEST_F(MovementTest, FailedEntryOfAMoveLeavesBothCompetitionsAsTheyWere)
{
    member(9001, "Able", "Ann");
    registration(5001, 9001, 101, 1);
    exec("create exception E_REFUSED 'refused by the test'");
    exec("create trigger T_REFUSE_ENTRY for Competitors before insert as begin "
         "if (new.CompID = 2) then exception E_REFUSED; end");
    const QString before = snapshot();
    dialogs.answer(Button::No, QStringLiteral("transfer in"));
    // The failure is raised in the words the window shows; the logic shows no box.
    try {
        (void)MoveTeam(conn(), 1, -1, 2, -1, 101, 5);
        ADD_FAILURE() << "the failed entry was not raised";
    } catch (const NamedFailure &e) {
        EXPECT_TRUE(e.message().startsWith(QLatin1String("An error has occurred. The message is "))) << e.what();
        EXPECT_TRUE(e.where().isEmpty());
    }
    EXPECT_EQ(snapshot(), before);
    for (const auto &q : dialogs.asked())
        EXPECT_NE(q.icon, ui::Icon::Error) << q.text.toStdString();
}

TEST_F(MovementTest, AnotherWorkstationsChangeToTheCompetitionSurvivesAMove)
{
    const auto loaded = ReadMoveComp(conn(), 1);
    ASSERT_TRUE(loaded.has_value());
    exec("update Comp set Name='Division One', Abbreviation='D1' where Comp_ID=1");
    dialogs.answer(Button::No, QStringLiteral("transfer in"));
    ASSERT_TRUE(MoveTeam(conn(), 1, -1, 2, -1, 101, 5).has_value());
    EXPECT_EQ(compValue(1, "Name").toString(), "Division One");
    EXPECT_EQ(compValue(1, "Abbreviation").toString(), "D1");
}

// --- Withdrawal ------------------------------------------------------------

TEST_F(MovementTest, WithdrawalFromACompetitionNotStartedChangesNoMatch)
{
    exec("update Comp set Started='F' where Comp_ID=1");
    const QString matchesBefore = sidesOf(1, 102).join(',');
    const auto w = WithdrawTeam(conn(), 1, -1, 102, 6);
    ASSERT_TRUE(w.has_value());
    EXPECT_FALSE(w->Started);
    EXPECT_EQ(sidesOf(1, 102).join(','), matchesBefore);
    EXPECT_EQ(count("select RecStatus from Competitors where CompID=1 and CompetitorID=102"), -1);
    EXPECT_EQ(compValue(1, "Teams_Registered").toInt(), 9);
    EXPECT_EQ(compValue(1, "Num_Teams").toInt(), 9);
    EXPECT_EQ(compValue(1, "Num_Byes").toInt(), 0);
    dialogs.clear();
    EXPECT_EQ(OfferWithdrawalRedraw(*w), TFixtureFollowUp::None);
    EXPECT_TRUE(dialogs.asked().isEmpty());
}

TEST_F(MovementTest, TwoWithdrawalsTakeTheNextByeNumbers)
{
    const auto first = WithdrawTeam(conn(), 1, -1, 101, 5);
    const auto second = WithdrawTeam(conn(), 1, -1, 104, 7);
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->ByeNumber, 1);
    EXPECT_EQ(second->ByeNumber, 2);
    EXPECT_EQ(second->MatchesChanged, 3);
    for (const QString &slot : sidesOf(1, -2))
        EXPECT_TRUE(slot.endsWith(QLatin1String("#-1"))) << slot.toStdString();
    EXPECT_EQ(sidesOf(1, -2).size(), 3);
    // Round 5 and 6 of team 104 were not from the chosen round on.
    EXPECT_EQ(sidesOf(1, 104).size(), 2);
    EXPECT_EQ(compValue(1, "Num_Byes").toInt(), 2);

    // The offer after a started withdrawal names the round and the bye.
    dialogs.answer(Button::No, QStringLiteral("have been made into byes"));
    EXPECT_EQ(OfferWithdrawalRedraw(*second), TFixtureFollowUp::EditFixture);
    EXPECT_EQ(dialogs.asked().last().text,
              "Team 104 has been transferred out of Division 1\nand 3 matches involving this team from round 7 have "
              "been made into byes.\nYou now appear to have 2 bye(s) in this competition.\nYou may keep the fixture "
              "as it is or re-draw it to allow for less teams.\nDo you wish to proceed with a re-draw now?.");
}

TEST_F(MovementTest, WithdrawalWithEveryRoundPlayedOffersOnlyCancel)
{
    exec("update Comp set Last_Round_Played=9 where Comp_ID=1");
    const TPickNumberRequest request = WithdrawalRoundRequest(conn(), 1, -1);
    EXPECT_TRUE(request.Numbers.isEmpty());
    EXPECT_EQ(request.Prompt, "Please select the round at which\nyou wish to withdraw this team");
}

TEST_F(MovementTest, AFifthByeGetsItsPlaceholderTeam)
{
    exec("update Matches set Team_2=-4 where Match_ID=1090");
    ASSERT_FALSE(scalar("select Team_ID from Teams where Team_ID=-5").isValid());
    const auto w = WithdrawTeam(conn(), 1, -1, 101, 5);
    ASSERT_TRUE(w.has_value());
    EXPECT_EQ(w->ByeNumber, 5);
    EXPECT_EQ(scalar("select Name from Teams where Team_ID=-5").toString(), "Bye");
    EXPECT_EQ(count("select count(*) from Matches m join Teams t on t.Team_ID=m.Team_1 or t.Team_ID=m.Team_2 "
                    "where m.Comp_ID=1 and t.Team_ID=-5"),
              5);
}

// --- Entry -----------------------------------------------------------------

TEST_F(MovementTest, EntryFillsTheHighestByeOnly)
{
    // Competition 2's unplayed round-7 match of team 201 becomes bye 2.
    exec("update Matches set Team_1=-2, Team_1_Number=-1 where Comp_ID=2 and RoundNo=7 and Team_1=201");
    exec("update Matches set Team_2=-2, Team_2_Number=-1 where Comp_ID=2 and RoundNo=7 and Team_2=201");
    team(300, QStringLiteral("Newcomers"));
    const int byeOneSlots = int(sidesOf(2, -1).size());
    const auto e = EnterTeam(conn(), TEntryRequest{0, -1, 2, -1, 300, false});
    ASSERT_TRUE(e.has_value());
    EXPECT_EQ(e->ByeNumber, 2);
    EXPECT_EQ(sidesOf(2, 300).size(), 1);
    EXPECT_TRUE(sidesOf(2, -2).isEmpty());
    EXPECT_EQ(sidesOf(2, -1).size(), byeOneSlots);
    EXPECT_EQ(compValue(2, "Num_Byes").toInt(), 1);
    EXPECT_TRUE(dialogs.asked().isEmpty()) << "a team from no competition brings no record";

    dialogs.answer(Button::No, QStringLiteral("has been reduced\nfrom 2 to 1"));
    EXPECT_EQ(OfferEntryRedraw(*e), TFixtureFollowUp::EditFixture);
}

TEST_F(MovementTest, EntryRevivesAWithdrawnCompetitorRow)
{
    ASSERT_TRUE(WithdrawTeam(conn(), 1, -1, 103, 5).has_value());
    exec("update Competitors set CompetitorNo=99 where CompID=1 and CompetitorID=103");
    const auto e = EnterTeam(conn(), TEntryRequest{0, -1, 1, -1, 103, false});
    ASSERT_TRUE(e.has_value());
    EXPECT_EQ(count("select count(*) from Competitors where CompID=1 and CompetitorID=103"), 1);
    EXPECT_EQ(count("select RecStatus from Competitors where CompID=1 and CompetitorID=103"), 1);
    EXPECT_EQ(count("select CompetitorNo from Competitors where CompID=1 and CompetitorID=103"), 3);
    EXPECT_EQ(sidesOf(1, 103).size(), 5) << "the team takes its bye back";
    EXPECT_EQ(compValue(1, "Teams_Registered").toInt(), 10);
}

TEST_F(MovementTest, EntryIntoAPoolFillsThatPoolsBye)
{
    roundRobin(3, "Pools", {301, 302, 303, -1}, 1, 3, 1, 3);
    roundRobin(3, "Pools", {311, 312, 313, 314}, 1, 3, 2, 3);
    exec("update Comp set Num_Rounds=3, Last_Round_Played=1 where Comp_ID=3");
    team(320, QStringLiteral("Pool Newcomers"));
    const auto e = EnterTeam(conn(), TEntryRequest{0, -1, 3, 1, 320, false});
    ASSERT_TRUE(e.has_value());
    EXPECT_EQ(e->ByeNumber, 1);
    EXPECT_EQ(e->GroupCompetitorNo, 4);
    EXPECT_EQ(sidesOf(3, 320).size(), 2);
    for (const QString &slot : sidesOf(3, 320))
        EXPECT_TRUE(slot.endsWith(QLatin1String("#4"))) << slot.toStdString();
    EXPECT_EQ(count("select GroupNo from Competitors where CompID=3 and CompetitorID=320"), 1);
    EXPECT_EQ(compValue(3, "Num_Byes").toInt(), 0);
}

TEST_F(MovementTest, EntryAsHomeSideTakesHomeVenueAndStartTime)
{
    exec("update IDCtrl set Home_Ground_Flag='T'");
    team(300, QStringLiteral("Newcomers"));
    exec("update Teams set Ground_ID=7, Start_Pref='14:30:00' where Team_ID=300");
    exec("update Matches set Match_Time=null, Ground_ID=1 where Comp_ID=2");
    exec("update Matches set Match_Time='10:00:00' where Comp_ID=2 and RoundNo=7");
    // Make bye 1 the home side wherever it plays.
    exec("update Matches set Team_2=Team_1, Team_2_Number=Team_1_Number, Team_1=-1, Team_1_Number=0 "
         "where Comp_ID=2 and Team_2=-1");
    ASSERT_TRUE(EnterTeam(conn(), TEntryRequest{0, -1, 2, -1, 300, false}).has_value());
    EXPECT_EQ(count("select count(*) from Matches where Team_1=300 and Ground_ID=7"), 3);
    EXPECT_EQ(count("select count(*) from Matches where Team_1=300 and Match_Time='14:30:00'"), 2);
    EXPECT_EQ(count("select count(*) from Matches where Team_1=300 and Match_Time='10:00:00'"), 1);
    EXPECT_EQ(count("select count(*) from Matches where Comp_ID=2 and Team_1<>300 and Ground_ID=7"), 0);
}

TEST_F(MovementTest, EntryIntoAStartedCompetitionWithoutByesRedrawsWithoutAQuestion)
{
    team(300, QStringLiteral("Newcomers"));
    const auto e = EnterTeam(conn(), TEntryRequest{0, -1, 1, -1, 300, false});
    ASSERT_TRUE(e.has_value());
    EXPECT_EQ(e->ByeNumber, 0);
    EXPECT_EQ(compValue(1, "Num_Byes").toInt(), 1);
    EXPECT_EQ(compValue(1, "Num_Teams").toInt(), 11);
    EXPECT_EQ(count("select CompetitorNo from Competitors where CompID=1 and CompetitorID=300"), 11);
    EXPECT_EQ(OfferEntryRedraw(*e), TFixtureFollowUp::Redraw);
    EXPECT_TRUE(dialogs.asked().isEmpty());
}

TEST_F(MovementTest, LadderRecordWithoutARowOffersARebuildAndSaysWhenNoneCame)
{
    dialogs.answer(Button::Yes, QStringLiteral("transfer in")).answer(Button::No, QStringLiteral("ladder record for the last round played(4)"));
    EXPECT_FALSE(AskCarryLadderRecord(conn(), 1, -1, 101));
    EXPECT_EQ(dialogs.pending(), 0);
    dialogs.clear();
    EXPECT_FALSE(AskCarryLadderRecord(conn(), 0, -1, 101)) << "a team from no competition is not asked";
    EXPECT_TRUE(dialogs.asked().isEmpty());
}

// --- Checks ----------------------------------------------------------------

TEST_F(MovementTest, MoveRefusalsComeInOrderAndWriteNothing)
{
    comp({5, 1, 4, 0});
    exec("update Comp set CompetitorType=2, SinglesorDoubles='S' where Comp_ID=5");
    comp({6, 1, 4, 0});
    exec("update Comp set CompetitorType=2, SinglesorDoubles='D' where Comp_ID=6");
    exec("update Comp set Finals_Drawn_Up='T' where Comp_ID in (5, 6)");
    exec("insert into Matches (Match_ID, Comp_ID, GroupNo, RoundNo, Team_1, Team_2) values (6001, 6, 1001, 10, 0, 0)");
    exec("insert into Matches (Match_ID, Comp_ID, GroupNo, RoundNo, Team_1, Team_2) values (5001, 5, 1001, 10, 0, 0)");
    const QString before = snapshot();
    struct Case
    {
        TSideChoice source, target;
        int team;
        bool right;
        const char *refusal;
    } cases[] = {
        {{1, -1, {}}, {1, -1, {}}, 101, true, "Both competitions are the same"},
        {{1, 2, {}}, {1, 2, {}}, 101, true, "You have selected the same pool in the same competition."},
        {{1, 2, {}}, {1, 2, {}}, 101, false, "Both competitions are the same"},
        {{1, -1, {}}, {2, -1, {101}}, 101, true, "This team is already in the competition you are trying to move it to."},
        {{1, -1, {}}, {5, -1, {}}, 101, true, "Competitions are of different types, one is player and one is team, please select again"},
        {{5, -1, {}}, {6, -1, {}}, 101, true, "You cannot regrade between a singles and a doubles competition."},
        {{1, -1, {}}, {2, -1, {}}, 101, true, ""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(refusalOf([&] { CheckGroupMove(conn(), c.source, c.target, c.team, c.right); }),
                  QString::fromLatin1(c.refusal))
            << c.refusal;
    // Finals with a team placed refuse before everything but the same group.
    exec("update Matches set Team_1=201 where Match_ID=6001");
    EXPECT_EQ(refusalOf([&] { CheckGroupMove(conn(), {5, -1, {}}, {6, -1, {}}, 1, true); }),
              "You cannot move a team into a competition when finals have been drawn up.");
    EXPECT_EQ(refusalOf([&] { CheckGroupMove(conn(), {6, -1, {}}, {5, -1, {}}, 1, true); }),
              "You cannot move a team out of a competition when finals have been drawn up.");
    EXPECT_EQ(refusalOf([&] { CheckEntryFinals(conn(), 6); }),
              "You cannot move a team into a competition when finals have been drawn up.");
    EXPECT_EQ(refusalOf([&] { CheckEntryFinals(conn(), 5); }), "");
    exec("update Matches set Team_1=0 where Match_ID=6001");
    EXPECT_EQ(snapshot(), before);
}

TEST(TeamKind, RefusalsByCompetitionAndTeam)
{
    const TCompKind teams{1, 1, QLatin1Char('S')}, singles{1, 2, QLatin1Char('S')}, doubles{3, 2, QLatin1Char('D')};
    struct Case
    {
        TCompKind comp;
        bool player;
        int p1, p2;
        const char *refusal;
    } cases[] = {
        {teams, false, 0, 0, ""},
        {teams, true, 5, 0, ""},
        {singles, false, 0, 0, "You must add a player as team rather than a regular team to this competition."},
        {doubles, false, 0, 0, "You must add a player as team rather than a regular team to this competition."},
        {singles, true, 5, 6, "This is a singles event and you have selected a doubles team, please try again."},
        {singles, true, 5, 0, ""},
        {doubles, true, 5, 0, "This is a doubles event and you have selected a singles competitor, please try again."},
        {doubles, true, 5, -1, "This is a doubles event and you have selected a singles competitor, please try again."},
        {doubles, true, 5, 6, ""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(TeamKindRefusal(c.comp, c.player, c.p1, c.p2), QString::fromLatin1(c.refusal)) << c.refusal;
}

// The refusal is raised for the window to show; the logic shows no box.
TEST_F(MovementTest, CheckTeamKindRaisesTheRefusal)
{
    EXPECT_FALSE(refusalOf([&] { CheckTeamKind(conn(), {1, 2, QLatin1Char('S')}, 101); }).isEmpty());
    EXPECT_TRUE(refusalOf([&] { CheckTeamKind(conn(), {1, 1, QLatin1Char('S')}, 101); }).isEmpty());
    EXPECT_TRUE(dialogs.asked().isEmpty());
}

// --- Lists -----------------------------------------------------------------

TEST_F(MovementTest, CompetitionListsHoldRoundRobinsAndPoolsButNoKnockoutOrFinals)
{
    roundRobin(3, "Pools", {301, 302, 303, 304}, 0, 3, 1, 3);
    exec("insert into CompGroups (CompID, GroupNo, GroupName) values (3, 1001, 'Finals')");
    exec("insert into Comp (Comp_ID, Name, CompStyle, DisplayOrder, RecStatus) values (4, 'Knockout', 2, 4, 1)");
    exec("insert into CompGroups (CompID, GroupNo) values (4, -1)");
    exec("insert into Comp (Comp_ID, Name, CompStyle, DisplayOrder, RecStatus) values (7, 'Old', 1, 7, 0)");
    exec("insert into CompGroups (CompID, GroupNo) values (7, -1)");
    QStringList shown;
    for (const TCompGroupEntry &e : LoadCompetitionLists(conn(), TCompetitionView::Current))
        shown << QStringLiteral("%1/%2 %3").arg(e.CompID).arg(e.GroupNo).arg(e.Description);
    EXPECT_EQ(shown, (QStringList{"1/-1 1 - Division 1", "2/-1 2 - Division 2", "3/1 3 - Pools Pool 1"}));
    EXPECT_EQ(LoadCompetitionLists(conn(), TCompetitionView::Historical).size(), 1);
    EXPECT_EQ(LoadCompetitionLists(conn(), TCompetitionView::Both).size(), 4);
}

TEST_F(MovementTest, UnallocatedSelectsByCompetitionKind)
{
    using C = TUnallocatedChoice;
    const QString singles = UnallocatedTeamsSql({3, 2, QLatin1Char('S')}, C::PlayedGames);
    const QString doubles = UnallocatedTeamsSql({3, 2, QLatin1Char('D')}, C::AllUnallocated);
    const QString poolTeams = UnallocatedTeamsSql({3, 1, QLatin1Char('S')}, C::PlayedGames);
    const QString all = UnallocatedTeamsSql({1, 1, QLatin1Char('S')}, C::AllUnallocated);
    const QString played = UnallocatedTeamsSql({1, 1, QLatin1Char('S')}, C::PlayedGames);
    EXPECT_TRUE(singles.endsWith("where t.TeamisPlayer='T' and t.PlayerID>0 and t.Player2ID=0 and t.Team_ID>0"));
    EXPECT_TRUE(doubles.endsWith("where t.RecStatus in (0,1) and t.TeamisPlayer='T' and t.PlayerID>0 and "
                                 "t.Player2ID<>0 and t.Team_ID>0"));
    EXPECT_TRUE(poolTeams.endsWith("where t.RecStatus in (0,1) and t.TeamisPlayer='F' and t.Team_ID>0"));
    EXPECT_TRUE(all.contains("not Exists (Select c.CompID from Competitors c"));
    EXPECT_FALSE(all.contains("Matches"));
    EXPECT_TRUE(played.contains("Select Distinct Team_1 From Matches where Recstatus=1"));
    EXPECT_TRUE(played.contains("c3.Recstatus=1"));
    EXPECT_EQ(UnallocatedTeamsSql({3, 2, QLatin1Char('S')}, C::AllUnallocated), singles) << "pools ignore the choice";

    // Run on the database: a team in no current competition is offered.
    team(300, QStringLiteral("Free Agents"));
    exec("insert into Matches (Match_ID, Comp_ID, Team_1, Team_2, Played, RecStatus) values (9999, 9, 300, -1, 'T', 1)");
    auto ids = [&](const QString &sql) {
        QList<int> out;
        db::Transaction tr(conn(), db::TransactionOptions::readOnlyCommitted());
        db::Query q(tr, sql);
        for (q.open(); !q.eof(); q.next())
            out << q.asInt(q.fieldIndex("TEAM_ID"));
        return out;
    };
    EXPECT_EQ(ids(all), QList<int>{300});
    EXPECT_EQ(ids(played), QList<int>{300});
    EXPECT_EQ(ids(poolTeams).size(), 18);
}

TEST_F(MovementTest, PlaceholderSidesAreRenumberedOnlyWhereTheyDiffer)
{
    exec("update Matches set Team_1_Number=5 where Comp_ID=2 and Team_1=-1");
    exec("update Matches set Team_2_Number=5 where Comp_ID=2 and Team_2=-1");
    const int wrong = int(sidesOf(2, -1).size() + sidesOf(2, -1, true).size());
    EXPECT_EQ(RenumberPlaceholderSides(conn()), wrong);
    EXPECT_EQ(RenumberPlaceholderSides(conn()), 0);
    EXPECT_EQ(count("select count(*) from Matches where (Team_1=-1 and Team_1_Number<>0) or "
                    "(Team_2=-1 and Team_2_Number<>0)"),
              0);
}

TEST_F(MovementTest, FixtureTemplateByNumberOfTeams)
{
    exec("delete from Fixtures where CompetitorNumber in (4, 10, 8) and CompStyle=1");
    exec("insert into Fixtures (FixtureID, Name, CompetitorNumber, CompStyle) values (910, 'Ten', 10, 1)");
    exec("insert into Fixtures (FixtureID, Name, CompetitorNumber, CompStyle) values (904, 'Four', 4, 3)");
    exec("insert into Fixtures (FixtureID, Name, CompetitorNumber, CompStyle) values (905, 'Four', 4, 1)");
    roundRobin(3, "Pools", {301, 302, 303, 304}, 0, 3, 1, 3);
    EXPECT_EQ(SetFixtureTemplate(conn(), 1, -1), 910);
    EXPECT_EQ(compValue(1, "Fixture_ID").toInt(), 910);
    EXPECT_EQ(SetFixtureTemplate(conn(), 3, 1), 905);
    EXPECT_EQ(count("select FixtureID from CompGroups where CompID=3 and GroupNo=1"), 905);
    EXPECT_EQ(SetFixtureTemplate(conn(), 2, -1), 0);
    EXPECT_EQ(compValue(2, "Fixture_ID").toInt(), 0);
}

} // namespace pennant::organisation::test
