// Exports with the options set on the report: PDF (read back), separated
// values, text, XLSX, DIF and the 1-2-3 worksheets (read back by the office
// suite's spreadsheet), fixed columns, the report's definition; a code the
// engine does not write writes nothing.

#include "ReportFixture.h"

#include <platform/archive/Zip.h>
#include <platform/db/Query.h>
#include <platform/db/Transaction.h>
#include <platform/report/Report.h>

#include <QFileInfo>
#include <QProcess>
#include <QUrl>
#include <QTemporaryDir>
#include <QStandardPaths>
#include <QPainter>
#include <QPdfWriter>
#include <QXmlStreamReader>

using namespace pennant;
using namespace pennant::report;

namespace {

// The report is the last member, so it is released first, before the engine, the directory and the
// database whose connection it was given.
class ReportExport : public ::testing::Test {
protected:
    void SetUp() override
    {
        test::seedFixture(db.connection());
        test::writeFile(dir.filePath(QStringLiteral("Matches.rpt")), QString::fromUtf8(test::kMatchListTemplate));
        report = engine.openReport(dir.filePath(QStringLiteral("Matches.rpt")));
        report->logOn(&db.connection());
        // Round 2 leaves five matches, 11 to 15, with home teams 3 to 7. The line, row and record
        // counts in the tests below rest on these five.
        report->setRecordSelectionFormula(QStringLiteral("{Matches.RoundNo} = 2"));
    }
    // Only the format and the file name are set here; separators or lines per page that a test has
    // set before the call stay in force. The name is read back after the export because the engine
    // may change it: round2.xls comes back as round2.xlsx.
    QString exportAs(int code, const QString &name)
    {
        report->exportOptions().formatType = code;
        report->exportOptions().diskFileName = dir.filePath(name);
        report->exportReport();
        return report->exportOptions().diskFileName;
    }

    // The change is committed before the test exports, so the report finds the new name when it
    // reads its records. Match 11 is the first record and team 3 plays it at home, so renaming
    // team 3 changes record 1.
    void renameTeam(int team, const QString &name)
    {
        db::Transaction tr(db.connection());
        db::Query q(tr, QStringLiteral("update TEAMS set NAME = :NAME where TEAM_ID = :ID"));
        // The values are given in the order of the statement's markers, NAME and then ID.
        q.setParams({name, team});
        q.execute();
        tr.commit();
    }

    test::TestDatabase db{test::TestDatabase::Kind::Template};
    test::TempDir dir;
    Application engine;
    std::shared_ptr<Report> report;
};

} // namespace

TEST_F(ReportExport, PdfHoldsTheTitleAndTheRows)
{
    report->setTitle(QStringLiteral("Round Two Fixtures"));
    const QString text = test::pdfText(exportAs(efPdf, QStringLiteral("round2.pdf")));
    EXPECT_TRUE(text.contains(QStringLiteral("Round Two Fixtures"))) << text.toStdString();
    for (const test::FixtureMatch &m : test::fixtureMatches()) {
        const QString line = QStringLiteral("Team %1").arg(m.home);
        if (m.round == 2) {
            EXPECT_TRUE(text.contains(QString::number(m.id)) && text.contains(line)) << m.id;
        }
    }
    EXPECT_TRUE(text.contains(QStringLiteral("08/03/2008"))) << text.toStdString();
}

