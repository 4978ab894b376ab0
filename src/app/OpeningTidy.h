#pragma once
// What the opening of the working database puts right before anyone works on
// it, after a program that worked on it last was cut off (killed, the machine
// stopped):
//   - the leftovers of a transaction that never ended: when the engine says
//     there are some, the database is validated (which puts right the page
//     marks a sweep trusts) and then swept (TidyAfterUncleanEnd); while
//     other workstations work on it, this waits for an opening alone and
//     the engine's automatic sweep stays off;
//   - the players' statistics rebuilds that a result's save or import owed
//     after its commit and did not end: run again (FinishPendingStatRebuilds).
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
    QString statFailure;         // why the owed rebuilds could not run, or the rows that failed
    // What each step did, for the log as soon as the step has run ("" when
    // it did nothing): an opening that stops after the first still logs it.
    QString uncleanSummary() const;
    QString statSummary() const;
    // Both on one line ("" when nothing was done).
    QString summary() const;
};

// The first step, right after the connection is made, before anything
// starts a transaction on it (it may close and open the connection again).
// It does not return to the event loop until it ends: a termination signal
// meanwhile ends the program at once (sys::TerminationSignal::EndAtOnce),
// but only once the clearing of a cut-off schema change has committed
// (whose commits a cut could leave half-written), and the next opening
// finishes the tidy and puts the sweep interval back. Hooks:
// TidyAfterUncleanEnd's seam.
maintenance::UncleanEndTidy TidyUncleanEndAtOpening(db::Connection &connection,
                                                    const maintenance::UncleanEndTidyHooks &hooks = {});
// The second, once the database is at the program's level (the table of
// owed rebuilds exists). Never throws; the member rows that failed in the
// rebuilds are shown in the error box.
void FinishOwedStatRebuildsAtOpening(db::Connection &connection, TStatsModule &stats, OpeningTidy &tidy);

} // namespace pennant
