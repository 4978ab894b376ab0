#pragma once
// What the engine's parts share (not for callers).

#include "platform/report/Formula.h"
#include "platform/report/Report.h"

#include <QHash>
#include <QImage>

namespace pennant::report {

struct Report::Private {
    // table (upper case) -> column (upper case) -> kind; a table absent from
    // the database maps to an empty hash with `missing` set.
    struct Table {
        bool exists = false;
        QHash<QString, ValueKind> columns;
    };
    QHash<QString, Table> schema;
    QHash<QString, FormulaPtr> parsedFormulas; // by lower-case name
    QHash<QString, QImage> pictures;           // by file path
    QStringList columnKeys;                    // of the last select built
    QHash<QString, FormulaPtr> parsedTexts;    // formulas by their text
};

// Values of one object for one record.
struct ValueContext {
    Report *report = nullptr;
    const ReportData *data = nullptr;
    int row = -1;          // -1: no record
    int pageNumber = 1;
    int totalPageCount = 1;
    int sectionLevel = -1; // the group level of the section drawn (-1: not a group section)
};

// One band of a run: a section drawn for a record.
struct Band {
    int section = 0;
    int row = -1;
    int level = -1;          // group headers and footers: their level
    double height = 0;
    bool breakAfter = false; // a new page follows ("new page after" of a group)
    bool repeated = false;   // a group header repeated at the top of a page
};
// The bands of a run in order: report header, per record the group headers
// that start there, the details, the group footers that end there, the
// report footer. Page headers and footers are not among them.
QList<Band> runBands(Report &report, const ReportData &data);

// The value of a formula text ("{Table.Field}", "{@Name}" or any formula) for a record.
QVariant expressionValue(const QString &text, const ValueContext &context);
// Sorts the records by the report's groups and works out each group's records.
void applyGroups(Report &report, ReportData &data);
// A summary ("sum {T.F}", "count", ...) over the records From to To.
QVariant summaryOver(const QString &source, const ReportData &data, int from, int to);
// The records a summary object covers at a record: its group's, or all of them.
QPair<int, int> summaryRange(const ReportObject &object, const ValueContext &context, bool running);

// True for a value of a number type (whole or floating).
bool isNumberValue(const QVariant &value);
// The value a field object shows (text objects: their text).
QVariant objectValue(const ReportObject &object, const ValueContext &context);
// The same as text, formatted.
QString objectText(const ReportObject &object, const ValueContext &context);
// "TABLE.FIELD" of a {Table.Field} text; empty when it is not one.
QString fieldKey(const QString &source);
// The objects of the details sections that data exports write, left to right.
QList<const ReportObject *> exportColumns(const Report &report);
// The picture a picture object shows for a record (a null image when none).
QImage objectPicture(const ReportObject &object, const ValueContext &context);

// Checks a column of a table against the database; nothing when missing.
std::optional<ValueKind> columnKind(Report &report, const QString &table, const QString &column);

} // namespace pennant::report
