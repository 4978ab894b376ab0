// The ladder view and the ladder adjustment windows offscreen, over a real
// rebuild of four teams and two rounds.
#include "LadderFixture.h"

#include "core/GlobalState.h"
#include "core/Terminology.h"
#include "core/UserRights.h"
#include "fixtures/GameTexts.h"
#include "fixtures/RegistrationMoves.h"
#include "ladders/LadderPrint.h"
#include "ladders/LadderSQL.h"
#include "ladders/forms/EditLaddAdjForm2.h"
#include "reports/KBYCrpe.h"
#include "ladders/forms/LaddAdjForm.h"
#include "ladders/forms/LadderNotesForm.h"
#include "ladders/forms/ViewNewLadders.h"
#include "platform/ui/FieldBindings.h"

#include <platform/dialogs/ScriptedDialogs.h>

#include <QAbstractItemModel>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>
#include <QSpinBox>
#include <QFile>
#include <QFileInfo>
#include <QTableView>
#include <QTemporaryDir>
#include "BuildPaths.h"
#include "LevelLetters.h"

namespace pennant::testing {
namespace {

class LadderFormsTest : public LadderTest
{
protected:
    void SetUp() override
    {
        // A level string with T in each place grants every right. The tests load it again to undo
        // a denial.
        UserRights().LoadFromLevelStr(QString(LevelStrLength, QLatin1Char('T')));
        // Set before the forms are opened, because the adjustment window picks its captions and
        // fields by this sport.
        Globals().DefaultSport = 1;
        addComp(1, 1, 1, "NUM_ROUNDS=2, LADDER_NAME='Seniors', NAME='Seniors A'");
        for (int t = 1; t <= 4; ++t)
            addTeam(1, t, -1, QStringLiteral("Club %1").arg(t));
        addMatch(1, 1, 1, 2, 10, 5);
        addMatch(1, 1, 3, 4, 8, 6);
        addMatch(1, 2, 1, 3, 12, 4);
        addMatch(1, 2, 2, 4, 9, 7);
        // Both rounds are stored for group -1, so the forms have a ladder to open at round 2 and
        // an earlier one to step back to.
        stats.RebuildLadderRounds(1, 2, -1);
    }
    void TearDown() override
    {
        // The rights and the default sport are global, so they would carry over into the next test
        // if they were not reset here.
        UserRights().Clear();
        Globals().DefaultSport = 0;
    }

    // Takes a kind of write such as wkEdit or an area such as raLadders. It loads a whole new
    // level, so a right denied earlier comes back unless it is the one named now.
    void denyRight(auto right) { UserRights().LoadFromLevelStr(test::LevelWithout(right)); }

    // Lists the team ids in the order of the form's own dataset, so the tests judge what the
    // window holds rather than what the table stores.
    static QList<int> teams(TViewNewLadders &form)
    {
        QList<int> t;
        const int col = form.FIBLadders.fieldIndex("TEAMID");
        for (int r = 0; r < form.FIBLadders.recordCount(); ++r)
            t << form.FIBLadders.value(r, col).toInt();
        return t;
    }

    // Goes through the model's columns and skips the hidden ones, because the view hides columns
    // that do not apply instead of removing them.
    static QStringList shownCaptions(QTableView *grid)
    {
        QStringList out;
        for (int c = 0; c < grid->model()->columnCount(); ++c)
            if (!grid->isColumnHidden(c))
                out << grid->model()->headerData(c, Qt::Horizontal).toString();
        return out;
    }

    // Messages and questions both pass through the scripted dialogs; this is the text of the
    // latest, or an empty string when nothing has been shown.
    QString lastMessage() const { return dialogs.asked().isEmpty() ? QString() : dialogs.asked().last().text; }

