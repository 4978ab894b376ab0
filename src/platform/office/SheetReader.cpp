/*
 * Reads the first sheet of a workbook, or a separated text file, into rows of cell text. ReadSheet
 * chooses the reader by the file's suffix: FreeXL serves ".xls", while ".xlsx" is opened as a zip
 * package whose XML parts are read one after the other, and all else goes to ParseCsv. For ".xlsx"
 * the order matters, since shared texts and date styles must be known before the cells that refer
 * to them. Each reader builds its rows aside and hands them over only on success. Failures go
 * through fail, which records file, row, column and message.
 */
#include "platform/office/SheetReader.h"

#include "platform/text/TextDecodingUtf8.h"
#include "platform/archive/Zip.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <QTime>
#include <QXmlStreamReader>

#include <freexl.h>

#include <cmath>

namespace pennant::office {

namespace {

// The largest sheet a workbook can hold; anything beyond is damage.
constexpr int kMaxRows = 1048576;
// Also the bound that keeps the column sum in parseCellReference small.
constexpr int kMaxColumns = 16384;
// Given as the limit for each package part that is read, and compared with the size of a separated
// text file before it is loaded.
constexpr qint64 kMaxFileBytes = 256LL * 1024 * 1024;

// Returns false in every case, so a reader can report and leave in one statement. Rows and columns
// count from 1; 0 means that the place is not known, and SheetError::text then leaves it out. The
// error pointer may be null.
bool fail(SheetError *error, const QString &file, int row, int column, const QString &message)
{
    if (error) {
        error->file = file;
        error->row = row;
        error->column = column;
        error->message = message;
    }
    return false;
}

// Cuts empty cells only at the end: {"a", "", "b", ""} becomes {"a", "", "b"}. A row without
// content becomes an empty list but stays in the sheet, so the rows after it keep their numbers.
void trimRow(QStringList &row)
{
    while (!row.isEmpty() && row.constLast().isEmpty())
        row.removeLast();
}

// Puts `text` into the sheet at (row, column), both counted from 1.
void putCell(SheetRows &rows, int row, int column, const QString &text)
{
    // Rows and cells that the sheet skips are filled in as empty. A first cell at row 3, column 2
    // makes two empty rows and then a row of "" and the text. Callers must pass numbers of at
    // least 1 and within the sheet's limits, as the padding grows with them.
    while (rows.size() < row)
        rows.append(QStringList());
    // Taken only after the rows have been added, since appending can move them and leave an
    // earlier reference dangling.
    QStringList &cells = rows[row - 1];
    while (cells.size() < column)
        cells.append(QString());
    cells[column - 1] = text;
}

// ---------------------------------------------------------------- ".xls"

QString freexlMessage(int code)
{
    // Only causes that a user can act on have their own text; every other code, a wrong signature
    // included, is told as a damaged or foreign file.
    switch (code) {
    case FREEXL_FILE_NOT_FOUND: return QStringLiteral("the file cannot be opened");
    case FREEXL_INSUFFICIENT_MEMORY: return QStringLiteral("not enough memory to read the workbook");
    default: return QStringLiteral("not a readable Excel 97-2003 workbook (it may be damaged or truncated)");
    }
}

// Every Excel 97-2003 workbook is a compound document, which starts so.
// FreeXL reads nothing else, and on a short file that is no compound
// document it keeps the buffer it allocated (FreeXL 1.0.6): such a file is
// refused before FreeXL sees it.
bool isCompoundDocument(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return true;  // FreeXL names what is wrong with it
    static const char signature[] = "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1";
    // A file shorter than eight bytes gives fewer from read and so compares unequal. The length is
    // passed because the array also holds the closing zero of the literal.
    return file.read(8) == QByteArray(signature, 8);
}

// Asks FreeXL for the first sheet and turns each cell into text. The checks run from the file to
// the sheet to its size, each needing the one before it.
bool readXls(const QString &path, SheetRows *rows, SheetError *error)
{
    if (!isCompoundDocument(path))
        return fail(error, path, 0, 0, freexlMessage(FREEXL_CFBF_INVALID_SIGNATURE));
    const void *handle = nullptr;
    // FreeXL takes the path as plain bytes, so the name is put into the encoding the file system
    // uses. The array is a variable of its own to keep those bytes alive during the call.
    const QByteArray local = QFile::encodeName(path);
    int rc = freexl_open(local.constData(), &handle);
    if (rc != FREEXL_OK) {
        // A failed open may still have set the handle, and the closer below does not exist yet, so
        // it is released here.
        if (handle)
            freexl_close(handle);
        return fail(error, path, 0, 0, freexlMessage(rc));
    }
    // Closes the workbook on every way out from here, the early returns inside the cell loop
    // included.
    struct Closer { const void *h; ~Closer() { freexl_close(h); } } closer{handle};

    unsigned int info = 0;
    // Asked before any sheet is chosen, so that a protected workbook gets its own message. When
    // the question itself fails, the reading goes on and later steps report what is wrong.
    if (freexl_get_info(handle, FREEXL_BIFF_PASSWORD, &info) == FREEXL_OK && info == FREEXL_BIFF_OBFUSCATED)
        return fail(error, path, 0, 0, QStringLiteral("the workbook is protected with a password"));
    unsigned int sheets = 0;
    if (freexl_get_info(handle, FREEXL_BIFF_SHEET_COUNT, &sheets) != FREEXL_OK || sheets == 0)
        return fail(error, path, 0, 0, QStringLiteral("the workbook holds no sheet"));
    // Sheets count from 0 here, in the order in which the workbook holds them.
    if (freexl_select_active_worksheet(handle, 0) != FREEXL_OK)
        return fail(error, path, 0, 0, QStringLiteral("the first sheet cannot be read"));
    unsigned int rowCount = 0;
    unsigned short columnCount = 0;
    if (freexl_worksheet_dimensions(handle, &rowCount, &columnCount) != FREEXL_OK)
        return fail(error, path, 0, 0, QStringLiteral("the first sheet cannot be read"));
    // The numbers come from the file itself, so they are held against the limits before memory is
    // reserved and the loops run by them.
    if (rowCount > unsigned(kMaxRows) || columnCount > kMaxColumns)
        return fail(error, path, 0, 0, QStringLiteral("the sheet declares more rows or columns than a workbook holds"));

    SheetRows result;
    result.reserve(int(rowCount));
    for (unsigned int r = 0; r < rowCount; ++r) {
        QStringList cells;
        for (unsigned short c = 0; c < columnCount; ++c) {
            FreeXL_CellValue value{};
            if (freexl_get_cell_value(handle, r, c, &value) != FREEXL_OK)
                return fail(error, path, int(r) + 1, int(c) + 1, QStringLiteral("the cell cannot be read"));
            QString text;
            switch (value.type) {
            case FREEXL_CELL_INT: text = QString::number(value.value.int_value); break;
            case FREEXL_CELL_DOUBLE:
                // Infinity and not-a-number have no sensible text and would reach the import as
                // words.
                if (!std::isfinite(value.value.double_value))
                    return fail(error, path, int(r) + 1, int(c) + 1, QStringLiteral("the cell holds no valid number"));
                text = SheetNumberText(value.value.double_value);
                break;
            // FreeXL hands dates and times over as text already, so they are copied like any other
            // text and do not pass through SheetSerialText.
            case FREEXL_CELL_TEXT:
            case FREEXL_CELL_SST_TEXT:
            case FREEXL_CELL_DATE:
            case FREEXL_CELL_DATETIME:
            case FREEXL_CELL_TIME:
                if (value.value.text_value)
                    text = QString::fromUtf8(value.value.text_value);
                break;
            // Other kinds, such as an empty cell, add an empty string, so the cells after them
            // keep their columns.
            default: break;
            }
            cells.append(text);
        }
        // Every row is added, empty or not, so the row at index r is row r + 1 of the sheet.
        trimRow(cells);
        result.append(cells);
    }
    *rows = std::move(result);
    return true;
}

// ---------------------------------------------------------------- ".xlsx"

struct Workbook
{
    QString path;
    archive::ZipReader zip;
    QHash<QString, int> entryByName; // lower-case stored name -> index

