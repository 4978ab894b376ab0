// The exporters' window, offscreen, with its questions answered by a script.

#include "ExporterWindow.h"
#include "GameFileIO.h"
#include "SampleGames.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>

#include <deque>

using namespace pennant::exporters;
using namespace pennant::exporters::test;

namespace {

// Stands in for the message boxes and file dialogs, so no test waits for a user. Every call is
// written to one list as a prefix plus its text, which lets a test check the kind, wording and
// order of all prompts with one comparison. The answers are plain members that a test may set
// after the window is built.
class ScriptedPrompts : public ExporterPrompts {
public:
    std::vector<QString> asked; // every message and question, in order
    // Used up from the front, one for each question, so {false, true} means Cancel to the first
    // and OK to the second.
    std::deque<bool> confirmAnswers;
    // Unlike the confirm answers, the two file names are not used up: each call returns the name
    // set last.
    QString saveAnswer;
    QString openAnswer;

    void Message(QWidget *, const QString &text) override { asked.push_back("message: " + text); }
    void Error(QWidget *, const QString &text, const QString &detail) override
    {
        // The separator lets a test match the fixed text with startsWith and leave the detail
        // after it open.
        asked.push_back("error: " + text + " | " + detail);
    }
    bool Confirm(QWidget *, const QString &text) override
    {
        asked.push_back("confirm: " + text);
        // With no answer left the reply is Cancel, so a question that a test did not plan for
        // cannot lead to a file being replaced. The question still stands in the list.
        if (confirmAnswers.empty())
            return false;
        const bool answer = confirmAnswers.front();
        confirmAnswers.pop_front();
        return answer;
    }
    QString SaveFileName(QWidget *, const QString &filter, const QString &) override
    {
        asked.push_back("save: " + filter);
        return saveAnswer;
    }
    QString OpenFileName(QWidget *, const QString &filter) override
    {
        asked.push_back("open: " + filter);
        return openAnswer;
    }
    void About(QWidget *, ExporterProgram) override { asked.push_back("about"); }
};

// Googletest builds a new fixture for each test, so the folder, settings, script and game file are
// never shared between tests.
class WindowTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        // An INI file in the temporary folder keeps the user's own settings out of the tests, and
        // the recent file list starts empty.
        m_settings = std::make_unique<QSettings>(m_dir.path() + "/settings.ini", QSettings::IniFormat);
        m_game = m_dir.path() + "/game.bbg";
        WriteFileBytes(m_game.toStdString(), BuildGameFile(QuartersGame()));
    }
    // The arguments go through the real command line parser. Tests that need a game still call
    // OnOpenDocument themselves.
    std::unique_ptr<CMainFrame> Frame(ExporterProgram program, const std::vector<std::string> &arguments)
    {
        return std::make_unique<CMainFrame>(program, ParseCommandLine(arguments), m_prompts, *m_settings);
    }
    // Declared before the settings on purpose: members are destroyed in reverse order, so
    // QSettings can still write its pending changes before the folder is removed.
    QTemporaryDir m_dir;
    std::unique_ptr<QSettings> m_settings;
    ScriptedPrompts m_prompts;
    QString m_game;
};

} // namespace

TEST_F(WindowTest, StartsWithTheDefaultPathAndAnEmptyDocument)
{
    auto frame = Frame(ExporterProgram::Courtdump, {});
    EXPECT_EQ(frame->View()->PathEdit()->text(), "game.exp");
    EXPECT_EQ(frame->windowTitle(), "Didor - Courtwise Export (courtdump)");
    EXPECT_TRUE(frame->Document().m_team1.players.empty());
    // The whole list is compared, so an extra, missing or reordered menu fails the test.
    QStringList menus;
    for (QAction *action : frame->menuBar()->actions())
        menus << action->text();
    EXPECT_EQ(menus, (QStringList{"&File", "&Help"}));
}

TEST_F(WindowTest, TheCaptionNamesTheProgram)
{
    auto dump = Frame(ExporterProgram::Courtdump, {});
    auto hist = Frame(ExporterProgram::Courthist, {});
    EXPECT_EQ(dump->windowTitle(), "Didor - Courtwise Export (courtdump)");
    EXPECT_EQ(hist->windowTitle(), "Didor - Courtwise Export (courthist)");
}

