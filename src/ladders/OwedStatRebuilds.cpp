#include "ladders/OwedStatRebuilds.h"

#include "core/ErrorBox.h"
#include "core/SqlHelpers.h"
#include "core/RowFailures.h"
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
    // False only when cancelled or the match is gone. Failing member rows
    // are raised once the run has gone over every row: it has ended all the same.
    try {
        (void)stats.RebuildPlayerStatsOfMatch(matchId, career, memberDetails, progress);
    } catch (const NamedFailure &) {
        ClearStatsRebuildPending(conn, matchId);
        throw;
    }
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
    // the match's own rebuild runs once more. A match whose rows failed does
    // not keep the others from theirs.
    RowFailures failures(QStringLiteral("updating stats"));
    for (const auto &[matchId, memberDetails] : std::as_const(matches)) {
        db::inAction(conn, [&](db::Transaction &tr) {
            db::exec(tr,
                     QStringLiteral("Update SeasonStats s Set s.NeedsRebuild='T' where s.NeedsRebuild is distinct from"
                                    " 'T' and s.CompID=(Select m.Comp_ID from Matches m where m.Match_ID=?) and exists"
                                    " (Select 1 from GamePlayers g where g.MatchID=? and g.PlayerID=s.PlayerID and"
                                    " g.TeamID=s.TeamID)"),
                     {matchId, matchId});
        });
        try {
            RebuildOwedMatchStats(conn, stats, matchId, memberDetails);
        } catch (const NamedFailure &e) {
            for (const QString &line : e.message().split(QLatin1Char('\n'), Qt::SkipEmptyParts))
                failures.add(QStringLiteral("match %1").arg(matchId), NamedFailure(e.where(), line));
        }
    }
    failures.raise();
    return int(matches.size());
}

} // namespace pennant
