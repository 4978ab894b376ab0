/*
 * Writes the contents of a grid or model to a file as a workbook, HTML, comma separated text or
 * XML. The model is first read whole into a Table of headers and values, which one writer per
 * format then turns into a complete document; saveWhole puts that document in place in one step.
 * For a workbook the values are typed, so that numbers and dates stay such, and the file is built
 * in a scratch folder before its bytes take the same last step. The overload for a view only picks
 * the columns and hands over to the one for a model.
 */
#include "platform/ui/GridExport.h"

#include <QAbstractItemModel>
#include <QDate>
#include <QDateTime>
#include <QFile>
#include <QHeaderView>
#include <QLocale>
#include <QSaveFile>
#include <QTableView>
#include <QTemporaryDir>
#include <QTime>
#include <QXmlStreamWriter>
#include <cmath>

#include <xlsxwriter.h>

namespace pennant::ui {

bool gridExportFormat(int number, GridExportFormat *format)
{
    // Numbers outside 1 to 4 are refused and leave the caller's format as it was. A null format
    // makes this a mere check of the number.
    if (number < 1 || number > 4)
        return false;
    if (format)
        *format = GridExportFormat(number);
    return true;
}

QString gridExportExtension(GridExportFormat format)
{
    switch (format) {
    case GridExportFormat::Excel: return QStringLiteral(".xlsx");
    case GridExportFormat::Html: return QStringLiteral(".html");
    case GridExportFormat::Text: return QStringLiteral(".txt");
    case GridExportFormat::Xml: return QStringLiteral(".xml");
    }
    // Reached only by a value cast from a number outside the enumeration.
    return {};
}

QString gridExportFilter(GridExportFormat format)
{
    // Each answer is a description and a pattern with a bar between them.
    switch (format) {
    case GridExportFormat::Excel: return QStringLiteral("Excel SpreadSheet|*.xlsx");
    case GridExportFormat::Html: return QStringLiteral("HTML files (*.htm)|*.HTM");
    case GridExportFormat::Text: return QStringLiteral("Comma separated values (*.csv)|*.CSV");
    case GridExportFormat::Xml: return QStringLiteral("XML Files|*.xml");
    }
    return {};
}

QList<int> shownColumns(const QTableView &view)
{
    QList<int> columns;
    const QHeaderView *header = view.horizontalHeader();
    const int count = view.model() ? view.model()->columnCount() : 0;
    // Walks the places on screen, so the result has the order the user sees. With the order 2, 0,
    // 1 and column 0 hidden it is 2, 1. The header answers -1 for a place it has no section for,
    // and such a place is skipped.
    for (int visual = 0; visual < count; ++visual) {
        const int logical = header->logicalIndex(visual);
        if (logical >= 0 && !header->isSectionHidden(logical))
            columns << logical;
    }
    return columns;
}

QString gridCellText(const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return {};
    // The patterns are fixed and do not follow the user's locale: 5 March 2024 is 05/03/2024
    // everywhere. typedValue compares shown text with these forms, so a change here also changes
    // which dates a workbook keeps as dates.
    switch (value.typeId()) {
    case QMetaType::QDate: return value.toDate().toString(QStringLiteral("dd/MM/yyyy"));
    case QMetaType::QTime: return value.toTime().toString(QStringLiteral("hh:mm:ss"));
    case QMetaType::QDateTime: return value.toDateTime().toString(QStringLiteral("dd/MM/yyyy hh:mm:ss"));
    case QMetaType::Double:
    case QMetaType::Float:
        // The 'f' form has no exponent, and the shortest precision adds no needless digits:
        // 0.00001 stays 0.00001 and does not become 1e-05.
        return QLocale::c().toString(value.toDouble(), 'f', QLocale::FloatingPointShortest);
    default: return value.toString();
    }
}

namespace {

// The rows of the export as values: the header row first.
struct Table {
    QStringList headers;
    // Each row has one value per header in the same order, so one index serves both.
    QList<QList<QVariant>> rows;
};

bool isNumber(const QVariant &v, double *number);

// The value a cell shows, typed where the text shown is that value: a number
// shown as a number (with the decimals shown), a date or date-time shown as
// its date. Any other text (a "Yes" shown for a flag, a name for a key) stays
// the text.
QVariant typedValue(const QVariant &shown, const QVariant &stored)
{
    // A value that is not text already has its type and is kept.
    if (shown.typeId() != QMetaType::QString)
        return shown;
    const QString text = shown.toString().trimmed();
    double number = 0;
    if (isNumber(stored, &number)) {
        // The text may be written in the plain C form or in the user's own. A reading that lands
        // too far from the stored number passes on to the next locale.
        for (const QLocale &locale : {QLocale::c(), QLocale()}) {
            bool ok = false;
            const double read = locale.toDouble(text, &ok);
            if (!ok)
                continue;
            // The number shown, rounded to the decimals it shows.
            const qsizetype point = text.lastIndexOf(locale.decimalPoint());
            // "12.35" has 5 characters with the point at index 2, so 5 - 2 - 1 = 2 decimals.
            const int decimals = point < 0 ? 0 : int(text.size() - point - 1);
            // Allows half a unit of the last decimal shown, plus a trace for binary rounding.
            // Stored 12.3456 shown as "12.35" is 0.0044 off, within 0.005, and is exported as
            // 12.35; shown as "13" it is 0.6544 off, beyond 0.5, and stays text. Whole number
            // types give back the stored value itself.
            if (std::abs(read - number) <= 0.5 * std::pow(10.0, -decimals) + 1e-9 * std::abs(number))
                return stored.typeId() == QMetaType::Double || stored.typeId() == QMetaType::Float ? QVariant(read)
                                                                                                  : stored;
        }
        return shown;
    }
    // Ten characters are the length of dd/MM/yyyy.
    const QString day = text.left(10);
    if (stored.typeId() == QMetaType::QDate && gridCellText(stored) == text)
        return stored;
    // A stored 05/03/2024 14:30 shown as "05/03/2024" is exported as the date alone; with anything
    // after the date, the full date and time are kept.
    if (stored.typeId() == QMetaType::QDateTime && stored.toDateTime().date().toString(QStringLiteral("dd/MM/yyyy")) == day)
        return text.size() > 10 ? stored : QVariant(stored.toDateTime().date());
    return shown;
}

Table readTable(QAbstractItemModel &model, QList<int> columns, bool typed = false)
{
    // An empty list stands for all the model's columns in the model's order.
    if (columns.isEmpty())
        for (int c = 0; c < model.columnCount(); ++c)
            columns << c;
    // A model that loads in steps counts only the rows loaded so far, so everything is fetched
    // before rowCount is asked.
    while (model.canFetchMore({}))
        model.fetchMore({});
    Table t;
    for (int c : columns)
        t.headers << model.headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
    const int rowCount = model.rowCount();
    t.rows.reserve(rowCount);
    for (int r = 0; r < rowCount; ++r) {
        QList<QVariant> row;
        row.reserve(columns.size());
        for (int c : columns) {
            const QModelIndex at = model.index(r, c);
            const QVariant shown = model.data(at, Qt::DisplayRole);
            // The stored value is read only for a typed export; otherwise the display value goes
            // on as it is.
            row << (typed ? typedValue(shown, model.data(at, Qt::EditRole)) : shown);
        }
        t.rows << row;
    }
    return t;
}

QByteArray htmlText(const Table &t)
{
    const auto cell = [](const QString &text) {
        // The escaping must come first, or the added <br> would itself be escaped. "a<b", a line
        // break and "c" become a&lt;b<br>c.
        return text.toHtmlEscaped().replace(QLatin1Char('\n'), QLatin1String("<br>"));
    };
    QString out = QStringLiteral("<!DOCTYPE html>\n<html>\n<head><meta charset=\"utf-8\"></head>\n<body>\n"
                                 "<table border=\"1\">\n<tr>");
    for (const QString &h : t.headers)
        out += QStringLiteral("<th>") + cell(h) + QStringLiteral("</th>");
    out += QStringLiteral("</tr>\n");
    for (const auto &row : t.rows) {
        out += QStringLiteral("<tr>");
        for (const QVariant &v : row)
            out += QStringLiteral("<td>") + cell(gridCellText(v)) + QStringLiteral("</td>");
        out += QStringLiteral("</tr>\n");
    }
    out += QStringLiteral("</table>\n</body>\n</html>\n");
    return out.toUtf8();
}

QByteArray csvText(const Table &t)
{
    const auto line = [](const QStringList &values) {
        QStringList quoted;
        // Every value is quoted and its own quotes are doubled, so commas and line breaks stay
        // within their field: 5" pipe becomes "5"" pipe". The loop takes copies because replace
        // changes the string in place.
        for (QString v : values)
            quoted << QLatin1Char('"') + v.replace(QLatin1Char('"'), QLatin1String("\"\"")) + QLatin1Char('"');
        return quoted.join(QLatin1Char(',')) + QLatin1String("\r\n");
    };
    QString out = line(t.headers);
    for (const auto &row : t.rows) {
        QStringList values;
        for (const QVariant &v : row)
            values << gridCellText(v);
        out += line(values);
    }
    return out.toUtf8();
}

// XML 1.0 cannot hold most control characters, not even escaped; they are left out.
QString xmlSafe(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar ch = text.at(i);
        const char16_t u = ch.unicode();
        // A character beyond 16 bits is two units that must stay together; both are copied and the
        // index steps over the second.
        if (ch.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            out += ch;
            out += text.at(++i);
            continue;
        }
        // A surrogate that reaches this point has no partner, and XML does not allow it on its
        // own.
        if (ch.isSurrogate() || u == 0xFFFE || u == 0xFFFF)
            continue;
        // Tab, line feed and carriage return are the control characters below 0x20 that XML does
        // allow.
        if (u < 0x20 && u != '\t' && u != '\n' && u != '\r')
            continue;
        out += ch;
    }
    return out;
}

QByteArray xmlText(const Table &t)
{
    QByteArray bytes;
    QXmlStreamWriter w(&bytes);
    w.setAutoFormatting(true);
    w.writeStartDocument();
    w.writeStartElement(QStringLiteral("grid"));
    w.writeStartElement(QStringLiteral("columns"));
    for (const QString &h : t.headers)
        w.writeTextElement(QStringLiteral("column"), xmlSafe(h));
    w.writeEndElement();
    for (const auto &row : t.rows) {
        w.writeStartElement(QStringLiteral("row"));
        for (int c = 0; c < row.size(); ++c) {
            w.writeStartElement(QStringLiteral("cell"));
            w.writeAttribute(QStringLiteral("column"), xmlSafe(t.headers.value(c)));
            // The writer escapes markup characters itself; xmlSafe only drops what cannot be
            // written at all.
            w.writeCharacters(xmlSafe(gridCellText(row.at(c))));
            w.writeEndElement();
        }
        w.writeEndElement();
    }
    w.writeEndElement();
    w.writeEndDocument();
    return bytes;
}

// A whole number beyond this is no longer held exactly by a spreadsheet number.
constexpr qulonglong LargestExactInteger = qulonglong(1) << 53;

bool isNumber(const QVariant &v, double *number)
{
    // Goes by the value's type, not its look: the text "12" is no number here. The number may be
    // set even when the answer is false, so callers use it only on true.
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Float:
    case QMetaType::Double:
        *number = v.toDouble();
        // Infinity and NaN have no place in a numeric cell.
        return std::isfinite(*number);
    case QMetaType::LongLong: {
        const qlonglong n = v.toLongLong();
        *number = double(n);
        // The size is worked out unsigned because the lowest qlonglong has no positive
        // counterpart. For -5 the cast gives 2^64 - 5, and 0 minus that wraps round to 5. A larger
        // number is refused and so goes out as text with all its digits.
        return (n < 0 ? qulonglong(0) - qulonglong(n) : qulonglong(n)) <= LargestExactInteger;
    }
    case QMetaType::ULongLong: {
        const qulonglong n = v.toULongLong();
        *number = double(n);
        return n <= LargestExactInteger;
    }
    default: return false;
    }
}