    // Reads a part by its name inside the package; false with an empty
    // `data` when the part is missing.
    bool part(const QString &name, QByteArray *data, SheetError *error, bool *missing) const
    {
        *missing = false;
        // Names are compared without regard to case; this works only because readXlsx stores the
        // keys in lower case too.
        const auto it = entryByName.constFind(name.toLower());
        if (it == entryByName.constEnd()) {
            *missing = true;
            return false;
        }
        archive::ZipError zipError;
        // A false result has two meanings. With `missing` set, the part is not in the package and
        // no error was written, so the caller may go on without it; with `missing` clear, the part
        // is there but cannot be read, and the error is filled in already.
        if (!zip.read(it.value(), data, &zipError, kMaxFileBytes))
            return fail(error, path, 0, 0, QStringLiteral("the workbook is damaged (%1)").arg(zipError.text()));
        return true;
    }
};

QString xmlFailure(const QString &partName, const QXmlStreamReader &xml)
{
    return QStringLiteral("the workbook is damaged: %1, line %2: %3")
        .arg(partName).arg(xml.lineNumber()).arg(xml.errorString());
}

// Resolves a relationship target against the folder of the part that holds it.
QString resolveTarget(const QString &baseFolder, const QString &target)
{
    // A target with a leading slash counts from the package's root, but the stored names have no
    // such slash, so it is removed. Others are relative: with the folder "xl",
    // "worksheets/sheet2.xml" gives "xl/worksheets/sheet2.xml" and "../a.xml" gives "a.xml".
    if (target.startsWith(QLatin1Char('/')))
        return QDir::cleanPath(target.mid(1));
    return QDir::cleanPath(baseFolder + QLatin1Char('/') + target);
}

// An absent attribute gives an empty string, the same as one that is there but empty; the callers
// treat both alike.
QString attribute(const QXmlStreamReader &xml, QLatin1StringView name)
{
    return xml.attributes().value(name).toString();
}

// Built-in number formats that show dates or times.
bool builtInDateFormat(int id)
{
    // Both ends of each range belong to it: 14 and 22 are dates, 13 and 23 are not. Numbers
    // outside the ranges may still be dates by a custom format, which customDateFormat judges.
    return (id >= 14 && id <= 22) || (id >= 27 && id <= 36) || (id >= 45 && id <= 47) || (id >= 50 && id <= 58);
}

// True when a custom number format shows a date or a time: it holds d, m, y,
// h or s outside quoted text, escaped characters and bracketed colours.
bool customDateFormat(const QString &code)
{
    // The code is walked once and the first date letter outside quotes decides. "dd.mm.yyyy" is a
    // date at its first character, while the m in 0.0" m" stands in quotes and is passed over.
    bool inQuote = false;
    for (qsizetype i = 0; i < code.size(); ++i) {
        const QChar ch = code.at(i);
        if (inQuote) {
            if (ch == QLatin1Char('"'))
                inQuote = false;
            continue;
        }
        if (ch == QLatin1Char('"')) {
            inQuote = true;
        } else if (ch == QLatin1Char('\\') || ch == QLatin1Char('_') || ch == QLatin1Char('*')) {
            // These three signs take the next character as plain text, as a width or as filling,
            // so that character must not be read as a date letter.
            ++i;
        } else if (ch == QLatin1Char('[')) {
            const qsizetype end = code.indexOf(QLatin1Char(']'), i);
            const QString inner = code.mid(i + 1, end < 0 ? -1 : end - i - 1).toLower();
            if (inner.startsWith(QLatin1Char('h')) || inner.startsWith(QLatin1Char('m')) || inner.startsWith(QLatin1Char('s')))
                return true; // elapsed time
            // Without a closing bracket the rest of the code was taken as the bracket's content,
            // and nothing is left to look at.
            if (end < 0)
                break;
            i = end;
        } else {
            const QChar lower = ch.toLower();
            if (lower == QLatin1Char('d') || lower == QLatin1Char('m') || lower == QLatin1Char('y')
                || lower == QLatin1Char('h') || lower == QLatin1Char('s'))
                return true;
        }
    }
    return false;
}

// The styles (cell formats, by index) that show dates.
bool readDateStyles(const QByteArray &data, QSet<int> *dateStyles, const QString &path, SheetError *error)
{
    // Filled from the numFmt elements, which a styles part lists before the cell formats that name
    // them, so one pass is enough.
    QHash<int, QString> customFormats;
    QXmlStreamReader xml(data);
    // The xf element also occurs in the list of named styles. Only those inside cellXfs count,
    // because cells refer to positions in that list.
    bool inCellXfs = false;
    int xfIndex = 0;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement()) {
            const auto name = xml.name();
            if (name == u"numFmt") {
                customFormats.insert(attribute(xml, QLatin1StringView("numFmtId")).toInt(), attribute(xml, QLatin1StringView("formatCode")));
            } else if (name == u"cellXfs") {
                inCellXfs = true;
            } else if (name == u"xf" && inCellXfs) {
                // A missing number reads as 0, which is no date format.
                const int id = attribute(xml, QLatin1StringView("numFmtId")).toInt();
                const auto custom = customFormats.constFind(id);
                if (builtInDateFormat(id) || (custom != customFormats.constEnd() && customDateFormat(custom.value())))
                    dateStyles->insert(xfIndex);
                // Raised for every format, date or not, since the position is what a cell names.
                // For formats with the numbers 0, 14 and 2 the set ends up holding just 1.
                ++xfIndex;
            }
        } else if (xml.isEndElement() && xml.name() == u"cellXfs") {
            inCellXfs = false;
        }
    }
    if (xml.hasError())
        return fail(error, path, 0, 0, xmlFailure(QStringLiteral("xl/styles.xml"), xml));
    return true;
}

