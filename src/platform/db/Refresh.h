#pragma once
// Reading a data set again: the one way every window and routine does it.

#include <QString>
#include <QVariant>
#include <optional>

namespace pennant {

namespace db {
class DataSet;
}

// How RefreshDataSet treats the data set's transaction before it reads again.
enum class RefreshTransaction {
    Keep,    // as it is (reading starts it when not active)
    Restart, // an active one ends without commit (what it wrote is gone), then starts again
    Commit,  // an active one commits (what it wrote stays); reading starts it again
};

struct RefreshOptions {
    RefreshTransaction transaction = RefreshTransaction::Keep;
    // The field that names a row, to make a row current again after reading:
    // the row holding Key, or without a Key the row that was current before
    // (none when the data set was closed or empty). A null Key seeks nothing.
    // When the row sought is not there, the first row is current.
    QString keyField = {};
    std::optional<QVariant> key = std::nullopt;
};

// The one way a data set is read again (after a save, another window's
// change, new parameter values set with setParam, a new select): closes it,
// treats its transaction as Options say, opens it and seeks the row Options
// name. True when that row was found (false when none was sought). Failures
// pass to the caller (the data set stays closed).
bool RefreshDataSet(db::DataSet &dataSet, const RefreshOptions &options);
// The same with only the transaction: Restart when RestartTransaction, else Keep.
void RefreshDataSet(db::DataSet &dataSet, bool restartTransaction);

} // namespace pennant