QString cellName(int row, int column, const QStringList &headers)
{
    // Row 0 is the header row and data rows count from 1. A column past the headers gets an empty
    // name.
    return QStringLiteral("row %1, column \"%2\"").arg(row).arg(headers.value(column));
}

// Writes the workbook to WorkbookPath (a scratch file); false with Error set.
bool writeWorkbook(const Table &t, const QString &workbookPath, const QString &scratchFolder, QString *error)
{
    // Kept in a variable because options.tmpdir only points into it; a temporary would be gone
    // before the library reads it.
    QByteArray tmpdir = QFile::encodeName(scratchFolder);
    lxw_workbook_options options{};
    options.tmpdir = tmpdir.data();
    lxw_workbook *book = workbook_new_opt(QFile::encodeName(workbookPath).constData(), &options);
    if (!book) {
        *error = QStringLiteral("The workbook could not be created.");
        return false;
    }
    lxw_worksheet *sheet = workbook_add_worksheet(book, nullptr);
    lxw_format *dateFormat = workbook_add_format(book);
    format_set_num_format(dateFormat, "dd/mm/yyyy");
    lxw_format *timeFormat = workbook_add_format(book);
    format_set_num_format(timeFormat, "hh:mm:ss");
    lxw_format *dateTimeFormat = workbook_add_format(book);
    format_set_num_format(dateTimeFormat, "dd/mm/yyyy hh:mm:ss");

    QString failure;
    // Only the first failure is kept, with the cell it happened in, as later ones often follow
    // from it.
    const auto check = [&](lxw_error e, int row, int column) {
        if (e != LXW_NO_ERROR && failure.isEmpty())
            failure = QStringLiteral("%1 (%2)").arg(QString::fromUtf8(lxw_strerror(e)), cellName(row, column, t.headers));
    };
    const auto writeText = [&](lxw_row_t r, lxw_col_t c, const QString &text) {
        if (!text.isEmpty())
            check(worksheet_write_string(sheet, r, c, text.toUtf8().constData(), nullptr), int(r), c);
    };
    for (int c = 0; c < t.headers.size(); ++c)
        writeText(0, lxw_col_t(c), t.headers.at(c));
    // Stops after the row in which a cell failed. Sheet row 0 holds the headers, hence the r + 1.
    for (int r = 0; r < t.rows.size() && failure.isEmpty(); ++r) {
        const lxw_row_t row = lxw_row_t(r + 1);
        const auto &values = t.rows.at(r);
        for (int c = 0; c < values.size(); ++c) {
            const QVariant &v = values.at(c);
            const lxw_col_t col = lxw_col_t(c);
            double number = 0;
            if (v.isNull() || !v.isValid())
                continue;
            if (isNumber(v, &number)) {
                check(worksheet_write_number(sheet, row, col, number, nullptr), r + 1, c);
                continue;
            }
            // A spreadsheet date is the number of days since 30/12/1899 (its
            // count is right from 01/03/1900 on; earlier dates are written as text).
            const auto writeDate = [&](const QDate &d, const QTime &tm, lxw_format *format) {
                // Whole days plus the part of the day gone, out of 86400000 milliseconds:
                // 01/03/1900 at noon is 61.5. A time alone comes with an invalid date and counts 0
                // days, so noon is 0.5.
                const double days = d.isValid() ? double(QDate(1899, 12, 30).daysTo(d)) : 0.0;
                check(worksheet_write_number(sheet, row, col, days + tm.msecsSinceStartOfDay() / 86400000.0, format),
                      r + 1, c);
            };
            const QDate first(1900, 3, 1), last(9999, 12, 31);
            // Whatever fits none of these kinds ends as text, such as a date of 1850 or a whole
            // number too large to be held exactly.
            if (v.typeId() == QMetaType::QDate && v.toDate() >= first && v.toDate() <= last)
                writeDate(v.toDate(), QTime(0, 0), dateFormat);
            else if (v.typeId() == QMetaType::QDateTime && v.toDateTime().date() >= first &&
                     v.toDateTime().date() <= last)
                writeDate(v.toDateTime().date(), v.toDateTime().time(), dateTimeFormat);
            else if (v.typeId() == QMetaType::QTime && v.toTime().isValid())
                writeDate(QDate(), v.toTime(), timeFormat);
            else
                writeText(row, col, gridCellText(v));
        }
    }
    // Closing writes the file and also frees the book with its sheet and formats, so it is done
    // after a failed cell too and the failure is looked at only afterwards.
    const lxw_error closed = workbook_close(book);
    if (!failure.isEmpty()) {
        *error = failure;
        return false;
    }
    if (closed != LXW_NO_ERROR) {
        *error = QString::fromUtf8(lxw_strerror(closed));
        return false;
    }
    return true;
}

