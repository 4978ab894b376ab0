/*
 * Posts several data sets and commits their shared transaction once. When a post or the commit
 * throws, it rolls back, reopens the data sets already posted with their typed values set again,
 * and lets the first exception go on to the caller.
 */
#include "core/DataSetActions.h"

#include <platform/db/DataSet.h>
#include <platform/db/Transaction.h>

#include <QList>
#include <QVariant>

#include <exception>
#include <utility>

namespace pennant {

void PostAllAndCommit(db::Transaction &tr, std::initializer_list<db::DataSet *> dataSets)
{
    QList<std::pair<db::DataSet *, bool>> posted;  // data set, was an insert
    try {
        for (db::DataSet *ds : dataSets) {
            // Read before post(), because the kind of row decides later between append and edit.
            const db::DataSetState state = ds->state();
            if (state != db::DataSetState::Edit && state != db::DataSetState::Insert)
                continue;
            ds->post();
            posted.append({ds, state == db::DataSetState::Insert});
        }
        tr.commit();
    } catch (...) {
        // The rollback comes before the reopening, so that the failed posts are not read back; its
        // own failure is logged and must not hide the first.
        try {
            if (tr.isActive())
                tr.rollback();
        } catch (const std::exception &e) {
            qWarning("Rolling back failed: %s", e.what());
        }
        for (const auto &[ds, inserted] : posted) {
            try {
                ReadAgainKeepingValues(*ds, inserted);
            } catch (const std::exception &e) {
                qWarning("A row could not be read again after a failed save: %s", e.what());
            }
        }
        throw;
    }
}

void ReadAgainKeepingValues(db::DataSet &dataSet, bool inserted)
{
    // Copied out before close(), which drops the row.
    QList<std::pair<int, QVariant>> kept;
    for (int i = 0; i < dataSet.fieldCount(); ++i)
        if (!dataSet.isCalculated(i))
            kept.append({i, dataSet.value(i)});
    dataSet.close();
    dataSet.transaction().ensureStarted();
    dataSet.open();
    if (inserted)
        dataSet.append();
    else if (!dataSet.isEmpty())
        dataSet.edit();
    else
        return;  // the row is gone
    for (const auto &[field, value] : kept)
        dataSet.setValue(field, value);
}

} // namespace pennant
