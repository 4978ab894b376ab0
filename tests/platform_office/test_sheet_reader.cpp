/*
 * Checks ParseCsv, ReadSheet and the two number-to-text functions by comparing whole grids
 * flattened into one string, and by checking the position and words of each refusal. Text cases go
 * straight from memory into ParseCsv. Workbook cases are built part by part into a real zip in a
 * temporary folder, then read back through ReadSheet. The refusal tests share one contract: the
 * call returns false, the rows are left empty, and the error names the file with a row and column
 * counted from 1, or 0 and 0 when the file as a whole is at fault.
 */
#include "platform/archive/Zip.h"
#include "platform/office/SheetReader.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace pennant::office;

namespace {

// Cells are joined with "|" and rows with "/", so a row without cells shows as nothing between two
// slashes: "a//b". Nothing is escaped, so test data holding either character would be ambiguous,
// and a row with one empty cell looks the same as a row with none.
QString rowsText(const SheetRows &rows)
{
    QStringList lines;
    for (const QStringList &row : rows)
        lines.append(row.join(QLatin1Char('|')));
    return lines.join(QLatin1Char('/'));
}

// The ASSERT needs a void function and leaves only this helper, so after a failed open the calling
// test still runs on. The file is closed on return, which gets the bytes to disk before a reader
// opens the path.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// A workbook as a spreadsheet program writes it: shared strings, a date
// style (built-in format 14) at index 1, a time style (custom "hh:mm") at 2.
QByteArray sheetXml(const QByteArray &cells)
{
    // The cells go in unescaped, which lets a test pass in broken XML on purpose.
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
           "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheetData>"
           + cells + "</sheetData></worksheet>";
}

// Builds a workbook whose first listed sheet, "Members", points through rId3 to first.xml, while
// sheet1.xml belongs to the second sheet and holds "wrong sheet". A reader that picks the part by
// its usual file name instead of following the relationship gets the wrong text.
bool writeXlsx(const QString &path, const QByteArray &sheetCells, const QStringList &shared)
{
    pennant::archive::ZipWriter zip;
    pennant::archive::ZipError error;
    if (!zip.create(path, &error))
        return false;
    QByteArray strings = "<sst xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">";
    // A cell with t="s" refers to these strings by position from 0, so the order of the list
    // matters. Escaping keeps the XML well formed when a string holds "&" or "<".
    for (const QString &s : shared)
        strings += "<si><t>" + s.toHtmlEscaped().toUtf8() + "</t></si>";
    strings += "</sst>";
    const QByteArray workbook =
        "<workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
        "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">"
        "<sheets><sheet name=\"Members\" sheetId=\"1\" r:id=\"rId3\"/><sheet name=\"Other\" sheetId=\"2\" r:id=\"rId4\"/>"
        "</sheets></workbook>";
    const QByteArray rels =
        "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
        "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles\" Target=\"styles.xml\"/>"
        "<Relationship Id=\"rId2\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/sharedStrings\" Target=\"sharedStrings.xml\"/>"
        "<Relationship Id=\"rId3\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet\" Target=\"worksheets/first.xml\"/>"
        "<Relationship Id=\"rId4\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet\" Target=\"worksheets/sheet1.xml\"/>"
        "</Relationships>";
    // A cell's s attribute is an index into cellXfs, not a format id. Index 3 leads to format 165,
    // where the "d" stands inside quotes and is literal text, so such a cell must not be taken for
    // a date.
    const QByteArray styles =
        "<styleSheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
        "<numFmts count=\"2\"><numFmt numFmtId=\"164\" formatCode=\"hh:mm\"/><numFmt numFmtId=\"165\" formatCode=\"0.00&quot; d&quot;\"/></numFmts>"
        "<cellXfs count=\"4\"><xf numFmtId=\"0\"/><xf numFmtId=\"14\"/><xf numFmtId=\"164\"/><xf numFmtId=\"165\"/></cellXfs></styleSheet>";
    // The chain stops at the first part that fails, so commit runs only when all parts were added.
    return zip.addData("[Content_Types].xml", "<Types/>", &error) && zip.addData("xl/workbook.xml", workbook, &error)
           && zip.addData("xl/_rels/workbook.xml.rels", rels, &error) && zip.addData("xl/styles.xml", styles, &error)
           && zip.addData("xl/sharedStrings.xml", strings, &error)
           && zip.addData("xl/worksheets/first.xml", sheetXml(sheetCells), &error)
           && zip.addData("xl/worksheets/sheet1.xml", sheetXml("<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>wrong sheet</t></is></c></row>"), &error)
           && zip.commit(&error);
}

} // namespace

