// Exports: the page image as PDF; the records of the details sections as
// separated values, text, fixed columns, DIF, HTML, XML, an Excel workbook
// (".xlsx") or a 1-2-3 worksheet; the report's own definition as text.

#include "platform/report/ReportInternals.h"
#include "platform/report/Worksheet123.h"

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

// The position in this list is the format code: exportFormatName() reads the entry at its code and
// finds nothing else to go by. An entry added or removed in the middle would shift every later
// name, so unused codes such as 15 to 17 hold an empty string to keep the places, and a new format
// goes at the index equal to its code.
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

// These codes all end in workbook(), which writes one present-day file form whatever older version
// the name of the format mentions. They also decide that exportReport() changes the file's
// extension to "xlsx" and that bandLine() splits captions from numbers.
bool isExcel(int code)
{
    switch (code) {
    case 18: case 19: case 20: case 21: case 22: case 27: case 28: case 29: case 30: case 36: case 38: return true;
    default: return false;
    }
}
bool isRichText(int code) { return code == efRtf || code == efExactRichText || code == efEditableRichText; }
// The workbook codes that obey ExportOptions::columnHeadings. The other workbook codes get their
// heading line whatever that option says.
bool isTabular(int code) { return code == 22 || code == 28 || code == 30; }
// Besides choosing html() as the writer, this lets exportReport() prefer htmlFileName to
// diskFileName as the target.
bool isHtml(int code) { return code == efHtml32 || code == efHtml32Extended || code == efHtmlNetscape || code == efHtml40; }
bool isWorksheet123(int code) { return code == efLotusWk1 || code == efLotusWk3 || code == efLotusWks; }
// The report files of another maker's report designer, whose layout is not published.
bool isForeignReportFile(int code) { return code == efForeignReport || code == efForeignReport7; }

// The lines of a record export on their way from the run to a writer. Two sets of members run in
// step: headings and objects by column, and values, banded, numbers and footOnly by row. Whoever
// adds a row must push to all four vectors, since the filters below and workbook() read them with
// the same index and no bounds check of their own.
struct Table {
    QStringList headings;
    // Not owned: the table only points at the objects, so they must stay in place as long as it is
    // used. cell() takes a column's display format from here.
    QList<const ReportObject *> objects;
    // Raw values for a record, so each writer can decide between number, date and text; finished
    // texts for a band's line.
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
        // Only the columns are taken over at first; rows then follow one by one, so their order is
        // kept. With a group header, two records and a group footer, the copy holds the two
        // records.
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
        // Unlike recordsOnly() this keeps the group lines with their numbers. Only rows marked
        // footOnly fall out, which happens for the report footer when the run has no groups.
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
    // -1 means that no column shares any width with the object. Take columns at 0 to 100 and 110
    // to 200 and an object from 90 to 150: it shares 10 with the first and 40 with the second, so
    // column 1 is returned.
    int best = -1;
    double overlap = 0;
    for (int c = 0; c < t.objects.size(); ++c) {
        const ReportObject *col = t.objects[c];
        const double left = std::max(col->left, o.left);
        const double right = std::min(col->left + col->width, o.left + o.width);
        // The strict comparison has two effects: objects that merely touch a column, sharing a
        // width of 0, do not count as overlapping, and of two columns overlapped equally the
        // earlier one stays.
        if (right - left > overlap) {
            overlap = right - left;
            best = c;
        }
    }
    if (best >= 0)
        return best;
    // The last column that starts at or before the object wins, which is the nearest one as long
    // as the columns run from left to right.
    for (int c = 0; c < t.objects.size(); ++c)
        if (t.objects[c]->left <= o.left)
            best = c;
    // An object left of every column lands in the first. The result is 0 for a table without
    // columns too, so the caller has to rule that case out before using it as an index, as
    // bandLine() does.
    return std::max(best, 0);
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
    // One list per column, because several objects of a band may stand over the same column. They
    // are only joined to one text at the end, after the captions have had their chance to move.
    QList<QList<Part>> cells(t.objects.size());
    QList<const ReportObject *> objects;
    for (const ReportObject &o : s.objects)
        if ((o.kind == okField || o.kind == okText) && !o.suppress)
            objects.append(&o);
    // Texts that share a cell are later joined in this order, so sorting by the left edge makes
    // them read as they do on the page. The stable sort leaves objects with the same left edge in
    // the order of the section.
    std::stable_sort(objects.begin(), objects.end(), [](const ReportObject *a, const ReportObject *b) { return a->left < b->left; });
    bool any = false;
    for (const ReportObject *o : objects) {
        // Line breaks and runs of blanks shrink to single blanks here, so a band stays on one line
        // in the text formats, and an object holding only white space counts as empty.
        const QString text = objectText(*o, c).simplified();
        if (text.isEmpty() || cells.isEmpty())
            continue;
        // The text is what the report displays, while the number beside it is the unformatted
        // value. Only fields can supply one: a text object reading "12" remains a caption.
        Part part{text, {}};
        if (o->kind == okField)
            if (const QVariant v = objectValue(*o, c); isNumberValue(v))
                part.number = v;
        cells[columnAt(t, *o)].append(part);
        any = true;
    }
    // A band with nothing to show returns an empty list and leaves Numbers untouched;
    // exportReport() takes that as the sign to write no line at all.
    QVariantList line;
    if (!any)
        return line;
    // Asked only after the splitting pass, so a number that was given a cell of its own there
    // counts as standing alone.
    const auto aloneNumber = [](const QList<Part> &parts) {
        return parts.size() == 1 && parts.first().number.isValid();
    };
    // Take two columns with "Matches in the round:" and 2 both in the second. If the first is
    // free, the caption moves there and 2 keeps its column. If both stand in the first, no column
    // is left of it, so the caption stays and 2 moves to the second.
    for (int col = 0; col < cells.size(); ++col) {
        QList<Part> &parts = cells[col];
        const auto numbered = std::count_if(parts.cbegin(), parts.cend(), [](const Part &p) { return p.number.isValid(); });
        // A cell is taken apart only when exactly one of its parts is a number. With two numbers
        // it would be unclear which of them the caption belongs to, so they stay together as text.
        if (!split || parts.size() < 2 || numbered != 1)
            continue;
        QList<Part> captions, number;
        for (const Part &p : parts)
            (p.number.isValid() ? number : captions).append(p);
        // Moving the caption left is tried first because it leaves the number under the column it
        // totals. A column is free only while no part stands in it, so nothing already placed is
        // overwritten.
        int free = -1;
        for (int k = col - 1; k >= 0 && free < 0; --k)
            if (cells[k].isEmpty())
                free = k;
        if (free >= 0) {
            cells[free] = captions;
            parts = number;
            continue;
        }
        // Reached only when all columns on the left are taken. If none is free on the right
        // either, the cell keeps both parts and is written as one joined text without a number. A
        // number moved right is met again later in the loop, but alone in its cell it is passed
        // over.
        for (int k = col + 1; k < cells.size() && free < 0; ++k)
            if (cells[k].isEmpty())
                free = k;
        if (free >= 0) {
            cells[free] = number;
            parts = captions;
        }
    }
    // Every column gets an entry, empty ones an empty text, so that cell c of the line always
    // belongs to column c of the table.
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

// The bytes go to a temporary file that takes the target's name only at commit(). If opening,
// writing or committing fails, the exception leaves the function with nothing committed, and a
// file already at that path keeps its old content.
void saveWhole(const QString &path, const QByteArray &bytes)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw ReportError(QStringLiteral("Unable to write %1: %2").arg(path, file.errorString()));
}

