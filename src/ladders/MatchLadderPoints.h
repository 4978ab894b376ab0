#pragma once
// The ladder points each side earned in a match (MATCHES.Team_1_Ladder_Pts,
// Team_2_Ladder_Pts), worked out from the competition's points rules after a
// result is saved. Points set by hand (Ladder_Pts_Locked 'T') and unplayed
// matches are left alone.
//
// Rules, first that matches: cricket, and lawn bowls not scored by sets: the
// two total points; a bye: Bye_Pts for the real side; an ordinary result (an
// empty forfeit column counts as ordinary): win/loss/draw points, plus batting
// bonus less over-rate penalties when the competition keeps them apart; a
// forfeit: Forfeit_Pts / Forfeit_Pts_Ag (both Forfeit_Pts_Ag without a winner);
// any other forfeit value: 0 and 0.
#include <platform/db/Transaction.h>

#include <QString>
#include <functional>

namespace pennant {
namespace db {
struct Run;
}

// Inside the caller's transaction. True when the points were written, false
// when the match is locked, unplayed or missing. Database errors are thrown.
bool RecalcMatchLadderPoints(db::Transaction &tr, int matchId);
// The same with the run's statements, kept prepared from one match to the next.
bool RecalcMatchLadderPoints(db::Run &run, int matchId);

// The same for every match that Where selects (a condition on the matches,
// alias m, and their competitions, alias c, from the program itself), read
// with one select and written through one prepared statement. Progress gets
// each match's number (from 1) and the total before it. Returns the matches
// written.
int RecalcLadderPointsWhere(db::Transaction &tr, const QString &where,
                            const std::function<void(int, int)> &progress = {});

// On the main data module's database, in a transaction of its own that it
// commits. False when nothing was written; a database failure passes to the
// caller (nothing is kept), never taken for "nothing to write".
bool RecalcMatchLadderPoints(int matchId);

} // namespace pennant