    // Has to stand before useDialogs, which is built from it: members are constructed in this
    // order and destroyed in reverse, so the script outlives its use.
    ui::ScriptedDialogs dialogs;
    ui::ScopedDialogs useDialogs{dialogs};
};

TEST_F(LadderFormsTest, TheViewShowsTheTemplatesColumnsAtTheLastRound)
{
    TViewNewLadders form(conn(), stats);
    // The competition has to be set before OpenLadder, which takes no argument and reads it from
    // the form.
    form.CompID = 1;
    ASSERT_TRUE(form.OpenLadder());
    EXPECT_EQ(form.windowTitle(), "View Ladders");
    EXPECT_EQ(form.Round(), 2);
    EXPECT_EQ(form.headerText().trimmed(), "Seniors  Round 2");
    // Choosing a pool makes no sense here, so both controls are hidden. isVisibleTo asks about the
    // control itself; isVisible would be false simply because the window is never shown.
    EXPECT_FALSE(form.viewButton()->isVisibleTo(&form));
    EXPECT_FALSE(form.groupBox()->isVisibleTo(&form));
    // Posn, the team, then one column per template column with the template's captions.
    QStringList expected{"Posn", "Team"};
    {
        db::Transaction tr(conn(), db::TransactionOptions::readOnlyCommitted());
        // A column's caption is the ladder template's own text if it has one, otherwise the
        // general name of the field. Reading it here keeps the test in step with the template
        // data.
        db::Query q(tr, "select coalesce(s.DISPLAY_EN, f.DISPLAY_NAME_EN) from LADDERSTRUCT s join LADDERFIELDS f "
                        "on f.FIELD_ID=s.FIELD_ID where s.LADDER_ID=1 order by s.FIELD_ORDER");
        for (q.open(); !q.eof(); q.next())
            expected << q.asString(0);
    }
    EXPECT_EQ(shownCaptions(form.grid()), expected);
    EXPECT_EQ(form.FIBLadders.recordCount(), 4);
    // A round above the last shows the last.
    form.SetRound(9);
    EXPECT_EQ(form.Round(), 2);
    form.SetRound(1);
    EXPECT_EQ(form.headerText().trimmed(), "Seniors  Round 1");
    // The rows must follow the header: this looks into the dataset to see that round 1 was really
    // loaded.
    EXPECT_EQ(form.FIBLadders.value(0, form.FIBLadders.fieldIndex("ROUNDNO")).toInt(), 1);
}

TEST_F(LadderFormsTest, MovesKeepTheMovedTeamAndTheFirstRowUpChangesNothing)
{
    TViewNewLadders form(conn(), stats);
    form.CompID = 1;
    ASSERT_TRUE(form.OpenLadder());
    // The order before any move. The later expectations are written in terms of it.
    const QList<int> before = teams(form);
    form.setCurrentRow(0);
    form.MoveUpDown("Up");
    EXPECT_EQ(teams(form), before);
    form.setCurrentRow(1);
    form.MoveUpDown("Up");
    EXPECT_EQ(teams(form), (QList<int>{before[1], before[0], before[2], before[3]}));
    // The current record follows the moved team to its new row, so pressing Up again would go on
    // moving that team and not the one it passed.
    EXPECT_EQ(form.FIBLadders.value("TEAMID").toInt(), before[1]);
    // Without the edit right nothing moves.
    denyRight(wkEdit);
    form.setCurrentRow(1);
    form.MoveUpDown("Up");
    EXPECT_EQ(lastMessage(), "You do not have access rights to edit data");
    // Still the order from the earlier move: the refused one changed nothing.
    EXPECT_EQ(teams(form), (QList<int>{before[1], before[0], before[2], before[3]}));
}

TEST_F(LadderFormsTest, AHiddenRowLeavesUntilTheRoundIsRebuilt)
{
    TViewNewLadders form(conn(), stats);
    form.CompID = 1;
    ASSERT_TRUE(form.OpenLadder());
    // Hiding needs the edit right: refused before anything is asked.
    denyRight(wkEdit);
    form.setCurrentRow(2);
    form.HideClick();
    EXPECT_EQ(lastMessage(), "You do not have access rights to edit data");
    EXPECT_EQ(form.FIBLadders.recordCount(), 4);
    // A denial replaces the whole level, so the full one is loaded again before the accepted
    // attempt.
    UserRights().LoadFromLevelStr(QString(LevelStrLength, QLatin1Char('T')));
    // The answer is queued before the click and is matched by a part of the question's text.
    dialogs.answer(ui::Button::Yes, "hide this ladder record");
    // The row is chosen again, so the accepted attempt does not depend on where the refused one
    // left the grid.
    form.setCurrentRow(2);
    form.HideClick();
    EXPECT_EQ(form.FIBLadders.recordCount(), 3);
    // A rebuild needs the rebuild rights, then brings the row back.
    denyRight(wkDelete);
    form.RebuildClick();
    EXPECT_EQ(lastMessage(), "You do not have access rights to rebuild ladders");
    EXPECT_EQ(form.FIBLadders.recordCount(), 3);
    UserRights().LoadFromLevelStr(QString(LevelStrLength, QLatin1Char('T')));
    form.RebuildClick();
    EXPECT_EQ(lastMessage(), "Ladder rebuilt");
    EXPECT_EQ(form.FIBLadders.recordCount(), 4);
    // Rebuilding all rounds is tested against the add right and has its own refusal text, unlike
    // the single round above.
    denyRight(wkAdd);
    form.BuildAllClick();
    EXPECT_EQ(lastMessage(),
              "You do not have access rights to this area. Please contact your system administrator for more information.");
}

TEST_F(LadderFormsTest, APooledCompetitionShowsAllPoolsOrOne)
{
    addComp(3, 1, 1, "COMPSTYLE=3, NUMGROUPS=2, NUM_ROUNDS=2, LADDER_NAME='Pools'");
    // The pools differ in length, two rounds against one. The refusal further down depends on
    // that.
    exec("insert into COMPGROUPS (COMPID, GROUPNO, NUMROUNDS, GROUPNAME) values (3, 1, 2, 'Pool A')");
    exec("insert into COMPGROUPS (COMPID, GROUPNO, NUMROUNDS, GROUPNAME) values (3, 2, 1, 'Pool B')");
    addTeam(3, 11, 1);
    addTeam(3, 12, 1);
    addTeam(3, 13, 2);
    addTeam(3, 14, 2);
    // The last argument is the pool; the empty braces before it pass no further columns.
    addMatch(3, 1, 11, 12, 5, 3, {}, 1);
    addMatch(3, 2, 12, 11, 9, 3, {}, 1);
    addMatch(3, 1, 13, 14, 2, 6, {}, 2);
    // Each pool is rebuilt by itself, up to its own number of rounds.
    stats.RebuildLadderRounds(3, 2, 1);
    stats.RebuildLadderRounds(3, 1, 2);
    TViewNewLadders form(conn(), stats);
    form.CompID = 3;
    ASSERT_TRUE(form.OpenLadder());
    EXPECT_EQ(form.stage().kind, TLadderStageKind::Initial);
    EXPECT_TRUE(form.viewButton()->isVisibleTo(&form));
    EXPECT_TRUE(form.groupBox()->isVisibleTo(&form));
    EXPECT_EQ(form.groupBox()->itemText(0), "All Pools");
    // The form opens at the last round of the longer pool, although pool B ends at round 1.
    EXPECT_EQ(form.Round(), 2);
    // All pools: the pool columns are shown.
    EXPECT_TRUE(shownCaptions(form.grid()).contains("GPosn"));
    EXPECT_TRUE(shownCaptions(form.grid()).contains("Grp No"));
    // One pool: its rows only, by pool position, without the pool columns.
    form.ChooseGroup(1);
    // Each team won once. Team 12 scored 3 + 9 = 12 and let in 5 + 3 = 8, team 11 the reverse, so
    // team 12 stands first.
    EXPECT_EQ(teams(form), (QList<int>{12, 11}));
    EXPECT_FALSE(shownCaptions(form.grid()).contains("GPosn"));
    EXPECT_TRUE(form.headerText().endsWith("Pool A"));
    // A pool with fewer rounds than the shown round is not rebuilt.
    form.ChooseGroup(2);
    // Changing the pool leaves the round alone, so the form now shows round 2 of a pool that has
    // only one.
    EXPECT_EQ(form.Round(), 2);
    form.RebuildClick();
    EXPECT_EQ(lastMessage(), "This group does not have this many rounds, no ladder will be built.");
    form.SetRound(1);
    // Team 14 won 6 to 2, so it leads once the round is one that the pool has.
    EXPECT_EQ(teams(form), (QList<int>{14, 13}));
}

TEST_F(LadderFormsTest, ACompetitionWithoutPlayedRoundsHasNoLadder)
{
    // The competition gets neither teams nor matches, so no round counts as played.
    addComp(2, 1, 1, "NUM_ROUNDS=2");
    TViewNewLadders form(conn(), stats);
    form.CompID = 2;
    // A false result tells the caller that there is nothing to show; the reason has already been
    // given in a message.
    EXPECT_FALSE(form.OpenLadder());
    EXPECT_EQ(lastMessage(), "No rounds have been played yet. There is no ladder for this competition");
}

TEST_F(LadderFormsTest, ResultsToDateAndHeadToHeadGoToTheTextViewer)
{
    QList<fixtures::InfoText> shown;
    TViewNewLadders form(conn(), stats);
    // The hook takes the place of the text window and collects what would have been shown there.
    form.showInfoText = [&](const fixtures::InfoText &t) { shown << t; };
    form.CompID = 1;
    ASSERT_TRUE(form.OpenLadder());
    form.setCurrentRow(0);
    // Read before the click, as the text must be filed under the team of the current row.
    const int first = form.FIBLadders.value("TEAMID").toInt();
    form.ResultsToDateClick();
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown[0].caption, "Team Results to Date");
    EXPECT_EQ(shown[0].subject, "Results this Season");
    EXPECT_EQ(shown[0].entityId, first);
    EXPECT_EQ(shown[0].entityType, 2);
    EXPECT_TRUE(shown[0].lines.value(0).startsWith("Game Record for"));