TEST_F(WindowTest, ExportWithoutAGameFileSaysSoAndWritesNothing)
{
    struct Case {
        const char *what;
        ExporterProgram program;
        bool newDocumentAfterOpening;
    };
    for (const Case &c : {Case{"courtdump started by hand", ExporterProgram::Courtdump, false},
                          Case{"courthist started by hand", ExporterProgram::Courthist, false},
                          Case{"a new empty document after a game", ExporterProgram::Courtdump, true}}) {
        // The three cases share one script, and the comparison at the end of the loop expects only
        // the messages of its own case.
        m_prompts.asked.clear();
        const QString target = m_dir.path() + "/nothing.exp";
        auto frame = Frame(c.program, {});
        if (c.newDocumentAfterOpening) {
            ASSERT_TRUE(frame->OnOpenDocument(m_game));
            // A new document must also forget the game file opened before it; otherwise the export
            // would go ahead with an emptied document.
            frame->OnNewDocument();
        }
        frame->View()->PathEdit()->setText(target);
        frame->View()->ExportButton()->click();
        EXPECT_FALSE(QFileInfo::exists(target)) << c.what;
        // Comparing the full list also shows that no second message or replace question came up.
        EXPECT_EQ(m_prompts.asked, (std::vector<QString>{QString("message: ") + NoGameFileMessage})) << c.what;
    }
}

TEST_F(WindowTest, ExportButtonWritesTheBoxScoreAndAsksBeforeReplacing)
{
    const QString target = m_dir.path() + "/Out/Box.EXP";
    // The export does not get its folder made for it here: a path in a missing folder is expected
    // to fail, as FailuresAreShownAndChangeNothing checks.
    QDir().mkpath(m_dir.path() + "/Out");
    // The switch and its path form a single argument, "/F" directly followed by the name. The path
    // box must show it with its upper and lower case kept.
    auto frame = Frame(ExporterProgram::Courtdump, {m_game.toStdString(), "/F" + target.toStdString()});
    ASSERT_TRUE(frame->OnOpenDocument(m_game));
    EXPECT_EQ(frame->windowTitle(), "game.bbg - Courtwise Export (courtdump)");
    EXPECT_EQ(frame->View()->PathEdit()->text(), target);

    frame->View()->ExportButton()->click();
    const std::string golden = ReadFileBytes(GoldenPath("courtdump_boxscore.exp"));
    EXPECT_EQ(ReadFileBytes(target.toStdString()), golden);
    EXPECT_TRUE(m_prompts.asked.empty());

    // Again: the file exists now. Cancel keeps it; OK replaces it.
    WriteFileBytes(target.toStdString(), {'o', 'l', 'd'});
    // The first click below takes false and leaves "old" in place; the second takes true and
    // writes the box score again.
    m_prompts.confirmAnswers = {false, true};
    frame->View()->ExportButton()->click();
    EXPECT_EQ(ReadFileBytes(target.toStdString()), "old");
    frame->View()->ExportButton()->click();
    EXPECT_EQ(ReadFileBytes(target.toStdString()), golden);
    const QString question =
        "confirm: The file " + target + " already exists.\nPress Ok to replace the file or Cancel to stop.";
    // Two entries, one for each later click: the first export, with no file there yet, asked
    // nothing.
    EXPECT_EQ(m_prompts.asked, (std::vector<QString>{question, question}));
}

TEST_F(WindowTest, OverwriteSwitchReplacesWithoutAQuestion)
{
    const QString target = m_dir.path() + "/box.exp";
    // The file must exist beforehand, or the missing question would prove nothing. If one were
    // asked, the empty script would cancel and "old" would remain.
    WriteFileBytes(target.toStdString(), {'o', 'l', 'd'});
    auto frame = Frame(ExporterProgram::Courtdump, {"/o"});
    ASSERT_TRUE(frame->OnOpenDocument(m_game));
    frame->View()->PathEdit()->setText(target);
    frame->View()->ExportButton()->click();
    EXPECT_EQ(ReadFileBytes(target.toStdString()), ReadFileBytes(GoldenPath("courtdump_boxscore.exp")));
    EXPECT_TRUE(m_prompts.asked.empty());
}

TEST_F(WindowTest, CourthistExportButtonWritesTheReducedBoxScore)
{
    const QString old = m_dir.path() + "/old.bbg";
    WriteFileBytes(old.toStdString(), BuildGameFile(OlderHalvesGame()));
    const QString target = m_dir.path() + "/reduced.exp";
    auto frame = Frame(ExporterProgram::Courthist, {});
    ASSERT_TRUE(frame->OnOpenDocument(old));
    frame->View()->PathEdit()->setText(target);
    frame->View()->ExportButton()->click();
    EXPECT_EQ(ReadFileBytes(target.toStdString()), ReadFileBytes(GoldenPath("courthist_boxscore.exp")));
}

