#pragma once
// Votes given to the players of one match: ordinary votes (VOTES, counted
// against the competition's voting system) and sponsor votes (SPONVOTE, with
// the competition's sponsor voting system). A player holds at most one row of
// each kind per match. Giving votes needs the add right, taking them away the
// delete right; each change is one action.
#include <platform/db/Connection.h>
#include <platform/db/Transaction.h>

#include <QList>
#include <QString>
#include <QStringList>

namespace pennant::results {

enum class VoteKind { Ordinary = 0, Sponsor = 1 };

QString VoteTable(VoteKind kind);   // "Votes" or "SponVote"

// The voting system of a competition for one kind; exists is false when the
// competition names none (or one that is not there).
struct TVoteSystem
{
    bool exists = false;
    int id = 0;
    QString name;
    int numberOfVotes = 0;   // 0: no check
    QList<int> method;       // one vote value per line
};
TVoteSystem LoadVoteSystem(db::Transaction &tr, int compId, VoteKind kind);

// The competition of a match and whether it is a cricket one (sport 7).
// Throws EPYCException when the match does not exist.
struct TVotedMatch
{
    int compId = 0;
    bool cricket = false;
};
TVotedMatch ReadVotedMatch(db::Transaction &tr, int matchId);

// The lines of a METHOD text as vote values (blank lines skipped; a line that
// is not a number counts as 0).
QList<int> VoteMethodValues(const QString &method);

// The warnings the OK of the vote entry asks, in order: the number of players
// with votes against NUMBER_OF_VOTES, then the values against METHOD (values
// outside 1 to 50 never match). Empty: the allocation fits.
QStringList VoteAllocationWarnings(const TVoteSystem &system, const QList<int> &allocated);

// "x", "", "0", "-2", "1.5" are refused.
bool ParseVoteCount(const QString &text, int &votes);

// The players who took part (cricket: the first-innings batting line-up),
// and the votes given, as select texts with :MatchID.
QString VotePlayersSelect(bool cricket, const QString &orderClause);
QString VotesSelect(VoteKind kind, const QString &orderClause);
inline const QString VoteOrderClause = QStringLiteral("order by Surname ASC,First_name ASC");

// True when the player already has votes of this kind in the match.
bool PlayerHasVotes(db::Transaction &tr, VoteKind kind, int matchId, int playerId);

// One vote row. Throws EPYCException without the add right, for a player who
// already has votes ("This player already has votes in this match."), or for
// a count below 1; db::DbError on a database failure (nothing written).
void GiveVotes(db::Transaction &tr, VoteKind kind, int matchId, int playerId, int teamId, int votes);
void GiveVotes(db::Connection &conn, VoteKind kind, int matchId, int playerId, int teamId, int votes);
// Deletes the player's row; throws EPYCException without the delete right.
void TakeVotes(db::Transaction &tr, VoteKind kind, int matchId, int playerId);
void TakeVotes(db::Connection &conn, VoteKind kind, int matchId, int playerId);

} // namespace pennant::results
