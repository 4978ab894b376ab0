// "Edit Statistics" offscreen: adding, removing, order and the options.
#include "MatchFixture.h"

#include <results/forms/EditStatsForm.h>

#include <QAction>
#include <QItemSelectionModel>
#include <QLabel>
#include <QTableView>

using namespace pennant;
using namespace pennant::results;
using pennant::testing::MatchTest;

namespace {

// Adds to the match fixture one competition whose statistics are partly active. The kinds have
// separate id ranges: 40001 up for player games (-4), 40101 up for seasons (-7) and 40201 up for
// rounds (-6).
class StatsTest : public MatchTest
{
protected:
    static constexpr int Sport = 40, League = 95;

    StatsTest()
    {
        exec("insert into COMP (COMP_ID, NAME, SPORT_ID, COMPSTYLE, RECSTATUS) values (?, 'Stats League', ?, 1, 1)",
             {League, Sport});
        // Eight player game statistics (the eighth has a formula), three season ones, two round ones.
        for (int i = 1; i <= 8; ++i)
            exec("insert into STATCODES (UNIQUEID, CODETYPE, CODEID, STATID, SPORTID, NAME, ABBREV, DATATYPE,"
                 " FIELDSIZE, CALCULATED, SEASONSTATSQL) values (?, -4, ?, ?, ?, ?, ?, 'N', 0, ?, ?)",
                 {40000 + i, i, i, Sport, QString("Stat %1").arg(i), QString("S%1").arg(i), i == 8 ? "T" : "F",
                  i == 8 ? QVariant("STAT1+STAT2") : QVariant()});
        for (int i = 1; i <= 3; ++i)
            exec("insert into STATCODES (UNIQUEID, CODETYPE, CODEID, SPORTID, NAME, ABBREV) values (?, -7, ?, ?, ?, ?)",
                 {40100 + i, i, Sport, QString("Season %1").arg(i), QString("SS%1").arg(i)});
        for (int i = 1; i <= 2; ++i)
            exec("insert into STATCODES (UNIQUEID, CODETYPE, CODEID, SPORTID, NAME, ABBREV) values (?, -6, ?, ?, ?, ?)",
                 {40200 + i, i, Sport, QString("Round %1").arg(i), QString("R%1").arg(i)});
        // Statistics 1 to 5 become active at positions 0 to 4, which leaves 6, 7 and 8 in the
        // inactive list.
        for (int i = 1; i <= 5; ++i)
            active(-4, 40000 + i, i, i - 1);
    }

    // Writes an active row directly, past the editor. The display name is made from the unique id,
    // so it can be told from the definition's own name.
    void active(int kind, int uniqueId, int codeId, int order)
    {
        exec("insert into ACTIVESTATS (COMPID, CODETYPE, UNIQUEID, CODEID, DISPLAYORDER, DISPLAYNO, DISPLAYNAME, CALC,"
             " DEFAULTSORT, SORTDIR) values (?, ?, ?, ?, ?, 10, ?, 'F', 'F', 0)",
             {League, kind, uniqueId, codeId, order, QString("Name %1").arg(uniqueId)});
    }

    // Gives the stored list as code@position, for example 3@1. It reads in its own read-committed
    // transaction, so it sees what the form has committed and not work still open.
    QStringList orders(int kind)
    {
        QStringList out;
        db::Transaction tr(conn(), db::TransactionOptions::readOnlyCommitted());
        db::Query q(tr, "select CODEID, DISPLAYORDER from ACTIVESTATS where COMPID=? and CODETYPE=? order by"
                        " DISPLAYORDER");
        q.setParams({League, kind});
        for (q.open(); !q.eof(); q.next())
            out << QString("%1@%2").arg(q.asInt(0)).arg(q.asInt(1));
        return out;
    }