bool readSharedStrings(const QByteArray &data, QStringList *strings, const QString &partName, const QString &path,
                       SheetError *error)
{
    // An item may be split into several runs with a text element each; they are joined, so "An"
    // and "na" give "Anna". Phonetic hints (rPh) hold text elements as well, and the counter keeps
    // those out.
    QXmlStreamReader xml(data);
    QString current;
    bool inItem = false;
    int phonetic = 0;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement()) {
            if (xml.name() == u"si") {
                inItem = true;
                current.clear();
            } else if (xml.name() == u"rPh") {
                ++phonetic;
            } else if (xml.name() == u"t" && inItem && phonetic == 0) {
                current += xml.readElementText(QXmlStreamReader::IncludeChildElements);
            }
        } else if (xml.isEndElement()) {
            if (xml.name() == u"si") {
                // Empty items are added too. Cells refer to texts by position, and leaving one out
                // would shift all that follow.
                strings->append(current);
                inItem = false;
            } else if (xml.name() == u"rPh") {
                --phonetic;
            }
        }
    }
    if (xml.hasError())
        return fail(error, path, 0, 0, xmlFailure(partName, xml));
    return true;
}

// "B12" -> column 2, row 12. False when the reference is malformed.
bool parseCellReference(QStringView ref, int *row, int *column)
{
    // The letters are digits of a number in base 26 that has no zero: in "AB7", A gives 1, then B
    // gives 1 * 26 + 2 = 28, so the cell is column 28, row 7. The results are written only when
    // the whole reference is valid.
    qsizetype i = 0;
    qint64 col = 0;
    while (i < ref.size() && ref.at(i).isLetter() && ref.at(i).unicode() < 128) {
        col = col * 26 + (ref.at(i).toUpper().unicode() - 'A' + 1);
        // Tested after each letter, so a long run of letters ends here before the sum can
        // overflow.
        if (col > kMaxColumns)
            return false;
        ++i;
    }
    // There must be at least one letter and something after the letters: "12" and "AB" are both
    // refused.
    if (i == 0 || i == ref.size())
        return false;
    bool ok = false;
    const int r = ref.mid(i).toInt(&ok);
    // toInt would accept a sign or a leading space, so "B+5" passes the conversion; the digit test
    // is what refuses it.
    if (!ok || r < 1 || r > kMaxRows || !ref.at(i).isDigit())
        return false;
    *row = r;
    *column = int(col);
    return true;
}

