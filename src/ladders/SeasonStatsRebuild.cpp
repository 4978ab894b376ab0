// Players' season statistics (SEASONSTATS) and their competition career rows
// ('C' rows of CAREERSTATS), rebuilt from the game lines as each
// competition's active statistics say.
#include "ladders/StatSnippets.h"
#include "ladders/StatsModule.h"

#include "core/ErrorBox.h"
#include "core/SqlHelpers.h"
#include "core/RowFailures.h"

#include <platform/db/DbError.h>
#include <platform/db/Query.h>
#include <platform/db/Savepoint.h>
#include <platform/db/Statements.h>
#include <platform/db/Run.h>
#include <platform/db/StatementCache.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QHash>
#include <QPair>
#include <QSet>

#include <iterator>
#include <memory>
#include <vector>

namespace pennant {

using statsnippets::KindOfStatColumn;
using statsnippets::ReplaceNoCase;
using statsnippets::Snippet;

namespace {

constexpr int Cricket = 7;
constexpr int FinalsGroup = 1001;

QString num(int v) { return QString::number(v); }

struct MemberRow
{
    int player = -1, team = -1, comp = -1, finalsQuals = 0;
    QString name, abbrev, compName;
};

// The member and his competition, as the progress and a failure name them:
// the competition by its abbreviation, else by its name.
QString memberInComp(const MemberRow &row)
{
    QString comp = row.abbrev.trimmed();
    if (comp.isEmpty())
        comp = row.compName.trimmed();
    if (comp.isEmpty())
        comp = QStringLiteral("competition %1").arg(row.comp);
    return row.name + QStringLiteral(" (") + comp + QLatin1Char(')');
}

// The member's game lines in one team and competition, as the rebuild uses them.
struct GameLines
{
    int lines = 0, games = 0, finalsGames = 0;
    QVariant seasonId, gradeId, lastPlayed, clubId;
    int teamLevel = 0, compLevel = 0;
    QString compName, teamName, seasonName, gradeName, leagueName;
};

// The statements of one competition, prepared when its first row is written.
struct CompStatements
{
    int comp = -1;
    QString seasonSql, careerSql, calcSql, careerCalcSql;
    QList<int> statIds, calcIds;
    std::vector<std::unique_ptr<Snippet>> snippets, formulas;
    std::unique_ptr<statsnippets::SnippetBatch> batch;  // the snippets read together
    std::unique_ptr<db::Query> seasonInsert, careerInsert, calcUpdate, careerCalcUpdate;
    // Where each row's values go, looked up once: the season insert's head
    // (SeasonHead's order), each statistic's column in the inserts and the
    // calculated statistics' in the updates, and the updates' keys
    // (CalcKeys' order).
    QList<QList<int>> seasonHead, seasonStat, careerStat, calcStat, careerCalcStat, calcKeys, careerCalcKeys;
};

const QStringList SeasonHead{"PlayerID",       "TeamID",    "CompID",   "NeedsRebuild",
                             "SeasonID",       "GradeID",   "GamesPlayed", "TeamGames",
                             "LastPlayedDate", "TeamLevel", "CompLevel", "FinalsGamesPlayed"};
const QStringList CalcKeys{"PlayerID", "TeamID", "CompID", "LevelNo", "SportID"};

QString hms(qint64 ms)
{
    const qint64 s = ms / 1000;
    return QStringLiteral("%1:%2:%3")
        .arg(s / 3600, 2, 10, QLatin1Char('0'))
        .arg((s / 60) % 60, 2, 10, QLatin1Char('0'))
        .arg(s % 60, 2, 10, QLatin1Char('0'));
}

// The member's game lines in one team and competition with the rows and
// columns of LINEUPTEMPPROC, as a derived table. What is the same on every
// line (the member's name; the team's club, name and level; the
// competition's season, grade, names and level) is read once, as the one row
// of "k" that the lines are joined to: the outer join makes the engine read
// it first and then walk only the member's lines (his index) and their
// matches, instead of joining those tables again for every line. A member,
// team or competition that does not exist gives no row of "k" and so no
// lines; "g.MATCHID is not null" drops the outer join's empty row.
QString gameLinesSource()
{
    QStringList stats;
    for (int i = 1; i <= 50; ++i)
        stats << QStringLiteral("g.STAT%1").arg(i);
    return "(SELECT g.MATCHID, g.PLAYERID, g.TEAMID, k.CLUB_ID, " + stats.join(", ") +
           ", g.PLAYNO, g.PLAYPOS, k.PLAYERNAME, g.STARTED, k.SEASON_ID, m.COMP_ID, m.MATCH_DATE, m.ROUNDNO,"
           " m.GROUPNO, k.GRADE, k.COMPNAME, k.TEAMNAME, k.SEASONNAME, k.GRADENAME, k.TEAMLEVEL, k.COMPLEVEL,"
           " k.LEAGUENAME"
           " FROM (SELECT t.CLUB_ID, p.FIRST_NAME || ' ' || p.SURNAME AS PLAYERNAME, c.SEASON_ID, c.GRADE,"
           " c.NAME AS COMPNAME, t.NAME AS TEAMNAME, s.SEASONNAME, g2.NAME AS GRADENAME, t.TEAMLEVEL,"
           " c2.UNIQUEID AS COMPLEVEL, l.NAME AS LEAGUENAME"
           " FROM PLAYRAW p JOIN TEAMS t ON t.TEAM_ID = :LT_TEAM JOIN COMP c ON c.COMP_ID = :LT_COMP"
           " LEFT JOIN LEAGUE l ON l.ID = c.LEAGUE_ID LEFT JOIN SEASONS s ON s.SEASON_ID = c.SEASON_ID_NEW"
           " LEFT JOIN GRADES g2 ON g2.GRADE_ID = c.GRADE AND g2.RECSTATUS IN (0, 1)"
           " LEFT JOIN CODES c2 ON c2.UNIQUEID = c.COMPLEVEL AND c2.CODETYPE = -21"
           " WHERE p.PLAYER_ID = :LT_PLAYER) k"
           " LEFT JOIN (GAMEPLAYERS g JOIN MATCHES m ON m.MATCH_ID = g.MATCHID + 0 AND m.COMP_ID + 0 = :LT_COMP"
           " AND m.PLAYED = 'T' AND m.RECSTATUS = 1 AND m.INCLUDE_PLAYER_STATS = 'T')"
           " ON g.PLAYERID = :LT_PLAYER AND g.TEAMID = :LT_TEAM AND COALESCE(g.BENCH, 'F') = 'F'"
           " WHERE g.MATCHID IS NOT NULL)";
}

// The source a snippet reads instead of "lineuptemp".
QString snippetSource(int sport)
{
    return sport == Cricket ? QStringLiteral("LINEUPTEMPPROCCRICKET(:LT_PLAYER,:LT_TEAM,:LT_COMP)") : gameLinesSource();
}

// Per sport: the averages that have no divisor are cleared, each clause a
// statement of its own ("Set ... where (...)"). In cricket STAT25 holds the
// highest score, which a batsman out for nought has ("0"): it is cleared only
// where no innings gave one, the averages where no run was scored.
QStringList averagesClearing(int sport)
{
    switch (sport) {
    case 1: return {"Set Stat25=null,Stat26=Null,Stat29=Null where (Coalesce(Stat4,0)=0 or Coalesce(GamesPlayed,0)=0)"};
    case 2:
    case 4: return {"Set Stat25=null,Stat26=Null,Stat29=Null where (Coalesce(Stat14,0)=0 or Coalesce(GamesPlayed,0)=0)"};
    case 5: return {"Set Stat25=null,Stat26=Null,Stat29=Null where (Coalesce(Stat7,0)=0 or Coalesce(GamesPlayed,0)=0)"};
    case 7:
        return {"Set Stat26=Null,Stat27=Null,Stat29=Null where (Coalesce(Stat3,0)=0 or Coalesce(GamesPlayed,0)=0)",
                "Set Stat25=Null where (Trim(Coalesce(Stat25,''))='' or Coalesce(GamesPlayed,0)=0)"};
    case 8:
    case 9: return {"Set Stat25=null,Stat26=Null,Stat29=Null where (Coalesce(Stat6,0)=0 or Coalesce(GamesPlayed,0)=0)"};
    case 20:
        return {"Set Stat25=null,Stat26=Null,Stat29=Null where (Stat5 is null or Stat5=0 or GamesPlayed=0 or "
                "GamesPlayed is null)"};
    default: return {};
    }
}

// The member rows of a sport (member, team and competition, with ids as numbers). Sides,
// with a competition: only the members with a game line (in cricket an
// innings) for those teams there.
QString memberRowsSQL(int sport, int compId, int matchId, int playerId, bool rebuildAll, const QString &sides = {})
{
    QStringList l;
    if (sport == Cricket) {
        l << "Select Distinct g.player_id as PlayerID,g.team_id as TeamID,p.Surname||', '||p.First_Name as "
             "PlayerName,c.Comp_ID,c.Abbreviation,c.Finals_Quals,c.Name as CompName"
          << "from playerinnings g"
          << "join matches m on m.match_ID=g.Match_ID and m.Recstatus=1"
          << "join teams t on t.team_id=g.team_id"
          << "join playraw p on g.player_id=p.Player_ID"
          << "join comp c  on m.Comp_ID=c.Comp_id"
          << "where c.Sport_ID=7";
        if (compId != -1)
            l << "and m.Comp_ID=" + num(compId);
        else if (matchId != -1)
            l << "and g.Match_ID=" + num(matchId);
        if (compId != -1 && !sides.isEmpty())
            l << "and g.Team_ID in (" + sides + ")";
        else if (playerId != -1)
            l << "and g.Player_ID=" + num(playerId);
        return l.join('\n');
    }
    // The distinct member, team and competition ids first, then their
    // names: the names depend on the ids alone, and the sort stays narrow.
    l << "Select x.PlayerID,x.TeamID,p.Surname||', '||p.First_Name as PlayerName,x.Comp_ID,c.Abbreviation,"
         "c.Finals_Quals,c.Name as CompName"
      << "from (Select Distinct g.PlayerID,g.TeamID,m.Comp_ID"
      << "from GamePlayers g"
      << "Join Matches m on m.Match_ID=g.MatchID and m.Recstatus=1"
      << "Join Comp c on (m.Comp_ID=c.Comp_ID) and (c.Sport_ID=" + num(sport) + ")";
    if (compId != -1)
        l << "where m.Comp_ID=" + num(compId) + (sides.isEmpty() ? QString() : " and g.TeamID in (" + sides + ")");
    else if (matchId != -1)
        l << "where g.MatchID=" + num(matchId);
    else if (playerId != -1)
        l << "where g.PlayerID=" + num(playerId);
    if (!rebuildAll && playerId == -1) {
        if (!l.last().contains("WHERE", Qt::CaseInsensitive))
            l << "where g.PlayerID in (Select PlayerID from SeasonStats s where s.NeedsRebuild='T')";
        else
            l << "and g.PlayerID in (Select PlayerID from SeasonStats s where s.TeamID=g.TeamID and "
                 "s.CompID=c.Comp_ID and s.NeedsRebuild='T')";
    }
    l << ") x"
      << "join Playraw p on p.Player_ID=x.PlayerID"
      << "join Teams t on t.Team_ID=x.TeamID"
      << "join Comp c on c.Comp_ID=x.Comp_ID";
    if (playerId != -1) {
        l << "Union Select p.Player_ID as PlayerID,Cast('-1' as Integer) TeamID,p.Surname||', '||p.First_Name as "
             "PlayerName,Cast('-1' as Integer) Comp_ID,Cast('None' as Varchar(10)) Abbreviation,Cast('0' as "
             "SmallInt) Finals_Quals,Cast(Null as Varchar(60)) CompName"
          << "from Playraw p"
          << "where p.Player_ID=" + num(playerId)
          << "and Not Exists (Select g.PlayerID From GamePlayers g where g.PlayerID=p.Player_ID)";
    }
    return l.join('\n');
}

// A season or career row is kept while the member has a game line (or, in
// cricket, an innings) of the team in a current match of the competition.
// The member rows of the match's two sides in its competition, as the
// competition's own rebuild lists them.
QString sidesRowsSQL(int sport, int compId, int team1, int team2)
{
    return memberRowsSQL(sport, compId, -1, -1, true, num(team1) + "," + num(team2));
}

const char *const KeepSeasonRow =
    "Delete from SeasonStats s where not Exists(Select g.PlayerID from GamePlayers g join Matches m on "
    "g.MatchID=m.Match_ID and m.Recstatus=1 where s.PlayerID=g.PlayerID and m.Comp_ID=s.CompID and "
    "s.TeamID=g.TeamID) and not Exists(Select i.Player_ID from PlayerInnings i join Matches m on "
    "i.Match_ID=m.Match_ID and m.Recstatus=1 where s.PlayerID=i.Player_ID and m.Comp_ID=s.CompID and "
    "s.TeamID=i.Team_ID)";
// A member's competition career rows ('C') without any game line (or
// innings) of his for that team in that competition, of the competitions
// Which names (a row is kept per member, team and competition, as the
// season row is).
QString staleCareerCompRows(const QString &which)
{
    return "CareerStats c where " + which +
           " and c.Status='C' and not Exists(Select g.PlayerID from GamePlayers g join Matches m on "
           "g.MatchID=m.Match_ID where c.PlayerID=g.PlayerID and m.Comp_ID=c.CompID and g.TeamID=c.TeamID) and not "
           "Exists(Select i.Player_ID from PlayerInnings i join Matches m on i.Match_ID=m.Match_ID where "
           "c.PlayerID=i.Player_ID and m.Comp_ID=c.CompID and i.Team_ID=c.TeamID)";
}
// Those of one competition (:CID).
const QString KeepCareerCompRows = "Delete from " + staleCareerCompRows(QStringLiteral("c.CompID=:CID"));
// Those of every competition of a sport whose matches are still in the
// database (a competition whose matches are gone keeps its career rows: they
// are the only record of it).
QString sportCompsWithMatches(int sport)
{
    return "c.CompID in (Select k.Comp_ID from Comp k where k.Sport_ID=" + num(sport) +
           " and Exists(Select 1 from Matches m where m.Comp_ID=k.Comp_ID and m.Recstatus=1))";
}

} // namespace

// What one run of the players' statistics rebuild covers: the arguments of
// RebuildPlayerStats, or one match's two sides in its competition.
struct TPlayerStatsScope
{
    int sportId = -1, compId = -1, playerId = -1, matchId = -1;
    bool rebuildAll = false;
    // Set for RebuildPlayerStatsOfMatch: the match's competition, its sport
    // and its sides; the rows are those of the sides, the clean-ups those of
    // the competition, and the aggregate career rows follow the member rows.
    bool oneMatch = false;
    int matchSport = -1, team1 = 0, team2 = 0;
    QString sportName;
};

QString GameLinesSQL(int playerId, int teamId, int compId)
{
    return "(SELECT g.MatchID,g.PlayerID,g.TeamID,t.Club_ID,Stat1,Stat2,stat3,stat4,stat5,stat6,stat7,stat8,stat9,"
           "stat10,stat11,stat12,stat13,stat14,stat15,stat16,stat17,stat18,stat19,stat20,stat21,stat22,stat23,stat24,"
           "stat25,stat26,stat27,stat28,stat29,stat30,stat31,stat32,stat33,stat34,stat35,stat36,PlayNo,PlayPos,"
           "p.First_Name||' '||p.Surname as PlayerName,G.Started,c.Season_ID,m.Comp_ID,m.Match_Date,m.RoundNo,"
           "m.GroupNo,c.Grade,c.Name as CompName,t.Name as TeamName,s.SeasonName,g2.Name as GradeName,t.TeamLevel "
           "as TeamLevel,c2.Uniqueid as CompLevel,l.Name as LeagueName from GamePlayers g join playraw p on "
           "p.Player_ID=g.PlayerID join Matches m on g.MatchID=m.match_ID join Teams t on g.teamid=t.Team_ID  join "
           "Comp c on c.Comp_ID=m.Comp_ID left outer join League l on c.League_ID=l.ID left outer join Seasons s on "
           "c.Season_ID_New=s.Season_ID left outer join grades g2 on c.Grade=g2.Grade_ID and g2.Recstatus in (0,1) "
           "left outer join Codes c2 on c.CompLevel=c2.UniqueID and c2.CodeType=-21 where g.PlayerID= " +
           num(playerId) + " and g.TeamID=" + num(teamId) + " and m.Comp_ID=" + num(compId) +
           " and g.Bench='F' and m.Played='T' and m.Recstatus=1 and m.Include_Player_Stats='T') ltemp";
}

void TStatsModule::BuildStatInsertSQL(db::Run &run, const QString &valuesHead, int sportId, int compId,
                                      QStringList &snippets, const QString &kind, QString &sql, QList<int> *statIds)
{
    const bool team = kind == StatInsertKind::TeamSeason;
    QString cols;
    if (kind == StatInsertKind::Season)
        cols = "Insert into Seasonstats (PlayerID,TeamID,CompID,NeedsRebuild,SeasonID,GradeID,GamesPlayed,TeamGames,"
               "LastPlayedDate,TeamLevel,CompLevel,FinalsGamesPlayed";
    else if (kind == StatInsertKind::Career)
        cols = "Insert into Careerstats (PlayerID,TeamID,CompID,SportID,LevelNo,Status,CompName,TeamName,SeasonID,"
               "SeasonName,GradeID,GradeName,GamesPlayed,TeamGames,LastPlayedDate,FinalsGamesPlayed,LastUpdateDate,"
               "LeagueName,Club_ID";
    else
        cols = "Insert into TeamSeasonstats (TeamID,CompID,GamesPlayed,LastPlayedDate,FinalsGamesPlayed";
    QString values = valuesHead;
    snippets.clear();
    if (statIds)
        statIds->clear();
    const QString select = QStringLiteral("select a.*,s.SeasonStatSQL,s.CareerStatSQL,s.statID from activestats a\n"
                                          "join statcodes s on (a.UniqueID=s.UniqueID) and (s.SportID=:SportID)\n") +
                           (team ? "where a.codetype=-8" : "where a.codetype=-7") +
                           "\nand a.CompID=:CompID\nand Coalesce(s.Calculated,'F')='F'  order by a.CodeID";
    db::Query &q = run(select);
    q.setParam("SportID", sportId);
    q.setParam("CompID", compId);
    for (q.open(); !q.eof(); q.next()) {
        const int id = q.asInt("STATID");
        snippets << q.asString("SEASONSTATSQL");
        if (statIds)
            statIds->push_back(id);
        cols += ",STAT" + num(id);
        values += ",:STAT" + num(id);
    }
    sql = cols + ") " + values + ")";
}

void TStatsModule::BuildCalcStatUpdateSQL(db::Run &run, int compId, QStringList &formulas, const QString &kind,
                                          QString &sql, QList<int> *statIds)
{
    formulas.clear();
    if (statIds)
        statIds->clear();
    const QString select = QStringLiteral("Select a.*,s.StatID,s.SeasonStatSQL from activestats a\n"
                                          "join Statcodes s on s.UniqueID=a.UniqueID and s.Calculated='T' and "
                                          "s.CodeType=-7\n"
                                          "join Comp c on s.SportID=c.Sport_ID and a.CompID=c.Comp_ID and "
                                          "a.CompID=:CompID\n"
                                          "order by a.CodeID");
    db::Query &q = run(select);
    q.setParam(0, compId);
    QStringList sets;
    for (q.open(); !q.eof(); q.next()) {
        const int id = q.asInt("STATID");
        formulas << q.asString("SEASONSTATSQL");
        if (statIds)
            statIds->push_back(id);
        sets << "STAT" + num(id) + "=:STAT" + num(id);
    }
    if (sets.isEmpty()) {
        sql = QStringLiteral("None");
        return;
    }
    if (kind == StatInsertKind::Career)
        sql = "Update CareerStats Set " + sets.join(',') +
              " where PlayerID=:PlayerID and TeamID=:TeamID and CompID=:CompID and SportID=:SportID and "
              "LevelNo=:LevelNo and Status='C'";
    else
        sql = "Update SeasonStats Set " + sets.join(',') + " where PlayerID=:PlayerID and TeamID=:TeamID and CompID=:CompID";
}

TStatsSettings TStatsModule::ReadStatsSettings(db::Transaction &tr)
{
    TStatsSettings s;
    db::Query q(tr, "Select AllGamesForFinals,CountByes,Comp_Types,Default_Sport from IDCtrl");
    q.open();
    if (!q.eof()) {
        s.AllGamesForFinals = q.asString(0).trimmed();
        s.CountByes = VarIsTrue(q.asVariant(1));
        s.CareerLevel = q.asInt(2);
        s.DefaultSport = q.asInt(3);
    }
    return s;
}

bool TStatsModule::RebuildPlayerStats(const TPlayerStatsRebuild &options)
{
    TPlayerStatsScope scope;
    scope.sportId = options.sportId;
    scope.compId = options.compId;
    scope.playerId = options.playerId;
    scope.matchId = options.matchId;
    scope.rebuildAll = options.rebuildAll;
    return rebuildPlayerStats(scope, options);
}

bool TStatsModule::RebuildPlayerStatsOfMatch(int matchId, bool career, bool updateMemberDetails,
                                            WaitProgress *progress)
{
    TPlayerStatsScope scope;
    const bool found = db::readOnly(conn_, [&](db::Transaction &tr) {
        db::Query q(tr, "Select m.Comp_ID,c.Sport_ID,s.Alternate_Name,m.Team_1,m.Team_2 from Matches m join Comp c on "
                        "c.Comp_ID=m.Comp_ID join Sports s on s.ID=c.Sport_ID where m.Match_ID=:M");
        q.setParam(0, matchId);
        q.open();
        if (q.eof())
            return false;
        scope.compId = q.asInt(0);
        scope.matchSport = q.asInt(1);
        scope.sportName = q.asString(2);
        scope.team1 = q.asInt(3);
        scope.team2 = q.asInt(4);
        return true;
    });
    if (!found)
        return false;
    scope.matchId = matchId;
    scope.oneMatch = true;
    // Every row of the sides: the match moves on the team games of those who
    // did not play in it as well.
    scope.rebuildAll = true;
    return rebuildPlayerStats(scope, {.showProgress = progress != nullptr,
                                      .career = career,
                                      .updateMemberDetails = updateMemberDetails,
                                      .progress = progress});
}

bool TStatsModule::rebuildPlayerStats(const TPlayerStatsScope &scope, const TPlayerStatsRebuild &how)
{
    const int sportId = scope.sportId, compId = scope.compId, playerId = scope.playerId, matchId = scope.matchId;
    const bool rebuildAll = scope.rebuildAll;
    const bool showProgress = how.showProgress, allowCancel = how.allowCancel, career = how.career,
               updateMemberDetails = how.updateMemberDetails, webProgress = how.webProgress;
    WaitProgress *const progress = how.progress;
    TStatsWebProgress *const web = how.web;
    NullWaitProgress silent;
    WaitProgress &wait = (showProgress && !webProgress && progress) ? *progress : silent;
    TStatsWebProgress *webSink = (showProgress && webProgress) ? web : nullptr;
    const bool withWait = showProgress && !webProgress && progress;
    if (withWait && allowCancel)
        wait.setCancellable(CancelQuestions::StatsRebuild);
    auto cancelled = [&] { return progress && progress->cancelled(); };

    // Reads run in a read-only transaction; each member row writes in one
    // action of its own.
    // Hand-built: the run's reads stay open beside the writing transaction while it commits row by row.
    db::Transaction rtr(conn_, db::TransactionOptions::readOnlyCommitted());
    db::Transaction wtr(conn_);
    // The finals counts and registration updates of every member row.
    db::StatementCache finalsStatements;
    db::Run finals{wtr, finalsStatements};
    // The reads of the competitions' statistics codes, prepared once for the
    // run (the season and the career statements read the same codes).
    db::StatementCache codeStatements;
    db::Run codeReads{rtr, codeStatements};
    // A member row is written under a savepoint: a failure undoes that row
    // alone. The rows are committed with their competition, or each at once
    // when the career and member-details steps that follow it must see it.
    // One match's rebuild brings the aggregate career rows of its members up
    // to date once, after their rows, and their career details after those.
    const bool careerAfterRows = career && scope.oneMatch;
    const bool detailsAfterRows = updateMemberDetails && scope.oneMatch;
    const bool commitEachRow = (career && !careerAfterRows) || (updateMemberDetails && !detailsAfterRows);
    db::Savepoint memberRow(wtr, QStringLiteral("MEMBER_ROW"));
    bool rowOpen = false;  // memberRow is set for the row being written
    auto commitRows = [&] {
        if (wtr.isActive())
            wtr.commit();
    };
    // What failed (a member row, his career rows or details, a clean-up) is
    // noted and the run goes on; the failures are raised together at its end.
    RowFailures failures(QStringLiteral("updating stats"));
    // The member's aggregate career rows and his career details: a failure
    // is noted, by the member's name for the details.
    auto recalculateCareer = [&](int sport, int member) {
        try {
            RecalculateAggregateCareerStats(sport, member, false, false, false);
            RecalculateAggregateCareerStats(sport, member, true, false, false);
        } catch (const NamedFailure &e) {
            failures.addRows(e);
        }
    };
    QHash<int, QString> memberNames;  // of the rows read, for the failures of the steps that follow them
    auto updateDetails = [&](int member) {
        try {
            UpdateMemberCareerDetails(member);
        } catch (const NamedFailure &e) {
            failures.add(memberNames.value(member, QStringLiteral("member %1").arg(member)), e);
        }
    };
    // A clean-up statement runs in the transaction of the rows and is
    // committed with what comes before it; one that fails (the engine
    // undoes a failed statement whole) is noted and the run goes on.
    QString cleaning;  // the sport whose rows are cleaned up
    auto cleanUp = [&](const QString &sql, const QVariantList &params = {}) {
        try {
            wtr.ensureStarted();
            db::Query q(wtr, sql);
            q.setParams(params);
            q.execute();
        } catch (const db::DbError &e) {
            failures.add(QStringLiteral("the clean-up of ") + cleaning, e);
        }
    };

    TStatsSettings settings;
    struct Sport
    {
        int id;
        QString name;
    };
    QList<Sport> sports;
    {
        settings = ReadStatsSettings(rtr);
        QString sql;
        if (scope.oneMatch) {
            sports.push_back({scope.matchSport, scope.sportName});
        } else if (playerId == -1) {
            sql = "Select distinct c.Sport_ID,s.Alternate_Name from comp c join Sports s on c.Sport_ID=s.ID";
            if (sportId != -1)
                sql += "\nwhere c.Sport_ID=" + num(sportId);
            sql += "\norder by 1";
        } else {
            const QString m = num(playerId);
            sql = "Select Distinct c.Sport_ID,s.Alternate_Name from Comp c\nJoin Sports s on c.Sport_ID=s.ID\n"
                  "join Matches m on m.Comp_ID=c.Comp_ID\njoin GamePlayers g on g.MatchID=m.Match_ID \n"
                  "where m.Include_Player_Stats='T' and  m.Recstatus=1 and g.PlayerID=" + m +
                  "\nunion Select i.Default_Sport,s.Alternate_Name from IDCtrl i\njoin Sports s on i.Default_Sport=s.ID\n"
                  "and i.Default_Sport not in\n(Select Distinct c.Sport_ID from Comp c\n"
                  "join Matches m on m.Comp_ID=c.Comp_ID\njoin GamePlayers g on g.MatchID=m.Match_ID\n"
                  "where m.Recstatus=1 and m.Include_Player_Stats='T' and g.PlayerID=" + m +
                  ")\norder by 1";
        }
        if (!sql.isEmpty()) {
            db::Query q(rtr, sql);
            for (q.open(); !q.eof(); q.next())
                sports.push_back({q.asInt(0), q.asString(1)});
        }
    }
    if (withWait) {
        const QString first = matchId != -1 ? QStringLiteral("Players")
                                            : (sports.isEmpty() ? QString() : sports.first().name);
        wait.setLine(0, QStringLiteral("Rebuilding Stats for %1 ..... Please wait").arg(first));
    }

    int currentMember = playerId;
    for (const Sport &sport : sports) {
        wait.processEvents();
        if (webSink)
            webSink->AddStatusLine(QStringLiteral("Rebuilding Player Statistics..."));
        if (withWait) {
            wait.setLine(0, QStringLiteral("Rebuilding Stats for %1 ..... Please wait").arg(sport.name));
            wait.setLine(1, QStringLiteral("Building player list....."));
        }
        QList<MemberRow> rows;
        {
            const QString sql = scope.oneMatch ? sidesRowsSQL(sport.id, compId, scope.team1, scope.team2)
                                               : memberRowsSQL(sport.id, compId, matchId, playerId, rebuildAll);
            db::Query q(rtr, sql + "\norder by 4 ASC ,3 ASC");
            for (q.open(); !q.eof(); q.next()) {
                rows.push_back({q.asInt(0), q.asInt(1), q.asInt(3), q.isNull(5) ? 0 : q.asInt(5), q.asString(2),
                                q.asString(4), q.asString(6)});
                memberNames.insert(rows.last().player, rows.last().name);
            }
        }
        cleaning = sport.name;
        const int total = rows.size();
        QElapsedTimer clock;
        clock.start();

        if (total == 0 && playerId != -1 && !cancelled()) {
            // No rows of this sport: only this sport's season rows and
            // registrations of the member are reset.
            try {
                // Hand-built: on the run's writing transaction, which the run commits again as it goes on.
                db::TransactionGuard guard(wtr);
                db::Query del(wtr, "Delete from SeasonStats Where PlayerID=:PID and CompID in (Select Comp_ID from "
                                   "Comp where Sport_ID=:SID)");
                del.setParam("PID", playerId);
                del.setParam("SID", sport.id);
                del.execute();
                ResetFinalsQualification(wtr, playerId, sport.id);
                guard.commit();
            } catch (const db::DbError &e) {
                failures.add(QStringLiteral("the %1 rows of member %2").arg(sport.name).arg(playerId), e);
            }
            if (career)
                recalculateCareer(sport.id, playerId);
            if (updateMemberDetails)
                updateDetails(playerId);
        }

        // Statements of the sport, prepared once.
        // Cricket walks its innings; elsewhere what the rebuild needs of the
        // lines is one row: their count, the finals lines, the latest date and
        // what is the same on every line. The competition's plain snippets
        // are read in the same pass over the lines (SnippetBatch), this
        // statement serving when they cannot be.
        const QStringList lineSummary{"Count(*) as LINES",
                                      "Count(Case when GROUPNO=" + num(FinalsGroup) + " then 1 end) as FINALSLINES",
                                      "Max(MATCH_DATE) as MATCH_DATE",
                                      "Max(SEASON_ID) as SEASON_ID",
                                      "Max(GRADE) as GRADE",
                                      "Max(TEAMLEVEL) as TEAMLEVEL",
                                      "Max(COMPLEVEL) as COMPLEVEL",
                                      "Max(COMPNAME) as COMPNAME",
                                      "Max(TEAMNAME) as TEAMNAME",
                                      "Max(SEASONNAME) as SEASONNAME",
                                      "Max(GRADENAME) as GRADENAME",
                                      "Max(LEAGUENAME) as LEAGUENAME",
                                      "Max(CLUB_ID) as CLUB_ID"};
        db::Query lineup(rtr, sport.id == Cricket
                                  ? "Select * from " + snippetSource(sport.id) + " order by Match_Date DESC"
                                  : "Select " + lineSummary.join(',') + " from " + snippetSource(sport.id));
        // A team's games in a competition, counted once per run.
        QHash<QPair<int, int>, int> teamGamesOf;
        db::Query needs(rtr, "Select NeedsRebuild from Seasonstats where PlayerID=:PlayerID\nand TeamID=:TeamID and "
                             "Compid=:CompID");
        db::Query teamGames(rtr, settings.CountByes
                                     ? QStringLiteral("Select Count(Match_ID) from Matches where Recstatus=1 and "
                                                      "Comp_ID=:CID and (Team_1=:TID or Team_2=:TID2) and Played=:PL "
                                                      "and Include_Player_Stats=:IS")
                                     : QStringLiteral("Select Count(Match_ID) from Matches where Recstatus=1 and "
                                                      "Comp_ID=:CID and ((Team_1=:TID and Team_2>0) or (Team_2=:TID2 "
                                                      "and Team_1>0)) and Played=:PL and Include_Player_Stats=:IS"));
        db::Query delSeason(wtr, "Delete from Seasonstats where PlayerID=:PID and TeamID=:TID and CompID=:CID");
        db::Query delCareer(wtr, "Delete from Careerstats where PlayerID=:PID and TeamID=:TID and CompID=:CID and "
                                 "Status='C' and SportID=:SID");
        CompStatements cs;
        const QString source = snippetSource(sport.id);
        auto prepareComp = [&](int comp) {
            cs = CompStatements();
            cs.comp = comp;
            QStringList snippets, formulas, careerFormulas;
            BuildStatInsertSQL(codeReads, StatValuesHead::Season, sport.id, comp, snippets, StatInsertKind::Season,
                               cs.seasonSql, &cs.statIds);
            if (career)
                BuildStatInsertSQL(codeReads, StatValuesHead::Career, sport.id, comp, snippets, StatInsertKind::Career,
                                   cs.careerSql);
            for (int i = 0; i < snippets.size(); ++i)
                cs.snippets.push_back(std::make_unique<Snippet>(rtr, ReplaceNoCase(snippets[i], "lineuptemp", source),
                                                                KindOfStatColumn(cs.statIds[i]), false));
            cs.batch = std::make_unique<statsnippets::SnippetBatch>(
                rtr, cs.snippets, snippets, QStringLiteral("lineuptemp"), source,
                sport.id == Cricket ? QStringList() : lineSummary);
            cs.seasonInsert = std::make_unique<db::Query>(wtr, cs.seasonSql);
            cs.seasonInsert->prepare();
            QStringList statNames;
            for (int id : std::as_const(cs.statIds))
                statNames << "STAT" + num(id);
            cs.seasonHead = statsnippets::ParamSlots(*cs.seasonInsert, SeasonHead);
            cs.seasonStat = statsnippets::ParamSlots(*cs.seasonInsert, statNames);
            if (career) {
                cs.careerInsert = std::make_unique<db::Query>(wtr, cs.careerSql);
                cs.careerInsert->prepare();
                cs.careerStat = statsnippets::ParamSlots(*cs.careerInsert, statNames);
            }
            BuildCalcStatUpdateSQL(codeReads, comp, formulas, StatInsertKind::Season, cs.calcSql, &cs.calcIds);
            if (career)
                BuildCalcStatUpdateSQL(codeReads, comp, careerFormulas, StatInsertKind::Career, cs.careerCalcSql);
            if (cs.calcSql != QLatin1String("None")) {
                for (int i = 0; i < formulas.size(); ++i)
                    cs.formulas.push_back(std::make_unique<Snippet>(
                        wtr, ReplaceNoCase(formulas[i], "lineuptemp", source), KindOfStatColumn(cs.calcIds[i]), true));
                cs.calcUpdate = std::make_unique<db::Query>(wtr, cs.calcSql);
                cs.calcUpdate->prepare();
                QStringList calcNames;
                for (int id : std::as_const(cs.calcIds))
                    calcNames << "STAT" + num(id);
                cs.calcStat = statsnippets::ParamSlots(*cs.calcUpdate, calcNames);
                cs.calcKeys = statsnippets::ParamSlots(*cs.calcUpdate, CalcKeys.mid(0, 3));
                if (career) {
                    cs.careerCalcUpdate = std::make_unique<db::Query>(wtr, cs.careerCalcSql);
                    cs.careerCalcUpdate->prepare();
                    cs.careerCalcStat = statsnippets::ParamSlots(*cs.careerCalcUpdate, calcNames);
                    cs.careerCalcKeys = statsnippets::ParamSlots(*cs.careerCalcUpdate, CalcKeys);
                }
            }
        };
        auto clearBasketballAverages = [&](int comp) {
            if (sport.id == 6 && comp > 0)
                cleanUp("Update SeasonStats\nSet Stat29=Null,Stat25=Null,Stat26=Null,Stat22=Null where (Stat22 "
                        "is null or Stat22=0 or GamesPlayed=0 or GamesPlayed is null) and CompID=" + num(comp));
        };

        int done = 0, previous = -9999, prepared = -1, lastComp = -1;
        QList<int> careerMembers;  // whose aggregate rows and details follow the member rows
        for (int r = 0; r < rows.size(); ++r) {
            wait.processEvents();
            if (cancelled())
                break;
            const MemberRow &row = rows[r];
            if (row.player != previous)
                ++done;
            if (webSink) {
                const int pct = total ? qRound(done * 100.0 / total) : 0;
                webSink->SetLastLineProgress(pct, QStringLiteral("  %1%  %2 of %3").arg(pct).arg(done).arg(total));
            }
            if (withWait)
                wait.setLine(1, QStringLiteral("Updating player %1   %2 of  %3")
                                    .arg(memberInComp(row))
                                    .arg(done)
                                    .arg(total));

            bool skip = false;
            if (!rebuildAll) {
                needs.close();
                needs.setParam("PlayerID", row.player);
                needs.setParam("TeamID", row.team);
                needs.setParam("CompID", row.comp);
                needs.open();
                skip = !needs.eof() && needs.asString(0).trimmed() == QLatin1String("F");
                needs.close();
            }
            if (skip) {
                prepared = -99;
            } else {
                try {
                    const QVariantMap keys{{"LT_PLAYER", row.player}, {"LT_TEAM", row.team},
                                           {"LT_COMP", row.comp},     {"PlayerID", row.player},
                                           {"TeamID", row.team},      {"CompID", row.comp}};
                    if (sport.id != Cricket && row.comp > 0 && (row.comp != prepared || !cs.batch)) {
                        // The statements of the competition read the lines.
                        commitRows();
                        prepareComp(row.comp);
                        prepared = row.comp;
                    }
                    // The game lines.
                    GameLines gl;
                    QSet<int> matches, finalsMatches;
                    // The lines' own statement is prepared only when it
                    // reads them: the competition's one pass serves otherwise.
                    const auto bindLineup = [&] {
                        lineup.close();
                        lineup.setParam("LT_PLAYER", row.player);
                        lineup.setParam("LT_TEAM", row.team);
                        lineup.setParam("LT_COMP", row.comp);
                    };
                    const auto readFirst = [&] {
                        gl.seasonId = lineup.asVariant("SEASON_ID");
                        gl.gradeId = lineup.asVariant("GRADE");
                        gl.lastPlayed = lineup.asVariant("MATCH_DATE");
                        gl.teamLevel = lineup.asInt("TEAMLEVEL");
                        gl.compLevel = lineup.asInt("COMPLEVEL");
                        gl.compName = lineup.asString("COMPNAME");
                        gl.teamName = lineup.asString("TEAMNAME");
                        gl.seasonName = lineup.asString("SEASONNAME");
                        gl.gradeName = lineup.asString("GRADENAME");
                        gl.leagueName = lineup.asString("LEAGUENAME");
                        gl.clubId = lineup.asVariant("CLUB_ID");
                    };
                    if (sport.id == Cricket) {
                        bindLineup();
                        for (lineup.open(); !lineup.eof(); lineup.next()) {
                            const int match = lineup.asInt("MATCH_ID");
                            if (gl.lines++ == 0)
                                readFirst();  // the latest match
                            matches.insert(match);
                            if (lineup.asInt("GROUPNO") == FinalsGroup)
                                finalsMatches.insert(match);
                        }
                        gl.games = int(matches.size());
                        gl.finalsGames = int(finalsMatches.size());
                    } else if (const QVariantList head =
                                   cs.batch && cs.comp == row.comp ? cs.batch->ReadPass(keys) : QVariantList();
                               !head.isEmpty()) {
                        // In the order of lineSummary.
                        gl.lines = head[0].toInt();
                        if (gl.lines > 0) {
                            gl.finalsGames = head[1].toInt();
                            gl.lastPlayed = head[2];
                            gl.seasonId = head[3];
                            gl.gradeId = head[4];
                            gl.teamLevel = head[5].toInt();
                            gl.compLevel = head[6].toInt();
                            gl.compName = head[7].toString();
                            gl.teamName = head[8].toString();
                            gl.seasonName = head[9].toString();
                            gl.gradeName = head[10].toString();
                            gl.leagueName = head[11].toString();
                            gl.clubId = head[12];
                        }
                        gl.games = gl.lines;
                    } else {
                        bindLineup();
                        lineup.open();
                        gl.lines = lineup.eof() ? 0 : lineup.asInt("LINES");
                        if (gl.lines > 0) {
                            readFirst();
                            gl.finalsGames = lineup.asInt("FINALSLINES");
                        }
                        gl.games = gl.lines;
                    }
                    lineup.close();
                    if (gl.lines > 0) {
                        currentMember = row.player;
                        if (row.comp != prepared || !cs.seasonInsert) {
                            commitRows();
                            prepareComp(row.comp);
                        }
                        prepared = row.comp;
                        lastComp = row.comp;
                        const QPair<int, int> teamKey(row.comp, row.team);
                        auto known = teamGamesOf.constFind(teamKey);
                        if (known == teamGamesOf.constEnd()) {
                            teamGames.close();
                            teamGames.setParams({row.comp, row.team, row.team, "T", "T"});
                            teamGames.open();
                            known = teamGamesOf.insert(teamKey, teamGames.eof() ? 0 : teamGames.asInt(0));
                            teamGames.close();
                        }
                        const int teamGamesCount = *known;
                        const int teamLevel = gl.teamLevel;
                        const int level = teamLevel ? teamLevel : gl.compLevel;

                        wtr.ensureStarted();
                        memberRow.set();
                        rowOpen = true;
                        delSeason.setParams({row.player, row.team, row.comp});
                        delSeason.execute();
                        if (career) {
                            delCareer.setParams({row.player, row.team, row.comp, sport.id});
                            delCareer.execute();
                        }
                        db::Query &ins = *cs.seasonInsert;
                        ins.clearParams();
                        {
                            // In SeasonHead's order.
                            const QVariant head[] = {row.player,  row.team,       row.comp,        "F",
                                                     gl.seasonId, gl.gradeId,     gl.games,        teamGamesCount,
                                                     gl.lastPlayed, teamLevel,    level,           gl.finalsGames};
                            for (int i = 0; i < int(std::size(head)); ++i)
                                statsnippets::SetSlots(ins, cs.seasonHead[i], head[i]);
                        }
                        db::Query *cins = cs.careerInsert.get();
                        if (cins) {
                            cins->clearParams();
                            cins->setParams({row.player, row.team, row.comp, sport.id, level, "C", gl.compName,
                                             gl.teamName, gl.seasonId, gl.seasonName, gl.gradeId, gl.gradeName,
                                             gl.games, teamGamesCount, gl.lastPlayed, gl.finalsGames,
                                             QDate::currentDate(), gl.leagueName, gl.clubId});
                        }
                        const QVariantList values = cs.batch->Eval(keys);
                        for (int i = 0; i < int(cs.snippets.size()); ++i) {
                            const QVariant &v = values[i];
                            statsnippets::SetSlots(ins, cs.seasonStat[i], v);
                            if (cins)
                                statsnippets::SetSlots(*cins, cs.careerStat[i], v);
                        }
                        ins.execute();
                        if (cins)
                            cins->execute();
                        if (cs.calcUpdate) {
                            for (int i = 0; i < int(cs.formulas.size()); ++i) {
                                const QVariant v = cs.formulas[i]->Eval(keys);
                                statsnippets::SetSlots(*cs.calcUpdate, cs.calcStat[i], v);
                                if (cs.careerCalcUpdate)
                                    statsnippets::SetSlots(*cs.careerCalcUpdate, cs.careerCalcStat[i], v);
                            }
                            // In CalcKeys' order.
                            const QVariant calcKeys[] = {row.player, row.team, row.comp, level, sport.id};
                            for (int i = 0; i < int(cs.calcKeys.size()); ++i)
                                statsnippets::SetSlots(*cs.calcUpdate, cs.calcKeys[i], calcKeys[i]);
                            cs.calcUpdate->execute();
                            if (cs.careerCalcUpdate) {
                                for (int i = 0; i < int(cs.careerCalcKeys.size()); ++i)
                                    statsnippets::SetSlots(*cs.careerCalcUpdate, cs.careerCalcKeys[i], calcKeys[i]);
                                cs.careerCalcUpdate->execute();
                            }
                        }
                        UpdateFinalsQualification(finals, settings, row.player, row.team, row.comp, sport.id,
                                                  row.finalsQuals);
                        memberRow.release();
                        rowOpen = false;
                        if (commitEachRow)
                            commitRows();
                    }
                } catch (const std::exception &e) {
                    // Only this row is undone; his old rows stay. A failure
                    // before his row was begun (reading his lines) has
                    // written nothing, and the rows before his stay.
                    if (rowOpen && wtr.isActive()) {
                        try {
                            memberRow.undo();
                        } catch (const db::DbError &) {
                            wtr.rollback();
                        }
                    }
                    rowOpen = false;
                    failures.add(memberInComp(row), e);
                    prepared = -1;  // statements are built again for the next row
                }
                if ((careerAfterRows || detailsAfterRows) && currentMember != -1) {
                    if (!careerMembers.contains(currentMember))
                        careerMembers << currentMember;
                } else if (career && currentMember != -1) {
                    recalculateCareer(sport.id, currentMember);
                }
                if (updateMemberDetails && !detailsAfterRows && currentMember != -1)
                    updateDetails(currentMember);
            }
            if (withWait) {
                const qint64 elapsed = clock.elapsed();
                const qint64 remaining = done ? elapsed / done * (total - done) : 0;
                wait.setLine(2, QStringLiteral("Elapsed Time :") + hms(elapsed) + '\t' +
                                    QStringLiteral("Time Remaining :") + hms(remaining));
            }
            previous = row.player;
            const bool compEnds = r + 1 >= rows.size() || rows[r + 1].comp != lastComp;
            if (compEnds && lastComp > 0) {
                clearBasketballAverages(lastComp);
                commitRows();
                lastComp = -1;
            }
        }
        commitRows();
        if (rtr.isActive())
            rtr.commit();

        // The competition career rows the clean-up below removes: their
        // members' aggregate rows follow (a member with no games left has
        // none). A full rebuild covers every competition of the sport whose
        // matches are still there.
        const bool fullRun = compId == -1 && playerId == -1 && matchId == -1;
        QString staleComps;
        if (career && compId != -1)
            staleComps = "c.CompID=" + num(compId);
        else if (career && fullRun && !cancelled())
            staleComps = sportCompsWithMatches(sport.id);
        QList<int> leaving;
        if (!staleComps.isEmpty())
            leaving = db::readOnly(conn_, [&](db::Transaction &lt) {
                return db::intColumn(lt, "Select Distinct c.PlayerID from " + staleCareerCompRows(staleComps) +
                                             " and c.SportID=" + num(sport.id));
            });

        // Clean-up of the sport; one match's rebuild cleans up its competition.
        if (scope.oneMatch)
            cleanUp(QString::fromLatin1(KeepSeasonRow) + " and s.CompID=" + num(compId));
        else
            cleanUp(KeepSeasonRow);
        if (compId != -1) {
            cleanUp("Update SeasonStats Set LastPlayedDate=Null where GamesPlayed=0 and CompID=:CID", {compId});
            if (sport.id == 1)
                cleanUp("Update Seasonstats s1 Set s1.Stat23=Null where Exists(Select playerID,TeamID,CompID from "
                        "Seasonstats s2 where (s2.LastPlayedDate is Null or  s2.lastplayeddate <=(select "
                        "max(m.Match_Date)-3 from matches m where m.Comp_ID=s2.CompID and m.Played='T' )) and "
                        "s2.CompID =:CID and s1.PlayerID=s2.PlayerID and s1.TeamID=s2.TeamID and "
                        "s1.CompID=s2.CompID)",
                        {compId});
            cleanUp(KeepCareerCompRows, {compId});
        } else if (!staleComps.isEmpty()) {
            cleanUp("Delete from " + staleCareerCompRows(staleComps) + " and c.SportID=" + num(sport.id));
        }
        if (playerId != -1)
            cleanUp("Update SeasonStats\nSet LastPlayedDate=Null where GamesPlayed=0 and PlayerID=" + num(playerId));
        // Each sport clears only its own competitions' rows: the columns
        // mean other statistics in other sports.
        QString which = " and CompID in (Select Comp_ID from Comp where Sport_ID=" + num(sport.id) + ")";
        if (scope.oneMatch) {
            which += " and CompID=" + num(compId);
        } else if (sport.id != Cricket) {
            if (playerId != -1)
                which += " and PlayerID=" + num(playerId);
            else if (compId != -1)
                which += " and CompID=" + num(compId);
        }
        for (const QString &clearing : averagesClearing(sport.id))
            cleanUp("Update SeasonStats\n" + clearing + which);
        try {
            commitRows();  // the clean-ups together
        } catch (const db::DbError &e) {
            failures.add(QStringLiteral("the clean-up of ") + sport.name, e);
        }

        // One match's members get their aggregate career rows and details
        // once, after the rows and the clean-ups; so do the members whose
        // competition career rows the clean-ups removed.
        if (scope.oneMatch) {
            for (int member : std::as_const(leaving))
                if (!careerMembers.contains(member))
                    careerMembers << member;
        }
        const QList<int> &aggregated = scope.oneMatch ? careerMembers : leaving;
        if ((!scope.oneMatch || careerAfterRows) && !aggregated.isEmpty()) {
            try {
                RecalculateAggregateCareerStats(sport.id, aggregated);
            } catch (const NamedFailure &e) {
                failures.addRows(e);
            }
        }
        if (detailsAfterRows)
            for (int member : std::as_const(careerMembers))
                updateDetails(member);
        // A full rebuild leaves no aggregate row the members' rows do not
        // give: none for a member without rows of the sport, none at a level
        // where he has none.
        if (career && fullRun && !cancelled()) {
            try {
                db::inAction(conn_, [&](db::Transaction &t) { DeleteOrphanAggregateCareerRows(t, sport.id, {}); });
            } catch (const db::DbError &e) {
                failures.add(QStringLiteral("the clean-up of ") + sport.name, e);
            }
        }
    }
    failures.raise();
    return !cancelled();
}

} // namespace pennant
