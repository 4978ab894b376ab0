/*
 * Scores a bowls match played by rinks and works out the set scores for a forfeited one.
 * CalcRinkPoints adds up the rinks, settles a forfeit itself and otherwise hands the aggregates to
 * ScoreRinks, which can also be called directly. CalcBowlsSets stands apart and returns a proposal
 * for its caller to apply.
 */
#include "results/BowlsScoring.h"

#include <algorithm>

namespace pennant::results {

// The count is held within 1 to 5 to stay inside the array; a count of 0 still adds the first
// rink.
double RinkAggregate(const double rinks[5], int numRinks)
{
    double sum = 0;
    for (int r = 0; r < std::clamp(numRinks, 1, 5); ++r)
        sum += rinks[r];
    return sum;
}

TRinkResult CalcRinkPoints(const double rinks1[5], const double rinks2[5], const TRinkSettings &s, bool forfeit,
                           MatchChoice forfeitChoice)
{
    TRinkResult r;
    TRinkSide &a = r.side[0], &b = r.side[1];
    const int n = std::clamp(s.numRinks, 1, 5);
    a.aggregate = RinkAggregate(rinks1, n);
    b.aggregate = RinkAggregate(rinks2, n);
    if (forfeit) {
        if (forfeitChoice == MatchChoice::Team1 || forfeitChoice == MatchChoice::Team2) {
            TRinkSide &winner = forfeitChoice == MatchChoice::Team1 ? a : b;
            TRinkSide &loser = forfeitChoice == MatchChoice::Team1 ? b : a;
            winner.won = n;
            loser.lost = n;
            // With 4 rinks, forfeitWin 2 and rinkWin 1 the winner gets 2 + 4 * 1 = 6; the
            // aggregates are reported but earn no points here.
            winner.points = s.forfeitWin + n * s.rinkWin;
            loser.points = s.forfeitAgainst;
        } else {
            a.lost = b.lost = n;
            a.points = b.points = s.forfeitAgainst;
        }
        return r;
    }
    // ScoreRinks accepts 0 rinks, so it gets the clamped count; a setting of 0 would otherwise
    // score no rink while the aggregate held one.
    TRinkSettings played = s;
    played.numRinks = n;
    return ScoreRinks(rinks1, rinks2, a.aggregate, b.aggregate, played);
}

TRinkResult ScoreRinks(const double rinks1[5], const double rinks2[5], double aggregate1, double aggregate2,
                       const TRinkSettings &s)
{
    TRinkResult r;
    TRinkSide &a = r.side[0], &b = r.side[1];
    const int n = std::clamp(s.numRinks, 0, 5);
    a.aggregate = aggregate1;
    b.aggregate = aggregate2;
    // Rinks of 20-15, 18-18 and 10-22 give each side a win, a tie and a loss; the aggregates 48-55
    // then earn the second side the win points.
    for (int k = 0; k < n; ++k) {
        if (rinks1[k] > rinks2[k]) {
            a.points += s.rinkWin;
            b.points += s.rinkLoss;
            ++a.won;
            ++b.lost;
        } else if (rinks1[k] == rinks2[k]) {
            a.points += s.rinkTie;
            b.points += s.rinkTie;
            ++a.tied;
            ++b.tied;
        } else {
            a.points += s.rinkLoss;
            b.points += s.rinkWin;
            ++a.lost;
            ++b.won;
        }
    }
    if (a.aggregate > b.aggregate) {
        a.points += s.win;
        b.points += s.loss;
    } else if (a.aggregate == b.aggregate) {
        a.points += s.draw;
        b.points += s.draw;
    } else {
        a.points += s.loss;
        b.points += s.win;
    }
    return r;
}

TBowlsSetsForfeit CalcBowlsSets(BowlsForfeit option, int roundAverage, bool knockout)
{
    TBowlsSetsForfeit f;
    if (option == BowlsForfeit::None)
        return f;
    auto zero = [&](int side) {
        f.sets[side][0] = 0;
        f.sets[side][1] = 0;
        f.sets[side][2] = QVariant();
    };
    if (knockout) {
        zero(0);
        zero(1);
        if (option == BowlsForfeit::Home)
            f.winner = MatchChoice::Team2;
        else if (option == BowlsForfeit::Away)
            f.winner = MatchChoice::Team1;
        return f;
    }
    // A double forfeit needs no average, so it goes on even when the round is incomplete.
    if (roundAverage < 0 && option != BowlsForfeit::Double) {
        f.refused = true;
        return f;
    }
    f.ask = true;
    zero(0);
    zero(1);
    if (option == BowlsForfeit::Double)
        return f;
    const int half = roundAverage / 2;
    const int winner = option == BowlsForfeit::Home ? 1 : 0;
    // An average of 21 gives 10 and 11: the odd point goes to the second set.
    f.sets[winner][0] = half;
    f.sets[winner][1] = roundAverage - half;
    return f;
}

} // namespace pennant::results
