#pragma once
// A side's line-up in a match from its registered players: who may be added
// (active, current and not suspended on the match date), the players of an
// earlier match, the next racquet player number, the registered-players list
// of a side, and the season statistics flagged when a line-up row is saved.
#include <platform/db/Transaction.h>

namespace pennant::db {
struct Run;
}

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace pennant::results {

// One rule for every way a player is added: suspended on the match date when
// Suspended_Until is set, the date is not after it, and Suspended_From is
// not set or not after the date.
bool IsSuspendedOn(const QVariant &suspendedFrom, const QVariant &suspendedUntil, const QDate &matchDate);

// 1 + the highest player number (unreadable and empty numbers count 0).
int NextPlayerNumber(const QStringList &playerNumbers);

// The registered-players list of a side (parameters :TeamID, :CompID). A
// player registered to the team outside any competition (Team Administration
// opened without one) counts in every competition he has no row of his own in.
QString RegisteredPlayersSql(bool finalsPlayersOnly, const QString &orderLine);

// A player who may be added to a line-up.
struct TLineupCandidate
{
    int playerId = 0;
    QString surname, firstName;
    QVariant playNo;           // the registration's (or the earlier line-up's) number
    int playPos = 0, status = 0;
};
// The side's active registered players of the competition (as the list above
// counts them) who are not suspended on the match date (FromMatch -1), or the side's players of match
// FromMatch still actively registered and not suspended; by surname.
QList<TLineupCandidate> ReadLineupCandidates(db::Transaction &tr, int compId, int teamId, const QDate &matchDate,
                                             int fromMatch = -1);

// Flags the player's season statistics of the team in the competition for
// rebuilding (the member's season and master record marked a player too).
void MarkPlayerSeasonStatsForRebuild(db::Transaction &tr, int teamId, int playerId, int compId, int seasonId);

// Flags the season statistics of every member in the match's line-ups
// (GamePlayers and PlayerInnings) for rebuilding, adding the rows that do not
// exist yet; team-total rows (no member) are left out. An import calls it
// before it clears the line-ups (so a player who drops out is rebuilt too)
// and after it writes them (so a rebuild of the match takes every player).
void MarkMatchSeasonStatsForRebuild(db::Transaction &tr, int matchId);
// The same in a run, its statements kept prepared from match to match.
void MarkMatchSeasonStatsForRebuild(db::Run &run, int matchId);

// Flags for rebuilding every season statistics row that a result of the
// match changes: the rows of both sides in its competition (the match moves
// on the team games of members who sat it out as well) and those of the
// members in its line-ups. Every path that saves a result or takes one back
// flags this set, the set a rebuild of the match (RebuildPlayerStatsOfMatch)
// writes; the rows that do not exist yet are left to the line-ups' own flags.
void MarkSidesSeasonStatsForRebuild(db::Transaction &tr, int matchId);
// What an import of a result flags, the set the program's own save flags:
// the rows of the members in the match's line-ups (added when missing, as
// the save adds them line by line) and those of both sides. An import that
// replaces the line-ups calls it before it clears them as well (a member who
// drops out is rebuilt too).
void MarkResultSeasonStatsForRebuild(db::Transaction &tr, int matchId);
void MarkResultSeasonStatsForRebuild(db::Run &run, int matchId);

// Adds a game role unless the player already holds it in the match (true
// when added).
bool AddPlayerRole(db::Transaction &tr, int matchId, int teamId, int playerId, int roleCode);

// Takes the registration off the competition's active list.
void DeactivateRegistration(db::Transaction &tr, int regPlayId);

} // namespace pennant::results