// What the cells need from the package's other parts. readXlsx fills it before it calls
// readWorksheet, which only reads it.
struct SheetContext
{
    QString path;
    QString partName;
    QStringList sharedStrings;
    // Positions in the list of cell formats as readDateStyles counts them, to be compared with a
    // cell's "s" attribute.
    QSet<int> dateStyles;
    // Whether the workbook counts its days from 1904 instead of 1900.
    bool date1904 = false;
};

// Walks the sheet's elements once. A row element sets the current row, and each cell in it is read
// to its end, turned into text by its kind and placed with putCell.
bool readWorksheet(const QByteArray &data, const SheetContext &context, SheetRows *rows, SheetError *error)
{
    const QString &path = context.path;
    QXmlStreamReader xml(data);
    SheetRows result;
    int rowNumber = 0;
    int columnNumber = 0;
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement())
            continue;
        if (xml.name() == u"row") {
            const QString r = attribute(xml, QLatin1StringView("r"));
            if (r.isEmpty()) {
                // A row without a number follows the one before it: after row 3 comes row 4.
                ++rowNumber;
            } else {
                bool ok = false;
                const int number = r.toInt(&ok);
                // Numbers need not rise from row to row, as putCell places each cell by number,
                // but they must lie within the sheet.
                if (!ok || number < 1 || number > kMaxRows)
                    return fail(error, path, rowNumber + 1, 0, QStringLiteral("the row number \"%1\" is not valid").arg(r));
                rowNumber = number;
            }
            columnNumber = 0;
            continue;
        }
        if (xml.name() != u"c")
            continue;
        // Row 0 would make putCell reach before the first row.
        if (rowNumber == 0)
            return fail(error, path, 0, 0, QStringLiteral("the workbook is damaged: a cell outside any row"));
        const QString ref = attribute(xml, QLatin1StringView("r"));
        // A cell without a reference stands right of the one before it; a reference, when given,
        // replaces this.
        int column = columnNumber + 1;
        if (!ref.isEmpty()) {
            int refRow = 0;
            // The row in the reference must agree with the row element around the cell; a
            // contradiction is taken as damage and neither side is preferred.
            if (!parseCellReference(ref, &refRow, &column) || refRow != rowNumber)
                return fail(error, path, rowNumber, columnNumber + 1,
                            QStringLiteral("the cell reference \"%1\" is not valid").arg(ref));
        }
        // References have been checked against this limit already; the test is for columns reached
        // by counting on.
        if (column > kMaxColumns)
            return fail(error, path, rowNumber, column, QStringLiteral("the sheet has too many columns"));
        // Set before the content is looked at, so a cell without a value still moves the count for
        // the next one.
        columnNumber = column;
        const QString type = attribute(xml, QLatin1StringView("t"));
        const QString styleText = attribute(xml, QLatin1StringView("s"));
        QString value;
        bool hasValue = false;
        // The cell's content: <v> for values, <is><t> for inline text.
        while (!xml.atEnd()) {
            // Runs up to the cell's own end tag. The calls that read or skip a child go past the
            // child's end tag too, so the next step starts behind it.
            xml.readNext();
            if (xml.isEndElement() && xml.name() == u"c")
                break;
            if (xml.isStartElement()) {
                if (xml.name() == u"v") {
                    value = xml.readElementText();
                    hasValue = true;
                } else if (xml.name() == u"is") {
                    value = xml.readElementText(QXmlStreamReader::IncludeChildElements);
                    hasValue = true;
                } else {
                    // A formula, for instance, is skipped whole; the value kept beside it is the
                    // one used.
                    xml.skipCurrentElement();
                }
            }
        }
        // Leaves the outer loop too, so the XML failure is reported once, after it, and no
        // half-read value is stored.
        if (xml.hasError())
            break;
        // A cell may be there for its formatting alone; it has nothing to store.
        if (!hasValue)
            continue;
        QString text;
        auto malformed = [&](const QString &why) {
            return fail(error, path, rowNumber, column, why);
        };
        if (type == u"s") {
            bool ok = false;
            const int index = value.trimmed().toInt(&ok);
            // The index comes from the file. With no shared texts in the package the list is
            // empty, and any such cell ends here.
            if (!ok || index < 0 || index >= context.sharedStrings.size())
                return malformed(QStringLiteral("the cell refers to text the workbook does not hold"));
            text = context.sharedStrings.at(index);
        } else if (type == u"inlineStr" || type == u"str" || type == u"e" || type == u"d") {
            // Taken as written: the results of text formulas, error values such as "#N/A" and
            // dates stored as text are not converted.
            text = value;
        } else if (type == u"b") {
            const QString flag = value.trimmed();
            if (flag != u"0" && flag != u"1")
                return malformed(QStringLiteral("the cell holds \"%1\", not a true/false value").arg(value));
            text = flag == u"1" ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
        } else if (type.isEmpty() || type == u"n") {
            if (value.trimmed().isEmpty())
                continue;
            bool ok = false;
            double number = value.trimmed().toDouble(&ok); // locale-free
            // The conversion also accepts words such as "inf" and "nan", so a successful one can
            // still give something that is no usable number.
            if (!ok || !std::isfinite(number))
                return malformed(QStringLiteral("the cell holds \"%1\", not a number").arg(value));
            if (!styleText.isEmpty() && context.dateStyles.contains(styleText.toInt())) {
                // Serial 2958465 is the last day of the year 9999; the fraction lets the times of
                // that day through.
                if (number < 0 || number > 2958465.99999)
                    return malformed(QStringLiteral("the cell holds %1, not a date").arg(value));
                // SheetSerialText counts from the end of 1899, and 1904-01-01 is day 1462 in that
                // count. Serial 43830 of a 1904 workbook becomes 45292, which is 2024-01-01.
                // Values below 1 are times of day and must not be moved, or they would turn into
                // dates.
                if (context.date1904 && number >= 1)
                    number += 1462;
                text = SheetSerialText(number);
            } else {
                text = SheetNumberText(number);
            }
        } else {
            return malformed(QStringLiteral("the cell's kind \"%1\" is not known").arg(type));
        }
        // Empty text is not stored, so it causes no padding, and rows after the last filled one do
        // not appear in the result.
        if (!text.isEmpty())
            putCell(result, rowNumber, column, text);
    }
    if (xml.hasError())
        return fail(error, path, rowNumber, columnNumber, xmlFailure(context.partName, xml));
    for (QStringList &row : result)
        trimRow(row);
    *rows = std::move(result);
    return true;
}