// The column's format is applied only when asked for; otherwise displayText() gets an empty
// format. The index c must be a column of the table, since the objects are read without a check.
QString cell(const Table &t, int c, const QVariant &v, bool useFormats)
{
    return displayText(v, useFormats ? t.objects[c]->format : QString());
}

// Values stand bare when Delimiter is blank; Split (when given) then gets the
// first of them that holds the separator, a line break or a carriage return.
QByteArray separated(const Table &t, const QString &separator, const QString &delimiter, bool headings, bool useFormats,
                     std::optional<SplitValue> *split)
{
    // A delimiter of blanks counts as none. This choice holds for the whole file: with a delimiter
    // every value is enclosed, headings and numbers included, and without one no value is.
    const bool bare = delimiter.trimmed().isEmpty();
    int record = 0;
    const auto quote = [&](const QString &s, int column) {
        if (bare) {
            // Only the first offending value is kept, and the value is still written as it stands.
            // For example, a tab as separator and "High St<tab>12" in record 3 gives record 3, the
            // column's heading, the whole value and the tab. A separator of several characters has
            // to match in full, and its first character is what gets reported.
            if (split && !*split)
                for (qsizetype i = 0; i < s.size(); ++i)
                    if (s[i] == u'\n' || s[i] == u'\r' || (!separator.isEmpty() && QStringView(s).mid(i).startsWith(separator))) {
                        *split = SplitValue{record, t.headings.value(column), s, s[i]};
                        break;
                    }
            return s;
        }
        QString q = s;
        // A delimiter inside the value is doubled so that readers do not take it for the end: with
        // a double quote as delimiter, 5" pipe is written as "5"" pipe".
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
        // Counted before the row's values are quoted, so the first record is 1 and 0 is left to
        // mean the heading line in a SplitValue.
        ++record;
        QStringList line;
        for (int c = 0; c < row.size(); ++c)
            line.append(quote(cell(t, c, row[c], useFormats), c));
        out += line.join(separator) + u'\n';
    }
    return out.toUtf8();
}

