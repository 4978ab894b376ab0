// Configure-time check, the control: the same call with its result handled
// compiles (so a failure of ignored_result.cpp is the ignored result's).
#include "core/SqlHelpers.h"

bool HandlesTheResult(pennant::db::DataSet &dataSet)
{
    return pennant::PostAndCommit(dataSet, QStringLiteral("saving"), true);
}
