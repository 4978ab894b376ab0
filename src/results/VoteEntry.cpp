/*
 * Stores the votes players get in one match and checks an allocation against the competition's
 * voting system. The vote kind picks the table and the voting system column, so ordinary and
 * sponsor votes run through the same code. LoadVoteSystem supplies the expected values,
 * VoteAllocationWarnings compares them with what was given, and the select texts feed the lists.
 * Writes go through GiveVotes and TakeVotes, each with a form that joins the caller's transaction
 * and one that opens its own action on a connection.
 */
#include "results/VoteEntry.h"

#include "core/EPYCException.h"
#include "core/Rights.h"

#include <platform/db/Query.h>
#include <platform/db/Statements.h>
#include <platform/db/RecordChangedError.h>

#include <QRegularExpression>

#include <array>

namespace pennant::results {

// The name is pasted into SQL texts with arg(), since a table name cannot be a bound parameter.
QString VoteTable(VoteKind kind)
{
    return kind == VoteKind::Sponsor ? QStringLiteral("SponVote") : QStringLiteral("Votes");
}

// Splitting on runs of CR and LF handles both line-end styles: "3\r\n2\r\n1" gives 3, 2, 1. A line
// such as "x" becomes 0, which VoteAllocationWarnings treats as outside its range, so that system
// then never balances.
QList<int> VoteMethodValues(const QString &method)
{
    QList<int> values;
    for (const QString &line : method.split(QRegularExpression(QStringLiteral("[\r\n]+")), Qt::SkipEmptyParts)) {
        const QString t = line.trimmed();
        if (!t.isEmpty())
            values << t.toInt();
    }
    return values;
}

// The inner join yields no row when the competition's column is null or points to no VoteSys row.
// The defaults then go back with exists false, and VoteAllocationWarnings asks nothing.
TVoteSystem LoadVoteSystem(db::Transaction &tr, int compId, VoteKind kind)
{
    TVoteSystem s;
    const QString column =
        kind == VoteKind::Sponsor ? QStringLiteral("Sponsor_Vote_System_ID") : QStringLiteral("Voting_System_ID");
    db::Query q(tr, QStringLiteral("Select v.ID,v.Name,v.Number_of_Votes,v.Method from Comp c join VoteSys v on "
                                   "v.ID=c.%1 where c.Comp_ID=:C")
                        .arg(column));
    q.setParam(0, compId);
    q.open();
    if (q.eof())
        return s;
    s.exists = true;
    s.id = q.asInt(0);
    s.name = q.asString(1);
    s.numberOfVotes = q.asInt(2);
    s.method = VoteMethodValues(q.asString(3));
    return s;
}

// Both checks can warn at once. With 3 sets expected and the method 3, 2, 1, an allocation of 3, 2
// fails on the count and on the values. A numberOfVotes of 0 switches off the method check too.
QStringList VoteAllocationWarnings(const TVoteSystem &system, const QList<int> &allocated)
{
    QStringList warnings;
    if (!system.exists || system.numberOfVotes == 0)
        return warnings;
    if (system.numberOfVotes != allocated.size())
        warnings << QStringLiteral("You have to allocate %1 sets of votes but you have allocated %2. Do you wish to "
                                   "save this information?")
                        .arg(system.numberOfVotes)
                        .arg(allocated.size());
    if (!system.method.isEmpty()) {
        // One counter per vote value 1..50; a value outside them can match nothing.
        std::array<int, 51> tally{};
        bool outside = false;
        // The method counts up and the allocation counts down, so order plays no part. Method 3,
        // 2, 1 against 3, 2, 2 leaves 1 at value 1 and -1 at value 2, which is unbalanced; 1, 3, 2
        // brings every counter back to 0.
        for (int v : system.method) {
            if (v >= 1 && v <= 50)
                ++tally[v];
            else
                outside = true;
        }
        for (int v : allocated) {
            if (v >= 1 && v <= 50)
                --tally[v];
            else
                outside = true;
        }
        bool balanced = !outside;
        for (int n : tally)
            balanced = balanced && n == 0;
        if (!balanced)
            warnings << QStringLiteral("You have not allocated the votes correctly. This competition uses voting "
                                       "system %1. Do you wish to save the votes anyway?")
                            .arg(system.name);
    }
    return warnings;
}

// On refusal votes keeps its old value. Blanks around the number are accepted, so " 3 " gives 3.
bool ParseVoteCount(const QString &text, int &votes)
{
    bool ok = false;
    const int v = text.trimmed().toInt(&ok);
    if (!ok || v < 1)
        return false;
    votes = v;
    return true;
}

// Both branches return the same column names, cricket through the aliases MatchID and TeamID, so a
// caller can read either result alike. Joining text with a null gives null, hence the Coalesce: a
// player without a first name shows by surname alone. The order clause is appended as it stands.
QString VotePlayersSelect(bool cricket, const QString &orderClause)
{
    QString sql = cricket
        ? QStringLiteral("SELECT D.Player_ID,Coalesce(D.Surname || ', '|| D.First_Name,D.Surname) FullName, "
                         "D.Date_of_Birth,t.Name as Team_Name, D1.Match_ID as MatchID,D.First_Name,D.Surname,"
                         "t.Team_ID as TeamID\nFROM playraw D\nJoin PlayerInnings D1 on D1.Player_ID = D.Player_ID and "
                         "d1.Innings_Num=1\njoin Teams t on d1.Team_ID=t.Team_ID\nWHERE d1.Match_ID=:MatchID")
        : QStringLiteral("SELECT D.Player_ID,Coalesce(D.Surname || ', ' || D.First_Name,D.Surname) FullName , "
                         "D.Date_of_Birth,t.Name as Team_Name, D1.MatchID,D.First_Name,D.Surname,D1.TeamID\nFROM "
                         "playraw D\njoin gamePlayers D1 on D1.PlayerID = D.Player_ID\nJoin Teams t on "
                         "d1.TeamID=t.Team_ID\nWHERE d1.MatchID=:MatchID");
    if (!orderClause.isEmpty())
        sql += QLatin1Char('\n') + orderClause;
    return sql;
}

QString VotesSelect(VoteKind kind, const QString &orderClause)
{
    QString sql = QStringLiteral("Select p.surname||', '||p.First_name as PlayerName,v.votes,v.player_id,v.match_id,"
                                 "v.comp_id,v.team_ID,t.Name as Team_Name\nfrom %1 v\njoin teams t on "
                                 "v.Team_ID=t.Team_ID\njoin Playraw p on p.player_id=v.player_id\nWhere "
                                 "v.match_id=:MatchID")
                      .arg(VoteTable(kind));
    if (!orderClause.isEmpty())
        sql += QLatin1Char('\n') + orderClause;
    return sql;
}

// A Count(*) without grouping returns one row even when nothing matches, so the value is read
// without an eof test.
bool PlayerHasVotes(db::Transaction &tr, VoteKind kind, int matchId, int playerId)
{
    db::Query q(tr, QStringLiteral("Select Count(*) from %1 where Match_ID=:M and Player_ID=:P").arg(VoteTable(kind)));
    q.setParams({matchId, playerId});
    q.open();
    return q.asInt(0) > 0;
}

void GiveVotes(db::Connection &conn, VoteKind kind, int matchId, int playerId, int teamId, int votes)
{
    db::inAction(conn, [&](db::Transaction &tr) { GiveVotes(tr, kind, matchId, playerId, teamId, votes); });
}

// The right, the count and the existing votes are checked in that order, before anything is
// written.
void GiveVotes(db::Transaction &tr, VoteKind kind, int matchId, int playerId, int teamId, int votes)
{
    CheckWrite(NoArea, wkAdd);
    if (votes < 1)
        throw EPYCException(QStringLiteral("You must enter a positive whole number"));
    if (PlayerHasVotes(tr, kind, matchId, playerId))
        throw EPYCException(QStringLiteral("This player already has votes in this match."));
    // Comp_ID is taken from the match row itself, so it cannot disagree with the match. A match id
    // that is not in Matches selects nothing to insert. The parameters are set in the order they
    // appear in the text: player, votes, team, match.
    db::Query q(tr, QStringLiteral("Insert into %1 (Match_ID,Player_ID,Votes,Comp_ID,Team_ID) select m.Match_ID,:P,:V,"
                                   "m.Comp_ID,:T from Matches m where m.Match_ID=:M")
                        .arg(VoteTable(kind)));
    q.setParams({playerId, votes, teamId, matchId});
    // Another user's votes for the player, given meanwhile, are not overwritten.
    db::executeFirstInsert(q, VoteTable(kind).toUpper());
}

void TakeVotes(db::Connection &conn, VoteKind kind, int matchId, int playerId)
{
    db::inAction(conn, [&](db::Transaction &tr) { TakeVotes(tr, kind, matchId, playerId); });
}

// Removes the row of the given kind; the player's votes of the other kind are in another table and
// stay.
void TakeVotes(db::Transaction &tr, VoteKind kind, int matchId, int playerId)
{
    CheckWrite(NoArea, wkDelete);
    db::Query q(tr, QStringLiteral("Delete from %1 where Match_ID=:M and Player_ID=:P").arg(VoteTable(kind)));
    q.setParams({matchId, playerId});
    db::executeWrite(q, VoteTable(kind).toUpper());
}

// The join means a match whose competition row is missing is reported as not existing, too.
TVotedMatch ReadVotedMatch(db::Transaction &tr, int matchId)
{
    db::Query q(tr, QStringLiteral("Select m.Comp_ID,c.Sport_ID from Matches m join Comp c on c.Comp_ID=m.Comp_ID "
                                   "where m.match_id=:MatchID"));
    q.setParams({matchId});
    q.open();
    if (q.eof())
        throw EPYCException(QStringLiteral("Match %1 does not exist.").arg(matchId));
    return {q.asInt(0), q.asInt(1) == 7};
}

} // namespace pennant::results