// Takes all values through cell() once to learn the column widths and then pads them. linesPerPage
// counts the heading line as well; 1 or less writes the text without pages.
QByteArray plainText(const Table &t, int linesPerPage)
{
    // The widths start with one entry per heading and are then raised by the values, so a row may
    // not have more cells than there are headings.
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
    // Each column is padded to its widest text plus two blanks. The last one is left unpadded, so
    // lines do not end in a run of blanks.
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
    // The extra condition lets the loop run once for a table without rows, so that an empty report
    // still gets its heading line.
    for (int i = 0; i < lines.size() || first; ++i) {
        // onPage is 0 when a page has to be started. The form feed is written only once another
        // record is due, so a last page that is exactly full is not followed by an empty one.
        if (onPage == 0) {
            if (!first)
                out += u'\f';
            out += format(t.headings);
            onPage = 1;
            first = false;
        }
        if (i < lines.size()) {
            out += format(lines[i]);
            // With 3 lines per page the headings make 1 and two records bring the count to 3,
            // which ends the page. Five records thus take three pages, with 2, 2 and 1 records.
            if (++onPage >= linesPerPage)
                onPage = 0;
        }
    }
    return out.toUtf8();
}

// A value of a line-based format that holds a line break would end its
// record early: refused, naming the record, the column and the value.
void refuseLineBreak(const Table &t, const QString &format, int record, int column, const QString &value)
{
    if (!value.contains(u'\n') && !value.contains(u'\r'))
        return;
    // The message shows each break as a visible sign. The pair of carriage return and line feed is
    // replaced first, or it would show up as two signs.
    QString shown = value;
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\u23CE")).replace(u'\n', u'\u23CE').replace(u'\r', u'\u23CE');
    throw ReportError(QStringLiteral("The %1 export cannot hold record %2's \"%3\", \"%4\": it has a line break, and the "
                                     "format keeps one line per value. Choose another export format.")
                          .arg(format, QString::number(record), t.headings.value(column), shown));
}

