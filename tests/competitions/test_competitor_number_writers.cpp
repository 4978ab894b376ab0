// Every way a competitor number is written, followed by a draw: each writer
// leaves every current competitor a number of its own (or refuses and writes
// nothing), so the draw places every registered team; numbers shared by
// anything else (an older version, a hand edit) are refused by the draw,
// naming the teams.
#include "CompFixture.h"

#include <competitions/CompGroups.h>
#include <competitions/CompetitionList.h>
#include <competitions/Competitors.h>
#include <competitions/InsertTeams.h>
#include <core/EPYCException.h>
#include <fixtures/CompetitorNumbers.h>
#include <fixtures/DrawGenerator.h>
#include <fixtures/FixtureQueries.h>
#include <organisation/TeamMovement.h>

#include <functional>

using namespace pennant;
using namespace pennant::competitions;
using pennant::testing::CompTest;

namespace {

constexpr int SixTeams = 5;  // "6 Teams Round Robin"

class NumberWritersTest : public CompTest
{
protected:
    // Competition CompId with teams 11, 12, ... numbered as given.
    void enter(int compId, const std::vector<int> &numbers)
    {
        addComp(compId, {{"NUM_TEAMS", 6}, {"TEAMS_REGISTERED", int(numbers.size())}, {"ABBREVIATION", "W"},
                         {"COMPETITORTYPE", 1}, {"STARTED", "F"}, {"NUM_ROUNDS", 5}});
        for (size_t k = 0; k < numbers.size(); ++k)
            addCompetitor(compId, 11 + int(k), -1, numbers[k]);
    }
    // The draw of the competition's five rounds: empty when drawn, else the refusal.
    QString draw(int compId)
    {
        fixtures::RoundRobinRequest rq;
        rq.compId = compId;
        rq.startRound = 1;
        rq.endRound = 5;
        rq.fixtureId = SixTeams;
        rq.startDate = QDate(2026, 4, 4);
        try {
            fixtures::DrawGenerator(conn()).GenerateRoundRobin(rq);
        } catch (const EPYCException &e) {
            return e.message();
        }
        return {};
    }
    // The current teams of the competition without a match.
    QStringList unplaced(int compId)
    {
        return rows("select c.CompetitorID from Competitors c where c.CompID=? and c.Recstatus=1 and c.GroupNo=-1 "
                    "and not exists (select 1 from Matches m where m.Comp_ID=c.CompID and m.Recstatus=1 and "
                    "(m.Team_1=c.CompetitorID or m.Team_2=c.CompetitorID)) order by 1",
                    {compId});
    }
    QStringList numbers(int compId)
    {
        return rows("select CompetitorID, CompetitorNo from Competitors where CompID=? and Recstatus=1 and GroupNo=-1 "
                    "order by 1",
                    {compId});
    }
    // Five teams in competition 1 and team 16, withdrawn earlier, whose number 3 went to team 13.
    void withdrawnSixth()
    {
        enter(1, {1, 2, 3, 4, 5});
        addCompetitor(1, 16, -1, 3, -1, {}, -1);
    }
};

TEST_F(NumberWritersTest, EveryWriterLeavesEachTeamItsOwnNumberAndTheDrawPlacesThemAll)
{
    struct Case
    {
        const char *writer;
        std::function<void()> write;
        int drawn;                  // the competition drawn afterwards
        QStringList numbersAfter;   // team/number of its current teams
    };
    const auto renumber = [this](const std::vector<int> &to) {
        std::vector<fixtures::CompetitorNumber> rows;
        for (size_t k = 0; k < to.size(); ++k)
            rows.push_back({11 + int(k), -1, to[k]});
        fixtures::ApplyCompetitorNumbers(conn(), {1, 0, 'N', 0, 1}, rows);
    };
    const QStringList inOrder{"11/1", "12/2", "13/3", "14/4", "15/5", "16/6"};
    const Case cases[] = {
        {"a renumbering with a number twice is refused and writes nothing",
         [&] {
             enter(1, {1, 2, 3, 4, 5, 6});
             EXPECT_THROW(renumber({1, 2, 2, 4, 5, 6}), EPYCException);
         },
         1, inOrder},
        {"a renumbering with a gap is refused and writes nothing",
         [&] {
             enter(1, {1, 2, 3, 4, 5, 6});
             EXPECT_THROW(renumber({1, 2, 3, 4, 5, 7}), EPYCException);
         },
         1, inOrder},
        {"a renumbering 1..n is written",
         [&] {
             enter(1, {1, 2, 3, 4, 5, 6});
             renumber({6, 5, 4, 3, 2, 1});
         },
         1, {"11/6", "12/5", "13/4", "14/3", "15/2", "16/1"}},
        {"swapping two teams' places",
         [&] {
             enter(1, {1, 2, 3, 4, 5, 6});
             SwapCompetitors(conn(), 1, {11, -1, 1, -1, {}}, {13, -1, 3, -1, {}});
         },
         1, {"11/3", "12/2", "13/1", "14/4", "15/5", "16/6"}},
        {"Insert Teams bringing back a team whose number went to another",
         [&] {
             withdrawnSixth();
             const TInsertTeamsResult r = InsertTeams(conn(), 1, {16}, false);
             EXPECT_EQ(r.reactivated, QList<int>{16});
         },
         1, inOrder},
        {"the competition's Add bringing back a team whose number went to another",
         [&] {
             withdrawnSixth();
             EXPECT_EQ(AddCompetitor(conn(), 1, 16, 0), TAddResult::Revived);
         },
         1, inOrder},
        {"team movement entering a team",
         [&] {
             enter(1, {1, 2, 3, 4, 5});
             addTeamRow(16);
             organisation::TEntryRequest request;
             request.TargetCompID = 1;
             request.TeamID = 16;
             ASSERT_TRUE(organisation::EnterTeam(conn(), request).has_value());
         },
         1, inOrder},
        {"duplicating a competition whose numbers an older version left shared",
         [&] {
             enter(2, {1, 2, 2, 4, 5, 0});
             addComp(1);
             TDuplicateOptions options;
             options.duplicateTeams = true;
             options.teamMode = 2;
             ASSERT_EQ(DuplicateComp(conn(), 2, options, 1), 1);
         },
         1, {"11/1", "12/2", "13/6", "14/4", "15/5", "16/3"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.writer);
        exec("delete from Matches");
        exec("delete from Competitors");
        exec("delete from Comp");
        c.write();
        EXPECT_EQ(numbers(c.drawn), c.numbersAfter);
        EXPECT_EQ(draw(c.drawn), QString());
        EXPECT_EQ(unplaced(c.drawn), QStringList{});
    }
}

// Numbers shared by anything that wrote past the writers: the redraw's
// check sees them, and the draw refuses naming the teams.
TEST_F(NumberWritersTest, NumbersSharedOutsideTheWritersAreRefusedByTheDraw)
{
    enter(1, {1, 2, 2, 4, 5, 6});
    EXPECT_FALSE(fixtures::CompetitorNumbersContiguous(conn(), 1, -1));
    const QString refusal = draw(1);
    EXPECT_TRUE(refusal.contains("\nTeam 12 and Team 13 both hold competitor number 2\n")) << refusal.toStdString();
    EXPECT_EQ(count("select count(*) from Matches where Comp_ID=1"), 0);
    exec("update Competitors set CompetitorNo=3 where CompetitorID=13");
    EXPECT_TRUE(fixtures::CompetitorNumbersContiguous(conn(), 1, -1));
    EXPECT_EQ(draw(1), QString());
    EXPECT_EQ(unplaced(1), QStringList{});
}

} // namespace