// A PDF's text is read as it is: a ligature the font drew as one glyph is
// seen as its one character (so a test can find it), and the engine's own
// PDFs draw none ("Office Staff" stays its letters).
TEST_F(ReportExport, LigaturesAreSeenAndTheEngineDrawsNone)
{
    // The words hold the letter groups that fonts like to join: ffi in Office, ff in Staff, fi in
    // fifty and fl in flags.
    const QString words = QStringLiteral("Office Staff fifty flags");
    const auto hasLigature = [](const QString &text) {
        // U+FB00 to U+FB06 are Unicode's Latin ligature characters, among them ff, fi, fl, ffi and
        // ffl. One of them is enough.
        for (QChar c = QChar(0xFB00); c.unicode() <= 0xFB06; c = QChar(c.unicode() + 1))
            if (text.contains(c))
                return true;
        return false;
    };
    {
        // Drawn with the font's ligatures, as any program may.
        QPdfWriter writer(dir.filePath(QStringLiteral("shaped.pdf")));
        // The painter is declared after the writer and so ends before it. Both end with this
        // block, which completes the PDF before it is read below.
        QPainter painter(&writer);
        QFont font(QStringLiteral("Sans"));
        font.setPixelSize(200);
        painter.setFont(font);
        painter.drawText(QPointF(100, 400), words);
    }
    const QString shaped = test::pdfText(dir.filePath(QStringLiteral("shaped.pdf")));
    // This is the control for the last check: if the font drew no ligature even here, finding none
    // in the engine's PDF would prove nothing.
    EXPECT_TRUE(hasLigature(shaped)) << "the font draws no ligature here: " << shaped.toStdString();

    // The title is the way to get these words into the engine's own PDF. A ligature there would
    // put one character in place of several letters, so the search for the whole phrase would fail
    // as well.
    report->setTitle(words);
    const QString text = test::pdfText(exportAs(efPdf, QStringLiteral("letters.pdf")));
    EXPECT_TRUE(text.contains(words)) << text.toStdString();
    EXPECT_FALSE(hasLigature(text)) << text.toStdString();
}

TEST_F(ReportExport, ManyRowsRunOverSeveralPages)
{
    // Clearing the formula set by SetUp brings in the matches of all rounds, enough to need more
    // than one page.
    report->setRecordSelectionFormula(QString());
    const QString path = exportAs(efPdf, QStringLiteral("all.pdf"));
    const QString text = test::pdfText(path);
    EXPECT_EQ(text.count(u'\f') >= 1, true);
    EXPECT_TRUE(text.contains(QStringLiteral("35"))) << "the count of the report footer";
}

TEST_F(ReportExport, SeparatedAndTextFormats)
{
    struct Case {
        int code;
        // A single space as the delimiter means that values are written bare: with ";" and a space
        // the row is 11;08/03/2008;Team 3, with "|" and an apostrophe it is
        // '11'|'08/03/2008'|'Team 3'.
        QString separator, delimiter;
        const char *firstRow;
    } cases[] = {
        {efCsv, {}, {}, "\"11\",\"08/03/2008\",\"Team 3\""},
        {efTabSeparated, {}, {}, "\"11\"\t\"08/03/2008\"\t\"Team 3\""},
        {efTabText, {}, {}, "11\t08/03/2008\tTeam 3"},
        {efCharSeparated, QStringLiteral(";"), QStringLiteral(" "), "11;08/03/2008;Team 3"},
        {efCharSeparated, QStringLiteral("|"), QStringLiteral("'"), "'11'|'08/03/2008'|'Team 3'"},
        {efSeparatedValues, QStringLiteral(";"), QStringLiteral("'"), "'11';'08/03/2008';'Team 3'"},
        {efSeparatedValues, QStringLiteral(","), QStringLiteral(" "), "11,08/03/2008,Team 3"},
        {efText, {}, {}, "11     08/03/2008  Team 3"},
    };
    for (const Case &c : cases) {
        // Both options are set again for each case, because exportAs leaves them alone and the
        // previous case's separator would otherwise carry over.
        report->exportOptions().fieldSeparator = c.separator;
        report->exportOptions().stringDelimiter = c.delimiter;
        const QStringList lines =
            test::readFile(exportAs(c.code, QStringLiteral("out%1.txt").arg(c.code))).split(u'\n', Qt::SkipEmptyParts);
        // One heading line and five records make 6; there is no line for the report footer.
        // Stopping here on another count also keeps lines[1], the first record, within the list.
        ASSERT_EQ(lines.size(), 6) << c.code;
        EXPECT_EQ(lines[1].toStdString(), std::string(c.firstRow)) << c.code;
    }
}

TEST_F(ReportExport, PaginatedTextRepeatsTheHeadingsOnEveryPage)
{
    // Three lines hold the heading and two records, so five records fill pages of 2, 2 and 1.
    report->exportOptions().linesPerPage = 3;
    const QString text = test::readFile(exportAs(efPaginatedText, QStringLiteral("pages.txt")));
    // The form feed stands between pages and not after the last one; a closing form feed would
    // give a fourth, empty part.
    const QStringList pages = text.split(u'\f');
    ASSERT_EQ(pages.size(), 3); // 5 rows, 2 a page
    for (const QString &page : pages)
        EXPECT_TRUE(page.startsWith(QStringLiteral("Match"))) << page.toStdString();
}

