#pragma once
// The "Members Administration" list without its window: the member list
// query (the numbered field table, the select list, the joins of both views),
// the filters (views, searches, cell filters, dates, tags, custom clauses) and
// how they combine into the where line, the sort order and its settings, the
// stored grid columns and the custom field captions.
//
// A field's number (1-based position in MemberListFields) is its identity
// everywhere: the search-field list, the stored sort levels ("Order by" names
// the select-list position), the stored grid columns ("MemberGrid\Field" + n
// holds the 0-based position) and the named layouts. The table is never
// reordered; new fields could only go at its end.
//
// Every value that comes from the person (typed search text, a cell's value,
// a date, a tag, a view's picked key, the season) travels as a parameter of
// the TBoundSql it is part of.

#include "core/BoundSql.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <array>
#include <functional>

namespace pennant::db {
class Connection;
class Transaction;
} // namespace pennant::db

namespace pennant::members {

// The type of a list field as the window and the filters treat it.
enum class MF { Integer, SmallInt, Float, Text, Date, DateTime, Memo };

struct TMemberListField {
    const char *name;        // the field's name in the query (as selected)
    const char *caption;     // "Member ID"; empty for the key fields without a caption
    MF type;
    bool readOnly;
    const char *expression;  // in the select list (single-member view); %L the language code, %S the status text
    const char *lookupAlias; // the look-up fields: alias of the joined CODES or COUNTRIES row
};

constexpr int MemberListFieldCount = 140;
// Fields 1..118 have a grid column; from RECSTATUS (119) on they are keys.
constexpr int MemberGridFieldCount = 118;
constexpr int MemberSeasonIdField = 133;

const std::array<TMemberListField, MemberListFieldCount> &MemberListFields();
// Field FieldNo (1-based); throws std::out_of_range outside 1..140.
const TMemberListField &MemberListField(int fieldNo);
// The number of the field of that name (any case), 0 when none.
int MemberFieldNo(const QString &name);
bool IsDateField(int fieldNo);   // date or date and time
bool IsNumberField(int fieldNo); // small integer, integer or float
bool IsTextField(int fieldNo);   // text (not memo)
// A one-character 'T'/'F' flag (every one-character text field but SEX).
bool IsFlagField(int fieldNo);
// The plain column expression of a field: its select expression without the
// alias ("p.Surname", "c.Name", "Coalesce(ct1.Name_EN,ct1.Name)").
QString MemberFieldColumn(int fieldNo, const QString &language);

// "Cast(Case p.RecStatus when 1 then 'Record Active' ... end as Varchar(20))",
// with " Status" appended when asked.
QString MemberStatusExpression(bool withAlias);
// MemberSelectList: "SELECT " + the expressions + " From Playraw p".
QString BuildMemberSelectList(bool seasonView, const QString &language);
// MemberListJoins: the one line that follows "From Playraw p".
QString MemberListJoinsText(bool seasonView);
// The member-list query's text: the four lines select, joins, where, order.
QString MemberListSelectText(const QString &selectList, const QString &joins, const QString &where,
                             const QString &orderBy);

// The member-season rows shown under a member in the single-member view:
// every current and historical season row of member :PID with its season,
// club ("League" for the league's row), package, age group and status.
QString MemberSeasonRowsSql();

// ----------------------------------------------------------------- sort order

struct TSortLevel {
    int FieldNo = 0;    // 1-based list field, 0 no level
    int Descending = 0; // 1 descending
    bool operator==(const TSortLevel &) const = default;
};
using TSortFields = std::array<TSortLevel, 3>;

// "Order by 3 ASC,1 DESC" (levels whose field is 0 are left out); empty when none.
QString BuildOrderByClause(const TSortFields &levels);
// A header click on field FieldNo: level 1 takes it; its direction is
// descending when the list is sorted by that field ascending now, else ascending.
void SortByHeader(TSortFields &levels, int fieldNo);

// The sort values kept in the user store ("MemberGrid\Orderby1" ...).
TSortFields LoadSortOrder(int lastMemberOrder);
void SaveSortOrder(const TSortFields &levels);

// The record the "Sort by" dialog edits: fields are indexes of its choice
// list (entry 0 "(None)"), orders 0 ascending, 1 descending.
struct TSortChoice {
    qint32 Field1 = 0, Order1 = 0, Field2 = 0, Order2 = 0, Field3 = 0, Order3 = 0;
    bool operator==(const TSortChoice &) const = default;
};
// The dialog's choice list: "(None)" then the search-field entries without
// their last 21 (the key fields after RECSTATUS).
QStringList SortChoiceList(const QStringList &searchEntries);
// Sort levels <-> the dialog's record. EntryFields gives the field number of
// each search-field entry (the entries skip undefined extra IDs).
TSortChoice SortChoiceFromFields(const TSortFields &levels, const QList<int> &entryFields);
TSortFields SortFieldsFromChoice(const TSortChoice &sortChoice, const QList<int> &entryFields);

// ----------------------------------------------------------------- where line

enum class MemberStatusFilter { Active = 0, Inactive = 1, All = 2 };

struct TMemberQueryOptions {
    MemberStatusFilter status = MemberStatusFilter::Active;
    int seasonId = -1; // -1 or 0: no season clause
    int viewKind = 0;
    bool seasonView = false;
    bool customFilter = false; // a custom clause replaces the status and season clauses
};

// The where line of the member query: Filter (empty or "where ...") with the
// status clause and the season clause added.
TBoundSql MemberQueryWhere(const TBoundSql &filter, const TMemberQueryOptions &options);

// ----------------------------------------------------------------- filters

// The filter parts of one member list and what they combine into.
struct TMemberFilterState {
    TBoundSql ViewWhere;
    QString ViewReportFilter;
    int ViewKind = 0;
    QString ViewName; // NAME of the chosen view row
    TBoundSql FieldFilterWhere;
    QString FieldFilterReportFilter;
    QString FieldFilterText;
    TBoundSql SearchWhere;
    TBoundSql TagWhere;
    bool TagFilterActive = false;
    QString TagFilterText;
    TBoundSql CustomWhere;
    bool Invert = false;

