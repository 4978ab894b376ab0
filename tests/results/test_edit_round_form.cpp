// "Edit a Round" offscreen: the grid, its commands and the saves.
#include "RoundFixture.h"

#include <results/forms/EditRoundForm.h>

#include <platform/ui/DataSetModel.h>

#include <QAction>
#include <QApplication>
#include <QSysInfo>
#include <QPushButton>
#include <QTableView>
#include <QTest>

using namespace pennant;
using namespace pennant::results;
using pennant::testing::RoundTest;

namespace {

// Sets a cell of the shown grid through its model, as a typed value would.
bool setCell(TEditRoundForm &form, int row, const QString &field, const QVariant &value)
{
    QAbstractItemModel *m = form.Grid->model();
    // The column number comes from the form's own model but is used on the grid's model, so both
    // must number their columns alike. An unknown field gives -1 and is reported as false, which
    // lets the caller's assertion stop the test.
    const int column = form.model()->columnOf(field);
    if (column < 0)
        return false;
    return m->setData(m->index(row, column), value, Qt::EditRole);
}

QStringList captions(TEditRoundForm &form)
{
    QStringList out;
    for (int c = 0; c < form.Grid->model()->columnCount(); ++c)
        out << form.Grid->model()->headerData(c, Qt::Horizontal).toString();
    return out;
}

} // namespace

TEST_F(RoundTest, TheGridShowsTheRoundsGamesAndKeepsPlayedTeams)
{
    TEditRoundForm form(conn());
    form.OpenForRound(League, 3, -1, 1, 0, 4, -1);
    EXPECT_EQ(form.Grid->model()->rowCount(), 4);
    EXPECT_EQ(captions(form), (QStringList{"Round", "Date", "Time", "Team 1", "Team 2", "Venue", "Match Description",
                                           "Changed"}));
    // Round 3 is played: its team cells cannot be changed and it cannot be removed.
    const int team1 = form.model()->columnOf("TEAM_1");
    EXPECT_FALSE(form.Grid->model()->flags(form.Grid->model()->index(0, team1)) & Qt::ItemIsEditable);
    // The lock belongs to the row, not to the column: the same field is open for editing in row 2.
    EXPECT_TRUE(form.Grid->model()->flags(form.Grid->model()->index(2, team1)) & Qt::ItemIsEditable);
    EXPECT_EQ(form.Grid->model()->index(0, team1).data().toString(), "Club 901");
    form.selectGridRow(0);
    // Taken before the refused removal and compared after the cancel, so a write by either one
    // would show.
    const QStringList before = snapshot();
    form.RemoveGameClick();
    ASSERT_FALSE(script.asked().isEmpty());
    EXPECT_TRUE(script.asked().last().text.startsWith("You cannot a remove a played game"));
    form.UpdateMenu();
    EXPECT_FALSE(form.SwitchTeamsItem->isEnabled());
    EXPECT_FALSE(form.UndoMatchItem->isEnabled());
    EXPECT_FALSE(form.UndoAllItem->isEnabled());
    // This answer is queued as a trap. If Cancel asked anything it would be used up; one answer
    // still pending proves that no question came.
    script.answer(ui::Button::Yes);  // nothing changed: no question, nothing written
    EXPECT_TRUE(form.CancelButtonClick());
    EXPECT_EQ(script.pending(), 1);
    EXPECT_EQ(snapshot(), before);
}

