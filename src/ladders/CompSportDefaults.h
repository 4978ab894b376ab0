#pragma once
// A new competition row filled with the defaults of its sport, its ladder and
// its statistics profile: one action in one transaction (its own, or the
// caller's); a failure part-way rolls back whatever it had changed and passes
// to the caller as db::DbError, whose window shows it.
#include <platform/db/Connection.h>
#include <platform/db/Transaction.h>

namespace pennant {

// Fills the existing COMP row (Comp_ID, Num_Teams and optionally Start_Date
// set) with the defaults of sport SportID: points and forfeit scores from
// SPORTS, the weekday of the start date (Saturday without one), cricket,
// bowls (rinks at least those of the other bowls competitions) and sets
// settings, Num_Rounds = Num_Teams - 1, the first round-robin template for
// that many teams, the sport's first ladder and statistics profile (applied).
// Adds the main group (-1, "Normal Season") when the competition has none.
// Nothing happens when the row does not exist (false).
bool InitCompFromSport(db::Transaction &tr, int compId, int sportId);
// With the installation's default sport (IDCTRL.Default_Sport, read at start-up).
bool InitCompFromSport(db::Connection &conn, int compId);
bool InitCompFromSport(db::Connection &conn, int compId, int sportId);

} // namespace pennant
