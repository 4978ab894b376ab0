// Exports: the page image as PDF; the records of the details sections as
// separated values, text, HTML, XML or an Excel workbook (".xlsx").

#include "platform/report/ReportInternals.h"

#include "platform/office/WordDocuments.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QPdfWriter>
#include <QSaveFile>
#include <QTemporaryDir>
#include <QXmlStreamWriter>

#include <xlsxwriter.h>

namespace pennant::report {

namespace {

const QStringList &formatNames()
{
    static const QStringList names{
        QString(),
        QStringLiteral("Crystal Reports (RPT)"),
        QStringLiteral("Data Interchange Format (DIF)"),
        QStringLiteral("Record Style (columns of values)"),
        QStringLiteral("Rich Text Format (RTF)"),
        QStringLiteral("Comma-separated values (CSV)"),
        QStringLiteral("Tab-separated values"),
        QStringLiteral("Character-separated values"),
        QStringLiteral("Text"),
        QStringLiteral("Tab-separated text"),
        QStringLiteral("Paginated Text"),
        QStringLiteral("Lotus 1-2-3 (WK1)"),
        QStringLiteral("Lotus 1-2-3 (Wk3)"),
        QStringLiteral("Lotus 1-2-3 (WKS)"),
        QStringLiteral("Word for Windows document"),
        QString(),
        QString(),
        QString(),
        QStringLiteral("Excel 2.1 (XLS)"),
        QStringLiteral("Excel 3.0 (XLS)"),
        QStringLiteral("Excel 4.0 (XLS)"),
        QStringLiteral("Excel 5.0 (XLS)"),
        QStringLiteral("Excel 5.0 (XLS) Tabular"),
        QStringLiteral("ODBC"),
        QStringLiteral("HTML 32 Standard"),
        QStringLiteral("HTML 32 Extended (Internet Explorer)"),
        QStringLiteral("HTML (Netscape Navigator)"),
        QStringLiteral("Excel 7.0"),
        QStringLiteral("Excel 7.0 Tabular"),
        QStringLiteral("Excel 8.0"),
        QStringLiteral("Excel 8.0 Tabular"),
        QStringLiteral("Adobe PDF document"),
        QStringLiteral("HTML 4.0"),
        QStringLiteral("Crystal Report 7"),
        QStringLiteral("Report Definition"),
        QStringLiteral("Exact Rich Text"),
        QStringLiteral("Excel 97"),
        QStringLiteral("XML"),
        QStringLiteral("Excel Data Only"),
        QStringLiteral("Editable Rich Text"),
        QStringLiteral("Separated Values"),
    };
    return names;
}

bool isExcel(int code)
{
    switch (code) {
    case 18: case 19: case 20: case 21: case 22: case 27: case 28: case 29: case 30: case 36: case 38: return true;
    default: return false;
    }
}
bool isRichText(int code) { return code == efRtf || code == efExactRichText || code == efEditableRichText; }
bool isTabular(int code) { return code == 22 || code == 28 || code == 30; }
bool isHtml(int code) { return code == efHtml32 || code == efHtml32Extended || code == efHtmlNetscape || code == efHtml40; }

struct Table {
    QStringList headings;
    QList<const ReportObject *> objects;
    std::vector<QVariantList> values;
    // Per row: false for a record, true for a line of a group header or
    // footer or of the report footer (its cells are texts already).
    std::vector<bool> banded;
    // Per row: for a band's line, the number each cell holding one number
    // alone stands for (invalid for the others); empty for a record.
    std::vector<QVariantList> numbers;
    // Per row: true for the report footer's line of a report without groups,
    // which only the workbook writes.
    std::vector<bool> footOnly;