TEST_F(RoundTest, AByeLosesVenueAndTimeAndMidnightIsNotAllocated)
{
    TEditRoundForm form(conn());
    form.OpenForRound(League, 4, -1, 1, 0, -1, -1);
    ASSERT_EQ(form.Grid->model()->rowCount(), 2);
    // Choosing the bye must clear the venue and the time at once, in the edited row, before
    // anything is saved.
    ASSERT_TRUE(setCell(form, 0, "TEAM_2", -2));  // placeholder team "Bye(2)"
    EXPECT_TRUE(form.editor().Rows.value("GROUND_ID").isNull());
    EXPECT_TRUE(form.editor().Rows.value("MATCH_TIME").isNull());
    // Midnight is a real time value, not a missing one: it is stored as 00:00, and the game is
    // marked as not allocated.
    ASSERT_TRUE(setCell(form, 1, "MATCH_TIME", QTime(0, 0)));
    form.UpdateMenu();
    EXPECT_TRUE(form.UndoMatchItem->isEnabled());
    EXPECT_TRUE(form.UndoAllItem->isEnabled());
    ASSERT_TRUE(form.OKButtonClick());
    EXPECT_EQ(form.result(), QDialog::Accepted);
    // All the expected columns sit in the where clause, so a count of 1 means that they hold
    // together on one row. The bye counts as allocated although its venue and time are null.
    EXPECT_EQ(count("select count(*) from MATCHES where MATCH_ID=9007 and TEAM_2=-2 and GROUND_ID is null and"
                    " MATCH_TIME is null and ALLOCATED='T'"),
              1);
    // The end time is saved too, here 90 minutes after the midnight start.
    EXPECT_EQ(count("select count(*) from MATCHES where MATCH_ID=9008 and GROUND_ID=? and MATCH_TIME='00:00' and"
                    " ALLOCATED='F' and ENDTIME='01:30'",
                    {HomeVenue}),
              1);
}

TEST_F(RoundTest, SwitchTeamsBringsTheNewHomeSidesVenue)
{
    // Turns the stored game round before the form reads it: B at home with number 2, A away with
    // number 1, no venue and an 11:00 start.
    exec("update MATCHES set TEAM_1=?, TEAM_2=?, TEAM_1_NUMBER=2, TEAM_2_NUMBER=1, GROUND_ID=null, MATCH_TIME='11:00'"
         " where MATCH_ID=9007",
         {B, A});
    TEditRoundForm form(conn());
    form.OpenForRound(League, 4, -1, 1, 0, -1, -1);
    form.selectGridRow(0);
    form.UpdateMenu();
    ASSERT_TRUE(form.SwitchTeamsItem->isEnabled());
    form.SwitchTeamsItem->trigger();
    ASSERT_TRUE(form.OKButtonClick());
    // The team numbers travel with their teams, so A is number 1 again. The venue is filled in for
    // A as the new home side, and 11:00 gives way to 15:30.
    EXPECT_EQ(count("select count(*) from MATCHES where MATCH_ID=9007 and TEAM_1=? and TEAM_2=? and TEAM_1_NUMBER=1"
                    " and TEAM_2_NUMBER=2 and GROUND_ID=? and MATCH_TIME='15:30' and ALLOCATED='T'",
                    {A, B, HomeVenue}),
              1);
}

TEST_F(RoundTest, ARowThatBreaksARuleKeepsTheFormOpenAndWritesNothing)
{
    struct Case
    {
        const char *field;
        QVariant value;
        const char *message;
    };
    const QList<Case> cases = {
        {"TEAM_2", A, "The team is playing itself in this game, please correct this before saving."},
        {"MATCH_DATE", QVariant(), "This game must have a date, please correct this before saving."},
        {"TEAM_1", QVariant(), "Please select both teams for this game."},
    };
    const QStringList before = snapshot();
    for (const Case &c : cases) {
        // A new form for each case, so that the broken value of one case cannot cause the message
        // of the next.
        TEditRoundForm form(conn());
        form.OpenForRound(League, 4, -1, 1, 0, -1, -1);
        form.selectGridRow(0);
        // The value goes straight into the row set, not through the grid. Posting accepts it; the
        // rules are checked when OK is pressed.
        form.editor().Rows.edit();
        form.editor().Rows.setValue(c.field, c.value);
        form.editor().Rows.post();
        EXPECT_FALSE(form.OKButtonClick()) << c.field;
        EXPECT_NE(form.result(), QDialog::Accepted);
        ASSERT_FALSE(script.asked().isEmpty());
        EXPECT_EQ(script.asked().last().text, c.message);
        EXPECT_EQ(script.asked().last().icon, ui::Icon::Error) << c.field;
        EXPECT_EQ(snapshot(), before);
        // The refused save leaves the edit in place, so Cancel has to ask before dropping it.
        // Checking that nothing is pending shows the question was asked, and leaves the script
        // empty for the next case.
        script.answer(ui::Button::Yes, "You have edited 1 match. Do you wish to abandon these changes?");
        EXPECT_TRUE(form.CancelButtonClick());
        EXPECT_EQ(script.pending(), 0);
    }
}

