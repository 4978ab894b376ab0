/*
 * Runs PostAndCommit inside RunCommand; saved starts false, so a failure before the assignment
 * still returns false.
 */
#include "shell/forms/DataSetSaving.h"

#include "core/ErrorBox.h"
#include "core/SqlHelpers.h"

namespace pennant {

bool SaveDataSet(db::DataSet &dataSet, const QString &what, bool hard)
{
    bool saved = false;
    RunCommand(EveryFailureIn(what), [&] { saved = PostAndCommit(dataSet, what, hard); });
    return saved;
}

} // namespace pennant
