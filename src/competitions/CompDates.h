#pragma once
// The round dates (COMPDATES) and exception dates (EXDATE) the competition
// form lists for a competition: the two selects, the group a choice of the
// group list shows, the proposal for the next round, and the add, edit and
// delete commands with their questions. Each change is one transaction; a
// database failure is rolled back and thrown, named by the command's phrase
// (NamedFailure) for the window's error box. No widget is involved: the date dialogs are handed in.

#include <platform/db/Connection.h>

#include <QDate>
#include <QString>
#include <QStringList>

#include <functional>

namespace pennant::competitions {

// Rows of the shown group, in round order; DAYOFWEEK is the weekday number
// (0 Sunday .. 6 Saturday). Parameters :CompID, :GroupNo.
QString RoundDatesSql();
// Every exception date of the competition, and the dates of all competitions
// (Comp_ID 0) from the start date on. Parameters :CompID, :ExDate.
QString ExceptionDatesSql();
// The name of a weekday number of the two lists ("Sunday" for 0).
QString WeekdayName(int weekday);
// The group whose round dates a group-list item shows: "Normal Season" -1,
// "Initial Pools" 0, "Intermediate Pools" 100, any item with "final" in it
// 1001; -1 for anything else.
int RoundDateGroupForItem(const QString &item);
// The date the exception list starts on: the competition's start date, today
// when it has none.
QDate ExceptionListStart(const QDate &startDate);
// Whether Date is in the competition's exception list (see ExceptionDatesSql).
bool IsListedExceptionDate(db::Connection &conn, int compId, const QDate &startDate, const QDate &date);

// What the round-date dialog shows and gives back.
struct TRoundDateEntry
{
    int round = 1;
    QDate date;
    int games = 0;
    int maxRound = 0;   // 0: no limit
    int maxGames = 0;   // 0: no limit
    QString caption;
};
// The date dialog: true after OK, Entry holding the user's values.
using RoundDateDialog = std::function<bool(TRoundDateEntry &entry)>;

// "Add a round date" for sports other than cricket: proposes the next round
// and date (round 1 on the start date when the group has none; else the last
// round + 1 on the last date plus the last interval, a week with one date),
// asks for it, asks before using an exception date, and adds the row. True
// when a row was added.
bool NewRoundDate(db::Connection &conn, int compId, int groupNo, const RoundDateDialog &dialog);
// "Edit Round Date": the row Round/Date of the group in the dialog (games up
// to NUM_TEAMS div 2); the new round, date and games are written. True when
// written.
bool ChangeRoundDate(db::Connection &conn, int compId, int groupNo, int round, const QDate &date,
                     const RoundDateDialog &dialog);
// "Delete the current round date", after the question. True when deleted.
bool DeleteRoundDate(db::Connection &conn, int compId, int groupNo, int round, const QDate &date);

// The exception-date commands. Drawn: the competition's fixture is drawn
// (the user is warned that the change needs a redraw). ExCompID is the row's
// COMP_ID (0: all competitions).
bool ConfirmExceptionDateChange(bool drawn, const QString &verb);  // "Adding", "Changing" or "Deleting"
// PickDate: the date dialog ("Select Exception Date") on the row's date; an
// invalid date cancels.
bool EditExceptionDate(db::Connection &conn, bool drawn, const QDate &date, int exCompId,
                       const std::function<QDate(const QDate &)> &pickDate);
bool DeleteExceptionDate(db::Connection &conn, bool drawn, const QDate &date, int exCompId);

} // namespace pennant::competitions
