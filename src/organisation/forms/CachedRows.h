#pragma once
// The rows of a record window that keeps several data sets as cached updates
// in its one transaction (a club or league and its clearance method; a team,
// its competition entry and its registrations): what a failed save and
// Cancel do with them.

#include <platform/db/DataSet.h>
#include <platform/db/Transaction.h>

#include <initializer_list>

namespace pennant::organisation {

// Rolls Tr back after a failed save; a failure of the rollback itself is not
// reported (the save's own error is).
void RollBackQuietly(db::Transaction &tr);

// Puts every open data set that has a row back into edit after a failed
// save, so that what was typed stays to be corrected.
void EditAgain(std::initializer_list<db::DataSet *> rows);

// Cancel: every edit and cached update of the open data sets thrown away and
// Tr rolled back; nothing is written.
void DiscardRows(db::Transaction &tr, std::initializer_list<db::DataSet *> rows);

} // namespace pennant::organisation
