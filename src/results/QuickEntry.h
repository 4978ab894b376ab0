#pragma once
// Quick results entry by date: the day's matches of one sport as grid rows,
// and the saving of a typed row, a forfeit or its undoing as one action each.
//
// A saved row writes the match row and the sides' statistics rows, then runs
// what every result path runs (result descriptions, knockout sides,
// tournament places, both teams' season statistics, the ladder points), the
// competition's last played round, the byes left alone in the round and, when
// the round is thereby complete, that round's ladder - all in one
// transaction: a failure leaves the database as it was.

#include "results/QuickEntryScoring.h"

#include <core/WaitProgress.h>
#include <platform/db/Connection.h>
#include <platform/db/Transaction.h>

#include <QDate>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <memory>

namespace pennant::results {

// The days that have matches quick entry supports (team competitions with
// results, and round robins of players), oldest first.
QList<QDate> LoadQuickEntryDates(db::Connection &conn);
// The days of the GamesbyDay view, newest first, with how many matches each
// holds and how many of them are unplayed.
struct TMatchDayCount
{
    QDate day;
    int matches = 0;
    int unplayed = 0;
};
QList<TMatchDayCount> LoadMatchDayCounts(db::Connection &conn);
// The day the date choice starts on (an index into Days, newest first; -1
// when Days is empty): from today, or the nearest listed day before it (the
// first day when none is), the first day on or after it that has unplayed
// matches - the results due next; when none has, that day itself.
int QuickEntryDayToChoose(const QList<TMatchDayCount> &days, const QDate &today);
// The sports (number, name) of the day's current matches.
QList<QPair<int, QString>> LoadQuickEntrySports(db::Connection &conn, const QDate &day);
// How many lawn bowls matches of the day score by sets and by rinks.
struct TBowlsStyleCounts
{
    int sets = 0, rinks = 0;
    // The choice of match type shows only when both kinds occur.
    bool choiceShown() const { return sets >= 1 && rinks > 0; }
    // The type chosen at first: sets when there are more of them.
    QChar initialType() const { return sets > rinks ? QLatin1Char('S') : QLatin1Char('R'); }
};
TBowlsStyleCounts CountBowlsStyles(db::Connection &conn, const QDate &day);

// One listed match.
struct TQuickRow
{
    TQuickCells cells;
    TQuickRowFacts facts;
    int matchId = 0, compId = 0, roundNo = 0, groupNo = -1;
    int team1 = 0, team2 = 0, competitorType = 1, compStyle = 0;
    QString compName, scoreStyle;
    bool changed = false;   // edited and not saved yet
    QDate day;              // the match's date as read
    // What the match row held when this workstation read it (or saved it
    // last): its sides, whether it was played or forfeited, its winner and
    // the result columns the cells come from. A save, forfeit or undo of the
    // row writes only while the match still holds this (compared by the
    // statement that writes it); otherwise nothing is written and the action
    // says another user changed the match (TQuickSaveResult::changedByOther).
    QVariantList asRead;
};

struct TQuickDay
{
    QList<TQuickRow> rows;
    bool superGoalsInUse = false;
    int maxRinks = 0;
};

// The day's matches of the sport (lawn bowls: of the context's match type),
// ordered by competition display order, competition, time and number, with
// the cells filled from the match rows and their statistics rows (one read
// per table for the whole day). UnplayedOnly lists the matches not played.
TQuickDay LoadQuickEntryDay(db::Connection &conn, const QDate &day, const TQuickContext &ctx, bool unplayedOnly);
// The cells of one match as the load fills them (after a forfeit or the full
// entry); false when the match is not listed for the context any more.
bool ReloadQuickRow(db::Connection &conn, const QDate &day, const TQuickContext &ctx, TQuickRow &row);

// Shows "Round completed. Rebuilding ladder...." while a round's ladder is
// rebuilt after a save; none: nothing is shown.
using QuickWaitFactory = std::function<std::unique_ptr<WaitProgress>()>;

struct [[nodiscard]] TQuickSaveResult
{
    bool ok = false;
    QString error;           // what went wrong and where, for the user
    bool roundRebuilt = false;
    int byesProcessed = 0;
    // Nothing was written: another user changed the match since it was read
    // (Error holds the words to tell; a reload shows what it holds now).
    bool changedByOther = false;
    // What the match holds after the action, for the row's next save.
    QVariantList asRead;
};

// Each action below runs in the caller's transaction: inside a caller's
// action (a TransactionGuard holds Tr) the caller commits once, and a failed
// step marks that action failed; alone it commits on its own. The forms over
// a connection run it in a transaction of their own.

// Saves one typed row as one action (see the file comment), only while the
// match still holds what the row read (TQuickRow::asRead).
TQuickSaveResult SaveMatchResult(db::Transaction &tr, const TQuickContext &ctx, const TQuickRow &row,
                                 const QuickWaitFactory &wait = {});
TQuickSaveResult SaveMatchResult(db::Connection &conn, const TQuickContext &ctx, const TQuickRow &row,
                                 const QuickWaitFactory &wait = {});

// The row's save, forfeit and undo (the overloads that take the row as
// shown) write the match only while it holds what the row read
// (TQuickRow::asRead). The overloads by match number alone are for a
// match nobody has been shown.

// Forfeits: kind 1 the home side forfeits, 2 the away side, 0 both. The
// scores come from the competition's Forfeit_Win_For / Forfeit_Win_Agst
// (cricket keeps its scores and winner). One action with its bookkeeping.
TQuickSaveResult ApplyForfeit(db::Transaction &tr, int kind, int matchId, int compId);
TQuickSaveResult ApplyForfeit(db::Connection &conn, int kind, int matchId, int compId);
TQuickSaveResult ApplyForfeit(db::Transaction &tr, const TQuickContext &ctx, int kind, const TQuickRow &shown);
TQuickSaveResult ApplyForfeit(db::Connection &conn, const TQuickContext &ctx, int kind, const TQuickRow &shown);
// Lawn bowls by sets: kind 1 home, 2 away, 3 both. The winning side gets the
// round's average winning score split over sets 1 and 2 and 2 points; refused
// (with the message) while another match of the round is unplayed, except a
// double forfeit. Asks before replacing the set scores; false in Asked when
// the user said No (nothing changed).
TQuickSaveResult ApplyBowlsSetsForfeit(db::Transaction &tr, int kind, int matchId, bool *asked = nullptr);
TQuickSaveResult ApplyBowlsSetsForfeit(db::Connection &conn, int kind, int matchId, bool *asked = nullptr);
TQuickSaveResult ApplyBowlsSetsForfeit(db::Transaction &tr, const TQuickContext &ctx, int kind,
                                       const TQuickRow &shown, bool *asked = nullptr);
TQuickSaveResult ApplyBowlsSetsForfeit(db::Connection &conn, const TQuickContext &ctx, int kind,
                                       const TQuickRow &shown, bool *asked = nullptr);
// Takes the forfeit back: the match unplayed with no scores, points or
// winner, and its bookkeeping (texts, knockout sides, places, both teams'
// season statistics, ladder points, last played round) brought up to date.
TQuickSaveResult UndoForfeit(db::Transaction &tr, int matchId);
TQuickSaveResult UndoForfeit(db::Connection &conn, int matchId);
TQuickSaveResult UndoForfeit(db::Transaction &tr, const TQuickContext &ctx, const TQuickRow &shown);
TQuickSaveResult UndoForfeit(db::Connection &conn, const TQuickContext &ctx, const TQuickRow &shown);

} // namespace pennant::results