// Collects the names of the parts, the shared texts and the styles first and reads the cells last.
// A part that is missing is tolerated except for the sheet itself, while a damaged one ends the
// reading.
bool readXlsx(const QString &path, SheetRows *rows, SheetError *error)
{
    Workbook book;
    book.path = path;
    archive::ZipError zipError;
    if (!book.zip.open(path, &zipError))
        return fail(error, path, 0, 0,
                    QStringLiteral("not a readable Excel workbook (it may be damaged or truncated): %1").arg(zipError.text()));
    for (const archive::ZipEntry &entry : book.zip.entries()) {
        QString name = entry.name;
        // Some packages store names with backslashes; the names looked up use slashes. When two
        // entries differ only in case or slash, the later one is used.
        name.replace(QLatin1Char('\\'), QLatin1Char('/'));
        book.entryByName.insert(name.toLower(), entry.index);
    }

    SheetContext context;
    context.path = path;
    QByteArray data;
    bool missing = false;

    // The first sheet, as the workbook lists them.
    QString sheetPart = QStringLiteral("xl/worksheets/sheet1.xml");
    // These names, and the sheet's above, hold unless the relationships name others, so a package
    // without a workbook or relationships part can still be read.
    QString sharedStringsPart = QStringLiteral("xl/sharedStrings.xml");
    QString stylesPart = QStringLiteral("xl/styles.xml");
    if (book.part(QStringLiteral("xl/workbook.xml"), &data, error, &missing)) {
        QString firstSheetId;
        QXmlStreamReader xml(data);
        while (!xml.atEnd()) {
            xml.readNext();
            if (!xml.isStartElement())
                continue;
            if (xml.name() == u"workbookPr") {
                const QString flag = attribute(xml, QLatin1StringView("date1904"));
                context.date1904 = flag == u"1" || flag.compare(u"true", Qt::CaseInsensitive) == 0;
            } else if (xml.name() == u"sheet" && firstSheetId.isEmpty()) {
                // The sheet's relationship id is found by its local name and by having a
                // namespace, so the prefix the file chose does not matter and a plain "id" is not
                // mistaken for it.
                for (const QXmlStreamAttribute &a : xml.attributes())
                    if (a.name() == u"id" && !a.namespaceUri().isEmpty())
                        firstSheetId = a.value().toString();
            }
        }
        if (xml.hasError())
            return fail(error, path, 0, 0, xmlFailure(QStringLiteral("xl/workbook.xml"), xml));
        if (book.part(QStringLiteral("xl/_rels/workbook.xml.rels"), &data, error, &missing)) {
            QXmlStreamReader rels(data);
            while (!rels.atEnd()) {
                rels.readNext();
                if (!rels.isStartElement() || rels.name() != u"Relationship")
                    continue;
                const QString target = resolveTarget(QStringLiteral("xl"), attribute(rels, QLatin1StringView("Target")));
                const QString relType = attribute(rels, QLatin1StringView("Type"));
                // The sheet is matched by the id found above, the other two parts by how their
                // type ends, so the part of the type address before that makes no difference.
                if (!firstSheetId.isEmpty() && attribute(rels, QLatin1StringView("Id")) == firstSheetId)
                    sheetPart = target;
                else if (relType.endsWith(u"/sharedStrings"))
                    sharedStringsPart = target;
                else if (relType.endsWith(u"/styles"))
                    stylesPart = target;
            }
            if (rels.hasError())
                return fail(error, path, 0, 0, xmlFailure(QStringLiteral("xl/_rels/workbook.xml.rels"), rels));
        } else if (!missing) {
            // The relationships part exists but cannot be read; part() has already written the
            // error.
            return false;
        }
    } else if (!missing) {
        return false;
    }

    // A workbook with only numbers may have no shared texts, so a missing part is no error at this
    // point.
    if (book.part(sharedStringsPart, &data, error, &missing)) {
        if (!readSharedStrings(data, &context.sharedStrings, sharedStringsPart, path, error))
            return false;
    } else if (!missing) {
        return false;
    }
    // Without styles no cell is known to be a date, and all numbers come out as plain numbers.
    if (book.part(stylesPart, &data, error, &missing)) {
        if (!readDateStyles(data, &context.dateStyles, path, error))
            return false;
    } else if (!missing) {
        return false;
    }
    if (!book.part(sheetPart, &data, error, &missing)) {
        if (missing)
            return fail(error, path, 0, 0, QStringLiteral("the workbook holds no sheet"));
        return false;
    }
    // Kept for the message, so that an XML error names the part it was found in.
    context.partName = sheetPart;
    return readWorksheet(data, context, rows, error);
}

} // namespace

