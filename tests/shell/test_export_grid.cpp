// The list forms' export command: the right comes first, the file name
// proposed in the export folder, cancelling, the question after the export and
// the opening of the file, and a file that could not be written.

#include "core/EPYCException.h"
#include "core/GlobalState.h"
#include "core/UserRights.h"
#include "shell/forms/ExportGrid.h"

#include <platform/sys/Desktop.h>
#include <platform/dialogs/ScriptedDialogs.h>

#include <platform/archive/Zip.h>

#include <QAbstractTableModel>
#include <QClipboard>
#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QGuiApplication>
#include <QTableWidget>
#include <QStandardItemModel>
#include <QTableView>
#include <QTemporaryDir>
#include <QRegularExpression>
#include <gtest/gtest.h>

using namespace pennant;
using namespace pennant::ui;

namespace {

class ExportGridTest : public ::testing::Test {
protected:
    ExportGridTest()
    {
        Globals() = TGlobalState{};
        Globals().ExportFolder = dir.path();
        grant(true);
        model.setHorizontalHeaderLabels({"Club", "Teams"});
        model.appendRow({new QStandardItem("Rovers"), new QStandardItem("4")});
        view.setModel(&model);
        previousOpener = sys::setUrlOpener([this](const QUrl &u) {
            opened << u;
            return true;
        });
    }
    ~ExportGridTest() override
    {
        sys::setUrlOpener(std::move(previousOpener));
        UserRights().Clear();
        Globals() = TGlobalState{};
    }
    static void grant(bool exportRight)
    {
        QString levelStr(LevelStrLength, QLatin1Char('T'));
        levelStr[RightPosition(raExport) - 1] = exportRight ? QLatin1Char('T') : QLatin1Char('F');
        UserRights().LoadFromLevelStr(levelStr);
    }

    QTemporaryDir dir;
    QStandardItemModel model{0, 2};
    QTableView view;
    ScriptedDialogs dialogs;
    ScopedDialogs use{dialogs};
    QList<QUrl> opened;
    sys::UrlOpener previousOpener;
};

} // namespace

TEST_F(ExportGridTest, WithoutTheExportRightNothingIsAsked)
{
    grant(false);
    try {
        ExportGrid(3, &view, "Clubs");
        FAIL() << "no refusal";
    } catch (const EPYCException &e) {
        EXPECT_FALSE(e.message().isEmpty());
    }
    EXPECT_TRUE(dialogs.asked().isEmpty());
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files).isEmpty());
}

TEST_F(ExportGridTest, ProposesTheBaseNameInTheExportFolderWithTheFormatsExtension)
{
    struct Case {
        int format;
        const char *baseName;
        const char *proposed;
        const char *filter;
    };
    const Case cases[] = {
        {1, "Competitions 2010/11", "Competitions 2010 11.xlsx", "Excel SpreadSheet|*.xlsx"},
        {2, "A\\B*C?D", "A B C D.html", "HTML files (*.htm)|*.HTM"},
        {3, "ladder.rpt", "ladder.txt", "Comma separated values (*.csv)|*.CSV"},
        {4, "Statistics", "Statistics.xml", "XML Files|*.xml"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.baseName);
        dialogs.clear();
        dialogs.answerCancel();
        EXPECT_FALSE(ExportGrid(c.format, &view, c.baseName));
        // Cancelling exports nothing and asks nothing more.
        ASSERT_EQ(dialogs.asked().size(), 1);
        const Question &q = dialogs.asked().first();
        EXPECT_EQ(q.kind, Question::Kind::SaveFileName);
        EXPECT_EQ(q.initial, QDir(dir.path()).filePath(c.proposed));
        EXPECT_EQ(q.filter, c.filter);
    }
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files).isEmpty());
    EXPECT_THROW(ExportGrid(5, &view, "Clubs"), std::invalid_argument);
}

TEST_F(ExportGridTest, AfterTheExportYesOpensTheFileAndNoDoesNot)
{
    for (bool yes : {true, false}) {
        SCOPED_TRACE(yes);
        opened.clear();
        dialogs.clear();
        const QString path = dir.filePath(yes ? "chosen.csv" : "other.csv");
        dialogs.answerText(path).answer(yes ? Button::Yes : Button::No, "has been exported");
        EXPECT_TRUE(ExportGrid(3, &view, "Clubs"));
        EXPECT_EQ(dialogs.pending(), 0);
        ASSERT_EQ(dialogs.asked().size(), 2);
        EXPECT_EQ(dialogs.asked().at(1).text,
                  "The data has been exported to " + path + ".\nWould you like to open the file now?");
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), "\"Club\",\"Teams\"\r\n\"Rovers\",\"4\"\r\n");
        EXPECT_EQ(opened, yes ? QList<QUrl>{QUrl::fromLocalFile(path)} : QList<QUrl>{});
    }
}

