// "Clash Resolution Form" offscreen: the start question, the list, moving a
// match to a free slot and the venue's day.
#include "ClashFixture.h"

#include <results/forms/ClashResolutionForm.h>

#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTableView>

namespace pennant::testing {
namespace {

using namespace results;

// SpecialClashMode is a global shared by the whole test program. It is off while each of these
// tests runs and is set to true afterwards, whatever the test itself did with it, so a test that
// needs special mode has to turn it on before it opens the window.
class ClashFormTest : public ClashTest
{
protected:
    ClashFormTest() { Globals().Idctrl.SpecialClashMode = false; }
    ~ClashFormTest() override { Globals().Idctrl.SpecialClashMode = true; }

    // The window after its start question: option 1 today, 2 a date, 3 all.
    std::unique_ptr<TClashResolutionForm> open(int option, const QDate &picked = {})
    {
        // FormShow asks the start question and scans at once, so the date picker and the scripted
        // answer must be in place before it is called. Options count from 1 and scripted choices
        // from 0. A null picked date stands for a picker left without a date.
        auto form = std::make_unique<TClashResolutionForm>(conn());
        form->PickStartDate = [picked](const QString &) { return picked; };
        script.answerChoice(option - 1, "Please select an option");
        form->FormShow();
        return form;
    }
    QStringList listed(const TClashResolutionForm &form)
    {
        QStringList out;
        for (int i = 0; i < form.clashesList()->count(); ++i)
            out << form.clashesList()->item(i)->text();
        return out;
    }
    // Moves the current match of the pair (as its editors write).
    void moveTo(TClashResolutionForm &form, int matchId, const char *field, const QVariant &value)
    {
        // Locating the match makes it the current one. Edit is called only from Browse, because an
        // earlier move may have left the row in editing. Nothing is posted here: the tests look at
        // the button and the end time straight afterwards, so the window has to react to the field
        // change itself. A failed assertion leaves only this helper, not the calling test.
        db::DataSet &m = form.matches();
        ASSERT_TRUE(m.locate("MATCH_ID", matchId));
        if (m.state() == db::DataSetState::Browse)
            m.edit();
        m.setValue(field, value);
    }
    QString stored(int matchId)
    {
        // The row comes from the database, not from the window's data set, so a pending move does
        // not show in it. The fields are joined by "|", and a match that is not found gives an
        // empty string.
        return rows("select MATCH_DATE, MATCH_TIME, ENDTIME, GROUND_ID from MATCHES where MATCH_ID=?", {matchId})
            .value(0);
    }
};

TEST_F(ClashFormTest, StartQuestionChoosesTheScan)
{
    const QDate today = QDate::currentDate();
    struct Case
    {
        int option;
        QDate picked;
        QDate start;
        QString caption;
        int clashes;
    };
    // The clashes all lie in April 2024, so a scan from today finds none. Option 2 without a
    // picked date falls back to today. From 14 April only the pair of 20 April is left.
    const Case cases[] = {
        {1, {}, today, "Clash Resolution (Showing clases from " + today.toString("dd/MM/yyyy") + ")", 0},
        {2, Day.addDays(1), Day.addDays(1), "Clash Resolution (Showing clases from 14/04/2024)", 1},
        {2, {}, today, "Clash Resolution (Showing clases from " + today.toString("dd/MM/yyyy") + ")", 0},
        {3, {}, {}, "Clash Resolution (Showing all Clashes)", 3},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.option);
        // Drops the questions of the previous case, so that the first one asked below belongs to
        // this window.
        script.clear();
        auto form = open(c.option, c.picked);
        ASSERT_FALSE(script.asked().isEmpty());
        EXPECT_EQ(script.asked().first().title, "Select Start Date");
        EXPECT_EQ(script.asked().first().items,
                  (QStringList{"Start from today", "Select Start Date", "Show all Clashes"}));
        EXPECT_EQ(script.asked().first().current, 0);
        EXPECT_EQ(form->startDate(), c.start);
        EXPECT_EQ(form->windowTitle(), c.caption);
        EXPECT_EQ(form->clashesList()->count(), c.clashes);
        // Only exactly one clash takes the singular; none reads "0 clashes".
        EXPECT_EQ(form->clashCountLabel()->text(), QString(c.clashes == 1 ? "%1 clash" : "%1 clashes").arg(c.clashes));
        EXPECT_EQ(form->detailsBox()->isEnabled(), c.clashes > 0);
        // The button stays closed even when clashes are listed, since no match has been moved to a
        // free slot yet.
        EXPECT_FALSE(form->resolveButton()->isEnabled());
    }
}

TEST_F(ClashFormTest, CancelledStartScansNothingAndCloses)
{
    // A scan would replace this row, so finding it again below proves that cancelling ran none.
    exec("insert into CLASHES (MATCHID1, MATCHID2) values (1, 2)");
    TClashResolutionForm form(conn());
    script.answerCancel("Please select an option");
    form.FormShow();
    EXPECT_TRUE(form.closing());
    EXPECT_EQ(storedPairs(), QStringList{"1-2"});
    EXPECT_EQ(form.clashesList()->count(), 0);
}

TEST_F(ClashFormTest, ListShowsEachPairAndItsTwoMatches)
{
    auto form = open(3);
    EXPECT_EQ(listed(*form),
              (QStringList{"13/04/2024 10:00 OV", "13/04/2024 13:00 OV", "20/04/2024 10:00 OV"}));
    EXPECT_EQ(form->clashIds(), (QStringList{"9001,9002", "9003,9004", "9006,9007"}));
    EXPECT_EQ(form->clashesList()->currentRow(), 0);
    // The two matches of a pair may come in either order, so the checks accept both or join the
    // two texts.
    const QString both = form->gameHeader(0) + "|" + form->gameHeader(1);
    EXPECT_TRUE(both == "Game 1 - Game #9001|Game 2 - Game #9002" || both == "Game 1 - Game #9002|Game 2 - Game #9001")
        << both.toStdString();
    EXPECT_TRUE(form->gameText(0).startsWith("<B>Competition : </B>Senior League\n<B>Game : </B>Side 90"));
    EXPECT_TRUE((form->gameText(0) + form->gameText(1)).contains("<B>Time : </B>10:00am to 11:30am"));

    // The current match's venue and day are shown with the venue's matches by time.
    EXPECT_EQ(form->venueCombo()->currentText(), "Oval");
    EXPECT_EQ(form->dayPicker()->date(), Day);
    EXPECT_EQ(form->venueTimes().recordCount(), 4);
    EXPECT_EQ(form->venueTimes().value(0, form->venueTimes().fieldIndex("MATCH_ID")).toInt(), 9001);
    EXPECT_EQ(form->venueTimes().value(3, form->venueTimes().fieldIndex("MATCH_ID")).toInt(), 9004);
    EXPECT_TRUE(form->timesColumnHidden("VENUETYPE"));
    EXPECT_TRUE(form->timesColumnHidden("NUMBER"));
    EXPECT_FALSE(form->timesColumnHidden("TEAM1NAME"));
    // ChooseVenue takes a position in the list of venues, not the ground's number, hence the
    // lookup. The day stays at 13 April, when Park has one match.
    form->ChooseVenue(form->venueIds().indexOf(Park));
    EXPECT_EQ(form->venueTimes().recordCount(), 1);

    // The second pair, a match inside another.
    form->ClashesListClick(1);
    EXPECT_TRUE((form->gameHeader(0) + form->gameHeader(1)).contains("#9004"));
    EXPECT_EQ(form->venueCombo()->currentText(), "Oval");
}

TEST_F(ClashFormTest, OnlyAFreeSlotResolvesAndNeedsTheEditRight)
{
    auto form = open(3);
    // An overlapping new start keeps it closed; a free one opens it with the end worked out.
    moveTo(*form, 9002, "MATCH_TIME", QTime(12, 0));
    EXPECT_FALSE(form->resolveButton()->isEnabled());
    EXPECT_EQ(form->matches().value("ENDTIME").toTime(), QTime(13, 30));
    moveTo(*form, 9002, "MATCH_TIME", QTime(16, 0));
    EXPECT_TRUE(form->resolveButton()->isEnabled());
    EXPECT_EQ(form->matches().value("ENDTIME").toTime(), QTime(17, 30));
    // Another venue or day is checked as well.
    moveTo(*form, 9002, "GROUND_ID", Park);
    EXPECT_TRUE(form->resolveButton()->isEnabled());
    EXPECT_EQ(form->venueCombo()->currentText(), "Park");
    // From 10:30 to 12:00 the match meets 9005 at Park; the next day the same hours are free.
    moveTo(*form, 9002, "MATCH_TIME", QTime(10, 30));
    EXPECT_FALSE(form->resolveButton()->isEnabled());
    moveTo(*form, 9002, "MATCH_DATE", Day.addDays(1));
    EXPECT_TRUE(form->resolveButton()->isEnabled());
    EXPECT_EQ(form->dayPicker()->date(), Day.addDays(1));
    // The slot is checked after each single change. On the way back 10:30 at the Oval on 13 April
    // overlaps 9001 again, so the button is looked at only once the time is 16:30.
    moveTo(*form, 9002, "GROUND_ID", Oval);
    moveTo(*form, 9002, "MATCH_DATE", Day);
    moveTo(*form, 9002, "MATCH_TIME", QTime(16, 30));
    ASSERT_TRUE(form->resolveButton()->isEnabled());

    // Without the edit right nothing is saved.
    const QString before = stored(9002);
    QString rights(50, QLatin1Char('T'));
    // The second character of the rights string decides about editing here. The rights are shared
    // by the program, so the full set is loaded again before the save that must succeed.
    rights[1] = QLatin1Char('F');
    UserRights().LoadFromLevelStr(rights);
    script.clear();
    form->ResolveClashClick();
    EXPECT_EQ(script.asked().value(0).text, "You do not have access rights to edit data");
    EXPECT_EQ(stored(9002), before);
    EXPECT_EQ(form->clashesList()->count(), 3);

    UserRights().LoadFromLevelStr(QString(50, QLatin1Char('T')));
    // Set again, so that the save does not depend on what the refused attempt left in the row.
    moveTo(*form, 9002, "MATCH_TIME", QTime(16, 30));
    ASSERT_TRUE(form->resolveButton()->isEnabled());
    form->ResolveClashClick();
    // The worked-out end is saved with the start, 16:30 plus 90 minutes, and the other match of
    // the pair keeps its times.
    EXPECT_EQ(stored(9002), "2024-04-13|16:30:00|18:00:00|801");
    EXPECT_EQ(stored(9001), "2024-04-13|10:00:00|11:30:00|801");
    EXPECT_EQ(form->clashIds(), (QStringList{"9003,9004", "9006,9007"}));
    EXPECT_EQ(form->clashCountLabel()->text(), "2 clashes");
    EXPECT_FALSE(form->resolveButton()->isEnabled());
    EXPECT_TRUE((form->gameHeader(0) + form->gameHeader(1)).contains("#9003"));
    // The clash table itself waits for the next scan.
    EXPECT_EQ(storedPairs().size(), 3);
    // The table still held three pairs, so a list of two can only come from a new scan over the
    // saved times.
    form->btnRefreshClick();
    EXPECT_EQ(form->clashIds(), (QStringList{"9003,9004", "9006,9007"}));
}

TEST_F(ClashFormTest, ResolvingTheLastClashClearsTheGrid)
{
    // Starting on 14 April leaves a single pair, so resolving it empties the list. There is then
    // no current row, and the texts of both matches must go blank instead of keeping the last
    // pair.
    auto form = open(2, Day.addDays(1));
    ASSERT_EQ(form->clashIds(), QStringList{"9006,9007"});
    moveTo(*form, 9007, "MATCH_TIME", QTime(12, 0));
    ASSERT_TRUE(form->resolveButton()->isEnabled());
    form->ResolveClashClick();
    EXPECT_EQ(form->clashesList()->count(), 0);
    EXPECT_EQ(form->clashesList()->currentRow(), -1);
    EXPECT_EQ(form->gameHeader(0), "");
    EXPECT_EQ(form->gameText(1), "");
    EXPECT_EQ(form->clashCountLabel()->text(), "0 clashes");
    EXPECT_EQ(stored(9007), "2024-04-20|12:00:00|13:30:00|801");
}

// Moves that are not resolved are dropped with their pair.
TEST_F(ClashFormTest, UnsavedMovesAreDroppedWhenAnotherPairIsChosen)
{
    auto form = open(3);
    const QString before = stored(9001);
    // 18:00 is a free slot, so the move could have been resolved. Neither changing rows within the
    // pair nor leaving the pair may write it.
    moveTo(*form, 9001, "MATCH_TIME", QTime(18, 0));
    form->GridMatchesClickCell(0);
    form->GridMatchesClickCell(1);
    form->ClashesListClick(1);
    form->ClashesListClick(0);
    EXPECT_EQ(stored(9001), before);
    EXPECT_EQ(form->matches().recordCount(), 2);
}

TEST_F(ClashFormTest, SpecialModeWithoutVenueLevelNeverResolves)
{
    Globals().Idctrl.SpecialClashMode = true;
    const int half = 421;
    exec("update COMP set VENUELEVEL=? where COMP_ID=?", {half, League});
    // Only one match at a time fits here, so special mode finds the same three pairs as normal
    // mode. This and the level must be stored before the window opens, because opening it scans.
    exec("insert into GROUNDSPLIT (GROUNDID, SUBVENUELEVEL, NUMBER) values (?, ?, 1)", {Oval, half});
    auto form = open(3);
    ASSERT_EQ(form->clashIds(), (QStringList{"9001,9002", "9003,9004", "9006,9007"}));
    EXPECT_FALSE(form->timesColumnHidden("VENUETYPE"));
    EXPECT_FALSE(form->timesColumnHidden("NUMBER"));
    moveTo(*form, 9002, "MATCH_TIME", QTime(18, 0));
    EXPECT_TRUE(form->resolveButton()->isEnabled());

    // The level is taken away while the window is open. The next move is checked against the
    // stored value, so 19:00 is refused although no match is in the way.
    exec("update COMP set VENUELEVEL=0 where COMP_ID=?", {League});
    moveTo(*form, 9002, "MATCH_TIME", QTime(19, 0));
    EXPECT_FALSE(form->resolveButton()->isEnabled());
}

} // namespace
} // namespace pennant::testing