QString SheetError::text() const
{
    // Places that are 0 are left out: with all set the text reads "a.xlsx, row 3, column 2:
    // message", and without a file or place it is the message alone.
    QString where = file;
    if (row > 0)
        where += QStringLiteral(", row %1").arg(row);
    if (column > 0)
        where += QStringLiteral(", column %1").arg(column);
    return where.isEmpty() ? message : where + QStringLiteral(": ") + message;
}

SheetFormat SheetFormatOf(const QString &path)
{
    // Goes by the last suffix without regard to case. Any other suffix, or none, counts as
    // separated text, so a workbook under a foreign name is parsed as text.
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == u"xlsx")
        return SheetFormat::Xlsx;
    if (suffix == u"xls")
        return SheetFormat::Xls;
    return SheetFormat::Csv;
}

QString SheetNumberText(double value)
{
    // Whole numbers print without a decimal point or exponent, so 42.0 gives "42". Below 1e15 the
    // value fits the integer type and is exact; the bound is tested before the cast is made.
    if (value == std::floor(value) && std::fabs(value) < 1e15)
        return QString::number(qint64(value));
    // Fifteen digits hide the noise of binary fractions: 0.1 + 0.2 prints as 0.3.
    return QString::number(value, 'g', 15);
}

// The whole part counts days and the fraction is the share of a day: 45292.5 gives day 45292,
// 2024-01-01, and 43200 seconds, so "2024-01-01 12:00:00".
QString SheetSerialText(double serial)
{
    const double whole = std::floor(serial);
    qint64 seconds = std::llround((serial - whole) * 86400.0);
    qint64 days = qint64(whole);
    // Rounding can reach a full day: a fraction of 0.999999 is 86399.9 seconds, rounded to 86400.
    // QTime would wrap that to midnight of the same day, so the day is carried over here.
    if (seconds >= 86400) {
        seconds -= 86400;
        ++days;
    }
    const QTime time = QTime(0, 0).addSecs(int(seconds));
    const QDate date = QDate(1899, 12, 30).addDays(days);
    // Day 0 stands for a time without a date. This is asked before the test for midnight, so
    // serial 0 gives "00:00:00" and not a date.
    if (days == 0)
        return time.toString(QStringLiteral("hh:mm:ss"));
    if (seconds == 0)
        return date.toString(QStringLiteral("yyyy-MM-dd"));
    return date.toString(QStringLiteral("yyyy-MM-dd")) + QLatin1Char(' ') + time.toString(QStringLiteral("hh:mm:ss"));
}

