/*
 * Holds the rules behind pick lists as plain functions with no window and no shared changing
 * state. One group cuts, checks and builds order clauses, another limits the number of chosen rows
 * and finds the starting row of a date list, and the rest format values and turn the dialog's
 * outcome into a key and a description. Both clause builders go through CheckSortText before they
 * put sort text into SQL.
 */
#include "reports/PickList.h"

#include "core/EPYCException.h"

#include <QDate>
#include <QDateTime>
#include <QRegularExpression>

namespace pennant {

namespace {

// Used to find word boundaries; "$" counts because Firebird allows it in identifiers.
bool isWordChar(QChar c)
{
    return c.isLetterOrNumber() || c == u'_' || c == u'$';
}

// The position of "order" followed by blanks and "by" at Pos, or -1.
int orderByAt(const QString &sql, int pos)
{
    // mid returns a shorter text near the end of the string, so no range check is needed.
    if (sql.mid(pos, 5).compare(QStringLiteral("order"), Qt::CaseInsensitive) != 0)
        return -1;
    // Rejects a match inside a longer word, such as "reorder by"; the test after "by" does the
    // same for "order bypass".
    if (pos > 0 && isWordChar(sql.at(pos - 1)))
        return -1;
    int i = pos + 5;
    const int blanksFrom = i;
    while (i < sql.size() && sql.at(i).isSpace())
        ++i;
    if (i == blanksFrom)
        return -1;
    if (sql.mid(i, 2).compare(QStringLiteral("by"), Qt::CaseInsensitive) != 0)
        return -1;
    if (i + 2 < sql.size() && isWordChar(sql.at(i + 2)))
        return -1;
    return pos;
}

} // namespace

// Cuts at the first "order by" outside quotes and parentheses, so one inside a subselect stays.
// "Select a from (Select b from t order by b) x order by a" loses only its last three words. A
// doubled quote inside a literal closes and reopens it, which leaves the state right.
QString CutOrderBy(const QString &sql)
{
    QChar quote;
    int depth = 0;
    for (int i = 0; i < sql.size(); ++i) {
        const QChar c = sql.at(i);
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            continue;
        }
        if (c == u'\'' || c == u'"') {
            quote = c;
        } else if (c == u'(') {
            ++depth;
        } else if (c == u')') {
            // A stray closing parenthesis must not make the depth negative, or a later top-level
            // "order by" would be missed.
            if (depth > 0)
                --depth;
        } else if (depth == 0 && orderByAt(sql, i) >= 0) {
            return sql.left(i);
        }
    }
    return sql;
}

// Accepts column numbers and names with at most one qualifier, so "2" and "p.City DESC, Name" pass
// while "Upper(Name)" and "a.b.c" fail. split keeps empty parts, so "a,,b" and a trailing comma
// fail too.
bool IsValidSortText(const QString &sort)
{
    static const QRegularExpression item(
        QStringLiteral(R"(^\s*([0-9]+|[A-Za-z_][A-Za-z0-9_$]*(\.[A-Za-z_][A-Za-z0-9_$]*)?)(\s+(ASC|DESC))?\s*$)"),
        QRegularExpression::CaseInsensitiveOption);
    if (sort.trimmed().isEmpty())
        return false;
    const QStringList items = sort.split(u',');
    for (const QString &i : items)
        if (!item.match(i).hasMatch())
            return false;
    return true;
}

void CheckSortText(const QString &sort)
{
    if (!IsValidSortText(sort))
        throw EPYCException(QStringLiteral("The sort order \"%1\" of this list is not valid.").arg(sort));
}

QString PickOrderClause(const QString &sort, bool descending)
{
    // "0" asks for no ordering. It is tested first because the pattern would accept it as a column
    // number.
    if (sort.trimmed() == QStringLiteral("0"))
        return {};
    CheckSortText(sort);
    static const QRegularExpression ownDirection(QStringLiteral(R"(\s(ASC|DESC)\s*$)"),
                                                 QRegularExpression::CaseInsensitiveOption);
    const QString trimmed = sort.trimmed();
    // A direction written at the end of the sort text wins over the descending argument.
    if (ownDirection.match(trimmed).hasMatch())
        return QStringLiteral("Order by ") + trimmed;
    return QStringLiteral("Order by ") + trimmed + (descending ? QStringLiteral(" DESC") : QStringLiteral(" ASC"));
}

QString ChoiceOrderClause(const QString &sort)
{
    CheckSortText(sort);
    return QStringLiteral("Order by ") + sort.trimmed();
}

TPickCounts PickCounts(bool multiSelect, int requiredCount, int defaultValue)
{
    TPickCounts counts;
    if (!multiSelect || requiredCount <= 0)
        return counts;
    counts.Required = requiredCount;
    // With 5 required, a default of 2 gives a minimum of 2, while a default of 8 exceeds the limit
    // and gives 1.
    if (defaultValue != PickNoDefault)
        counts.Minimum = requiredCount >= defaultValue ? defaultValue : 1;
    return counts;
}