// Data Interchange Format: a header (the title, the columns and rows), then
// one tuple per line of the table, the headings first; numbers as numeric
// values (unless the report's number format is asked for), every other
// value as a string. UTF-8, CR LF line ends.
QByteArray dif(const Report &r, const Table &t, bool dateFormat, bool numberFormat)
{
    const QString name = exportFormatName(efDif);
    QStringList out;
    // Quotes within a text are doubled, as the enclosing quotes would otherwise end early.
    const auto string = [](const QString &s) { return u'"' + QString(s).replace(u'"', QStringLiteral("\"\"")) + u'"'; };
    out << QStringLiteral("TABLE") << QStringLiteral("0,1") << string(r.title());
    out << QStringLiteral("VECTORS") << QStringLiteral("0,%1").arg(t.headings.size()) << QStringLiteral("\"\"");
    // One more than the records, since the heading line is written as a tuple of its own. The
    // count has to match the tuples that follow: 10 records are announced as 11.
    out << QStringLiteral("TUPLES") << QStringLiteral("0,%1").arg(t.values.size() + 1) << QStringLiteral("\"\"");
    out << QStringLiteral("DATA") << QStringLiteral("0,0") << QStringLiteral("\"\"");
    out << QStringLiteral("-1,0") << QStringLiteral("BOT");
    for (int c = 0; c < t.headings.size(); ++c) {
        // Record 0 stands for the heading line in the message, the same numbering SplitValue uses.
        refuseLineBreak(t, name, 0, c, t.headings[c]);
        out << QStringLiteral("1,0") << string(t.headings[c]);
    }
    int record = 0;
    for (const QVariantList &row : t.values) {
        ++record;
        out << QStringLiteral("-1,0") << QStringLiteral("BOT");
        for (int c = 0; c < row.size(); ++c) {
            const QVariant &v = row[c];
            // Numbers stay numeric only while the report's number format is not asked for. With it
            // they become display texts, perhaps with signs around the digits, and go through the
            // string branch below.
            if (isNumberValue(v) && !numberFormat) {
                // Integer types are written through a 64-bit integer, so long keys keep all their
                // digits. Floating-point values get the shortest text that reads back as the same
                // number: 0.1 is written as 0.1 and not with a tail of digits.
                const bool whole = v.typeId() != QMetaType::Double && v.typeId() != QMetaType::Float;
                out << QStringLiteral("0,") + (whole ? QString::number(v.toLongLong())
                                                     : QString::number(v.toDouble(), 'g', QLocale::FloatingPointShortest))
                    << QStringLiteral("V");
                continue;
            }
            // Dates and all other values have separate switches here, unlike the separated values,
            // where either of the two options turns on the formats of both.
            const bool formatted = v.typeId() == QMetaType::QDate ? dateFormat : numberFormat;
            const QString text = v.isNull() ? QString() : cell(t, c, v, formatted);
            refuseLineBreak(t, name, record, c, text);
            out << QStringLiteral("1,0") << string(text);
        }
    }
    out << QStringLiteral("-1,0") << QStringLiteral("EOD");
    return (out.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toUtf8();
}

// Record style: one line per record, each value in a column of its own as
// wide as its widest value (the heading line first), numbers to the right,
// one blank between columns.
QByteArray recordStyle(const Table &t, bool dateFormat, bool numberFormat)
{
    const QString name = exportFormatName(efRecordStyle);
    // The heading line is the first of the lines, so the padding loop at the end treats it like a
    // record.
    QList<QStringList> lines{t.headings};
    // One number in a column is enough to set the whole column to the right, its heading included.
    // With the heading "Age" and the values 7 and 105 the column is 3 wide and reads "Age", "  7",
    // "105".
    QList<bool> right(t.headings.size(), false);
    QList<int> widths;
    for (const QString &h : t.headings)
        widths.append(int(h.size()));
    int record = 0;
    for (const QVariantList &row : t.values) {
        ++record;
        QStringList line;
        for (int c = 0; c < row.size(); ++c) {
            const QVariant &v = row[c];
            const bool formatted = v.typeId() == QMetaType::QDate ? dateFormat : numberFormat;
            const QString text = v.isNull() ? QString() : cell(t, c, v, formatted);
            refuseLineBreak(t, name, record, c, text);
            if (isNumberValue(v))
                right[c] = true;
            widths[c] = std::max(widths[c], int(text.size()));
            line.append(text);
        }
        lines.append(line);
    }
    QString out;
    // Padding has to wait for this second pass: the width and the side of a column are known only
    // after its last record has been seen. Here the last column is padded too, so all lines have
    // the same length.
    for (const QStringList &line : lines) {
        QStringList padded;
        for (int c = 0; c < line.size(); ++c)
            padded.append(right[c] ? line[c].rightJustified(widths[c]) : line[c].leftJustified(widths[c]));
        out += padded.join(u' ') + u'\n';
    }
    return out.toUtf8();
}

QString fieldKindName(int kind)
{
    switch (kind) {
    case fkDatabase: return QStringLiteral("database field");
    case fkFormula: return QStringLiteral("formula");
    case fkSummary: return QStringLiteral("summary");
    case fkSpecial: return QStringLiteral("special field");
    case fkGroupName: return QStringLiteral("group name");
    case fkParameter: return QStringLiteral("parameter");
    case fkRunningTotal: return QStringLiteral("running total");
    case fkSqlExpression: return QStringLiteral("SQL expression");
    default: return QStringLiteral("field");
    }
}

// There is no default case, so a compiler that checks switches over enumerations can point out a
// section type added later without a name. The empty text after the switch serves values outside
// the enumeration.
QString sectionName(SectionType type)
{
    switch (type) {
    case SectionType::ReportHeader: return QStringLiteral("Report Header");
    case SectionType::PageHeader: return QStringLiteral("Page Header");
    case SectionType::Details: return QStringLiteral("Details");
    case SectionType::ReportFooter: return QStringLiteral("Report Footer");
    case SectionType::PageFooter: return QStringLiteral("Page Footer");
    case SectionType::GroupHeader: return QStringLiteral("Group Header");
    case SectionType::GroupFooter: return QStringLiteral("Group Footer");
    }
    return {};
}

QString objectKindName(int kind)
{
    switch (kind) {
    case okField: return QStringLiteral("Field");
    case okText: return QStringLiteral("Text");
    case okLine: return QStringLiteral("Line");
    case okBox: return QStringLiteral("Box");
    case okSubreport: return QStringLiteral("Sub-report");
    case okOle: return QStringLiteral("Embedded object");
    case okGraph: return QStringLiteral("Graph");
    case okCrossTab: return QStringLiteral("Cross-tab");
    case okPicture: return QStringLiteral("Picture");
    default: return QStringLiteral("Object");
    }
}

// Report Definition: a text account of the report itself: its tables, its
// selection, parameters, formulas, groups and every section with its objects.
QByteArray definitionText(const Report &r)
{
    const TemplateDef &d = r.definition();
    QStringList out;
    // Entries with a blank value are left out with their caption. Further lines of a value are
    // indented by four blanks, so they cannot be taken for entries of their own.
    const auto add = [&out](const QString &caption, const QString &value) {
        if (!value.trimmed().isEmpty())
            out << caption + QStringLiteral(": ") + QString(value).replace(u'\n', QStringLiteral("\n    "));
    };
    out << QStringLiteral("Report Definition");
    add(QStringLiteral("File"), QFileInfo(d.fileName).fileName());
    add(QStringLiteral("Title"), r.title());
    add(QStringLiteral("Comments"), d.comments);
    out << QStringLiteral("Page: %1, margins of %2 points")
               .arg(d.landscape ? QStringLiteral("landscape") : QStringLiteral("portrait"))
               .arg(d.margin);
    out << QString() << QStringLiteral("Database tables");
    for (const TableDef &table : d.tables)
        out << QStringLiteral("  ") + table.name + (table.alias.isEmpty() ? QString() : QStringLiteral(" (") + table.alias + u')');
    add(QStringLiteral("From"), d.from);
    add(QStringLiteral("Fixed condition"), d.where);
    add(QStringLiteral("Record selection formula"), r.recordSelectionFormula());
    add(QStringLiteral("Sorted by"), d.order.join(QStringLiteral(", ")));
    if (!d.parameters.isEmpty()) {
        out << QString() << QStringLiteral("Parameters");
        for (const ParameterDef &p : d.parameters)
            out << QStringLiteral("  {?%1} (value type %2)%3").arg(p.name).arg(p.valueType).arg(p.prompt.isEmpty() ? QString() : QStringLiteral(": ") + p.prompt);
    }
    if (!d.formulas.isEmpty()) {
        out << QString() << QStringLiteral("Formulas");
        // Name and text are filled in by a single call of arg(), which does not look for place
        // markers in what it inserts. With two chained calls a "%2" within a formula's name would
        // be replaced as well.
        for (const FormulaDef &f : d.formulas)
            out << QStringLiteral("  {@%1} = %2").arg(f.name, QString(f.text).replace(u'\n', QStringLiteral("\n    ")));
    }
    if (!d.sqlExpressions.isEmpty()) {
        out << QString() << QStringLiteral("SQL expressions");
        for (const SqlExpressionDef &e : d.sqlExpressions)
            out << QStringLiteral("  {%") + e.name + QStringLiteral("} = ") + e.sql;
    }
    if (!d.groups.isEmpty()) {
        out << QString() << QStringLiteral("Groups");
        for (int g = 0; g < d.groups.size(); ++g) {
            const GroupDef &group = d.groups[g];
            const QString order = group.order == GroupDef::Order::Ascending    ? QStringLiteral("ascending")
                                  : group.order == GroupDef::Order::Descending ? QStringLiteral("descending")
                                                                               : QStringLiteral("in their original order");
            out << QStringLiteral("  %1. %2 on %3, %4").arg(g + 1).arg(group.name, group.on, order);
        }
    }
    out << QString() << QStringLiteral("Sections");
    for (const Section &s : d.sections) {
        out << QStringLiteral("  %1 \"%2\"%3, %4 points high")
                   .arg(sectionName(s.type), s.name, s.group.isEmpty() ? QString() : QStringLiteral(" of group ") + s.group)
                   .arg(s.height);
        for (const ReportObject &o : s.objects) {
            QString what;
            // Kinds without a case, such as lines and boxes, leave the text empty; their line then
            // shows only kind, name, position and size.
            switch (o.kind) {
            case okField: what = fieldKindName(o.fieldKind) + QStringLiteral(" ") + o.source; break;
            case okText: what = u'"' + QString(o.text).replace(u'\n', u' ') + u'"'; break;
            case okSubreport: what = o.subreport + (o.links.isEmpty() ? QString() : QStringLiteral(" linked by ") + o.links.join(QStringLiteral(", "))); break;
            case okGraph: what = o.graph + QStringLiteral(" graph of ") + o.source; break;
            case okPicture: what = o.picture; break;
            default: break;
            }
            QString line = QStringLiteral("    %1 %2").arg(objectKindName(o.kind), o.name);
            if (!what.trimmed().isEmpty())
                line += QStringLiteral(": ") + what;
            if (!o.heading.isEmpty())
                line += QStringLiteral(", heading \"%1\"").arg(o.heading);
            if (!o.format.isEmpty())
                line += QStringLiteral(", format \"%1\"").arg(o.format);
            line += QStringLiteral(", at %1,%2 size %3x%4").arg(o.left).arg(o.top).arg(o.width).arg(o.height);
            if (o.suppress)
                line += QStringLiteral(", suppressed");
            out << line;
        }
    }
    return (out.join(u'\n') + u'\n').toUtf8();
}

// The stream writer escapes markup characters in the title, headings and values, so a value such
// as "A < B" shows as text. Values are written in their display formats, and group lines appear as
// ordinary rows of the table.
QByteArray html(const Report &r, const Table &t)
{
    QByteArray bytes;
    QXmlStreamWriter w(&bytes);
    w.writeDTD(QStringLiteral("<!DOCTYPE html>"));
    w.writeStartElement(QStringLiteral("html"));
    w.writeStartElement(QStringLiteral("head"));
    // Written before the title so that the encoding is declared ahead of the first text. It
    // matches the bytes, as the stream writer puts out UTF-8.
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
    // The three calls close the table, the body and the document, in this order; the writer closes
    // whichever element was opened last.
    w.writeEndElement();
    w.writeEndElement();
    w.writeEndElement();
    return bytes;
}

// The common input of the Word and the rich text export: every value already turned into its
// display text, so those writers need to know nothing of fields and formats.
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
            // Fields are named by the report object and not by the column's heading, so changing a
            // heading leaves the names in the XML as they are.
            w.writeAttribute(QStringLiteral("Name"), t.objects[c]->name);
            const QVariant &v = row[c];
            // Dates go out in the ISO form, 2 March 2001 as 2001-03-02, whatever format the report
            // displays. The other values are written without their format as well, which keeps the
            // file independent of the report's layout.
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

// The workbook library writes to a named file, so the book is made in a scratch folder and read
// back as bytes. The caller can then save it through saveWhole() like the other formats, and a
// failure on the way leaves the target file alone.
QByteArray workbook(const Table &t, bool headings)
{
    // The folder and all its contents are removed when this object goes out of scope, on an
    // exception too. The finished book must therefore be read before the function returns.
    QTemporaryDir scratch;
    if (!scratch.isValid())
        throw ReportError(QStringLiteral("Unable to create a temporary folder: %1").arg(scratch.errorString()));
    const QString path = scratch.filePath(QStringLiteral("export.xlsx"));
    // The options take a plain pointer to this buffer, so it needs a name: a temporary would be
    // gone before workbook_new_opt() reads it. The library's own working files then also land in
    // the scratch folder.
    QByteArray tmpdir = QFile::encodeName(scratch.path());
    // The empty braces set the options not named below to zero, which leaves them at the library's
    // defaults.
    lxw_workbook_options options{};
    options.tmpdir = tmpdir.data();
    lxw_workbook *book = workbook_new_opt(QFile::encodeName(path).constData(), &options);
    if (!book)
        throw ReportError(QStringLiteral("The workbook could not be created."));
    lxw_worksheet *sheet = workbook_add_worksheet(book, nullptr);
    lxw_format *dateFormat = workbook_add_format(book);
    format_set_num_format(dateFormat, "dd/mm/yyyy");
    // Rows count from 0. With headings the records start at row 1, without them at row 0, so no
    // blank line is left at the top.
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
            // The cell is left empty instead of being written as 0 or as an empty text, but the
            // column is still counted, so later values keep their place.
            if (!v.isValid() || v.isNull())
                continue;
            // A band's count or total, a number as the records' are.
            if (t.banded[r] && c < t.numbers[r].size() && t.numbers[r][c].isValid()) {
                // The cell itself holds the formatted text; the value kept beside it is written
                // instead, so formulas in the sheet can calculate with a group's count or total.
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
                // Spreadsheets store a date as a day number and count a 29 February 1900 that
                // never was. Counted from 30 December 1899 the numbers agree from 1 March 1900 on,
                // which is 61; 1 January 2000 gives 36526. Earlier dates would be a day off, so
                // they fall through and are written as text.
                if (v.toDate() >= QDate(1900, 3, 1)) {
                    worksheet_write_number(sheet, row, lxw_col_t(c), double(QDate(1899, 12, 30).daysTo(v.toDate())),
                                           dateFormat);
                    break;
                }
                [[fallthrough]];
            default: {
                // All remaining values are written in their display format, among them the texts
                // of a band's line. An empty result leaves the cell unwritten.
                const QString s = cell(t, c, v, true);
                if (!s.isEmpty())
                    worksheet_write_string(sheet, row, lxw_col_t(c), s.toUtf8().constData(), nullptr);
            }
            }
        }
        ++row;
    }
    // Only this call puts the file together on disk, so its result tells whether the export
    // succeeded. It also releases the book with its sheet and formats; none of those pointers may
    // be used afterwards.
    const lxw_error closed = workbook_close(book);
    if (closed != LXW_NO_ERROR)
        throw ReportError(QStringLiteral("The workbook could not be written: %1").arg(QString::fromUtf8(lxw_strerror(closed))));
    QFile written(path);
    if (!written.open(QIODevice::ReadOnly))
        throw ReportError(QStringLiteral("The workbook could not be read back: %1").arg(written.errorString()));
    return written.readAll();
}

} // namespace