// One pass over the decoded text. Quoted fields are read whole in an inner loop, all else
// character by character: the line a,"b,""c""" gives the two fields a and b,"c". When the text is
// malformed, `rows` stays as it was.
bool ParseCsv(const QByteArray &bytes, const QString &fileName, SheetRows *rows, SheetError *error, QChar delimiter)
{
    const std::string utf8 = DecodeTextUtf8(std::string_view(bytes.constData(), size_t(bytes.size())));
    const QString text = QString::fromUtf8(utf8.data(), qsizetype(utf8.size()));
    SheetRows result;
    QStringList row;
    QString field;
    // Counts rows, not lines of the file: a line break inside a quoted field does not raise it, so
    // error places refer to the table.
    int rowNumber = 1;
    const qsizetype n = text.size();
    qsizetype i = 0;
    bool rowOpen = false; // something of the current row has been read
    auto endField = [&] {
        row.append(field);
        field.clear();
    };
    // The open field is always added, so a blank line becomes a row with one empty field and the
    // rows after it keep their numbers.
    auto endRow = [&] {
        endField();
        result.append(row);
        row.clear();
        ++rowNumber;
        rowOpen = false;
    };
    auto atLineEnd = [&](qsizetype at) { return at < n && (text.at(at) == u'\n' || text.at(at) == u'\r'); };
    // Expects to stand on a line end. CR LF counts as one, and a lone CR or LF as one each.
    auto skipLineEnd = [&](qsizetype at) {
        if (text.at(at) == u'\r' && at + 1 < n && text.at(at + 1) == u'\n')
            return at + 2;
        return at + 1;
    };
    while (i < n) {
        const QChar ch = text.at(i);
        // A quote opens a quoted field only where the field is still empty. In 5" pipe it comes
        // after a character and is kept as text.
        if (ch == u'"' && field.isEmpty()) {
            // A quoted field: runs to the next quote not doubled.
            const int startRow = rowNumber;
            // The start is remembered because an unclosed quote is noticed only at the end of the
            // file, far from the field that caused it.
            const int startColumn = int(row.size()) + 1;
            ++i;
            bool closed = false;
            while (i < n) {
                const QChar q = text.at(i);
                if (q == u'"') {
                    // Two quotes in a row stand for one in the value, so both are passed and the
                    // field stays open.
                    if (i + 1 < n && text.at(i + 1) == u'"') {
                        field += u'"';
                        i += 2;
                        continue;
                    }
                    ++i;
                    closed = true;
                    break;
                }
                field += q;
                ++i;
            }
            if (!closed)
                return fail(error, fileName, startRow, startColumn,
                            QStringLiteral("a quoted field is not closed before the end of the file"));
            // Set even when the quoted value is empty, so that "" as the last thing in the file
            // still makes a row.
            rowOpen = true;
            if (i < n && text.at(i) != delimiter && !atLineEnd(i))
                return fail(error, fileName, startRow, startColumn,
                            QStringLiteral("text follows the closing quote of a quoted field"));
            // At the end of the file neither branch runs: the value waits in `field` and is added
            // after the loop.
            if (i < n && text.at(i) == delimiter) {
                endField();
                ++i;
            } else if (i < n) {
                i = skipLineEnd(i);
                endRow();
            }
            continue;
        }
        if (ch == delimiter) {
            endField();
            // Keeps the row open, so a file ending in "a," gives the two fields "a" and "".
            rowOpen = true;
            ++i;
        } else if (ch == u'\n' || ch == u'\r') {
            i = skipLineEnd(i);
            endRow();
        } else {
            field += ch;
            rowOpen = true;
            ++i;
        }
    }
    // Adds a last row that has no line break behind it. After a final line break nothing is open,
    // and no empty row is added.
    if (rowOpen || !field.isEmpty() || !row.isEmpty()) {
        row.append(field);
        result.append(row);
    }
    *rows = std::move(result);
    return true;
}