// Escape where the person is: in an open cell editor it cancels that cell;
// on the grid (a cell chosen, nothing typed) it closes the window.
TEST_F(RoundTest, EscapeCancelsAnOpenCellOrClosesTheWindow)
{
    TEditRoundForm form(conn());
    form.OpenForRound(League, 4, -1, 1, 0, -1, -1);
    form.show();
    // Qt reports a focus widget just for the active window, so without this the lookups below
    // could find nothing.
    QApplication::setActiveWindow(&form);
    const QModelIndex cell = form.Grid->model()->index(0, form.model()->columnOf("GROUND_ID"));
    form.Grid->setFocus();
    form.Grid->setCurrentIndex(cell);
    // Moving to a cell opens no editor: the focus stays on the grid.
    EXPECT_EQ(form.Grid->indexWidget(cell), nullptr);
    // Opening the editor moves the focus into it. The two assertions after this make sure that the
    // first Escape goes to the cell editor and not to the grid.
    form.Grid->edit(cell);
    QWidget *editor = QApplication::focusWidget();
    ASSERT_NE(editor, nullptr);
    ASSERT_NE(editor, form.Grid);
    QTest::keyClick(editor, Qt::Key_Escape);
    EXPECT_TRUE(form.isVisible());
    // Once the cell editor has closed there may be no focus widget for a moment; the grid then
    // takes the second Escape.
    QWidget *afterCell = QApplication::focusWidget() ? QApplication::focusWidget() : form.Grid;
    QTest::keyClick(afterCell, Qt::Key_Escape);
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(form.result(), QDialog::Rejected);
}

TEST_F(RoundTest, CancelAfterAddingAGameWritesNothing)
{
    const QStringList before = snapshot();
    TEditRoundForm form(conn());
    form.OpenForRound(League, 4, -1, 1, 0, -1, -1);
    script.answer(ui::Button::Yes, "Add a new game to round 4?");
    form.AddGameClick();
    EXPECT_EQ(form.Grid->model()->rowCount(), 3);
    EXPECT_TRUE(form.editor().gamesAdded());
    // Row 2 is the game just added after the two of the round. Giving it a team makes it count as
    // the one edited match in the question below.
    ASSERT_TRUE(setCell(form, 2, "TEAM_1", C));
    script.answer(ui::Button::Yes, "You have edited 1 match");
    ASSERT_TRUE(form.CancelButtonClick());
    EXPECT_EQ(form.result(), QDialog::Rejected);
    // Cancelling also resets the added flag, so a caller who asks the editor afterwards is not
    // told of games that were given up.
    EXPECT_FALSE(form.editor().gamesAdded());
    EXPECT_EQ(snapshot(), before);
}

TEST_F(RoundTest, RemovingALinkedGameAsksTwiceAndHidesIt)
{
    // The link to another game is what brings up the first of the two questions; it must be stored
    // before the form loads the round.
    exec("update MATCHES set WINNERTO=9010 where MATCH_ID=9007");
    TEditRoundForm form(conn());
    form.OpenForRound(League, 4, -1, 1, 0, -1, -1);
    form.selectGridRow(0);
    // Answers are used in the order they are queued: first the warning about links, then the
    // removal itself.
    script.answer(ui::Button::Yes, "This game has links to other games")
        .answer(ui::Button::Yes, "Are you sure you wish to remove the game between Club 901 and Club 902?");
    form.RemoveGameClick();
    EXPECT_EQ(script.pending(), 0);
    EXPECT_EQ(form.Grid->model()->rowCount(), 1);
    ASSERT_TRUE(form.OKButtonClick());
    // A removed game is kept in the table with RECSTATUS -1 and not deleted; its neighbour in the
    // round stays at 1.
    EXPECT_EQ(scalar("select RECSTATUS from MATCHES where MATCH_ID=9007").toInt(), -1);
    EXPECT_EQ(scalar("select RECSTATUS from MATCHES where MATCH_ID=9008").toInt(), 1);
}

