/*
 * Turns the final ladder row of each team in the chosen competitions into amounts for its byes and
 * forfeit wins, and books them. ComputeByesForfeitsAdjustment is plain arithmetic without database
 * access; ApplyByesForfeitsAdjustments feeds it the rows, writes the results to Laddadj and then
 * has TStatsModule rebuild the ladders. The rebuild has to follow the writes, within the same
 * transaction, to see the new amounts. Nothing is committed here; that is left to the caller.
 */
#include "ladders/ByesForfeitsAdjustment.h"

#include "ladders/StatsModule.h"

#include "core/Terminology.h"
#include "core/WaitProgress.h"

#include <platform/db/Query.h>
#include <platform/db/Statements.h>

#include <QList>

#include <cmath>

namespace pennant {

// Example: 10 played, 2 byes, 1 forfeit win and 180 scored. With byes counted as played there are
// 9 real games, so ForAdj is 180 / 9 x 1 = 20; otherwise there are 11, and 16.36 becomes 16. The
// bye part divides by played alone: 25 points from 8 played and 1 bye give 3.125, stored as 3.1.
TByesForfeitsAdjustment ComputeByesForfeitsAdjustment(int played, int byes, int forfeitWins, double forScore,
                                                      double against, double points, bool byesToPlayed)
{
    TByesForfeitsAdjustment a;
    if (forfeitWins > 0) {
        const int games = byesToPlayed ? played - forfeitWins : played + byes - forfeitWins;
        if (games > 0) {
            a.ForAdj = int(std::rint(forScore / games * forfeitWins));
            a.AgstAdj = int(std::rint(against / games * forfeitWins));
            a.Store = true;
        }
    }
    if (byes > 0 && played > 0) {
        a.PtsAdj = std::rint(points / played * byes * 10) / 10;
        a.Store = true;
    }
    return a;
}

int ApplyByesForfeitsAdjustments(TStatsModule &stats, db::Transaction &tr, const QList<int> &compIds,
                                 WaitProgress *progress)
{
    NullWaitProgress silent;
    WaitProgress &wait = progress ? *progress : silent;
    wait.setLine(0, QStringLiteral("Adjusting byes and forfeits, please wait ..."));

    // The join on Num_Rounds lets through only rows of the competition's last round. A competition
    // whose ladder hasn't reached that round gives no rows and so no amounts.
    db::Query rows(tr, QStringLiteral("Select d.TeamID,d.GroupNo,d.Played,d.Byes,d.ForfeitWins,d.For_,d.Against,"
                                      "d.Points,d1.Byes_to_Played,d1.Num_Rounds from Ladders2 d join Comp d1 on "
                                      "d.CompID=d1.Comp_ID and d.RoundNo=d1.Num_Rounds where d.CompID=:C "
                                      "order by d.GroupNo,d.TeamID"));
    // In SQL a null plus a number is null, so without Coalesce an amount added to an empty column
    // would be lost. The other columns are only turned from null to 0; RoundNo is overwritten.
    db::Query update(tr, QStringLiteral(
                             "Update Laddadj set RoundNo=:R,For_=Coalesce(For_,0)+:F,Against=Coalesce(Against,0)+:A,"
                             "Points=Coalesce(Points,0)+:P,Played=Coalesce(Played,0),Won=Coalesce(Won,0),"
                             "Lost=Coalesce(Lost,0),Drawn=Coalesce(Drawn,0),Byes=Coalesce(Byes,0),"
                             "Forfeits=Coalesce(Forfeits,0),ForfeitWins=Coalesce(ForfeitWins,0),"
                             "Washouts=Coalesce(Washouts,0),For2=Coalesce(For2,0),Against2=Coalesce(Against2,0),"
                             "Innings_For=Coalesce(Innings_For,0),Innings_Agst=Coalesce(Innings_Agst,0),"
                             "Penalty_Points=Coalesce(Penalty_Points,0),BonusPoints=Coalesce(BonusPoints,0) "
                             "where Team_ID=:T and Comp_ID=:C and GroupNo=:G"));
    db::Query insert(tr, QStringLiteral(
                             "Insert into Laddadj (Team_ID,Comp_ID,GroupNo,RoundNo,Played,Won,Lost,Drawn,Byes,"
                             "Forfeits,ForfeitWins,Washouts,For_,Against,For2,Against2,Innings_For,Innings_Agst,"
                             "Penalty_Points,BonusPoints,Points) Values (:T,:C,:G,:R,0,0,0,0,0,0,0,0,:F,:A,0,0,0,0,0,0,:P)"));
    int written = 0;
    QList<int> done;
    for (int compId : compIds) {
        // The amounts are added to what is stored, so a competition listed twice would be credited
        // twice.
        if (done.contains(compId))
            continue;
        done << compId;
        struct Row
        {
            int team, group, round;
            TByesForfeitsAdjustment adj;
        };
        // The rows are read to the end before the first write, so that each amount comes from the
        // ladder as it stood before this competition was touched.
        QList<Row> adjustments;
        QList<int> groups;
        int numRounds = 0;
        rows.setParam(0, compId);
        for (rows.open(); !rows.eof(); rows.next()) {
            const int group = rows.asInt(1);
            if (!groups.contains(group))
                groups << group;
            numRounds = rows.asInt(9);
            const TByesForfeitsAdjustment a = ComputeByesForfeitsAdjustment(
                rows.asInt(2), rows.asInt(3), rows.asInt(4), rows.asDouble(5), rows.asDouble(6), rows.asDouble(7),
                rows.asString(8).trimmed() == QLatin1String("T"));
            if (a.Store)
                adjustments.append({rows.asInt(0), group, numRounds, a});
        }
        rows.close();
        for (const Row &r : adjustments) {
            update.setParams({r.round, r.adj.ForAdj, r.adj.AgstAdj, r.adj.PtsAdj, r.team, compId, r.group});
            // No row updated means the team has no adjustment in this group yet, so one is
            // inserted with the amounts and zeros elsewhere.
            if (update.execute() == 0) {
                insert.setParams({r.team, compId, r.group, r.round, r.adj.ForAdj, r.adj.AgstAdj, r.adj.PtsAdj});
                insert.execute();
            }
            ++written;
        }
        // The groups of the final round are rebuilt; without final rows the main group is.
        if (groups.isEmpty()) {
            groups << -1;
            numRounds = db::scalarInt(tr, QStringLiteral("Select Num_Rounds from Comp where Comp_ID=:C"), {compId});
        }
        wait.setLine(1, ApplyTerminology(QStringLiteral("Rebuilding ladder: ")) + QString::number(compId) +
                            QStringLiteral(", please wait"));
        wait.processEvents();
        if (numRounds > 0)
            for (int group : groups)
                stats.RebuildLadder(tr, compId, numRounds, group, false);
    }
    return written;
}

} // namespace pennant
