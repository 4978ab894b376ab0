/*
 * Finds the players a side can field and flags season statistics that a changed match has made
 * stale. RegisteredPlayersSql supplies text for a data set while ReadLineupCandidates runs its own
 * query; both use CountsInCompetition to decide which registrations apply. The Mark functions
 * calculate nothing: they set flags such as NeedsRebuild for a later rebuild. Everything that
 * writes does so in the caller's transaction, so the flags stand or fall with the change that
 * caused them.
 */
#include "results/Lineups.h"

#include <platform/db/Query.h>
#include <platform/db/Run.h>
#include <platform/db/Statements.h>

namespace pennant::results {

// Both end dates are included: a suspension from 1 to 10 May covers the 1st and the 10th. Without
// a valid end date there is no suspension, whatever the start says; without a valid start it
// applies to every date up to the end.
bool IsSuspendedOn(const QVariant &from, const QVariant &until, const QDate &date)
{
    if (until.isNull() || !until.toDate().isValid())
        return false;
    if (date > until.toDate())
        return false;
    return from.isNull() || !from.toDate().isValid() || from.toDate() <= date;
}

// Gaps are not filled: "1", "4" and "" give 5. Text that is not a number is ignored, and an empty
// list gives 1.
int NextPlayerNumber(const QStringList &numbers)
{
    int highest = 0;
    for (const QString &n : numbers) {
        bool ok = false;
        const int v = n.trimmed().toInt(&ok);
        if (ok && v > highest)
            highest = v;
    }
    return highest + 1;
}

namespace {

// The registrations of R (:TeamID's) that count in competition :CompID: those
// in the competition, and the team's registrations outside any competition
// (a player registered in Team Administration) of players who have no row in
// the competition.
QString CountsInCompetition()
{
    // The subquery keeps a player registered both ways from appearing twice. It does not look at
    // Is_Active, so an inactive registration in the competition still blocks the team's general
    // one and the player stays out.
    return QStringLiteral("(r.Comp_ID=:CompID or (r.Comp_ID=0 and not exists (Select 1 from Regplay x where "
                          "x.Player_ID=r.Player_ID and x.Team_ID=r.Team_ID and x.Comp_ID=:CompID and "
                          "x.RecStatus in (0,1))))");
}

} // namespace

// orderLine is appended as it is, so it must be a complete "order by" clause or empty. Suspended
// players are included along with their dates; unlike ReadLineupCandidates, nothing is filtered on
// them here.
QString RegisteredPlayersSql(bool finalsOnly, const QString &orderLine)
{
    return QStringLiteral("SELECT r.RegPlay_ID,r.Player_ID,Coalesce(p.Surname||', '||p.First_Name,p.Surname) "
                          "PlayerName,p.Surname,d.Suspended_Until,d.Suspended_From,p.First_Name,p.Date_of_Birth,"
                          "d.Last_Recd_Game,r.Team_ID,Case p.Is_Active when 'T' then 'Yes' else 'No' end Financial,"
                          "r.Playno,r.FinalsQual as GamesPlayed,r.Playpos,r.Status FROM regplay r join playraw p on "
                          "r.Player_ID=p.Player_ID and p.Recstatus in (0,1) left outer join PlayerDetails d on "
                          "r.Player_ID=d.Player_ID WHERE r.Team_ID = :TeamID and ") +
           CountsInCompetition() + QStringLiteral(" and r.Is_Active='T' and r.RecStatus in (0,1) ") +
           (finalsOnly ? QStringLiteral("and r.Finals='T' ") : QString()) + orderLine;
}

QList<TLineupCandidate> ReadLineupCandidates(db::Transaction &tr, int compId, int teamId, const QDate &matchDate,
                                             int fromMatch)
{
    QString sql;
    // -1 takes the side's active registrations; any other value copies the line-up of that match.
    // Both selects return the same eight columns in the same order, because the loop below reads
    // them by position.
    if (fromMatch == -1) {
        sql = QStringLiteral("Select r.Player_ID,p.Surname,p.First_Name,r.PlayNo,r.PlayPos,r.Status,"
                             "d.Suspended_From,d.Suspended_Until from Regplay r join Playraw p on "
                             "r.Player_ID=p.Player_ID left outer join PlayerDetails d on d.Player_ID=r.Player_ID "
                             "where ") +
              CountsInCompetition() +
              QStringLiteral(" and r.Team_ID=:TeamID and p.RecStatus=1 and r.Recstatus=1 and r.Is_Active='T' "
                             "order by p.Surname");
    } else {
        // The number worn in the copied match wins over the registered one. The -999 team row is
        // left out, and a player whose registration is no longer active is not copied.
        sql = QStringLiteral("Select g.PlayerID,p.Surname,p.First_Name,Coalesce(g.PlayNo,r.PlayNo),r.PlayPos,"
                             "r.Status,d.Suspended_From,d.Suspended_Until from GamePlayers g join Playraw p on "
                             "g.PlayerID=p.Player_ID and p.RecStatus in (0,1) join Matches m on m.Match_ID=g.MatchID "
                             "join Regplay r on r.Player_ID=g.PlayerID and r.Team_ID=g.TeamID and ") +
              CountsInCompetition() +
              QStringLiteral(" left outer join PlayerDetails d on d.Player_ID=g.PlayerID where "
                             "g.MatchID=:MatchID and g.TeamID=:TeamID and g.PlayerID<>-999 and r.Is_Active='T' and "
                             "r.RecStatus in (0,1) order by p.Surname");
    }
    QList<TLineupCandidate> out;
    db::Query q(tr, sql);
    q.setParam(QStringLiteral("CompID"), compId);
    q.setParam(QStringLiteral("TeamID"), teamId);
    // Only the second select contains :MatchID, so it is bound only for that one.
    if (fromMatch != -1)
        q.setParam(QStringLiteral("MatchID"), fromMatch);
    for (q.open(); !q.eof(); q.next()) {
        // Tested against the date passed in, so a player from a copied match is dropped when
        // suspended on the new date.
        if (IsSuspendedOn(q.asVariant(6), q.asVariant(7), matchDate))
            continue;
        TLineupCandidate c;
        c.playerId = q.asInt(0);
        c.surname = q.asString(1);
        c.firstName = q.asString(2);
        c.playNo = q.asVariant(3);
        // A blank number becomes a null value, leaving callers a single form of "no number" to
        // test for.
        if (c.playNo.toString().trimmed().isEmpty())
            c.playNo = QVariant();
        c.playPos = q.asInt(4);
        c.status = q.asInt(5);
        out << c;
    }
    return out;
}

// Flags the member's season, the member and the statistics row for this team and competition. The
// first two only update existing rows; the last is inserted when missing, so that a player without
// statistics so far is also marked.
void MarkPlayerSeasonStatsForRebuild(db::Transaction &tr, int teamId, int playerId, int compId, int seasonId)
{
    db::exec(tr, QStringLiteral("Update MemberSeasons Set Player='T' where Player_ID=? and Season_ID=?"),
             {playerId, seasonId});
    db::exec(tr, QStringLiteral("Update Playraw Set Player='T' where Player_ID=?"), {playerId});
    const bool exists = db::scalar(tr,
                                   QStringLiteral("Select Count(*) from SeasonStats where PlayerID=? and TeamID=? and "
                                                  "CompID=?"),
                                   {playerId, teamId, compId})
                            .toInt() > 0;
    if (exists)
        db::exec(tr,
                 QStringLiteral("Update SeasonStats Set NeedsRebuild='T' where PlayerID=? and TeamID=? and CompID=?"),
                 {playerId, teamId, compId});
    else
        db::exec(tr, QStringLiteral("Insert into SeasonStats (PlayerID,TeamID,CompID,NeedsRebuild) values (?,?,?,'T')"),
                 {playerId, teamId, compId});
}

void MarkMatchSeasonStatsForRebuild(db::Transaction &tr, int matchId)
{
    db::OwnRun own(tr);
    MarkMatchSeasonStatsForRebuild(own.run, matchId);
}

void MarkMatchSeasonStatsForRebuild(db::Run &run, int matchId)
{
    // The union removes duplicates, so a player found in both GamePlayers and PlayerInnings
    // reaches the merge once and cannot be inserted twice. The >0 tests keep out placeholders such
    // as the -999 team row. The match is bound once for each half.
    db::Query &q = run(QStringLiteral(
        "Merge into SeasonStats s using (Select Distinct g.PlayerID,g.TeamID,m.Comp_ID from GamePlayers g "
        "join Matches m on m.Match_ID=g.MatchID where g.MatchID=? and g.PlayerID>0 union Select "
        "i.Player_ID,i.Team_ID,m.Comp_ID from PlayerInnings i join Matches m on m.Match_ID=i.Match_ID "
        "where i.Match_ID=? and i.Player_ID>0) x on s.PlayerID=x.PlayerID and s.TeamID=x.TeamID and "
        "s.CompID=x.Comp_ID when matched then update set NeedsRebuild='T' when not matched then insert "
        "(PlayerID,TeamID,CompID,NeedsRebuild) values (x.PlayerID,x.TeamID,x.Comp_ID,'T')"));
    q.setParams({matchId, matchId});
    q.execute();
}

// Wider than the merge but update only: it flags all existing rows of both teams in the
// competition, and those of players in this match whose team ID is neither side's. An unknown
// match changes nothing.
void MarkSidesSeasonStatsForRebuild(db::Transaction &tr, int matchId)
{
    db::Query match(tr, QStringLiteral("Select Comp_ID, Team_1, Team_2 from Matches where Match_ID=?"));
    match.setParams({matchId});
    match.open();
    if (match.eof())
        return;
    const int comp = match.asInt(0), team1 = match.asInt(1), team2 = match.asInt(2);
    match.close();
    db::exec(tr,
             QStringLiteral("Update SeasonStats s Set s.NeedsRebuild='T' where s.CompID=? and (s.TeamID in (?, ?) or "
                            "exists (Select 1 from GamePlayers g where g.MatchID=? and g.PlayerID=s.PlayerID and "
                            "g.TeamID=s.TeamID) or exists (Select 1 from PlayerInnings i where i.Match_ID=? and "
                            "i.Player_ID=s.PlayerID and i.Team_ID=s.TeamID))"),
             {comp, team1, team2, matchId, matchId});
}

void MarkResultSeasonStatsForRebuild(db::Transaction &tr, int matchId)
{
    db::OwnRun own(tr);
    MarkResultSeasonStatsForRebuild(own.run, matchId);
}

// The merge creates rows for players who have none; the second call then extends the flag to the
// rest of both sides. Passing run.tr keeps both in one transaction.
void MarkResultSeasonStatsForRebuild(db::Run &run, int matchId)
{
    MarkMatchSeasonStatsForRebuild(run, matchId);
    MarkSidesSeasonStatsForRebuild(run.tr, matchId);
}

// False means the player already had this role and nothing was written. Roles with other codes do
// not matter, so a player can hold several in one match.
bool AddPlayerRole(db::Transaction &tr, int matchId, int teamId, int playerId, int roleCode)
{
    if (db::scalar(
            tr,
            QStringLiteral("Select Count(*) from GamePlayerRoles where MatchID=? and TeamID=? and PlayerID=? and "
                           "UniqueID=?"),
            {matchId, teamId, playerId, roleCode})
            .toInt() > 0)
        return false;
    db::exec(tr, QStringLiteral("Insert into GamePlayerRoles (MatchID,TeamID,PlayerID,UniqueID) values (?,?,?,?)"),
             {matchId, teamId, playerId, roleCode});
    return true;
}

// The row is kept. Both line-up queries ask for Is_Active='T', so the player drops out of them
// through this registration.
void DeactivateRegistration(db::Transaction &tr, int regPlayId)
{
    db::exec(tr, QStringLiteral("Update Regplay Set Is_Active='F' where RegPlay_ID=?"), {regPlayId});
}

} // namespace pennant::results