    // Head to head is offered only with more than one row selected.
    form.grid()->selectRow(0);
    // The menu decides what to offer when it is about to open, so the signal is sent by hand in
    // place of opening it.
    emit form.popupMenu()->aboutToShow();
    EXPECT_FALSE(form.headToHeadAction()->isVisible());
    // Select adds to the selection, which leaves row 0 chosen, and Rows widens the one cell to its
    // whole row. Two rows are then selected.
    form.grid()->selectionModel()->select(form.grid()->model()->index(1, 3),
                                          QItemSelectionModel::Select | QItemSelectionModel::Rows);
    emit form.popupMenu()->aboutToShow();
    EXPECT_TRUE(form.headToHeadAction()->isVisible());
    form.HeadToHeadClick();
    ASSERT_EQ(shown.size(), 2);
    EXPECT_EQ(shown[1].caption, "Head to Head Matches");
    EXPECT_EQ(shown[1].subject, "Head to Head Matches");
    EXPECT_EQ(shown[1].lines.value(0), "Seniors A - Head to Head Analysis");
}

TEST_F(LadderFormsTest, AdjustAdoptsAnotherCompetitionsRowAtTheShownRound)
{
    addComp(2, 1, 1, "NUM_ROUNDS=1");
    addTeam(2, 1, -1, "Club 1");
    addTeam(2, 2, -1, "Club 2");
    // Team 1 has one win in this competition and two in competition 1, so WON tells later which
    // row was copied.
    addMatch(2, 1, 1, 2, 3, 1);
    stats.RebuildLadderRounds(2, 1, -1);
    QList<QList<int>> opened;
    TViewNewLadders form(conn(), stats);
    // The hook records the call instead of opening the window. The flag is stored as a number, so
    // false appears as 0.
    form.openLadderAdjustment = [&](int comp, int team, int round, int group, bool allow) {
        opened << QList<int>{comp, team, round, group, allow};
    };
    form.CompID = 1;
    ASSERT_TRUE(form.OpenLadder());
    QString offered;
    // Stands in for the chooser. The statement it is offered is kept, so the test can see that it
    // asks for the same team in other competitions.
    form.pickOtherLadderRow = [&](const QString &sql, const QString &) {
        offered = sql;
        // Round, name, played, won, drawn, lost, points, percentage, competition, group.
        return QVariantList{1, "Other", 1, 1, 0, 0, 4, 300.0, 2, -1};
    };
    ASSERT_TRUE(form.FIBLadders.locate("TEAMID", 1));
    // recNo counts from 1 and the grid's rows from 0, hence the difference of one.
    form.setCurrentRow(form.FIBLadders.recNo() - 1);
    dialogs.answer(ui::Button::Yes, "ladder records for another competition");
    form.AdjustClick();
    EXPECT_TRUE(offered.contains("l.TeamID=1 and l.CompID<>1"));
    ASSERT_EQ(opened.size(), 1);
    // Competition 1, team 1, round 2, group -1 and the flag off: the window opens on the
    // adjustment just adopted.
    EXPECT_EQ(opened[0], (QList<int>{1, 1, 2, -1, 0}));
    // The round is the one on show, not round 1 where the copied row came from. WON is 1, so the
    // totals do come from competition 2.
    EXPECT_EQ(scalar("select ROUNDNO from LADDADJ where TEAM_ID=1 and COMP_ID=1 and GROUPNO=-1").toInt(), 2);
    EXPECT_EQ(scalar("select WON from LADDADJ where TEAM_ID=1 and COMP_ID=1 and GROUPNO=-1").toInt(), 1);
    // Now that it has one, no question: straight to the adjustment.
    form.AdjustClick();
    EXPECT_EQ(opened.size(), 2);
    // The single scripted answer was used by the first click and none is left over.
    EXPECT_EQ(dialogs.pending(), 0);
}

TEST_F(LadderFormsTest, NotesAreStoredOnOk)
{
    TLadderNotesForm notes(conn());
    // The arguments are competition, round and group, the same three values by which the stored
    // note is looked up below.
    notes.OpenFormWith(1, 2, -1);
    // The heading is taken from LADDER_NAME, "Seniors", and not from NAME, which is "Seniors A".
    EXPECT_EQ(notes.FIBNotes.value("COMPNAME").toString(), "Seniors");
    notes.FIBNotes.setValue("NOTES", "Washed out at the oval");
    ASSERT_TRUE(notes.OkClick());
    EXPECT_EQ(scalar("select NOTES from LADDERNOTES where COMPID=1 and ROUNDNO=2 and GROUPNO=-1").toString(),
              "Washed out at the oval");
}

// A save the database refuses writes nothing, shows the error and keeps the
// window open with what was typed; OK again, once the refusal is gone, saves it.
TEST_F(LadderFormsTest, ARefusedNoteSaveWritesNothingAndStaysOpen)
{
    exec("create exception E_NO_NOTE 'no notes today'");
    // The trigger makes the database itself refuse the insert, so the test runs through the real
    // error path and not an imitation of it.
    exec("create trigger T_NO_NOTE for LADDERNOTES before insert as begin exception E_NO_NOTE; end");
    {
        TLadderNotesForm notes(conn());
        notes.OpenFormWith(1, 2, -1);
        notes.FIBNotes.setValue("NOTES", "Washed out at the oval");
        EXPECT_FALSE(notes.OkClick());
        // The window has not been accepted, so the user can still act on the text.
        EXPECT_NE(notes.result(), QDialog::Accepted);
        EXPECT_TRUE(lastMessage().startsWith("An error has occurred in updating ladder notes")) << lastMessage().toStdString();
        // The database's own words must reach the user along with the general text.
        EXPECT_TRUE(lastMessage().contains("no notes today")) << lastMessage().toStdString();
        EXPECT_EQ(scalar("select count(*) from LADDERNOTES").toInt(), 0);
        EXPECT_EQ(notes.FIBNotes.value("NOTES").toString(), "Washed out at the oval");
        // Removes the cause and leaves the form as it is. The second OK then works from the same
        // record, without the note being typed again.
        exec("alter trigger T_NO_NOTE inactive");
        EXPECT_TRUE(notes.OkClick());
    }
    EXPECT_EQ(scalar("select NOTES from LADDERNOTES where COMPID=1 and ROUNDNO=2 and GROUPNO=-1").toString(),
              "Washed out at the oval");
}

// A round's first note adds a row (the add right), a stored one is changed
// (the edit right); a refusal names the right, keeps the window open and
// writes nothing.
TEST_F(LadderFormsTest, NotesFollowTheLevelsAddAndEditRights)
{
    // Reads the note as it stands in the table, for the comparison before and after OK.
    const auto stored = [&] {
        return scalar("select NOTES from LADDERNOTES where COMPID=1 and ROUNDNO=2 and GROUPNO=-1").toString();
    };
    const struct {
        const char *level;
        unsigned denied;  // the kinds of write taken away
        bool addAllowed, editAllowed;
    } levels[] = {{"every right", wkNone, true, true}, {"no add", wkAdd, false, true}, {"no edit", wkEdit, true, false}};
    for (const auto &l : levels) {
        for (const bool existing : {false, true}) {
            SCOPED_TRACE(QStringLiteral("%1, %2").arg(QLatin1String(l.level), existing ? "stored note" : "first note").toStdString());
            // Loaded before the form is opened, so the whole pass runs under the level being
            // tested.
            UserRights().LoadFromLevelStr(test::LevelRefusing({}, l.denied));
            // Clears what an earlier pass saved. Otherwise a "first note" pass would find a row
            // and be judged by the edit right instead.
            exec("delete from LADDERNOTES where COMPID=1 and ROUNDNO=2");
            if (existing)
                exec("insert into LADDERNOTES (COMPID, ROUNDNO, GROUPNO, NOTES) values (1, 2, -1, 'Before')");
            const QString before = stored();
            TLadderNotesForm notes(conn());
            notes.OpenFormWith(1, 2, -1);
            notes.FIBNotes.setValue("NOTES", "Washed out at the oval");
            // The right that counts depends on whether a row exists. Without the add right a
            // stored note can still be changed, but a first note is refused.
            const bool allowed = existing ? l.editAllowed : l.addAllowed;
            EXPECT_EQ(notes.OkClick(), allowed);
            if (allowed) {
                EXPECT_EQ(stored(), "Washed out at the oval");
            } else {
                EXPECT_EQ(lastMessage(), existing ? "You do not have access rights to edit data"
                                                  : "You do not have access rights to add data");
                // For a first note this means that there is still no text, and for a stored one
                // that it still reads "Before".
                EXPECT_EQ(stored(), before);
            }
        }
    }
    UserRights().LoadFromLevelStr(QString(LevelStrLength, QLatin1Char('T')));
}

TEST_F(LadderFormsTest, TheShippedLadderLayoutsPrintTheTemplatesColumns)
{
    // The exported files go into a directory that is deleted with this object at the end of the
    // test.
    QTemporaryDir out;
    for (const bool withResults : {false, true}) {
        SCOPED_TRACE(withResults);
        TLadderReportInput input;
        {
            db::Transaction tr(conn(), db::TransactionOptions::readOnlyCommitted());
            QStringList lines, formats;
            // Fills the formulas and captions from ladder template 1. The statement lines and the
            // formats are required by the call but are not used here.
            BuildLadderReportSQL(tr, 1, lines, input.formulas, input.captions, formats);
        }
        TLadderReportView view;
        view.compId = 1;
        view.ladderName = "Seniors";
        view.round = 2;
        // Mode 0 prints all results and mode 2 none; they reach the report as ShowResults 1 and 3,
        // which is checked below.
        view.mode = withResults ? 0 : 2;
        input.view = view;
        TKBYCrpe crpe;
        const TLadderReportLayout layout =
            PrintLadderReport(crpe, input, false, QStringLiteral(PENNANT_REPORT_TEMPLATE_DIR));
        // The pointer is followed in the next lines, so a report that failed to load must end the
        // test here.
        ASSERT_TRUE(crpe.Report());
        EXPECT_EQ(QFileInfo(crpe.ReportName()).fileName(), layout.fileName);
        EXPECT_EQ(crpe.Report()->title(), "Ladder for Seniors");
        EXPECT_EQ(crpe.Report()->parameter("ShowResults")->value.toInt(), withResults ? 1 : 3);
        // Field1 holds the template's first formula, which ties the order of the cells to the
        // order of the template's columns.
        EXPECT_EQ(crpe.Formulas.FindByName("Field1")->FormulaText(), input.formulas.at(0));
        EXPECT_EQ(crpe.Formulas.FindByName("Field1")->Object().font.size, layout.fontSize);
        // Cells beyond the template's columns are empty.
        if (input.formulas.size() < 13) {
            // Field13 is the last cell of the smaller layout, so a template with fewer than 13
            // columns must leave it blank, whatever text the report file had in it.
            EXPECT_TRUE(crpe.Formulas.FindByName("Field13")->FormulaText().isEmpty());
        }
        // The data export: one line per ladder row, position first, the team, then its columns.
        report::Report &r = *crpe.Report();
        r.exportOptions().formatType = report::efCsv;
        r.exportOptions().diskFileName = out.filePath(withResults ? "with.csv" : "without.csv");
        r.exportReport();
        QFile csv(r.exportOptions().diskFileName);
        ASSERT_TRUE(csv.open(QIODevice::ReadOnly));
        // Dropping empty parts removes the piece after the final line end, which would otherwise
        // count as a line.
        const QStringList lines = QString::fromUtf8(csv.readAll()).split('\n', Qt::SkipEmptyParts);
        ASSERT_EQ(lines.size(), 5) << lines.join('|').toStdString();  // headings and four teams
        // Club 1 won both of its matches, so it must be the first row after the headings.
        EXPECT_TRUE(lines.at(1).startsWith("\"1\",\"Club 1\"")) << lines.at(1).toStdString();
        // And the pages draw (headings, matches sub-report and all).
        r.exportOptions().formatType = report::efPdf;
        r.exportOptions().diskFileName = out.filePath(withResults ? "with.pdf" : "without.pdf");
        r.exportReport();
        // Only the presence of content is checked; the look of the pages is not judged.
        EXPECT_GT(QFileInfo(r.exportOptions().diskFileName).size(), 0);
    }

    // The competition picker's print: the chosen competitions at their last played round.
    exec("update COMP set LAST_ROUND_PLAYED=2 where COMP_ID=1");
    TLadderReportInput input;
    {
        db::Transaction tr(conn(), db::TransactionOptions::readOnlyCommitted());
        QStringList lines, formats;
        BuildLadderReportSQL(tr, 1, lines, input.formulas, input.captions, formats);
    }
    TLadderReportPick pick;
    pick.compIds = {1};
    // Kind 1 prints the matches of the last round only, the setting that the view's two passes
    // above do not use.
    pick.resultsKind = 1;
    pick.associationName = "Hills League";
    input.picker = pick;
    TKBYCrpe crpe;
    PrintLadderReport(crpe, input, false, QStringLiteral(PENNANT_REPORT_TEMPLATE_DIR));
    ASSERT_TRUE(crpe.Report());
    EXPECT_EQ(crpe.Report()->title(), "Ladders for Hills League");
    report::Report &r = *crpe.Report();
    r.exportOptions().formatType = report::efCsv;
    r.exportOptions().diskFileName = out.filePath("picker.csv");
    r.exportReport();
    QFile csv(r.exportOptions().diskFileName);
    ASSERT_TRUE(csv.open(QIODevice::ReadOnly));
    // One competition at one round again gives the headings and four teams. Earlier rounds are not
    // asked for, so round 1 adds no rows.
    EXPECT_EQ(QString::fromUtf8(csv.readAll()).split('\n', Qt::SkipEmptyParts).size(), 5);
    r.exportOptions().formatType = report::efPdf;
    r.exportOptions().diskFileName = out.filePath("picker.pdf");
    r.exportReport();
    EXPECT_GT(QFileInfo(r.exportOptions().diskFileName).size(), 0);
}

// ------------------------------------------------------------ adjustments

TEST_F(LadderFormsTest, ANewAdjustmentIsStoredOnlyOnOkAndRoundZeroIsRefused)
{
    {
        TLaddAdjForm form(conn());
        // Competition 1, team 2, the flag off, group -1 and round 0. With the flag off the team is
        // fixed, so its editor is disabled.
        form.OpenLaddAdjFormWith(1, 2, false, -1, 0);
        EXPECT_EQ(form.windowTitle(), "Adding a new Ladder Adjustment");
        EXPECT_FALSE(form.fields()->editor("TEAM_ID")->isEnabled());
        EXPECT_EQ(form.FIBLaddAdj.value("POINTS").toDouble(), 0.0);
        EXPECT_EQ(scalar("select count(*) from LADDADJ").toInt(), 0);
        // Round 0 came with the opening call and is not a round that can be saved. The refusal
        // leaves the window usable for the correction below.
        EXPECT_FALSE(form.OkClick());
        EXPECT_EQ(lastMessage(), "You must enter a round number greater than 0 for the ladder adjustment.");
        EXPECT_EQ(scalar("select count(*) from LADDADJ").toInt(), 0);
        form.FIBLaddAdj.setValue("ROUNDNO", 2);
        form.FIBLaddAdj.setValue("POINTS", -4);
        // Setting values changes the form's record alone; the table still has no row until OK.
        EXPECT_EQ(scalar("select count(*) from LADDADJ").toInt(), 0);
        ASSERT_TRUE(form.OkClick());
    }
    EXPECT_EQ(scalar("select POINTS from LADDADJ where TEAM_ID=2 and COMP_ID=1 and GROUPNO=-1").toInt(), -4);
    // Opened again it edits the row.
    TLaddAdjForm again(conn());
    // The same opening, but now a row exists for this team, competition and group. The form goes
    // into editing and shows the stored round 2, not the 0 passed in.
    again.OpenLaddAdjFormWith(1, 2, true, -1, 0);
    EXPECT_EQ(again.windowTitle(), "Editing a Ladder Adjustment");
    EXPECT_EQ(again.FIBLaddAdj.value("ROUNDNO").toInt(), 2);
    again.CancelClick();
}

TEST_F(LadderFormsTest, ADuplicateAdjustmentShowsBothMessagesAndStaysOpen)
{
    // Takes the place of team 2 in competition 1, group -1, which the form then tries to fill a
    // second time.
    exec("insert into LADDADJ (TEAM_ID, COMP_ID, GROUPNO, ROUNDNO, POINTS) values (2, 1, -1, 1, 8)");
    TLaddAdjForm form(conn());
    // Team 0 means that none is chosen yet, so the form opens as a new adjustment although the
    // competition already has one.
    form.OpenLaddAdjFormWith(1, 0, true, -1, 1);
    EXPECT_EQ(form.windowTitle(), "Adding a new Ladder Adjustment");
    form.FIBLaddAdj.setValue("TEAM_ID", 2);
    // Remembers how many messages there were, so the two new ones can be read by their position.
    const int before = int(dialogs.asked().size());
    EXPECT_FALSE(form.OkClick());
    ASSERT_EQ(int(dialogs.asked().size()), before + 2);
    EXPECT_TRUE(dialogs.asked()[before].text.startsWith("An error has occurred saving this data.  If the next message "
                                                        "is \"Key Violation\""));
    EXPECT_TRUE(dialogs.asked()[before + 1].text.startsWith("The error message is "));
    EXPECT_NE(form.result(), QDialog::Accepted);
    // The typed team stays in the form after the failure, ready to be corrected.
    EXPECT_EQ(form.FIBLaddAdj.value("TEAM_ID").toInt(), 2);
    // The points that were stored first are untouched by the failed save.
    EXPECT_EQ(scalar("select POINTS from LADDADJ where TEAM_ID=2 and COMP_ID=1").toInt(), 8);
    // Another team then saves from the same form.
    form.FIBLaddAdj.setValue("TEAM_ID", 3);
    EXPECT_TRUE(form.OkClick());
    EXPECT_EQ(scalar("select count(*) from LADDADJ where COMP_ID=1").toInt(), 2);
}

TEST_F(LadderFormsTest, TheRecordTakesOnlyResultLettersInCapitals)
{
    TLaddAdjForm form(conn());
    form.OpenLaddAdjFormWith(1, 2, false, -1, 1);
    QLineEdit *record = form.recordEdit();
    ASSERT_TRUE(record);
    // Starts from an empty field, so the result consists of the typed letters alone.
    record->setText(QString());
    // Sent one key at a time, as the filter acts on typing. Lower case w, l and d come out as
    // capitals, X and 1 are dropped, and B is taken as it is, which gives WLDB.
    for (const QString &key : QStringList{"w", "X", "l", "1", "d", "B"}) {
        // The key code is 0 because the character carried by the event is what the field works
        // with.
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, key);
        QApplication::sendEvent(record, &press);
    }
    EXPECT_EQ(record->text(), "WLDB");
}