TEST_F(ReportExport, ExcelCodesWriteAWorkbookNamedXlsx)
{
    // The code is given as a bare number and the name with the older extension; the path that
    // comes back is the one really written.
    const QString path = exportAs(36, QStringLiteral("round2.xls"));
    EXPECT_EQ(QFileInfo(path).fileName(), "round2.xlsx");
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("round2.xls"))));
    archive::ZipReader zip;
    archive::ZipError error;
    ASSERT_TRUE(zip.open(path, &error));
    QByteArray sheet, strings;
    // A workbook keeps its texts in one shared part and its numbers in the sheet itself, so the
    // headings and names are looked for in one and the values in the other.
    ASSERT_TRUE(zip.read(zip.findByBaseName(QStringLiteral("sheet1.xml")), &sheet, &error));
    ASSERT_TRUE(zip.read(zip.findByBaseName(QStringLiteral("sharedStrings.xml")), &strings, &error));
    EXPECT_TRUE(strings.contains("Home Team"));
    EXPECT_TRUE(strings.contains("Team 3"));
    EXPECT_TRUE(sheet.contains("<v>11</v>")) << sheet.constData();
    // Spreadsheet dates count days: 1 January 2008 is 39448, and 8 March is 31 + 29 + 7 = 67 days
    // later, 39515. The date is thus stored as a number and not as text.
    EXPECT_TRUE(sheet.contains("<v>39515</v>")) << "08/03/2008 as a spreadsheet date";
    // The headings, the five records and the report footer with its count as a number.
    EXPECT_EQ(sheet.count("<row "), 7);
    EXPECT_TRUE(sheet.contains("<v>5</v>")) << "the footer's count";
}

TEST_F(ReportExport, HtmlAndXmlCarryTheRows)
{
    const QString html = test::readFile(exportAs(efHtml40, QStringLiteral("r.html")));
    EXPECT_TRUE(html.contains(QStringLiteral("<th>Home Team</th>")));
    // The heading and five records make six rows; a footer written as a table row would raise the
    // count.
    EXPECT_EQ(html.count(QStringLiteral("<tr>")), 6);
    const QString xml = test::readFile(exportAs(efXml, QStringLiteral("r.xml")));
    EXPECT_EQ(xml.count(QStringLiteral("<Record>")), 5);
    // XML carries the date in ISO order, 2008-03-08, and not in the day-first form that the other
    // formats show.
    EXPECT_TRUE(xml.contains(QStringLiteral("<Field Name=\"MatchDate\">2008-03-08</Field>"))) << xml.toStdString();
}

