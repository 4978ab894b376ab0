// "Edit Match Dates" offscreen: a round's days and dates, and a match's.
#include "MatchFixture.h"

#include <fixtures/RoundDates.h>
#include <results/forms/CricketDatesForm.h>

#include <platform/db/DataSet.h>

#include <QLabel>
#include <QSpinBox>

using namespace pennant;
using namespace pennant::results;
using pennant::testing::MatchTest;

namespace {

// isHidden() tells of an explicit hide, so it works on a form that is never shown, where
// isVisible() would be false for each child. A null widget counts as not shown.
bool shown(QWidget *w)
{
    return w && !w->isHidden();
}

} // namespace

TEST_F(MatchTest, ARoundWithoutDatesGetsItsRowOnOK)
{
    TCricketDatesForm form(conn());
    form.OpenForRound(Comp, 3, -1, 2, QDate(2026, 3, 12), 1, 10);
    EXPECT_EQ(form.Mode(), 1);
    EXPECT_EQ(form.roundNumber()->value(), 3);
    // The last argument of OpenForRound, 10 here, becomes the upper limit of the round box.
    EXPECT_EQ(form.roundNumber()->maximum(), 10);
    // Two days: Day 1 and Day 2 only.
    EXPECT_TRUE(shown(form.dayEditor(1)));
    EXPECT_TRUE(shown(form.dayEditor(2)));
    EXPECT_FALSE(shown(form.dayEditor(3)));
    EXPECT_FALSE(shown(form.dayLabel(4)));
    // The value goes into the data set, not into a box: the form has to follow the change itself
    // and bring up the editor for day 4 at once.
    form.dates().setValue("DAYS", 4);
    EXPECT_TRUE(shown(form.dayEditor(4)));
    form.dates().setValue("ROUNDDATE2", QDate(2026, 3, 13));
    form.roundNumber()->setValue(4);  // stored under the round chosen
    ASSERT_TRUE(form.OKButtonClick());
    EXPECT_EQ(form.result(), QDialog::Accepted);
    EXPECT_EQ(count("select count(*) from COMPDATES where COMPID=? and ROUNDNO=4 and DAYS=4 and ROUNDDATE2=?",
                    {Comp, QDate(2026, 3, 13)}),
              1);
    EXPECT_EQ(count("select count(*) from COMPDATES where COMPID=? and ROUNDNO=3", {Comp}), 0);
}

TEST_F(MatchTest, ARoundRowWithoutDaysShowsNoDatesAndCancelKeepsNothing)
{
    // The row has a ROUNDDATE but a null DAYS, and the null is what decides: no day editor comes
    // up.
    exec("insert into COMPDATES (COMPID, GROUPNO, ROUNDNO, ROUNDDATE, DAYS) values (?, -1, 1, '2026-03-05', null)",
         {Comp});
    TCricketDatesForm form(conn());
    form.OpenForRound(Comp, 1, -1, 1, QDate(2026, 3, 5), 1, 30);
    for (int day = 1; day <= 4; ++day)
        EXPECT_FALSE(shown(form.dayEditor(day))) << day;
    form.dates().setValue("DAYS", 2);
    form.CancelButtonClick();
    EXPECT_EQ(form.result(), QDialog::Rejected);
    // Read back by SQL, so a DAYS of 2 posted in spite of Cancel would show here.
    EXPECT_TRUE(scalar("select DAYS from COMPDATES where COMPID=? and ROUNDNO=1", {Comp}).isNull());
}

TEST_F(MatchTest, AFailingStoreOfTheRoundStaysOpenWithTheError)
{
    exec("insert into COMPDATES (COMPID, GROUPNO, ROUNDNO, ROUNDDATE, DAYS) values (?, -1, 2, '2026-03-05', 1)",
         {Comp});
    TCricketDatesForm form(conn());
    form.OpenForRound(Comp, 1, -1, 1, QDate(2026, 3, 5), 1, 30);
    form.roundNumber()->setValue(2);  // round 2 has that date already
    // The answer is queued beforehand because the error box opens inside OKButtonClick().
    script.answer(ui::Button::Ok);
    EXPECT_FALSE(form.OKButtonClick());
    EXPECT_NE(form.result(), QDialog::Accepted);
    ASSERT_EQ(script.asked().size(), 1);
    EXPECT_TRUE(script.asked()[0].text.contains("updating round dates"));
    // One row means that the refused store added nothing beside the seeded round 2.
    EXPECT_EQ(count("select count(*) from COMPDATES where COMPID=?", {Comp}), 1);
}

TEST_F(MatchTest, InMatchModeTheRoundIsFixedAndNothingIsWritten)
{
    // The form works on this data set itself, not on a copy: a value set on it after
    // OpenForMatch() changes the editors. It is declared before the form and so outlives it.
    db::DataSet match(conn());
    match.setSelectSql("select * from MATCHES where MATCH_ID=:M");
    match.setParam("M", Match);
    match.open();
    TCricketDatesForm form(conn());
    form.OpenForMatch(match);
    EXPECT_EQ(form.Mode(), 2);
    EXPECT_FALSE(form.roundNumber()->isEnabled());
    EXPECT_EQ(form.roundNumber()->value(), 1);
    EXPECT_TRUE(shown(form.matchDescription()));
    match.setValue("NUMBER_OF_DAYS", 3);
    EXPECT_TRUE(shown(form.dayEditor(3)));
    ASSERT_TRUE(form.OKButtonClick());
    EXPECT_EQ(match.value("NUMBER_OF_DAYS").toInt(), 3);
    // OK leaves the 3 in the caller's data set, to be posted there. The table may hold null or
    // another number, but not yet 3.
    EXPECT_TRUE(scalar("select NUMBER_OF_DAYS from MATCHES where MATCH_ID=?", {Match}).isNull() ||
                scalar("select NUMBER_OF_DAYS from MATCHES where MATCH_ID=?", {Match}).toInt() != 3);
}

TEST_F(MatchTest, TheRoundDateRoutinesDialogIsMadeHere)
{
    // The program opens it for the fixtures' round-date routines.
    EXPECT_NE(MakeRoundDatesDialog(), nullptr);
}