// The rows are cleared first and the readers fill them only on success, so after a failure the
// caller holds an empty sheet and not old or partial data.
bool ReadSheet(const QString &path, SheetRows *rows, SheetError *error)
{
    rows->clear();
    if (error)
        *error = SheetError{};
    const QFileInfo info(path);
    // A folder is refused as well, with the same message.
    if (!info.exists() || !info.isFile())
        return fail(error, path, 0, 0, QStringLiteral("the file does not exist"));
    switch (SheetFormatOf(path)) {
    case SheetFormat::Xls: return readXls(path, rows, error);
    case SheetFormat::Xlsx: return readXlsx(path, rows, error);
    case SheetFormat::Csv: break;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return fail(error, path, 0, 0, QStringLiteral("the file cannot be opened: %1").arg(file.errorString()));
    // Asked before the file is loaded, so a huge one costs no memory.
    if (file.size() > kMaxFileBytes)
        return fail(error, path, 0, 0, QStringLiteral("the file is too large to import"));
    const QByteArray bytes = file.readAll();
    // readAll returns what it got when reading breaks off, so only the file's error state tells a
    // cut-short text from a complete one.
    if (file.error() != QFileDevice::NoError)
        return fail(error, path, 0, 0, QStringLiteral("the file cannot be read: %1").arg(file.errorString()));
    return ParseCsv(bytes, path, rows, error);
}

} // namespace pennant::office
