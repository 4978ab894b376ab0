#pragma once
// Small routines around teams and matches: teams of one player or a pair for
// singles and doubles competitions, the average score of a round (for forfeit
// scores), a team's last ten results, the officials count of a match (in
// fixtures/OfficialRows.h, included here) and the user's caption of a custom
// field.
#include "fixtures/OfficialRows.h"

#include <platform/db/Connection.h>
#include <platform/db/Transaction.h>

#include <QString>

namespace pennant {

struct TPlayerTeamNames
{
    QString ShortName;  // "A Smith", a pair "A Smith&B Lee"
    QString FullName;   // "Smith,Ann", a pair "Smith,Ann & Lee,Bo"
};

// The names of a team of Player1 (and Player2 unless it is 0). A member
// without a first name gives the surname alone; a missing member "Unknown".
TPlayerTeamNames PlayerTeamNames(db::Transaction &tr, int player1Id, int player2Id);
TPlayerTeamNames PlayerTeamNames(db::Connection &conn, int player1Id, int player2Id);

// Makes (TeamID 0: a new team id, returned in TeamID) or updates the team of
// Player1 (and Player2 unless 0) in the competition: the TEAMS row (names,
// club and internet address of the first player that has one, the
// competition's sex and start time, the competitor number), the players'
// registrations (each only once), the competitor entry (only when the team
// is not entered yet; an entered team keeps its number) and the count of
// registered teams. One transaction: a database failure rolls everything
// back and passes to the caller as db::DbError.
void CreatePlayerTeam(db::Connection &conn, int compId, int player1Id, int player2Id, int &teamId);
void CreatePlayerTeam(db::Transaction &tr, int compId, int player1Id, int player2Id, int &teamId);

// The average winning (Losing false) or losing score, as a whole number, of
// the other played, not forfeited, current matches of the match's round and
// group (a draw counts with its side-1 score in both; equal scores each
// count). -1 when another current match of the round is unplayed; 0 when
// none counts.
int RoundAverageScore(db::Connection &conn, bool losing, int matchId);
int RoundAverageScore(db::Transaction &tr, bool losing, int matchId);

// The team's wins and losses over its last ten played matches (of every
// record status), "6-3"; draws count as neither.
QString LastTenRecord(db::Connection &conn, int teamId);
QString LastTenRecord(db::Transaction &tr, int teamId);

// The user's caption of a custom field (FieldName given in upper case);
// empty when none.
QString GetCustomFieldName(db::Connection &conn, const QString &fieldName);

} // namespace pennant
