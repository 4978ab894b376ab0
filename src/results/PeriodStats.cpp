/*
 * Holds the rules for period numbers and scores as plain functions without database access or
 * shared state. TeamStatPeriodSql builds its names from PeriodName, so the SQL and the program use
 * the same wording.
 */
#include "results/PeriodStats.h"

namespace pennant::results {

QString PeriodName(int periodNo)
{
    if (periodNo == 0)
        return QStringLiteral("Total");
    if (periodNo >= 1 && periodNo <= 4)
        return QStringLiteral("Qtr %1").arg(periodNo);
    // Extra periods count from 1 again: 5 gives "XT 1" and 10 gives "XT 6".
    if (periodNo >= 5 && periodNo <= 10)
        return QStringLiteral("XT %1").arg(periodNo - 4);
    return {};
}

QString TeamStatPeriodSql()
{
    QString names = QStringLiteral("Select Case PeriodNo when 0 then '%1'").arg(PeriodName(0));
    for (int p = 1; p <= 10; ++p)
        names += QStringLiteral(" when %1 then '%2'").arg(p).arg(PeriodName(p));
    // Period 0 sorts as 99, which puts the total after period 10. The 2 in the order is that
    // Period column.
    return names + QStringLiteral(" end PeriodDesc,Case PeriodNo when 0 then 99 else PeriodNo end Period,t.* from "
                                  "TeamStat t where t.TeamID=:TeamID and t.MatchID=:MatchID order by 2");
}

// Mode 1 with count 4 gives 0, 1, 2, 3, 4, total included; mode 5 with count 2 gives 5, 6.
QList<int> PeriodsToAdd(int count, int mode)
{
    QList<int> periods;
    if (mode == 1)
        for (int p = 0; p <= count; ++p)
            periods << p;
    else
        for (int p = mode; p < mode + count; ++p)
            periods << p;
    return periods;
}

TPeriodCommands PeriodCommandsEnabled(int last)
{
    TPeriodCommands c;
    c.addQuarters = last < 3;
    c.addHalves = last <= 0;
    c.addExtra = last >= 4 && last <= 9;
    c.removeExtra = last > 4;
    return c;
}

int PeriodScoreValue(const QString &cell)
{
    bool ok = false;
    const int v = cell.trimmed().toInt(&ok);
    return ok ? v : 0;
}

int SumPeriodScores(const QStringList &cells)
{
    int sum = 0;
    for (const QString &c : cells)
        sum += PeriodScoreValue(c);
    return sum;
}

TVolleyballTotals VolleyballSetTotals(const QVariant side1[5], const QVariant side2[5])
{
    TVolleyballTotals t;
    for (int i = 0; i < 5; ++i) {
        const double a = side1[i].isNull() ? 0 : side1[i].toDouble();
        const double b = side2[i].isNull() ? 0 : side2[i].toDouble();
        t.points[0] += a;
        t.points[1] += b;
        // Skipped only when both sides are null. With one side null, that side counts as 0 and the
        // set is still decided.
        if (side1[i].isNull() && side2[i].isNull())
            continue;
        if (a > b)
            t.sets[0] += 1;
        else if (a == b) {
            t.sets[0] += 0.5;
            t.sets[1] += 0.5;
        } else
            t.sets[1] += 1;
    }
    return t;
}

} // namespace pennant::results
