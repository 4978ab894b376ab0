// Exports with the options set on the report: PDF (read back), separated
// values, text, XLSX; a code the engine does not write writes nothing.

#include "ReportFixture.h"

#include <platform/archive/Zip.h>
#include <platform/report/Report.h>

#include <QFileInfo>
#include <QPainter>
#include <QPdfWriter>
#include <QXmlStreamReader>

using namespace pennant;
using namespace pennant::report;

namespace {

class ReportExport : public ::testing::Test {
protected:
    void SetUp() override
    {
        test::seedFixture(db.connection());
        test::writeFile(dir.filePath(QStringLiteral("Matches.rpt")), QString::fromUtf8(test::kMatchListTemplate));
        report = engine.openReport(dir.filePath(QStringLiteral("Matches.rpt")));
        report->logOn(&db.connection());
        report->setRecordSelectionFormula(QStringLiteral("{Matches.RoundNo} = 2"));
    }
    QString exportAs(int code, const QString &name)
    {
        report->exportOptions().formatType = code;
        report->exportOptions().diskFileName = dir.filePath(name);
        report->exportReport();
        return report->exportOptions().diskFileName;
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
    const QString words = QStringLiteral("Office Staff fifty flags");
    const auto hasLigature = [](const QString &text) {
        for (QChar c = QChar(0xFB00); c.unicode() <= 0xFB06; c = QChar(c.unicode() + 1))
            if (text.contains(c))
                return true;
        return false;
    };
    {
        // Drawn with the font's ligatures, as any program may.
        QPdfWriter writer(dir.filePath(QStringLiteral("shaped.pdf")));
        QPainter painter(&writer);
        QFont font(QStringLiteral("Sans"));
        font.setPixelSize(200);
        painter.setFont(font);
        painter.drawText(QPointF(100, 400), words);
    }
    const QString shaped = test::pdfText(dir.filePath(QStringLiteral("shaped.pdf")));
    EXPECT_TRUE(hasLigature(shaped)) << "the font draws no ligature here: " << shaped.toStdString();

    report->setTitle(words);
    const QString text = test::pdfText(exportAs(efPdf, QStringLiteral("letters.pdf")));
    EXPECT_TRUE(text.contains(words)) << text.toStdString();
    EXPECT_FALSE(hasLigature(text)) << text.toStdString();
}

TEST_F(ReportExport, ManyRowsRunOverSeveralPages)
{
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
        QString separator, delimiter;
        const char *firstRow;
    } cases[] = {
        {efCsv, {}, {}, "\"11\",\"08/03/2008\",\"Team 3\""},
        {efTabSeparated, {}, {}, "\"11\"\t\"08/03/2008\"\t\"Team 3\""},
        {efTabText, {}, {}, "11\t08/03/2008\tTeam 3"},
        {efCharSeparated, QStringLiteral(";"), QStringLiteral(" "), "11;08/03/2008;Team 3"},
        {efCharSeparated, QStringLiteral("|"), QStringLiteral("'"), "'11'|'08/03/2008'|'Team 3'"},
        {efText, {}, {}, "11     08/03/2008  Team 3"},
    };
    for (const Case &c : cases) {
        report->exportOptions().fieldSeparator = c.separator;
        report->exportOptions().stringDelimiter = c.delimiter;
        const QStringList lines =
            test::readFile(exportAs(c.code, QStringLiteral("out%1.txt").arg(c.code))).split(u'\n', Qt::SkipEmptyParts);
        ASSERT_EQ(lines.size(), 6) << c.code;
        EXPECT_EQ(lines[1].toStdString(), std::string(c.firstRow)) << c.code;
    }
}

TEST_F(ReportExport, PaginatedTextRepeatsTheHeadingsOnEveryPage)
{
    report->exportOptions().linesPerPage = 3;
    const QString text = test::readFile(exportAs(efPaginatedText, QStringLiteral("pages.txt")));
    const QStringList pages = text.split(u'\f');
    ASSERT_EQ(pages.size(), 3); // 5 rows, 2 a page
    for (const QString &page : pages)
        EXPECT_TRUE(page.startsWith(QStringLiteral("Match"))) << page.toStdString();
}

TEST_F(ReportExport, ExcelCodesWriteAWorkbookNamedXlsx)
{
    const QString path = exportAs(36, QStringLiteral("round2.xls"));
    EXPECT_EQ(QFileInfo(path).fileName(), "round2.xlsx");
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("round2.xls"))));
    archive::ZipReader zip;
    archive::ZipError error;
    ASSERT_TRUE(zip.open(path, &error));
    QByteArray sheet, strings;
    ASSERT_TRUE(zip.read(zip.findByBaseName(QStringLiteral("sheet1.xml")), &sheet, &error));
    ASSERT_TRUE(zip.read(zip.findByBaseName(QStringLiteral("sharedStrings.xml")), &strings, &error));
    EXPECT_TRUE(strings.contains("Home Team"));
    EXPECT_TRUE(strings.contains("Team 3"));
    EXPECT_TRUE(sheet.contains("<v>11</v>")) << sheet.constData();
    EXPECT_TRUE(sheet.contains("<v>39515</v>")) << "08/03/2008 as a spreadsheet date";
    // The headings, the five records and the report footer with its count as a number.
    EXPECT_EQ(sheet.count("<row "), 7);
    EXPECT_TRUE(sheet.contains("<v>5</v>")) << "the footer's count";
}

