/*
 * Works out the ladder points both teams earn from a match and writes them to the match row. One
 * shared column list feeds a single rule function, so recalculating one match and recalculating a
 * selection give the same points. Locked or unplayed matches are refused by that function, and the
 * callers then leave their stored points alone. The overloads differ in whose transaction they
 * use: the caller's run, the caller's transaction, or an action of their own on the main database.
 */
#include "ladders/MatchLadderPoints.h"

#include <platform/db/Statements.h>
#include <platform/db/DbError.h>
#include <platform/db/Query.h>
#include <platform/db/Run.h>
#include <core/MaindataModule.h>

#include <vector>

namespace pennant {

namespace {

// The columns the points are worked out from; M is the match, C its competition.
const char *const kPointsColumns =
    "m.Match_ID,m.Ladder_Pts_Locked,m.Played,m.Team_1,m.Team_2,m.Team1_Total_pts,m.Team2_Total_Pts,"
    "m.ForFeit,m.Winner,m.Team1_Batting_pts,m.Team1_OversPenalties,m.Team2_Batting_pts,"
    "m.Team2_OversPenalties,c.Sport_ID,c.ScoreStyle,c.Win_Pts,c.Loss_Pts,c.Draw_Pts,c.Bye_Pts,"
    "c.Forfeit_Pts,c.Forfeit_Pts_Ag,c.Bonus_Pts_Innings_Sep\n"
    "from Matches m left join Comp c on c.Comp_ID=m.Comp_ID\n";

// The points of the match on Q's row; false when it is locked or unplayed.
bool pointsOfRow(db::Query &q, double &p1, double &p2)
{
    // Both start at 0, so a forfeit value other than F or T leaves each side with no points.
    p1 = p2 = 0;
    auto text = [&](const char *n) { return q.asString(n).trimmed(); };
    auto num = [&](const char *n) { return q.isNull(n) ? 0.0 : q.asDouble(n); };
    if (text("LADDER_PTS_LOCKED") == QLatin1String("T") || text("PLAYED") != QLatin1String("T"))
        return false;
    const bool t1Null = q.isNull("TEAM_1"), t2Null = q.isNull("TEAM_2");
    const int team1 = q.asInt("TEAM_1"), team2 = q.asInt("TEAM_2");
    // A negative team id marks a bye. The null tests keep an unset team from being taken for one.
    const bool bye = (!t1Null && team1 < 0) || (!t2Null && team2 < 0);
    const int sport = q.asInt("SPORT_ID");
    const QString scoreStyle = text("SCORESTYLE");
    const bool hasWinner = !q.isNull("WINNER");
    const int winner = q.asInt("WINNER");
    // A null winner or null team never counts as a win, so a match without a winner falls through
    // to the draw or shared forfeit branch.
    const bool win1 = hasWinner && !t1Null && winner == team1;
    const bool win2 = !win1 && hasWinner && !t2Null && winner == team2;
    // An empty forfeit column counts as an ordinary result.
    const QString forfeit = q.isNull("FORFEIT") ? QStringLiteral("F") : text("FORFEIT");
    bool ordinary = false;
    // Here the match totals themselves are the ladder points. This is tested first, so bye,
    // forfeit and win points play no part for these sports.
    if (sport == 7 || (sport == 3 && scoreStyle != QLatin1String("S"))) {
        p1 = num("TEAM1_TOTAL_PTS");
        p2 = num("TEAM2_TOTAL_PTS");
    } else if (bye && team1 < 0) {
        // The side facing the negative id gets the bye points: with Team_1 at -1, team 2 is
        // credited and team 1 stays at 0.
        p2 = num("BYE_PTS");
    } else if (bye) {
        p1 = num("BYE_PTS");
    } else if (forfeit == QLatin1String("F")) {
        ordinary = true;
        if (win1) {
            p1 = num("WIN_PTS");
            p2 = num("LOSS_PTS");
        } else if (win2) {
            p1 = num("LOSS_PTS");
            p2 = num("WIN_PTS");
        } else {
            p1 = p2 = num("DRAW_PTS");
        }
    } else if (forfeit == QLatin1String("T")) {
        if (win1) {
            p1 = num("FORFEIT_PTS");
            p2 = num("FORFEIT_PTS_AG");
        } else if (win2) {
            p1 = num("FORFEIT_PTS_AG");
            p2 = num("FORFEIT_PTS");
        } else {
            // A forfeit without a winner gives both sides the points of the forfeiting side.
            p1 = p2 = num("FORFEIT_PTS_AG");
        }
    }
    // Only ordinary results earn the separate innings bonus. With 6 win points, 3 batting points
    // and an overs penalty of 1, the winner gets 6 + 3 - 1 = 8.
    if (ordinary && text("BONUS_PTS_INNINGS_SEP") == QLatin1String("T")) {
        p1 += num("TEAM1_BATTING_PTS") - num("TEAM1_OVERSPENALTIES");
        p2 += num("TEAM2_BATTING_PTS") - num("TEAM2_OVERSPENALTIES");
    }
    return true;
}

const char *const kWritePoints = "Update Matches  Set Team_1_Ladder_Pts=:T1Pts,Team_2_Ladder_Pts=:T2Pts where Match_ID=:MID";

} // namespace

bool RecalcMatchLadderPoints(db::Transaction &tr, int matchId)
{
    db::OwnRun own(tr);
    return RecalcMatchLadderPoints(own.run, matchId);
}

// Returns false, with nothing written, when the match does not exist, is locked or is unplayed.
bool RecalcMatchLadderPoints(db::Run &run, int matchId)
{
    double p1 = 0, p2 = 0;
    {
        db::Query &q =
            run(QStringLiteral("Select ") + QLatin1String(kPointsColumns) + QStringLiteral("where m.Match_ID=:MID"));
        q.setParam("MID", matchId);
        q.open();
        const bool found = !q.eof() && pointsOfRow(q, p1, p2);
        q.close();
        if (!found)
            return false;
    }
    db::Query &upd = run(QString::fromLatin1(kWritePoints));
    upd.setParams({p1, p2, matchId});
    upd.execute();
    return true;
}

// Where must be a complete condition on the aliases m and c, as no parameters are bound to it.
// Returns the number of matches written, which can be lower than the number selected.
int RecalcLadderPointsWhere(db::Transaction &tr, const QString &where, const std::function<void(int, int)> &progress)
{
    struct Points
    {
        int matchId;
        bool write;
        double p1, p2;
    };
    // All points are worked out before the first update, so the writes cannot affect the select,
    // and the total for progress is known.
    std::vector<Points> all;
    {
        db::Query q(tr, QStringLiteral("Select ") + QLatin1String(kPointsColumns) + QStringLiteral("where ") + where +
                            QStringLiteral(" order by m.Match_ID"));
        for (q.open(); !q.eof(); q.next()) {
            Points p{q.asInt("MATCH_ID"), false, 0, 0};
            p.write = pointsOfRow(q, p.p1, p.p2);
            all.push_back(p);
        }
    }
    db::Query upd(tr, kWritePoints);
    int written = 0;
    // Progress counts skipped matches too: with 10 selected and 2 locked it still runs to 10 of
    // 10, while the result is 8.
    for (size_t i = 0; i < all.size(); ++i) {
        if (progress)
            progress(int(i + 1), int(all.size()));
        if (!all[i].write)
            continue;
        upd.setParams({all[i].p1, all[i].p2, all[i].matchId});
        upd.execute();
        ++written;
    }
    return written;
}

bool RecalcMatchLadderPoints(int matchId)
{
    return db::inAction(MaindataModule().MainFIBDatabase,
                        [&](db::Transaction &tr) { return RecalcMatchLadderPoints(tr, matchId); });
}

} // namespace pennant
