#pragma once
// Changing a competition row wholesale: into a round robin in one pool, into
// a knockout, or filled with the defaults of the database's default sport.
//
// Each is one action in one transaction (its own, or the caller's): a
// failure part-way rolls back whatever it had changed and passes to the
// caller as db::DbError, whose window shows it.
#include <platform/db/Connection.h>
#include <platform/db/Transaction.h>

namespace pennant {

// CompStyle 3 with one pool of all the teams; the main group (-1) of the
// competitors, matches, round descriptions, round dates, groups, ladder rows
// and round statistics becomes pool 1 (pool-1 rows of the last five are
// replaced; a competitor already in pool 1 stops the conversion).
void ConvertCompToRoundRobin(db::Connection &conn, int compId);
void ConvertCompToRoundRobin(db::Transaction &tr, int compId);

// CompStyle 2; nothing else changes.
void ConvertCompToKnockout(db::Transaction &tr, int compId);
void ConvertCompToKnockout(db::Connection &conn, int compId);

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
