// The grid export: what each format writes (headers first, every row, the
// shown columns in their order, quoting and escaping), numbers and dates in
// the workbook, and that a failed write leaves the file as it was.

#include "platform/archive/Zip.h"
#include "platform/ui/GridExport.h"

#include <QDate>
#include <QDomDocument>
#include <QFile>
#include <QHeaderView>
#include <QRegularExpression>
#include <QStandardItemModel>
#include <QTableView>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace pennant::ui;

namespace {

// A file that cannot be opened gives an empty array, the same as an empty file, so tests compare
// the result with contents that are not empty.
QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Gives the text of the named entry inside a zip file, decoded as UTF-8. An archive that does not
// open, a name not found and an entry that cannot be read all end in an empty string, so a caller
// should check for empty before it takes a missing match as a finding about the contents.
QString zipEntry(const QString &zipPath, const QString &name)
{
    pennant::archive::ZipReader zip;
    pennant::archive::ZipError error;
    if (!zip.open(zipPath, &error))
        return {};
    for (const pennant::archive::ZipEntry &e : zip.entries()) {
        QByteArray data;
        if (e.name == name && zip.read(e.index, &data, &error))
            return QString::fromUtf8(data);
    }
    return {};
}

// Name | Points | Born, three rows; the first name has a quote, a comma and markup in it.
std::unique_ptr<QStandardItemModel> makeModel()
{
    // Starts with three columns and no rows, as each call of the lambda below appends a whole row.
    auto m = std::make_unique<QStandardItemModel>(0, 3);
    m->setHorizontalHeaderLabels({"Name", "Points", "Born"});
    const auto row = [&](const QVariant &name, const QVariant &points, const QVariant &born) {
        QList<QStandardItem *> items;
        for (const QVariant &v : {name, points, born}) {
            auto *item = new QStandardItem;
            // Set as a QVariant rather than through the item's text constructor, so int, double
            // and QDate keep their types. The workbook test needs this to tell numbers and dates
            // from text.
            item->setData(v, Qt::DisplayRole);
            items << item;
        }
        // The model owns the items from here on and deletes them with itself.
        m->appendRow(items);
    };
    row(QString("Smith, \"Bo\" <b>&"), 12, QDate(1990, 2, 28));
    // The invalid QVariant stands for an empty cell: text writes it as "" and the workbook leaves
    // C3 out.
    row(QString("Jones"), 7.5, QVariant());
    // 9007199254740993 is 2^53 + 1, the first whole number a double cannot hold; as a double it
    // would become 9007199254740992. The line break in the name tests quoting in text and the <br>
    // in HTML.
    row(QString("Line\none"), qlonglong(9007199254740993LL), QDate(1850, 1, 1));
    return m;
}

// A model that hands its rows over in pieces, as a database model does.
class PagedModel : public QStandardItemModel {
public:
    // The first piece is fetched at once, so a new model of 25 has 10 rows and still reports more
    // to fetch.
    explicit PagedModel(int total) : QStandardItemModel(0, 1), total_(total)
    {
        setHorizontalHeaderLabels({"N"});
        fetchMore({});
    }
    bool canFetchMore(const QModelIndex &) const override { return rowCount() < total_; }
    void fetchMore(const QModelIndex &) override
    {
        // Adds at most ten rows a call and stops at the total: 25 rows arrive as 10, 10 and 5. The
        // text is the row's number counted from 1, taken before the append, so the last row reads
        // "25".
        for (int i = 0; i < 10 && rowCount() < total_; ++i)
            appendRow(new QStandardItem(QString::number(rowCount() + 1)));
    }

private:
    int total_;
};

} // namespace

TEST(GridExport, FormatNumbersExtensionsAndFilters)
{
    struct Case {
        int number;
        const char *extension;
        const char *filter;
    };
    const Case cases[] = {
        {1, ".xlsx", "Excel SpreadSheet|*.xlsx"},
        {2, ".html", "HTML files (*.htm)|*.HTM"},
        {3, ".txt", "Comma separated values (*.csv)|*.CSV"},
        {4, ".xml", "XML Files|*.xml"},
    };
    for (const Case &c : cases) {
        GridExportFormat f{};
        ASSERT_TRUE(gridExportFormat(c.number, &f));
        EXPECT_EQ(gridExportExtension(f), c.extension);
        EXPECT_EQ(gridExportFilter(f), c.filter);
    }
    // The null pointer is deliberate: a number outside 1 to 4 has to be refused without anything
    // being written through it.
    EXPECT_FALSE(gridExportFormat(0, nullptr));
    EXPECT_FALSE(gridExportFormat(5, nullptr));
}

