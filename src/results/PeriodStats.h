#pragma once
// A side's team statistics by period: period 0 is the whole match, 1 to 4
// the quarters (halves are periods 1 and 2), 5 to 10 the extra periods. The
// period score grid adds up the periods' scores (STAT21) into the match
// score; volleyball's set scores (STAT1 to STAT5) give the sets and points.
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace pennant::results {

// "Total", "Qtr 1" ... "Qtr 4", "XT 1" ... "XT 6"; no name above 10.
QString PeriodName(int periodNo);
// The team statistics select of a side, the total row last (PeriodDesc, Period, t.*).
QString TeamStatPeriodSql();

// The period numbers AddPeriods creates: mode 1 gives 0 to Count, any other
// mode Count periods from the number Mode.
QList<int> PeriodsToAdd(int count, int mode);

// Which period commands are enabled with L the side's highest period (-1 none).
struct TPeriodCommands
{
    bool addQuarters = false, addHalves = false, addExtra = false, removeExtra = false;
};
TPeriodCommands PeriodCommandsEnabled(int lastPeriod);

// The sum of the period score cells, each read as a whole number (0 when none).
int SumPeriodScores(const QStringList &cells);
// A score cell as stored: its whole number, 0 when none.
int PeriodScoreValue(const QString &cell);

// Volleyball: sets won (a tied set half each; a set empty on both sides not
// counted) and the points of each side.
struct TVolleyballTotals
{
    double sets[2] = {0, 0};
    double points[2] = {0, 0};
};
TVolleyballTotals VolleyballSetTotals(const QVariant side1[5], const QVariant side2[5]);

} // namespace pennant::results
