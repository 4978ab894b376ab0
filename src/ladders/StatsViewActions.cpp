// The data-changing commands of the statistics views (see StatsViewActions.h).
#include "ladders/StatsViewActions.h"

#include "core/EPYCException.h"
#include "core/Rights.h"
#include "ladders/LadderOuterWindows.h"
#include "ladders/StatsModule.h"
#include "ladders/StatsViewSQL.h"

#include <platform/db/Query.h>
#include <platform/db/Statements.h>
#include <platform/dialogs/Dialogs.h>

#include <utility>

namespace pennant {

// Returns true only when the delete removed at least one SeasonStats row. A declined question and
// a player with no such row both give false. The player's GamePlayers rows are counted but never
// deleted here.
bool RemovePlayerSeasonStats(TStatsModule &stats, const TUserRights &rights, int compId, int teamId, int playerId)
{
    CheckWrite(rights, raPlayerStats, wkDelete);
    return db::inAction(stats.connection(), [&](db::Transaction &tr) {
        int games = 0;
        {
            db::Query q(tr, QStringLiteral("Select Count(PlayerID) from GamePlayers g,matches m where g.MatchID=m.Match_ID "
                                           "and m.Comp_ID=:C and g.TeamID=:T and g.PlayerID=:P"));
            q.setParams({compId, teamId, playerId});
            q.open();
            games = q.asInt(0);
        }
        // The game count only chooses which question is asked; a player with games can still be
        // removed once the user confirms.
        if (!ui::dialogs().confirm(games > 0 ? StatsViewTexts::RemoveWithGames : StatsViewTexts::RemoveNoGames))
            return false;  // nothing written
        db::Query del(tr, QStringLiteral("Delete from SeasonStats where PlayerID=:P and TeamID=:T and CompID=:C"));
        // Values are bound in the order the placeholders appear, here P, T, C, while the count
        // above takes C, T, P. Reordering either text means reordering its list.
        del.setParams({playerId, teamId, compId});
        return del.execute() > 0;
    });
}

bool RebuildPlayerStatsFromView(TStatsModule &stats, const TUserRights &rights, int playerId)
{
    CheckWrite(rights, raPlayerStats, wkAdd | wkDelete);
    // With only the member given, his rows are not narrowed to one competition or sport. Without
    // rebuildAll, rows whose NeedsRebuild is 'F' would be skipped.
    return stats.RebuildPlayerStats({.playerId = playerId, .rebuildAll = true, .updateMemberDetails = true});
}

// Runs two passes over every member of the sport, the level rows and then the overall rows. Each
// row is its own action, so cancelling keeps the rows already rebuilt. A failure is thrown past
// the closing message.
TCareerRebuildResult RebuildCareerAggregates(TStatsModule &stats, const TUserRights &rights, int sportId,
                                             WaitProgress *progress)
{
    if (!MayWrite(rights, NoArea, wkAll))
        throw EPYCException(StatsViewTexts::CareerRights);
    if (!ui::dialogs().confirm(StatsViewTexts::CareerQuestion))
        return TCareerRebuildResult::Declined;
    const bool show = progress != nullptr;
    // Rows that failed are raised and nothing says complete.
    bool done = stats.RecalculateAggregateCareerStats(sportId, -1, false, true, show, progress);
    // Cancelling the first pass skips the second, and the result is then Cancelled.
    if (done)
        done = stats.RecalculateAggregateCareerStats(sportId, -1, true, true, show, progress);
    ui::dialogs().message(done ? StatsViewTexts::CareerComplete : StatsViewTexts::CareerCancelled);
    return done ? TCareerRebuildResult::Completed : TCareerRebuildResult::Cancelled;
}

// The result tells whether the settings were edited, not whether the rebuild offered afterwards
// was accepted or finished.
bool EditActiveStats(TStatsModule &stats, const TUserRights &rights, int compId, int sportId, int kind,
                     const QString &compName, WaitProgress *progress)
{
    const bool changed = LadderWindows().editActiveStats(compId, kind, compName);
    if (changed && kind == PlayerSeasonStatsKind)
        OfferSeasonStatsRebuild(stats, rights, compId, sportId, progress);
    return changed;
}

// Marks the competition's season rows before asking, so after a refusal they still carry
// NeedsRebuild 'T' and a later rebuild without rebuildAll does not skip them. With no season rows
// there is nothing to rebuild and no question is asked.
bool OfferSeasonStatsRebuild(TStatsModule &stats, const TUserRights &rights, int compId, int sportId,
                             WaitProgress *progress)
{
    bool career = false;
    const bool marked = db::inAction(stats.connection(), [&](db::Transaction &tr) {
        db::Query rows(tr, QStringLiteral("Select Count(*) from SeasonStats where CompID=:CompID"));
        rows.setParams({compId});
        rows.open();
        if (rows.asInt(0) == 0)
            return false;  // nothing written
        db::Query mark(tr, QStringLiteral("Update SeasonStats Set NeedsRebuild='T' where CompID=:CompID"));
        mark.setParams({compId});
        mark.execute();
        db::Query doCareer(tr, QStringLiteral("Select DoCareer from IDCtrl"));
        doCareer.open();
        // Only the first letter counts, in either case: " yes" becomes "YES" and turns career on,
        // while "F", an empty value or a missing IDCtrl row leaves it off.
        const QString flag = doCareer.eof() ? QString() : doCareer.asString(0).trimmed().toUpper();
        career = flag.startsWith(QLatin1Char('T')) || flag.startsWith(QLatin1Char('Y'));
        return true;
    });
    if (!marked)
        return false;
    if (!ui::dialogs().confirm(StatsViewTexts::RebuildAfterEdit, ui::Icon::Warning))
        return false;
    if (!MayWrite(rights, raPlayerStats, wkAdd | wkDelete))
        throw EPYCException(AreaRefusalText());
    // Checked ahead of the delete, so a sport outside 0 to 22 leaves the marked rows in place.
    if (sportId < 0 || sportId > 22)
        return false;
    db::inAction(stats.connection(), [&](db::Transaction &tr) {
        db::exec(tr, QStringLiteral("Delete from Seasonstats where CompID=:CompID"), {compId});
    });
    // compId chooses the member rows, and sportId restricts them as well because no playerId is
    // given.
    const bool done = stats.RebuildPlayerStats({.sportId = sportId,
                                                .compId = compId,
                                                .showProgress = progress != nullptr,
                                                .career = career,
                                                .rebuildAll = true,
                                                .updateMemberDetails = true,
                                                .progress = progress});
    if (done)
        ui::dialogs().message(StatsViewTexts::PlayerStatsRebuilt);
    return done;
}

} // namespace pennant
