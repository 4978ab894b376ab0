#pragma once
// How a window saves the row of one of its data sets and shows a failure.

#include <QString>

namespace pennant {
namespace db {
class DataSet;
}

// Saves through PostAndCommit (core/SqlHelpers.h): a failure is shown in the
// error box "An error has occurred in <What>" with the reason, and the data
// set's transaction is rolled back. True when saved; false when it failed or
// another user had changed the row (nothing was saved).
[[nodiscard]] bool SaveDataSet(db::DataSet &dataSet, const QString &what, bool hard);

} // namespace pennant