TEST(GridExport, TextQuotesEveryValueAndDoublesEmbeddedQuotes)
{
    auto model = makeModel();
    QTemporaryDir dir;
    const QString path = dir.filePath("grid.txt");
    QString error;
    ASSERT_TRUE(exportGrid(*model, GridExportFormat::Text, path, {}, &error)) << error.toStdString();
    // Rows end in CRLF, the last one too, while the line break inside a value stays a bare LF
    // within its quotes. Numbers and dates are quoted like any other text, and the missing date
    // becomes "".
    EXPECT_EQ(QString::fromUtf8(readAll(path)),
              "\"Name\",\"Points\",\"Born\"\r\n"
              "\"Smith, \"\"Bo\"\" <b>&\",\"12\",\"28/02/1990\"\r\n"
              "\"Jones\",\"7.5\",\"\"\r\n"
              "\"Line\none\",\"9007199254740993\",\"01/01/1850\"\r\n");
}

TEST(GridExport, ShownColumnsInTheirOrderAndEveryFetchedRow)
{
    auto model = makeModel();
    QTableView view;
    view.setModel(model.get());
    // moveSection takes visual positions and setColumnHidden a logical column. The move gives the
    // logical order 2, 0, 1; hiding 1 leaves 2, 0.
    view.horizontalHeader()->moveSection(2, 0); // Born first
    view.setColumnHidden(1, true);              // Points hidden
    EXPECT_EQ(shownColumns(view), (QList<int>{2, 0}));
    QTemporaryDir dir;
    const QString path = dir.filePath("grid.txt");
    ASSERT_TRUE(exportGrid(view, GridExportFormat::Text, path));
    const QStringList lines = QString::fromUtf8(readAll(path)).split("\r\n");
    EXPECT_EQ(lines.at(0), "\"Born\",\"Name\"");
    EXPECT_EQ(lines.at(2), "\"\",\"Jones\"");

    PagedModel paged(25);
    ASSERT_EQ(paged.rowCount(), 10);
    // Only 10 rows are loaded at this point, so the export itself has to fetch the other 15. The
    // file from the view above is replaced, and 26 lines are the headers and 25 rows.
    ASSERT_TRUE(exportGrid(paged, GridExportFormat::Text, path));
    const QStringList all = QString::fromUtf8(readAll(path)).split("\r\n", Qt::SkipEmptyParts);
    ASSERT_EQ(all.size(), 26);
    EXPECT_EQ(all.last(), "\"25\"");
}

TEST(GridExport, HtmlEscapesMarkup)
{
    auto model = makeModel();
    QTemporaryDir dir;
    const QString path = dir.filePath("grid.html");
    ASSERT_TRUE(exportGrid(*model, GridExportFormat::Html, path));
    const QString html = QString::fromUtf8(readAll(path));
    EXPECT_TRUE(html.contains("<tr><th>Name</th><th>Points</th><th>Born</th></tr>"));
    EXPECT_TRUE(html.contains("<td>Smith, &quot;Bo&quot; &lt;b&gt;&amp;</td><td>12</td><td>28/02/1990</td>"));
    EXPECT_TRUE(html.contains("<td>Line<br>one</td>"));
    // The name's raw markup would show up as exactly this text if it were written unescaped.
    EXPECT_FALSE(html.contains("<b>&"));
}

TEST(GridExport, XmlReadsBackWithEveryValueAndWithoutControlCharacters)
{
    auto model = makeModel();
    // XML 1.0 does not allow these two characters, even as references, so one left in the file
    // would make setContent fail below. The n after \x01 is no hex digit, which ends the escape
    // there; a letter from a to f would be read as part of it.
    model->item(1, 0)->setData(QString("Jo\x01nes\x1F"), Qt::DisplayRole);
    QTemporaryDir dir;
    const QString path = dir.filePath("grid.xml");
    ASSERT_TRUE(exportGrid(*model, GridExportFormat::Xml, path));
    QDomDocument doc;
    QString message;
    ASSERT_TRUE(doc.setContent(readAll(path), &message)) << message.toStdString();
    const QDomNodeList columns = doc.documentElement().firstChildElement("columns").elementsByTagName("column");
    ASSERT_EQ(columns.size(), 3);
    EXPECT_EQ(columns.at(2).toElement().text(), "Born");
    // This searches all descendants of the root, so the count of three also shows that no row
    // element is written for the headers.
    const QDomNodeList rows = doc.documentElement().elementsByTagName("row");
    ASSERT_EQ(rows.size(), 3);
    const QDomNodeList first = rows.at(0).toElement().elementsByTagName("cell");
    EXPECT_EQ(first.at(0).toElement().text(), "Smith, \"Bo\" <b>&");
    EXPECT_EQ(first.at(0).toElement().attribute("column"), "Name");
    EXPECT_EQ(first.at(2).toElement().text(), "28/02/1990");
    // The control characters are dropped, not replaced: the name reads back as plain "Jones".
    EXPECT_EQ(rows.at(1).toElement().elementsByTagName("cell").at(0).toElement().text(), "Jones");
}

