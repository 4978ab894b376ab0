/*
 * Closes a data set and opens it again around an optional rollback or commit, then seeks the row
 * that was current before or the one the caller named.
 */
#include "platform/db/Refresh.h"

#include "platform/db/DataSet.h"
#include "platform/db/Transaction.h"

namespace pennant {

bool RefreshDataSet(db::DataSet &dataSet, const RefreshOptions &options)
{
    QVariant key;
    // A key taken from the current row has to be read before close(), while the data set still
    // stands on that row.
    if (options.key)
        key = *options.key;
    else if (!options.keyField.isEmpty() && dataSet.isOpen() && !dataSet.isEmpty())
        key = dataSet.value(options.keyField);
    dataSet.close();
    db::Transaction &tr = dataSet.transaction();
    switch (options.transaction) {
    case RefreshTransaction::Keep:
        break;
    case RefreshTransaction::Restart:
        if (tr.isActive())
            tr.rollback();
        tr.start();
        break;
    case RefreshTransaction::Commit:
        if (tr.isActive())
            tr.commit();
        break;
    }
    dataSet.open();
    // A QVariant never filled in counts as null, so without a key nothing is sought.
    return !options.keyField.isEmpty() && !key.isNull() && dataSet.locate(options.keyField, key);
}

void RefreshDataSet(db::DataSet &dataSet, bool restartTransaction)
{
    RefreshDataSet(dataSet, {restartTransaction ? RefreshTransaction::Restart : RefreshTransaction::Keep});
}

} // namespace pennant