// Goes by the type the value is stored as and not by its content: the text "12" is no number, nor
// is a date, a truth value or an invalid value. It decides what is set to the right, written as
// numeric or given a cell of its own.
bool isNumberValue(const QVariant &v)
{
    switch (v.typeId()) {
    case QMetaType::Int: case QMetaType::UInt: case QMetaType::LongLong: case QMetaType::ULongLong:
    case QMetaType::Short: case QMetaType::UShort: case QMetaType::Double: case QMetaType::Float:
        return true;
    default:
        return false;
    }
}

// Codes outside the list, 0 and the reserved places in the middle all give the empty string, so
// the lookup never leaves the list.
QString exportFormatName(int code)
{
    return code > 0 && code < formatNames().size() ? formatNames()[code] : QString();
}

// This list and the switch in exportReport() have to be changed together. A code accepted here
// without a case there reaches the default branch and, being neither rich text nor HTML, would be
// written as a workbook.
bool exportFormatSupported(int code)
{
    switch (code) {
    case efCsv: case efTabSeparated: case efCharSeparated: case efText: case efTabText: case efPaginatedText:
    case efPdf: case efXml: case efWord: case efDif: case efRecordStyle: case efDefinition: case efSeparatedValues:
        return true;
    default:
        return isHtml(code) || isExcel(code) || isRichText(code) || isWorksheet123(code);
    }
}