TEST_F(ReportExport, RichTextAndWordDocumentsHoldTheTitleAndTheRows)
{
    // the three rich-text codes give a rich-text file a word processor reads:
    // one group, balanced, every row a table row
    for (int code : {efRtf, efExactRichText, efEditableRichText}) {
        SCOPED_TRACE(code);
        EXPECT_TRUE(exportFormatSupported(code));
        EXPECT_EQ(exportFormatExtension(code), ".rtf");
        const QString rtf = test::readFile(exportAs(code, QStringLiteral("r%1.rtf").arg(code)));
        EXPECT_TRUE(rtf.startsWith(QStringLiteral("{\\rtf1\\ansi"))) << rtf.toStdString();
        // The depth counts open groups, and closedAt keeps the place where the outermost group
        // first closes. It stays -1 if that never happens.
        int depth = 0, closedAt = -1;
        for (int i = 0; i < rtf.size(); ++i) {
            // A backslash takes the next character with it, so an escaped brace in the text is not
            // counted as a group. For a control word such as \rtf1 this skips only its first
            // letter, which is no brace.
            if (rtf[i] == u'\\') {
                ++i;
                continue;
            }
            if (rtf[i] == u'{')
                ++depth;
            else if (rtf[i] == u'}' && --depth == 0 && closedAt < 0)
                closedAt = i;
        }
        EXPECT_EQ(depth, 0);
        // The file starts with the opening brace, so the length up to the first full close must be
        // the whole trimmed length; a second group or stray text would make it longer.
        EXPECT_EQ(rtf.trimmed().size(), closedAt + 1) << "nothing after the document's group";
        EXPECT_TRUE(rtf.contains(QStringLiteral("Match List\\par")));
        EXPECT_TRUE(rtf.contains(QStringLiteral("Home Team\\b0\\cell")));
        // One heading row and five records. The control word that begins a row, \trowd, does not
        // contain \row, so only row ends are counted.
        EXPECT_EQ(rtf.count(QStringLiteral("\\row")), 6);
    }
    // Word: a ".docx" package whose document part holds the report's text
    EXPECT_TRUE(exportFormatSupported(efWord));
    const QString path = exportAs(efWord, QStringLiteral("round2.doc"));
    EXPECT_EQ(QFileInfo(path).fileName(), "round2.docx");
    archive::ZipReader zip;
    archive::ZipError error;
    ASSERT_TRUE(zip.open(path, &error)) << error.text().toStdString();
    QByteArray types, document;
    ASSERT_TRUE(zip.read(zip.findByBaseName(QStringLiteral("[Content_Types].xml")), &types, &error));
    EXPECT_TRUE(types.contains("/word/document.xml"));
    // The part is looked for by its whole path, so one with the same base name in another folder
    // cannot be taken for it. If none is found the index stays -1, and the check below stops
    // before the read.
    int main = -1;
    for (const archive::ZipEntry &e : zip.entries())
        if (e.name == QLatin1String("word/document.xml"))
            main = e.index;
    ASSERT_GE(main, 0);
    ASSERT_TRUE(zip.read(main, &document, &error));
    QXmlStreamReader xml(document);
    QStringList texts;
    int rows = 0;
    while (!xml.atEnd()) {
        xml.readNext();
        // name() leaves out the namespace prefix, so "t" matches Word's w:t and "tr" its w:tr.
        // readElementText moves on to the end tag, which is why the second test does not see the
        // same start tag again.
        if (xml.isStartElement() && xml.name() == QLatin1String("t"))
            texts << xml.readElementText();
        if (xml.isStartElement() && xml.name() == QLatin1String("tr"))
            ++rows;
    }
    // The loop also ends when the reader meets malformed XML, so this check tells a complete
    // document from a broken one.
    EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
    EXPECT_EQ(texts.value(0), "Match List");
    EXPECT_TRUE(texts.contains("Home Team"));
    EXPECT_TRUE(texts.contains("Team 3"));
    EXPECT_EQ(rows, 6);
}

TEST_F(ReportExport, AnUnsupportedCodeOrDestinationWritesNothing)
{
    const QString path = dir.filePath(QStringLiteral("kept.txt"));
    // The known content is written once, before the loop. A case that overwrote the file would
    // therefore fail the check at the end of every later round too.
    test::writeFile(path, QStringLiteral("before"));
    struct Case {
        int format, destination;
        // The whole message is compared, not a part of it, so any change to the engine's wording
        // has to be made here as well.
        const char *words;
    } cases[] = {
        {1, 1, "The export format \"Crystal Reports (RPT)\" is the report file of another maker's report designer, "
               "whose layout is not published: this program cannot write it. Choose another export format for this "
               "report (a PDF document keeps its pages, a workbook or separated values its records)."},
        {33, 1, "The export format \"Crystal Report 7\" is the report file of another maker's report designer, "
                "whose layout is not published: this program cannot write it. Choose another export format for this "
                "report (a PDF document keeps its pages, a workbook or separated values its records)."},
        {23, 1, "The export format \"ODBC\" (records written into a table of an ODBC data source) is not written by "
                "this program. Choose another export format for this report."},
        {99, 1, "The export format 99 is none of the formats a report exports to. Choose an export format from the "
                "report's list."},
        {efCsv, 2, "The report engine writes an export to a disk file; destination 2 is the caller's to deliver."},
    };
    for (const Case &c : cases) {
        report->exportOptions().formatType = c.format;
        report->exportOptions().destinationType = c.destination;
        report->exportOptions().diskFileName = path;
        try {
            report->exportReport();
            ADD_FAILURE() << c.format;
        } catch (const ReportError &e) {
            EXPECT_EQ(e.text().toStdString(), std::string(c.words));
        }
        EXPECT_EQ(test::readFile(path), "before");
    }
}

