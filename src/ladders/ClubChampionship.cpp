/*
 * Works out club championship points from the ladders and stores them per competitor and per club.
 * The calculation reads clubs and scored competitors into memory first, then writes each
 * competitor's points and each club's sum through the caller's transaction. The weights it
 * multiplies by are columns on Competitors, which the point settings functions fill in, so changed
 * settings show in the stored totals only after another calculation. The menu-style entry points
 * check rights, recalculate through the stats module and then open the pick list of results.
 */
#include "ladders/ClubChampionship.h"

#include "fixtures/CompetitionDialogs.h"
#include "fixtures/FixtureOuterWindows.h"
#include "ladders/StatsModule.h"

#include "core/Rights.h"
#include "core/WaitProgress.h"
#include "core/ErrorBox.h"

#include <platform/db/DbError.h>
#include <platform/db/Query.h>
#include <platform/db/Statements.h>

#include <QHash>
#include <QList>

namespace pennant {

TClubChampMode ClubChampModeFromText(const QString &mode)
{
    // The match is exact and case-sensitive, so "points", an empty string or any other text
    // selects Wins.
    return mode == QLatin1String("Points") ? TClubChampMode::Points : TClubChampMode::Wins;
}

// Runs entirely in the caller's transaction and returns the number of current clubs updated,
// including those that score 0. Competitors left out by the select below are not written, so their
// stored TeamChampPts stays as it was.
int CalculateClubChampionship(db::Transaction &tr, TClubChampMode mode, WaitProgress *progress)
{
    // Stands in when progress is null, so the code below can use wait without testing it. It must
    // live as long as the reference.
    NullWaitProgress silent;
    WaitProgress &wait = progress ? *progress : silent;
    wait.setLine(0, QStringLiteral("Updating Club Champ pts Please Wait"));

    struct Club
    {
        int id;
        QString name;
    };
    QList<Club> clubs;
    {
        db::Query q(tr, QStringLiteral("Select Club_ID,Name from Clubs where Recstatus=1 and Club_ID>-1"));
        for (q.open(); !q.eof(); q.next())
            clubs.append({q.asInt(0), q.asString(1)});
    }

    // Every included competitor of a current club with its latest ladder row
    // of its group, in one select.
    struct Entry
    {
        int compId, teamId, groupNo;
        double points;
    };
    QHash<int, QList<Entry>> entries;  // by club
    {
        // The last round is found once per competitor, then its row by the ladder's key.
        // ("GroupNo+0" keeps the engine on the key's team prefix: the round index
        // over competition and group would read every team's rows per competitor.)
        db::Query q(tr, QStringLiteral(
                            "Select x.Club_ID,x.CompID,x.CompetitorID,x.GroupNo,x.PointsPerWin,x.PointsPerDraw,"
                            "x.PointsPerLoss,x.PointsPerBye,l.RoundNo,l.IncludeInLadder,l.Points,l.Won,l.Drawn,"
                            "l.Lost,l.Byes from (Select t.Club_ID,c1.CompID,c1.CompetitorID,c1.GroupNo,"
                            "c1.PointsPerWin,c1.PointsPerDraw,c1.PointsPerLoss,c1.PointsPerBye,"
                            "(Select Max(l2.RoundNo) from Ladders2 l2 where l2.CompID=c1.CompID and "
                            "l2.TeamID=c1.CompetitorID and l2.GroupNo+0=c1.GroupNo) as LastRound "
                            "from Competitors c1 "
                            "join Comp c2 on c2.Recstatus=1 and c1.CompID=c2.Comp_ID and c2.CompetitorType=1 "
                            "join Teams t on c1.CompetitorID=t.Team_ID "
                            "join Clubs cl on cl.Club_ID=t.Club_ID and cl.Recstatus=1 and cl.Club_ID>-1 "
                            "where c1.IncludeinChamp='T' and c1.Recstatus=1 and c1.GroupNo<1000) x "
                            "left join Ladders2 l on l.CompID=x.CompID and l.TeamID=x.CompetitorID "
                            "and l.RoundNo=x.LastRound and l.GroupNo=x.GroupNo "
                            "order by x.CompetitorID"));
        for (q.open(); !q.eof(); q.next()) {
            double pts = 0;
            // The left join keeps competitors without a ladder row; their round is null and they
            // score 0, which still overwrites an earlier TeamChampPts.
            if (!q.isNull(8) && q.asInt(8) > 0) {
                const bool counts = q.asString(9).trimmed() == QLatin1String("T");
                const double perWin = q.asDouble(4), perDraw = q.asDouble(5), perLoss = q.asDouble(6),
                             perBye = q.asDouble(7);
                // Points mode scales the ladder points by the win weight: 12 points at 1.5 give
                // 18. Wins mode weighs the results: 5 wins at 2 and 1 draw at 1 give 11. Without
                // the "T" flag Points mode gives 0, while Wins mode drops only the wins part,
                // leaving 1 in that example.
                if (mode == TClubChampMode::Points)
                    pts = counts ? q.asDouble(10) * perWin : 0.0;
                else
                    pts = (counts ? q.asInt(11) * perWin : 0.0) + q.asInt(12) * perDraw + q.asInt(13) * perLoss +
                          q.asInt(14) * perBye;
            }
            entries[q.asInt(0)].append({q.asInt(1), q.asInt(2), q.asInt(3), pts});
        }
    }

    db::Query team(tr, QStringLiteral("Update Competitors set TeamChampPts=:P where CompID=:C and CompetitorID=:T "
                                      "and GroupNo=:G"));
    db::Query club(tr, QStringLiteral("Update Clubs set ChampPts=:CP where Club_ID=:CID"));
    // Both updates are prepared once and rerun with new parameters, listed in the order their
    // placeholders appear in the SQL.
    team.prepare();
    club.prepare();
    for (const Club &c : clubs) {
        wait.setLine(1, QStringLiteral("Updating") + QLatin1Char(' ') + c.name);
        wait.processEvents();
        double clubPts = 0;
        // A club with no entries yields an empty list, so its ChampPts is reset to 0. Entries from
        // several competitions or groups add up: 11 and 6 store 17 for the club.
        for (const Entry &e : entries.value(c.id)) {
            team.setParams({e.points, e.compId, e.teamId, e.groupNo});
            team.run();
            clubPts += e.points;
        }
        club.setParams({clubPts, c.id});
        club.run();
    }
    return int(clubs.size());
}

void SetCompetitorPointSettings(db::Connection &conn, int compId, QChar includeInChamp, double pointsPerWin,
                                double pointsPerDraw, double pointsPerLoss, double pointsPerBye)
{
    // Supplies a transaction for callers that have none and passes the work to the overload below.
    db::inAction(conn, [&](db::Transaction &tr) {
        SetCompetitorPointSettings(tr, compId, includeInChamp, pointsPerWin, pointsPerDraw, pointsPerLoss, pointsPerBye);
    });
}

void SetCompetitorPointSettings(db::Transaction &tr, int compId, QChar includeInChamp, double pointsPerWin,
                                double pointsPerDraw, double pointsPerLoss, double pointsPerBye)
{
    // Gives the same flag and weights to every active competitor of the competition whose group
    // number is below 100.
    db::exec(tr,
             QStringLiteral("Update Competitors Set IncludeinChamp=:IC,PointsPerWin=:Pts,PointsPerDraw=:PPD,"
                            "PointsPerLoss=:PPL,PointsperBye=:PPB where CompID=:CID and GroupNo<100 and RecStatus=1"),
             {QString(includeInChamp), pointsPerWin, pointsPerDraw, pointsPerLoss, pointsPerBye, compId});
}

namespace {

void runChampionship(TStatsModule &stats, TClubChampMode mode)
{
    // The rights check comes before the recalculation, and the list opens last so that it queries
    // the updated points.
    CheckWrite(NoArea, wkEdit);
    NamingFailures(QStringLiteral("updating team points"), [&] { stats.CalculateClubChampionship(mode); });
    ViewClubChampionship();
}

} // namespace

void UseTeamWins(TStatsModule &stats)
{
    runChampionship(stats, TClubChampMode::Wins);
}

void UseTeamPoints(TStatsModule &stats)
{
    runChampionship(stats, TClubChampMode::Points);
}

void ViewClubChampionship()
{
    fixtures::OuterWindows().pickFromList(ClubChampionshipRequest());
}

TPickListRequest ClubChampionshipRequest()
{
    TPickListRequest r;
    r.Sql = QStringLiteral("Select Recno,ClubName,Played,Wins,Losses,Draws,ScoreFor,ScoreAgst,Points,ClubPts "
                           "from GetClubChampPts");
    r.SortColumn = QStringLiteral("1");
    // Captions pair with the selected columns by position, ten of each, so a column added or moved
    // in the SQL needs the same change here.
    r.ColumnCaptions = {QStringLiteral("Order"),  QStringLiteral("Club Name"), QStringLiteral("Played"),
                        QStringLiteral("Wins"),   QStringLiteral("Losses"),    QStringLiteral("Draws"),
                        QStringLiteral("For"),    QStringLiteral("Against"),   QStringLiteral("Points"),
                        QStringLiteral("Championship Points")};
    r.Caption = QStringLiteral("Current Club Championship Points");
    return r;
}

} // namespace pennant
