#pragma once
// A cricket match as the scorecard enters it: reading the match with its
// innings, the first open (the four innings rows and zeroed points), the save,
// undo, and putting players into and out of the match. Each routine is one
// action over the connection: it commits once at its end or keeps nothing.
#include "results/CricketPoints.h"

#include "core/WaitProgress.h"

#include <platform/db/Connection.h>
#include <platform/db/Transaction.h>

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>

#include <optional>

namespace pennant::results {

// The match row as read, with what the scorecard needs of its competition.
struct TCricketMatch
{
    int matchId = 0, compId = 0, team1 = 0, team2 = 0, club1 = 0, club2 = 0, sportId = 0;
    QString compName, team1Name, team2Name, season, scoreStyle;
    bool played = false;
    bool autoRebuild = false;
    int resultTemplate = 1;
    int competitorKind = 1;
    TBonusSettings bonus;
    TCricketPoints card;
    std::optional<int> winner;
    bool washout = false;
    // The remaining columns the scorecard edits, by upper-case column name
    // (see CricketDetailColumns()).
    QVariantMap details;
    // The totals read when the match was opened.
    double openedTotal1 = 0, openedTotal2 = 0;
    // What the match row and its innings rows held, in every column the save
    // writes, when they were read (or saved here last): the save writes only
    // while they still hold it.
    QStringList asRead;
};

// The MATCHES columns besides the points and innings that the scorecard writes.
const QStringList &CricketDetailColumns();

// Creates the four innings rows ("N/I", no runs) the match does not have yet,
// and on a match never entered before zeroes its points, penalty overs and
// result types. True when anything was created. One action; throws db::DbError.
bool PrepareCricketMatch(db::Transaction &tr, int matchId);
bool PrepareCricketMatch(db::Connection &conn, int matchId);

// Reads the match, its competition's bonus settings and its innings.
// Throws EPYCException when the match does not exist.
TCricketMatch ReadCricketMatch(db::Connection &conn, int matchId);
QList<TResultType> ReadResultTypes(db::Connection &conn, int resultTemplate);
TBonusSettings ReadBonusSettings(db::Transaction &tr, int compId);

struct TCricketSaveOptions
{
    bool recalculate = true;          // "Score Recalculation"
    bool deletePlayerRows = false;    // the washout question was answered Yes
    bool resultsChanged = false;      // something was typed that changes the result
};

struct [[nodiscard]] TCricketSaveResult
{
    bool ok = false;
    QString error;                    // what failed, with the database's message
    bool resultsChanged = false;
    // Nothing was written: another user changed the match since it was read
    // (Error holds the words to tell; reading it again shows what it holds).
    bool changedByOther = false;
};

// Saves the scorecard: the washout deletion, the innings rows, the match row
// with its points and winner, then the knockout links, the result texts, both
// teams' season statistics and the ladder points, committed together; then,
// when the competition rebuilds on its own and players are entered, the
// players' statistics (owed from the commit on, MarkStatsRebuildPending, so
// that one cut off is finished at the next opening). On failure nothing is
// kept and Error says what failed.
// Match is updated with the recalculated points. Progress, when given, shows
// "Saving match details, please wait ..." and the players' rebuild.
// In the caller's transaction: inside a caller's action (a TransactionGuard
// holds Tr) the caller commits once, a failure marks that action failed, and
// the players' rebuild runs after the caller's commit; alone it commits itself.
TCricketSaveResult SaveCricketMatch(db::Transaction &tr, TCricketMatch &match, const TCricketSaveOptions &options,
                                    WaitProgress *progress = nullptr);
TCricketSaveResult SaveCricketMatch(db::Connection &conn, TCricketMatch &match, const TCricketSaveOptions &options,
                                    WaitProgress *progress = nullptr);

// Undoes a played match: its points, texts and flags cleared, its innings
// rows deleted, the knockout sides it filled emptied, the players' season rows
// flagged for rebuilding, and both teams' season statistics, as one action.
// Needs the delete right (EPYCException otherwise, nothing changed). Returns
// the error text on failure (nothing changed), empty on success. In the
// caller's transaction as SaveCricketMatch.
QString UndoCricketMatch(db::Transaction &tr, const TCricketMatch &match);
QString UndoCricketMatch(db::Connection &conn, const TCricketMatch &match);

// What AddPlayersToMatch did: how many players were added, and the names of
// those already in the match (left as they were), for the window to say
// "<name> is already in the game." of each.
struct AddedPlayers
{
    int added = 0;
    QStringList already;
};

// Puts players into the match for Team: an innings-1 and an innings-2 row each
// (how out 'D', not out 'F'). Players already in are named in the result; the
// others are added. Needs the add right.
AddedPlayers AddPlayersToMatch(db::Transaction &tr, int matchId, int teamId, const QList<int> &playerIds);
AddedPlayers AddPlayersToMatch(db::Connection &conn, int matchId, int teamId, const QList<int> &playerIds);

// Takes the player out of the match (both innings). When this was his only
// match for the team in the competition his season row goes too. Needs the
// delete right.
void RemovePlayerFromMatch(db::Transaction &tr, int matchId, int teamId, int compId, int playerId);
void RemovePlayerFromMatch(db::Connection &conn, int matchId, int teamId, int compId, int playerId);

// Gives every player of Team with a first-innings row in the match a
// second-innings row ("Add 1st Innings Players"). Needs the add right.
// Returns how many rows were added.
int AddFirstInningsPlayers(db::Transaction &tr, int matchId, int teamId);
int AddFirstInningsPlayers(db::Connection &conn, int matchId, int teamId);

// Marks the player's season row of the team and competition for rebuilding
// (after his innings figures changed), inside the caller's transaction.
void FlagPlayerSeasonRow(db::Transaction &tr, int playerId, int teamId, int compId);

// The scorecard windows' data sets. The match dates of a round (parameters
// :CompID, :RoundNo, :RoundDate, :Groupno); the match row (:MatchID); a
// team's innings (:MatchID, :TeamID, :Innings); the venues by name; the ways
// out (by name when ByName); the players registered for a team in the
// competition (:teamid, :CompID); those of a team in the first innings
// (:matchid, :teamid); the fielders of an innings (:matchid, :innings,
// :teamid).
QString CricketDatesSelect();
QString CricketMatchRowSelect();
QString CricketTeamInningsSelect();
QString CricketGroundsSelect();
QString HowOutSelect(bool byName);
QString CricketRegisteredPlayersSelect();
QString CricketMatchPlayersSelect();
QString CricketFieldersSelect();
// The players' rows of a team's innings with Name and Alternate_ID, in batting
// order (parameters :matchid, :innings, :teamid).
QString CricketPlayerInningsSelect();
// The statistics window of one innings: its batters with a club each
// (:teamid, :innings, :matchID), one batter's innings row (:playerid,
// :matchid, :teamid, :innings) and the fielders with PlayerName (:matchid,
// :innings, :teamid).
QString InningsBattersSelect();
QString PlayerInningsSelect();
QString InningsFieldersSelect();

} // namespace pennant::results
