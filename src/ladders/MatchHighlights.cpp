// Highlight texts of football and hockey matches: the goal scorers and the
// best players of each team, kept in the team's period-0 TEAMSTAT row.
#include "ladders/StatsModule.h"

#include <platform/db/Query.h>
#include <platform/db/Run.h>
#include <platform/db/Statements.h>

namespace pennant {
namespace {

// In SQL a null First_name makes the whole concatenation null, so Coalesce falls back to the bare
// surname: "J. Smith" with a first name, "Smith" without. The alias p must be Playraw in each
// select that uses this.
const char *const HighlightName = "Coalesce(Substring(p.First_name from 1 for 1)||'. '||p.Surname,p.Surname)";

// A player's goals are Stat1 plus Stat17, each counted as 0 when null; the sum must be above 0 to
// be listed. Highest scorers come first, and players with equal goals have no fixed order. The
// columns are read by position, so the name must stay first and the goals second.
QString goalScorersSql()
{
    return QStringLiteral("Select ") + HighlightName +
           " PlayerName,Cast(Coalesce(g.Stat1,0)+Coalesce(g.Stat17,0) as Integer) Goals from GamePlayers g"
           "\njoin Playraw p on g.PlayerID=p.Player_ID\nwhere Coalesce(g.Stat1,0)+Coalesce(g.Stat17,0)>0"
           "\nand g.MatchID=:MatchID and g.TeamID=:TeamID\nOrder by Coalesce(g.Stat1,0)+Coalesce(g.Stat17,0) DESC";
}

// Q must hold the select of goalScorersSql. No scorers gives an empty text, which
// UpdateMatchHighlights tests for.
QString goalScorersText(db::Query &q, int matchId, int teamId)
{
    q.setParam("MatchID", matchId);
    q.setParam("TeamID", teamId);
    QStringList parts;
    for (q.open(); !q.eof(); q.next()) {
        const int goals = q.asInt(1);
        // The count is shown only from two goals up: 3 goals and 1 goal give "J. Smith 3, B.
        // Jones".
        parts << (goals >= 2 ? q.asString(0) + " " + QString::number(goals) : q.asString(0));
    }
    q.close();
    return parts.join(QStringLiteral(", "));
}

// Stat3 works as a ranking: players with null or 0 are left out and the rest are listed from the
// lowest value up, so 1 comes before 2. This is the opposite direction to the goal scorers.
QString bestPlayersSql()
{
    return QStringLiteral("Select ") + HighlightName +
           " PlayerName,Coalesce(g.Stat3,0) from GamePlayers g\njoin Playraw p on p.Player_ID=g.PlayerID"
           "\nwhere Coalesce(g.Stat3,0)>0\nand g.MatchID=:MatchID and g.TeamID=:TeamID\nOrder by g.Stat3";
}

QString bestPlayersText(db::Query &q, int matchId, int teamId)
{
    q.setParam("MatchID", matchId);
    q.setParam("TeamID", teamId);
    QStringList parts;
    for (q.open(); !q.eof(); q.next())
        parts << q.asString(0);
    q.close();
    return parts.join(QStringLiteral(", "));
}

} // namespace

// Runs inside the caller's run, so it reads through the caller's transaction; the overload without
// a run opens a read-only one for itself.
QString TStatsModule::MatchGoalScorersText(db::Run &run, int matchId, int teamId)
{
    return goalScorersText(run(goalScorersSql()), matchId, teamId);
}

QString TStatsModule::MatchBestPlayersText(db::Run &run, int matchId, int teamId)
{
    return bestPlayersText(run(bestPlayersSql()), matchId, teamId);
}

QString TStatsModule::MatchGoalScorersText(int matchId, int teamId)
{
    return db::readOnly(conn_, [&](db::Transaction &tr) {
        db::OwnRun own(tr);
        return MatchGoalScorersText(own.run, matchId, teamId);
    });
}

QString TStatsModule::MatchBestPlayersText(int matchId, int teamId)
{
    return db::readOnly(conn_, [&](db::Transaction &tr) {
        db::OwnRun own(tr);
        return MatchBestPlayersText(own.run, matchId, teamId);
    });
}

// The sport is tested here as well as in the run overload, so that other sports return before a
// transaction is started.
void TStatsModule::UpdateMatchHighlights(int matchId, int sportId)
{
    if (sportId != 1 && sportId != 18)
        return;
    db::inAction(conn_, [&](db::Transaction &tr) { UpdateMatchHighlights(tr, matchId, sportId); });
}

void TStatsModule::UpdateMatchHighlights(db::Transaction &tr, int matchId, int sportId)
{
    db::OwnRun own(tr);
    UpdateMatchHighlights(own.run, matchId, sportId);
}

// For sport 18 the scorers go to Highlights. For sport 1 they go to Highlights2, because
// Highlights takes the best players there. An empty text is not stored, so the column then keeps
// what it held.
void TStatsModule::UpdateMatchHighlights(db::Run &run, int matchId, int sportId)
{
    if (sportId != 1 && sportId != 18)
        return;
    int teams[2] = {0, 0};
    {
        db::Query &q = run("Select Team_1,Team_2 from Matches where Match_ID=:MID");
        q.setParam("MID", matchId);
        q.open();
        // An unknown match ends here with nothing written.
        if (q.eof())
            return;
        teams[0] = q.asInt(0);
        teams[1] = q.asInt(1);
        q.close();
    }
    // Column is joined into the SQL because a column name cannot be a parameter; pass only
    // literals. This is an update without an insert, so a team with no period-0 row gets no text.
    auto store = [&](const char *column, int team, const QString &text) {
        db::Query &u = run(QStringLiteral("Update TeamStat Set ") + column +
                           "=:H where MatchID=:MID and TeamID=:TID and PeriodNo=0");
        u.setParams({text, matchId, team});
        u.execute();
    };
    for (int team : teams) {
        const QString scorers = goalScorersText(run(goalScorersSql()), matchId, team);
        if (sportId == 18 && !scorers.isEmpty())
            store("Highlights", team, scorers);
        if (sportId == 1 && !scorers.trimmed().isEmpty())
            store("Highlights2", team, scorers);
    }
    if (sportId == 1)
        for (int team : teams) {
            const QString best = bestPlayersText(run(bestPlayersSql()), matchId, team);
            if (!best.trimmed().isEmpty())
                store("Highlights", team, best);
        }
}

} // namespace pennant