TEST_F(RoundTest, AddingARoundAsksItsDateAndHidesTheGameButtons)
{
    QString proposed, caption;
    // The date picker is a static hook shared by all forms, so the old one is kept here and put
    // back as soon as the form has opened. The replacement holds references to this test's local
    // variables and must not outlive them.
    const auto programs = TEditRoundForm::DatePicker();
    TEditRoundForm::DatePicker() = [&](const QString &text, const QString &title) {
        proposed = text;
        caption = title;
        return QDate(2026, 4, 2);
    };
    TEditRoundForm form(conn());
    form.OpenForCompetition(League, 3, -1);
    TEditRoundForm::DatePicker() = programs;
    // The proposal is one week after round 3, but the date the picker returns is the one that
    // counts: the saved games carry 2 April 2026.
    EXPECT_EQ(proposed, roundDate(3).addDays(7).toString("dd/MM/yyyy"));
    EXPECT_EQ(caption, "Please select the Date for this round");
    EXPECT_EQ(form.windowTitle(), "Adding Round 4 to Comp 90");
    EXPECT_TRUE(form.AddGameButton->isHidden());
    EXPECT_TRUE(form.RemoveGameButton->isHidden());
    // While a round is being added the grid has no round column, so the lookup gives -1.
    EXPECT_EQ(form.model()->columnOf("ROUNDNO"), -1);
    ASSERT_EQ(form.Grid->model()->rowCount(), 2);
    EXPECT_EQ(form.Grid->model()->index(0, form.model()->columnOf("TEAM_1")).data().toString(), "Undecided");
    // The new games start with undecided teams, and OK is refused until both sides of each are
    // chosen.
    EXPECT_FALSE(form.OKButtonClick());
    EXPECT_EQ(script.asked().last().text, "Please select both teams for this game.");
    ASSERT_TRUE(setCell(form, 0, "TEAM_1", A));
    ASSERT_TRUE(setCell(form, 0, "TEAM_2", B));
    ASSERT_TRUE(setCell(form, 1, "TEAM_1", C));
    ASSERT_TRUE(setCell(form, 1, "TEAM_2", D));
    ASSERT_TRUE(form.OKButtonClick());
    EXPECT_EQ(count("select count(*) from MATCHES where COMP_ID=? and ROUNDNO=4 and MATCH_DATE=?",
                    {League, QDate(2026, 4, 2)}),
              2);
}

// The competitor list is built statement by statement on a table of this
// workstation: one that fails is shown in its own box, without its
// statement, and the window opens with what the list has.
TEST_F(RoundTest, AFailedStepOfTheCompetitorListIsShownAndTheWindowStillOpens)
{
    // Built with the same function and host name as the editor uses, so that the table made here
    // is the one the editor will try to replace.
    const QString table = TRoundEditor::CompetitorTableName(QSysInfo::machineHostName());
    exec(QString("create table %1 (COMPETITORID integer, COMPETITORNAME varchar(101), COMPETITORNO integer)")
             .arg(table));
    // A view on the table keeps it from being recreated; the later steps fill it.
    exec(QString("create view V_KEEPS_THE_LIST as select * from %1").arg(table));
    TEditRoundForm form(conn());
    form.OpenForRound(League, 4, -1, 1, 0, -1, -1);
    // Exactly one box: the step that recreates the table fails, and the later steps still run and
    // fill the existing table.
    ASSERT_EQ(script.asked().size(), 1);
    const ui::Question &box = script.asked().first();
    EXPECT_EQ(box.icon, ui::Icon::Error);
    EXPECT_FALSE(box.text.startsWith("An error has occurred in")) << box.text.toStdString();
    EXPECT_FALSE(box.text.contains("SQL:")) << box.text.toStdString();
    EXPECT_EQ(form.Grid->model()->rowCount(), 2);
    // The team name comes out right, which shows that the list was filled in spite of the failed
    // step.
    EXPECT_EQ(form.Grid->model()->index(0, form.model()->columnOf("TEAM_1")).data().toString(), "Club 901");
    // Taking the failures also empties the list. The form has already taken them for its box, so
    // none are left to show twice.
    EXPECT_TRUE(form.editor().TakeListFailures().empty()) << "shown once";
}