// An empty text means the selection is acceptable; without a required count there is no limit to
// check.
QString PickCountWarning(int selected, const TPickCounts &counts)
{
    if (counts.Required <= 0)
        return {};
    if (selected < counts.Minimum)
        return QStringLiteral("You have selected %1 row(s) when at least %2 are required.")
            .arg(selected)
            .arg(counts.Minimum);
    if (selected > counts.Required)
        return QStringLiteral("You have selected %1 row(s) when a maximum of %2 are required.")
            .arg(selected)
            .arg(counts.Required);
    return {};
}

// first and last are the day numbers at the two ends of the list. For a list running from 100 down
// to 90, a default of 105 gives row 0, and 95 gives the row of day 95 or of the nearest earlier
// day found. A default of 80 gives -1.
int DateDefaultRow(qint64 first, qint64 last, int rowCount, qint64 defaultValue,
                   const std::function<int(qint64)> &rowOfDay)
{
    if (rowCount <= 0)
        return -1;
    if (first >= last && defaultValue >= first)
        return 0;
    if (first <= last && defaultValue <= last)
        return rowCount - 1;
    for (qint64 day = defaultValue; day >= last; --day) {
        const int row = rowOfDay(day);
        if (row >= 0)
            return row;
    }
    return -1;
}

// Counts days from 30 December 1899, so 1 January 1900 is 2. The time of day is dropped, and a
// value that is not a date is read as a number.
qint64 DayNumber(const QVariant &value)
{
    static const QDate zero(1899, 12, 30);
    if (value.typeId() == QMetaType::QDateTime)
        return zero.daysTo(value.toDateTime().date());
    if (value.typeId() == QMetaType::QDate)
        return zero.daysTo(value.toDate());
    return value.toLongLong();
}

QString PickFlagText(const QString &fieldName, const QString &value)
{
    // These columns keep their letters; otherwise an F for SEX would be shown as "No".
    if (fieldName.compare(QStringLiteral("SEX"), Qt::CaseInsensitive) == 0
        || fieldName.compare(QStringLiteral("SINGLESORDOUBLES"), Qt::CaseInsensitive) == 0)
        return value;
    if (value == QStringLiteral("T"))
        return QStringLiteral("Yes");
    if (value == QStringLiteral("F"))
        return QStringLiteral("No");
    return value;
}

QString PickValueText(const QVariant &value)
{
    if (value.typeId() == QMetaType::QDate)
        return value.toDate().toString(QStringLiteral("dd/MM/yyyy"));
    if (value.typeId() == QMetaType::QDateTime) {
        const QDateTime dt = value.toDateTime();
        // A time of exactly midnight is left out, so such a value reads like a plain date.
        if (dt.time() == QTime(0, 0))
            return dt.date().toString(QStringLiteral("dd/MM/yyyy"));
        return dt.toString(QStringLiteral("dd/MM/yyyy hh:mm:ss"));
    }
    return value.toString();
}

QVariant PickFromSQLListResult(bool ok, bool multiSelect, const TPickRows &rows, QString &description)
{
    // The cancel value follows the type of the first column, and description is left untouched.
    if (!ok)
        return rows.FirstColumnIsText ? QVariant(PickCancelString) : QVariant(0);
    if (multiSelect) {
        // Keys and descriptions are joined by line breaks in the same row order, so line n of one
        // belongs to line n of the other.
        QStringList keys, descriptions;
        for (const QVariantList &row : rows.Selected) {
            keys << PickValueText(row.value(0));
            descriptions << PickValueText(rows.ColumnCount > 1 ? row.value(1) : row.value(0));
        }
        description = descriptions.join(u'\n');
        return keys.join(u'\n');
    }
    const QVariant key = rows.Focused.value(0);
    if (rows.ColumnCount <= 1)
        description = key.isNull() ? QStringLiteral("0") : PickValueText(key);
    else
        description = PickValueText(rows.Focused.value(1));
    return key;
}

// On cancel a text key gives an empty string, a number or date gives 0, and other types keep the
// current value.
QVariant PickFromChoiceListResult(bool ok, const TPickRows &rows, QString &description, const QVariant &current)
{
    if (!ok) {
        if (rows.FirstColumnIsText)
            return QString();
        if (rows.FirstColumnIsNumberOrDate)
            return 0;
        return current;
    }
    description = PickValueText(rows.Focused.value(1));
    return rows.Focused.value(0);
}

QVariantList PickManyFromSQLListResult(bool ok, const TPickRows &rows, QString &description)
{
    if (!ok) {
        description = QStringLiteral("Cancel");
        // Cancel returns a list holding a single 0, not an empty list; otherwise the whole focused
        // row is returned.
        return {0};
    }
    description = PickValueText(rows.Focused.value(1));
    return rows.Focused;
}

} // namespace pennant