// The file is written; a desktop without a program for it is told in the
// words the user has always read, and the export still counts as done.
TEST_F(ExportGridTest, AnExportedFileWithoutAViewerIsSaidAndTheExportStands)
{
    (void)sys::setUrlOpener([this](const QUrl &u) {
        opened << u;
        return false;
    });
    const QString path = dir.filePath("clubs.csv");
    dialogs.answerText(path).answer(Button::Yes, "has been exported");
    EXPECT_TRUE(ExportGrid(3, &view, "Clubs"));
    EXPECT_EQ(opened, QList<QUrl>{QUrl::fromLocalFile(path)});
    ASSERT_EQ(dialogs.asked().size(), 3);
    EXPECT_EQ(dialogs.asked().at(2).text, "You do not appear to have a viewer configured for this type of file.");
    EXPECT_EQ(dialogs.asked().at(2).icon, Icon::Error);
    EXPECT_TRUE(QFileInfo::exists(path));
}

TEST_F(ExportGridTest, AFileThatCannotBeWrittenIsReportedAndNotOffered)
{
    const QString path = dir.filePath("no such folder/clubs.xlsx");
    dialogs.answerText(path);
    EXPECT_FALSE(ExportGrid(1, &view, "Clubs"));
    ASSERT_EQ(dialogs.asked().size(), 2);
    EXPECT_EQ(dialogs.asked().at(1).icon, Icon::Error);
    EXPECT_TRUE(dialogs.asked().at(1).text.contains(path)) << dialogs.asked().at(1).text.toStdString();
    EXPECT_TRUE(opened.isEmpty());
}

