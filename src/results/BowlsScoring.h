#pragma once
// Lawn bowls: the points of a match played by rinks, and the set scores a
// forfeited set match is given. Pure functions.
#include "results/ScoreStyles.h"

#include <QVariant>

namespace pennant::results {

// The competition's rink scoring (COMP columns; empty counts 0).
struct TRinkSettings
{
    int numRinks = 0;                              // Num_Rinks, 1 to 5
    double rinkWin = 0, rinkLoss = 0, rinkTie = 0; // Rink_Win_Pts, Rink_Loss_Pts, Rink_Tie_Pts
    double win = 0, loss = 0, draw = 0;            // Win_Pts, Loss_Pts, Draw_Pts (the aggregate)
    double forfeitWin = 0, forfeitAgainst = 0;     // Forfeit_Pts, Forfeit_Pts_Ag
};

struct TRinkSide
{
    double points = 0, aggregate = 0;
    int won = 0, lost = 0, tied = 0;
};
struct TRinkResult
{
    TRinkSide side[2];
};

// Only the rinks the competition plays count: a rink beyond Num_Rinks takes
// no part in the comparison nor in the aggregate.
double RinkAggregate(const double rinks[5], int numRinks);

// The rink points of both sides. Without a forfeit each rink played earns
// win, loss or tie points, and the aggregates earn win, loss or draw points.
// A forfeit follows the "Match Result" choice: the winner gets Forfeit_Pts
// plus every rink won, the other Forfeit_Pts_Ag and every rink lost; a drawn
// choice (double forfeit) gives both Forfeit_Pts_Ag and every rink lost.
TRinkResult CalcRinkPoints(const double rinks1[5], const double rinks2[5], const TRinkSettings &settings,
                           bool forfeit, MatchChoice forfeitChoice);
// The same without a forfeit, for aggregates already known: each of the
// first Num_Rinks rinks (0 to 5) earns win, loss or tie points, the aggregates win,
// loss or draw points.
TRinkResult ScoreRinks(const double rinks1[5], const double rinks2[5], double aggregate1, double aggregate2,
                       const TRinkSettings &settings);

// The "Forfeit Options" of a bowls match, in the order of their items.
enum class BowlsForfeit { Home = 0, Away = 1, None = 2, Double = 3 };

// The set scores a forfeited set match gets (STAT28, STAT29, STAT30 of each side).
struct TBowlsSetsForfeit
{
    bool refused = false;     // the round is not complete: nothing changes
    bool ask = false;         // ask before the set scores are replaced
    QVariant sets[2][3];      // side, set (index 2 the deciding set, always empty)
    std::optional<MatchChoice> winner;   // knockout: the winner named at once
};
// Knockout: every score 0 and the winner named without asking. Otherwise the
// round's average winning score A (-1 while the round is not complete) is
// split into A div 2 and the rest for the side that did not forfeit; the
// forfeiting side gets 0 and 0; a double forfeit 0 and 0 for both.
TBowlsSetsForfeit CalcBowlsSets(BowlsForfeit option, int roundAverage, bool knockout);

} // namespace pennant::results
