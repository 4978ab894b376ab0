// Where a competition stands on its way to the finals, and the finals
// actions found back from their captions in the customer's words.

#include "BookkeepingFixture.h"

#include <ladders/FinalsState.h>
#include <core/GlobalState.h>
#include <core/Terminology.h>

#include <functional>

namespace pennant::testing {
namespace {

// Checks the state number, readiness, stage, actions and description that FinalsStatus works out
// for a competition, and the way back from a caption to an action index. Setup functions write a
// COMP row and matches whose group numbers place them in the season, a pool, an intermediate level
// or the finals. The status object is both input and output, because some values set by the caller
// are kept. The terminology list is global state, so the test that changes it puts it back at the
// end.
class FinalsStateTest : public BookkeepingTest
{
protected:
    void normalComp(int rounds, int lastPlayed)
    {
        addCompRow(1, {{"NAME", "Seniors"}, {"COMPSTYLE", 1}, {"NUM_ROUNDS", rounds}, {"LAST_ROUND_PLAYED", lastPlayed},
                       {"TEAMSTOPROGRESS", 4}});
    }
    void poolComp(int levels)
    {
        // The finals template is for 4 competitors, and the COMP row below leaves TEAMSTOPROGRESS
        // unset. A result of 4 must therefore come from the template.
        exec("insert into FIXTURES (FIXTUREID, NAME, COMPETITORNUMBER, COMPSTYLE) values (900, 'Top 4', 4, 2)");
        addCompRow(1, {{"NAME", "Pools"}, {"COMPSTYLE", 3}, {"NUMGROUPS", 2}, {"INTERMEDIATELEVELS", levels},
                       {"FINALS_SYSTEM", 900}});
    }
};

// Builds the expected text from action indexes, one caption per line in the order given, so the
// order of the actions is tested too.
QString captions(std::initializer_list<int> actions)
{
    QStringList l;
    for (int a : actions)
        l << FinalsActionCaptions().at(a);
    return l.join('\n');
}

TEST_F(FinalsStateTest, StatesOfTheSeasonAndTheFinals)
{
    struct Case
    {
        const char *name;
        // Stored as a function and run inside the loop, after the rows of the case before have
        // been deleted.
        std::function<void()> setup;
        int state;
        bool ready;
        QChar stage;
        QString actions;
        int teamsToProgress;
        QStringList lines;  // the description, line by line
    };
    const Case cases[] = {
        {"no fixture", [this] { normalComp(5, 0); }, 5, true, 'N', captions({4, 0}), 4,
         {"The competition is a normal competition.", "The fixture has not been drawn up yet.",
          "The finals are ready to be fixtured."}},
        {"three unplayed, last round recorded",
         [this] {
             // The last round played equals the number of rounds, and that makes the finals ready
             // even though 3 matches in round 3 are unplayed.
             normalComp(3, 3);
             for (int i = 0; i < 3; ++i)
                 addFixtureMatch(1, -1, 3, 1 + 2 * i, 2 + 2 * i);
             addFixtureMatch(1, -1, 1, 1, 2, {{"PLAYED", "T"}});
         },
         5, true, 'N', captions({4, 0}), 4,
         {"The competition is a normal competition.", "There are 3 unplayed matches.",
          "The last scheduled round has been completed", "The finals are ready to be fixtured."}},
        {"one unplayed, rounds to go",
         [this] {
             // Only round 1 of 3 has been recorded, so a single unplayed match is enough here for
             // "not ready".
             normalComp(3, 1);
             addFixtureMatch(1, -1, 2, 1, 2);
         },
         0, false, 'N', captions({0}), 4,
         {"The competition is a normal competition.", "There is 1 unplayed match.",
          "Not all rounds have been completed", "The finals are not ready to be fixtured but may be pre-fixtured."}},
        {"a pool match unplayed",
         [this] {
             poolComp(0);
             addFixtureMatch(1, 1, 1, 1, 2, {{"PLAYED", "T"}});
             addFixtureMatch(1, 2, 1, 3, 4);
         },
         0, false, 'I', captions({0}), 4,
         {"The competition is a round robin with 2 pools", "There are no intermediate levels.",
          "There are 2 fixtured matches of which 1 are still unplayed.",
          "The finals are not ready to be fixtured but may be pre-fixtured."}},
        {"pools played, finals pre-fixtured",
         [this] {
             poolComp(0);
             addFixtureMatch(1, 1, 1, 1, 2, {{"PLAYED", "T"}});
             // Group 1001 holds finals matches. Team 0 on both sides is a place without a team,
             // which makes the finals pre-fixtured (state 2); the same group with real teams and
             // no results gives state 3.
             addFixtureMatch(1, 1001, 4, 0, 0);
         },
         2, true, 'I', captions({1, 5}), 4,
         {"The competition is a round robin with 2 pools", "There are no intermediate levels.",
          "There are 1 fixtured matches all of which have been played",
          "The finals have already been pre-fixtured and are now ready to be drawn."}},
        {"intermediate level fixtured",
         [this] {
             poolComp(1);
             // The level's own 2 teams to progress win over the 4 of the finals template while
             // that level is being played.
             exec("insert into COMPGROUPLEVELS (COMPID, LEVELNO, TEAMSTOPROGRESS) values (1, 1, 2)");
             // Group 101 is counted as intermediate level 1. Its match is unplayed, so the
             // pre-fixtured finals cannot be drawn yet.
             addFixtureMatch(1, 101, 1, 1, 2);
             addFixtureMatch(1, 1001, 4, 0, 0);
         },
         1, false, 'P', captions({1, 0}), 2,
         {"The competition is a round robin with 2 pools", "There is 1 intermediate level.",
          "There are 1 matches in the intermediate level", "of which 1 are unplayed",
          "The finals have already been pre-fixtured but are not yet ready to be drawn."}},
        {"finals with a result",
         [this] {
             normalComp(3, 3);
             // One played match out of two is enough for state 4. The season part still says that
             // no fixture is drawn up, because there are no matches outside the finals.
             addFixtureMatch(1, 1001, 4, 1, 2, {{"PLAYED", "T"}});
             addFixtureMatch(1, 1001, 4, 3, 4);
         },
         4, true, 'N', captions({6}), 4,
         {"The competition is a normal competition.", "The fixture has not been drawn up yet.",
          "The finals have already been fixtured and some matches have been played."}},
        {"finals drawn, none played",
         [this] {
             normalComp(3, 3);
             addFixtureMatch(1, 1001, 4, 1, 2);
         },
         3, true, 'N', captions({3, 2}), 4,
         {"The competition is a normal competition.", "The fixture has not been drawn up yet.",
          "The finals have already been fixtured but no matches have been played."}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        exec("delete from MATCHES");
        exec("delete from COMP");
        // poolComp inserts fixture 900 again for each pool case, so the row has to be removed
        // between cases.
        exec("delete from FIXTURES where FIXTUREID=900");
        exec("delete from COMPGROUPLEVELS");
        c.setup();
        TFinalsStatus status;
        EXPECT_EQ(FinalsStatus(conn(), 1, status), c.state);
        EXPECT_EQ(status.Ready, c.ready);
        EXPECT_EQ(status.Stage, c.stage);
        EXPECT_EQ(status.Actions, c.actions);
        EXPECT_EQ(status.TeamsToProgress, c.teamsToProgress);
        // Compared as a list of lines, so a missing, extra or misplaced sentence fails the case.
        EXPECT_EQ(status.Description.split('\n'), c.lines);
    }
}

TEST_F(FinalsStateTest, KnockoutKeepsTheCallersValues)
{
    addCompRow(1, {{"NAME", "Cup"}, {"COMPSTYLE", 2}});
    TFinalsStatus status;
    // For a knockout, the description is extended by a new line, not replaced, and the preset 8
    // teams and stage 'F' come back unchanged.
    status.Ready = true;
    status.Description = "Cup";
    status.TeamsToProgress = 8;
    status.Stage = 'F';
    EXPECT_EQ(FinalsStatus(conn(), 1, status), 5);
    EXPECT_EQ(status.Description, "Cup\nThe finals are ready to be fixtured.");
    EXPECT_EQ(status.TeamsToProgress, 8);
    EXPECT_EQ(status.Stage, QChar('F'));
}

TEST_F(FinalsStateTest, PoolsTakeTheirTeamsToProgressFromTheFinalsTemplate)
{
    poolComp(0);
    TFinalsStatus status;
    FinalsStatus(conn(), 1, status);
    // Reads the COMP row, not the status: working out the status also stores the template's 4
    // teams in the competition.
    EXPECT_EQ(scalar("select TEAMSTOPROGRESS from COMP where COMP_ID=1").toInt(), 4);
}

TEST_F(FinalsStateTest, DescriptionAndActionsInTheCustomersWords)
{
    // A copy, since TerminologyList() gives access to the global list itself, which the next line
    // overwrites.
    const QStringList before = TerminologyList();
    TerminologyList() = QStringList{"finals=playoffs"};
    normalComp(5, 0);
    TFinalsStatus status;
    FinalsStatus(conn(), 1, status);
    const struct
    {
        // Captions are matched in the customer's words. With "finals" renamed to "playoffs", a
        // caption that says "finals" is unknown and yields 6, the same as any text that matches
        // nothing.
        QString caption;
        int index;
    } cases[] = {
        {"Draw up the playoffs fixture", 4},
        {"Pre-fixture the playoffs in advance", 0},
        {"Draw up the finals fixture", 6},  // the program's own words no longer match
        {"Renumber the teams before drawing the fixture", 7},
        {"Something else", 6},
    };
    for (const auto &c : cases)
        EXPECT_EQ(FinalsActionIndex(c.caption), c.index) << c.caption.toStdString();
    EXPECT_TRUE(status.Description.endsWith("The playoffs are ready to be fixtured.")) << status.Description.toStdString();
    // The actions stay in the program's words (the wizard translates its options).
    EXPECT_EQ(status.Actions, captions({4, 0}));
    // Restores the words for the tests that follow. The check after it shows that matching uses
    // the current list on each call: the caption that gave 6 above gives 4 again.
    TerminologyList() = before;
    EXPECT_EQ(FinalsActionIndex("Draw up the finals fixture"), 4);
}

} // namespace
} // namespace pennant::testing
