// The information and query viewer: file names, the rich-text files it
// writes and appends to, the member filter check and the window's buttons.

#include "RunFixture.h"

#include "reports/InfoViewer.h"
#include "reports/forms/ShowInfo.h"

#include <QPushButton>
#include <QTextEdit>

using namespace pennant;
using namespace pennant::testing;

// Covers the viewer from its file helpers up to its windows. The helpers settle the extension,
// convert between plain and rich text, and save, append or load. The member filter check then runs
// a filter behind its query, both directly and through the editor's buttons. LastInfoFile() is
// state shared between viewers: a save in one sets it and the next one appends to it, so the test
// that uses it clears it at both ends.
TEST(InfoViewerFiles, ExtensionsAddedOrKept)
{
    // The wanted extension is recognised in either case and left as typed; any other is kept and
    // added to, so a.rtf as a query becomes a.rtf.qry.
    struct Case {
        const char *path;
        bool query;
        const char *expected;
    } cases[] = {
        {"/tmp/notes", false, "/tmp/notes.rtf"},     {"/tmp/notes.RTF", false, "/tmp/notes.RTF"},
        {"/tmp/notes.qry", false, "/tmp/notes.qry.rtf"}, {"/tmp/filter", true, "/tmp/filter.qry"},
        {"/tmp/filter.Qry", true, "/tmp/filter.Qry"}, {"/tmp/a.rtf", true, "/tmp/a.rtf.qry"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(InfoFileName(QString::fromUtf8(c.path), c.query), QString::fromUtf8(c.expected)) << c.path;
}

TEST(InfoViewerFiles, RichTextRoundTripAndAppend)
{
    // Braces and the backslash are control characters in RTF and must be escaped, while the
    // accented letters and the euro sign lie outside ASCII.
    const QString text = QStringLiteral("Round 1\n\tTeam {A} \\ Team B: 3-2\nCafé ñ €");
    const QByteArray rtf = PlainTextToRtf(text);
    EXPECT_TRUE(rtf.startsWith("{\\rtf1"));
    EXPECT_EQ(RtfToPlainText(rtf), text);

    test::TempDir dir;
    const QString file = dir.filePath(QStringLiteral("info.rtf"));
    SaveInfoFile(file, QStringLiteral("first"), false);
    AppendInfoFile(file, QStringLiteral("second\nthird"));
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(RtfToPlainText(f.readAll()), "first\nsecond\nthird");

    // Appending needs an existing file: it throws for a missing one and must not leave a new file
    // behind.
    EXPECT_THROW(AppendInfoFile(dir.filePath(QStringLiteral("gone.rtf")), QStringLiteral("x")), EPYCException);
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("gone.rtf"))));

    SaveInfoFile(dir.filePath(QStringLiteral("f.qry")), QStringLiteral("p.Surname = 'A'"), true);
    EXPECT_EQ(LoadQueryFile(dir.filePath(QStringLiteral("f.qry"))), "p.Surname = 'A'");
}

class Viewer : public RunTest {};

TEST_F(Viewer, FilterCheckGivesTheDatabasesMessageAndWritesNothing)
{
    // The query ends in a bare "where", which the filter completes.
    const QString query = QStringLiteral("select p.Player_ID from Playraw p where");
    EXPECT_TRUE(CheckMemberFilter(module.MainFIBDatabase, query, QStringLiteral("p.Surname starting 'S'")).isEmpty());
    const QString bad = CheckMemberFilter(module.MainFIBDatabase, query, QStringLiteral("p.NoSuchColumn = 1"));
    EXPECT_TRUE(bad.contains(QStringLiteral("NOSUCHCOLUMN"), Qt::CaseInsensitive)) << bad.toStdString();
    // a statement that would write is never run
    const QString writing =
        CheckMemberFilter(module.MainFIBDatabase, QStringLiteral("delete from Playraw p where"), QStringLiteral("1=1"));
    EXPECT_FALSE(writing.isEmpty());
    // Joined with 1=1 the delete would have emptied the table, so the full count shows it did not
    // take effect.
    EXPECT_EQ(row(QStringLiteral("select count(*) from Playraw")).value(0).toInt(), 5);

    TShowInfo editor;
    editor.SetUpFilterEditor(query, QStringLiteral("p.NoSuchColumn = 1"));
    EXPECT_EQ(editor.windowTitle(), "Editing Member Filter");
    editor.CheckButtonClick();
    EXPECT_TRUE(dialogs.asked().last().text.startsWith("There appears to be an error in your query, the error message is"));
    // A dialog's result starts as Rejected, so this shows that OK did not accept the faulty
    // filter.
    editor.btnOKClick();
    EXPECT_EQ(editor.result(), QDialog::Rejected);
    editor.SetText(QStringLiteral("p.Player_ID > 2"));
    editor.CheckButtonClick();
    EXPECT_EQ(dialogs.asked().last().text, "Your query appears to be correctly constructed");
    editor.btnOKClick();
    EXPECT_EQ(editor.result(), QDialog::Accepted);
}

TEST_F(Viewer, EmailButtonAndAppendBeforeAndAfterASave)
{
    LastInfoFile().clear();
    // The value -1 shows the button as 5 does, so the rule is "not zero" rather than "positive".
    for (int entity : {0, -1, 5}) {
        TShowInfo viewer;
        viewer.EntityID = entity;
        // A child widget reports itself visible only once its window is shown.
        viewer.show();
        EXPECT_EQ(viewer.EmailButton->isVisible(), entity != 0) << entity;
        EXPECT_FALSE(viewer.AppendButton->isEnabled());
        viewer.close();
    }
    TShowInfo viewer;
    viewer.SetText(QStringLiteral("Game record"));
    dialogs.answerText(files.filePath(QStringLiteral("record")));
    viewer.SaveButtonClick();
    EXPECT_EQ(LastInfoFile(), files.filePath(QStringLiteral("record.rtf")));
    EXPECT_TRUE(viewer.AppendButton->isEnabled());
    EXPECT_EQ(dialogs.asked().last().text, "Information has been appended to " + LastInfoFile());

    // A new viewer takes up the remembered file by itself, before it has any text.
    TShowInfo next;
    EXPECT_TRUE(next.AppendButton->isEnabled());
    EXPECT_TRUE(next.AppendButton->toolTip().endsWith(LastInfoFile()));
    next.SetText(QStringLiteral("More"));
    next.AppendButtonClick();
    QFile f(LastInfoFile());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(RtfToPlainText(f.readAll()), "Game record\nMore");
    // Appending changes the file only; the viewer keeps its own text and does not load the earlier
    // part.
    EXPECT_EQ(next.Text(), "More");
    LastInfoFile().clear();
}

TEST_F(Viewer, ShowInfoWindowShowsTheLinesUnderTheCaption)
{
    ModalDriver driver;
    QString shown, caption;
    // The handler has to be queued first, because ShowInfoWindow does not return until the window
    // is closed; the texts are copied out while the window still exists.
    driver.then<TShowInfo>([&](TShowInfo &v) {
        shown = v.Text();
        caption = v.windowTitle();
        clickLater(v.CloseButton);
    });
    ShowInfoWindow(QStringLiteral("Report description"), {QStringLiteral("line 1"), QStringLiteral("line 2")}, 0, {}, 0);
    EXPECT_TRUE(driver.done());
    EXPECT_EQ(shown, "line 1\nline 2");
    EXPECT_EQ(caption, "Report description");
}