    static void selectRows(QTableView *grid, const QList<int> &rows)
    {
        // Clearing first makes the result independent of an earlier selection; after that each
        // call adds one whole row to it.
        grid->selectionModel()->clearSelection();
        for (int r : rows)
            grid->selectionModel()->select(grid->model()->index(r, 0),
                                           QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
};

} // namespace

TEST_F(StatsTest, AddingThreeToFiveNumbersTheListWithoutGapsAndOnlyThatMarksAChange)
{
    TEditStatsForm form(conn());
    form.OpenStats(League, -4);
    EXPECT_EQ(form.ActiveCount->text(), "5 active statistics");
    EXPECT_EQ(form.InactiveCount->text(), "3 inactive statistics");
    // Order, names and flags are not a change of the list.
    form.selectActive(2);
    // Statistic 3 goes from position 2 to 1 and changes places with statistic 2. The move is
    // stored at once, without waiting for the form to close.
    form.MoveUpClick();
    script.answer(ui::Button::Yes, "turn on \"Upload to Web\"");
    form.UploadItem->trigger();
    EXPECT_FALSE(form.Changed());
    EXPECT_EQ(orders(-4), (QStringList{"1@0", "3@1", "2@2", "4@3", "5@4"}));

    selectRows(form.InactiveGrid, {0, 1, 2});
    form.AddClick();
    EXPECT_TRUE(form.Changed());
    EXPECT_EQ(form.ActiveCount->text(), "8 active statistics");
    EXPECT_EQ(form.InactiveCount->text(), "0 inactive statistics");
    const QStringList after = orders(-4);
    ASSERT_EQ(after.size(), 8);
    // The order of the codes is not checked here, just that the positions run from 0 to 7 without
    // a gap or a duplicate.
    for (int i = 0; i < 8; ++i)
        EXPECT_TRUE(after[i].endsWith(QString("@%1").arg(i))) << after.join(' ').toStdString();
    // The new row takes its name and its calculated flag from the definition: statistic 8 is the
    // one that has a formula.
    EXPECT_EQ(count("select count(*) from ACTIVESTATS where COMPID=? and UNIQUEID=40008 and CALC='T' and"
                    " DISPLAYNO=10 and DISPLAYNAME='Stat 8'",
                    {League}),
              1);
    // The formula shows abbreviations; the calculated status can be changed for it.
    ASSERT_TRUE(form.editor().Active.locate("UNIQUEID", 40008));
    // The stored formula is STAT1+STAT2; for display each statistic number is replaced by that
    // statistic's abbreviation in braces.
    EXPECT_EQ(form.editor().Active.value("FORMULA").toString(), "{S1}+{S2}");
    form.UpdateMenu();
    EXPECT_TRUE(form.CalculatedItem->isVisible());

    // Removing two: asked once, renumbered, back in the inactive list.
    selectRows(form.ActiveGrid, {0, 1});
    script.answer(ui::Button::Yes, "Are you sure you wish to remove the 2 selected stats?");
    form.RemoveClick();
    EXPECT_EQ(form.ActiveCount->text(), "6 active statistics");
    EXPECT_EQ(form.InactiveCount->text(), "2 inactive statistics");
    const QStringList left = orders(-4);
    for (int i = 0; i < left.size(); ++i)
        EXPECT_TRUE(left[i].endsWith(QString("@%1").arg(i))) << left.join(' ').toStdString();
}

// The third of three statistics is refused: none of them joins, the lists
// show what is stored, nothing counts as a change, and the box names the work.
TEST_F(StatsTest, AFailedAddKeepsNoneOfTheStatisticsAndSaysWhere)
{
    exec("create exception E_NO_STAT 'statistic refused'");
    // The trigger refuses just statistic 8, the last of the three selected. The first two inserts
    // can therefore succeed before the failure, and they have to be undone with it.
    exec("create trigger T_NO_STAT for ACTIVESTATS before insert as begin"
         " if (new.UNIQUEID = 40008) then exception E_NO_STAT; end");
    TEditStatsForm form(conn());
    form.OpenStats(League, -4);
    const QStringList before = orders(-4);
    selectRows(form.InactiveGrid, {0, 1, 2});
    form.AddClick();
    ASSERT_EQ(script.asked().size(), 1);
    const QString shown = script.asked().first().text;
    EXPECT_TRUE(shown.startsWith("An error has occurred in updating stats. The error message was\n"))
        << shown.toStdString();
    // The database's own message must reach the user, but the statement that failed must not.
    EXPECT_TRUE(shown.contains("statistic refused")) << shown.toStdString();
    EXPECT_FALSE(shown.contains("Insert into", Qt::CaseInsensitive)) << shown.toStdString();
    // Both the stored rows and the counts on the form must be back where they began; a form that
    // moved its rows before the commit would fail here.
    EXPECT_EQ(orders(-4), before);
    EXPECT_EQ(form.ActiveCount->text(), "5 active statistics");
    EXPECT_EQ(form.InactiveCount->text(), "3 inactive statistics");
    EXPECT_FALSE(form.Changed());
}

TEST_F(StatsTest, MovesStopAtTheEnds)
{
    TEditStatsForm form(conn());
    form.OpenStats(League, -4);
    form.selectActive(0);
    form.UpdateMenu();
    EXPECT_FALSE(form.MoveUpItem->isEnabled());
    EXPECT_TRUE(form.MoveDownItem->isEnabled());
    // Calls the handler directly although its menu item is disabled: the handler itself must do
    // nothing at the end of the list, whoever calls it.
    form.MoveUpClick();
    form.selectActive(4);
    form.UpdateMenu();
    EXPECT_FALSE(form.MoveDownItem->isEnabled());
    form.MoveDownClick();
    EXPECT_EQ(orders(-4), (QStringList{"1@0", "2@1", "3@2", "4@3", "5@4"}));
    // The last row is still selected after the refused move, so this one takes statistic 5 from
    // position 4 to 3 and pushes 4 down.
    form.MoveUpClick();
    EXPECT_EQ(orders(-4), (QStringList{"1@0", "2@1", "3@2", "5@3", "4@4"}));
}

TEST_F(StatsTest, ASecondDefaultSortFieldClearsTheFirst)
{
    active(-7, 40101, 1, 0);
    active(-7, 40102, 2, 1);
    TEditStatsForm form(conn());
    form.OpenStats(League, -7);
    form.selectActive(0);
    // Two questions in a fixed order: the confirmation, then the direction. The number of the
    // chosen answer is what lands in SORTDIR, 1 here and 0 for the second field.
    script.answer(ui::Button::Yes, "Are you sure that you wish to set Season 1 as the default sort field?")
        .answerChoice(1, "Select the sort direction for Season 1");
    form.SetSortItem->trigger();
    EXPECT_EQ(count("select count(*) from ACTIVESTATS where UNIQUEID=40101 and DEFAULTSORT='T' and SORTDIR=1"), 1);
    form.selectActive(1);
    script.answer(ui::Button::Yes, "Season 2").answerChoice(0, "Season 2");
    form.SetSortItem->trigger();
    EXPECT_EQ(count("select count(*) from ACTIVESTATS where UNIQUEID=40102 and DEFAULTSORT='T' and SORTDIR=0"), 1);
    // A competition keeps at most one default sort field of this kind, so setting the second must
    // clear the flag on the first.
    EXPECT_EQ(count("select count(*) from ACTIVESTATS where UNIQUEID=40101 and DEFAULTSORT='T'"), 0);
    // Removing the flag asks and clears it.
    ASSERT_TRUE(form.editor().Active.locate("UNIQUEID", 40102));
    form.UpdateMenu();
    ASSERT_TRUE(form.RemoveSortItem->isVisible());
    script.answer(ui::Button::Yes, "Are you sure that you wish to remove Season 2 as the default sort field?");
    form.RemoveSortItem->trigger();
    EXPECT_EQ(count("select count(*) from ACTIVESTATS where COMPID=? and DEFAULTSORT='T'", {League}), 0);
    EXPECT_EQ(script.pending(), 0);
}

TEST_F(StatsTest, TopNTakesOnlyANonZeroWholeNumber)
{
    TEditStatsForm form(conn());
    form.OpenStats(League, -6);
    EXPECT_TRUE(form.UpDown->isHidden());
    selectRows(form.InactiveGrid, {0});
    form.AddClick();
    // For round statistics the stored name is built from the definition's name and the starting
    // count of 10.
    EXPECT_EQ(count("select count(*) from ACTIVESTATS where COMPID=? and CODETYPE=-6 and DISPLAYNAME='Round 1 - Top 10'"
                    " and DISPLAYNO=10",
                    {League}),
              1);
    struct Case { const char *typed; int stored; };
    // The order matters: the first three inputs are refused and must leave the 10 from the add.
    // Then -5 is accepted, as a negative number is allowed, and 12 replaces it.
    for (const Case &c : {Case{"0", 10}, Case{"", 10}, Case{"abc", 10}, Case{"-5", -5}, Case{"12", 12}}) {
        form.selectActive(0);
        script.answerText(c.typed, "Enter new value for Top N");
        form.TopNoItem->trigger();
        EXPECT_EQ(scalar("select DISPLAYNO from ACTIVESTATS where COMPID=? and UNIQUEID=40201", {League}).toInt(),
                  c.stored)
            << c.typed;
    }
    EXPECT_EQ(script.pending(), 0);
}

TEST_F(StatsTest, DecimalPlacesBelongToTheDefinition)
{
    TEditStatsForm form(conn());
    form.OpenStats(League, -4);
    form.selectActive(0);
    form.UpdateMenu();
    ASSERT_TRUE(form.DecimalsItem->isVisible());
    script.answerText("2", "Enter new value for decimal places");
    form.DecimalsItem->trigger();
    // The number is written to the definition in STATCODES and not to this competition's row, so
    // it is not a setting of one competition. The open list must show the new value as well.
    EXPECT_EQ(scalar("select FIELDSIZE from STATCODES where UNIQUEID=40001").toInt(), 2);
    EXPECT_EQ(form.editor().Active.value("FIELDSIZE").toInt(), 2);
}

// Another user changed the statistic after the list was read: the option
// writes nothing, says so and offers Reload; after it the option writes.
TEST_F(StatsTest, AnOptionAnotherUserChangedMeanwhileIsToldAndReloadShowsIt)
{
    TEditStatsForm form(conn());
    form.OpenStats(League, -4);
    const QString changed = "changed or deleted this record";
    // Each case pairs a change made behind the form's back with the option that then tries to
    // write the same field. The actions belong to the form, so the table has to be built after it.
    struct Case
    {
        const char *what, *otherUser, *stored;
        QAction *option;
        const char *prompt, *typed;
    } cases[] = {
        {"top N", "update ACTIVESTATS set DISPLAYNO=20 where COMPID=95 and UNIQUEID=40001",
         "select DISPLAYNO from ACTIVESTATS where COMPID=95 and UNIQUEID=40001", form.TopNoItem,
         "Enter new value for Top N", "12"},
        {"decimal places", "update STATCODES set FIELDSIZE=3 where UNIQUEID=40001",
         "select FIELDSIZE from STATCODES where UNIQUEID=40001", form.DecimalsItem,
         "Enter new value for decimal places", "2"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Starts each case from the stored values, so that the conflict comes from the update
        // below and not from the case before.
        form.editor().Reload();
        form.selectActive(0);
        form.UpdateMenu();
        // Runs after the list was read, which makes the form's copy out of date: the stored value
        // becomes 20 or 3 while the form still holds the old one.
        exec(c.otherUser);
        const QString theirs = scalar(c.stored).toString();
        // Answering No keeps the old copy, so the second try must meet the same conflict.
        // Answering Yes reads the list again, but still does not write the typed value.
        for (const ui::Button reload : {ui::Button::No, ui::Button::Yes}) {
            form.selectActive(0);
            script.answerText(c.typed, c.prompt).answer(reload, changed);
            c.option->trigger();
            EXPECT_EQ(scalar(c.stored).toString(), theirs) << "nothing written";
        }
        form.selectActive(0);
        // No conflict answer is queued this time: after the reload the form's copy matches the
        // stored row, and the typed value goes in.
        script.answerText(c.typed, c.prompt);
        c.option->trigger();
        EXPECT_EQ(scalar(c.stored).toString(), QString(c.typed)) << "after the reload it writes";
    }
    EXPECT_EQ(script.pending(), 0);
}
