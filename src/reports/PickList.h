#pragma once
// The rules of the pick-list dialog ("Report Parameter Expert") that hold
// without a window: the select it runs, its order clause, how many rows a
// multiple pick needs, which row a default focuses, how one-character flags
// show, and what each pick routine hands back. The dialog itself and the
// routines that show it (PickFromSQLList, PickFromChoiceList,
// PickManyFromSQLList) are in reports/forms/ParamExpertForm.h.
//
//   CutOrderBy("select Team_ID, Name from Teams order by Name")  -> "select Team_ID, Name from Teams"
//   PickOrderClause("2", false)      -> "Order by 2 ASC"
//   PickOrderClause("2 DESC", false) -> "Order by 2 DESC"
//   PickOrderClause("0", false)      -> ""  (no order clause)
//
// The select comes from the program or from the report catalogue; it is run in
// a read-only transaction. The sort text is pasted into the order clause and
// must be column numbers or names, each optionally followed by ASC or DESC,
// separated by commas (CheckSortText refuses anything else).

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <functional>

namespace pennant {

// The text result of a cancelled pick over text keys.
inline const QString PickCancelString = QStringLiteral("CancelString");
// A default value that means "no default".
inline constexpr int PickNoDefault = -100;

// Sql without its order clause: cut at the first "order by" (any case, any
// blanks between the words) that stands outside quotes and outside brackets,
// to the end. Sql unchanged when it has none.
QString CutOrderBy(const QString &sql);

// True when Sort is column numbers or plain names, each optionally followed
// by ASC or DESC, separated by commas ("2", "4,3,2", "2 DESC", "Surname, 1 asc").
bool IsValidSortText(const QString &sort);
// Throws EPYCException "The sort order "<Sort>" of this list is not valid."
// unless IsValidSortText.
void CheckSortText(const QString &sort);

// The order clause of the dialog's select: empty for the sort "0", else
// "Order by " + Sort + " DESC" (Descending) or " ASC". A sort text that
// already ends with its own direction gets none added. Checked (CheckSortText).
QString PickOrderClause(const QString &sort, bool descending);
// The order clause of a choice list: always "Order by " + Sort (checked).
QString ChoiceOrderClause(const QString &sort);

// The required and minimum counts of a multiple pick. With a required count
// above 0 and a default other than PickNoDefault, the minimum is the default
// when the required count is at least the default, else 1; otherwise 0.
struct TPickCounts {
    int Required = 0;  // 0: no required count
    int Minimum = 0;
};
TPickCounts PickCounts(bool multiSelect, int requiredCount, int defaultValue);
// Empty when Selected rows may end the dialog with OK; else the warning:
// "You have selected %s row(s) when at least %s are required." (below the
// minimum) or "You have selected %s row(s) when a maximum of %s are required."
QString PickCountWarning(int selected, const TPickCounts &counts);

// The row (from 0) a date default focuses in a list whose first column holds
// dates: First and Last are the whole-day numbers of the first and the last
// row. When First >= Last and Default >= First: the first row; otherwise when
// First <= Last and Default <= Last: the last row; otherwise the row whose key
// equals Default, trying Default - 1, - 2, ... while none is found and the
// value tried is at least Last. RowOfDay gives the row of a day number (-1
// when none). -1 when no row is chosen.
int DateDefaultRow(qint64 first, qint64 last, int rowCount, qint64 defaultValue,
                   const std::function<int(qint64)> &rowOfDay);
// The day number of a date or date-time value (days since 30/12/1899, the
// numbering default values of date lists use).
qint64 DayNumber(const QVariant &value);

// How a one-character text column shows a value: 'T' as "Yes" and 'F' as
// "No", except in the columns named "SEX" and "SINGLESORDOUBLES" (any case).
QString PickFlagText(const QString &fieldName, const QString &value);

// The rows a pick ended with, as the routines read them.
struct TPickRows {
    int ColumnCount = 0;
    bool FirstColumnIsText = false;       // text or memo
    bool FirstColumnIsNumberOrDate = false; // small integer, integer, float, currency, date or date-time
    QList<QVariantList> Selected;         // every selected row (multiple pick)
    QVariantList Focused;                 // the focused row; empty when none
};

// PickFromSQLList's result. Not Ok: "CancelString" when the first column is
// text, else 0; Description unchanged. Ok with MultiSelect: the keys of the
// selected rows one per line (text); Description the same for a one-column
// select, else the second column one per line. Ok without: the focused row's
// first column (its own type); Description that value as text (null as "0")
// for a one-column select, else the second column as text.
QVariant PickFromSQLListResult(bool ok, bool multiSelect, const TPickRows &rows, QString &description);
// PickFromChoiceList's result. Not Ok: empty text for a text first column, 0
// for a number or date, else Current unchanged; Description unchanged.
QVariant PickFromChoiceListResult(bool ok, const TPickRows &rows, QString &description, const QVariant &current);
// PickManyFromSQLList's result: every column of the focused row, in order
// (element 0 is the first column), Description its second column. Not Ok:
// one element 0 and Description "Cancel". Callers test the first element > 0.
QVariantList PickManyFromSQLListResult(bool ok, const TPickRows &rows, QString &description);

// The text of a value as the pick results give it (dates dd/mm/yyyy).
QString PickValueText(const QVariant &value);

} // namespace pennant