TEST(GridExport, WorkbookKeepsNumbersAsNumbersAndDatesAsDates)
{
    auto model = makeModel();
    QTemporaryDir dir;
    const QString path = dir.filePath("grid.xlsx");
    QString error;
    ASSERT_TRUE(exportGrid(*model, GridExportFormat::Excel, path, {}, &error)) << error.toStdString();
    // Every zip file with entries starts with these two letters, and a workbook is a zip of XML
    // parts.
    ASSERT_EQ(readAll(path).left(2), "PK");
    const QString sheet = zipEntry(path, "xl/worksheets/sheet1.xml");
    const QString strings = zipEntry(path, "xl/sharedStrings.xml");
    ASSERT_FALSE(sheet.isEmpty());
    // B2 is the number 12, B3 7.5; C2 the date 28/02/1990 (day 32932) with a date format.
    EXPECT_TRUE(sheet.contains(QRegularExpression("<c r=\"B2\"[^>]*><v>12</v>"))) << sheet.toStdString();
    EXPECT_TRUE(sheet.contains(QRegularExpression("<c r=\"B3\"[^>]*><v>7.5</v>")));
    // The style must not be 0, the default one, because without a date format the cell would show
    // the bare day number. Row 1 holds the headers, so model row 0 is sheet row 2.
    EXPECT_TRUE(sheet.contains(QRegularExpression("<c r=\"C2\" s=\"[1-9]\"[^>]*><v>32932</v>")));
    // A whole number beyond what a spreadsheet number holds exactly, and a date before 1900, are text.
    EXPECT_TRUE(sheet.contains(QRegularExpression("<c r=\"B4\"[^>]* t=\"s\"")));
    // Cells of type "s" hold only an index into the shared strings, so the text itself is looked
    // for there.
    EXPECT_TRUE(strings.contains("9007199254740993"));
    EXPECT_TRUE(strings.contains("01/01/1850"));
    EXPECT_TRUE(strings.contains("Name"));
    // Quotes may stand escaped or bare in XML text, so either form passes; the angle brackets and
    // the ampersand must be escaped.
    EXPECT_TRUE(strings.contains("Smith, &quot;Bo&quot; &lt;b&gt;&amp;") || strings.contains("Smith, \"Bo\" &lt;b&gt;&amp;"));
    // Empty cells stay empty.
    EXPECT_FALSE(sheet.contains("r=\"C3\""));
}

TEST(GridExport, AFailedWriteIsReportedAndLeavesTheOldFile)
{
    auto model = makeModel();
    QTemporaryDir dir;
    for (GridExportFormat f : {GridExportFormat::Excel, GridExportFormat::Text}) {
        QString error;
        // The folder does not exist, so the file cannot be created; the message has to name the
        // full path.
        const QString missing = dir.filePath("no such folder/grid.x");
        EXPECT_FALSE(exportGrid(*model, f, missing, {}, &error));
        EXPECT_TRUE(error.contains(missing)) << error.toStdString();
        EXPECT_FALSE(QFile::exists(missing));
    }
    // A text too long for a workbook cell: the old workbook stays as it was.
    const QString path = dir.filePath("old.xlsx");
    {
        // The inner block closes the file before the export, so the old contents are on disk and
        // no handle is left open.
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("old contents");
    }
    // A workbook cell holds at most 32767 characters, so 40000 makes the export fail on its data
    // and not on the path.
    model->item(1, 0)->setData(QString(40000, 'x'), Qt::DisplayRole);
    QString error;
    EXPECT_FALSE(exportGrid(*model, GridExportFormat::Excel, path, {}, &error));
    // Rows in the message count the data from 1 without the headers: model row 1 is "row 2",
    // though it would be row 3 of the sheet.
    EXPECT_TRUE(error.contains("row 2, column \"Name\"")) << error.toStdString();
    EXPECT_EQ(readAll(path), "old contents");
}
