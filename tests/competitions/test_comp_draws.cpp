// Drawing from the competition form without the window: the template lists,
// which groups are handed to the generator in which mode, the refusals and
// questions first, and the generate and undo button states.
#include "CompFixture.h"

#include <competitions/FixtureGeneration.h>
#include <core/EPYCException.h>
#include <platform/db/Query.h>

using namespace pennant;
using namespace pennant::competitions;
using pennant::testing::CompTest;

namespace {

// One recorded generator call. The tables fill it by position as group, mode, type, so the member
// order matters, and the defaulted operator== lets EXPECT_EQ compare whole lists of calls.
struct Call
{
    int group, mode, type;
    bool operator==(const Call &) const = default;
};

// Calls and results are shared between a test body and the generator it passes on. A test that
// runs several cases on one fixture object has to reset them itself, or the calls of one case
// would show up in the next.
class CompDrawsTest : public CompTest
{
protected:
    // The generator: records each call and answers from Results (1 once they run out).
    TCreateFixture generator()
    {
        // The lambda captures this, so it must not outlive the test object. The first argument is
        // accepted but not recorded, so a wrong value there would go unnoticed. Queued results are
        // used up from the front; in these tests 1 stands for a drawn fixture and 2 for a
        // cancelled one.
        return [this](int, int group, int mode, int type) {
            calls.append({group, mode, type});
            return results.isEmpty() ? 1 : results.takeFirst();
        };
    }
    // A pool competition of Pools pools of PerPool, every competitor in its pool.
    void poolComp(int compId, int pools, int perPool, const QString &style, int fixtureId = 0, int competitorType = 1)
    {
        // NUM_TEAMS and TEAMS_REGISTERED are both Pools times PerPool, so the competition starts
        // out full and the question about too few teams stays away until a test lowers the count.
        addComp(compId, {{"COMPSTYLE", 3}, {"NUMGROUPS", pools}, {"TEAMSPERGROUP", perPool},
                         {"NUM_TEAMS", pools * perPool}, {"TEAMS_REGISTERED", pools * perPool},
                         {"POOLFIXTURESTYLE", style}, {"STARTED", "F"}, {"FIXTURE_ID", fixtureId},
                         {"COMPETITORTYPE", competitorType}});
        // Competitor ids run on from compId * 100: competition 2 with 3 pools of 4 gets 201 to
        // 212. PoolRefusalsDrawNothing relies on 201 being there. Within the loop k restarts at 1
        // in each pool, while team - compId * 100 keeps counting from 1 to 12.
        int team = compId * 100;
        for (int p = 1; p <= pools; ++p)
            for (int k = 1; k <= perPool; ++k) {
                ++team;
                addCompetitor(compId, team, p, team - compId * 100, k);
            }
    }
    QStringList fixtureIds(const TTemplateList &list)
    {
        // The list is run as a subquery with its own parameters. The outer select adds no order,
        // so the expected ids also depend on the order given inside the list.
        return rows("select FixtureID from (" + QString(list.sql).replace("\n", " ") + ")", list.params);
    }
    QList<Call> calls;
    QList<int> results;
};

TEST_F(CompDrawsTest, TemplateListsPerStyleAndStage)
{
    struct Case
    {
        int style;
        char pool;
        int compNo;
        QString where;  // the condition after "from Fixtures f "
        QStringList ids;
    };
    // The window includes both ends: with arg(3) a number N admits templates for N, N+1, N+2 and
    // N+3 competitors, with arg(6) it reaches N+6. The text is compared exactly, so the line
    // breaks are part of the expectation.
    const QString rr = "where (f.CompStyle=1 and f.CompetitorNumber<=(:CompNo)+%1\nand f.CompetitorNumber>=:CompNo)\n"
                       "order by f.CompetitorNumber,f.Name";
    // The two 'S' cases both have 12 teams but expect different ids, because the pool case also
    // passes a pool size of 4 and gets the smaller templates. The style 2 case has no number in
    // its condition, so its compNo of 0 has no effect on the text.
    const QList<Case> cases{
        {1, 'S', FixtureTemplateCompNo(1, 'S', 12, 0), rr.arg(3), {"11", "12", "13", "14"}},
        {3, 'S', FixtureTemplateCompNo(3, 'S', 12, 4), rr.arg(3), {"3", "4", "5", "6"}},
        {3, 'M', FixtureTemplateCompNo(3, 'M', 18, 6), rr.arg(6), {"13", "14", "15", "16", "17", "18", "19"}},
        {2, 'S', 0, "where (f.CompStyle=2 or f.CompStyle=4)\norder by f.CompetitorNumber", {}},
    };
    for (const Case &c : cases) {
        const TTemplateList list = FixtureTemplates(c.style, QLatin1Char(c.pool), c.compNo, "EN");
        EXPECT_EQ(list.sql, "Select Coalesce(f.Name_EN,f.Name) as FixtureName,f.* from Fixtures f " + c.where)
            << c.style << c.pool;
        // An empty ids list in the table means that the exact ids are not pinned down. The query
        // must still run and return at least one template.
        if (!c.ids.isEmpty())
            EXPECT_EQ(fixtureIds(list), c.ids) << c.style << c.pool;
        else
            EXPECT_FALSE(fixtureIds(list).isEmpty());
    }

    struct Finals
    {
        int type, n;
        bool set;
        QString where;
        QVariantList params;
    };
    // For type 2 the number is a lower limit and disappears, along with its parameter, when set is
    // false. For type 3 it must match exactly, and 0 leaves it out. Type 5 ignores the 4 it is
    // given.
    const QList<Finals> finals{
        {2, 8, true, "where (f.CompStyle=2 or f.CompStyle=4) and f.CompetitorNumber>=:N order by f.CompetitorNumber ASC",
         {8}},
        {2, 8, false, "where (f.CompStyle=2 or f.CompStyle=4)", {}},
        {3, 6, true, "where f.CompStyle=1 and f.CompetitorNumber=:N", {6}},
        {3, 0, true, "where f.CompStyle=1", {}},
        {5, 4, true, "where (f.CompStyle=2 or f.CompStyle=4)", {}},
    };
    for (const Finals &f : finals) {
        const TTemplateList list = FinalsTemplates(f.type, f.n, f.set, "FR");
        EXPECT_EQ(list.sql, "Select Coalesce(f.Name_FR,f.Name) as FixtureName,f.* from Fixtures f " + f.where) << f.type;
        EXPECT_EQ(list.params, f.params) << f.type;
    }
    EXPECT_EQ(fixtureIds(FinalsTemplates(3, 6, true, "EN")), QStringList{"5"});
}

// Without intermediate levels the 8 on the competition itself counts. Once IntermediateLevels is
// 1, the 4 on the row for level 1 takes its place, although the competition still holds 8.
TEST_F(CompDrawsTest, FinalsProgressingComesFromTheLastLevel)
{
    addComp(1, {{"TEAMSTOPROGRESS", 8}});
    EXPECT_EQ(FinalsProgressing(conn(), 1), 8);
    exec("Update Comp set IntermediateLevels=1 where Comp_ID=1");
    insertRow("COMPGROUPLEVELS", {{"COMPID", 1}, {"LEVELNO", 1}, {"TEAMSTOPROGRESS", 4}});
    EXPECT_EQ(FinalsProgressing(conn(), 1), 4);
}

TEST_F(CompDrawsTest, NormalAndKnockoutGroupsAndModes)
{
    struct Case
    {
        int style;
        const char *started;
        char stage;
        Call call;
    };
    // Stage 'N' goes out as group -1 and stage 'F' as group 1001. For the normal stage the mode is
    // 0 before the start and 1 after it. The finals of a started style 1 competition use mode 2,
    // while those of an unstarted knockout use 0.
    const QList<Case> cases{
        {1, "F", 'N', {-1, 0, 1}}, {1, "T", 'N', {-1, 1, 1}}, {1, "T", 'F', {1001, 2, 1}},
        {2, "F", 'N', {-1, 0, 1}}, {2, "F", 'F', {1001, 0, 1}},
    };
    int id = 10;
    for (const Case &c : cases) {
        // A new competition for each case, numbered from 11, keeps the started flag of one case
        // away from the next.
        addComp(++id, {{"COMPSTYLE", c.style}, {"STARTED", c.started}, {"COMPETITORTYPE", 1}});
        calls.clear();
        results = {1};
        const TGenerateOutcome out = GenerateFixture(conn(), id, QLatin1Char(c.stage), 0, generator());
        EXPECT_EQ(calls, QList<Call>{c.call}) << id;
        EXPECT_TRUE(out.created && out.setGenerated && out.generated && out.openMatchPicker);
        // Cancelled: FixtureGenerated stays as it was.
        results = {2};
        const TGenerateOutcome cancelled = GenerateFixture(conn(), id, QLatin1Char(c.stage), 0, generator());
        EXPECT_FALSE(cancelled.setGenerated || cancelled.openMatchPicker);
    }
}

// The question needs two cancelled pools and a pool still to come. One cancelled pool alone does
// not raise it.
TEST_F(CompDrawsTest, PoolsOneAtATimeAskBeforeTheRestOnceTwoWereCancelled)
{
    struct Case
    {
        QList<int> results;
        QList<ui::Button> answers;  // to "cancel the remaining pools?"
        int calls;
        int questions;
        bool generated;
    };
    // With results 2, 2, 1 the first two pools are cancelled and the question comes before pool 3.
    // Yes stops there, with two calls and generated false; No goes on to the third call, and its
    // result of 1 makes generated true.
    const QList<Case> cases{
        {{2, 1, 1}, {}, 3, 0, true},                  // first cancelled: nothing asked
        {{2, 2, 1}, {ui::Button::Yes}, 2, 1, false},  // second cancelled: asked before the third
        {{2, 2, 1}, {ui::Button::No}, 3, 1, true},
        {{1, 1, 1}, {}, 3, 0, true},
    };
    poolComp(1, 3, 4, "S", 0, 2);
    for (const Case &c : cases) {
        calls.clear();
        results = c.results;
        dialogs.clear();
        // Each answer is queued with part of the question it is meant for. The check on pending()
        // at the end of the case shows that no queued answer was left unused.
        for (ui::Button b : c.answers)
            dialogs.answer(b, "cancel the generation of the remaining pools");
        const TGenerateOutcome out = GenerateFixture(conn(), 1, QLatin1Char('I'), 0, generator());
        // This has to be an ASSERT, because the loop below reads calls by index up to c.calls and
        // would run past the end of a shorter list.
        ASSERT_EQ(calls.size(), c.calls);
        for (int i = 0; i < c.calls; ++i)
            EXPECT_EQ(calls.at(i), (Call{i + 1, 0, 1}));  // player competitors drawn as player-teams
        EXPECT_EQ(dialogs.asked().size(), c.questions);
        EXPECT_EQ(out.generated, c.generated);
        EXPECT_TRUE(out.setGenerated);
        EXPECT_EQ(dialogs.pending(), 0);
    }
    // A pool under way is left alone.
    insertRow("COMPGROUPS", {{"COMPID", 1}, {"GROUPNO", 2}, {"STARTED", "T"}});
    calls.clear();
    // With no results queued the generator answers 1, so a cancelled pool cannot be the reason for
    // pool 2 missing from the calls.
    results.clear();
    GenerateFixture(conn(), 1, QLatin1Char('I'), 0, generator());
    EXPECT_EQ(calls, (QList<Call>{{1, 0, 1}, {3, 0, 1}}));
}

TEST_F(CompDrawsTest, PoolRefusalsDrawNothing)
{
    // A refusal leaves for the window's box.
    const auto refusal = [&](int compId) {
        // Only EPYCException counts as a refusal; another exception passes on and fails the test.
        // If nothing is thrown the result is an empty string, which then differs from the expected
        // message.
        try {
            GenerateFixture(conn(), compId, QLatin1Char('I'), 0, generator());
        } catch (const EPYCException &e) {
            return e.message();
        }
        return QString();
    };
    // All pools together: 18 registered on a 16-team template.
    poolComp(1, 3, 6, "M", 15);
    EXPECT_EQ(refusal(1), "The fixture template you have chosen has less teams than the competition. "
                          "Please choose another template.");
    EXPECT_TRUE(calls.isEmpty());
    EXPECT_TRUE(dialogs.asked().isEmpty());
    // An 18-team template: one call for all pools.
    exec("Update Comp set Fixture_ID=17 where Comp_ID=1");
    GenerateFixture(conn(), 1, QLatin1Char('I'), 0, generator());
    // The group is 0 here because one call covers the three pools. The inner parentheses are
    // needed because the macro would otherwise split its arguments at the commas between the
    // braces.
    EXPECT_EQ(calls, QList<Call>{(Call{0, 0, 1})});

    // Too few registered: asked; No stops.
    calls.clear();
    dialogs.clear();
    // The pools themselves stay full with 12 competitors. Only the registered count is lowered to
    // 10, which is enough to bring up the question.
    poolComp(2, 3, 4, "S");
    exec("Update Comp set Teams_Registered=10 where Comp_ID=2");
    dialogs.answer(ui::Button::No);
    GenerateFixture(conn(), 2, QLatin1Char('I'), 0, generator());
    EXPECT_TRUE(calls.isEmpty());
    EXPECT_EQ(dialogs.asked().at(0).text,
              "You have only assigned 10 of a possible 12 teams.\nDo you wish to continue with this number?");

    // Competitors not in pools.
    struct Case
    {
        int numTeams;
        QString message;
    };
    // The pools have 3 * 4 = 12 places. With 12 teams each team has a place, so the message
    // demands all of them; with 14 teams two can never be placed, so it asks for at least 12.
    const QList<Case> cases{
        {12, "You must assign all teams at this level to pools before drawing up a fixture"},
        {14, "At least 12 teams must be assigned to pools before the fixture is drawn up"},
    };
    for (const Case &c : cases) {
        dialogs.clear();
        // Taking competitor 201 out of its pool leaves 11 assigned, one short in both cases.
        // Registered and total teams are then set to the same number, so the question about too
        // few teams does not come first.
        exec("Update Competitors set GroupCompetitorNo=-1 where CompID=2 and CompetitorID=201");
        exec("Update Comp set Teams_Registered=:N, Num_Teams=:N2 where Comp_ID=2", {c.numTeams, c.numTeams});
        EXPECT_EQ(refusal(2), c.message);
        EXPECT_TRUE(calls.isEmpty());
    }
}

TEST_F(CompDrawsTest, ButtonStatesFollowTeamsAndPlayedRounds)
{
    struct Case
    {
        int registered;
        const char *started;
        int lastRound;
        bool generate, undo;
    };
    // Generating needs all 12 teams registered, so 11 switches it off, and it ends when round 18
    // of 18 has been played. Undo needs a started fixture with no round played: already at round 1
    // it is off while generate stays on.
    const QList<Case> cases{
        {12, "F", 0, true, false}, {11, "F", 0, false, false}, {12, "T", 0, true, true},
        {12, "T", 1, true, false}, {12, "T", 18, false, false},
    };
    int id = 0;
    for (const Case &c : cases) {
        addComp(++id, {{"NUM_TEAMS", 12}, {"TEAMS_REGISTERED", c.registered}, {"STARTED", c.started},
                       {"LAST_ROUND_PLAYED", c.lastRound}, {"NUM_ROUNDS", 18}});
        const TFixtureButtons b = FixtureButtonStates(conn(), id, QLatin1Char('N'), 0);
        EXPECT_EQ(b.generate, c.generate) << id;
        EXPECT_EQ(b.undo, c.undo) << id;
    }
}

} // namespace
