/*
 * Loads the statistic columns a competition uses, evaluates their formulas on a row, and checks
 * and converts typed figures. The column readers return descriptions in display order, and the
 * formula pass walks that same list, so the order also settles which calculated value is written
 * first. The list of fields without totals feeds into the readers. Made and attempted figures are
 * compared in pairs, and playing time is held as decimal minutes but shown as minutes and seconds.
 */
#include "results/StatEntry.h"

#include "ladders/StatValues.h"
#include "ladders/TCalcul.h"

#include <platform/db/DataSet.h>
#include <platform/db/Query.h>

#include <QLocale>

#include <cmath>

namespace pennant::results {

namespace {

// Gives 'S', 'A' or a blank for no total; an empty evaluation counts as 'S'. The field is
// upper-cased before the lookup, so noTotals must hold upper-case names.
QChar totalOf(const QString &evaluation, const QString &field, const QStringList &noTotals)
{
    const QString e = evaluation.trimmed().toUpper();
    if (noTotals.contains(field.toUpper()))
        return QLatin1Char(' ');
    if (e.isEmpty() || e == QLatin1String("S"))
        return QLatin1Char('S');
    if (e == QLatin1String("A"))
        return QLatin1Char('A');
    return QLatin1Char(' ');
}

// Accepts "T" and "True" in either case as well as a boolean, whose text is "true". A stored 1
// does not count as true.
bool isTrue(const QVariant &v)
{
    return v.toString().trimmed().toUpper().startsWith(QLatin1Char('T'));
}

} // namespace

QList<TStatColumn> ReadLineupColumns(db::Transaction &tr, int compId, const QStringList &fieldNames,
                                     const QStringList &noTotals)
{
    db::Query q(tr, "Select d1.CodeID, d.Name, d.Abbrev, d.Evaluation, d.MappedStat, d.DataType, d.FieldSize,"
                    " d.StatID, d1.Calc, d.SeasonStatSQL from StatCodes d, ActiveStats d1"
                    " where d.UniqueID=d1.UniqueID and d1.CompID=? and d.CodeType=-4 order by d1.DisplayOrder");
    q.setParams({compId});
    QList<TStatColumn> columns;
    for (q.open(); !q.eof(); q.next()) {
        TStatColumn c;
        const int statId = q.asVariant(7).toInt();
        // CodeID 0 marks the player number column, whatever its StatID.
        c.field = q.asInt(0) == 0 ? QStringLiteral("PLAYNO") : QStringLiteral("STAT%1").arg(statId);
        // A statistic without a field in the caller's list is dropped, so the result can be
        // shorter than the competition's active statistics.
        if (!fieldNames.contains(c.field))
            continue;
        c.hint = q.asString(1);
        c.caption = q.asString(2);
        c.total = totalOf(q.asString(3), c.field, noTotals);
        c.mappedStat = q.asVariant(4).toInt();
        c.checkBox = statId == 31 && q.asString(5).trimmed().toUpper() == QLatin1String("B");
        // -1 stands for no fixed number of decimals, used when FieldSize is empty, zero or
        // negative.
        c.decimals = q.asVariant(6).toInt() > 0 ? q.asVariant(6).toInt() : -1;
        c.calculated = isTrue(q.asVariant(8));
        // The formula is copied only for calculated columns; ApplyStatFormulas skips an empty one,
        // so typed columns keep their values. Single quotes become double quotes before the text
        // reaches the evaluator.
        if (c.calculated)
            c.formula = q.asString(9).replace(QLatin1Char('\''), QLatin1Char('"'));
        columns << c;
    }
    return columns;
}

// Unlike the lineup reader this one does not filter by field names, so a column may name a field
// the row lacks; ApplyStatFormulas passes over those.
QList<TStatColumn> ReadTeamStatColumns(db::Transaction &tr, int compId, int sportId, const QStringList &noTotals)
{
    db::Query q(tr, "Select a.Calc, s.StatID, s.SeasonStatSQL, s.Abbrev, s.Name, s.Evaluation from ActiveStats a"
                    " join StatCodes s on s.UniqueID=a.UniqueID and s.CodeType=-5 where s.SportID=? and a.CompID=?"
                    " order by a.DisplayOrder");
    q.setParams({sportId, compId});
    QList<TStatColumn> columns;
    for (q.open(); !q.eof(); q.next()) {
        TStatColumn c;
        const int statId = q.asVariant(1).toInt();
        c.field = QStringLiteral("STAT%1").arg(statId);
        c.caption = q.asString(3);
        c.hint = q.asString(4);
        c.calculated = isTrue(q.asVariant(0));
        if (c.calculated)
            c.formula = q.asString(2).replace(QLatin1Char('\''), QLatin1Char('"'));
        // Fields above STAT40 get no total whatever their evaluation says.
        c.total = statId > 40 ? QLatin1Char(' ') : totalOf(q.asString(5), c.field, noTotals);
        columns << c;
    }
    return columns;
}

// The first four fields apply to every sport and the switch adds to them. Keep the names in upper
// case, because totalOf compares them that way.
QStringList NoTotalFields(int sportId)
{
    QStringList f{"PLAYNO", "ROLES", "STARTED", "STAT31"};
    switch (sportId) {
    case 2:
    case 4: f << "STAT14" << "STAT15"; break;
    case 6: f << "STAT3" << "STAT6" << "STAT17" << "STAT27"; break;
    case 11: f << "STAT7" << "STAT8" << "STAT12" << "STAT23" << "STAT17" << "STAT18" << "STAT19"; break;
    case 19:
    case 22: f << "STAT3"; break;
    default: break;
    }
    return f;
}

// Each result is written into the row before the next formula is evaluated, so a formula that
// builds on another calculated column needs to come after it in columns. The field named by
// skipField keeps its value.
void ApplyStatFormulas(db::DataSet &row, const QList<TStatColumn> &columns, const QString &extraVariables,
                       const db::DataSet *other, const QString &skipField)
{
    TCalcul calc;
    const int playerField = row.fieldIndex(QStringLiteral("PLAYERID"));
    // PLAYERID -999 marks the team's own row, where only STAT24 is calculated. A row without a
    // PLAYERID field is treated as an ordinary one.
    const bool teamRow = playerField >= 0 && row.value(playerField).toInt() == -999;
    for (const TStatColumn &c : columns) {
        if (c.formula.trimmed().isEmpty() || c.field.compare(skipField, Qt::CaseInsensitive) == 0)
            continue;
        if (teamRow && c.field.toUpper() != QLatin1String("STAT24"))
            continue;
        const int field = row.fieldIndex(c.field);
        if (field < 0)
            continue;
        // The evaluator is told whether the target field takes text ('A') or a number ('N').
        const QChar kind = row.field(field).type == db::FieldType::VarChar ||
                                   row.field(field).type == db::FieldType::Char
                               ? QLatin1Char('A')
                               : QLatin1Char('N');
        QVariant v;
        // A leading "O:" means the formula reads the other data set instead of this row. Without
        // an open, non-empty one the field keeps its old value. All "O:" marks are removed, and
        // extraVariables are not passed on this path.
        if (c.formula.trimmed().startsWith(QLatin1String("O:"), Qt::CaseInsensitive)) {
            if (!other || !other->isOpen() || other->isEmpty())
                continue;
            QString f = c.formula;
            f.remove(QLatin1String("O:"), Qt::CaseInsensitive);
            v = EvalStatFormula(calc, f, *other, kind);
        } else {
            v = EvalStatFormula(calc, c.formula, row, kind, extraVariables);
        }
        row.setValue(field, v);
    }
}

// One name=value pair per line: super goals worth 9 give U=1 and S=9. Both names are defined even
// when super goals are off, with value 0.
QString TeamFormulaVariables(int sportId, bool useSuperGoals, double superGoalPts)
{
    if (sportId != 1)
        return {};
    return useSuperGoals ? QStringLiteral("U=1\nS=%1").arg(superGoalPts) : QStringLiteral("U=0\nS=0");
}

// Works in both directions: STAT4 gives STAT5 and STAT5 gives STAT4. The attempted field stands
// first in each pair, an order MadeExceedsAttempted relies on.
QString AttemptPairField(const QString &field)
{
    static const char *pairs[][2] = {{"STAT1", "STAT2"}, {"STAT4", "STAT5"}, {"STAT15", "STAT16"}};
    const QString f = field.toUpper();
    for (const auto &p : pairs) {
        if (f == QLatin1String(p[0]))
            return QString::fromLatin1(p[1]);
        if (f == QLatin1String(p[1]))
            return QString::fromLatin1(p[0]);
    }
    return {};
}

// Either field of the pair may be the one being checked: STAT1 with 3 against 5 in STAT2 is true,
// and so is STAT2 with 5 against 3. A blank on either side passes, so a pair can be filled in one
// field at a time.
bool MadeExceedsAttempted(const QString &field, const QVariant &value, const QVariant &otherValue)
{
    const QString other = AttemptPairField(field);
    if (other.isEmpty() || value.isNull() || !value.isValid() || otherValue.isNull() || !otherValue.isValid() ||
        value.toString().trimmed().isEmpty() || otherValue.toString().trimmed().isEmpty())
        return false;
    // The made field is the second of its pair.
    const QString f = field.toUpper();
    const bool isMade = f == QLatin1String("STAT2") || f == QLatin1String("STAT5") || f == QLatin1String("STAT16");
    const double made = isMade ? value.toDouble() : otherValue.toDouble();
    const double attempted = isMade ? otherValue.toDouble() : value.toDouble();
    return made > attempted;
}

QString MadeAboveAttemptedMessage()
{
    return QStringLiteral("Points made cannot be greater than points attempted, please retry.");
}

// The fraction is a part of a minute, not seconds: 12.5 gives "12:30", and 7.1 gives "7:06" with
// the zero put in for seconds below 10.
QString MinutesText(const QVariant &value)
{
    if (value.isNull() || !value.isValid() || value.toString().trimmed().isEmpty())
        return QStringLiteral("0:00");
    const double v = value.toDouble();
    const int minutes = int(std::floor(v));
    const int seconds = int(std::lround((v - minutes) * 60));
    return seconds < 10 ? QStringLiteral("%1:0%2").arg(minutes).arg(seconds)
                        : QStringLiteral("%1:%2").arg(minutes).arg(seconds);
}

// Blank text is a valid 0, while no value means the text was refused.
std::optional<double> ParseMinutesText(const QString &text)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return 0.0;
    const int colon = t.indexOf(QLatin1Char(':'));
    if (colon < 0) {
        // Whole minutes (or minutes with a decimal fraction).
        bool ok = false;
        const double minutes = QLocale::c().toDouble(t, &ok);
        if (!ok || minutes < 0 || !std::isfinite(minutes))
            return std::nullopt;
        return minutes;
    }
    const int minutes = t.left(colon).trimmed().toInt();
    QString after = t.mid(colon + 1);
    // After a leading zero just the next digit is read, otherwise up to two: "12:05" gives 12 +
    // 5/60 and "12:30" gives 12.5.
    const QString secondsText = after.startsWith(QLatin1Char('0')) ? after.mid(1, 1) : after.left(2);
    return minutes + secondsText.toInt() / 60.0;
}

QString MinutesRefusedMessage(const QString &text)
{
    return QStringLiteral("\"%1\" is no time played: type minutes (30) or minutes and seconds (12:30).").arg(text);
}

} // namespace pennant::results
