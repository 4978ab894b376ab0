#pragma once
// Maintenance over a drawn fixture: consecutive match numbers, and the four
// clean-up passes of the "Repair Fixture" form over bye matches (a side below
// 0 is a bye placeholder) and home venues. CompID -1 means every competition.
#include <platform/db/Connection.h>
#include <platform/db/Transaction.h>
#include "fixtures/MatchRounds.h"

#include <QString>

namespace pennant {

// Numbers the current matches of the competition 1, 2, 3 ... by group, round,
// date and time. One transaction: true when committed; a database failure is
// rolled back, shown in the update error box, and gives false.
[[nodiscard]] bool RenumberMatches(db::Connection &conn, int compId);
// RenumberMatches(Transaction, CompID), inside the caller's transaction, is
// in fixtures/MatchRounds.h.

// The passes. Each is one statement in a transaction of its own and returns
// the rows it changed; a failure is rolled back and gives -1, shown in the
// standard error box only for every competition (-1).
// Removes the officials of bye matches.
[[nodiscard]] qint64 DeleteByeMatchUmpires(db::Connection &conn, int compId);
// Puts the bye placeholder of a match whose Team_1 is the bye and Team_2 a
// real side into Team_2: Team_1 = the side, Team_2 = the placeholder, and
// Replay_of keeps the placeholder.
[[nodiscard]] qint64 SwapByeHomeTeams(db::Connection &conn, int compId);
// Clears venue and time of bye matches that have one.
[[nodiscard]] qint64 ClearByeVenueTimes(db::Connection &conn, int compId);
// Gives matches between two real sides the home side's venue (TEAMS.Ground_ID)
// where it differs, and with WithTimes also its preferred start time where the
// side has one that differs. With UnplayedOnly only unplayed matches. Returns
// the matches whose venue was changed. In the caller's transaction failures
// are thrown; over a connection an action of its own that gives -1 on a
// failure (shown as "updating home venues", nothing kept).
int ApplyHomeVenues(db::Transaction &tr, int compId, bool withTimes, bool unplayedOnly);
int ApplyHomeVenues(db::Connection &conn, int compId, bool withTimes, bool unplayedOnly);

// Checks the edit right (EPYCException when missing), then opens the
// "Repair Fixture" form for the competition (-1: all).
void OpenFixtureRepair(int compId);

// S without its trailing lines that are empty once blanks are taken out; the
// first line always stays.
QString TrimTrailingBlankLines(const QString &s);

} // namespace pennant