TEST_F(ReportExport, HtmlAndXmlCarryTheRows)
{
    const QString html = test::readFile(exportAs(efHtml40, QStringLiteral("r.html")));
    EXPECT_TRUE(html.contains(QStringLiteral("<th>Home Team</th>")));
    EXPECT_EQ(html.count(QStringLiteral("<tr>")), 6);
    const QString xml = test::readFile(exportAs(efXml, QStringLiteral("r.xml")));
    EXPECT_EQ(xml.count(QStringLiteral("<Record>")), 5);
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
        int depth = 0, closedAt = -1;
        for (int i = 0; i < rtf.size(); ++i) {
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
        EXPECT_EQ(rtf.trimmed().size(), closedAt + 1) << "nothing after the document's group";
        EXPECT_TRUE(rtf.contains(QStringLiteral("Match List\\par")));
        EXPECT_TRUE(rtf.contains(QStringLiteral("Home Team\\b0\\cell")));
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
        if (xml.isStartElement() && xml.name() == QLatin1String("t"))
            texts << xml.readElementText();
        if (xml.isStartElement() && xml.name() == QLatin1String("tr"))
            ++rows;
    }
    EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
    EXPECT_EQ(texts.value(0), "Match List");
    EXPECT_TRUE(texts.contains("Home Team"));
    EXPECT_TRUE(texts.contains("Team 3"));
    EXPECT_EQ(rows, 6);
}

TEST_F(ReportExport, AnUnsupportedCodeOrDestinationWritesNothing)
{
    const QString path = dir.filePath(QStringLiteral("kept.txt"));
    test::writeFile(path, QStringLiteral("before"));
    struct Case {
        int format, destination;
        const char *words;
    } cases[] = {
        {1, 1, "The export format 1 is not supported."},
        {13, 1, "The export format 13 is not supported."},
        {23, 1, "The export format 23 is not supported."},
        {99, 1, "The export format 99 is not supported."},
        {efCsv, 2, "The export destination 2 is not supported."},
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
    report->setRecordSelectionFormula(QStringLiteral("{Matches.RoundNo} = = 2"));
    report->exportOptions().formatType = efPdf;
    report->exportOptions().diskFileName = path;
    EXPECT_THROW(report->exportReport(), ReportError);
    EXPECT_EQ(test::readFile(path), "before");
}