TEST(SheetReader, CsvFieldsQuotesAndLineEnds)
{
    struct Case { const char *name; QByteArray bytes; QString rows; };
    // Delimiters count even when nothing follows them: ",a,,” gives four cells, shown as "|a||".
    // In the last case the bytes are not valid UTF-8 and must be read as Windows-1252. Its literal
    // is split before the "5" because the hex escape would otherwise take that digit in as well.
    const Case cases[] = {
        {"plain", "a,b,c\n1,2,3\n", "a|b|c/1|2|3"},
        {"crlf and no last line end", "a,b\r\n1,2", "a|b/1|2"},
        {"lone cr", "a,b\r1,2\r", "a|b/1|2"},
        {"quoted delimiter and doubled quote", "\"Smith, J\",\"say \"\"hi\"\"\"\n", "Smith, J|say \"hi\""},
        {"line break inside quotes", "\"two\nlines\",x\ny,z\n", "two\nlines|x/y|z"},
        {"empty fields kept", ",a,,\n", "|a||"},
        {"blank line stays a row", "a\n\nb\n", "a//b"},
        {"quote inside unquoted field is text", "5'10\",x\n", "5'10\"|x"},
        {"quoted empty then end", "\"\",\n", "|"},
        {"utf-8 bom dropped", "\xEF\xBB\xBFname\n", "name"},
        {"windows-1252 text", "Ren\xE9\x20\x93Q\x94,\x80" "5\n", "Ren\u00e9 \u201cQ\u201d|\u20ac5"},
    };
    for (const Case &c : cases) {
        SheetRows rows;
        SheetError error;
        ASSERT_TRUE(ParseCsv(c.bytes, "f.csv", &rows, &error)) << c.name << ": " << error.text().toStdString();
        EXPECT_EQ(rowsText(rows), c.rows) << c.name;
    }
}

TEST(SheetReader, CsvBadQuotesRefusedWithRowAndColumn)
{
    struct Case { QByteArray bytes; int row; int column; const char *words; };
    // The position is that of the field where the trouble starts, counted in fields and not in
    // characters. In the first case the quote opens in row 2, column 2, and the error stays there
    // although the text runs on to the end of the next line. Even a space after a closing quote is
    // refused.
    const Case cases[] = {
        {"h1,h2\na,\"open\nb,c\n", 2, 2, "not closed"},
        {"h1,h2,h3\nx,y,\"ok\"z\n", 2, 3, "follows the closing quote"},
        {"\"a\" ,b\n", 1, 1, "follows the closing quote"},
    };
    for (const Case &c : cases) {
        SheetRows rows;
        SheetError error;
        EXPECT_FALSE(ParseCsv(c.bytes, "/data/members.csv", &rows, &error));
        EXPECT_EQ(error.row, c.row) << c.bytes.constData();
        EXPECT_EQ(error.column, c.column) << c.bytes.constData();
        EXPECT_TRUE(error.message.contains(c.words)) << error.message.toStdString();
        EXPECT_TRUE(error.text().startsWith(QStringLiteral("/data/members.csv, row %1, column %2: ").arg(c.row).arg(c.column)))
            << error.text().toStdString();
        // The header row before the bad field was sound, yet it must not be handed back: a refusal
        // gives no partial grid.
        EXPECT_TRUE(rows.isEmpty());
    }
}

