#pragma once
// Report templates: the ".rpt" files of our own text format (FORMAT.md beside
// this file describes it). A template holds the report's title and comments,
// its database tables and FROM clause, its own record-selection formula,
// parameters, formulas, SQL expressions and its sections with their objects.
//
// Object and field kinds are the numbers the stored data and the callers use:
// objects 1 field, 2 text, 3 line, 4 box, 5 sub-report, 6 OLE, 7 graph,
// 8 cross-tab, 9 picture; fields 1 database, 2 formula, 3 summary, 4 special,
// 5 group name, 6 parameter, 7 running total, 8 SQL expression.
//
// A template that cannot be read throws TemplateError naming the file and the
// line ("<file>, line <n>: <what>").

#include <QColor>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <optional>
#include <stdexcept>

namespace pennant::report {

class TemplateError : public std::runtime_error {
public:
    TemplateError(const QString &file, int line, const QString &what);
    QString text() const { return QString::fromStdString(what()); }
};

enum ObjectKind : int {
    okField = 1, okText = 2, okLine = 3, okBox = 4, okSubreport = 5, okOle = 6, okGraph = 7, okCrossTab = 8,
    okPicture = 9,
};
enum FieldKind : int {
    fkDatabase = 1, fkFormula = 2, fkSummary = 3, fkSpecial = 4, fkGroupName = 5, fkParameter = 6,
    fkRunningTotal = 7, fkSqlExpression = 8,
};
// The engine's value types of parameters (12: text).
enum ValueType : int { vtNumber = 7, vtCurrency = 8, vtBoolean = 9, vtDate = 10, vtTime = 11, vtString = 12,
                       vtDateTime = 16 };

enum class SectionType { ReportHeader, PageHeader, Details, ReportFooter, PageFooter, GroupHeader, GroupFooter };

// A group level ([group Name] blocks, outermost first): the records are
// sorted and broken on the value of a field or a formula.
struct GroupDef {
    enum class Order { Ascending, Descending, Original };
    QString name;
    QString on;              // "{Table.Field}", or a formula ("{@Name}" or its text)
    Order order = Order::Ascending;
    QString newPageAfter;    // "yes", "no" or a formula ("{?StartNewPage}") worked out per group
    bool keepTogether = false;
    bool repeatHeader = false; // the group header again at the top of every page the group runs onto
    int line = 0;
};

struct FontSpec {
    QString family = QStringLiteral("Sans");
    double size = 9;
    bool bold = false;
    bool italic = false;
};

struct ReportObject {
    QString name;
    int kind = 0;
    int fieldKind = 0;       // field objects
    QString source;          // field objects: what the field shows (FORMAT.md)
    QString text;            // text objects
    QString heading;         // the column heading of data exports
    QString format;          // numbers: decimals ("0.00"); dates: a date format
    QString subreport;       // sub-report objects: the template file beside this one
    QStringList links;       // sub-report objects: "{Sub.F} = {Main.F}"
    QString picture;         // picture objects: a file beside the template, or {Table.Field} of a blob
    int left = 0, top = 0, width = 0, height = 0; // points
    double xScaling = 1, yScaling = 1;
    FontSpec font;
    int align = 0;           // 0 left, 1 centre, 2 right
    QColor color;            // text and lines (invalid: black)
    QColor fill;             // boxes (invalid: none)
    bool suppress = false;
    QString group;           // summaries and graphs: the group summarised ("report" for all the
                             // records; default: the group of the section); running totals: the
                             // group at whose start they begin again
    QString graph;           // graphs: bar, line or pie
    int line = 0;            // where it was declared
};

struct Section {
    QString name;
    SectionType type = SectionType::Details;
    int height = 0;
    QString backColor;       // the "BackColor" formatting value: a colour, empty for none
    QString group;           // group headers and footers: the group's name
    QList<ReportObject> objects;
    int line = 0;
};

struct ParameterDef {
    QString name;
    int valueType = vtString;
    QVariant value;          // invalid: no current value
    QString prompt;
};

struct FormulaDef {
    QString name;
    QString text;
    int line = 0;
};

struct SqlExpressionDef {
    QString name;
    QString sql;             // written by the template's author, never by a user
    int line = 0;
};

struct TableDef {
    QString name;            // as in the database
    QString alias;           // as the FROM clause names it
};

struct TemplateDef {
    QString fileName;
    QString title;
    QString comments;
    bool landscape = false;
    int margin = 28;         // points on every side
    QList<TableDef> tables;
    QString from;            // the FROM clause (without "from")
    QString where;           // a fixed condition of the template's author
    QString selection;       // the record-selection formula
    QStringList order;       // "{T.F}" or "{T.F} desc"
    QList<ParameterDef> parameters;
    QList<FormulaDef> formulas;
    QList<SqlExpressionDef> sqlExpressions;
    QList<GroupDef> groups;  // outermost first
    QList<Section> sections;

    // The level of a group by name (ignoring case); -1 when there is none.
    int groupLevel(const QString &name) const;
};

// "yes", "no" and their like as a switch; nothing for any other text (a
// formula, where a group's "new page after" may be one). Empty is "no".
std::optional<bool> plainSwitch(const QString &text);

// The summary operations of summary and running total fields.
const QStringList &summaryOperations();

// Reads a template file. Throws TemplateError.
TemplateDef loadTemplate(const QString &path);
// Reads a template from its text; FileName names it in errors.
TemplateDef parseTemplate(const QString &text, const QString &fileName);

QString sectionTypeName(SectionType type);

} // namespace pennant::report
