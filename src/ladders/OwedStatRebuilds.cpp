#include "ladders/OwedStatRebuilds.h"

#include "core/SqlHelpers.h"
#include "ladders/StatsModule.h"

#include <platform/db/Query.h>
#include <platform/db/Statements.h>
#include <platform/db/Transaction.h>

#include <QList>

#include <utility>

namespace pennant {

void MarkStatsRebuildPending(db::Transaction &tr, int matchId, bool memberDetails)
{
    db::exec(tr,
             QStringLiteral("Update or Insert into PendingStatRebuilds (MatchID,MemberDetails) Values (?,?) Matching"
                            " (MatchID)"),
             {matchId, memberDetails ? QStringLiteral("T") : QStringLiteral("F")});
}

void ClearStatsRebuildPending(db::Connection &conn, int matchId)
{
    db::inAction(conn, [&](db::Transaction &tr) {
        db::exec(tr, QStringLiteral("Delete from PendingStatRebuilds where MatchID=?"), {matchId});
    });
}

void RebuildOwedMatchStats(db::Connection &conn, TStatsModule &stats, int matchId, bool memberDetails,
                           WaitProgress *progress)
{
    const bool career = VarIsTrue(db::scalar(conn, QStringLiteral("Select DoCareer from IDCtrl")));
    // False only when cancelled or the match is gone; a failing member row
    // is reported by the rebuild.
    (void)stats.RebuildPlayerStatsOfMatch(matchId, career, memberDetails, progress);
    ClearStatsRebuildPending(conn, matchId);
}

int FinishPendingStatRebuilds(db::Connection &conn, TStatsModule &stats)
{
    const auto matches = db::readOnly(conn, [](db::Transaction &tr) {
        QList<std::pair<int, bool>> list;  // the match, and whether member details follow
        db::Query q(tr, QStringLiteral("Select MatchID,MemberDetails from PendingStatRebuilds order by MatchID"));
        for (q.open(); !q.eof(); q.next())
            list.append({q.asInt(0), q.asString(1) == QLatin1String("T")});
        return list;
    });
    // A rebuild cut off has committed some of its member rows already, and
    // a member's career rows follow that member's season row in an action of
    // their own: the season rows of the match's players are flagged again and
    // the match's own rebuild runs once more.
    for (const auto &[matchId, memberDetails] : std::as_const(matches)) {
        db::inAction(conn, [&](db::Transaction &tr) {
            db::exec(tr,
                     QStringLiteral("Update SeasonStats s Set s.NeedsRebuild='T' where s.NeedsRebuild is distinct from"
                                    " 'T' and s.CompID=(Select m.Comp_ID from Matches m where m.Match_ID=?) and exists"
                                    " (Select 1 from GamePlayers g where g.MatchID=? and g.PlayerID=s.PlayerID and"
                                    " g.TeamID=s.TeamID)"),
                     {matchId, matchId});
        });
        RebuildOwedMatchStats(conn, stats, matchId, memberDetails);
    }
    return int(matches.size());
}

} // namespace pennant
