#pragma once
// How one match changes the ladder rows of its two sides, by the
// competition's points rules and sport: pure functions over plain rows, used
// by the ladder rebuild (StatsModule.cpp) for every counted match it folds in.
//
// Sports whose scoring differs here: cricket (7) counts innings runs and
// wickets, total points as match points and bonus/penalty points; lawn bowls
// (3) counts sets or rinks; Gaelic football (14) leaves a forfeit out; every
// other sport uses win/loss/draw points and the match scores.
#include <QChar>
#include <QString>
#include <QVariant>

namespace pennant {

// The ladder settings of a competition, read from its COMP row.
struct TLadderSettings
{
    int Sport_ID = 0;
    int Ladder_ID = 0;
    double Win_Pts = 0, Loss_Pts = 0, Draw_Pts = 0, Draw_Pts_No_Score = 0, Bye_Pts = 0, Forfeit_Pts = 0,
           Forfeit_pts_ag = 0, Penalty_Points = 0;
    bool Byes_to_Played = false, Washouts_to_Played = false;
    int Forfeit_win_for = 0, Forfeit_win_agst = 0;
    double Rink_win_pts = 0, Rink_loss_pts = 0, Rink_tie_pts = 0;
    int Num_Rinks = 0;
    double score_for_bye = 0, score_ag_bye = 0;
    bool bonus_pts_innings_sep = false;
    bool FWinstoWins = false, FWinstoPlayed = false, FLossestoLosses = false, FLossestoPlayed = false;
    bool UseTeamLadderPts = false;
    bool RinksScoring = false;
    int NumGroups = 0;
    int CompStyle = 0;
    QChar StreakRule = QLatin1Char('N');  // first character of StreakType, 'N' when empty
};

// The totals one side of one match adds to its ladder row.
struct TMatchSideTotals
{
    double ScoreFor = 0, ScoreAgainst = 0, MatchPoints = 0;
    int WicketsFor = 0, WicketsAgainst = 0;
};

// One LADDERS2 row as the rebuild builds it (the CALC columns are computed in
// the database from the template's formulas).
struct TLadderRow
{
    int TeamID = 0, CompID = 0, RoundNo = 0, GroupNo = 0;
    int Played = 0, Won = 0, Lost = 0, Drawn = 0, Byes = 0, Forfeits = 0, ForfeitWins = 0, Washouts = 0;
    double For_ = 0, Against = 0;
    int For2 = 0, Against2 = 0;
    double InningsFor = 0, InningsAgst = 0, SetsForBowls = 0, SetsAgstBowls = 0;
    double Points = 0, BonusPoints = 0, PenaltyPoints = 0, Percentage = 0;
    int HomeWins = 0, HomeLosses = 0, AwayWins = 0, AwayLosses = 0, ConfWins = 0, ConfLosses = 0;
    QString WDLRecord = QStringLiteral(" ");
    bool IncludeinLadder = true;
    int Posn = 0;
    QVariant GroupPosition;
    QVariant Last5;
    int Last5Wins = 0, Last5Draws = 0, Last5Losses = 0, Streak = 0;
    double TStat[12] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
};

// One counted match as the rebuild reads it (nulls read as 0).
struct TLadderMatch
{
    int matchId = 0, groupNo = 0, roundNo = 0;
    int team1 = 0, team2 = 0, winner = 0;
    bool forfeit = false, washout = false;
    double score1 = 0, score2 = 0, total1 = 0, total2 = 0;
    double innings1 = 0, innings2 = 0, overPen1 = 0, overPen2 = 0, bat1 = 0, bat2 = 0, bowl1 = 0, bowl2 = 0;
    double ladPts1 = 0, ladPts2 = 0, points1 = 0, points2 = 0;
};

// A team's first and second innings of a cricket match (TEAMINNINGS).
struct TTeamInnings
{
    bool has1 = false, has2 = false;
    int score1 = 0, wkts1 = 0, score2 = 0, wkts2 = 0;
};

// A team's rinks of a bowls match scored by rinks (TEAMSTATBOWLS).
struct TRinkResults
{
    double won = 0, lost = 0, tied = 0;
};

// What the rebuild knows of one side beyond the match row.
struct TMatchSideFacts
{
    bool bothInGroup = false;                       // both sides are competitors of the group
    const TTeamInnings *innings = nullptr;          // cricket: the side's innings (none: 0 for 0)
    const TTeamInnings *opponentInnings = nullptr;  // cricket: the other side's
    const TRinkResults *rinks = nullptr;            // bowls by rinks
};

// The percentage of a row for a sport (5 decimal places in the ladder); 0 when
// the sport's formula has a zero divisor.
double CalcLadderPercentage(int sportId, int decPts, const TLadderRow &row);

// A bye: Byes (and Played with Byes_to_Played), the bye scores and points,
// "B" on the record; the percentage again.
void addBye(TLadderRow &row, const TLadderSettings &s);

// The result counters of side 1 or 2 (played or washout, won/lost/drawn,
// home/away and conference counts, the record letter) and its match points;
// bonus and penalty points where the sport keeps them.
void addMatchResult(TLadderRow &row, TMatchSideTotals &t, const TLadderSettings &s, const TLadderMatch &m, int side,
                    bool bothInGroup);
// The side's scores (cricket: runs and wickets of its innings) and the
// innings / sets columns.
void collectMatchScores(TLadderRow &row, TMatchSideTotals &t, const TLadderSettings &s, const TLadderMatch &m,
                        int side, const TTeamInnings *innings, const TTeamInnings *opponentInnings);
// A forfeit: forfeit wins or forfeits (counted as wins/losses and played as
// the settings say), forfeit points and scores by sport.
void addForfeitResult(TLadderRow &row, TMatchSideTotals &t, const TLadderSettings &s, const TLadderMatch &m,
                      int side);
// Adds the side's totals to the row: scores, wickets, rink points, and the
// match points (or the match's stored ladder points with UseTeamLadderPts).
void applyMatchTotals(TLadderRow &row, TMatchSideTotals &t, const TLadderSettings &s, const TLadderMatch &m, int side,
                      const TRinkResults *rinks);

// One side of one match that is not a bye: the forfeit or the result with
// its scores, the totals, the percentage again.
void addMatchSide(TLadderRow &row, const TLadderSettings &s, const TLadderMatch &m, int side,
                  const TMatchSideFacts &facts);

} // namespace pennant
