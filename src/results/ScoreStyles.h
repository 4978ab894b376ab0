#pragma once
// How a typed result becomes scores, the "Match Result" choice, the winner
// and the result points, by the sport and the competition's score style.
// Pure functions: the full match entry window feeds them what was typed and
// writes what they give into its match row; the save stores it.
//
// Sports (Comp.Sport_ID): 1 Football, 3 Lawn Bowls, 10 Soccer, 13 Table
// Tennis, 14 Gaelic Football, 15 Tennis, 16 Badminton, 17 Squash, 22 Handball.

#include <QString>
#include <QStringList>
#include <QVariant>

#include <optional>

namespace pennant::results {

// The "Match Result" choice, in the order of its items.
enum class MatchChoice { Team1 = 0, Team2 = 1, Draw = 2 };

// A typed number: blanks and thousands separators ignored; a text that does
// not read as a number counts 0.
double ReadScoreNumber(const QString &text);
// A score that takes whole numbers only (goals, behinds, quarters, innings,
// set scores), as every result window reads it from a cell, an editor or a
// stored column: NULL or an empty text is not entered and counts 0; a number,
// or a text read with "." as its decimal point, must be whole. A fraction
// (one stored so earlier, say) is never cut down: Refusal then says in words
// what Caption of Side holds.
struct TWholeScore
{
    int value = 0;
    bool entered = false;
    QString refusal;   // empty when the value reads as a whole number or is empty
};
TWholeScore ReadWholeScore(const QVariant &value, const QString &caption, const QString &side);
// A set score of an individual match (a rubber) typed in the games grid:
// empty or unreadable text counts 0.
int ReadSetScore(const QString &text);

// Football: goals x 6 + behinds (+ super goals x SuperGoalPts when the
// competition uses super goals), and the score text kept with the side's
// statistics (STAT44): "10.8-68", "1.10.8-77". Both result windows score a
// side by it. Gaelic Football: goals x 3 + points.
struct TFootballScore
{
    int total = 0;
    QString text;
};
TFootballScore FootballScoreText(int goals, int behinds, int superGoals, bool useSuperGoals, double superGoalPts);
int GaelicScore(double goals, double points);

// The choice the two typed scores give: the greater side wins, equal is a
// draw. None unless both texts hold something.
std::optional<MatchChoice> ChoiceFromScoreTexts(const QString &score1, const QString &score2);

// Lawn bowls by sets: the set scores of both sides ([side][set], set index 2
// the tie break, the deciding set), as both result windows read them (the
// full entry's set editors, the quick entry's set cells, TEAMSTAT's STAT28 to
// STAT30): whole numbers of shots, an empty one counting 0. Refusal names the
// first that is not a whole number; the values are then not to be scored.
QString BowlsSetCaption(int set);   // "Set 1", "Set 2", "Tie Break"
struct TBowlsSetScores
{
    int value[2][3] = {};
    bool entered[2][3] = {};
    QString refusal;
};
TBowlsSetScores ReadBowlsSetScores(const QVariant values[2][3], const QString sides[2]);

// The result of a match by sets, one rule for every window: set 1 and set 2
// count 1 to the higher side and half to each when tied; the tie break
// counts 1 to its higher side once set 2 was played (either side scored in
// it: a set lost 0-12 was played). Nothing but a drawn choice while both
// set 1 scores are 0.
struct TBowlsSetResult
{
    bool written = false;     // false: only the choice (a draw) is given, nothing else changes
    bool winnerSet = false;   // Winner is to be written (0 for a draw, else the side)
    MatchChoice choice = MatchChoice::Draw;
    double points[2] = {0, 0};   // sets 1 and 2, a tied set half each (the full entry's Team1_Points)
    double sets[2] = {0, 0};     // the points with the tie break: what decides (the quick entry's Sets)
    int setsWon[2] = {0, 0};     // Team1_Bowling_Pts / Team2_Bowling_Pts
    int score[2] = {0, 0};       // Team_1_Score / Team_2_Score (sets 1 and 2)
};
TBowlsSetResult CalcBowlsSetResult(const TBowlsSetScores &scores);
TBowlsSetResult CalcBowlsSetResult(const int side1[3], const int side2[3]);

// Checks the set scores of a set-play bowls match before the save. False
// with Reason when they may not be saved. Knockout: the competition's
// CompStyle is 2.
bool ValidateBowlsSets(const TBowlsSetScores &scores, bool knockout, QString &reason);

// One individual match (a rubber) from its set scores.
struct TGameSets
{
    QStringList side1, side2;   // set scores as typed, set 1 first (up to 9)
    QString result;             // the game's Result text as it stands
    QVariant points1, points2;  // "T1 Pts" / "T2 Pts" as they stand
};
// Result texts of a game and their MATCHSCORES.MatchStatus letters.
QString GameResultText(QChar status);
QChar GameResultStatus(const QString &text);
// Decides the game: "Defeated" / "Lost to" when a side won SetsToWin sets and
// more than the other, "Incomplete" when sets were won but nobody has enough;
// a game won on forfeit keeps its result; a game without a won set is left
// as it is. A set counts for the side with the higher score when that score
// reaches WinningScore; a tied set counts for neither. Points: style "W" the
// sets won; otherwise the winner also gets the sets not played.
TGameSets DecideGameFromSets(const TGameSets &game, int setsPerMatch, int winningScore, bool winPointsStyle);

// The whole match from the sides' statistics rows built from its games
// (STAT2 games won, STAT4 sets won, STAT5 set points won, STAT7 game points).
struct TSideGameStats
{
    double stat2 = 0, stat4 = 0, stat5 = 0, stat7 = 0;
};
struct TCompPoints
{
    QString scoreStyle;            // "W" win points, anything else bonus points
    double bonus1 = 0, bonus2 = 0; // per rubber won / per set or game won (style "W"); "B": per rubber, bonus
    double winPts = 0, lossPts = 0, drawPts = 0;
};
struct TGamesResult
{
    MatchChoice choice = MatchChoice::Draw;
    double score1 = 0, score2 = 0;
};
TGamesResult CalcResultFromGames(int sportId, const TSideGameStats &side1, const TSideGameStats &side2,
                                 const TCompPoints &comp);

// The winner the save writes (sports other than lawn bowls): none when both
// scores are empty, else the chosen side's team, 0 for a draw. Played when
// there is a winner value.
struct TMatchOutcome
{
    std::optional<int> winner;
    bool played = false;
};
TMatchOutcome DecideMatchOutcome(const QVariant &score1, const QVariant &score2, MatchChoice choice, int team1,
                                 int team2);

} // namespace pennant::results
