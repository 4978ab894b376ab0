// Round and exception dates of a competition: the lists, the proposal for the
// next round, the exception-date question, AutoFill and the deletes.
#include "CompFixture.h"

#include <competitions/CompDates.h>
#include <fixtures/CompetitionDialogs.h>
#include <fixtures/RoundDates.h>

using namespace pennant;
using namespace pennant::competitions;
using pennant::testing::CompTest;

namespace {

// Runs the round-date and exception-date functions against database rows and compares the rows
// they leave behind. Functions passed in by the tests stand in for the date dialogs, and questions
// are answered from the queue in dialogs, so no window needs a user. The helpers insert rows and
// read them back as text, with the fields joined by a slash. What a date dialog was opened with is
// kept in shown, which a test reads after the call has returned.
class CompDatesTest : public CompTest
{
protected:
    // The group defaults to -1, the one that the list item "Normal Season" stands for. Rows of
    // other groups need it given.
    void addDate(int compId, int round, const QDate &date, int group = -1)
    {
        insertRow("COMPDATES", {{"COMPID", compId}, {"GROUPNO", group}, {"ROUNDNO", round}, {"ROUNDDATE", date}});
    }
    void addException(const QDate &date, int compId)
    {
        insertRow("EXDATE", {{"EXCEPTION_DATE", date}, {"COMP_ID", compId}, {"REASON", "Holiday"}});
    }
    // Gives one string per round in round order, such as "3/2025-03-17", for the one group asked
    // for.
    QStringList dates(int compId, int group = -1)
    {
        return rows("select RoundNo, RoundDate from CompDates where CompID=? and GroupNo=? order by RoundNo",
                    {compId, group});
    }
    // The date dialog: records what it was opened with and answers OK unchanged.
    RoundDateDialog okDialog()
    {
        // The entry is copied before anything could change it, so shown holds the proposal itself.
        // Returning true counts as OK, and the proposed date is then stored.
        return [this](TRoundDateEntry &e) {
            shown = e;
            return true;
        };
    }
    TRoundDateEntry shown;
};

TEST_F(CompDatesTest, NextRoundIsProposedFromTheLastInterval)
{
    struct Case
    {
        QList<QDate> existing;
        int round;
        QDate proposed;
    };
    // Two or more dates repeat the last interval: 3 and 6 March are three days apart, so 9 March
    // follows. A single date has no interval, and a week is added: 3 March leads to 10 March.
    const QList<Case> cases{
        {{}, 1, QDate(2025, 3, 1)},  // the start date
        {{QDate(2025, 3, 3)}, 2, QDate(2025, 3, 10)},
        {{QDate(2025, 3, 3), QDate(2025, 3, 10)}, 3, QDate(2025, 3, 17)},
        {{QDate(2025, 3, 3), QDate(2025, 3, 6)}, 3, QDate(2025, 3, 9)},
    };
    int id = 0;
    for (const Case &c : cases) {
        // A new competition for each case keeps the dates of earlier cases out of the proposal.
        addComp(++id, {{"NUM_ROUNDS", 14}, {"NUM_TEAMS", 8}});
        for (int r = 0; r < c.existing.size(); ++r)
            addDate(id, r + 1, c.existing.at(r));
        ASSERT_TRUE(NewRoundDate(conn(), id, -1, okDialog()));
        EXPECT_EQ(shown.round, c.round) << id;
        EXPECT_EQ(shown.date, c.proposed) << id;
        EXPECT_EQ(shown.maxRound, 14);
        EXPECT_EQ(shown.caption, QString("Comp %1").arg(id));
        EXPECT_EQ(dates(id).size(), c.existing.size() + 1);
    }
}

TEST_F(CompDatesTest, AnExceptionDateBecomesARoundDateOnlyAfterTheQuestion)
{
    addComp(1);
    addDate(1, 1, QDate(2025, 3, 3));
    addDate(1, 2, QDate(2025, 3, 10));
    addException(QDate(2025, 3, 17), 1);
    // Rounds on 3 and 10 March make 17 March the proposal, which is the exception date. No must
    // leave the two rows alone, and Yes must store the same date as round 3.
    dialogs.answer(ui::Button::No, "This is a competition exception date. Do you wish to use it?");
    EXPECT_FALSE(NewRoundDate(conn(), 1, -1, okDialog()));
    EXPECT_EQ(dates(1).size(), 2);
    dialogs.answer(ui::Button::Yes, "exception date");
    EXPECT_TRUE(NewRoundDate(conn(), 1, -1, okDialog()));
    EXPECT_EQ(dates(1).last(), "3/2025-03-17");
}

TEST_F(CompDatesTest, ExceptionListHoldsOwnDatesAndSharedOnesFromTheStart)
{
    addComp(1);  // starts 1 March 2025
    addComp(2);
    addException(QDate(2025, 2, 1), 1);   // own, before the start: listed
    addException(QDate(2025, 2, 2), 0);   // shared, before the start: not listed
    addException(QDate(2025, 4, 2), 0);   // shared, after: listed
    addException(QDate(2025, 4, 3), 2);   // another competition's: never
    // The query text is wrapped as a subquery to pick three columns. Its two parameters are bound
    // in order: the competition, then its start date.
    const QStringList listed = rows("select Exception_Date, Comp_ID, DayofWeek from (" +
                                        ExceptionDatesSql().replace("\n", " ") + ")",
                                    {1, QDate(2025, 3, 1)});
    // The last field is the weekday counted from Monday as 1: 1 February 2025 is a Saturday, 6,
    // and 2 April a Wednesday, 3.
    EXPECT_EQ(listed, (QStringList{"2025-02-01/1/6", "2025-04-02/0/3"}));
    EXPECT_EQ(WeekdayName(6), "Saturday");
    EXPECT_EQ(WeekdayName(3), "Wednesday");
    EXPECT_TRUE(IsListedExceptionDate(conn(), 1, QDate(2025, 3, 1), QDate(2025, 4, 2)));
    EXPECT_FALSE(IsListedExceptionDate(conn(), 1, QDate(2025, 3, 1), QDate(2025, 4, 3)));
    EXPECT_FALSE(IsListedExceptionDate(conn(), 1, QDate(2025, 3, 1), QDate(2025, 2, 2)));
}

TEST_F(CompDatesTest, GroupListItemsChooseTheGroup)
{
    const QList<std::pair<QString, int>> cases{{"Normal Season", -1},  {"Initial Pools", 0}, {"Intermediate Pools", 100},
                                               {"Finals", 1001},       {"Final Group", 1001}, {"FINAL", 1001}};
    for (const auto &[item, group] : cases)
        EXPECT_EQ(RoundDateGroupForItem(item), group) << item.toStdString();
}

TEST_F(CompDatesTest, AutoFillFromRoundFiveKeepsTheFirstFourAndStepsOverExceptions)
{
    addComp(1, {{"NUM_ROUNDS", 8}});
    // Round r starts out on the day r days after 1 January, so rounds 1 to 4 are expected to stay
    // on 2 to 5 January.
    for (int r = 1; r <= 8; ++r)
        addDate(1, r, QDate(2025, 1, 1).addDays(r));
    addDate(1, 1, QDate(2025, 1, 1), 0);  // another group keeps its rows
    addException(QDate(2025, 3, 15), 0);
    addException(QDate(2025, 3, 22), 1);
    // The dialog is offered rounds 1 to 8 from 1 March and changes the start to round 5 on 8
    // March. Other settings stay as offered.
    const auto dialog = [](TRoundDateAutofill &s) {
        s.FromRound = 5;
        s.StartDate = QDate(2025, 3, 8);
        return true;
    };
    ASSERT_TRUE(fixtures::AutofillRoundDates(conn(), 1, -1, 1, 8, QDate(2025, 3, 1), dialog));
    // Weekly steps from 8 March meet the shared exception on 15 March and the competition's own on
    // 22 March. Round 6 therefore falls on 29 March, and the later rounds follow weekly from
    // there.
    EXPECT_EQ(dates(1), (QStringList{"1/2025-01-02", "2/2025-01-03", "3/2025-01-04", "4/2025-01-05",
                                     "5/2025-03-08", "6/2025-03-29", "7/2025-04-05", "8/2025-04-12"}));
    EXPECT_EQ(dates(1, 0).size(), 1);
}

TEST_F(CompDatesTest, EditAndDeleteAskAndChangeOneRow)
{
    addComp(1, {{"NUM_TEAMS", 9}});
    addDate(1, 1, QDate(2025, 3, 3));
    addDate(1, 2, QDate(2025, 3, 10));
    EXPECT_TRUE(ChangeRoundDate(conn(), 1, -1, 2, QDate(2025, 3, 10), [this](TRoundDateEntry &e) {
        shown = e;
        e.date = QDate(2025, 3, 11);
        e.games = 4;
        return true;
    }));
    // Nine teams can play four games in a round, with one team left over.
    EXPECT_EQ(shown.maxGames, 4);
    EXPECT_EQ(rows("select RoundNo, RoundDate, Games from CompDates where CompID=1 order by 1"),
              (QStringList{"1/2025-03-03/0", "2/2025-03-11/4"}));

    dialogs.answer(ui::Button::No, "Are you sure you wish to delete this round date?");
    EXPECT_FALSE(DeleteRoundDate(conn(), 1, -1, 1, QDate(2025, 3, 3)));
    dialogs.answer(ui::Button::Yes);
    EXPECT_TRUE(DeleteRoundDate(conn(), 1, -1, 1, QDate(2025, 3, 3)));
    EXPECT_EQ(dates(1), QStringList{"2/2025-03-11"});

    // Exception dates of a drawn competition warn first; a shared date says so.
    addException(QDate(2025, 4, 2), 0);
    // Clearing first makes the positions in asked() count from here, so at(1) below is the second
    // question of this delete.
    dialogs.clear();
    // The argument true marks the competition as drawn, which brings the warning before the usual
    // question. Yes passes the warning, and No to the second question keeps the date.
    dialogs.answer(ui::Button::Yes, "Deleting an exception date will have no effect").answer(ui::Button::No);
    EXPECT_FALSE(DeleteExceptionDate(conn(), true, QDate(2025, 4, 2), 0));
    EXPECT_EQ(dialogs.asked().at(1).text,
              "This exception date applies to all competitions. It may affect those competitions which are not drawn "
              "up as yet. Are you sure you wish to delete this date?");
    // One answer is queued for the edit and the delete together. The edit moves the date to 9
    // April, so the delete has to name that new date.
    dialogs.answer(ui::Button::Yes);
    EXPECT_TRUE(EditExceptionDate(conn(), false, QDate(2025, 4, 2), 0, [](const QDate &) { return QDate(2025, 4, 9); }));
    EXPECT_TRUE(DeleteExceptionDate(conn(), false, QDate(2025, 4, 9), 0));
    EXPECT_EQ(count("select count(*) from ExDate"), 0);
    EXPECT_EQ(dialogs.pending(), 0);
}

} // namespace
