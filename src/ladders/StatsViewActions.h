#pragma once
// The commands of the statistics views that change data: a player's season
// row removed or rebuilt, the aggregate career rebuild. Each checks the
// user's rights first, asks its questions through the dialogs service and
// runs as one action.
#include <QString>

#include <functional>

namespace pennant {

class TStatsModule;
class TUserRights;
class WaitProgress;

// "Remove Stats": needs player statistics (the view's area) and delete
// (refused with the standard message, nothing deleted). Asks the question that fits (the player has game lines in
// the competition or not); on Yes deletes that one SEASONSTATS row. True when
// the row was deleted.
[[nodiscard]] bool RemovePlayerSeasonStats(TStatsModule &stats, const TUserRights &rights, int compId, int teamId, int playerId);

// "Rebuild Player Stats": needs player statistics, add and delete.
// Rebuilds the player's rows with sport, competition and match unrestricted.
// False when cancelled; refused and failed rows are raised.
[[nodiscard]] bool RebuildPlayerStatsFromView(TStatsModule &stats, const TUserRights &rights, int playerId);

// The career rebuild of the view: needs add, edit and delete (EPYCException
// with the refusal otherwise, for the window to show); asks whether to
// proceed; rebuilds per level, then (unless cancelled) overall; tells
// "Career stats update complete." or "Career stats update cancelled". The rows
// that failed are raised together (the overall rows are then not rebuilt and
// nothing says complete).
enum class TCareerRebuildResult { Refused, Declined, Completed, Cancelled };
TCareerRebuildResult RebuildCareerAggregates(TStatsModule &stats, const TUserRights &rights, int sportId,
                                             WaitProgress *progress = nullptr);

// Opens the active statistics editor for the competition and kind. After a
// change of the player season statistics (-7) the season rows of the
// competition need a rebuild: OfferSeasonStatsRebuild. True when the editor
// changed anything.
bool EditActiveStats(TStatsModule &stats, const TUserRights &rights, int compId, int sportId, int kind,
                     const QString &compName, WaitProgress *progress = nullptr);

// The competition's player season statistics changed: when it has season
// rows they are marked NeedsRebuild and the rebuild is offered. Yes needs
// player statistics (24), add and delete (EPYCException otherwise, the rows
// stay marked); then, for sports 0 to 22, the competition's season rows are
// deleted and rebuilt (the career rows too when the database's career
// setting, DoCareer, is on; the members' career details after them), and
// "Player stats rebuilt" is said. True when rebuilt.
bool OfferSeasonStatsRebuild(TStatsModule &stats, const TUserRights &rights, int compId, int sportId,
                             WaitProgress *progress = nullptr);

namespace StatsViewTexts {
inline const QString RemoveWithGames = QStringLiteral(
    "This player has played games in this competition. If you remove this record it will be rebuilt when stats are "
    "rebuilt for this competition. Continue?");
inline const QString RemoveNoGames = QStringLiteral("Are you sure you wish to remove this players stats?");
inline const QString CareerRights = QStringLiteral("You must have add, edit and delete rights to rebuild statistics");
inline const QString CareerQuestion = QStringLiteral(
    "This option will rebuild all career stats for all players. If you wish to include the current season's "
    "statistics then you must have rebuilt season statistics with the career games flag enabled. Do you wish to "
    "proceed?");
inline const QString CareerComplete = QStringLiteral("Career stats update complete.");
inline const QString CareerCancelled = QStringLiteral("Career stats update cancelled.");
inline const QString RebuildAfterEdit = QStringLiteral(
    "Statistics will need to be rebuilt for this competition because the active statistics have altered, would you "
    "like to do this now?");
inline const QString PlayerStatsRebuilt = QStringLiteral("Player stats rebuilt");
} // namespace StatsViewTexts

} // namespace pennant