bool saveWhole(const QString &path, const QByteArray &bytes, QString *error)
{
    QSaveFile file(path);
    // QSaveFile writes to a temporary file and replaces the target only on commit. If opening,
    // writing or committing fails, a file already at the path keeps its old contents.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        *error = QStringLiteral("Unable to write %1: %2").arg(path, file.errorString());
        return false;
    }
    return true;
}

} // namespace

bool exportGrid(QAbstractItemModel &model, GridExportFormat format, const QString &path, const QList<int> &columns,
                QString *error)
{
    // Gives the code below a string to write to when the caller passed none. It is cleared first,
    // so it is empty after a success.
    QString ignored;
    QString &err = error ? *error : ignored;
    err.clear();
    // The workbook keeps numbers and dates typed; the texts show them as the grid does.
    const Table t = readTable(model, columns, format == GridExportFormat::Excel);
    switch (format) {
    case GridExportFormat::Html: return saveWhole(path, htmlText(t), &err);
    case GridExportFormat::Text: return saveWhole(path, csvText(t), &err);
    case GridExportFormat::Xml: return saveWhole(path, xmlText(t), &err);
    case GridExportFormat::Excel: {
        // The library writes to a path of its own, so the book is built here and the target is
        // touched only by saveWhole. The folder is removed when scratch goes out of scope, after
        // the file declared below it has been closed.
        QTemporaryDir scratch;
        if (!scratch.isValid()) {
            err = QStringLiteral("Unable to create a temporary folder: %1").arg(scratch.errorString());
            return false;
        }
        const QString book = scratch.filePath(QStringLiteral("export.xlsx"));
        if (!writeWorkbook(t, book, scratch.path(), &err)) {
            // Both texts go into a single arg call, so a "%2" within the path is not taken for the
            // place of the message.
            err = QStringLiteral("Unable to write %1: %2").arg(path, err);
            return false;
        }
        QFile written(book);
        if (!written.open(QIODevice::ReadOnly)) {
            err = QStringLiteral("Unable to write %1: %2").arg(path, written.errorString());
            return false;
        }
        return saveWhole(path, written.readAll(), &err);
    }
    }
    // Reached only by a format value outside the four; no file has been written.
    err = QStringLiteral("Unknown export format %1").arg(int(format));
    return false;
}

bool exportGrid(const QTableView &view, GridExportFormat format, const QString &path, QString *error)
{
    // Checked first, as the model is dereferenced below.
    if (!view.model()) {
        if (error)
            *error = QStringLiteral("The grid has no rows to export.");
        return false;
    }
    return exportGrid(*view.model(), format, path, shownColumns(view), error);
}

} // namespace pennant::ui
