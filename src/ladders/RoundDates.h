#pragma once
// The dates of the rounds of a competition group (COMPDATES): filled from a
// start date and a frequency, stepping over exception dates (EXDATE, for this
// competition or for all, Comp_ID 0), or made from the dates of the drawn
// matches.
#include "ladders/CompetitionDialogs.h"

#include <platform/db/Connection.h>
#include <platform/db/Transaction.h>

#include <QDate>
#include <QList>

namespace pennant {

// Replaces the group's dates from Settings.FromRound on: round FromRound on
// StartDate, each later round Frequency x Every days on; with
// SkipExceptionDates a date that is an exception date moves on by that step
// until it is not. One transaction; a database failure rolls back and passes
// to the caller as db::DbError. Returns the dates written, in round order.
QList<QDate> FillRoundDates(db::Connection &conn, int compId, int groupNo, const TRoundDateAutofill &settings);
QList<QDate> FillRoundDates(db::Transaction &tr, int compId, int groupNo, const TRoundDateAutofill &settings);

// Asks for the settings in the "Round Date Autofill" dialog (rounds and start
// date from the caller, weekly, every 1, exception dates skipped) and fills the
// dates after OK. A database failure is shown ("updating round dates") and
// nothing is changed. False when cancelled or failed.
bool AutofillRoundDates(db::Connection &conn, int compId, int groupNo, int fromRound, int toRound,
                        const QDate &startDate);

// Makes the round dates of GroupNo from the current matches: -1 and 1001 that
// group; 0 every first-phase pool; 100 every pool of the first intermediate
// level; any other value every group. One row per round and date with the
// number of matches, pools sharing a round and date counted together; matches
// without a date are left out. Without any match: the warning "No games are
// available to create round dates from" and false (nothing written). In the
// caller's transaction, or one of its own over a connection; a database
// failure passes to the caller as db::DbError.
bool CreateRoundDatesFromFixture(db::Transaction &tr, int compId, int groupNo);
bool CreateRoundDatesFromFixture(db::Connection &conn, int compId, int groupNo);

} // namespace pennant