TEST_F(WindowTest, FailuresAreShownAndChangeNothing)
{
    auto frame = Frame(ExporterProgram::Courtdump, {});
    ASSERT_TRUE(frame->OnOpenDocument(m_game));

    // An export path that cannot be opened.
    frame->View()->PathEdit()->setText(m_dir.path() + "/missing/x.exp");
    frame->View()->ExportButton()->click();
    // Must be an ASSERT, since the next line reads the first entry, which an empty list does not
    // have.
    ASSERT_EQ(m_prompts.asked.size(), 1u);
    EXPECT_TRUE(m_prompts.asked[0].startsWith("error: Export not performed. Unable to open the file. | "))
        << m_prompts.asked[0].toStdString();

    // A damaged game file: the message, and the open document stays.
    const QString damaged = m_dir.path() + "/damaged.bbg";
    // Four bytes only; the message has to name offset 3, the last of them when counting from 0.
    WriteFileBytes(damaged.toStdString(), {5, 0, 0, 1});
    m_prompts.asked.clear();
    EXPECT_FALSE(frame->OnOpenDocument(damaged));
    ASSERT_EQ(m_prompts.asked.size(), 1u);
    EXPECT_TRUE(m_prompts.asked[0].contains("Damaged game file at byte offset 3")) << m_prompts.asked[0].toStdString();
    // The team and the caption both still belong to the first game, so a failed load must not
    // leave a half-replaced document behind.
    EXPECT_EQ(frame->Document().m_team1.name, "Harbour Hawks");
    EXPECT_EQ(frame->windowTitle(), "game.bbg - Courtwise Export (courtdump)");
}

TEST_F(WindowTest, BrowseOpenRecentFilesAboutAndSave)
{
    auto frame = Frame(ExporterProgram::Courtdump, {});
    m_prompts.saveAnswer = m_dir.path() + "/chosen.exp";
    frame->View()->BrowseButton()->click();
    EXPECT_EQ(frame->View()->PathEdit()->text(), m_prompts.saveAnswer);
    EXPECT_EQ(m_prompts.asked.back(), "save: Export Files (*.exp);;All Files (*)");

    m_prompts.openAnswer = m_game;
    frame->OnFileOpen();
    EXPECT_EQ(m_prompts.asked.back(), "open: Game Files (*.bbg)");
    EXPECT_EQ(frame->Document().m_team2.name, "Valley Vipers");
    EXPECT_EQ(frame->RecentFiles(), QStringList{m_game});
    // Read through the same settings object while the window is still open, so the list has to be
    // stored when a file is opened, not when the window closes.
    EXPECT_EQ(m_settings->value("Recent File List/File1").toString(), m_game);

    frame->OnAppAbout();
    EXPECT_EQ(m_prompts.asked.back(), "about");

    // Saving writes the game file in the current layout: here the same bytes.
    const auto before = ReadFileBytes(m_game.toStdString());
    frame->Document().m_team1.name = "Renamed";
    ASSERT_TRUE(frame->OnSaveDocument());
    // A separate document, so that the checks see what reached the file and not what the window
    // holds in memory.
    CCourthistDoc reread;
    LoadGameFile(m_game.toStdString(), reread, {});
    EXPECT_EQ(reread.m_team1.name, "Renamed");
    EXPECT_EQ(reread.m_events.size(), frame->Document().m_events.size());
    EXPECT_NE(ReadFileBytes(m_game.toStdString()), before);
}

TEST(AboutBox, ShowsTheProgramsVersion)
{
    CAboutDlg dump(ExporterProgram::Courtdump);
    CAboutDlg hist(ExporterProgram::Courthist);
    EXPECT_EQ(dump.windowTitle(), "About Courtwise Export");
    // Collects the label texts in the order findChildren returns them, so the full comparison
    // below also fixes their order. Labels without text, such as one with only a picture, are left
    // out.
    auto texts = [](const QDialog &d) {
        QStringList list;
        for (const QLabel *label : d.findChildren<QLabel *>())
            if (!label->text().isEmpty())
                list << label->text();
        return list;
    };
    EXPECT_EQ(texts(dump), (QStringList{"Courtwise for Basketball", "Stats Export Module", "Version 4.3.0"}));
    EXPECT_TRUE(texts(hist).contains("Version 4.0.8"));
}