    // The table with its records only, for the formats read as data.
    Table recordsOnly() const
    {
        Table t{headings, objects, {}, {}, {}, {}};
        for (size_t i = 0; i < values.size(); ++i)
            if (!banded[i]) {
                t.values.push_back(values[i]);
                t.banded.push_back(false);
                t.numbers.emplace_back();
                t.footOnly.push_back(false);
            }
        return t;
    }
    // The table without the lines only the workbook writes.
    Table withoutWorkbookLines() const
    {
        Table t{headings, objects, {}, {}, {}, {}};
        for (size_t i = 0; i < values.size(); ++i)
            if (!footOnly[i]) {
                t.values.push_back(values[i]);
                t.banded.push_back(banded[i]);
                t.numbers.push_back(numbers[i]);
                t.footOnly.push_back(false);
            }
        return t;
    }
};

// The column of the details a band's object stands in: the one it overlaps
// most, else the nearest to its left, else the first.
int columnAt(const Table &t, const ReportObject &o)
{
    int best = -1;
    double overlap = 0;
    for (int c = 0; c < t.objects.size(); ++c) {
        const ReportObject *col = t.objects[c];
        const double left = std::max(col->left, o.left);
        const double right = std::min(col->left + col->width, o.left + o.width);
        if (right - left > overlap) {
            overlap = right - left;
            best = c;
        }
    }
    if (best >= 0)
        return best;
    for (int c = 0; c < t.objects.size(); ++c)
        if (t.objects[c]->left <= o.left)
            best = c;
    return std::max(best, 0);
}

bool isNumber(const QVariant &v)
{
    switch (v.typeId()) {
    case QMetaType::Int: case QMetaType::UInt: case QMetaType::LongLong: case QMetaType::ULongLong:
    case QMetaType::Short: case QMetaType::UShort: case QMetaType::Double: case QMetaType::Float:
        return true;
    default:
        return false;
    }
}

// A group header or footer, or the report footer, as one line of the table:
// the texts of its objects in the columns they stand over. With Split (the
// workbook) a number that shares its column with a caption ("Matches in the
// round: 2") is given a cell of its own: the caption moves to the nearest free
// column on its left, else the number to the nearest free one on its right.
// Numbers: the number a cell holding a number alone stands for (else
// invalid), per cell.
QVariantList bandLine(const Table &t, const Section &s, const ValueContext &c, QVariantList *numbers, bool split)
{
    struct Part {
        QString text;
        QVariant number; // a field's value when it is a number
    };
    QList<QList<Part>> cells(t.objects.size());
    QList<const ReportObject *> objects;
    for (const ReportObject &o : s.objects)
        if ((o.kind == okField || o.kind == okText) && !o.suppress)
            objects.append(&o);
    std::stable_sort(objects.begin(), objects.end(), [](const ReportObject *a, const ReportObject *b) { return a->left < b->left; });
    bool any = false;
    for (const ReportObject *o : objects) {
        const QString text = objectText(*o, c).simplified();
        if (text.isEmpty() || cells.isEmpty())
            continue;
        Part part{text, {}};
        if (o->kind == okField)
            if (const QVariant v = objectValue(*o, c); isNumber(v))
                part.number = v;
        cells[columnAt(t, *o)].append(part);
        any = true;
    }
    QVariantList line;
    if (!any)
        return line;
    const auto aloneNumber = [](const QList<Part> &parts) {
        return parts.size() == 1 && parts.first().number.isValid();
    };
    for (int col = 0; col < cells.size(); ++col) {
        QList<Part> &parts = cells[col];
        const auto numbered = std::count_if(parts.cbegin(), parts.cend(), [](const Part &p) { return p.number.isValid(); });
        if (!split || parts.size() < 2 || numbered != 1)
            continue;
        QList<Part> captions, number;
        for (const Part &p : parts)
            (p.number.isValid() ? number : captions).append(p);
        int free = -1;
        for (int k = col - 1; k >= 0 && free < 0; --k)
            if (cells[k].isEmpty())
                free = k;
        if (free >= 0) {
            cells[free] = captions;
            parts = number;
            continue;
        }
        for (int k = col + 1; k < cells.size() && free < 0; ++k)
            if (cells[k].isEmpty())
                free = k;
        if (free >= 0) {
            cells[free] = number;
            parts = captions;
        }
    }
    for (const QList<Part> &parts : cells) {
        QStringList texts;
        for (const Part &p : parts)
            texts << p.text;
        line.append(texts.join(QLatin1Char(' ')));
        if (numbers)
            numbers->append(aloneNumber(parts) ? parts.first().number : QVariant());
    }
    return line;
}

void saveWhole(const QString &path, const QByteArray &bytes)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw ReportError(QStringLiteral("Unable to write %1: %2").arg(path, file.errorString()));
}

QString cell(const Table &t, int c, const QVariant &v, bool useFormats)
{
    return displayText(v, useFormats ? t.objects[c]->format : QString());
}

// Values stand bare when Delimiter is blank; Split (when given) then gets the
// first of them that holds the separator, a line break or a carriage return.
QByteArray separated(const Table &t, const QString &separator, const QString &delimiter, bool headings, bool useFormats,
                     std::optional<SplitValue> *split)
{
    const bool bare = delimiter.trimmed().isEmpty();
    int record = 0;
    const auto quote = [&](const QString &s, int column) {
        if (bare) {
            if (split && !*split)
                for (qsizetype i = 0; i < s.size(); ++i)
                    if (s[i] == u'\n' || s[i] == u'\r' || (!separator.isEmpty() && QStringView(s).mid(i).startsWith(separator))) {
                        *split = SplitValue{record, t.headings.value(column), s, s[i]};
                        break;
                    }
            return s;
        }
        QString q = s;
        q.replace(delimiter, delimiter + delimiter);
        return delimiter + q + delimiter;
    };
    QString out;
    if (headings) {
        QStringList line;
        for (int c = 0; c < t.headings.size(); ++c)
            line.append(quote(t.headings[c], c));
        out += line.join(separator) + u'\n';
    }
    for (const QVariantList &row : t.values) {
        ++record;
        QStringList line;
        for (int c = 0; c < row.size(); ++c)
            line.append(quote(cell(t, c, row[c], useFormats), c));
        out += line.join(separator) + u'\n';
    }
    return out.toUtf8();
}

QByteArray plainText(const Table &t, int linesPerPage)
{
    QList<int> widths;
    for (const QString &h : t.headings)
        widths.append(int(h.size()));
    QList<QStringList> lines;
    for (const QVariantList &row : t.values) {
        QStringList line;
        for (int c = 0; c < row.size(); ++c) {
            line.append(cell(t, c, row[c], true));
            widths[c] = std::max(widths[c], int(line.last().size()));
        }
        lines.append(line);
    }
    const auto format = [&](const QStringList &line) {
        QString s;
        for (int c = 0; c < line.size(); ++c)
            s += c + 1 < line.size() ? line[c].leftJustified(widths[c] + 2) : line[c];
        return s + u'\n';
    };
    QString out;
    if (linesPerPage <= 1) {
        out += format(t.headings);
        for (const QStringList &l : lines)
            out += format(l);
        return out.toUtf8();
    }
    // paginated: the headings at the top of every page, a form feed between pages
    int onPage = 0;
    bool first = true;
    for (int i = 0; i < lines.size() || first; ++i) {
        if (onPage == 0) {
            if (!first)
                out += u'\f';
            out += format(t.headings);
            onPage = 1;
            first = false;
        }
        if (i < lines.size()) {
            out += format(lines[i]);
            if (++onPage >= linesPerPage)
                onPage = 0;
        }
    }
    return out.toUtf8();
}

QByteArray html(const Report &r, const Table &t)
{
    QByteArray bytes;
    QXmlStreamWriter w(&bytes);
    w.writeDTD(QStringLiteral("<!DOCTYPE html>"));
    w.writeStartElement(QStringLiteral("html"));
    w.writeStartElement(QStringLiteral("head"));
    w.writeEmptyElement(QStringLiteral("meta"));
    w.writeAttribute(QStringLiteral("charset"), QStringLiteral("utf-8"));
    w.writeTextElement(QStringLiteral("title"), r.title());
    w.writeEndElement();
    w.writeStartElement(QStringLiteral("body"));
    w.writeTextElement(QStringLiteral("h1"), r.title());
    w.writeStartElement(QStringLiteral("table"));
    w.writeAttribute(QStringLiteral("border"), QStringLiteral("1"));
    w.writeStartElement(QStringLiteral("tr"));
    for (const QString &h : t.headings)
        w.writeTextElement(QStringLiteral("th"), h);
    w.writeEndElement();
    for (const QVariantList &row : t.values) {
        w.writeStartElement(QStringLiteral("tr"));
        for (int c = 0; c < row.size(); ++c)
            w.writeTextElement(QStringLiteral("td"), cell(t, c, row[c], true));
        w.writeEndElement();
    }
    w.writeEndElement();
    w.writeEndElement();
    w.writeEndElement();
    return bytes;
}

office::TextTable textTable(const Report &r, const Table &t)
{
    office::TextTable out{r.title(), t.headings, {}};
    for (const QVariantList &row : t.values) {
        QStringList cells;
        for (int c = 0; c < row.size(); ++c)
            cells.append(cell(t, c, row[c], true));
        out.rows.append(cells);
    }
    return out;
}

QByteArray xml(const Report &r, const Table &t)
{
    QByteArray bytes;
    QXmlStreamWriter w(&bytes);
    w.setAutoFormatting(true);
    w.writeStartDocument();
    w.writeStartElement(QStringLiteral("Report"));
    w.writeAttribute(QStringLiteral("Title"), r.title());
    w.writeAttribute(QStringLiteral("FileName"), QFileInfo(r.fileName()).fileName());
    for (const QVariantList &row : t.values) {
        w.writeStartElement(QStringLiteral("Record"));
        for (int c = 0; c < row.size(); ++c) {
            w.writeStartElement(QStringLiteral("Field"));
            w.writeAttribute(QStringLiteral("Name"), t.objects[c]->name);
            const QVariant &v = row[c];
            if (v.typeId() == QMetaType::QDate)
                w.writeCharacters(v.toDate().toString(Qt::ISODate));
            else
                w.writeCharacters(cell(t, c, v, false));
            w.writeEndElement();
        }
        w.writeEndElement();
    }
    w.writeEndElement();
    w.writeEndDocument();
    return bytes;
}

QByteArray workbook(const Table &t, bool headings)
{
    QTemporaryDir scratch;
    if (!scratch.isValid())
        throw ReportError(QStringLiteral("Unable to create a temporary folder: %1").arg(scratch.errorString()));
    const QString path = scratch.filePath(QStringLiteral("export.xlsx"));
    QByteArray tmpdir = QFile::encodeName(scratch.path());
    lxw_workbook_options options{};
    options.tmpdir = tmpdir.data();
    lxw_workbook *book = workbook_new_opt(QFile::encodeName(path).constData(), &options);
    if (!book)
        throw ReportError(QStringLiteral("The workbook could not be created."));
    lxw_worksheet *sheet = workbook_add_worksheet(book, nullptr);
    lxw_format *dateFormat = workbook_add_format(book);
    format_set_num_format(dateFormat, "dd/mm/yyyy");
    lxw_row_t row = 0;
    if (headings) {
        for (int c = 0; c < t.headings.size(); ++c)
            worksheet_write_string(sheet, 0, lxw_col_t(c), t.headings[c].toUtf8().constData(), nullptr);
        row = 1;
    }
    for (size_t r = 0; r < t.values.size(); ++r) {
        const QVariantList &values = t.values[r];
        for (int c = 0; c < values.size(); ++c) {
            const QVariant &v = values[c];
            if (!v.isValid() || v.isNull())
                continue;
            // A band's count or total, a number as the records' are.
            if (t.banded[r] && c < t.numbers[r].size() && t.numbers[r][c].isValid()) {
                worksheet_write_number(sheet, row, lxw_col_t(c), t.numbers[r][c].toDouble(), nullptr);
                continue;
            }
            switch (v.typeId()) {
            case QMetaType::Int:
            case QMetaType::LongLong:
            case QMetaType::Short:
            case QMetaType::Double:
                worksheet_write_number(sheet, row, lxw_col_t(c), v.toDouble(), nullptr);
                break;
            case QMetaType::QDate:
                if (v.toDate() >= QDate(1900, 3, 1)) {
                    worksheet_write_number(sheet, row, lxw_col_t(c), double(QDate(1899, 12, 30).daysTo(v.toDate())),
                                           dateFormat);
                    break;
                }
                [[fallthrough]];
            default: {
                const QString s = cell(t, c, v, true);
                if (!s.isEmpty())
                    worksheet_write_string(sheet, row, lxw_col_t(c), s.toUtf8().constData(), nullptr);
            }
            }
        }
        ++row;
    }
    const lxw_error closed = workbook_close(book);
    if (closed != LXW_NO_ERROR)
        throw ReportError(QStringLiteral("The workbook could not be written: %1").arg(QString::fromUtf8(lxw_strerror(closed))));
    QFile written(path);
    if (!written.open(QIODevice::ReadOnly))
        throw ReportError(QStringLiteral("The workbook could not be read back: %1").arg(written.errorString()));
    return written.readAll();
}

} // namespace

