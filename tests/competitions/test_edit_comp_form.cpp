/*
 * Drives the competition list window and its selection dialogs against database rows made for each
 * test. A typical test adds rows, builds the form, sets a filter, moves to a row with locateComp
 * and calls the click handler directly, then compares both the list and the tables. Answers to
 * questions must be queued before the handler is called. RECSTATUS carries the state throughout: 1
 * is current, 0 historical or archived, -1 deleted.
 */
#include "CompFixture.h"

#include <competitions/forms/CompArchiveForm.h>
#include <competitions/forms/EditCompForm.h>
#include <core/TextHelpers.h>
#include <members/Archiving.h>

#include <QListWidget>
#include <core/UserRights.h>
#include <core/WorkstationSettings.h>

#include <platform/ui/FormPosition.h>

#include <QAction>
#include <QCoreApplication>
#include <QHeaderView>
#include <QScrollBar>
#include <QTableView>
#include <QLabel>
#include <QPushButton>

using namespace pennant;
using namespace pennant::competitions;
using pennant::testing::CompTest;
using ui::Button;

namespace {

class EditCompFormTest : public CompTest
{
protected:
    void SetUp() override
    {
        UserRights().LoadFromLevelStr(QString(50, QLatin1Char('T')));
        // Starting without competitions lets the tests state exact ids and counts. Two seasons and
        // two leagues follow, so a filter can be tried on either one separately.
        exec("delete from COMP");
        insertRow("SEASONS", {{"SEASON_ID", 901}, {"SEASONNAME", "Winter"}, {"RECSTATUS", 1}});
        insertRow("SEASONS", {{"SEASON_ID", 902}, {"SEASONNAME", "Summer"}, {"RECSTATUS", 1}});
        insertRow("LEAGUE", {{"ID", 801}, {"NAME", "North"}});
        insertRow("LEAGUE", {{"ID", 802}, {"NAME", "South"}});
    }
    void TearDown() override { UserRights().Clear(); }

