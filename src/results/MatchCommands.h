#pragma once
// Small commands of full match entry that stand on their own:
//   - the competition's match duration, changed from the match page, with
//     the end time of the match being edited and of every other match of the
//     competition following it;
//   - the side's previous match in the competition (its players can be
//     copied into this match's line-up);
//   - the sets a side must win in a match of N sets.

#include <platform/db/Connection.h>
#include <platform/db/DataSet.h>
#include <platform/db/Transaction.h>

#include <QDate>
#include <QString>
#include <QTime>

namespace pennant::results {

// Stores Minutes as the competition's MatchDuration and works out every end
// time of the competition again, in the caller's transaction.
void SetCompMatchDuration(db::Transaction &tr, int compId, int minutes);

// Asks "Match Duration" ("Duration(mins)of matches in this competition.",
// the current duration preset). Needs the competitions right and the edit
// right (EPYCException). A whole number D is stored as the competition's
// MatchDuration and every end time of the competition is worked out again,
// one transaction; then the match row (the current row of Match, edited)
// gets ENDTIME = its MATCH_TIME + D minutes. Cancel or a text that is not a
// whole number changes nothing. A failed update keeps nothing, leaves the end
// time and is thrown, named "updating the match duration". True when the
// duration was stored.
bool ChangeMatchDuration(db::Connection &conn, int compId, db::DataSet &match);

// Writes EndTime of every match of the competition from its start time and
// the competition's MatchDuration, inside the caller's transaction.
void UpdateCompMatchEndTimes(db::Transaction &tr, int compId);

// The latest played match of the team in the competition on a date before
// Date; 0 when there is none.
int PreviousMatchID(db::Connection &conn, int compId, int teamId, const QDate &date);

// (Sets + 1) div 2.
int SetsToWin(int sets);

} // namespace pennant::results
