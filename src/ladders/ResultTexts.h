#pragma once
// What the result texts of a match are made from, read once per match: the
// match row, its competition's scoring settings, and its whole-match team
// statistics rows (period 0) or, for cricket, its innings rows. The texts
// themselves (TStatsModule::GetResultTexts) are a pure function of this.
//
// Texts by sport, for the side asked (its own score first; "plain" joins the
// two side texts with "-", "detailed" with " to "):
//   football: super goals (when used), goals, behinds and score per side from
//     the statistics rows, detailed; without both sides' rows the stored scores;
//   lawn bowls by rinks: score(total points) per side; by sets with rows of
//     both sides: the set scores (21-15,18-21,21-10), else nothing;
//   cricket: the innings per side ("6/245 & 3/120"; "R" score style writes
//     runs first), detailed; without both sides' innings the stored totals;
//   volleyball: the set scores while both sides have a set won point, else
//     the match score;
//   racquet sports: in player competitions the first game's score text, in
//     team competitions the statistics parts per side, else the match score;
//   every other sport: the two scores as whole numbers ("72-55").
#include <QList>
#include <QString>
#include <QVariant>

#include <array>
#include <optional>

namespace pennant {

// One whole-match statistics row (TEAMSTAT, period 0) or one innings
// (TEAMINNINGS) of a match. Values not stored are invalid QVariants.
struct TResultStatRow
{
    QVariant teamId;                    // null: no statistics row (left join)
    std::array<QVariant, 31> stat;      // Stat1..Stat30 at index 1..30
    // cricket
    int inningsNum = 0;
    QVariant score, wkts;
    QString finalisationCode;
};

struct TResultSource
{
    int matchId = 0;
    int sportId = 0;
    int competitorType = 1;
    QString scoreStyle;
    bool useSuperGoals = false;
    int team1 = 0, team2 = 0;
    QVariant score1, score2;      // Team_1_Score, Team_2_Score
    QVariant total1, total2;      // Team1_Total_Pts, Team2_Total_Pts
    bool forfeit = false, washout = false;
    QList<TResultStatRow> rows;   // in team and innings order; empty: no statistics
    // Player competitions of racquet sports: the first game's score texts.
    QString gameScore1, gameScore2;
};

// One game (MATCHSCORES row): its set points and status letter.
struct TMatchScoresRow
{
    std::array<std::optional<int>, 9> side1, side2;  // sets 1..9
    QString matchStatus;
};

struct TMatchScoreTexts
{
    QString matchScore1, matchScore2;  // each at most 60 characters
};

// The set scores of a game, side 1 first ("6-4,3-6,7-5"): the sets where both
// sides have points, joined by ",".
QString GameSetScores(const TMatchScoresRow &row, int side);

// Texts the result texts store as they are (no terminology applied).
namespace ResultWords {
inline const QString Processed = QStringLiteral("Processed");
inline const QString Forfeit = QStringLiteral("forfeit");
inline const QString Washout = QStringLiteral("Washout");
inline const QString WonOnForfeit = QStringLiteral("Won on forfeit");
inline const QString LostByForfeit = QStringLiteral("Lost by forfeit");
} // namespace ResultWords

} // namespace pennant