TEST(SheetReader, NumbersAndDaySerialsLocaleFree)
{
    // German writes a decimal comma, so output that followed the default locale would give "0,75"
    // and fail here.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    EXPECT_EQ(SheetNumberText(12.0), "12");
    EXPECT_EQ(SheetNumberText(-3.0), "-3");
    EXPECT_EQ(SheetNumberText(0.75), "0.75");
    EXPECT_EQ(SheetNumberText(1234567.125), "1234567.125");
    // A serial counts days, with the time as the fraction: 0.75 of 24 hours is 18:00. Below 1 only
    // the time is shown, a whole number shows only the date, and 45356.5 shows both.
    EXPECT_EQ(SheetSerialText(0.75), "18:00:00");
    EXPECT_EQ(SheetSerialText(45356), "2024-03-05");
    EXPECT_EQ(SheetSerialText(45356.5), "2024-03-05 12:00:00");
    EXPECT_EQ(SheetSerialText(0.99999999), "1899-12-31"); // rounds up to the next midnight
    // The default locale is shared by the whole process, so it is set to C for the tests that
    // follow. The checks above are EXPECTs, which do not return early, so this line is reached
    // even when one fails.
    QLocale::setDefault(QLocale::c());
}

TEST(SheetReader, SameGridFromCsvAndXlsx)
{
    QTemporaryDir dir;
    const QString csv = dir.filePath("members.csv");
    writeFile(csv, "First Name,Surname,Club,Date of Birth,Start\n"
                   "Ann,O'Neil,12,2024-03-05,18:00:00\n"
                   "\n"
                   "Bob,\"Smith, Jr\",Lions,,\n");
    const QString xlsx = dir.filePath("members.xlsx");
    // Row 3 is left out and must come back as an empty row, matching the blank line in the text
    // file. The cells mix shared, inline and "str" text, and D4 has no value, so it must not add a
    // trailing cell.
    ASSERT_TRUE(writeXlsx(xlsx,
        "<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c><c r=\"B1\" t=\"s\"><v>1</v></c><c r=\"C1\" t=\"s\"><v>2</v></c>"
        "<c r=\"D1\" t=\"s\"><v>3</v></c><c r=\"E1\" t=\"inlineStr\"><is><t>Start</t></is></c></row>"
        "<row r=\"2\"><c r=\"A2\" t=\"s\"><v>4</v></c><c r=\"B2\" t=\"str\"><v>O'Neil</v></c><c r=\"C2\"><v>12</v></c>"
        "<c r=\"D2\" s=\"1\"><v>45356</v></c><c r=\"E2\" s=\"2\"><v>0.75</v></c></row>"
        "<row r=\"4\"><c r=\"A4\" t=\"s\"><v>5</v></c><c r=\"B4\" t=\"s\"><v>6</v></c><c r=\"C4\" t=\"s\"><v>7</v></c><c r=\"D4\"/></row>",
        {"First Name", "Surname", "Club", "Date of Birth", "Ann", "Bob", "Smith, Jr", "Lions"}));

    SheetRows fromCsv, fromXlsx;
    SheetError error;
    ASSERT_TRUE(ReadSheet(csv, &fromCsv, &error)) << error.text().toStdString();
    ASSERT_TRUE(ReadSheet(xlsx, &fromXlsx, &error)) << error.text().toStdString();
    // The comma-separated file keeps its empty trailing cells; a workbook stores none.
    for (QStringList &row : fromCsv)
        while (!row.isEmpty() && row.constLast().isEmpty())
            row.removeLast();
    EXPECT_EQ(rowsText(fromXlsx), rowsText(fromCsv));
    // Comparing the two grids alone would pass if both readers were wrong in the same way, so the
    // text itself is fixed too.
    EXPECT_EQ(rowsText(fromXlsx), "First Name|Surname|Club|Date of Birth|Start/Ann|O'Neil|12|2024-03-05|18:00:00//Bob|Smith, Jr|Lions");
}

TEST(SheetReader, XlsxNumberFormatThatIsNoDateStaysANumber)
{
    QTemporaryDir dir;
    const QString xlsx = dir.filePath("n.xlsx");
    // Neither the row nor its cells carry an r attribute, so their places must come from their
    // order.
    ASSERT_TRUE(writeXlsx(xlsx, "<row><c s=\"3\"><v>2.5</v></c><c t=\"b\"><v>1</v></c><c><v>1E3</v></c></row>", {}));
    SheetRows rows;
    SheetError error;
    ASSERT_TRUE(ReadSheet(xlsx, &rows, &error)) << error.text().toStdString();
    EXPECT_EQ(rowsText(rows), "2.5|TRUE|1000");
}