TEST_F(ReportExport, AFormulaFaultLeavesTheFileAsItWas)
{
    const QString path = dir.filePath(QStringLiteral("kept.pdf"));
    test::writeFile(path, QStringLiteral("before"));
    // Setting a broken formula does not throw; the error appears only when the export parses it.
    // By then the target file is already named, which is what puts its content at risk.
    report->setRecordSelectionFormula(QStringLiteral("{Matches.RoundNo} = = 2"));
    report->exportOptions().formatType = efPdf;
    report->exportOptions().diskFileName = path;
    EXPECT_THROW(report->exportReport(), ReportError);
    EXPECT_EQ(test::readFile(path), "before");
}

namespace {

// A spreadsheet file as the office suite's spreadsheet reads it, converted to
// comma-separated values (UTF-8, values as stored rather than as shown, dates
// in the suite's own English form mm/dd/yyyy), one line a row. Empty when
// the suite's spreadsheet is not installed.
QStringList readBySpreadsheet(const QString &file, const QString &importFilter)
{
    // Both checks are needed because the suite can be installed without its spreadsheet. Only this
    // return gives an empty list; the later failures give one line of explanation, which makes the
    // caller's comparison fail and show the reason.
    if (QStandardPaths::findExecutable(QStringLiteral("soffice")).isEmpty() ||
        !QFileInfo::exists(QStringLiteral("/usr/lib/libreoffice/program/libscfiltlo.so")))
        return {};
    // Holds both the suite's profile and its output. It is deleted on return, after the converted
    // file has been read into memory.
    QTemporaryDir out;
    QProcess office;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C"));
    office.setProcessEnvironment(env);
    // A profile of its own keeps the user's settings, and an office suite that is already running,
    // out of the conversion.
    QStringList arguments{QStringLiteral("-env:UserInstallation=") + QUrl::fromLocalFile(out.filePath("profile")).toString(),
                          QStringLiteral("--headless")};
    // the character set of the older worksheets (12: Latin-1), which the suite would take for a PC code page
    if (!importFilter.isEmpty())
        arguments << QStringLiteral("--infilter=") + importFilter;
    // In the filter's options 44 and 34 are the character codes of the comma and the double quote.
    arguments << QStringLiteral("--convert-to")
              << QStringLiteral("csv:Text - txt - csv (StarCalc):44,34,76,1,,0,false,true,false")
              << QStringLiteral("--outdir") << out.filePath("csv") << file;
    office.start(QStringLiteral("soffice"), arguments);
    // The limit is 180000 milliseconds, three minutes. A program that fails to start ends up here
    // as well.
    if (!office.waitForFinished(180000))
        return {QStringLiteral("(the office suite did not finish)")};
    // The suite names its output after the input without the last extension: round2.dif gives
    // round2.csv.
    QFile csv(out.filePath("csv/") + QFileInfo(file).completeBaseName() + QStringLiteral(".csv"));
    if (!csv.open(QIODevice::ReadOnly))
        return {QStringLiteral("(the office suite wrote nothing: %1)").arg(QString::fromUtf8(office.readAllStandardError()))};
    return QString::fromUtf8(csv.readAll()).split(u'\n', Qt::SkipEmptyParts);
}

} // namespace

