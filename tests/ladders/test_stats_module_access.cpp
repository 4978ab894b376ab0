// The program's one statistics module, reached through StatsModule().

#include "LadderFixture.h"

namespace pennant::testing {
namespace {

using StatsModuleAccessTest = LadderTest;

TEST_F(StatsModuleAccessTest, TheFirstModuleIsTheProgramsOne)
{
    ASSERT_TRUE(StatsModuleExists());
    EXPECT_EQ(&StatsModule(), &stats);
    {
        TStatsModule other(conn());
        EXPECT_EQ(&StatsModule(), &stats);  // a later module never takes its place
    }
    EXPECT_EQ(&StatsModule(), &stats);
}

TEST(StatsModuleAccess, NoModuleIsAnError)
{
    EXPECT_FALSE(StatsModuleExists());
    EXPECT_THROW(StatsModule(), std::logic_error);
}

} // namespace
} // namespace pennant::testing
