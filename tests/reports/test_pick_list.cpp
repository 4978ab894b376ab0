// The pick-list rules and the dialog with its three routines, over the
// report fixture's teams, matches and members.

#include "RunFixture.h"

#include "reports/PickList.h"
#include "reports/forms/ParamExpertForm.h"

#include <QLabel>
#include <QPushButton>
#include <QTableView>

using namespace pennant;
using namespace pennant::testing;

// Works upwards from the pure rules to the dialog. The rules cut a select's own order, build the
// new order clause, judge the number of rows picked, word the flags and find the row for a default
// date. The dialog tests then run the picking routines against the database, with a ModalDriver
// handler queued before each call because the routine blocks until its dialog closes. What comes
// back is a key, or a list of values, and a description changed through the reference passed in.
TEST(PickRules, CutOrderByCutsOnlyOutsideQuotesAndBrackets)
{
    // The blank before the cut stays, so a clause can follow directly. ORDER and BY may be parted
    // by a line break, but "border_by" must not count, nor may an order inside a subselect or a
    // quoted text.
    struct Case {
        const char *sql, *expected;
    } cases[] = {
        {"select Team_ID, Name from Teams order by Name desc", "select Team_ID, Name from Teams "},
        {"select a from T ORDER\n  BY 1", "select a from T "},
        {"select a from T where b = 'order by' Order By 2", "select a from T where b = 'order by' "},
        {"select a from T where c in (select x from U order by x)", "select a from T where c in (select x from U order by x)"},
        {"select border_by from T", "select border_by from T"},
        {"select a from T", "select a from T"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(CutOrderBy(QString::fromUtf8(c.sql)), QString::fromUtf8(c.expected)) << c.sql;
}

TEST(PickRules, OrderClauseAcceptsColumnsAndDirectionsOnly)
{
    // A sort without a direction gets one at its very end: "4,3,2" becomes "Order by 4,3,2 ASC".
    // One that states its own direction is left as it is. "0" means no order at all, whereas an
    // empty sort is refused. Anything beyond columns and directions throws, since the clause
    // becomes part of the statement.
    struct Case {
        const char *sort;
        bool descending;
        const char *expected; // nullptr: refused
    } cases[] = {
        {"0", false, ""},
        {"2", false, "Order by 2 ASC"},
        {"2", true, "Order by 2 DESC"},
        {"4,3,2", false, "Order by 4,3,2 ASC"},
        {"2 DESC", false, "Order by 2 DESC"},
        {"Surname, 1 asc", false, "Order by Surname, 1 asc"},
        {"p.Surname", false, "Order by p.Surname ASC"},
        {"2; delete from TEAMS", false, nullptr},
        {"1) union select", false, nullptr},
        {"", false, nullptr},
    };
    for (const Case &c : cases) {
        if (c.expected) {
            EXPECT_EQ(PickOrderClause(QString::fromUtf8(c.sort), c.descending), QString::fromUtf8(c.expected)) << c.sort;
        } else {
            EXPECT_THROW(PickOrderClause(QString::fromUtf8(c.sort), c.descending), EPYCException) << c.sort;
        }
    }
    // The choice list's clause adds no direction, unlike the one above.
    EXPECT_EQ(ChoiceOrderClause(QStringLiteral("2")), "Order by 2");
}

TEST(PickRules, RequiredAndMinimumCounts)
{
    // With 2 required, a default of 2 demands exactly two rows, while -100 allows none, one or
    // two. A default of 5 accepts one row but not none. With 0 required there is no upper limit
    // here, so nine rows pass.
    struct Case {
        int required, defaultValue, selected;
        bool accepted;
    } cases[] = {
        {2, 2, 2, true},  {2, 2, 1, false}, {2, 2, 3, false}, {2, 2, 0, false},
        {2, -100, 0, true}, {2, -100, 1, true}, {2, -100, 2, true}, {2, -100, 3, false},
        {2, 5, 1, true},  {2, 5, 0, false}, {0, 2, 9, true},
    };
    for (const Case &c : cases) {
        const QString warning = PickCountWarning(c.selected, PickCounts(true, c.required, c.defaultValue));
        EXPECT_EQ(warning.isEmpty(), c.accepted) << c.required << " " << c.defaultValue << " " << c.selected;
    }
    // The wording tells which bound was missed: one row of two speaks of "at least", three of "a
    // maximum".
    EXPECT_EQ(PickCountWarning(1, PickCounts(true, 2, 2)), "You have selected 1 row(s) when at least 2 are required.");
    EXPECT_EQ(PickCountWarning(3, PickCounts(true, 2, 2)),
              "You have selected 3 row(s) when a maximum of 2 are required.");
}

TEST(PickRules, FlagsShowAsYesAndNoExceptSexAndSinglesOrDoubles)
{
    EXPECT_EQ(PickFlagText(QStringLiteral("UMPIRE"), QStringLiteral("T")), "Yes");
    EXPECT_EQ(PickFlagText(QStringLiteral("Umpire"), QStringLiteral("F")), "No");
    // In these two columns the letter is itself the value, so F must not turn into "No". The
    // column name is matched in any case, and a text other than T or F passes through unchanged.
    EXPECT_EQ(PickFlagText(QStringLiteral("SEX"), QStringLiteral("F")), "F");
    EXPECT_EQ(PickFlagText(QStringLiteral("SinglesOrDoubles"), QStringLiteral("T")), "T");
    EXPECT_EQ(PickFlagText(QStringLiteral("UMPIRE"), QStringLiteral("X")), "X");
}

TEST(PickRules, DateDefaults)
{
    // days 100, 107, 114 ascending; 114, 107, 100 descending
    const auto finder = [](QList<qint64> days) {
        // A day that is not in the list gives -1, which lets the search move on to another day.
        return [days](qint64 d) { return int(days.indexOf(d)); };
    };
    EXPECT_EQ(DateDefaultRow(100, 114, 3, 200, finder({100, 107, 114})), 2); // beyond the end: the last
    EXPECT_EQ(DateDefaultRow(100, 114, 3, 105, finder({100, 107, 114})), 2); // within: the last, as written
    EXPECT_EQ(DateDefaultRow(114, 100, 3, 120, finder({114, 107, 100})), 0); // descending, after the first
    // Day 109 is not listed and neither is 108; 107 is, in row 1.
    EXPECT_EQ(DateDefaultRow(114, 100, 3, 109, finder({114, 107, 100})), 1); // searched down to 107
    // Day 99 lies before the earliest date, so searching downwards can find nothing and no row is
    // chosen.
    EXPECT_EQ(DateDefaultRow(114, 100, 3, 99, finder({114, 107, 100})), -1);
    EXPECT_EQ(DateDefaultRow(0, 0, 0, 5, finder({})), -1);
}

class PickDialog : public RunTest {};

TEST_F(PickDialog, OwnOrderIsReplacedAndSortZeroLeavesTheSelectAlone)
{
    // Each select's own order would put the other end of the list first: "desc" with sort "1" must
    // still give team 1, and the ascending one with "1 DESC" must give team 10.
    struct Case {
        const char *sql, *sort;
        int firstKey;
    } cases[] = {
        {"select Team_ID, Name from Teams where Team_ID > 0 order by Team_ID desc", "1", 1},
        {"select Team_ID, Name from Teams where Team_ID > 0 order by Team_ID", "1 DESC", 10},
        {"select Team_ID, Name from Teams where Team_ID > 3", "0", -1}, // unsorted: any first row
    };
    for (const Case &c : cases) {
        ModalDriver driver;
        // OK is clicked without selecting anything, so the row the dialog starts on is the one
        // returned.
        driver.then<TParamExpertForm>([](TParamExpertForm &f) { clickLater(f.btnOK); });
        QString description = QStringLiteral("Pick a team");
        const QVariant key = PickFromSQLList(QString::fromUtf8(c.sql), QString::fromUtf8(c.sort),
                                             QStringLiteral("Team ID\nTeam"), description);
        EXPECT_TRUE(driver.done());
        if (c.firstKey > 0) {
            EXPECT_EQ(key.toInt(), c.firstKey) << c.sql;
            // The prompt passed in has been overwritten with the picked row's second column.
            EXPECT_EQ(description, QStringLiteral("Team %1").arg(c.firstKey));
        } else {
            EXPECT_GT(key.toInt(), 3);
        }
    }
}

TEST_F(PickDialog, OneColumnIsKeyAndDescriptionAndNullDescribesAsZero)
{
    {
        ModalDriver driver;
        driver.then<TParamExpertForm>([](TParamExpertForm &f) {
            // Rows count from zero and names sort as text, so "Team 10" follows "Team 1": row 4 is
            // then "Team 4", not "Team 5".
            f.SelectRows({4});
            clickLater(f.btnOK);
        });
        QString description = QStringLiteral("Team");
        const QVariant key = PickFromSQLList(QStringLiteral("select Name from Teams where Team_ID > 0"), QStringLiteral("1"), {}, description);
        EXPECT_EQ(key.toString(), "Team 4");
        EXPECT_EQ(description, "Team 4");
    }
    {
        ModalDriver driver;
        driver.then<TParamExpertForm>([](TParamExpertForm &f) { clickLater(f.btnOK); });
        QString description = QStringLiteral("Middle name");
        // members 1 and 4 have no middle name: nulls sort first
        const QVariant key = PickFromSQLList(QStringLiteral("select MiddleName from Playraw where Player_ID in (1, 2)"),
                                             QStringLiteral("1"), {}, description);
        // The key stays null for the caller to recognise; only the description turns into "0".
        EXPECT_TRUE(key.isNull());
        EXPECT_EQ(description, "0");
    }
}

TEST_F(PickDialog, CancelResultsOfTheThreeRoutines)
{
    {
        ModalDriver driver;
        driver.then<TParamExpertForm>([](TParamExpertForm &f) { clickLater(f.btnCancel); });
        QString description = QStringLiteral("Team");
        // The first column here is text, so cancelling returns the special cancel text; with a
        // numeric first column, as in the next block, it returns 0. The description keeps its
        // prompt in this case.
        EXPECT_EQ(PickFromSQLList(QStringLiteral("select Name, Team_ID from Teams where Team_ID > 0"), QStringLiteral("1"), {}, description),
                  QVariant(PickCancelString));
        EXPECT_EQ(description, "Team");
    }
    {
        ModalDriver driver;
        driver.then<TParamExpertForm>([](TParamExpertForm &f) { clickLater(f.btnCancel); });
        QString description = QStringLiteral("Team");
        EXPECT_EQ(PickFromSQLList(QStringLiteral("select Team_ID, Name from Teams where Team_ID > 0"), QStringLiteral("1"), {}, description)
                      .toInt(),
                  0);
    }
    {
        ModalDriver driver;
        driver.then<TParamExpertForm>([](TParamExpertForm &f) { clickLater(f.btnCancel); });
        QString description = QStringLiteral("Team");
        bool option = true;
        const QVariant r = PickFromChoiceList(QStringLiteral("select Name, Team_ID from Teams where Team_ID > 0"), QStringLiteral("1"), {},
                                              description, QStringLiteral("Also later rounds"), &option, false, -100);
        // The choice list differs on cancel: it returns an empty text and leaves the option as the
        // caller set it.
        EXPECT_EQ(r, QVariant(QString()));
        EXPECT_TRUE(option);
    }
    {
        ModalDriver driver;
        driver.then<TParamExpertForm>([](TParamExpertForm &f) { clickLater(f.btnCancel); });
        QString description = QStringLiteral("Match");
        const QVariantList r = PickManyFromSQLList(QStringLiteral("select Match_ID, Match_Date from Matches"),
                                                   QStringLiteral("1"), {}, description, false, {}, false);
        // Picking many signals a cancel twice, by a list holding just 0 and by the description
        // "Cancel".
        EXPECT_EQ(r, QVariantList{0});
        EXPECT_EQ(description, "Cancel");
    }
    {
        ModalDriver driver;
        driver.then<TParamExpertForm>([](TParamExpertForm &f) {
            f.SelectRows({2});
            clickLater(f.btnOK);
        });
        QString description = QStringLiteral("Match");
        const QVariantList r = PickManyFromSQLList(QStringLiteral("select Match_ID, RoundNo, Match_Date from Matches"),
                                                   QStringLiteral("1"), {}, description, false, {}, false);
        // Once accepted, the list holds the row's columns in the order of the select, not the key
        // alone.
        EXPECT_EQ(r, (QVariantList{3, 0, QDate(2008, 2, 23)}));
        EXPECT_EQ(description, "0");
    }
}

TEST_F(PickDialog, RequiredCountKeepsTheDialogOpenUntilTheCountFits)
{
    // In the first case one row is too few and three are too many, which makes two warnings before
    // two rows fit. With -100 three rows are still too many, but an empty selection is accepted.
    struct Case {
        int defaultValue;
        QList<QList<int>> tries; // selections tried in turn; the last one is accepted
        int warnings;
    } cases[] = {
        {2, {{0}, {0, 1, 2}, {3, 5}}, 2},
        {-100, {{0, 1, 2}, {}}, 1},
        {-100, {{7}}, 0},
    };
    for (const Case &c : cases) {
        dialogs.clear();
        ModalDriver driver;
        driver.then<TParamExpertForm>([&c](TParamExpertForm &f) {
            EXPECT_EQ(f.RequiredLabel->text(), "2 required");
            for (const QList<int> &rows : c.tries) {
                f.SelectRows(rows);
                // The handler is called directly so that the dialog can refuse and stay open for
                // the next try; only the last one closes it.
                f.btnOKClick();
            }
        });
        QString description = QStringLiteral("Two teams");
        bool ok = false;
        const QVariant keys =
            PickFromSQLList(QStringLiteral("select Team_ID, Name from Teams where Team_ID > 0"), QStringLiteral("1"), {}, description, {},
                            true, true, false, c.defaultValue, 2, {}, false, &ok);
        // The second case accepts no rows and so returns an empty text; the flag confirms that it
        // was accepted.
        EXPECT_TRUE(ok);
        EXPECT_EQ(int(dialogs.asked().size()), c.warnings);
        QStringList expected;
        // Team ids start at 1 and are sorted upwards, so row r holds id r + 1: rows 3 and 5 give
        // "4" and "6", one to a line.
        for (int r : c.tries.last())
            expected << QString::number(r + 1);
        EXPECT_EQ(keys.toString(), expected.join(u'\n'));
    }
}

TEST_F(PickDialog, DateDefaultBeyondTheEndFocusesTheLastDate)
{
    ModalDriver driver;
    driver.then<TParamExpertForm>([](TParamExpertForm &f) { clickLater(f.btnOK); });
    QString description = QStringLiteral("Round date");
    // 30/12/1899 + 40000 days lies in 2009, after the last round
    const QVariant day = PickFromSQLList(QStringLiteral("select distinct Match_Date from Matches"), QStringLiteral("1"), {},
                                         description, {}, true, false, false, 40000);
    // The dates are sorted upwards, so the last row is the latest one, and OK returns it without a
    // selection being made.
    EXPECT_EQ(day.toDate(), QDate(2008, 4, 5));
}

TEST_F(PickDialog, FlagsAndCountsAsShown)
{
    // The form is never opened as a dialog: SetUpQuery alone fills the grid and the labels.
    TParamExpertForm form;
    // The constant F in a column named Sex sits beside a real flag, so one grid shows both
    // treatments: "No" for Umpire and a plain F for Sex.
    form.SetUpQuery(QStringLiteral("select Player_ID, Umpire, Cast('F' as char(1)) as Sex from Playraw where Player_ID > 0"), QStringLiteral("1"),
                    QStringLiteral("ID\nUmpire"), {}, true, true, false, -100, 0, {}, false);
    EXPECT_EQ(form.RecordsLabel->text(), "4 records");
    EXPECT_EQ(form.SelectedLabel->text(), "0 selected");
    QAbstractItemModel *m = form.Grid()->model();
    EXPECT_EQ(m->headerData(1, Qt::Horizontal).toString(), "Umpire");
    EXPECT_EQ(m->index(0, 1).data().toString(), "Yes");
    EXPECT_EQ(m->index(1, 1).data().toString(), "No");
    EXPECT_EQ(m->index(0, 2).data().toString(), "F");
    form.SelectRows({0, 2});
    EXPECT_EQ(form.SelectedLabel->text(), "2 selected");
    // GetFieldValues counts columns from one, while the model above counts from zero. Grid rows 0
    // and 2 hold members 1 and 3.
    EXPECT_EQ(form.GetFieldValues(1), "1\n3");

    TParamExpertForm empty;
    empty.SetUpQuery(QStringLiteral("select Player_ID from Playraw where Player_ID < 0"), QStringLiteral("1"), {}, {}, true,
                     false, false, -100, 0, {}, false);
    // isHidden() is asked because isVisible() would be false for any button of a form that has not
    // been shown.
    EXPECT_TRUE(empty.btnOK->isHidden());
}

TEST_F(PickDialog, ARefusedSelectRaisesTheDatabaseError)
{
    QString description = QStringLiteral("x");
    // A failing select raises an error rather than returning one of the cancel values, so callers
    // can tell the two apart.
    EXPECT_ANY_THROW(PickFromSQLList(QStringLiteral("select Nothing from Nowhere"), QStringLiteral("1"), {}, description));
}

TEST_F(PickDialog, TheSelectRunsReadOnly)
{
    TParamExpertForm form;
    // With "returning" an update yields rows just as a select does, so it could otherwise fill the
    // list. Sort "0" adds no order clause, which would make the statement fail for its syntax
    // instead.
    EXPECT_ANY_THROW(form.SetUpQuery(QStringLiteral("update Teams set Name = 'x' returning Team_ID"),
                                     QStringLiteral("0"), {}, {}, true, false, false, -100, 0, {}, false));
    // The throw alone would not prove that nothing was written, so the table is checked as well.
    EXPECT_EQ(row(QStringLiteral("select count(*) from Teams where Name = 'x'")).value(0).toInt(), 0);
}
