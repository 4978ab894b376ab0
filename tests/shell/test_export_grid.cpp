// The list forms' export command: the right comes first, the file name
// proposed in the export folder, cancelling, the question after the export and
// the opening of the file, and a file that could not be written.

#include "core/EPYCException.h"
#include "core/GlobalState.h"
#include "core/UserRights.h"
#include "shell/forms/ExportGrid.h"

#include <platform/sys/Desktop.h>
#include <platform/dialogs/ScriptedDialogs.h>

#include <QDir>
#include <QFile>
#include <QStandardItemModel>
#include <QTableView>
#include <QTemporaryDir>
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