// exportReport() asks this before exportFormatSupported(), so that a listed format gets its
// particular reason and only codes with none get the general message.
QString exportFormatRefusal(int code)
{
    if (isForeignReportFile(code))
        return QStringLiteral("The export format \"%1\" is the report file of another maker's report designer, whose "
                              "layout is not published: this program cannot write it. Choose another export format for "
                              "this report (a PDF document keeps its pages, a workbook or separated values its records).")
            .arg(exportFormatName(code));
    if (code == 23)
        return QStringLiteral("The export format \"ODBC\" (records written into a table of an ODBC data source) is not "
                              "written by this program. Choose another export format for this report.");
    return {};
}

// The answer for an unknown code is ".txt", just as for the plain text formats, so it does not
// tell whether a code is written. exportReport() does not use it: apart from the workbook and Word
// formats it keeps the extension it was given.
QString exportFormatExtension(int code)
{
    if (isExcel(code))
        return QStringLiteral(".xlsx");
    if (isHtml(code))
        return QStringLiteral(".html");
    if (isRichText(code))
        return QStringLiteral(".rtf");
    switch (code) {
    case efDif: return QStringLiteral(".dif");
    case efLotusWk1: return QStringLiteral(".wk1");
    case efLotusWk3: return QStringLiteral(".wk3");
    case efLotusWks: return QStringLiteral(".wks");
    case efSeparatedValues: return QStringLiteral(".csv");
    case efWord: return QStringLiteral(".docx");
    case efCsv: return QStringLiteral(".csv");
    case efPdf: return QStringLiteral(".pdf");
    case efXml: return QStringLiteral(".xml");
    default: return QStringLiteral(".txt");
    }
}

