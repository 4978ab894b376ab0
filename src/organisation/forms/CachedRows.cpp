/*
 * Brings the cached data sets of a record window back to a usable state after a failed save or a
 * Cancel. Standard exceptions are swallowed, so the caller's own error stays the one that is
 * reported.
 */
#include "organisation/forms/CachedRows.h"

#include "platform/ui/DataGrid.h"

namespace pennant::organisation {

void RollBackQuietly(db::Transaction &tr)
{
    try {
        if (tr.isActive())
            tr.rollback();
    } catch (const std::exception &) {
    }
}

void EditAgain(std::initializer_list<db::DataSet *> rows)
{
    try {
        // Rows still in edit or insert are left alone; an empty data set has no row to edit.
        for (db::DataSet *ds : rows)
            if (ds->isOpen() && ds->state() == db::DataSetState::Browse && !ds->isEmpty())
                ds->edit();
    } catch (const std::exception &) {
    }
}

void DiscardRows(db::Transaction &tr, std::initializer_list<db::DataSet *> rows)
{
    try {
        for (db::DataSet *ds : rows) {
            if (!ds->isOpen())
                continue;
            if (ui::HasPendingEdits(*ds))
                ds->cancel();
            if (ds->hasPendingUpdates())
                ds->cancelUpdates();
        }
    } catch (const std::exception &) {
    }
    RollBackQuietly(tr);
}

} // namespace pennant::organisation
