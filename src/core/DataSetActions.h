#pragma once
// Saving rows that a window keeps in data sets of one transaction, as one
// action, and keeping what was typed when that action fails.

#include <initializer_list>

namespace pennant {

namespace db {
class DataSet;
class Transaction;
}

// Posts the pending edit or insert of each data set (all over the
// transaction Tr) and commits Tr once: one action. On failure Tr is rolled
// back, each data set keeps what was typed in edit or insert (a row that was
// posted is read again with the typed values put back, to be saved again),
// and the failure passes to the caller.
void PostAllAndCommit(db::Transaction &tr, std::initializer_list<db::DataSet *> dataSets);

// The current row of a data set of one row read again (its transaction
// started when needed) in edit, with the values it held put back; with
// Inserted (a row not stored yet) appended again with them. Calculated fields
// are left to the data set. Failures pass to the caller.
void ReadAgainKeepingValues(db::DataSet &dataSet, bool inserted = false);

} // namespace pennant