TEST(SheetReader, BadFilesRefusedNamingFileRowAndColumn)
{
    QTemporaryDir dir;
    struct Case { const char *name; QString file; int row; int column; const char *words; };
    QList<Case> cases;
    // The file name is made from the case name, so two cases with the same name would overwrite
    // each other's workbook. Only one shared string is written, which puts index 7 out of range.
    auto xlsxCase = [&](const char *name, const QByteArray &cells, int row, int column, const char *words) {
        const QString path = dir.filePath(QString::fromLatin1(name).replace(' ', '_') + ".xlsx");
        EXPECT_TRUE(writeXlsx(path, cells, {"only"}));
        cases.append({name, path, row, column, words});
    };
    xlsxCase("bad number", "<row r=\"1\"/><row r=\"2\"><c r=\"A2\"/><c r=\"C2\"><v>12,5</v></c></row>", 2, 3, "not a number");
    xlsxCase("shared text out of range", "<row r=\"3\"><c r=\"B3\" t=\"s\"><v>7</v></c></row>", 3, 2, "does not hold");
    // "5B" gives no usable column, so the error counts on from the cell before it: after A5 comes
    // column 2. With no cell before it, as in the next case, column 1 is expected.
    xlsxCase("bad cell reference", "<row r=\"5\"><c r=\"A5\"><v>1</v></c><c r=\"5B\"><v>1</v></c></row>", 5, 2, "not valid");
    xlsxCase("reference beyond the sheet", "<row r=\"1\"><c r=\"ZZZZ1\"><v>1</v></c></row>", 1, 1, "not valid");
    xlsxCase("bad boolean", "<row r=\"2\"><c r=\"D2\" t=\"b\"><v>yes</v></c></row>", 2, 4, "true/false");
    xlsxCase("bad date", "<row r=\"4\"><c r=\"A4\" s=\"1\"><v>-2</v></c></row>", 4, 1, "not a date");
    xlsxCase("broken xml", "<row r=\"6\"><c r=\"A6\"><v>1</v></c><c r=\"B6\"><v>2</c></row>", 6, 2, "damaged");

    // A workbook cut short, and files that are no workbook at all.
    const QString whole = dir.filePath("whole.xlsx");
    ASSERT_TRUE(writeXlsx(whole, "<row r=\"1\"><c r=\"A1\"><v>1</v></c></row>", {}));
    QFile wholeFile(whole);
    ASSERT_TRUE(wholeFile.open(QIODevice::ReadOnly));
    const QByteArray bytes = wholeFile.readAll();
    const QString cut = dir.filePath("cut.xlsx");
    // A zip keeps its directory at the end, so half the file has lost it and the failure belongs
    // to no cell.
    writeFile(cut, bytes.left(bytes.size() / 2));
    cases.append({"truncated xlsx", cut, 0, 0, "damaged or truncated"});
    const QString text = dir.filePath("text.xls");
    writeFile(text, "Name,Surname\nAnn,Lee\n");
    cases.append({"text called xls", text, 0, 0, "not a readable Excel 97-2003 workbook"});
    const QString ole = dir.filePath("ole.xls");
    writeFile(ole, QByteArray::fromHex("D0CF11E0A1B11AE1") + QByteArray(600, '\0'));
    cases.append({"truncated xls", ole, 0, 0, "not a readable Excel 97-2003 workbook"});
    cases.append({"missing", dir.filePath("none.csv"), 0, 0, "does not exist"});

    for (const Case &c : cases) {
        // The grid starts with a row in it, so the empty check below proves that ReadSheet clears
        // old content even when the file cannot be opened.
        SheetRows rows{{"stale"}};
        SheetError error;
        EXPECT_FALSE(ReadSheet(c.file, &rows, &error)) << c.name;
        EXPECT_TRUE(rows.isEmpty()) << c.name;
        EXPECT_EQ(error.file, c.file) << c.name;
        EXPECT_EQ(error.row, c.row) << c.name;
        EXPECT_EQ(error.column, c.column) << c.name;
        EXPECT_TRUE(error.message.contains(c.words)) << c.name << ": " << error.message.toStdString();
        EXPECT_TRUE(error.text().startsWith(c.file)) << c.name;
    }
}
