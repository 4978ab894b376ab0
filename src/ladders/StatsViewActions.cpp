// The data-changing commands of the statistics views (see StatsViewActions.h).
#include "ladders/StatsViewActions.h"

#include "core/UserRights.h"
#include "ladders/StatsModule.h"

#include <platform/db/Query.h>
#include <platform/dialogs/Dialogs.h>

namespace pennant {

bool RemovePlayerSeasonStats(TStatsModule &stats, const TUserRights &rights, int compId, int teamId, int playerId)
{
    CheckRight(rights, raDelete);
    db::Transaction tr(stats.connection());
    tr.start();
    int games = 0;
    {
        db::Query q(tr, QStringLiteral("Select Count(PlayerID) from GamePlayers g,matches m where g.MatchID=m.Match_ID "
                                       "and m.Comp_ID=:C and g.TeamID=:T and g.PlayerID=:P"));
        q.setParams({compId, teamId, playerId});
        q.open();
        games = q.asInt(0);
    }
    if (!ui::dialogs().confirm(games > 0 ? StatsViewTexts::RemoveWithGames : StatsViewTexts::RemoveNoGames)) {
        tr.rollback();
        return false;
    }
    db::Query del(tr, QStringLiteral("Delete from SeasonStats where PlayerID=:P and TeamID=:T and CompID=:C"));
    del.setParams({playerId, teamId, compId});
    const qint64 n = del.execute();
    tr.commit();
    return n > 0;
}

bool RebuildPlayerStatsFromView(TStatsModule &stats, const TUserRights &rights, int playerId)
{
    CheckRight(rights, raPlayerStats);
    CheckRight(rights, raAdd);
    CheckRight(rights, raDelete);
    return stats.RebuildPlayerStats(-1, -1, playerId, -1, false, false, false, true, true, false);
}

TCareerRebuildResult RebuildCareerAggregates(TStatsModule &stats, const TUserRights &rights, int sportId,
                                             WaitProgress *progress)
{
    if (!rights.HasRight(raAdd) || !rights.HasRight(raEdit) || !rights.HasRight(raDelete)) {
        ui::dialogs().message(StatsViewTexts::CareerRights, ui::Icon::Error);
        return TCareerRebuildResult::Refused;
    }
    if (!ui::dialogs().confirm(StatsViewTexts::CareerQuestion))
        return TCareerRebuildResult::Declined;
    const bool show = progress != nullptr;
    bool done = stats.RecalculateAggregateCareerStats(sportId, -1, false, true, show, progress);
    if (done)
        done = stats.RecalculateAggregateCareerStats(sportId, -1, true, true, show, progress);
    ui::dialogs().message(done ? StatsViewTexts::CareerComplete : StatsViewTexts::CareerCancelled);
    return done ? TCareerRebuildResult::Completed : TCareerRebuildResult::Cancelled;
}

} // namespace pennant
