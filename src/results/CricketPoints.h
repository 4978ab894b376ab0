#pragma once
// The points rules of a cricket scorecard: batting bonus points from runs,
// bowling bonus points from wickets, penalty overs, the total match points,
// the extras of an innings, the completion code from the wickets, how a
// batsman's how-out code reads, result types and the winner. Pure functions
// over plain values; the scorecard window and the save call them.
#include <QList>
#include <QString>

#include <optional>

namespace pennant::results {

// The competition's bonus settings (COMP); an empty value counts as 0 or off.
struct TBonusSettings
{
    double battingBonus = 0;      // Batting_Bonus_Pts: points per block of runs
    double bowlingBonus = 0;      // Bowling_Bonus_Pts: points per block of wickets
    int runsPerBlock = 0;         // Batting_Pts_Runs: 0 switches batting points off
    double penaltyPoints = 0;     // Penalty_Points: deducted per penalty over
    int wicketsPerBlock = 0;      // Bowling_Pts_Wkts: 0 switches bowling points off
    bool inningsSeparately = false;   // Bonus_pts_innings_sep
    bool secondInningsCounts = false; // Bonus_pts_second_innings
};

// Points rounded to two decimals as a number (half away from zero).
double RoundPoints(double value);

// The bowling points the other side earns from the wickets that fell in a
// team's first and second innings; two decimals.
double BowlingPoints(const TBonusSettings &s, int wickets1, int wickets2);
// A team's batting points from the runs of its two innings; two decimals.
double BattingPoints(const TBonusSettings &s, int runs1, int runs2);
// Byes + leg byes + wides + no balls, less the penalty runs.
int InningsExtras(int byes, int legByes, int wides, int noBalls, int penaltyRuns);
// Match points + batting + bowling - penalty overs x penalty points.
double TotalPoints(double matchPoints, double batting, double bowling, double oversPenalties,
                   double penaltyPoints);
// The completion code after the wickets change: 10 "A/O", 1 to 9 "U/F",
// anything else keeps Current.
QString CompletionCode(int wickets, const QString &current);

// BATTED and NOT_OUT of a player-innings row from its how-out code: 'D' or
// empty neither; 'N', 'X', 'Y' batted and not out; any other letter batted
// and out. Case does not matter.
struct THowOutFlags
{
    bool batted = false;
    bool notOut = false;
};
THowOutFlags HowOutFlags(const QString &howOutCode);

// A result type of the competition's template.
struct TResultType
{
    int id = 0;
    QString name;
    double points = 0;
    int otherTeam = 0;  // the type the other side gets with it
};
// True when the type's name contains "forfeit" (any case).
bool IsForfeitType(const QString &name);
const TResultType *FindResultType(const QList<TResultType> &types, int id);

// Runs or wickets typed in a box: empty counts as 0; text that is not a
// whole number gives nothing.
std::optional<int> ParseCount(const QString &text);

// One team's innings as entered.
struct TInningsEntry
{
    int score = 0;
    int wickets = 0;
    QString completion = QStringLiteral("N/I");
    int extras = 0, byes = 0, legByes = 0, wides = 0, noBalls = 0, penalties = 0;
    double overs = 0;
    int minutes = 0;
    QString highlights;
};

// One side's points columns; an empty box is nothing.
struct TSidePoints
{
    std::optional<double> points;  // match points from the result type
    double batting = 0, bowling = 0, oversPenalties = 0, total = 0;
    int resultType = 0;
};

// The points part of a scorecard: the four innings ([team 0/1][innings 0/1]) and both sides.
struct TCricketPoints
{
    TInningsEntry innings[2][2];
    TSidePoints side[2];
    bool forfeit = false;
};

// Bowling, batting and totals of both sides.
void RecalculateAllPoints(TCricketPoints &card, const TBonusSettings &s);
// The extras of all four innings.
void RecalculateAllExtras(TCricketPoints &card);
// Team (1 or 2) chose a result type: its points, and for team 1 the other
// side's type and points; FORFEIT when either side's type names a forfeit.
void ChooseResultType(TCricketPoints &card, const QList<TResultType> &types, int team, int typeId);

// The winner from the match points: team 1 or team 2, 0 when equal; Played
// false (and the winner left as it was) when either side has no points.
struct TWinnerDecision
{
    bool played = true;
    std::optional<int> winner;  // nothing: leave WINNER as it is
};
TWinnerDecision DecideWinner(const std::optional<double> &points1, const std::optional<double> &points2,
                             int team1, int team2);

} // namespace pennant::results
