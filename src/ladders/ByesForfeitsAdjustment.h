#pragma once
// The season-end byes and forfeits adjustment: a team that won games by
// forfeit, or had byes, is credited with its own averages, so that its ladder
// compares with the others: per forfeit win its scores for and against per
// game, per bye its points per game played. The amounts are added to the
// team's ladder adjustment (LADDADJ) of the final round's group, from the
// final round on, and that group's ladder is rebuilt.
//
// Running it again adds again: the amounts go on top of what the adjustment
// row holds (it also keeps amounts entered by hand), and the averages are
// taken from ladders that already include the first run.
#include <platform/db/Transaction.h>

#include <QList>

namespace pennant {

class TStatsModule;
class WaitProgress;

// What a team's final ladder row gives.
struct TByesForfeitsAdjustment
{
    bool Store = false;  // something to add
    int ForAdj = 0, AgstAdj = 0;
    double PtsAdj = 0;
};

// From a final ladder row: with ForfeitWins > 0, Games = Played - ForfeitWins
// (byes counted as played) or Played + Byes - ForfeitWins, and ForAdj /
// AgstAdj = For_ / Against per game x ForfeitWins, to the nearest whole
// number (halves to even); with Byes > 0, PtsAdj = Points per played game x
// Byes to one decimal (halves to even). A team with 0 games (or 0 played for
// byes) gets nothing for that part.
TByesForfeitsAdjustment ComputeByesForfeitsAdjustment(int played, int byes, int forfeitWins, double forScore,
                                                      double against, double points, bool byesToPlayed);

// The run over the chosen competitions (by id) inside the caller's
// transaction: adjustment rows and rebuilds. Throws on a database failure.
// Returns the number of adjustment rows written.
int ApplyByesForfeitsAdjustments(TStatsModule &stats, db::Transaction &tr, const QList<int> &compIds,
                                 WaitProgress *progress = nullptr);

} // namespace pennant
