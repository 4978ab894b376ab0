#pragma once
// What the opening of the working database puts right before anyone works on
// it, after a program that worked on it last was cut off (killed, the machine
// stopped):
//   - the leftovers of a transaction that never ended: collected and swept
//     away when the engine says there are some (TidyAfterUncleanEnd), so
//     that the engine's full validation finds the database clean;
//   - the players' statistics rebuilds that imports owed after their commit
//     and did not end: run again (FinishPendingStatRebuilds).
// Both do nothing on a database whose last user ended cleanly.

#include "maintenance/SchemaMaintenance.h"

#include <QString>

namespace pennant {

namespace db { class Connection; }
class TStatsModule;

struct OpeningTidy
{
    maintenance::UncleanEndTidy unclean;
    int statRebuilds = 0;        // matches whose owed rebuild was run
    QString statFailure;         // why the owed rebuilds could not run
    // One line for the log ("" when nothing was done).
    QString summary() const;
};

// The first step, right after the connection is made.
maintenance::UncleanEndTidy TidyUncleanEndAtOpening(db::Connection &connection);
// The second, once the database is at the program's level (the table of
// owed rebuilds exists). Never throws.
void FinishOwedStatRebuildsAtOpening(db::Connection &connection, TStatsModule &stats, OpeningTidy &tidy);

// Both, in order (what an opening does, for callers without the rest of it).
OpeningTidy TidyDatabaseAtOpening(db::Connection &connection, TStatsModule &stats);

} // namespace pennant