// Only the character-separated and separated-values formats listen to the separator and delimiter
// in the options; for the others these are fixed. exportReport() writes with this same answer, so
// a caller can learn from it how a file will look.
SeparatedLayout separatedLayout(const ExportOptions &o)
{
    switch (o.formatType) {
    case efCsv: return {true, QStringLiteral(","), QStringLiteral("\"")};
    case efTabSeparated: return {true, QStringLiteral("\t"), QStringLiteral("\"")};
    case efTabText: return {true, QStringLiteral("\t"), QString()};
    case efCharSeparated:
    case efSeparatedValues:
        // a blank delimiter encloses nothing
        return {true, o.fieldSeparator, o.stringDelimiter.trimmed().isEmpty() ? QString() : o.stringDelimiter};
    default: return {};
    }
}

// Works from checks to data to file. Format, destination and file name are settled first; the
// definition and the PDF then go their own ways, as they need no table of records. For all others
// the run is turned into a Table, reduced to the lines the format may hold, and handed to a
// writer.
void Report::exportReport()
{
    ExportOptions &o = export_;
    // Cleared before anything can fail, so that splitValue() never reports a value from an earlier
    // export.
    split_.reset();
    if (const QString refusal = exportFormatRefusal(o.formatType); !refusal.isEmpty())
        throw ReportError(refusal);
    if (!exportFormatSupported(o.formatType))
        throw ReportError(QStringLiteral("The export format %1 is none of the formats a report exports to. Choose an "
                                         "export format from the report's list.")
                              .arg(o.formatType));
    // Mail and application destinations are delivered by the caller from the file written here.
    if (o.destinationType != edDiskFile)
        throw ReportError(QStringLiteral("The report engine writes an export to a disk file; destination %1 is the "
                                         "caller's to deliver.")
                              .arg(o.destinationType));
    QString path = isHtml(o.formatType) && !o.htmlFileName.isEmpty() ? o.htmlFileName : o.diskFileName;
    if (path.trimmed().isEmpty())
        throw ReportError(QStringLiteral("No file is named for the export of %1.").arg(fileName()));
    if (isExcel(o.formatType) || o.formatType == efWord) {
        // the workbook and the Word document are written in their present forms
        const QString suffix = isExcel(o.formatType) ? QStringLiteral("xlsx") : QStringLiteral("docx");
        const QFileInfo fi(path);
        // Only the last extension is exchanged: "members.v2.xls" becomes "members.v2.xlsx", and
        // "members" gets one added. Case is ignored, so "Members.XLSX" stays. The new path is
        // stored in the options, because callers would otherwise look for the file under the old
        // name.
        if (fi.suffix().compare(suffix, Qt::CaseInsensitive) != 0) {
            path = fi.path() + u'/' + fi.completeBaseName() + u'.' + suffix;
            o.diskFileName = path;
        }
    }

    if (o.formatType == efDefinition) {
        saveWhole(path, definitionText(*this));
        return;
    }

    // The PDF shows the laid-out pages and not the table, so it leaves before the records are
    // fetched here; render() does its own layout. If that throws, the file is never committed and
    // the target stays as it was.
    if (o.formatType == efPdf) {
        QSaveFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            throw ReportError(QStringLiteral("Unable to write %1: %2").arg(path, file.errorString()));
        {
            // The inner block ends the writer's life before commit(), so nothing is still writing
            // to the file when it takes its final name.
            QPdfWriter writer(&file);
            writer.setTitle(title());
            writer.setCreator(QStringLiteral("Pennantry"));
            render(writer);
        }
        if (!file.commit())
            throw ReportError(QStringLiteral("Unable to write %1: %2").arg(path, file.errorString()));
        return;
    }

    // Must outlive the loop below: each ValueContext keeps a pointer to it.
    const ReportData data = fetch();
    Table t;
    t.objects = exportColumns(*this);
    // Headings follow the objects one to one, with the object's name standing in for a missing
    // heading, so column c means the same in both lists.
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
            // A row takes its values from all export columns and not just from this section, so
            // the first details band already yields the complete record. If record 4 has two
            // details sections, the second would repeat it. Bands without a record, with a
            // negative row, are passed over too.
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
            // Captions and numbers are separated for workbooks only; text formats keep "Matches in
            // the round: 2" together in one cell.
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
                          o.formatType == efTabText || o.formatType == efXml || o.formatType == 38 ||
                          o.formatType == efSeparatedValues || o.formatType == efDif ||
                          o.formatType == efRecordStyle || isWorksheet123(o.formatType);
    // Three outcomes: data formats keep the records alone, the other workbooks keep all lines, and
    // text, HTML, rich text and Word keep the group lines but lose the report footer of a run
    // without groups. The order matters, because code 38 is a workbook as well and has to be
    // caught by the first test.
    if (dataOnly)
        t = t.recordsOnly();
    else if (!isExcel(o.formatType))
        t = t.withoutWorkbookLines();

    // For separated values either option turns on the display formats of all columns.
    // Tab-separated text always uses them, whatever the options say.
    const bool formats = o.useReportDateFormat || o.useReportNumberFormat;
    QByteArray bytes;
    switch (o.formatType) {
    case efCsv: case efTabSeparated: case efCharSeparated: case efTabText: case efSeparatedValues: {
        const SeparatedLayout layout = separatedLayout(o);
        bytes = separated(t, layout.separator, layout.delimiter, true, formats || o.formatType == efTabText, &split_);
        break;
    }
    case efText: bytes = plainText(t, 0); break;
    // The lower limit of 2 leaves room for the headings and one record on each page; with 1,
    // plainText() would write no pages at all.
    case efPaginatedText: bytes = plainText(t, std::max(2, o.linesPerPage)); break;
    case efXml: bytes = xml(*this, t); break;
    case efDif: bytes = dif(*this, t, o.useReportDateFormat, o.useReportNumberFormat); break;
    case efRecordStyle: bytes = recordStyle(t, o.useReportDateFormat, o.useReportNumberFormat); break;
    case efLotusWks: bytes = worksheet123(Sheet123::Wks, t.headings, t.values); break;
    case efLotusWk1: bytes = worksheet123(Sheet123::Wk1, t.headings, t.values); break;
    case efLotusWk3: bytes = worksheet123(Sheet123::Wk3, t.headings, t.values); break;
    // The Word writer saves to the path itself and reports failure through its return value and
    // the error text, so this case returns without reaching saveWhole().
    case efWord: {
        QString error;
        if (!office::writeWordDocument(path, textTable(*this, t), &error))
            throw ReportError(QStringLiteral("Unable to write %1: %2").arg(path, error));
        return;
    }
    default:
        // Codes that come as groups are told apart by their helper functions. What is neither rich
        // text nor HTML is a workbook, which holds only because unsupported codes were turned away
        // at the start.
        if (isRichText(o.formatType)) {
            bytes = office::richText(textTable(*this, t));
            break;
        }
        if (isHtml(o.formatType))
            bytes = html(*this, t);
        else
            bytes = workbook(t, !isTabular(o.formatType) || o.columnHeadings);
    }
    // The target is opened only now, when the content is complete. A refused line break or a
    // failed workbook has thrown before this point and left no partial file.
    saveWhole(path, bytes);
}

} // namespace pennant::report
