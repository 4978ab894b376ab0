#pragma once
// A contracted player's pay for a game (GAMEPLAYERS.Payment), from the
// player's active contract (CONTRACTS with its pay scales per competition
// level in CONTRACTDETAILS).
//
// The pay of one player in one match:
//   - a match that is not played: no payment applies (NoGamePayment);
//   - the level is the competition's CompLevel, a code of type -21; none: no payment;
//   - the game is won when the player's team is the winner or the match has
//     no winner (Winner 0);
//   - the contract is an active one ('T') of the player whose period holds
//     the match date and that has a scale for the level; of several, the one
//     that started last (then the highest Contract_ID); none: no payment;
//   - G = the scale's BaseGames + the player's game lines in played matches
//     of that level from the contract's start to the match date, this match
//     included, in any team;
//   - the first of the three bands whose GameStart..GameEnd holds G pays its
//     win or loss pay; no band holds G: 0.

#include <platform/db/Query.h>
#include <platform/db/Transaction.h>

#include <QDate>

#include <memory>
#include <optional>

namespace pennant {

// No payment applies: the stored payment stays as it is.
inline constexpr double NoGamePayment = -1;

// The pay of many game lines with each statement prepared once (the
// statements live as long as the calculator, in the transaction given). The
// match's own facts (played, date, level) are read once for consecutive lines
// of the same match: a calculator works out pay while those stay unchanged.
class TGamePayCalculator
{
public:
    explicit TGamePayCalculator(db::Transaction &tr);
    ~TGamePayCalculator();
    double Calculate(int matchId, int playerId, int teamId);

private:
    db::Query match_, level_, won_, contract_, games_;
    struct MatchFacts
    {
        int matchId = 0;
        bool played = false;
        QDate date;
        int level = 0;
    };
    std::optional<MatchFacts> facts_; // of the last match asked about
};

// The pay of PlayerID playing for TeamID in MatchID (see above).
double CalculateGamePayment(db::Transaction &tr, int matchId, int playerId, int teamId);

// Recomputes GAMEPLAYERS.Payment of the match's game lines in the caller's
// transaction: TeamID -1 every team, PlayerID -1 every player. Lines with
// no payment keep theirs. Either every line's pay is written or, on a
// failure, none: the caller's transaction keeps what it had before the call
// and EPYCException says "An error has occurred in updating player pay. The
// error message was" with the database's message. Returns the lines written.
int UpdateGamePayments(db::Transaction &tr, int matchId, int teamId, int playerId);
// The same with a calculator kept for many matches, by a caller that changes
// no match, competition or contract row while it lives.
int UpdateGamePayments(db::Transaction &tr, int matchId, int teamId, int playerId, TGamePayCalculator &calculator);

} // namespace pennant
