/*
 * Turns the conditions a person set on the list's columns into one bracketed SQL condition with
 * bound values, and into a sentence that reads the same filter back. MemberFilterCondition checks
 * the column, then the operator, then that a value was given, and hands each accepted condition to
 * conditionSql, which picks the SQL by the kind of field. A condition that cannot be used throws
 * with its 1-based position, so the whole filter is refused rather than applied in part.
 */
#include "members/MemberFilterBuilder.h"

#include "core/EPYCException.h"
#include "members/MemberList.h"
#include "platform/db/UpperCase.h"
#include "platform/sys/TypedDates.h"

#include <QStringList>

namespace pennant::members {

using Op = TFilterOperator;

QString FilterOperatorCaption(TFilterOperator op)
{
    switch (op) {
    case Op::Equal: return QStringLiteral("equals");
    case Op::NotEqual: return QStringLiteral("does not equal");
    case Op::Less: return QStringLiteral("is less than");
    case Op::LessOrEqual: return QStringLiteral("is less than or equal to");
    case Op::Greater: return QStringLiteral("is greater than");
    case Op::GreaterOrEqual: return QStringLiteral("is greater than or equal to");
    case Op::StartsWith: return QStringLiteral("starts with");
    case Op::Contains: return QStringLiteral("contains");
    case Op::EndsWith: return QStringLiteral("ends with");
    case Op::IsBlank: return QStringLiteral("is blank");
    case Op::IsNotBlank: return QStringLiteral("is not blank");
    }
    // Reached only by a number cast to the enum that names none of its values; the caption is then
    // empty.
    return {};
}

bool FilterOperatorTakesValue(TFilterOperator op)
{
    return op != Op::IsBlank && op != Op::IsNotBlank;
}

QList<TFilterOperator> FilterOperatorsOf(int fieldNo)
{
    // This test comes first because IsNumberField and the other type tests throw for a number
    // outside the field table.
    if (fieldNo < 1 || fieldNo > MemberListFieldCount)
        return {};
    // Flags are stored as text fields, so they must be caught before the text test below, which
    // would offer them "contains" and the like.
    if (IsFlagField(fieldNo))
        return {Op::Equal, Op::NotEqual};
    if (IsNumberField(fieldNo) || IsDateField(fieldNo))
        return {Op::Equal, Op::NotEqual, Op::Less, Op::LessOrEqual, Op::Greater, Op::GreaterOrEqual, Op::IsBlank,
                Op::IsNotBlank};
    if (IsTextField(fieldNo))
        return {Op::Equal, Op::NotEqual, Op::StartsWith, Op::Contains, Op::EndsWith, Op::Less, Op::LessOrEqual,
                Op::Greater, Op::GreaterOrEqual, Op::IsBlank, Op::IsNotBlank};
    return {Op::Contains, Op::IsBlank, Op::IsNotBlank}; // notes
}

namespace {

// The longest text one parameter holds (a UTF-8 VARCHAR of 8191 characters).
constexpr qsizetype LongestFilterText = 8191;

// Gives a pointer into the caller's list, good for as long as that list lives and is unchanged.
// With a repeated field number the first entry wins; null when the field is not there.
const TFilterColumn *columnOf(const QList<TFilterColumn> &columns, int fieldNo)
{
    for (const TFilterColumn &c : columns)
        if (c.fieldNo == fieldNo)
            return &c;
    return nullptr;
}

QString comparison(TFilterOperator op)
{
    switch (op) {
    case Op::Equal: return QStringLiteral("=");
    case Op::NotEqual: return QStringLiteral("<>");
    case Op::Less: return QStringLiteral("<");
    case Op::LessOrEqual: return QStringLiteral("<=");
    case Op::Greater: return QStringLiteral(">");
    // GreaterOrEqual ends here, but so would StartsWith or IsBlank, so callers must deal with the
    // operators that are not plain comparisons first.
    default: return QStringLiteral(">=");
    }
}

// "%", "_" and the escape character itself stand for themselves.
QString likeLiteral(const QString &text)
{
    // "5%_a" becomes "5\%\_a". The backslash must stay the same character as in the escape clause
    // of the EndsWith case below.
    QString out;
    for (const QChar c : text) {
        if (c == u'\\' || c == u'%' || c == u'_')
            out += u'\\';
        out += c;
    }
    return out;
}

// Expects an operator the field takes and, where the operator needs one, a value that is not
// blank; MemberFilterCondition checks both beforehand. The argument e is the column's SQL and
// where is the opening of the error messages.
TBoundSql conditionSql(const TFilterCondition &c, const QString &e, const QString &where)
{
    TBoundSql s;
    const bool text = IsTextField(c.fieldNo) && !IsFlagField(c.fieldNo);
    const bool notes = !IsTextField(c.fieldNo) && !IsNumberField(c.fieldNo) && !IsDateField(c.fieldNo);
    if (c.op == Op::IsBlank) {
        // A text column may hold null or an empty string, and both count as blank; the other kinds
        // are tested for null alone.
        s.Text = text ? QStringLiteral("(") + e + QStringLiteral(" is null or ") + e + QStringLiteral("='')")
                      : e + QStringLiteral(" is null");
        return s;
    }
    if (c.op == Op::IsNotBlank) {
        s.Text = text ? QStringLiteral("(") + e + QStringLiteral(" is not null and ") + e + QStringLiteral("<>'')")
                      : e + QStringLiteral(" is not null");
        return s;
    }
    const QString typed = c.value.trimmed();
    if (IsFlagField(c.fieldNo)) {
        // A flag is 'T' or, for "No", anything else (empty included).
        const bool yes = QStringLiteral("Yes").startsWith(typed, Qt::CaseInsensitive) && !typed.isEmpty();
        const bool no = QStringLiteral("No").startsWith(typed, Qt::CaseInsensitive) && !typed.isEmpty();
        // The two are equal when the text starts neither word. They cannot both be true, since a
        // text that is not empty begins with Y or with N, not both.
        if (yes == no)
            throw EPYCException(where + QStringLiteral(": please enter Yes or No."));
        // "No" with NotEqual gives false == false, so it asks for set flags just as "Yes" with
        // Equal does.
        const bool wantSet = yes == (c.op == Op::Equal);
        const QString t = s.bind(QStringLiteral("BF"), QStringLiteral("T"));
        s.Text = wantSet ? e + QStringLiteral("=") + t
                         : QStringLiteral("(") + e + QStringLiteral(" is null or ") + e + QStringLiteral("<>") + t +
                               QLatin1Char(')');
        return s;
    }
    if (IsNumberField(c.fieldNo)) {
        // The filter row's numbers: what the column can hold, compared as typed.
        bool ok = false;
        // Parsed once here just to tell the two refusals apart: "abc" is no number, while
        // 99999999999 is one that an integer column cannot hold.
        typed.toDouble(&ok);
        if (!ok)
            throw EPYCException(where + QStringLiteral(": \"%1\" is not a number.").arg(c.value));
        const QVariant n = TypedFilterNumber(typed, c.fieldNo);
        if (!n.isValid())
            throw EPYCException(where + QStringLiteral(": \"%1\" is not a number the column can hold.").arg(c.value));
        s.Text = e + comparison(c.op) + NumberParam(s, QStringLiteral("BF"), n);
        return s;
    }
    if (IsDateField(c.fieldNo)) {
        const QDate d = sys::ReadTypedDate(typed);
        if (!d.isValid())
            throw EPYCException(where + QStringLiteral(": \"%1\" is not a date (dd/mm/yyyy).").arg(c.value));
        // A date with a time is cut to its day, so that "equals" finds a row stamped at any hour
        // of that day.
        const QString column = MemberListField(c.fieldNo).type == MF::DateTime
                                   ? QStringLiteral("Cast(") + e + QStringLiteral(" as Date)")
                                   : e;
        s.Text = column + comparison(c.op) + s.bind(QStringLiteral("BF"), d);
        return s;
    }
    if (notes) {
        s.Text = e + QStringLiteral(" containing ") + s.bind(QStringLiteral("BF"), c.value);
        return s;
    }
    // Text: compared without regard to case, through a parameter as long as
    // the text (as the filter row does), so that a text longer than the
    // column is compared too rather than refused by the engine.
    const QString upper = QStringLiteral("Upper(") + e + QLatin1Char(')');
    const QString value = db::upperCase(c.value);
    // Only the "like" of EndsWith gives "%" and "_" a meaning; "starting with" and "containing"
    // take the text literally and need no escapes.
    const QString bound = c.op == Op::EndsWith ? QStringLiteral("%") + likeLiteral(value) : value;
    // SearchTextCondition turns an overlong text into "1=0", an empty list without a reason, so
    // the length is refused here first. For EndsWith the leading "%" and the added escapes count
    // too.
    if (bound.size() > LongestFilterText)
        throw EPYCException(where + QStringLiteral(": the value is too long to compare (%1 characters at most).")
                                        .arg(LongestFilterText));
    const QString BF = QStringLiteral("BF");
    switch (c.op) {
    case Op::StartsWith:
        s.Text = SearchTextCondition(s, BF, value, [&](const QString &p) { return upper + QStringLiteral(" starting with ") + p; });
        break;
    case Op::Contains:
        s.Text = SearchTextCondition(s, BF, value, [&](const QString &p) { return upper + QStringLiteral(" containing ") + p; });
        break;
    case Op::EndsWith:
        s.Text = SearchTextCondition(s, BF, bound, [&](const QString &p) {
            return upper + QStringLiteral(" like ") + p + QStringLiteral(" escape '\\'");
        });
        break;
    default:
        s.Text = SearchTextCondition(s, BF, value, [&](const QString &p) { return upper + comparison(c.op) + p; });
    }
    return s;
}

} // namespace

TBoundSql MemberFilterCondition(const TMemberFilter &filter, const QList<TFilterColumn> &columns,
                                const QString &language)
{
    TBoundSql all;
    for (int i = 0; i < filter.conditions.size(); ++i) {
        const TFilterCondition &c = filter.conditions[i];
        const TFilterColumn *column = columnOf(columns, c.fieldNo);
        const QString where = QStringLiteral("Condition %1").arg(i + 1);
        // The caption is not known yet, so this message carries the position alone; the later ones
        // add the caption.
        if (!column || c.fieldNo < 1 || c.fieldNo > MemberGridFieldCount)
            throw EPYCException(where + QStringLiteral(": the column is not one of the list's columns."));
        const QString named = where + QStringLiteral(" (") + column->caption + QLatin1Char(')');
        if (!FilterOperatorsOf(c.fieldNo).contains(c.op))
            throw EPYCException(named + QStringLiteral(": the column cannot be compared that way."));
        // The check trims, but text and notes are then compared with the value as typed, outer
        // spaces included.
        if (FilterOperatorTakesValue(c.op) && c.value.trimmed().isEmpty())
            throw EPYCException(named + QStringLiteral(": please enter a value."));
        const QString e = c.fieldNo == 1 ? QStringLiteral("p.Player_ID") : MemberFieldColumn(c.fieldNo, language);
        all.append(conditionSql(c, e, named),
                   all.isEmpty() ? QString() : filter.anyCondition ? QStringLiteral(" or ") : QStringLiteral(" and "));
    }
    // The brackets keep an "or" filter whole when more is joined with "and": without them "a or b
    // and c" would be read as "a or (b and c)".
    if (!all.isEmpty())
        all.wrap(QStringLiteral("("), QStringLiteral(")"));
    return all;
}

// Checks nothing and does not throw, so it can also describe a filter that MemberFilterCondition
// refuses. A field missing from the columns is shown by its number, and an empty filter gives an
// empty text.
QString MemberFilterText(const TMemberFilter &filter, const QList<TFilterColumn> &columns)
{
    QStringList parts;
    for (const TFilterCondition &c : filter.conditions) {
        const TFilterColumn *column = columnOf(columns, c.fieldNo);
        QString part = (column ? column->caption : QString::number(c.fieldNo)) + QLatin1Char(' ') +
                       FilterOperatorCaption(c.op);
        if (FilterOperatorTakesValue(c.op))
            part += QStringLiteral(" \"") + c.value + QLatin1Char('"');
        parts << part;
    }
    return parts.join(filter.anyCondition ? QStringLiteral(" or ") : QStringLiteral(" and "));
}

} // namespace pennant::members