TEST_F(LadderFormsTest, TheSportDecidesTheTotalsShown)
{
    struct Case
    {
        int sport;
        const char *forCaption;
        bool wickets, innings, penalty;
    };
    // Sport 7 shows the wickets and the "Runs For" caption but no penalty points, sport 4 adds the
    // innings to them, and sport 1 has penalty points alone.
    const Case cases[] = {{1, "For", false, false, true}, {7, "Runs For", true, false, false}, {4, "For", false, true, true}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.sport);
        // Has to be set before the form is built and opened. TearDown puts it back to 0.
        Globals().DefaultSport = c.sport;
        TLaddAdjForm form(conn());
        form.OpenLaddAdjFormWith(1, 2, false, -1, 1);
        EXPECT_EQ(form.fields()->label("FOR_")->text(), c.forCaption);
        // Asked relative to the form, since the window itself is never shown in this test.
        EXPECT_EQ(form.fields()->editor("FOR2")->isVisibleTo(&form), c.wickets);
        EXPECT_EQ(form.fields()->editor("INNINGS_FOR")->isVisibleTo(&form), c.innings);
        EXPECT_EQ(form.fields()->editor("PENALTY_POINTS")->isVisibleTo(&form), c.penalty);
        form.CancelClick();
    }
}

// The "all" row's text is the client's words: it is bound, never part of the
// statement, so any text (a quote, a statement's own syntax) shows as it is.
TEST_F(LadderFormsTest, TheAdjustmentListsAllRowTextIsBoundNotWrittenIntoTheStatement)
{
    // The first text has a single quote in it. The second would close a string literal and turn
    // the rest of the line into a comment if it were pasted into the statement.
    for (const char *words : {"All Competitions=Everybody's grades", "All Competitions=x' as Varchar(50)) from Teams --"}) {
        SCOPED_TRACE(words);
        InstallTerminology({QString::fromUtf8(words)});
        // Takes all that follows the first equals sign, which is the wording the list should show.
        const QString shown = QString::fromUtf8(words).section('=', 1);
        {
            TEditLaddAdjForm2 form(conn(), stats);
            form.OpenForCompetition(1, 1);
            // The list puts one space in front of the wording, as it also does with the standard "
            // All Competitions".
            EXPECT_EQ(form.compBox()->itemText(0), " " + shown);
            EXPECT_FALSE(form.FIBComps.selectSql().contains(shown));
            // The row for all competitions and the one competition that exists. A statement broken
            // by the wording would not give these two.
            EXPECT_EQ(form.FIBComps.recordCount(), 2);
        }
        // The terminology is shared, so it is emptied again before the next wording and the next
        // test.
        InstallTerminology({});
    }
}

