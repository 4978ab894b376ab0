#pragma once
// The statistics grids of the full match entry window: which statistic
// columns a line-up or a team statistics grid shows (from the competition's
// active statistics), the totals they get, the calculated statistics worked
// out when a row is posted, and the basketball entry rules.
#include <platform/db/Transaction.h>

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <optional>

namespace pennant::db {
class DataSet;
}

namespace pennant::results {

// One statistic column of a grid.
struct TStatColumn
{
    QString field;        // "STAT7", or "PLAYNO" for the playing number
    QString caption;      // Abbrev
    QString hint;         // Name
    bool calculated = false;
    QString formula;      // calculated: SeasonStatSQL with ' turned into "
    QChar total;          // 'S' sum, 'A' average, ' ' none
    bool checkBox = false;   // STAT31 of data type "B"
    int decimals = -1;    // FieldSize of a floating-point statistic (-1: as it comes)
    int mappedStat = 0;
};

// The active player-game statistics (code type -4) of the competition, in
// display order, that name a field of FieldNames (upper case); a statistic
// naming no field takes no column.
QList<TStatColumn> ReadLineupColumns(db::Transaction &tr, int compId, const QStringList &fieldNames,
                                     const QStringList &noTotals);
// The active team-game statistics (code type -5) of the sport in the
// competition. Basketball's STAT20 is never editable; numbers above 40 get no total.
QList<TStatColumn> ReadTeamStatColumns(db::Transaction &tr, int compId, int sportId, const QStringList &noTotals);

// Field names that never get a footer total, by sport.
QStringList NoTotalFields(int sportId);

// Works out the calculated statistics of the row being posted: every formula
// except that of SkipField, over the row's statistic fields (Extra: lines
// name=value). On a team's own line-up row (PlayerID -999) only STAT24.
// A formula beginning "O:" reads the Other data set's current row instead,
// without extra variables. Results are stored in the row.
void ApplyStatFormulas(db::DataSet &row, const QList<TStatColumn> &columns, const QString &extraVariables,
                       const db::DataSet *other = nullptr, const QString &skipField = {});

// Football's team formula variables: "U=1" and "S=<SuperGoalPts>" with super
// goals in use, else "U=0" and "S=0"; other sports none.
QString TeamFormulaVariables(int sportId, bool useSuperGoals, double superGoalPts);

// Basketball: the attempted/made pairs (STAT1/STAT2, STAT4/STAT5,
// STAT15/STAT16). True when giving Field the value Value makes a made count
// greater than its attempts (the other field of the pair holding a value).
bool MadeExceedsAttempted(const QString &field, const QVariant &value, const QVariant &otherValue);
// The other field of Field's pair; empty when Field is in no pair.
QString AttemptPairField(const QString &field);
QString MadeAboveAttemptedMessage();

// Basketball minutes played (STAT20): minutes with the seconds as a fraction.
// 12.5 -> "12:30", 7.05 -> "7:03", empty -> "0:00".
QString MinutesText(const QVariant &value);
// "9:05" and "9:5" -> 9 + 5/60; "" -> 0; "30" -> 30 (minutes without a
// colon are whole minutes, "12.5" twelve and a half); a text that is no
// number of minutes ("abc", "-3") -> nothing, and the value stays.
std::optional<double> ParseMinutesText(const QString &text);
// What the grid says when the minutes typed are refused.
QString MinutesRefusedMessage(const QString &text);

} // namespace pennant::results
