#pragma once
// The member list's own filter ("Add/Edit member filters"): conditions on the
// list's columns, each a column, an operator and a value, all joined with
// "and" or all with "or". The filter becomes a condition over the list's
// query with every value bound as a parameter; a column that is not one of
// the list's, an operator the column does not take or a value that does not
// fit the column is refused, naming the condition.
//
//     TMemberFilter f;
//     f.conditions = {{3, TFilterOperator::StartsWith, "Sm"}, {10, TFilterOperator::Greater, "17"}};
//     const TBoundSql c = MemberFilterCondition(f, columns, "EN");  // "(Upper(p.Surname) starting with :BF1 and ...)"

#include "core/BoundSql.h"

#include <QList>
#include <QString>

namespace pennant::members {

enum class TFilterOperator {
    Equal,
    NotEqual,
    Less,
    LessOrEqual,
    Greater,
    GreaterOrEqual,
    StartsWith,
    Contains,
    EndsWith,
    IsBlank,
    IsNotBlank,
};

// "equals", "does not equal", "is less than", ... (as the builder offers them).
QString FilterOperatorCaption(TFilterOperator op);
// Whether the operator compares with a value (all but the blank ones).
bool FilterOperatorTakesValue(TFilterOperator op);

// One column of the list: its field number (MemberList.h) and its caption.
struct TFilterColumn {
    int fieldNo = 0;
    QString caption;
};
// The operators a field takes, in the order offered: text all of them;
// numbers, dates and 'T'/'F' flags no text matching; notes "contains" and
// the blank ones.
QList<TFilterOperator> FilterOperatorsOf(int fieldNo);

struct TFilterCondition {
    int fieldNo = 0;
    TFilterOperator op = TFilterOperator::Equal;
    QString value; // as typed: text, a number, a date (dd/mm/yyyy) or for a flag "Yes"/"No"

    bool operator==(const TFilterCondition &) const = default;
};

struct TMemberFilter {
    bool anyCondition = false; // joined with "or"; else with "and"
    QList<TFilterCondition> conditions;

    bool isEmpty() const { return conditions.isEmpty(); }
    bool operator==(const TMemberFilter &) const = default;
};

// The filter's condition in brackets, values bound as BF1, BF2, ...; empty
// for an empty filter. Columns: the list's columns, the only ones a condition
// may name. Throws EPYCException for a condition that cannot be used.
TBoundSql MemberFilterCondition(const TMemberFilter &filter, const QList<TFilterColumn> &columns,
                                const QString &language);
// The filter as a person reads it: Surname starts with "Sm" and Age is greater than 17.
QString MemberFilterText(const TMemberFilter &filter, const QList<TFilterColumn> &columns);

} // namespace pennant::members