TEST_F(LadderFormsTest, TheAdjustmentListFiltersDeletesAndRebuilds)
{
    addComp(2, 1, 1, "NAME='Reserves'");
    addTeam(2, 1, -1, "Club 1");
    // One adjustment in each competition, so the counts show whether the filter is on: 1 for the
    // chosen competition, 2 for all.
    exec("insert into LADDADJ (TEAM_ID, COMP_ID, GROUPNO, ROUNDNO, POINTS) values (2, 1, -1, 1, 8)");
    exec("insert into LADDADJ (TEAM_ID, COMP_ID, GROUPNO, ROUNDNO, POINTS) values (1, 2, -1, 1, 4)");
    TEditLaddAdjForm2 form(conn(), stats);
    form.OpenForCompetition(1, 1);
    EXPECT_EQ(form.chosenCompID(), 1);
    EXPECT_EQ(form.compBox()->itemText(0), " All Competitions");
    EXPECT_EQ(form.countText(), "1 adjustments");
    EXPECT_FALSE(shownCaptions(form.grid()).contains("Competition"));
    form.setViewAll(true);
    // 0 stands for all competitions. The Competition column is needed only then, when the rows can
    // belong to different ones.
    EXPECT_EQ(form.chosenCompID(), 0);
    EXPECT_EQ(form.countText(), "2 adjustments");
    EXPECT_FALSE(form.compBox()->isEnabled());
    EXPECT_TRUE(shownCaptions(form.grid()).contains("Competition"));
    form.setViewAll(false);
    // Turning the switch off returns to the competition chosen before, not to an empty choice.
    EXPECT_EQ(form.chosenCompID(), 1);
    EXPECT_EQ(form.countText(), "1 adjustments");

    // The rebuild needs the view's rebuild rights; with them the ladder takes the adjustment.
    denyRight(raLadders);
    form.RebuildClick();
    EXPECT_EQ(lastMessage(), "You do not have access rights to rebuild ladders");
    UserRights().LoadFromLevelStr(QString(LevelStrLength, QLatin1Char('T')));
    // The row of team 2 at round 2, built in SetUp before the adjustment was stored, so its points
    // do not include it yet.
    const double before = row(1, 2, 2).value("POINTS").toDouble();
    form.RebuildClick();
    // The adjustment belongs to round 1 and is worth 8 points, and it still counts in the ladder
    // of round 2.
    EXPECT_DOUBLE_EQ(row(1, 2, 2).value("POINTS").toDouble(), before + 8);

    // Add and Edit open the adjustment window with the list's competition.
    QList<QList<int>> opened;
    form.openAdjustment = [&](int comp, int team, bool allow, int group, int round) {
        opened << QList<int>{comp, team, allow, group, round};
    };
    form.AddClick();
    form.EditClick();
    // Add passes team 0, as no team is chosen yet, and Edit the team of the current row. The rest
    // is the same: competition 1, the flag on, group -1 and round 0.
    EXPECT_EQ(opened, (QList<QList<int>>{{1, 0, 1, -1, 0}, {1, 2, 1, -1, 0}}));

    // Answering No must leave the row in place, so the second click has the same adjustment to
    // delete.
    dialogs.answer(ui::Button::No, "delete this ladder adjustment");
    form.DeleteClick();
    EXPECT_EQ(form.countText(), "1 adjustments");
    dialogs.answer(ui::Button::Yes, "delete this ladder adjustment");
    form.DeleteClick();
    EXPECT_EQ(form.countText(), "0 adjustments");
    // With the list empty there is no row to edit, so the button is switched off.
    EXPECT_FALSE(form.btnEdit->isEnabled());
    // The adjustment of competition 2 is still stored: deleting touched the listed row alone.
    EXPECT_EQ(scalar("select count(*) from LADDADJ").toInt(), 1);
}

} // namespace
} // namespace pennant::testing