TEST_F(ExportGridTest, TheDocumentExportWritesATitledTableOfTheShownColumns)
{
    model.appendRow({new QStandardItem("Ash {North} \\ Café"), new QStandardItem("7")});
    view.setColumnHidden(1, true);
    const QString path = dir.filePath("grid.rtf");
    dialogs.answerText(path).answer(Button::No, "has been exported");
    EXPECT_TRUE(ExportGridAsDocument(&view, "Knockout Grid for Cup 1/2", "Knockout Grid for Cup"));
    ASSERT_GE(dialogs.asked().size(), 1);
    EXPECT_EQ(dialogs.asked().first().initial, QDir(dir.path()).filePath("Knockout Grid for Cup 1 2.rtf"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString text = QString::fromLatin1(f.readAll());
    EXPECT_TRUE(text.startsWith("{\\rtf1")) << text.toStdString();
    EXPECT_TRUE(text.contains("{\\b\\fs28 Knockout Grid for Cup}"));
    EXPECT_TRUE(text.contains("\\intbl{\\b Club}\\cell"));
    EXPECT_TRUE(text.contains("\\intbl Rovers\\cell"));
    EXPECT_TRUE(text.contains("\\intbl Ash \\{North\\} \\\\ Caf\\u233?\\cell"));
    EXPECT_FALSE(text.contains("Teams"));   // a hidden column stays out
    EXPECT_TRUE(text.trimmed().endsWith("}"));
    EXPECT_TRUE(opened.isEmpty());
    // Without the right nothing is asked.
    dialogs.clear();
    grant(false);
    EXPECT_THROW(ExportGridAsDocument(&view, "X"), EPYCException);
    EXPECT_TRUE(dialogs.asked().isEmpty());
}

namespace {

QByteArray documentXml(const QString &docx)
{
    archive::ZipReader zip;
    archive::ZipError error;
    QByteArray xml;
    if (!zip.open(docx, &error))
        return {};
    for (int i = 0; i < zip.entries().size(); ++i)
        if (zip.entries().at(i).name == QLatin1String("word/document.xml"))
            zip.read(i, &xml, &error);
    return xml;
}

QByteArray bytesOf(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

namespace {

// A member list of 5,500 members in 112 columns, made as the grid asks for
// its cells: the member's number and alternate number, the names (one
// surname of 50 letters), then details, about half of them empty.
class MemberListModel : public QAbstractTableModel
{
public:
    static constexpr int Rows = 5500, Columns = 112;
    int rowCount(const QModelIndex & = {}) const override { return Rows; }
    int columnCount(const QModelIndex & = {}) const override { return Columns; }
    QVariant headerData(int section, Qt::Orientation o, int role) const override
    {
        if (o != Qt::Horizontal || role != Qt::DisplayRole)
            return {};
        static const QStringList first{"Member ID", "Alternate ID", "Surname", "First Name"};
        return section < first.size() ? first[section] : QStringLiteral("Detail %1").arg(section + 1);
    }
    QVariant data(const QModelIndex &i, int role) const override
    {
        if (role != Qt::DisplayRole)
            return {};
        switch (i.column()) {
        case 0: return 10000 + i.row();
        case 1: return QStringLiteral("A%1").arg(i.row());
        case 2: return i.row() == 17 ? QString(50, QLatin1Char('W')) : QStringLiteral("Surname%1").arg(i.row() % 700);
        case 3: return QStringLiteral("Kim");
        }
        return (i.column() + i.row()) % 2 ? QVariant(QStringLiteral("Value %1").arg(i.column())) : QVariant();
    }
};

} // namespace

// The Word document of a long member list: every page across repeats the
// member's number and names, cut to fit a third of the page; the file is one
// a word processor opens: borders drawn once, not four times a cell, and the
// rows in tables of a page or so, each headed by the captions.
TEST_F(ExportGridTest, TheDocumentOfALongListRepeatsTheNamesOnEveryPageAcross)
{
    MemberListModel members;
    QTableView grid;
    grid.setModel(&members);
    const QByteArray rtf = GridDocumentText(grid, QStringLiteral("Members")).toLatin1();
    const int room = 16838 - 2 * 1134;
    const QRegularExpression headingRow(QStringLiteral("\\\\trowd\\\\trgaph80\\\\trhdr(.*?)\\\\row"),
                                        QRegularExpression::DotMatchesEverythingOption);
    const QRegularExpression cellx(QStringLiteral("\\\\cellx(\\d+)"));
    const QRegularExpression bold(QStringLiteral("\\{\\\\b (.*?)\\}\\\\cell "));
    const QString text = QString::fromLatin1(rtf);
    const QStringList bands = text.split(QStringLiteral("\\page\n"));
    ASSERT_GT(bands.size(), 1);
    QStringList all;
    const int tables = (MemberListModel::Rows + 49) / 50;
    for (qsizetype b = 0; b < bands.size(); ++b) {
        SCOPED_TRACE(b);
        QList<QStringList> headingRows;
        for (auto h = headingRow.globalMatch(bands[b]); h.hasNext();) {
            const QString row = h.next().captured(1);
            QStringList headings;
            for (auto m = bold.globalMatch(row); m.hasNext();)
                headings << m.next().captured(1);
            QList<int> rights;
            for (auto m = cellx.globalMatch(row); m.hasNext();)
                rights << m.next().captured(1).toInt();
            ASSERT_GE(headings.size(), 4);
            EXPECT_EQ(headings.mid(0, 3), (QStringList{"Member ID", "Alternate ID", "Surname"}));
            EXPECT_LE(rights[2], room / 3);
            EXPECT_LE(rights.last(), room);
            headingRows << headings;
        }
        ASSERT_EQ(headingRows.size(), tables);
        EXPECT_EQ(headingRows.count(headingRows[0]), tables);
        all += b == 0 ? headingRows[0] : headingRows[0].mid(3);
        // Every member once on every page across, the long surname whole.
        EXPECT_EQ(bands[b].count(QStringLiteral("\\row\n")), tables + MemberListModel::Rows);
        EXPECT_EQ(bands[b].count(QString(50, QLatin1Char('W'))), 1);
    }
    ASSERT_EQ(all.size(), MemberListModel::Columns);
    for (int c = 0; c < MemberListModel::Columns; ++c)
        EXPECT_EQ(all[c], members.headerData(c, Qt::Horizontal, Qt::DisplayRole).toString());
    // Borders drawn once: about half the bytes of four lines to every cell.
    EXPECT_LT(rtf.size(), 45 * 1024 * 1024) << rtf.size();
    if (const QString shots = qEnvironmentVariable("PENNANT_SHOT_DIR"); !shots.isEmpty()) {
        QFile copy(shots + QStringLiteral("/members-5500.rtf"));
        if (copy.open(QIODevice::WriteOnly))
            copy.write(rtf);
    }
}

TEST_F(ExportGridTest, GridExportToFilesByFormat)
{
    model.appendRow({new QStandardItem("Ash & Elm"), new QStandardItem("7")});
    struct Case {
        int format;
        const char *typed;     // the name answered in the save dialog
        const char *written;   // the file then written
        const char *filter;
    } cases[] = {
        {0, "grid.docx", "grid.docx", "Word document (*.docx)|*.DOCX"},
        {1, "grid.xlsx", "grid.xlsx", "Excel SpreadSheet|*.xlsx"},
        {2, "grid.txt", "grid.htm", "HTML files (*.htm)|*.HTM"},
        {5, "labels", "labels.lbl", "Label Files|*.lbl"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.format);
        dialogs.clear();
        opened.clear();
        dialogs.answerText(dir.filePath(c.typed));
        if (c.format != 1)
            dialogs.answer(Button::Yes, "has been exported");
        EXPECT_TRUE(ExportGridToFile(c.format, &view, "Cup: U12/U14 \"A\"?", true, true));
        ASSERT_GE(dialogs.asked().size(), 1);
        EXPECT_EQ(dialogs.asked().first().title, "Select Export Filename");
        EXPECT_EQ(dialogs.asked().first().initial,
                  QDir(dir.path()).filePath("Cup U12U14 A" + QString::fromLatin1(c.written).mid(
                                                                 QString::fromLatin1(c.written).lastIndexOf('.'))));
        EXPECT_EQ(dialogs.asked().first().filter, c.filter);
        EXPECT_TRUE(QFile::exists(dir.filePath(c.written)));
        // The workbook is never offered to open; the others are, and opened on Yes.
        EXPECT_EQ(dialogs.asked().size(), c.format == 1 ? 1 : 2);
        EXPECT_EQ(opened.size(), c.format == 1 ? 0 : 1);
        EXPECT_EQ(dialogs.pending(), 0);
    }
    // The Word document holds every shown cell.
    const QByteArray xml = documentXml(dir.filePath("grid.docx"));
    for (const char *cell : {"Club", "Teams", "Rovers", "4", "Ash &amp; Elm", "7"})
        EXPECT_TRUE(xml.contains(QByteArray(">") + cell + "<")) << cell;
    EXPECT_TRUE(bytesOf(dir.filePath("grid.htm")).contains("Ash &amp; Elm"));

    // Format 6 asks nothing and copies every cell, whatever the flags say.
    dialogs.clear();
    EXPECT_TRUE(ExportGridToFile(6, &view, "x", true, true));
    EXPECT_TRUE(dialogs.asked().isEmpty());
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "Club\tTeams\nRovers\t4\nAsh & Elm\t7");

    // Without asking, the name is used as given; without the offer nothing is asked.
    EXPECT_TRUE(ExportGridToFile(5, &view, dir.filePath("quiet.txt"), false, false));
    EXPECT_TRUE(dialogs.asked().isEmpty());
    EXPECT_TRUE(QFile::exists(dir.filePath("quiet.lbl")));

    // A workbook replaces a file the dialog did not confirm only on Yes.
    QFile::remove(dir.filePath("book.xlsx"));
    { QFile f(dir.filePath("book.xlsx")); ASSERT_TRUE(f.open(QIODevice::WriteOnly)); f.write("old"); }
    dialogs.answer(Button::No, "already exists");
    EXPECT_FALSE(ExportGridToFile(1, &view, dir.filePath("book.xls"), true, false));
    EXPECT_EQ(bytesOf(dir.filePath("book.xlsx")), "old");

    // Cancelling the dialog writes nothing; the export right is asked for first.
    dialogs.clear();
    dialogs.answerCancel();
    EXPECT_FALSE(ExportGridToFile(2, &view, "none", true, true));
    EXPECT_FALSE(QFile::exists(dir.filePath("none.htm")));
    grant(false);
    dialogs.clear();
    EXPECT_THROW(ExportGridToFile(0, &view, "x", true, true), EPYCException);
    EXPECT_TRUE(dialogs.asked().isEmpty());
    // A grid file is the label printer's own: no export right needed.
    EXPECT_TRUE(ExportGridToFile(5, &view, dir.filePath("labels2"), false, false));
}

TEST_F(ExportGridTest, AGridFileReadsBackAsItWasWritten)
{
    QTableWidget source(2, 3);
    const QString cells[2][3] = {{"Mr A O'Brien\n12 High St", "tab\there", "back\\slash"}, {"", "Zoë", "\r\n"}};
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 3; ++c)
            source.setItem(r, c, new QTableWidgetItem(cells[r][c]));
    source.setColumnWidth(1, 140);
    const QString path = dir.filePath("labels.lbl");
    ASSERT_TRUE(SaveGridFile(source, path));

    QTableWidget loaded(1, 1);
    QString error;
    ASSERT_TRUE(LoadGridFile(loaded, path, &error)) << error.toStdString();
    ASSERT_EQ(loaded.rowCount(), 2);
    ASSERT_EQ(loaded.columnCount(), 3);
    EXPECT_EQ(loaded.columnWidth(1), 140);
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 3; ++c)
            EXPECT_EQ(loaded.item(r, c)->text(), cells[r][c]) << r << "," << c;

    // A file of another layout is refused and the grid keeps what it had.
    for (const char *bad : {"not a grid", "LBL 1\r\n2 1\r\n10\r\na\tb\r\n", "LBL 1\r\n1 2\r\n10\r\na\r\n"}) {
        SCOPED_TRACE(bad);
        { QFile f(dir.filePath("bad.lbl")); ASSERT_TRUE(f.open(QIODevice::WriteOnly)); f.write(bad); }
        EXPECT_FALSE(LoadGridFile(loaded, dir.filePath("bad.lbl"), &error));
        EXPECT_FALSE(error.isEmpty());
        EXPECT_EQ(loaded.rowCount(), 2);
    }
}
