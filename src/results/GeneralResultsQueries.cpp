/*
 * Builds the SQL text for match entry and runs the few statements that write or look up rows
 * directly. The functions returning a statement touch no database: the caller opens the text and
 * binds its named parameters. Those taking a transaction work inside it and leave commit and
 * rollback to the caller. The language code is placed in the text because it forms part of a
 * column name, which a parameter cannot stand for. SaveSingleGameResult is the one that runs
 * several steps in a fixed order, with two of them supplied by the caller.
 */
#include "results/GeneralResultsQueries.h"

#include "fixtures/GameScoreStats.h"
#include "fixtures/KnockoutProgression.h"

#include <core/ErrorBox.h>
#include <core/Language.h>
#include <platform/db/DbError.h>
#include <platform/db/Query.h>
#include <platform/db/Statements.h>

namespace pennant::results {

// Both branches give the sides the same aliases, Team1Name and Team2Name, so one reader serves
// teams and members. The member branch has no Sex, UseCourtwise, rink points, forfeit points or
// voting columns from Comp, so code reading those must know the kind first. Members are outer
// joined, so a match with an empty side still returns its row; teams are inner joined, so both
// must exist.
QString MatchEntryStatement(int competitorKind, const QString &language)
{
    const QString lang = LanguageCode(language);
    QString high;
    // For i = 2 and code FR this adds "Coalesce(s.HighLights2_Caption_FR,s.Highlights2_Caption) as
    // High2,", so a missing translation falls back to the plain caption. The fourth gets no comma
    // because " FROM" follows it directly.
    for (int i = 1; i <= 4; ++i)
        high += QStringLiteral("Coalesce(s.HighLights%1_Caption_%2,s.Highlights%1_Caption) as High%1%3")
                    .arg(i)
                    .arg(lang)
                    .arg(i < 4 ? QStringLiteral(",") : QString());
    QString sql;
    if (competitorKind == 1)
        sql = QStringLiteral(
                  "SELECT d.*,d1.Bonus1,d1.Bonus2,d1.ScoreStyle,d1.Sport_ID,d1.Name as CompName,d2.SeasonName as "
                  "Season,t1.Name as Team1Name,t2.Name as Team2Name,d1.Forfeit_Win_For,d1.Forfeit_Win_Agst,d1.Sex,"
                  "d1.Compstyle,d1.CompetitorType,d1.UsePlayerPosn,d1.AutoAddPlayers,d1.AutoRebuild,t1.Club_ID as "
                  "Club1,t2.Club_ID as Club2,d1.HasResults,d1.Bonus_pts_innings_sep,d1.UseCourtwise,d1.Num_Rinks,"
                  "d1.Forfeit_pts,d1.Forfeit_pts_ag,d1.Rink_Win_Pts,d1.Rink_Loss_pts,d1.Rink_Tie_Pts,d1.Draw_Pts,"
                  "d1.Loss_pts,d1.Win_Pts,d1.Voting_System_ID,d1.VoteAfterGame,d1.Season_ID_New,d1.SetsPerMatch,"
                  "d1.SinglesorDoubles,d1.WinningScore,d1.UseSuperGoals,d1.SuperGoalPts,d1.MatchDuration,s.ID,"
                  "s.HighLights1,s.Highlights2,s.Highlights3,s.HighLights4,") +
              high +
              QStringLiteral(" FROM matches d join Teams t1 on d.Team_1=t1.Team_ID Join Teams t2 on "
                             "d.Team_2=t2.Team_ID join Comp d1 on (d.Comp_ID=d1.Comp_ID) join Sports s on "
                             "(s.ID=d1.Sport_ID) Left outer join Seasons d2 on d2.Season_ID=d1.Season_ID_New "
                             "WHERE d.Match_ID = :MatchID");
    else
        sql = QStringLiteral(
                  "SELECT d.*,d1.Bonus1,d1.Bonus2,d1.ScoreStyle,d1.Sport_ID,d1.Name as CompName,d2.SeasonName as "
                  "Season,t1.Surname as Team1Name,t2.Surname as Team2Name,d1.Forfeit_Win_For,d1.Forfeit_Win_Agst,"
                  "d1.Compstyle,d1.CompetitorType,d1.UsePlayerPosn,d1.AutoAddPlayers,d1.AutoRebuild,t1.Club_ID as "
                  "Club1,t2.Club_ID as Club2,d1.HasResults,d1.Bonus_pts_innings_sep,d1.Num_Rinks,d1.Draw_Pts,"
                  "d1.Loss_pts,d1.Win_Pts,d1.Season_ID_New,d1.SetsPerMatch,d1.SinglesorDoubles,d1.WinningScore,"
                  "d1.UseSuperGoals,d1.SuperGoalPts,d1.MatchDuration,s.ID,s.HighLights1,s.Highlights2,"
                  "s.Highlights3,s.HighLights4,") +
              high +
              QStringLiteral(" FROM matches d join Comp d1 on d1.Comp_ID=d.Comp_ID join Sports s on "
                             "(s.ID=d1.Sport_ID) Left outer join Playraw t1 on (d.Team_1=t1.Player_ID) Left outer "
                             "join Playraw t2 on (d.Team_2=t2.Player_ID) left outer join Seasons d2 on "
                             "d2.Season_ID=d1.Season_ID_New WHERE d.Match_ID = :MatchID");
    return sql;
}

// PlayerID -999 is the side's own row and shows as ~TEAM~. A null first name makes the whole
// concatenation null, and Coalesce then falls back to the surname alone. The RecStatus test sits
// in the join, not in the where clause, so a line-up row stays, without a name, when its member
// fails the test.
QString LineupStatement()
{
    QString sql = QStringLiteral(
        "Select Case g.PlayerID when -999 then '~TEAM~' else Coalesce(p.Surname||', '||p.First_Name,p.Surname) end "
        "Player,p.SurName,p.First_Name,g.MatchID,g.PlayerID,g.TeamID,");
    // Adds g.Stat1 to g.Stat36, each with a trailing comma, so another column has to follow the
    // loop.
    for (int i = 1; i <= 36; ++i)
        sql += QStringLiteral("g.Stat%1,").arg(i);
    // PlayerNo pads single digits so that numbers sort properly as text: '7' becomes '07', '12'
    // stays, and null becomes '00'. "Order by 1" sorts on the Player expression, so moving that
    // column changes the order of the rows.
    sql += QStringLiteral(
        "g.PlayNo,g.Started,g.Payment,case when g.PlayNo is Null then '00' when CHAR_LENGTH(g.PlayNo)=1 and g.PlayNo "
        "in ('0','1','2','3','4','5','6','7','8','9') then '0'||g.PlayNo else g.PlayNo end PlayerNo from Gameplayers "
        "g left outer Join Playraw p on g.PlayerID=p.Player_ID and p.RecStatus in (0,1) where g.TeamID=:TeamID and "
        "g.MatchID=:Matchid Order by 1 ASC");
    return sql;
}

// The outer join keeps a role whose code row is missing; its name and abbreviation are then null.
// A code without a translation shows its plain name.
QString PlayerRolesStatement(const QString &language)
{
    return QStringLiteral("Select g.*,Coalesce(c.Name_%1,c.Name) as Role_Name,Coalesce(c.Abbrev_%1,c.Abbrev) as "
                          "Role_Abbrev from GamePlayerRoles g Left outer Join Codes c on (g.UniqueID=c.UniqueID) "
                          "where MatchID=:MatchID")
        .arg(LanguageCode(language));
}

QString MatchGroundsStatement()
{
    return QStringLiteral("Select g.Ground_ID,g.VenueName,Coalesce(g.Car_Park_Spaces,0) LevelNo from grounds g "
                          "left outer join grounds g2 on g.ParentID=g2.Ground_ID where g.Recstatus=1 order by 2,3");
}

// The second select adds a blank choice with ID 0; rdb$database is Firebird's system table with
// one row, used here to produce exactly one. The casts give that row column types the union can
// combine, and ordering by name puts the blank first.
QString FinalsTypesStatement()
{
    return QStringLiteral("Select UniqueID, Coalesce(Name_EN, Name) as DisplayName from Codes where CodeType=-20 "
                          "union Select Cast(0 as Integer), Cast('' as Varchar(50)) from rdb$database order by 2");
}

QString GameFixturesStatement() { return QStringLiteral("Select * from fixtures f where f.CompStyle=3"); }

QString CompMatchFixtureStatement()
{
    return QStringLiteral("Select comp_ID,MatchFixtureID,MatchDuration from Comp c where c.Comp_ID=:CompID");
}

QString MatchScoresStatement() { return QStringLiteral("Select * from MatchScores where MatchID=:MatchID order by Gameno"); }

QString TeamStatBowlsStatement()
{
    return QStringLiteral("Select * from TeamStatBowls where Match_ID=:MatchID and Team_ID=:TeamID");
}

// There is no condition on UniqueID, so every role the player holds for this side in the match
// goes, not a single one. The values are bound in the order of the text: player, match, team.
void DeletePlayerRole(db::Transaction &tr, int matchId, int teamId, int playerId)
{
    db::Query q(tr, QStringLiteral("Delete from GamePlayerRoles where PlayerID=? and MatchID=? and TeamID=?"));
    q.setParams({playerId, matchId, teamId});
    q.execute();
}

// The select yields one row from rdb$database, or none when the totals row already exists, so
// repeated calls add nothing. The two IDs are bound twice: first as the values to insert, then for
// the existence test.
void EnsureMatchTotalsRow(db::Transaction &tr, int matchId, int teamId)
{
    db::Query q(tr, QStringLiteral("Insert into TeamStat (MatchID,TeamID,PeriodNo) Select ?,?,0 from "
                                   "rdb$database where not exists (Select 1 from TeamStat where "
                                   "MatchID=? and TeamID=? and PeriodNo=0)"));
    q.setParams({matchId, teamId, matchId, teamId});
    q.execute();
}

// CreateGamesFromTemplate only appends, so replacing a match's games means calling this first in
// the same transaction.
void DeleteMatchGames(db::Transaction &tr, int matchId)
{
    db::Query q(tr, QStringLiteral("Delete from MatchScores where MatchID=?"));
    q.setParams({matchId});
    q.execute();
}

// PlayerID -1 marks an action of the team itself, which shows the team's name as Player. Both
// joins are outer and the Team_ID>0 test is part of the join, so actions without a team or a known
// player stay in the log.
QString GameLogStatement()
{
    return QStringLiteral(
        "Select Case g.PlayerID when -1 then t.Name else Coalesce(p.First_name||' '||p.Surname,p.Surname) end as "
        "Player,Coalesce(t.Name,'') as TeamName,g.* from GameActions g left outer join teams t on g.TeamID=t.Team_ID "
        "and t.Team_ID>0 left outer join Playraw p on g.PlayerID=p.Player_ID where g.MatchID=:MID order by "
        "g.ActionNo");
}

int GameActionCount(db::Connection &conn, int matchId)
{
    return db::scalarInt(conn, QStringLiteral("Select count(*) from GameActions where MatchID=?"), {matchId});
}

// For an unknown match the defaults come back, and their competitorType 1 looks just like a team
// competition. Test found before using the other two fields.
TMatchKind ReadMatchKind(db::Connection &conn, int matchId)
{
    return db::readOnly(conn, [&](db::Transaction &tr) {
        db::Query q(tr, QStringLiteral("Select c.Sport_ID, c.CompetitorType from Matches m join Comp c on "
                                       "c.Comp_ID=m.Comp_ID where m.Match_ID=?"));
        q.setParams({matchId});
        q.open();
        TMatchKind kind;
        if (q.eof())
            return kind;
        kind.found = true;
        kind.sport = q.asInt(0);
        kind.competitorType = q.asInt(1);
        return kind;
    });
}

// An empty optional means success, the reverse of a bool result. Only DbError is turned into a
// message; other exceptions pass through to the caller.
std::optional<QString> WriteGames(db::Transaction & /*the games' own, the caller's*/, db::DataSet &games)
{
    try {
        games.applyUpdates();
    } catch (const db::DbError &e) {
        return e.message();
    }
    return std::nullopt;
}

TSingleGameSave SaveSingleGameResult(db::Transaction &tr, int matchId,
                                     const std::function<void(db::Transaction &)> &writeLineups,
                                     const std::function<void(db::Transaction &)> &writeMatch)
{
    // Names the step in progress for the error text. A failure in the line-ups or the player
    // statistics reports "updating game player data"; one in the match row, the knockout sides or
    // the places reports "updating game data".
    QString where = QStringLiteral("updating game player data");
    try {
        writeLineups(tr);
        // Runs after writeLineups so that the line-up rows it updates are already in the
        // transaction.
        fixtures::UpdateGamePlayerStatsFromGameScores(tr, matchId);
        where = QStringLiteral("updating game data");
        writeMatch(tr);
        // The follow-up steps come after writeMatch and share its transaction, so they work with
        // the result just written and are undone together with it.
        fixtures::AdvanceKnockoutTeams(tr, matchId);
        fixtures::SetTournamentFinishPositions(tr, matchId);
    } catch (const db::DbError &e) {
        return {false, ErrorMessageText(e.message(), where)};
    }
    return {true, {}};
}

// The blank is added even when one of the two names is empty, so the result can start or end with
// it.
QString MemberFullName(db::Transaction &tr, int playerId)
{
    db::Query q(tr, QStringLiteral("Select First_name, Surname from Playraw where Player_ID=?"));
    q.setParams({playerId});
    q.open();
    return q.eof() ? QString() : q.asString(0) + QLatin1Char(' ') + q.asString(1);
}

// The language goes into the column name exactly as given, so pass the bare code: "FR" reads
// c.Name_FR. RoleType is null for a code type other than -1 and -30.
QString GamePlayerRolesSelect(const QString &language)
{
    return QStringLiteral("Select g.*,c.Codetype,Coalesce(c.Name_%1,c.Name) as GameRole,Case c.CodeType "
                          "when -1 then 'Player Position' when -30 then 'Player Role' end RoleType from "
                          "GAMEPLAYERROLES g left outer join codes c on c.UniqueID=g.UniqueID where "
                          "PLAYERID=:PLAYERID AND MATCHID=:MATCHID AND TEAMID=:TEAMID")
        .arg(language);
}

// With "EN" and -30 the text reads Coalesce(c.Name_EN,c.Name) and c.Codetype=-30. Only codes with
// Recstatus 1 are offered.
QString GameRoleCodesSelect(const QString &language, int codeType)
{
    return QStringLiteral("Select UniqueID,Coalesce(c.Name_%1,c.Name) as DisplayName from Codes c "
                          "where c.Codetype=%2 and c.Recstatus=1 and SportID=:SportID")
        .arg(language)
        .arg(codeType);
}

// Both forms return PlayerID, PlayNo, Team_Name and Name, so one list can show either. In singles
// :TeamID carries a member's ID and the text has no :MatchID, so bind that parameter only for
// teams.
QString GameSidePlayersSelect(bool singles)
{
    if (singles)
        return QStringLiteral("Select g.Player_ID as PlayerID,Cast('1' as Varchar(3)) Playno,'' as "
                              "Team_Name,First_Name||' '||Surname as Name from Playraw g where "
                              "g.Player_ID=:TeamID");
    // The "No Player" row has ID -1, the value that marks an empty slot in MatchScores. PlayNo is
    // text, so the order is by character and '10' comes before '2'.
    return QStringLiteral(
        "Select g.PlayerID,g.PlayNo,t.Name as Team_Name,Cast(p.Surname || ',' || p.First_Name || ' (' "
        "||g.PlayNo || ')' as Varchar(50)) Name from GamePlayers g join Playraw p on g.PlayerID=p.Player_ID "
        "join Teams t on g.TeamID=t.Team_ID where g.MatchID=:MatchID and g.TeamID=:TeamID Union Select "
        "Cast('-1' as Integer) PlayerID,Cast('-1' as Varchar(3)) PlayNo,t.Name as Team_Name,Cast('No Player' "
        "as Varchar(50)) Name from Teams t Where t.Team_ID=:TeamID order by 2");
}

QString MatchGameSelect()
{
    return QStringLiteral("Select * from Matchscores m where m.MatchID=:MatchID and m.GameNo=:GameNo");
}

} // namespace pennant::results
