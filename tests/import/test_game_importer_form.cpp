// "Match Import Administration" offscreen: the list, the buttons, and a
// written file imported back through the window.
#include "GameDefinitionFixture.h"

#include "import/GameDefinitionWriter.h"
#include "import/TavrixGameFile.h"
#include "import/forms/GameImporterForm.h"
#include "results/forms/CricketResultsForm.h"
#include "results/forms/GeneralResultsForm.h"

#include "OnModal.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>

using namespace pennant;
using namespace pennant::gameimport;
using namespace pennant::testing;

namespace {

// Runs against what GameDefinitionTest supplies: the connection, the statistics, the scripted
// answers, the temporary folder and the ids of teams, matches and competitions. The tests call the
// window's own handlers and read the outcome from its grid, so a dialog must have its answer
// scripted before the call that opens it.
class GameImporterFormTest : public GameDefinitionTest
{
protected:
    QString cell(TGameImporterForm &form, int row, int column)
    {
        // QTableWidget gives null for a cell that was never filled, and for a row out of range.
        // Both read as an empty text here, so a test for emptiness cannot tell them apart.
        const QTableWidgetItem *item = form.fileGrid()->item(row, column);
        return item ? item->text() : QString();
    }
};

TEST_F(GameImporterFormTest, FilesAreListedOnceWithTheirMatchOrWhyNot)
{
    // The smallest file the window accepts: one game row under its headings, and two statistics
    // sections holding a heading but no rows. Such a file still counts as importable.
    const QString good = writeFile(
        "good.txt", definition({{"Game_Definition", {"GameID\tTeam1\tTeam2\tCompID",
                                                     QStringLiteral("%1\t%2\t%3\t%4").arg(FootballMatch).arg(Lions).arg(Tigers).arg(Football)}},
                                {"Team_Statistics", {"TeamID"}},
                                {"Player_Statistics", {"TeamID"}}}));
    const QString bad = writeFile("bad.txt", "nothing to see\r\n");
    TGameImporterForm form(conn(), stats);
    form.show();
    EXPECT_FALSE(form.importButton()->isEnabled());
    // The same path twice in one answer, separated by a line break as for several chosen files;
    // the list must hold it once.
    script.answerText(bad + "\n" + bad);
    form.btnAddClick();
    ASSERT_EQ(script.asked().last().kind, ui::Question::Kind::OpenFileNames);
    EXPECT_EQ(script.asked().last().current, 1);  // "All files" first
    EXPECT_EQ(form.files(), QStringList({bad}));
    EXPECT_EQ(cell(form, 0, TGameImporterForm::MatchColumn), "Invalid import file - Missing Game_Definition section");
    EXPECT_FALSE(form.importButton()->isEnabled());  // nothing importable
    // The bad file is already in row 0, so this adds just the good one, as row 1. The rows checked
    // and removed further down rely on that order.
    form.AddFiles({good, bad});
    EXPECT_EQ(form.files(), QStringList({bad, good}));
    EXPECT_EQ(form.importableCount(), 1);
    EXPECT_TRUE(form.importButton()->isEnabled());
    EXPECT_EQ(cell(form, 1, TGameImporterForm::MatchColumn),
              "6101 Lions vs Tigers (Premier League) played on 04/05/2024");
    EXPECT_EQ(cell(form, 1, TGameImporterForm::MatchIdColumn), "6101");
    EXPECT_EQ(form.countLabel()->text(), "2 import files");

    // A federation result file is listed with the match of its teams' codes and date.
    exec("update TEAMS set ALTERNATE_ID='L1' where TEAM_ID=?", {Lions});
    // With both codes set, "L1" and "T2" in the file lead to the two teams, and 2024/05/04 is the
    // same day as the 04/05/2024 shown for match 6101. The file itself carries no match id.
    exec("update TEAMS set ALTERNATE_ID='T2' where TEAM_ID=?", {Tigers});
    const QList<QByteArray> lines = {"[TavrixGameContext]", "2024/05/04", "L1;Lions", "T2;Tigers", "",
                                     "[TavrixGameResults]", "70;50", "", "[TavrixStatisticTeamA]", "", "",
                                     "[TavrixStatisticTeamB]", "", ""};
    // The checksum is worked out from the same list of lines that is joined into the text, and
    // follows it as the end of the file. A line changed between the two steps would make them
    // disagree.
    const QString federation = writeFile(
        "federation.Tavrix", import::JoinGameFileLines(lines) + import::GameFileChecksum(lines).toLatin1());
    form.AddFiles({federation});
    EXPECT_EQ(cell(form, 2, TGameImporterForm::MatchColumn),
              "6101 Lions vs Tigers (Premier League) played on 04/05/2024");
    EXPECT_EQ(form.importableCount(), 2);
    // Row 2 is the federation file. Removing it leaves the bad file in row 0 and the good one in
    // row 1.
    form.fileGrid()->selectRow(2);
    script.answer(ui::Button::Yes, "remove the 1 selected import file(s)");
    form.btnDeleteClick();

    // Delete with nothing selected: said, nothing removed.
    form.fileGrid()->clearSelection();
    // No answer is scripted for this call, because the window has a message to show here and no
    // removal to confirm.
    form.btnDeleteClick();
    EXPECT_EQ(script.asked().last().text, "There are no selected import files to remove.");
    EXPECT_EQ(form.files().size(), 2);
    // A file without a match can still be removed, but there is nothing to load for it, so the two
    // buttons differ on this row.
    form.fileGrid()->selectRow(0);
    EXPECT_TRUE(form.deleteButton()->isEnabled());
    EXPECT_FALSE(form.loadButton()->isEnabled());  // its match id is 0
    script.answer(ui::Button::Yes, "remove the 1 selected import file(s)");
    form.btnDeleteClick();
    EXPECT_EQ(form.files(), QStringList({good}));
    // Each scripted answer was used up, so both removals did ask for confirmation.
    EXPECT_EQ(script.pending(), 0);
}

// A round trip: fill a match, export it, wipe it, import the exported file through the window, and
// compare the database with what it held at the start.
TEST_F(GameImporterFormTest, AWrittenFileImportsBackThroughTheWindow)
{
    exec("update MATCHES set TEAM_1_SCORE=82, TEAM_2_SCORE=64, PLAYED='T', ATTENDANCE=900 where MATCH_ID=?",
         {FootballMatch});
    exec("insert into TEAMSTAT (MATCHID, TEAMID, PERIODNO, STAT7, STAT8) values (?, ?, 0, 12, 10)",
         {FootballMatch, Lions});
    exec("insert into GAMEPLAYERS (MATCHID, TEAMID, PLAYERID, STARTED, PLAYNO, STAT7) values (?, ?, ?, 'T', '7', 4)",
         {FootballMatch, Lions, player(Lions, 1)});
    // Reads the match, its team statistics and its players into one list of texts. The same reader
    // runs before the export and after the import, so a difference in any of these columns shows
    // up as unequal lists.
    const auto result = [this] {
        return rows("select TEAM_1_SCORE, TEAM_2_SCORE, ATTENDANCE, PLAYED from MATCHES where MATCH_ID=?",
                    {FootballMatch}) +
               rows("select TEAMID, STAT7, STAT8 from TEAMSTAT where MATCHID=?", {FootballMatch}) +
               rows("select PLAYERID, PLAYNO, STAT7 from GAMEPLAYERS where MATCHID=?", {FootballMatch});
    };
    const QStringList before = result();
    QString file;
    // The export fills in the path of the file it wrote, which the window needs below; without it
    // the rest of the test has no meaning, hence the assert.
    ASSERT_TRUE(ExportMatchImportFile(conn(), FootballMatch, file, folder.filePath("in"), folder.path()));
    // The statistics, the player and the score are wiped after the export, so that equal results
    // at the end can come from the file alone and not from rows left behind.
    exec("delete from TEAMSTAT where MATCHID=?", {FootballMatch});
    exec("delete from GAMEPLAYERS where MATCHID=?", {FootballMatch});
    exec("update MATCHES set TEAM_1_SCORE=null, TEAM_2_SCORE=null, ATTENDANCE=null, PLAYED='F' where MATCH_ID=?",
         {FootballMatch});

    TGameImporterForm form(conn(), stats);
    form.show();
    form.AddFiles({file});
    EXPECT_TRUE(cell(form, 0, TGameImporterForm::HistoryColumn).isEmpty());
    // The answers are scripted in the order of the run: first the go-ahead, then No to the
    // question that reports the end.
    script.answer(ui::Button::Yes, "Proceed with import of the 1 import file(s)?");
    script.answer(ui::Button::No, "Import finished");
    form.btnImportClick();
    EXPECT_EQ(script.pending(), 0);
    EXPECT_EQ(result(), before);
    EXPECT_TRUE(cell(form, 0, TGameImporterForm::HistoryColumn).startsWith("Imported at "));
    // The player's season statistics count the imported game.
    EXPECT_EQ(rows("select GAMESPLAYED from SEASONSTATS where PLAYERID=? and TEAMID=? and COMPID=?",
                   {player(Lions, 1), Lions, Football}),
              QStringList{"1"});
    EXPECT_TRUE(QFileInfo(form.lastLogFile()).isFile());
    EXPECT_TRUE(form.lastLogFile().startsWith(folder.path()));
}

// Load opens the result entry window of the focused file's match, over the
// import window: the scorecard for a cricket match, the full match entry
// otherwise.
TEST_F(GameImporterFormTest, LoadOpensTheEntryWindowOfTheFilesMatch)
{
    // The window is named with its namespaces because it is compared with the class name from Qt's
    // meta object, which includes them.
    struct Case
    {
        const char *file;
        int match, comp, team1, team2;
        const char *window;
    } cases[] = {
        {"football.txt", FootballMatch, Football, Lions, Tigers, "pennant::results::TGeneralResultsForm"},
        {"cricket.txt", CricketMatch, CricketComp, Openers, Spinners, "pennant::results::TCricketResultsForm"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.file);
        const QString file = writeFile(
            c.file, definition({{"Game_Definition", {"GameID\tTeam1\tTeam2\tCompID",
                                                     QStringLiteral("%1\t%2\t%3\t%4")
                                                         .arg(c.match)
                                                         .arg(c.team1)
                                                         .arg(c.team2)
                                                         .arg(c.comp)}},
                                {"Team_Statistics", {"TeamID"}},
                                {"Player_Statistics", {"TeamID"}}}));
        // A new window for each case, so the file just written is in row 0 and nothing is left
        // from the case before.
        TGameImporterForm form(conn(), stats);
        form.show();
        form.AddFiles({file});
        form.fileGrid()->selectRow(0);
        ASSERT_TRUE(form.loadButton()->isEnabled());

        QString opened;
        int matchId = 0;
        bool topLevel = false;
        QWidget *parent = nullptr;
        // Must be set up before the click, which does not return until the entry window closes.
        // The callback copies out what the checks need while that window is still open.
        test::OnModal<QDialog> close([&](QDialog &d) {
            opened = QString::fromLatin1(d.metaObject()->className());
            if (auto *general = qobject_cast<results::TGeneralResultsForm *>(&d))
                matchId = general->MatchID;
            if (auto *cricket = qobject_cast<results::TCricketResultsForm *>(&d))
                matchId = cricket->MatchID;
            // Read before the reject below, which hides the window and would make the visibility
            // test fail.
            topLevel = QApplication::topLevelWidgets().contains(&d) && d.isVisible();
            parent = d.parentWidget();
            d.reject();
        });
        // Closing an unplayed match's entry window asks whether to undo it: No.
        if (QLatin1String(c.window) == QLatin1String("pennant::results::TGeneralResultsForm"))
            script.answer(ui::Button::No, "would you like to undo this match now");
        form.loadButton()->click();
        EXPECT_EQ(close.count, 1);
        EXPECT_EQ(opened, c.window);
        EXPECT_EQ(matchId, c.match);
        EXPECT_TRUE(topLevel);
        EXPECT_EQ(parent, &form);
    }
    // Checked once for both cases. An answer is scripted for the football window alone, so the
    // cricket window has to close without a question.
    EXPECT_EQ(script.pending(), 0);
}

} // namespace