    // The display order is set to the id, so rows are expected in id order and a test that changes
    // the order knows where it began.
    void addListComp(int id, int season, int league, int recStatus, int style = 1)
    {
        addComp(id, {{"SEASON_ID_NEW", season}, {"LEAGUE_ID", league}, {"RECSTATUS", recStatus},
                     {"COMPSTYLE", style}, {"DISPLAYORDER", id}});
    }
    // Reads the ids from the form's own list, not from the table, so it shows what the current
    // filter let through. The column is looked up by name and its position may change.
    QStringList shown(TEditCompForm &form)
    {
        QStringList ids;
        for (int i = 0; i < form.list().recordCount(); ++i)
            ids << form.list().value(i, form.list().fieldIndex("COMP_ID")).toString();
        return ids;
    }
};

TEST_F(EditCompFormTest, TheFiltersChooseTheRows)
{
    addListComp(1, 901, 801, 1);
    addListComp(2, 902, 801, 1);
    addListComp(3, 901, 802, 1);
    addListComp(4, 901, 801, 0);
    TEditCompForm form(conn());
    struct Case
    {
        // The filter holds the league, the season and whether current competitions are wanted.
        // League 0 and season -1 leave that part unrestricted.
        TCompListFilter filter;
        QStringList ids;
    };
    // Competition 3 differs in league, 2 in season and 4 in status. With league 801 and any
    // season, 3 falls out by league and 4 by status, leaving 1 and 2.
    const Case cases[] = {
        {{801, 901, true}, {"1"}},
        {{801, -1, true}, {"1", "2"}},
        {{0, 901, true}, {"1", "3"}},
        {{0, -1, true}, {"1", "2", "3"}},
        {{0, -1, false}, {"4"}},
    };
    for (const Case &c : cases) {
        form.setFilter(c.filter);
        EXPECT_EQ(shown(form), c.ids) << c.filter.leagueId << "/" << c.filter.seasonId;
    }
    // The form still has the last filter, which shows competition 4 alone, so the caption has to
    // use the singular.
    EXPECT_EQ(form.lblCount->text(), "1 competition");
}

TEST_F(EditCompFormTest, AnEmptyListOffersOnlyAdd)
{
    TEditCompForm form(conn());
    form.setFilter({0, -1, true});
    EXPECT_EQ(form.lblCount->text(), "0 competitions");
    EXPECT_TRUE(form.btnAdd->isEnabled());
    EXPECT_FALSE(form.btnEdit->isEnabled());
    EXPECT_FALSE(form.btnDelete->isEnabled());
    EXPECT_FALSE(form.btnCopy->isEnabled());
}

// The list opens with every value whole: the columns as wide as the rows read
// (not only their captions), the window as wide as its columns within the screen.
TEST_F(EditCompFormTest, EveryValueShowsWholeAndTheWindowFitsTheScreen)
{
    addComp(1, {{"NAME", "Riverside Mixed Open Championship"}, {"SEX", "Mixed"}, {"SEASON_ID_NEW", 901}});
    addComp(2, {{"NAME", "Winter"}, {"SEX", "Women"}, {"SEASON_ID_NEW", 901}});
    // Set before the form is built, because this test sets no filter and needs both rows of season
    // 901 in the opening list.
    LastChoices().LastSeasonID = 901;
    TEditCompForm form(conn());
    form.show();
    // Lets waiting layout and resize events run before any width is measured.
    QCoreApplication::processEvents();
    ASSERT_EQ(form.list().recordCount(), 2);
    QTableView *grid = form.grid();
    for (int c = 0; c < grid->model()->columnCount(); ++c) {
        // A hidden column reports a width of zero and would fail the comparison below.
        if (grid->isColumnHidden(c))
            continue;
        SCOPED_TRACE(grid->model()->headerData(c, Qt::Horizontal).toString().toStdString());
        // The cast is needed because sizeHintForColumn is public in QAbstractItemView but
        // protected in QTableView.
        EXPECT_GE(grid->columnWidth(c), static_cast<QAbstractItemView *>(grid)->sizeHintForColumn(c));
    }
    EXPECT_TRUE(ui::fitsScreen(&form)) << form.width() << "x" << form.height();
    // The columns shown whole in the window, without scrolling sideways,
    // where the screen has room for them (a test screen may be narrower).
    if (grid->horizontalHeader()->length() + 60 < ui::roomOnScreen(&form).width()) {
        // A maximum of zero means that no part of the columns lies outside the visible area.
        EXPECT_EQ(grid->horizontalScrollBar()->maximum(), 0) << form.width();
    }
    // A picture is saved when the environment variable names a folder. The test result doesn't
    // depend on it.
    if (const QString shots = qEnvironmentVariable("PENNANT_SHOT_DIR"); !shots.isEmpty())
        form.grab().save(shots + QStringLiteral("/competition-list.png"));
    form.hide();
}

TEST_F(EditCompFormTest, DeleteAsksAboutFixturedAndPlayedGamesThenMarksTheRow)
{
    addListComp(1, 901, 801, 1);
    // Twelve matches in rounds 1 to 12, the first three of them played, which gives the 12 and 3
    // in the question.
    for (int i = 0; i < 12; ++i)
        addMatch(1, -1, i + 1, i < 3);
    TEditCompForm form(conn());
    form.setFilter({0, -1, true});
    ASSERT_TRUE(form.locateComp(1));
    // No comes first: the row must be untouched, so the same handler can be called again on it
    // with Yes.
    dialogs.answer(Button::No);
    form.DeleteBtnClick();
    EXPECT_EQ(dialogs.asked().at(0).text,
              "This competition has 12 fixtured games of which 3 have been played.\n"
              "Are you sure you want to delete this competition and all its associated data?");
    EXPECT_EQ(count("select RECSTATUS from COMP where COMP_ID=1"), 1);
    dialogs.answer(Button::Yes);
    form.DeleteBtnClick();
    // Deleting keeps the rows and marks them -1, the competition together with its twelve matches.
    // The list then no longer shows it.
    EXPECT_EQ(count("select RECSTATUS from COMP where COMP_ID=1"), -1);
    EXPECT_EQ(count("select count(*) from MATCHES where COMP_ID=1 and RECSTATUS=-1"), 12);
    EXPECT_TRUE(shown(form).isEmpty());
}

TEST_F(EditCompFormTest, ThePopupFollowsTheViewAndTheStyle)
{
    addListComp(1, 901, 801, 1, 1);
    addListComp(2, 901, 801, 1, 3);
    addListComp(3, 901, 801, 0, 1);
    TEditCompForm form(conn());
    form.setFilter({0, -1, true});
    struct Case
    {
        int comp;
        bool current;
        bool convert, historical, makeCurrent;
    };
    // Competition 2 differs from 1 in style and loses both conversions. Competition 3 differs in
    // status: it keeps the conversions but offers the way back to current in place of the way to
    // historical.
    const Case cases[] = {{1, true, true, true, false}, {2, true, false, true, false}, {3, false, true, false, true}};
    for (const Case &c : cases) {
        // The view has to be switched before the row is looked for, as competition 3 is absent
        // from the current list.
        form.setFilter({0, -1, c.current});
        ASSERT_TRUE(form.locateComp(c.comp));
        form.UpdatePopupMenu();
        EXPECT_EQ(form.actToRoundRobin->isVisible(), c.convert) << c.comp;
        EXPECT_EQ(form.actToKnockout->isVisible(), c.convert) << c.comp;
        EXPECT_EQ(form.actHistorical->isVisible(), c.historical) << c.comp;
        EXPECT_EQ(form.actCurrent->isVisible(), c.makeCurrent) << c.comp;
    }
}

TEST_F(EditCompFormTest, DisplayOrderIgnoresZeroAndText)
{
    addListComp(1, 901, 801, 1);
    TEditCompForm form(conn());
    form.setFilter({0, -1, true});
    ASSERT_TRUE(form.locateComp(1));
    // Neither entry may change the stored order, which is still 1 from addListComp.
    for (const char *typed : {"0", "abc"}) {
        dialogs.answerText(typed);
        form.EditDisplayOrderClick();
        EXPECT_EQ(count("select DISPLAYORDER from COMP where COMP_ID=1"), 1) << typed;
    }
    dialogs.answerText("7");
    form.EditDisplayOrderClick();
    EXPECT_EQ(count("select DISPLAYORDER from COMP where COMP_ID=1"), 7);
    // After the order is changed the list must still stand on the same competition.
    EXPECT_EQ(form.currentCompId(), 1);
}

TEST_F(EditCompFormTest, HistoricalNeedsTheEditRightAndMovesTheRow)
{
    addListComp(1, 901, 801, 1);
    TEditCompForm form(conn());
    form.setFilter({0, -1, true});
    ASSERT_TRUE(form.locateComp(1));
    // The rights are taken away after the form is built and placed on its row, so the refusal is
    // the click's own check and not one made on opening.
    UserRights().Clear();
    EXPECT_ANY_THROW(form.MakeHistoricalClick());
    EXPECT_EQ(count("select RECSTATUS from COMP where COMP_ID=1"), 1);
    UserRights().LoadFromLevelStr(QString(50, QLatin1Char('T')));
    dialogs.answer(Button::Yes, "historical");
    form.MakeHistoricalClick();
    EXPECT_EQ(count("select RECSTATUS from COMP where COMP_ID=1"), 0);
    EXPECT_TRUE(shown(form).isEmpty());
    // The row has left the current view, so the historical one must be shown before it can be
    // found and moved back.
    form.setFilter({0, -1, false});
    ASSERT_TRUE(form.locateComp(1));
    dialogs.answer(Button::Yes, "current");
    form.MakeCurrentClick();
    EXPECT_EQ(count("select RECSTATUS from COMP where COMP_ID=1"), 1);
}

TEST_F(EditCompFormTest, AddMakesTheDefaultRowAndOpensTheWizardOnIt)
{
    TEditCompForm form(conn());
    // The league and season of the filter are expected in the new row, as 802 and 902.
    form.setFilter({802, 902, true});
    int wizardOn = 0;
    // Replaces the wizard window with a function that notes the id it was given, so the test needs
    // no one to operate it.
    form.showWizard = [&](int id) -> std::optional<TWizardResult> {
        wizardOn = id;
        return TWizardResult{1, false};
    };
    form.AddBtnClick();
    // An id above zero shows that the wizard was called and that the row existed by then. The
    // query below needs that id.
    ASSERT_GT(wizardOn, 0);
    EXPECT_EQ(form.NewCompID, wizardOn);
    EXPECT_EQ(rows("select LEAGUE_ID, SEASON_ID_NEW, RECSTATUS from COMP where COMP_ID=?", {wizardOn}),
              QStringList{"802/902/1"});
    EXPECT_EQ(form.currentCompId(), wizardOn);
}

// A wizard that fails to open leaves the list shown on the new row, and its
// failure goes on to the command that pressed Add.
TEST_F(EditCompFormTest, AWizardThatFailsLeavesTheListOnTheNewRow)
{
    TEditCompForm form(conn());
    form.setFilter({0, -1, true});
    form.showWizard = [](int) -> std::optional<TWizardResult> { throw std::runtime_error("the wizard failed"); };
    EXPECT_THROW(form.AddBtnClick(), std::runtime_error);
    ASSERT_GT(form.NewCompID, 0);
    // The row is added before the wizard opens and isn't taken back when the wizard throws.
    EXPECT_EQ(count("select count(*) from COMP"), 1);
    EXPECT_EQ(form.currentCompId(), form.NewCompID);
}

TEST_F(EditCompFormTest, CopyOfAPlayerCompetitionAnsweredNoCopiesNoCompetitors)
{
    addListComp(1, 901, 801, 1);
    exec("update COMP set COMPETITORTYPE=2, NAME='Grade A' where COMP_ID=1");
    addCompetitor(1, 11);
    TEditCompForm form(conn());
    form.setFilter({0, -1, true});
    ASSERT_TRUE(form.locateComp(1));
    dialogs.answer(Button::No, "duplicate the players");
    form.CopyBtnClick();
    // The helper returns the first value of the query, so here it fetches the id of the copy. The
    // check that follows makes sure it isn't the original.
    const int copy = count("select COMP_ID from COMP where NAME='Copy of Grade A'");
    ASSERT_GT(copy, 1);
    EXPECT_EQ(count("select count(*) from COMPETITORS where COMPID=?", {copy}), 0);
    EXPECT_EQ(form.currentCompId(), copy);
    dialogs.answerCancel();
    form.CopyBtnClick();
    EXPECT_EQ(count("select count(*) from COMP where NAME='Copy of Grade A'"), 1);
}

TEST_F(EditCompFormTest, AnEmptyArchiveDialogOffersNoOK)
{
    // The second argument chooses the direction: 0 offers competitions for archiving, 1 those that
    // can be brought back.
    TCompArchiveForm form(conn(), 0);
    EXPECT_EQ(form.OfferedList->count(), 0);
    // The form is never shown, so isVisible would be false in any case. isVisibleTo tells whether
    // the button would appear once the form did.
    EXPECT_FALSE(form.btnOK->isVisibleTo(&form));
    for (QPushButton *b : {form.btnAdd, form.btnAddAll, form.btnRemove, form.btnRemoveAll})
        EXPECT_FALSE(b->isEnabled());
    // The group selection differs here: it keeps its OK button though there is nothing to choose
    // from.
    TGroupSelectCompsForm group(conn());
    EXPECT_TRUE(group.btnOK->isVisibleTo(&group));
}

TEST_F(EditCompFormTest, ArchivingTheChosenCompetitionsByTheirIds)
{
    // The comma in the name checks that the id is still found in a chosen line when the name
    // itself contains a separator.
    addComp(1, {{"NAME", "Smith, Jones Cup"}});
    addComp(2, {{"NAME", "Beta"}});
    addComp(3, {{"NAME", "Gamma"}});
    TCompArchiveForm form(conn(), 0);
    ASSERT_EQ(form.OfferedList->count(), 3);
    form.OfferedList->item(2)->setSelected(true);   // the last item moved: the new last is selected
    form.MoveSelected(form.OfferedList, form.ChosenList);
    // Two items remain, in rows 0 and 1. The selection moves to row 1, so repeated moves can go on
    // from there.
    EXPECT_EQ(form.OfferedList->currentRow(), 1);
    EXPECT_TRUE(form.OfferedList->item(1)->isSelected());
    // The move has just selected Beta by itself. Without clearing that, Beta would go along with
    // the first item and be archived too.
    form.OfferedList->clearSelection();
    form.OfferedList->item(0)->setSelected(true);
    form.MoveSelected(form.OfferedList, form.ChosenList);
    EXPECT_TRUE(form.btnOK->isVisibleTo(&form));
    MemberCompetitionArchiver archiver(conn());
    ArchiveCompetitionList(form.chosenLines(), "Archive", archiver);
    // Competitions 3 and 1 were chosen and are now 0, while 2 was left on the offered side and
    // stays 1.
    EXPECT_EQ(rows("select COMP_ID, RECSTATUS from COMP order by 1"), (QStringList{"1/0", "2/1", "3/0"}));
    TCompArchiveForm back(conn(), 1);
    EXPECT_EQ(back.windowTitle(), "Competition Unarchiving");
    EXPECT_EQ(back.OfferedList->count(), 2);
}

TEST_F(EditCompFormTest, TheGroupSelectionHandsOverIds)
{
    addComp(1, {{"NAME", "Zeta"}});
    // A competition marked -1 is offered here as well, so the list isn't limited to current ones.
    addComp(2, {{"NAME", "Alpha, Second"}, {"RECSTATUS", -1}});
    TGroupSelectCompsForm form(conn());
    ASSERT_EQ(form.OfferedList->count(), 2);
    EXPECT_TRUE(form.OfferedList->item(0)->text().startsWith("Alpha, Second,"));
    form.MoveAll(form.OfferedList, form.ChosenList);
    // The ids follow the order of the list, which is by name: Alpha is 2 and Zeta is 1, so the
    // result is 2, 1 and not sorted by number.
    EXPECT_EQ(form.chosenIds(), (QList<int>{2, 1}));
}

} // namespace
