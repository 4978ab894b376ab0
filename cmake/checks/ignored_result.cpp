// Configure-time check: a result that says whether a save worked may not be
// ignored. This source must NOT compile.
#include "core/SqlHelpers.h"

void IgnoresTheResult(pennant::db::DataSet &dataSet)
{
    pennant::PostAndCommit(dataSet, QStringLiteral("saving"), true);
}
