#pragma once
// The report formula language: record-selection formulas and the formulas of
// formula fields.
//
//   {Teams.Team_ID} in [3,7,9] and {Matches.Match_Date} in [CDATE(2008,3,1) to CDATE(2008,3,31)]
//   UpperCase({Playraw.Surname})='O''BRIEN' and not IsNull({Playraw.Club_ID})
//   'Page '+ToText(PageNumber,0)+' of '+ToText(TotalPageCount,0)
//
// One parser gives a tree; a selection formula becomes an SQL condition with
// every value a parameter (selectionToSql), a formula field's text is worked
// out for each row (evaluate). Table and field names are never pasted: the
// caller resolves each {Table.Field} to a column it has checked. Anything the
// language does not know is refused with the position (from 1) of the fault.

#include <QDate>
#include <QList>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>

namespace pennant::report {

class FormulaError : public std::runtime_error {
public:
    FormulaError(int position, const QString &what);
    int position() const { return position_; }
    QString message() const { return message_; }
    QString text() const { return QString::fromStdString(what()); }

private:
    int position_;
    QString message_;
};

struct FormulaNode;
using FormulaPtr = std::shared_ptr<const FormulaNode>;

struct FormulaNode {
    enum Kind {
        Literal,      // value
        Field,        // {table.field}
        FormulaRef,   // {@name}
        ParamRef,     // {?name}
        Name,         // CurrentDate, PageNumber, TotalPageCount, True, False
        Unary,        // op: "not", "-"
        Binary,       // op: and or = <> < > <= >= + - * / & startswith like
        Call,         // name(args)
        InList,       // args[0] in [args 1..]
        InRange,      // args[0] in [args[1] to args[2]]
        InNamedRange, // args[0] in name (Last7Days, ...)
        Conditional,  // if args[0] then args[1] [else args[2]]
    };
    Kind kind = Literal;
    int position = 1;
    QString name;  // op, function, name, table of a field, formula or parameter name
    QString field; // field of {table.field}
    QVariant value;
    QList<FormulaPtr> args;
};

// The functions of the language with the least and most values each takes.
struct FunctionInfo {
    const char *name;
    int minArgs;
    int maxArgs;
};
const QList<FunctionInfo> &formulaFunctions();

// Parses a formula. Throws FormulaError.
FormulaPtr parseFormula(const QString &text);

// The named date ranges: Next30Days, AllDatesToYesterday, AllDatesToToday,
// AllDatesFromToday, AllDatesFromTomorrow, Calendar1stHalf, Calendar2ndHalf,
// Last7Days, LastFullMonth, LastFullWeek. An invalid end is open.
bool namedDateRange(const QString &name, const QDate &today, QDate *from, QDate *to);

enum class ValueKind { Unknown, Text, Number, Date, Bool };

struct ResolvedColumn {
    QString sql;   // e.g. m."MATCH_DATE", checked by the resolver
    ValueKind kind = ValueKind::Unknown;
};

struct SqlContext {
    // {table.field} -> the column; nothing when the template or the database has no such field.
    std::function<std::optional<ResolvedColumn>(const QString &table, const QString &field)> field;
    // {@name} -> the formula's text; nothing when there is none.
    std::function<std::optional<QString>(const QString &name)> formula;
    // {?name} -> the parameter's current value; nothing when there is none.
    std::function<std::optional<QVariant>(const QString &name)> parameter;
    QDate today = QDate::currentDate();
};

struct SqlCondition {
    QString sql;          // with '?' for every value, in order
    QVariantList params;
};

// A selection formula as an SQL condition. An empty (blank) formula gives an
// empty condition. Throws FormulaError.
SqlCondition selectionToSql(const QString &formula, const SqlContext &context);

struct EvalContext {
    std::function<QVariant(const QString &table, const QString &field)> field;
    std::function<QVariant(const QString &name)> formula;
    std::function<QVariant(const QString &name)> parameter;
    int pageNumber = 1;
    int totalPageCount = 1;
    QDate today = QDate::currentDate();
};

// The value of a formula for one row. Throws FormulaError for what cannot be worked out.
QVariant evaluate(const FormulaPtr &formula, const EvalContext &context);

// Every {table.field} the formula names, in order (duplicates kept).
void collectFields(const FormulaPtr &formula, QList<QPair<QString, QString>> &fields);
// Every {@name} the formula names.
void collectFormulaRefs(const FormulaPtr &formula, QStringList &names);

// Orders two values as the language compares them (numbers, dates, texts);
// an empty value comes before any other.
int compareReportValues(const QVariant &a, const QVariant &b);

// Text of a value as reports show it: dates dd/mm/yyyy, numbers without needless decimals.
QString displayText(const QVariant &value, const QString &format = {});

} // namespace pennant::report
