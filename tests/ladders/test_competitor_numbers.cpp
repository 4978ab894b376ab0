// Competitor numbers: the next free one, the choice of a free one, and the
// room a competition makes for one more team.

#include "BookkeepingFixture.h"

#include <fixtures/CompetitorNumbers.h>

namespace pennant::testing {
namespace {

using fixtures::ChooseFreeCompetitorNumber;
using fixtures::CountGroupCompetitors;
using fixtures::NextFreeCompetitorNo;
using fixtures::PickCompetitorNumber;
using fixtures::PrepareCompForNewTeam;
using fixtures::ShowSwapCompetitorNumbers;
using fixtures::StripOrderLines;
using fixtures::TNewTeamPreparation;

class CompetitorNumbersTest : public BookkeepingTest
{
protected:
    // Competitors of competition 1 holding the numbers (group -1, or the pool numbers of GroupNo).
    void holdNumbers(const QList<QVariant> &numbers, int groupNo = -1)
    {
        // Ids start in a separate hundred per group: group -1 gives 101 onwards and pool 3 gives
        // 501 onwards, so competitors of different groups do not collide.
        int team = 100 * (groupNo + 2);
        for (const QVariant &n : numbers) {
            ++team;
            if (groupNo == -1)
                exec("insert into COMPETITORS (COMPID, COMPETITORID, GROUPNO, COMPETITORNO, RECSTATUS) "
                     "values (1, ?, -1, ?, 1)",
                     {team, n});
            else
                exec("insert into COMPETITORS (COMPID, COMPETITORID, GROUPNO, GROUPCOMPETITORNO, RECSTATUS) "
                     "values (1, ?, ?, ?, 1)",
                     {team, groupNo, n});
        }
    }

