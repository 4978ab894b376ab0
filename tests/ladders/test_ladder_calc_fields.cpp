// The template's calculated ladder columns: a formula is only ever evaluated,
// never run as part of a write.

#include "LadderFixture.h"

namespace pennant::testing {
namespace {

using CalcFieldsTest = LadderTest;

TEST_F(CalcFieldsTest, AFormulaCannotWriteOtherColumns)
{
    addComp(1, 10, 3);
    for (int t = 1; t <= 2; ++t)
        addTeam(1, t);
    addMatch(1, 1, 1, 2, 3, 1);
    const char *formulas[] = {
        "0),POINTS=(9",
        "0) from rdb$database; update LADDERS2 set POINTS=9 where (1=1",
    };
    for (const char *formula : formulas) {
        SCOPED_TRACE(formula);
        exec("update LADDERFIELDS set FORMULA=? where FIELD_ID=40", {QString::fromLatin1(formula)});
        stats.RebuildLadder(1, 1, -1, false);
        expectColumns(row(1, 1, 1), {{"POINTS", 3}, {"CALC1", 0}}, "winner");
        expectColumns(row(1, 1, 2), {{"POINTS", 0}, {"CALC1", 0}}, "loser");
    }
    exec("update LADDERFIELDS set FORMULA='FOR_-AGAINST' where FIELD_ID=40");
    stats.RebuildLadder(1, 1, -1, false);
    expectColumns(row(1, 1, 1), {{"CALC1", 2}}, "winner");
    expectColumns(row(1, 1, 2), {{"CALC1", -2}}, "loser");
}

} // namespace
} // namespace pennant::testing
