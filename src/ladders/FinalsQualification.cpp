// Finals qualification of a member's registrations and his member details
// (career goals, last recorded game), steps of the season statistics rebuild.
#include "ladders/StatsModule.h"

#include "core/ErrorBox.h"
#include <platform/db/DbError.h>
#include <platform/db/Query.h>
#include <platform/db/Run.h>

namespace pennant {
namespace {

// Sport id for which games are counted from PlayerInnings; for other sports the count comes from
// GamePlayers.
constexpr int Cricket = 7;

// Sets only those values whose names occur in the statement, so one map can serve statements that
// use different ids. The games statement of mode A names only :PID, for example, and the entries
// TID and CID are then passed over.
void bind(db::Query &q, const QVariantMap &params)
{
    for (auto it = params.constBegin(); it != params.constEnd(); ++it)
        if (q.paramIndex(it.key()) >= 0)
            q.setParam(it.key(), it.value());
}

// Runs a counting statement obtained from run and reads its first column; no row or a null counts
// as 0. The query is held by reference and is not destroyed here, so it is closed explicitly once
// the number is read.
int count(db::Run &run, const QString &sql, const QVariantMap &params)
{
    db::Query &q = run(sql);
    bind(q, params);
    q.open();
    const int n = q.eof() || q.isNull(0) ? 0 : q.asInt(0);
    q.close();
    return n;
}

// The Finals flag of a registration against its own competition's threshold.
const char *const FinalsFlag =
    "Finals=Case when :GP>=(Select Coalesce(c.Finals_Quals,0) from Comp c where c.Comp_ID=Regplay.Comp_ID) then 'T' "
    "else 'F' end";

} // namespace

// Chooses a games statement and a byes statement by the first letter of AllGamesForFinals, in
// either case. F counts the member's games for this team in this competition, T his games for this
// team over the current competitions, and A his games for any team over the current competitions.
// Any other setting, an empty one included, gives 0. With CountByes on, 9 games and 2 byes give
// 11. Nothing is written here.
int TStatsModule::CountFinalsQualifyingGames(db::Run &run, const TStatsSettings &settings, int playerId,
                                             int teamId, int compId, int sportId)
{
    const QString mode = settings.AllGamesForFinals.left(1).toUpper();
    // The ids go in as parameters, so that a rebuild prepares each statement
    // once; the game lines are reached through the member's index ("+0"). The
    // competition that must exist is looked up once, not for every line.
    const QString m = QStringLiteral(":PID"), t = QStringLiteral(":TID"), c = QStringLiteral(":CID");
    const bool cricket = sportId == Cricket;
    QString games, byes;
    if (mode == QLatin1String("F")) {
        // Group 1001 holds the finals, so taking part in a final does not count towards
        // qualifying. Cricket counts only lines with Innings_Num=1, which keeps a match with two
        // innings from counting twice.
        games = cricket ? "Select Count(Player_ID) from PlayerInnings g join Matches m on g.Match_ID=m.Match_ID join "
                          "Comp c on c.Comp_ID=m.Comp_ID where  m.Recstatus=1 and m.Include_Player_Stats='T' and "
                          "m.GroupNo<>1001 and m.Comp_ID=" + c + " and g.Team_ID=" + t + " and g.Player_ID=" + m +
                              " and g.Innings_Num=1"
                        : "Select Count(PlayerID) from GamePlayers g join Matches m on m.Match_ID=g.MatchID+0 where "
                          "m.Include_Player_Stats='T' and m.Recstatus=1 and m.GroupNo<>1001 and m.Comp_ID=" + c +
                              " and g.TeamID=" + t + " and g.PlayerID=" + m +
                              " and exists (Select 1 from Comp c where c.Comp_ID=" + c + ")";
        // A bye is a match with a negative id on the other side. Both places are tested because
        // the team may stand as Team_1 or as Team_2.
        byes = "Select Count(Match_ID) from Matches where Recstatus=1 and Played='T' and Include_Player_Stats='T' and  "
               "Comp_ID=" + c + " and ((team_1=" + t + " and team_2<0) or (Team_2=" + t + " and Team_1<0))";
    } else if (mode == QLatin1String("T")) {
        // Current matches only, cricket as every other sport.
        games = cricket ? "Select Count(Player_ID) from PlayerInnings g join Matches m on g.Match_ID=m.Match_ID join "
                          "Comp c on c.Comp_ID=m.Comp_ID and c.Recstatus=1 where  m.Recstatus=1 and "
                          "Coalesce(m.Include_Player_Stats,'T')='T' and m.GroupNo<>1001 and g.Team_ID=" + t +
                              " and g.Player_ID=" + m + " and g.Innings_Num=1"
                        : "Select Count(PlayerID) from GamePlayers g join Matches m on m.Match_ID=g.MatchID+0 join Comp "
                          "c on c.Comp_ID=m.Comp_ID+0 and c.Recstatus=1 where m.Include_Player_Stats='T' and "
                          "m.GroupNo<>1001 and g.TeamID=" + t + " and g.PlayerID=" + m;
        byes = "Select Count(Match_ID) from Matches where Recstatus=1 and Comp_ID in (Select Comp_ID from Comp where "
               "Recstatus=1) and Played='T' and Include_Player_Stats='T' and ((team_1=" + t + " and team_2<0) or "
               "(Team_2=" + t + " and Team_1<0))";
    } else if (mode == QLatin1String("A")) {
        games = cricket ? "Select Count(Player_ID) from PlayerInnings g join Matches m on g.Match_ID=m.Match_ID join "
                          "Comp c on c.Comp_ID=m.Comp_ID and c.Recstatus=1 where m.Recstatus=1 and "
                          "Coalesce(m.Include_Player_Stats ,'T')='T' and m.GroupNo<>1001 and g.Player_ID=" + m +
                              " and g.Innings_Num=1"
                        : "Select Count(PlayerID) from GamePlayers g join Matches m on m.Match_ID=g.MatchID+0 join Comp "
                          "c on c.Comp_ID=m.Comp_ID+0 and c.Recstatus=1 where m.Include_Player_Stats='T'  and "
                          "m.Recstatus=1 and m.GroupNo<>1001 and g.PlayerID=" + m;
        // The games above are counted without regard to the team, but a bye has no line for the
        // member, so it is found through teamId here too.
        byes = "Select Count(Match_ID) from Matches where Recstatus=1 and Comp_ID in (Select Comp_ID from Comp where "
               "Recstatus=1) and Played='T'  and Recstatus=1 and Include_Player_Stats='T' and GroupNo<>1001 and  "
               "((team_1=" + t + " and team_2<0) or (Team_2=" + t + " and Team_1<0))";
    } else {
        return 0;
    }
    // All three ids are offered to both statements; bind picks the ones each statement names.
    const QVariantMap ids{{"PID", playerId}, {"TID", teamId}, {"CID", compId}};
    int n = count(run, games, ids);
    if (settings.CountByes)
        n += count(run, byes, ids);
    return n;
}

// Stores the count in FinalsQual and derives the Finals flag. Mode F touches the one registration
// and uses the threshold passed in. Modes T and A write the same count to several registrations
// and ignore that argument, since each competition's own Finals_Quals decides: a count of 5 gives
// 'T' where 4 are needed and 'F' where 6 are.
void TStatsModule::UpdateFinalsQualification(db::Run &run, const TStatsSettings &settings, int playerId,
                                             int teamId, int compId, int sportId, int threshold)
{
    const QString mode = settings.AllGamesForFinals.left(1).toUpper();
    // Without this return an unknown mode would reach the last update below and write a count of 0
    // to the member's registrations in current competitions.
    if (mode != QLatin1String("F") && mode != QLatin1String("T") && mode != QLatin1String("A"))
        return;
    const int n = CountFinalsQualifyingGames(run, settings, playerId, teamId, compId, sportId);
    if (mode == QLatin1String("F")) {
        db::Query &q = run("Update Regplay Set FinalsQual=:GP,Finals=:FN where Player_ID=:PID and "
                           "Team_ID=:TID and Comp_ID=:CID");
        // The values follow the order of the placeholders in the statement: GP, FN, PID, TID, CID.
        // Reaching the threshold exactly is enough, so a threshold of 0 qualifies a member without
        // games.
        q.setParams({n, n >= threshold ? "T" : "F", playerId, teamId, compId});
        q.execute();
        return;
    }
    // Every registration counted is judged by its own competition's threshold.
    db::Query &q = run(mode == QLatin1String("T")
                        ? QStringLiteral("Update Regplay Set FinalsQual=:GP,") + FinalsFlag +
                              " where Comp_ID in (Select Comp_ID from Comp where Recstatus=1) and Player_ID=:PID and "
                              "Team_ID=:TID"
                        : QStringLiteral("Update Regplay Set FinalsQual=:GP,") + FinalsFlag +
                              " where Comp_ID in (Select Comp_ID from Comp where Recstatus=1) and Player_ID=:PID");
    // :GP occurs twice in this statement, in FinalsQual and inside the flag expression, so the
    // values are set by name and not as a positional list.
    q.setParam("GP", n);
    q.setParam("PID", playerId);
    // Only the statement of mode T contains :TID.
    if (mode == QLatin1String("T"))
        q.setParam("TID", teamId);
    q.execute();
}

// Puts the member's registrations in the competitions of one sport back to a count of 0. The flag
// is worked out again and not just set to 'F': a competition whose Finals_Quals is 0 or null gives
// 'T' even without games, one that asks for 3 gives 'F'.
void TStatsModule::ResetFinalsQualification(db::Transaction &tr, int playerId, int sportId)
{
    db::Query q(tr, "Update Regplay r Set r.FinalsQual=0, r.Finals=Case when 0>=(Select Coalesce(c.Finals_Quals,0) "
                    "from Comp c where c.Comp_ID=r.Comp_ID) then 'T' else 'F' end where r.Player_ID=:PID and "
                    "r.Comp_ID in (Select Comp_ID from Comp where Sport_ID=:SID)");
    q.setParam("PID", playerId);
    q.setParam("SID", sportId);
    q.execute();
}

// Adds up one Careerstats column at the career level from the settings. The default sport of the
// settings picks the column; a sport without a case gives 0 and no query is run.
int TStatsModule::CareerGoalsOf(db::Transaction &tr, int playerId)
{
    const TStatsSettings s = ReadStatsSettings(tr);
    QString column;
    switch (s.DefaultSport) {
    case 1:
    case 10:
    case 22: column = QStringLiteral("Stat1"); break;
    case 5: column = QStringLiteral("Stat3"); break;
    default: return 0;
    }
    // A column name cannot be a parameter, so it is joined into the text; it can only be one of
    // the constants from the switch above.
    db::Query q(tr, "Select Sum(" + column + ") from Careerstats where Status='A' and playerID=:PID and Levelno=:LNo");
    q.setParam("PID", playerId);
    q.setParam("LNo", s.CareerLevel);
    q.open();
    // Sum over no rows yields a single row holding null, which is why the null test is needed
    // besides eof.
    return q.eof() || q.isNull(0) ? 0 : q.asInt(0);
}

// Works out the goals and the date of the latest counted match, then inserts or updates the
// member's PlayerDetails row, all on the same transaction. CareerGoals is replaced on each call,
// even by a lower total.
void TStatsModule::UpdateMemberCareerDetails(int playerId)
{
    NamedAction(QStringLiteral("updating player information"), conn_, [&](db::Transaction &tr) {
        const int goals = CareerGoalsOf(tr, playerId);
        // Stays null when the member has no played match that counts; an insert then stores no
        // date and an update leaves the stored one alone.
        QVariant last;
        {
            db::Query q(tr, "Select Max(m.Match_Date) from Matches m join GamePlayers g on m.Match_ID=g.MatchID "
                            "where g.PlayerID=:PID and m.Played='T' and m.Include_Player_Stats='T'");
            q.setParam("PID", playerId);
            q.open();
            if (!q.eof() && !q.isNull(0))
                last = q.asDate(0);
        }
        db::Query exists(tr, "Select Count(*) from PlayerDetails where Player_ID=:PID");
        exists.setParam("PID", playerId);
        exists.open();
        // Count(*) always returns one row, so no eof test is needed.
        const bool has = exists.asInt(0) > 0;
        exists.close();
        if (!has) {
            db::Query ins(tr, "Insert into PlayerDetails (Player_ID,CareerGoals,Last_Recd_Game) values (:PID,:G,:L)");
            ins.setParams({playerId, goals, last});
            ins.execute();
        } else {
            // The last recorded game only ever moves forward.
            db::Query upd(tr, "Update PlayerDetails Set CareerGoals=:G,Last_Recd_Game=Case when Cast(:L as Date) is "
                              "not null and (Last_Recd_Game is null or Last_Recd_Game<Cast(:L2 as Date)) then "
                              "Cast(:L3 as Date) else Last_Recd_Game end where Player_ID=:PID");
            // The date is bound three times, once for each of :L, :L2 and :L3, in the order of the
            // statement. With 10 May stored and 3 May found, the date stays 10 May while the goals
            // are still replaced.
            upd.setParams({goals, last, last, last, playerId});
            upd.execute();
        }
    });
}

} // namespace pennant
