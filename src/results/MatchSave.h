#pragma once
// Saving and undoing the result of a match entered in the full match entry
// window (every sport but cricket).
//
// A save is one action: the entry's own rows (team statistics, line-ups, the
// match row), the group's last played round, the result descriptions, the
// knockout winners and losers, the tournament places, the highlights, the
// game payments, both teams' season statistics and the ladder points commit
// together or not at all. The players' season statistics are rebuilt
// afterwards when the competition asks for it (each player is an action of
// its own there); that rebuild is noted as owed in the save's action, so that
// one cut off is finished at the next opening (ladders/OwedStatRebuilds.h).
// An undo is one action too.

#include <platform/db/Connection.h>
#include <platform/db/Transaction.h>

#include <QDate>
#include <QString>
#include <QTime>
#include <QVariant>
#include <QVariantMap>

#include <functional>
#include <optional>

namespace pennant::results {

// Game payments of the match's teams and players (UpdateGamePayments of
// every team and player), in the caller's transaction.
void RunGamePaymentsUpdater(db::Transaction &tr, int matchId);
// What RunGamePaymentsUpdater runs: UpdateGamePayments unless a test put its
// own in (it puts the one before back).
std::function<void(db::Transaction &tr, int matchId)> &GamePaymentsOfSave();

// The federation game check of the federation edition (client id "0003"):
// fills the two problem texts of the saved match; without installed outer
// windows there are none.
void RunFederationGameCheck(int matchId, QString &problems1, QString &problems2);

// The questions asked before anything is saved, in this order.
enum class SaveQuestionOutcome {
    Proceed,       // go on; Allocated says whether the match has a venue and a time
    Stop,          // the user chose not to save
    ChooseVenue,   // the user will choose the venue first
    ChooseTime,    // the user will set the time first
};
struct TSaveQuestions
{
    SaveQuestionOutcome outcome = SaveQuestionOutcome::Proceed;
    bool allocated = false;
};
// A match dated after Today asks whether to save it anyway; no venue (null
// or 0) and no time (null or midnight) each ask whether to set them first.
// Between (optional) runs after the date question: false stops (the set
// check of lawn bowls).
TSaveQuestions AskSaveQuestions(const QDate &matchDate, const QVariant &groundId, const QVariant &matchTime,
                                const QDate &today, const std::function<bool()> &between = {});
// A time of day that counts as set: not null and not midnight.
bool IsMatchTimeSet(const QVariant &matchTime);

struct [[nodiscard]] TMatchSaveResult
{
    bool ok = false;
    QString error;          // the standard error text of the step that failed
};

// Saves the match in the caller's transaction (the window's, which its data
// sets share). WriteRows (optional) writes the entry's own rows first (the
// window applies its data sets there); Columns (optional) are MATCHES columns
// written afterwards by one update. Then the steps that follow a result (see
// above). Nothing is committed: the caller commits its action once. On any
// failure Error says where and why, and the caller rolls its transaction back
// whole (a failed statement does not undo the ones before it). Once the
// caller's commit has happened, the players' statistics are rebuilt when the
// competition rebuilds on its own, the match is played and counts for player
// statistics, and it has players (db::AfterCommit; owed from the commit on).
TMatchSaveResult SaveMatchResult(db::Transaction &tr, int matchId, const QVariantMap &columns,
                                 const std::function<void(db::Transaction &)> &writeRows = {});
// The same as one action in a transaction of its own, committed at the end.
TMatchSaveResult SaveMatchResult(db::Connection &conn, int matchId, const QVariantMap &columns,
                                 const std::function<void(db::Transaction &)> &writeRows = {});

// Set by every save and undo of a result entry when the result changed; the
// match picker reads it after the entry window closes to decide whether the
// ladders are rebuilt.
bool &MatchResultChanged();

// The steps that follow a written result, inside the save's transaction:
// COMPGROUPS.LastRoundPlayed, the result descriptions, the knockout sides,
// the tournament places, the highlights (football, hockey), the game
// payments, both teams' season statistics and the ladder points. Failures
// are thrown.
void FollowMatchResult(db::Transaction &tr, int matchId);

// Undoes the match's result as one action: team officials, line-ups (with
// their roles; their players' season statistics flagged for rebuilding),
// team statistics, votes and bowls rink rows deleted; the result columns
// cleared ("Unplayed"); the sides the match filled in later knockout matches
// emptied and the tournament places it gave taken back; its games deleted;
// and, outside knockouts, the group's ladder rows after its last played round
// removed. The match's ladder points (unless set by hand), the group's last
// played round and both teams' season statistics follow in the same action,
// so that they are as if the result had never been saved. Needs the delete
// right (EPYCException, nothing changed). Returns the error text, empty on
// success.
[[nodiscard]] QString UndoMatchResult(db::Connection &conn, int matchId, int competitorKind);
void UndoMatchResult(db::Transaction &tr, int matchId, int competitorKind);

// The IDCTRL settings a washout uses: the "Match Result" choice (0, 1, 2)
// and the two scores.
struct TWashoutSettings
{
    int result = 2;
    QVariant homeScore, awayScore;
};
TWashoutSettings ReadWashoutSettings(db::Connection &conn);

} // namespace pennant::results
