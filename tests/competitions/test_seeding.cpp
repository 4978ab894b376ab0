/*
 * Checks the seeding functions without any form: which seed numbers are free, how keys are given
 * out, and what deleting a system removes. The first test works on plain lists, while the others
 * use the test database and start with no seeding systems.
 */
#include "CompFixture.h"

#include <competitions/SeedingSystems.h>

using namespace pennant;
using namespace pennant::competitions;
using pennant::testing::CompTest;

namespace {

TEST(SeedNumbers, FreeNumbersUpToTheRowCount)
{
    struct Case
    {
        QList<int> held;
        QList<int> free;
    };
    // The row count sets the upper limit. Two rows holding 0 leave 1 and 2 free, as 0 takes no
    // number. Rows holding 5 and 2 also give the range 1 to 2, where 2 is taken and 5 lies
    // outside, so only 1 is free.
    const QList<Case> cases{
        {{1, 2, 4}, {3}},
        {{1, 2, 3}, {}},
        {{}, {}},
        {{0, 0}, {1, 2}},
        {{5, 2}, {1}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(FreeSeedNumbers(c.held), c.free);
}

class SeedingTest : public CompTest
{
protected:
    void SetUp() override { clearSeedingSystems(); }
};

TEST_F(SeedingTest, KeysFollowTheLargestAndADeletedSystemTakesItsSeeds)
{
    EXPECT_EQ(NextSeedingSystemId(conn()), 1);
    insertRow("SEEDINGSYSTEMS", {{"ID", 4}, {"NAME", "Four"}, {"NUMCOMPETITORS", 8}, {"NUMSEEDS", 2}});
    // The next id is the largest plus one, not the number of rows plus one: a single system with
    // id 4 gives 5.
    EXPECT_EQ(NextSeedingSystemId(conn()), 5);
    EXPECT_EQ(AddSeedRow(conn(), 4, 1), 1);
    EXPECT_EQ(AddSeedRow(conn(), 4, 2), 2);
    EXPECT_EQ(rows("select STRUCTID, ID, SEEDNO, DRAWPOS from SEEDSTRUCT order by STRUCTID"),
              (QStringList{"1/4/1/0", "2/4/2/0"}));
    DeleteSeedingSystem(conn(), 4);
    EXPECT_EQ(count("select count(*) from SEEDSTRUCT"), 0);
    EXPECT_EQ(count("select count(*) from SEEDINGSYSTEMS"), 0);
    // The next system gets id 1 again and inherits nothing.
    EXPECT_EQ(NextSeedingSystemId(conn()), 1);
}

TEST_F(SeedingTest, FreeSeedsOfACompetitionLeaveOutTheHeldOnes)
{
    addComp(1, {{"COMPSTYLE", 2}, {"SEEDID", 3}});
    for (int s = 1; s <= 4; ++s)
        insertRow("SEEDSTRUCT", {{"STRUCTID", s}, {"ID", 3}, {"SEEDNO", s}, {"DRAWPOS", s}});
    // The last argument is the seed held. Seeds 2 and 4 are taken out of the four of system 3,
    // leaving 1 and 3.
    addCompetitor(1, 201, -1, 0, -1, 2);
    addCompetitor(1, 202, -1, 0, -1, 4);
    EXPECT_EQ(FreeCompetitionSeeds(conn(), 1, 3, -1), (QList<int>{1, 3}));
}

} // namespace