    // The "Pick Competitor Number" stand-in: records the numbers offered and picks Choice.
    QList<TPickNumberRequest> offered;
    ScopedPickNumber pick{[this](const TPickNumberRequest &r) {
        offered << r;
        return TPickNumberResult{choice > 0, choice};
    }};
    // A value above 0 is an accepted pick. 0 acts as a cancelled dialog, which still hands back
    // the number 0.
    int choice = 0;
};

TEST_F(CompetitorNumbersTest, NextFreeNumber)
{
    // The expected number is the lowest one from 1 up that nobody holds. With 1, 1, 2 held it is
    // 3, where counting rows would give 4; null and 0 do not count as held, so null, 0, 2 gives 1.
    const struct
    {
        const char *name;
        QList<QVariant> held;
        int expected;
    } cases[] = {
        {"gap", {1, 2, 3, 5}, 4},
        {"consecutive", {1, 2, 3}, 4},
        {"none", {}, 1},
        {"unordered", {3, 1, 2}, 4},
        {"a number held twice", {1, 1, 2}, 3},
        {"unnumbered and zero", {QVariant(), 0, 2}, 1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        exec("delete from COMPETITORS");
        holdNumbers(c.held);
        EXPECT_EQ(NextFreeCompetitorNo(conn(), 1, -1), c.expected);
    }
    // Pools count their own numbers; deleted entries hold nothing.
    exec("delete from COMPETITORS");
    holdNumbers({1, 2}, 3);
    holdNumbers({1}, -1);
    // RECSTATUS -1 marks the entry as deleted, which frees number 1 in pool 3. The main group
    // still holds its own 1, so its next number is 2.
    exec("update COMPETITORS set RECSTATUS=-1 where GROUPNO=3 and GROUPCOMPETITORNO=1");
    EXPECT_EQ(NextFreeCompetitorNo(conn(), 1, 3), 1);
    EXPECT_EQ(NextFreeCompetitorNo(conn(), 1, -1), 2);
    EXPECT_EQ(CountGroupCompetitors(conn(), 1, -1), 1);
    EXPECT_EQ(CountGroupCompetitors(conn(), 1, 5), 0);
}

TEST_F(CompetitorNumbersTest, ChoosingAFreeNumber)
{
    // One free number is taken without a dialog, but only when no wanted number was turned down:
    // with 1 and 2 held out of 3 and 2 wanted, the user gets the message and is then offered the
    // single number 3.
    const struct
    {
        const char *name;
        QList<QVariant> held;
        // The number of competitors is the upper limit of what is offered. With 1 and 9 held and 3
        // competitors, the offer is 2 and 3.
        int numCompetitors, wanted;
        bool check;
        int choice;
        QList<int> offered;  // empty: no dialog
        bool error;
        int expected;
    } cases[] = {
        {"the only free number", {1, 2, 3, 4, 5, 6, 7}, 8, 0, false, 0, {}, false, 8},
        {"several free: the dialog's choice", {1, 3}, 5, 0, false, 4, {2, 4, 5}, false, 4},
        {"cancelled: the dialog's tag", {1, 3}, 5, 0, false, 0, {2, 4, 5}, false, 0},
        {"wanted and free", {1, 3}, 5, 2, true, 0, {}, false, 2},
        {"wanted beyond the competitors", {1, 2}, 8, 9, true, 5, {3, 4, 5, 6, 7, 8}, true, 5},
        {"wanted but taken", {1, 2}, 3, 2, true, 3, {3}, true, 3},
        {"numbers beyond the competitors are not offered", {1, 9}, 3, 0, false, 2, {2, 3}, false, 2},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        exec("delete from COMPETITORS");
        holdNumbers(c.held);
        // Both records are emptied per case, as the counts checked below must cover this case's
        // call alone.
        offered.clear();
        dialogs.clear();
        choice = c.choice;
        EXPECT_EQ(ChooseFreeCompetitorNumber(conn(), 1, c.numCompetitors, c.wanted, c.check), c.expected);
        if (c.offered.isEmpty()) {
            EXPECT_TRUE(offered.isEmpty());
        } else {
            ASSERT_EQ(offered.size(), 1);
            EXPECT_EQ(offered[0].Numbers, c.offered);
        }
        ASSERT_EQ(dialogs.asked().size(), c.error ? 1 : 0);
        if (c.error) {
            EXPECT_EQ(dialogs.asked()[0].text,
                      "Your competitor number is already taken or there are not that many competitors in this "
                      "competition.\nYou will be asked to choose a new one");
        }
    }
}

TEST_F(CompetitorNumbersTest, PickingFromARange)
{
    choice = 3;
    EXPECT_EQ(PickCompetitorNumber(2, 5, "Pick a seed"), 3);
    ASSERT_EQ(offered.size(), 1);
    EXPECT_EQ(offered[0].Numbers, (QList<int>{2, 3, 4, 5}));
    EXPECT_EQ(offered[0].Prompt, "Pick a seed");
    EXPECT_EQ(offered[0].Caption, "Please select a value");
    // A cancelled pick comes back as -1 here, whereas ChooseFreeCompetitorNumber passes on the
    // dialog's 0.
    choice = 0;
    EXPECT_EQ(PickCompetitorNumber(2, 5, "Pick a seed"), -1);
}

TEST_F(CompetitorNumbersTest, WithoutTheDialogsTheUserIsTold)
{
    ScopedPickNumber none{PickNumberDialog()};
    ScopedSwapNumbers noSwap{SwapNumbersDialog()};
    EXPECT_EQ(PickCompetitorNumber(1, 4, "Pick"), -1);
    ShowSwapCompetitorNumbers(1, 0, 1, {}, false, 'N');
    ASSERT_EQ(dialogs.asked().size(), 2);
    EXPECT_EQ(dialogs.asked()[0].text, "The Pick Competitor Number window is not available yet.");
    EXPECT_EQ(dialogs.asked()[1].text, "The Change Competitor Numbers window is not available yet.");
}

TEST_F(CompetitorNumbersTest, SwapDialogGetsItsSixValues)
{
    QList<TSwapNumbersRequest> shown;
    ScopedSwapNumbers swap{[&](const TSwapNumbersRequest &r) { shown << r; }};
    // The three numbers differ from one another, so arguments passed on in the wrong order would
    // be noticed.
    ShowSwapCompetitorNumbers(7, 3, 2, "TMPCOMPS", true, 'F');
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown[0].CompID, 7);
    EXPECT_EQ(shown[0].Number, 3);
    EXPECT_EQ(shown[0].Mode, 2);
    EXPECT_EQ(shown[0].SourceTable, "TMPCOMPS");
    EXPECT_TRUE(shown[0].Flag);
    EXPECT_EQ(shown[0].Stage, QChar('F'));
}

class NewTeamTest : public CompetitorNumbersTest
{
protected:
    // NEEDSREDRAW starts as "F" and team 500 has no number yet. A "T" or a team number found later
    // was therefore written by the call under test.
    void comp(int style, int numTeams, int registered, const char *started, int groups = 0, int perGroup = 0)
    {
        addCompRow(1, {{"NAME", "Grade A"}, {"COMPSTYLE", style}, {"NUM_TEAMS", numTeams},
                       {"TEAMS_REGISTERED", registered}, {"STARTED", started}, {"NUMGROUPS", groups},
                       {"TEAMSPERGROUP", perGroup}, {"NEEDSREDRAW", "F"}});
        exec("insert into TEAMS (TEAM_ID, NAME) values (500, 'Joining')");
    }
    QVariantMap compRow()
    {
        db::Transaction tr(conn(), db::TransactionOptions::readOnlyCommitted());
        db::Query q(tr, "select NUM_TEAMS, TEAMS_REGISTERED, NUMGROUPS, NEEDSREDRAW from COMP where COMP_ID=1");
        q.open();
        return {{"NUM_TEAMS", q.asInt(0)}, {"TEAMS_REGISTERED", q.asInt(1)}, {"NUMGROUPS", q.asInt(2)},
                {"NEEDSREDRAW", q.asString(3)}};
    }
};

TEST_F(NewTeamTest, ExpandingAFullNormalCompetition)
{
    comp(1, 10, 10, "F");
    QList<QVariant> held;
    for (int n = 1; n <= 10; ++n)
        held << n;
    // With 1 to 10 held, the next free number is 11, which is also the new size of the
    // competition.
    holdNumbers(held);
    // The answer is queued with the text it belongs to. STARTED is "F", so the question about a
    // drawn fixture does not come up.
    dialogs.answer(ui::Button::Yes, "There are no vacancies in this competition.");
    const TNewTeamPreparation r = PrepareCompForNewTeam(conn(), 1, 500, true, true);
    EXPECT_FALSE(r.Stopped);
    EXPECT_TRUE(r.Expanded);
    EXPECT_EQ(r.TeamNumber, 11);
    EXPECT_EQ(compRow(), (QVariantMap{{"NUM_TEAMS", 11}, {"TEAMS_REGISTERED", 11}, {"NUMGROUPS", 0},
                                      {"NEEDSREDRAW", "T"}}));
    EXPECT_EQ(scalar("select TEAM_NUMBER from TEAMS where TEAM_ID=500").toInt(), 11);
    EXPECT_EQ(dialogs.pending(), 0);
}

TEST_F(NewTeamTest, ExpandingAFullPooledCompetitionAddsAPool)
{
    // Three pools of 4 make 12 places, all taken. Expanding adds a whole pool, giving 4 pools and
    // 16 places, not 13.
    comp(3, 12, 12, "F", 3, 4);
    dialogs.answer(ui::Button::Yes, "Do you want to expand it?");
    PrepareCompForNewTeam(conn(), 1, 500, true, false);
    // Pooled competitions count their registrations elsewhere.
    EXPECT_EQ(compRow(), (QVariantMap{{"NUM_TEAMS", 16}, {"TEAMS_REGISTERED", 12}, {"NUMGROUPS", 4},
                                      {"NEEDSREDRAW", "T"}}));
    EXPECT_TRUE(scalar("select TEAM_NUMBER from TEAMS where TEAM_ID=500").isNull());
}

TEST_F(NewTeamTest, RefusalsAndSuppressedPromptsChangeNothing)
{
    // The question about the drawn fixture comes before the one about expanding, so the third case
    // needs two answers. Without permission to ask, or with prompts suppressed, the call stops as
    // if the user had said no.
    const struct
    {
        const char *name;
        const char *started;
        int registered;
        bool ask, suppress;
        QList<ui::Button> answers;
    } cases[] = {
        {"No to the drawn fixture", "T", 5, true, false, {ui::Button::No}},
        {"No to the expansion", "F", 10, true, false, {ui::Button::No}},
        {"Yes to the fixture, No to the expansion", "T", 10, true, false, {ui::Button::Yes, ui::Button::No}},
        {"not asked", "T", 10, false, false, {}},
        {"prompts suppressed", "T", 10, true, true, {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        exec("delete from COMP");
        exec("delete from TEAMS");
        comp(1, 10, c.registered, c.started);
        const QVariantMap before = compRow();
        dialogs.clear();
        for (ui::Button b : c.answers)
            dialogs.answer(b);
        const TNewTeamPreparation r = PrepareCompForNewTeam(conn(), 1, 500, c.ask, true, c.suppress);
        EXPECT_TRUE(r.Stopped);
        EXPECT_EQ(r.TeamNumber, -1);
        EXPECT_EQ(compRow(), before);
        EXPECT_TRUE(scalar("select TEAM_NUMBER from TEAMS where TEAM_ID=500").isNull());
        // Nothing left in the queue means that every question the case expects was really asked.
        EXPECT_EQ(dialogs.pending(), 0);
    }
}

TEST_F(NewTeamTest, AVacancyIsCountedAndNumbered)
{
    comp(1, 8, 3, "T");
    // Number 3 is the gap and must be given out. There are 8 places and 3 registered, so the size
    // stays at 8, the registrations go to 4 and no redraw is needed.
    holdNumbers({1, 2, 4});
    dialogs.answer(ui::Button::Yes, "This competition has a fixture drawn up.");
    const TNewTeamPreparation r = PrepareCompForNewTeam(conn(), 1, 500, true, true);
    EXPECT_FALSE(r.Expanded);
    EXPECT_EQ(r.TeamNumber, 3);
    EXPECT_EQ(compRow(), (QVariantMap{{"NUM_TEAMS", 8}, {"TEAMS_REGISTERED", 4}, {"NUMGROUPS", 0},
                                      {"NEEDSREDRAW", "F"}}));
}

TEST(StripOrderLines, EmptiesLinesWithTheLowerCaseWord)
{
    EXPECT_EQ(StripOrderLines("Select *\nfrom T\norder by 1"), "Select *\nfrom T\n");
    EXPECT_EQ(StripOrderLines("Select *\nOrder by 1"), "Select *\nOrder by 1");
    // The whole line goes, including text before the word, but its line ending stays, \r\n too.
    // The number of lines is therefore unchanged.
    EXPECT_EQ(StripOrderLines("a order b\nc\r\norder\r\nd"), "\nc\r\n\r\nd");
}

} // namespace
} // namespace pennant::testing