QString exportFormatName(int code)
{
    return code > 0 && code < formatNames().size() ? formatNames()[code] : QString();
}

bool exportFormatSupported(int code)
{
    switch (code) {
    case efCsv: case efTabSeparated: case efCharSeparated: case efText: case efTabText: case efPaginatedText:
    case efPdf: case efXml: case efWord:
        return true;
    default:
        return isHtml(code) || isExcel(code) || isRichText(code);
    }
}

QString exportFormatExtension(int code)
{
    if (isExcel(code))
        return QStringLiteral(".xlsx");
    if (isHtml(code))
        return QStringLiteral(".html");
    if (isRichText(code))
        return QStringLiteral(".rtf");
    switch (code) {
    case efWord: return QStringLiteral(".docx");
    case efCsv: return QStringLiteral(".csv");
    case efPdf: return QStringLiteral(".pdf");
    case efXml: return QStringLiteral(".xml");
    default: return QStringLiteral(".txt");
    }
}

SeparatedLayout separatedLayout(const ExportOptions &o)
{
    switch (o.formatType) {
    case efCsv: return {true, QStringLiteral(","), QStringLiteral("\"")};
    case efTabSeparated: return {true, QStringLiteral("\t"), QStringLiteral("\"")};
    case efTabText: return {true, QStringLiteral("\t"), QString()};
    case efCharSeparated:
        // a blank delimiter encloses nothing
        return {true, o.fieldSeparator, o.stringDelimiter.trimmed().isEmpty() ? QString() : o.stringDelimiter};
    default: return {};
    }
}

