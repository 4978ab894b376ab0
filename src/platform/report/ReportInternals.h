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
};

// Values of one object for one record.
struct ValueContext {
    Report *report = nullptr;
    const ReportData *data = nullptr;
    int row = -1;          // -1: no record
    int pageNumber = 1;
    int totalPageCount = 1;
};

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