// DIF and the three 1-2-3 worksheets hold the heading line and the records,
// read back by another program: numbers as numbers, dates as dates (the
// older worksheets, as date numbers) or as their text, a name with an accent,
// quotes and a comma whole.
TEST_F(ReportExport, DifAndTheWorksheetsReadBackInTheSpreadsheet)
{
    renameTeam(3, QStringLiteral("Zoë's \"Q\", Team"));
    struct Case {
        int code;
        const char *file;
        const char *filter;
        // Where the format holds the date as text it returns unchanged, day first. The WKS and WK1
        // worksheets hold a date number, which the suite prints month first: 03/08/2008 is still 8
        // March.
        const char *date; // 08/03/2008 as the spreadsheet writes it back
    } cases[] = {
        {efDif, "round2.dif", "DIF:UTF8", "08/03/2008"},
        {efLotusWks, "round2.wks", "Lotus:12", "03/08/2008"},
        {efLotusWk1, "round2.wk1", "Lotus:12", "03/08/2008"},
        {efLotusWk3, "round2.wk3", "", "08/03/2008"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.file);
        EXPECT_TRUE(exportFormatSupported(c.code));
        // "round2" has six characters, so mid(6) leaves the extension with its dot, such as
        // ".dif".
        EXPECT_EQ(exportFormatExtension(c.code), QString::fromLatin1(c.file).mid(6));
        const QString path = exportAs(c.code, QString::fromLatin1(c.file));
        const QStringList rows = readBySpreadsheet(path, QString::fromLatin1(c.filter));
        // The skip leaves the whole test at the first case, so without the spreadsheet the three
        // worksheets are not even exported.
        if (rows.isEmpty())
            GTEST_SKIP() << "the office suite's spreadsheet (libreoffice-calc-nogui) is not installed";
        const QString date = QString::fromLatin1(c.date);
        // A comma-separated field that contains quotes or commas is enclosed in quotes, with its
        // inner quotes doubled; the name is read back whole only in this form.
        EXPECT_EQ(rows, (QStringList{"Match,Date,Home Team", "11," + date + ",\"Zoë's \"\"Q\"\", Team\"",
                                     "12," + date + ",Team 4", "13," + date + ",Team 5", "14," + date + ",Team 6",
                                     "15," + date + ",Team 7"}));
    }
}

// What a format cannot hold is refused in words naming the record, the
// column and the value, and the file is left as it was: a line break in the
// line-based formats, a character outside Latin-1 in the worksheets.
TEST_F(ReportExport, AValueAFormatCannotHoldIsRefusedAndNothingIsWritten)
{
    struct Case {
        int code;
        const char *name;
        const char *words;
    } cases[] = {
        {efDif, "Line\nbreak",
         "The Data Interchange Format (DIF) export cannot hold record 1's \"Home Team\", \"Line\u23CEbreak\": it has a "
         "line break, and the format keeps one line per value. Choose another export format."},
        {efRecordStyle, "Line\nbreak",
         "The Record Style (columns of values) export cannot hold record 1's \"Home Team\", \"Line\u23CEbreak\": it "
         "has a line break, and the format keeps one line per value. Choose another export format."},
        {efLotusWk1, "Łódź",
         "The 1-2-3 worksheet (WK1) export cannot hold record 1's \"Home Team\", \"Łódź\": it has \"Ł\", which the "
         "worksheet's character set (Latin-1) does not have. Choose another export format."},
        {efLotusWk3, "Łódź",
         "The 1-2-3 worksheet (WK3) export cannot hold record 1's \"Home Team\", \"Łódź\": it has \"Ł\", which the "
         "worksheet's character set (PC code page 850) does not have. Choose another export format."},
        {efLotusWks, "Line\nbreak",
         "The 1-2-3 worksheet (WKS) export cannot hold record 1's \"Home Team\", \"Line\u23CEbreak\": it has a line "
         "break, and the format keeps one line per value. Choose another export format."},
    };
    const QString path = dir.filePath(QStringLiteral("kept.out"));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.code);
        renameTeam(3, QString::fromUtf8(c.name));
        // The content is restored for each case, so a failed check concerns that case alone.
        test::writeFile(path, QStringLiteral("before"));
        report->exportOptions().formatType = c.code;
        report->exportOptions().diskFileName = path;
        try {
            report->exportReport();
            ADD_FAILURE() << "written";
        } catch (const ReportError &e) {
            EXPECT_EQ(e.text(), QString::fromUtf8(c.words));
        }
        EXPECT_EQ(test::readFile(path), "before");
    }
    // A heading longer than a worksheet's label holds.
    renameTeam(3, QStringLiteral("Team 3"));
    // The team has its ordinary name again, so the heading is the only thing that does not fit:
    // 241 characters are one more than a label holds.
    const QString heading(241, u'x');
    // The loops go by reference because the heading must change in the report's own definition;
    // changing copies would leave the export as it was and end in the failure below.
    for (Section &section : report->definition().sections)
        for (ReportObject &o : section.objects)
            if (o.name == QLatin1String("HomeTeam"))
                o.heading = heading;
    report->exportOptions().formatType = efLotusWk3;
    try {
        report->exportReport();
        ADD_FAILURE() << "written";
    } catch (const ReportError &e) {
        EXPECT_EQ(e.text(), QStringLiteral("The 1-2-3 worksheet (WK3) export cannot hold the heading \"%1\": it is 241 "
                                           "characters long, and a label of the worksheet holds 240. Choose another "
                                           "export format.")
                                .arg(heading));
    }
    EXPECT_EQ(test::readFile(path), "before");
}