    TBoundSql MemberListWhere;
    QString MemberReportFilter;
    QString ListFilterTitle = QStringLiteral("All Members");
};

// Rebuilds MemberListWhere, MemberReportFilter and ListFilterTitle.
void ComposeMemberFilter(TMemberFilterState &state);
// Clears the view, cell, search and tag parts (the custom clause, the report
// parts and FieldFilterText stay).
void ResetViewAndTagFilters(TMemberFilterState &state);

// Search operators of the typed search.
enum SearchOperator {
    StartsWith = 1, Contains, EndsWith, EqualTo, LessThan, GreaterThan, NotEqualTo, Between, InTheList
};
// The SQL expression a typed search on field FieldNo compares.
QString SearchExpression(int fieldNo, const QString &language);
// The typed "Filter" search on field FieldNo: sets SearchWhere (or leaves it
// as it was, where the operator does not apply to the field's type). False
// for date fields, whose searches are the date menu's.
bool ApplyFilterSearch(int fieldNo, const QString &text, int op, const QString &language, TBoundSql &searchWhere);
// "(E in (:SR1,:SR2))" when every line is a number that fits the column of
// FieldNo; empty otherwise.
TBoundSql BuildInListClause(int fieldNo, const QString &expression, const QStringList &lines);

// A number typed into a condition on number field FieldNo, as its column can
// hold it: a whole number within an integer column's range, else a finite
// number no larger than the column holds; invalid for anything else ("nan",
// "inf", "1e308", a text).
QVariant TypedFilterNumber(const QString &text, int fieldNo);
// The parameter a typed number is compared through: a whole number bound as it
// is, a number with a fraction cast to double precision so that the column is
// compared with what was typed ("= 1.5" matches no whole number, "> 1.5"
// keeps 2). Returns the text to put into Sql's text.
QString NumberParam(TBoundSql &sql, const QString &prefix, const QVariant &number);
// A typed text compared through a parameter as long as the text: Condition
// gets the cast parameter. A text longer than the column matches nothing, and
// a text longer than any parameter (8191 characters) gives "1=0".
QString SearchTextCondition(TBoundSql &where, const QString &prefix, const QString &text,
                            const std::function<QString(const QString &param)> &condition);

// The birth dates of the members who are Age years old on Today.
struct TDateRange {
    QDate from, to;
};
TDateRange AgeBirthDateRange(int age, const QDate &today);

// "Filter by" on a cell of a non-date column: the condition and its report
// formula (empty when the condition has none). Row gives the current row's
// value of a field by name.
struct TCellFilter {
    TBoundSql where;
    QString report;
};
TCellFilter CellFilterCondition(int fieldNo, const std::function<QVariant(const QString &)> &row, bool seasonView,
                                const QString &language, const QDate &today);
// The date submenu "Filter by" on a date column: operator "=", "<", ">", "<=" or ">=".
TBoundSql DateCellCondition(int fieldNo, const QString &op, const QVariant &value, const QString &language);
// Adds one cell filter to the state (joined with " and "); Text is the
// readable caption + " = " + display text.
void AddFieldFilter(TMemberFilterState &state, const TCellFilter &filter, const QString &text);

// The date menu of the typed search.
enum class DateSearch { On, After, Before, Between, Outside, Birthday };
TBoundSql DateSearchCondition(DateSearch kind, int fieldNo, const QDate &start, const QDate &end,
                              const QString &language);

// "(p.player_ID in (Select EntityID from Tags t where ... t.TagID =:TG1) or ...)".
TBoundSql TagFilterWhere(const QVariantList &tagIds);

// A view's FILTERTEXT: the condition, or a condition with a parameter pick list.
struct TViewFilter {
    bool hasPick = false;
    QString condition;  // without a pick list: the condition itself
    QString before;     // with one: line 1 before the first ":"
    QString after;      // and after the second ":" (colons removed)
    QString pickSql, captions, sortColumn, description;
};
TViewFilter ParseViewFilter(const QString &filterText);
// The view's condition with the picked key bound in place of ":" + pick SQL.
TBoundSql ViewWhereForKey(const TViewFilter &view, const QVariant &key);
// CRYSTALFILTER's part before its first ":" followed by the key.
QString ViewReportFilterForKey(const QString &crystalFilter, const QVariant &key);
// Runs a view's pick SQL or a custom condition as a check, in a read-only
// transaction; the database's message when it fails, else empty.
QString CheckReadOnlySql(db::Connection &conn, const QString &sql);

// ConfirmMergeNames' question for two members' names, empty when the names match.
QString MergeNamesMessage(const QString &surname1, const QString &firstName1, const QString &surname2,
                          const QString &firstName2);

// ----------------------------------------------------------------- the grid's filter row

// What the grid shows for a major area code (MAI): "Player" for 'P' and so on,
// "Unknown" for any other, through the terminology.
QString MajorAreaText(const QString &code);

// One cell of the grid's filter row: the text typed under the column of FieldNo.
// Text columns keep the rows whose value starts with it (any case; with "%" or
// "_" in it, that matches the pattern as "like" does); numbers and dates
// (dd/mm/yyyy) must be equal; "Yes"/"No" under Financial and Has Photo, and
// the shown name under Major Area. A text that does not fit the column's type
// filters nothing.
struct TGridFilterCell {
    int fieldNo = 0;
    QString text;
};
// The condition of the filter row: the cells' conditions joined with " and ",
// the typed values bound as typed; empty when no cell filters.
TBoundSql GridFilterCondition(const QList<TGridFilterCell> &cells, const QString &language);
// Whether a row passes one cell, as the condition decides on the server
// (Value: the row's value of the field).
bool GridFilterCellMatches(const TGridFilterCell &cell, const QVariant &value);

// ----------------------------------------------------------------- grid

// One stored grid column: "MemberGrid\Field" + n and "MemberGrid\Width" + n.
struct TGridColumnSetting {
    int field = -1; // 0-based field position, -1 missing
    int width = -2; // -1 hidden, -2 missing
};
QList<TGridColumnSetting> ReadMemberGridColumns(int columnCount);
// Writes the columns (n from 1) and the window's geometry.
void WriteMemberGrid(const QList<TGridColumnSetting> &columns, int width, int height, int left, int top,
                     bool maximised);
// The default column set: 0-based field positions and widths (0: the grid's default).
QList<TGridColumnSetting> DefaultMemberGridColumns();

// A caption from CUSTOMFIELDS for a list field.
struct TCustomFieldCaption {
    int fieldNo = 0;
    QString caption;
    bool visible = true;
    bool captionOnly = false; // FIELDID 0: NATIONALID's caption, visibility unchanged
};
// The list field of a CUSTOMFIELDS FIELDID, 0 when none.
int CustomFieldListField(int fieldId);
QList<TCustomFieldCaption> ReadCustomFieldCaptions(db::Transaction &tr);

// The settings key of the member grid values.
QString MemberGridKey();

} // namespace pennant::members