void Report::exportReport()
{
    ExportOptions &o = export_;
    split_.reset();
    if (!exportFormatSupported(o.formatType))
        throw ReportError(QStringLiteral("The export format %1 is not supported.").arg(o.formatType));
    if (o.destinationType != edDiskFile)
        throw ReportError(QStringLiteral("The export destination %1 is not supported.").arg(o.destinationType));
    QString path = isHtml(o.formatType) && !o.htmlFileName.isEmpty() ? o.htmlFileName : o.diskFileName;
    if (path.trimmed().isEmpty())
        throw ReportError(QStringLiteral("No file is named for the export of %1.").arg(fileName()));
    if (isExcel(o.formatType) || o.formatType == efWord) {
        // the workbook and the Word document are written in their present forms
        const QString suffix = isExcel(o.formatType) ? QStringLiteral("xlsx") : QStringLiteral("docx");
        const QFileInfo fi(path);
        if (fi.suffix().compare(suffix, Qt::CaseInsensitive) != 0) {
            path = fi.path() + u'/' + fi.completeBaseName() + u'.' + suffix;
            o.diskFileName = path;
        }
    }

    if (o.formatType == efPdf) {
        QSaveFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            throw ReportError(QStringLiteral("Unable to write %1: %2").arg(path, file.errorString()));
        {
            QPdfWriter writer(&file);
            writer.setTitle(title());
            writer.setCreator(QStringLiteral("Pennantry"));
            render(writer);
        }
        if (!file.commit())
            throw ReportError(QStringLiteral("Unable to write %1: %2").arg(path, file.errorString()));
        return;
    }

    const ReportData data = fetch();
    Table t;
    t.objects = exportColumns(*this);
    for (const ReportObject *obj : t.objects)
        t.headings.append(obj->heading.isEmpty() ? obj->name : obj->heading);
    t.values.reserve(data.rows.size());
    // The records in the order of the run; the group headers and footers and
    // the report footer as lines of their own between them.
    int lastRecord = -1;
    for (const Band &b : runBands(*this, data)) {
        const Section &s = def_.sections[b.section];
        ValueContext c{this, &data, b.row, 1, 1, b.level};
        if (s.type == SectionType::Details) {
            if (b.row == lastRecord || b.row < 0)
                continue; // a second details section of the same record
            lastRecord = b.row;
            QVariantList row;
            row.reserve(t.objects.size());
            for (const ReportObject *obj : t.objects)
                row.append(objectValue(*obj, c));
            t.values.push_back(std::move(row));
            t.banded.push_back(false);
            t.numbers.emplace_back();
            t.footOnly.push_back(false);
        } else if (s.type == SectionType::GroupHeader || s.type == SectionType::GroupFooter ||
                   s.type == SectionType::ReportFooter) {
            QVariantList numbers;
            QVariantList line = bandLine(t, s, c, &numbers, isExcel(o.formatType));
            if (!line.isEmpty()) {
                t.values.push_back(std::move(line));
                t.banded.push_back(true);
                t.numbers.push_back(std::move(numbers));
                // The footer of a report without groups (its count, its totals) goes to the workbook only.
                t.footOnly.push_back(s.type == SectionType::ReportFooter && data.groups.empty());
            }
        }
    }
    // Separated values, XML and the data-only workbook stay one line per record.
    const bool dataOnly = o.formatType == efCsv || o.formatType == efTabSeparated || o.formatType == efCharSeparated ||
                          o.formatType == efTabText || o.formatType == efXml || o.formatType == 38;
    if (dataOnly)
        t = t.recordsOnly();
    else if (!isExcel(o.formatType))
        t = t.withoutWorkbookLines();

    const bool formats = o.useReportDateFormat || o.useReportNumberFormat;
    QByteArray bytes;
    switch (o.formatType) {
    case efCsv: case efTabSeparated: case efCharSeparated: case efTabText: {
        const SeparatedLayout layout = separatedLayout(o);
        bytes = separated(t, layout.separator, layout.delimiter, true, formats || o.formatType == efTabText, &split_);
        break;
    }
    case efText: bytes = plainText(t, 0); break;
    case efPaginatedText: bytes = plainText(t, std::max(2, o.linesPerPage)); break;
    case efXml: bytes = xml(*this, t); break;
    case efWord: {
        QString error;
        if (!office::writeWordDocument(path, textTable(*this, t), &error))
            throw ReportError(QStringLiteral("Unable to write %1: %2").arg(path, error));
        return;
    }
    default:
        if (isRichText(o.formatType)) {
            bytes = office::richText(textTable(*this, t));
            break;
        }
        if (isHtml(o.formatType))
            bytes = html(*this, t);
        else
            bytes = workbook(t, !isTabular(o.formatType) || o.columnHeadings);
    }
    saveWhole(path, bytes);
}

} // namespace pennant::report