// Record style: a column per value as wide as its widest value, numbers to
// the right, the headings first, read back by the columns' positions.
TEST_F(ReportExport, RecordStyleKeepsEveryValueInItsColumn)
{
    // The new name has 23 characters and is the widest value of its column, wider than the heading
    // "Home Team", so it sets the width for every line.
    renameTeam(4, QStringLiteral("A much longer team name"));
    const QStringList lines =
        test::readFile(exportAs(efRecordStyle, QStringLiteral("round2.txt"))).split(u'\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 6);
    const QStringList expected[] = {{"Match", "Date", "Home Team"},
                                    {"11", "08/03/2008", "Team 3"},
                                    {"12", "08/03/2008", "A much longer team name"},
                                    {"13", "08/03/2008", "Team 5"},
                                    {"14", "08/03/2008", "Team 6"},
                                    {"15", "08/03/2008", "Team 7"}};
    // the columns start where the heading line's do: 5 + 1 and 10 + 1 characters on
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        // Every line has the same length, 40 characters, so shorter names are padded to the end of
        // the last column.
        EXPECT_EQ(lines[i].size(), 5 + 1 + 10 + 1 + 23);
        // The columns start at 0, 6 and 17. Cutting by position and not at spaces keeps a name of
        // several words in one piece.
        EXPECT_EQ((QStringList{lines[i].mid(0, 5).trimmed(), lines[i].mid(6, 10).trimmed(), lines[i].mid(17).trimmed()}),
                  expected[i]);
    }
    // The Match column is 5 wide, so 11 has three spaces before it; the space after it separates
    // the columns.
    EXPECT_TRUE(lines[1].startsWith(QStringLiteral("   11 "))) << "a number stands to the right";
}

// Report Definition: the report's own account, without reading a record:
// its file, title, tables, selection, and every section with its objects.
TEST_F(ReportExport, ReportDefinitionGivesTheSectionsFieldsAndFormulas)
{
    // This formula is added in memory only and is not written to Matches.rpt, so its line in the
    // output shows that the definition comes from the report as it now stands.
    report->definition().formulas.append({QStringLiteral("Venue"), QStringLiteral("'Ground ' + {Teams.Name}"), 0});
    const QString text = test::readFile(exportAs(efDefinition, QStringLiteral("definition.txt")));
    // The text is split into lines and each one must match completely, including the spaces in
    // front that show how deep an entry lies.
    for (const char *line : {"Report Definition", "File: Matches.rpt", "Title: Match List",
                             "Comments: Every match with its home team.", "  MATCHES (m)", "  TEAMS (t)",
                             "Record selection formula: {Matches.RoundNo} = 2", "Sorted by: {Matches.Match_ID}",
                             "  {@Venue} = 'Ground ' + {Teams.Name}", "  Details \"Details\", 14 points high",
                             "    Field MatchID: database field {Matches.Match_ID}, heading \"Match\", at 0,0 size 50x14",
                             "    Field Title: special field ReportTitle, at 0,0 size 400x20"})
        EXPECT_TRUE(text.split(u'\n').contains(QString::fromUtf8(line))) << line << "\n" << text.toStdString();
    // Team 3 is the home team of match 11, which the selection would bring in, so its name would
    // appear here if records were read.
    EXPECT_FALSE(text.contains(QStringLiteral("Team 3"))) << "no record is read";
}
