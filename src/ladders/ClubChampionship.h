#pragma once
// The club championship: each current club earns points from the final
// ladder rows of its teams in the current team competitions that count for
// the championship (COMPETITORS.IncludeinChamp 'T', groups below 1000).
//
// Per competitor, from its latest ladder row of its group:
//   - points mode: ladder Points (only a row that counts in the ladder)
//     x PointsPerWin;
//   - wins mode: Won (only a row that counts in the ladder) x PointsPerWin +
//     Drawn x PointsPerDraw + Lost x PointsPerLoss + Byes x PointsPerBye.
// Missing values and empty multipliers count as 0. The competitor's
// TeamChampPts gets its points (0 included) and the club's ChampPts the sum
// (0 for a club without included teams).
#include "fixtures/CompetitionDialogs.h"

#include <platform/db/Connection.h>
#include <platform/db/Transaction.h>

#include <QString>

namespace pennant {

class TStatsModule;
class WaitProgress;

enum class TClubChampMode { Points, Wins };

// "Points" selects the points mode, any other text the wins mode.
TClubChampMode ClubChampModeFromText(const QString &mode);

// The run inside the caller's transaction; database failures are thrown.
// Returns the number of clubs written.
int CalculateClubChampionship(db::Transaction &tr, TClubChampMode mode, WaitProgress *progress = nullptr);

// Sets the five championship columns of every current first-phase competitor
// (groups below 100) of the competition. Committed; a failure is rolled back
// and passes to the caller as db::DbError.
void SetCompetitorPointSettings(db::Transaction &tr, int compId, QChar includeInChamp, double pointsPerWin,
                                double pointsPerDraw, double pointsPerLoss, double pointsPerBye);
void SetCompetitorPointSettings(db::Connection &conn, int compId, QChar includeInChamp, double pointsPerWin,
                                double pointsPerDraw, double pointsPerLoss, double pointsPerBye);

// The main window's club championship commands. UseTeamWins and UseTeamPoints
// check the edit right (EPYCException when missing), compute the championship
// in that mode, then show the table; a database failure is raised as the
// error "in updating team points" and the table is not shown (the main
// window's command shows the box). ViewClubChampionship only shows the table
// ("Current Club Championship Points", over GETCLUBCHAMPPTS) in the pick-list
// dialog; a window shows ClubChampionshipRequest's table itself.
void UseTeamWins(TStatsModule &stats);
void UseTeamPoints(TStatsModule &stats);
void ViewClubChampionship();
TPickListRequest ClubChampionshipRequest();

} // namespace pennant
