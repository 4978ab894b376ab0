/*
 * Checks the list of sports and the edit form behind it: which sports are listed, which statistics
 * may be edited, and when changes reach the database. A form is given its SportID, loaded, changed
 * through bound editors and grid models, then confirmed or rejected. The stored rows are read back
 * with SQL. The sport row and its statistic lists are saved together on OK, so the tests look at
 * both sides after success, failure and cancel.
 */
#include "OrganisationFixture.h"

#include "organisation/SportAdministration.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/ListEditForm.h"
#include "organisation/forms/SportForms.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>

using namespace pennant;
using namespace pennant::organisation;
using pennant::organisation::test::OrganisationTest;

namespace {

// Adds lookups into the grids and the stored rows. In stat(), code type -4 is the player match
// list shown on page 0, and -6 is the round list that takes copies from it.
class SportForms : public OrganisationTest {
protected:
    // GoogleTest calls this before each test body, so the tests start signed in.
    void SetUp() override { signInAsAdmin(); }

    // The cell of a page's grid in the row of statistic Code and the column of Caption.
    static QModelIndex cell(TSportForm &f, int page, int code, const QString &caption)
    {
        // The row is found by the integer in column 0, so that column must hold the statistic's
        // number. With no such row the result is an invalid index; an unknown caption leaves
        // column at -1. Tests that write to a cell rely on both being found.
        QAbstractItemModel *m = f.statGrid(page)->model();
        int column = -1;
        for (int c = 0; c < m->columnCount(); ++c)
            if (m->headerData(c, Qt::Horizontal).toString() == caption)
                column = c;
        for (int r = 0; r < m->rowCount(); ++r)
            if (m->index(r, 0).data(Qt::EditRole).toInt() == code)
                return m->index(r, column);
        return {};
    }
    QVariant stat(int sport, int codeType, int code, const QString &column)
    {
        // A column name cannot be a bound parameter, so it is put into the text; the key values
        // are bound.
        return scalar(QStringLiteral("select %1 from StatCodes where SportID=:S and CodeType=:T and CodeID=:C").arg(column),
                      {sport, codeType, code});
    }
    QVariant sport(int id, const QString &column)
    {
        return scalar(QStringLiteral("select %1 from Sports where ID=:ID").arg(column), {id});
    }
    // Error messages are recorded in the same list as questions, so this finds them too.
    bool questionAsked(const QString &words) const
    {
        for (const ui::Question &q : dialogs.asked())
            if (q.text.contains(words))
                return true;
        return false;
    }
};

// A wrong field name or an editor that is not a line edit ends only this helper; the calling test
// goes on.
void type(ui::FieldBindings *fields, const char *field, const QString &text)
{
    auto *line = qobject_cast<QLineEdit *>(fields->editor(QString::fromLatin1(field)));
    ASSERT_NE(line, nullptr) << field;
    line->setText(text);
}

} // namespace

TEST_F(SportForms, TheListShowsTheSportsOfTheEditionWithTheDefaultSportSelected)
{
    // Set before the form is built, because the constructor already loads the list and selects the
    // row.
    Globals().DefaultSport = 5;
    {
        TEditSportForm list(conn());
        EXPECT_EQ(list.lblCount->text(), QStringLiteral("23 sports"));
        EXPECT_EQ(list.sports().value(QStringLiteral("ID")).toInt(), 5);
        // Sport numbers start at 0, so sport 5 is the sixth row, which has index 5.
        EXPECT_EQ(list.grid()->currentIndex().row(), 5);
    }
    // The filter is a whole where clause, read when a list is constructed. The first form is gone
    // by now, and the second lists just the three sports named.
    Globals().ClientSportFilter = QStringLiteral("where ID in (0, 5, 7)");
    TEditSportForm list(conn());
    EXPECT_EQ(list.lblCount->text(), QStringLiteral("3 sports"));
    EXPECT_TRUE(list.sports().transaction().options().readOnly);  // the edition's filter runs read-only
}

TEST_F(SportForms, NetballPointsAreSavedAndShownWhenReopened)
{
    TEditSportForm list(conn());
    list.show();
    ASSERT_TRUE(list.sports().locate(QStringLiteral("ID"), 5));
    // Runs in place of the modal form when btnEdit is clicked, and has to return the dialog result
    // itself.
    list.showSportForm = [&](TSportForm &f) {
        f.show();
        EXPECT_EQ(f.fields()->editor(QStringLiteral("ALTERNATE_NAME")), nullptr);  // sport 0's own name only
        type(f.fields(), "WIN_PTS", QStringLiteral("3"));
        type(f.fields(), "FORFEIT_WIN_FOR", QStringLiteral("15"));
        return f.OKBtnClick() ? QDialog::Accepted : QDialog::Rejected;
    };
    list.btnEdit->click();
    EXPECT_DOUBLE_EQ(sport(5, QStringLiteral("WIN_PTS")).toDouble(), 3.0);
    EXPECT_DOUBLE_EQ(sport(5, QStringLiteral("FORFEIT_WIN_FOR")).toDouble(), 15.0);
    // A column nobody typed into: saving the points must not disturb it.
    EXPECT_EQ(sport(5, QStringLiteral("HIGHLIGHTS1_CAPTION")).toString(), QStringLiteral("Goal Shooters"));
    // The list has to show the saved value and still stand on the same sport after its refresh.
    EXPECT_EQ(list.sports().value(QStringLiteral("ID")).toInt(), 5);
    EXPECT_DOUBLE_EQ(list.sports().value(QStringLiteral("WIN_PTS")).toDouble(), 3.0);

    // Replaces the first callback, so the second click only looks and then cancels. The number
    // must come back as "3", without trailing decimals.
    list.showSportForm = [&](TSportForm &f) {
        f.show();
        EXPECT_EQ(qobject_cast<QLineEdit *>(f.fields()->editor(QStringLiteral("WIN_PTS")))->text(), QStringLiteral("3"));
        f.reject();
        return f.result();
    };
    list.btnEdit->click();
}

TEST_F(SportForms, SportZeroStatisticsAreEditedAndCopiedToTheRoundStatisticOfTheSameNumber)
{
    // A round statistic of another number is the current row of the round list.
    TSportForm f(conn());
    // Load() takes no argument and reads SportID, so the order matters.
    f.SportID = 0;
    ASSERT_TRUE(f.Load());
    f.show();
    ASSERT_NE(f.fields()->editor(QStringLiteral("ALTERNATE_NAME")), nullptr);
    type(f.fields(), "ALTERNATE_NAME", QStringLiteral("Korfball"));
    // Moves the round list away from statistic 1. If the copy went to the current row instead of
    // the matching number, the checks after OK would catch it.
    f.editor()->stats(2).last();

    QAbstractItemModel *player = f.statGrid(0)->model();
    const QModelIndex abbrev = cell(f, 0, 1, QStringLiteral("Abbreviation"));
    const QModelIndex name = cell(f, 0, 1, QStringLiteral("Stat Name"));
    const QModelIndex size = cell(f, 0, 1, QStringLiteral("Size/Dec Pts"));
    ASSERT_TRUE(abbrev.isValid() && name.isValid() && size.isValid());
    EXPECT_TRUE(player->flags(abbrev) & Qt::ItemIsEditable);
    // Sport 0 is editable cell by cell: the Active column stays closed even here.
    EXPECT_FALSE(player->flags(cell(f, 0, 1, QStringLiteral("Active"))) & Qt::ItemIsEditable);
    ASSERT_TRUE(player->setData(abbrev, QStringLiteral("GLS")));
    ASSERT_TRUE(player->setData(name, QStringLiteral("Goals")));
    ASSERT_TRUE(player->setData(size, 2));
    // Nothing is written before OK.
    EXPECT_EQ(stat(0, -4, 1, QStringLiteral("ABBREV")).toString(), QStringLiteral("STAT1"));

    ASSERT_TRUE(f.OKBtnClick());
    EXPECT_EQ(stat(0, -4, 1, QStringLiteral("ABBREV")).toString(), QStringLiteral("GLS"));
    EXPECT_EQ(stat(0, -4, 1, QStringLiteral("NAME")).toString(), QStringLiteral("Goals"));
    // Only the name was typed; the English name is expected to follow it.
    EXPECT_EQ(stat(0, -4, 1, QStringLiteral("NAME_EN")).toString(), QStringLiteral("Goals"));
    EXPECT_EQ(stat(0, -4, 1, QStringLiteral("FIELDSIZE")).toInt(), 2);
    // The round statistic of number 1 takes them, not the round list's current row.
    EXPECT_EQ(stat(0, -6, 1, QStringLiteral("ABBREV")).toString(), QStringLiteral("GLS"));
    EXPECT_EQ(stat(0, -6, 1, QStringLiteral("NAME")).toString(), QStringLiteral("Goals"));
    EXPECT_EQ(stat(0, -6, 1, QStringLiteral("FIELDSIZE")).toInt(), 2);
    // Statistic 10 of the round list keeps its own abbreviation, so the copy touched the matching
    // number only.
    EXPECT_EQ(stat(0, -6, 10, QStringLiteral("ABBREV")).toString(), QStringLiteral("STAT10"));
    EXPECT_EQ(sport(0, QStringLiteral("ALTERNATE_NAME")).toString(), QStringLiteral("Korfball"));
}

TEST_F(SportForms, OtherSportsStatisticsAreReadOnly)
{
    TSportForm f(conn());
    f.SportID = 1;  // football
    ASSERT_TRUE(f.Load());
    f.show();
    for (int page = 0; page < 5; ++page) {
        SCOPED_TRACE(page);
        QAbstractItemModel *m = f.statGrid(page)->model();
        // The lock is checked twice, on the data set and on the cells of the grid.
        EXPECT_EQ(f.editor()->stats(page).updateMode(), db::UpdateMode::ReadOnly);
        for (int r = 0; r < m->rowCount(); ++r)
            for (int c = 0; c < m->columnCount(); ++c)
                ASSERT_FALSE(m->flags(m->index(r, c)) & Qt::ItemIsEditable) << r << "," << c;
    }
    // An empty grid would let the loops above pass without testing a cell.
    EXPECT_GT(f.statGrid(0)->model()->rowCount(), 0);
    const QModelIndex abbrev = f.statGrid(0)->model()->index(0, 1);
    // Calling the model directly skips the grid's own editing rules, so the model itself must
    // refuse.
    EXPECT_FALSE(f.statGrid(0)->model()->setData(abbrev, QStringLiteral("X")));
    EXPECT_EQ(f.pages()->tabText(0), QStringLiteral("Player Match Stats"));
    EXPECT_EQ(f.pages()->tabText(4), QStringLiteral("Team Season Stats"));
}

TEST_F(SportForms, FormulasAreShownWithAbbreviationsInBraces)
{
    // The formula names statistics as stat plus StatID, in mixed case. With statistic 1
    // abbreviated G and 2 abbreviated B, stat1+STAT2 must read {G}+{B}. The rows are changed
    // before Load(), which reads them.
    exec(QStringLiteral("update StatCodes set SeasonStatSQL='stat1+STAT2' where SportID=0 and CodeType=-4 and CodeID=3"));
    exec(QStringLiteral("update StatCodes set Abbrev='G', Abbrev_EN='G' where SportID=0 and CodeType=-4 and StatID=1"));
    exec(QStringLiteral("update StatCodes set Abbrev='B', Abbrev_EN='B' where SportID=0 and CodeType=-4 and StatID=2"));
    TSportForm f(conn());
    f.SportID = 0;
    ASSERT_TRUE(f.Load());
    EXPECT_EQ(cell(f, 0, 3, QStringLiteral("Formula")).data().toString(), QStringLiteral("{G}+{B}"));
    // A statistic without a season formula shows none.
    EXPECT_EQ(cell(f, 0, 1, QStringLiteral("Formula")).data().toString(), QString());
    EXPECT_EQ(cell(f, 0, 1, QStringLiteral("Stat Type")).data().toString(), QStringLiteral("Number"));
    f.reject();
}

TEST_F(SportForms, AFailingStatisticListLeavesTheSportRowAndKeepsTheFormOpen)
{
    // A check constraint makes the database itself refuse the abbreviation, so the error arises in
    // the middle of the save and not in a check of the form.
    exec(QStringLiteral("alter table StatCodes add constraint CHK_NO_BAD check (Abbrev is null or Abbrev<>'BAD')"));
    TSportForm f(conn());
    f.SportID = 0;
    ASSERT_TRUE(f.Load());
    f.show();
    type(f.fields(), "WIN_PTS", QStringLiteral("9"));
    ASSERT_TRUE(f.statGrid(0)->model()->setData(cell(f, 0, 2, QStringLiteral("Abbreviation")), QStringLiteral("BAD")));
    EXPECT_FALSE(f.OKBtnClick());
    EXPECT_TRUE(f.isVisible());
    EXPECT_TRUE(questionAsked(QStringLiteral("An error has occurred in updating player match stats")));
    // The points were changed to 9 in the same form. Finding 4 shows that the failed list also
    // kept the sport row from being stored.
    EXPECT_DOUBLE_EQ(sport(0, QStringLiteral("WIN_PTS")).toDouble(), 4.0);
    // The copy to the round list must not remain either.
    EXPECT_EQ(stat(0, -6, 2, QStringLiteral("ABBREV")).toString(), QStringLiteral("STAT2"));

    // Corrected, the same changes are saved.
    ASSERT_TRUE(f.statGrid(0)->model()->setData(cell(f, 0, 2, QStringLiteral("Abbreviation")), QStringLiteral("GOOD")));
    EXPECT_TRUE(f.OKBtnClick());
    EXPECT_DOUBLE_EQ(sport(0, QStringLiteral("WIN_PTS")).toDouble(), 9.0);
    EXPECT_EQ(stat(0, -4, 2, QStringLiteral("ABBREV")).toString(), QStringLiteral("GOOD"));
    EXPECT_EQ(stat(0, -6, 2, QStringLiteral("ABBREV")).toString(), QStringLiteral("GOOD"));
}

// Changes one field of the sport and one statistic, so that a cancel is tested for both kinds of
// pending edit.
TEST_F(SportForms, CancelWritesNothing)
{
    TSportForm f(conn());
    f.SportID = 0;
    ASSERT_TRUE(f.Load());
    f.show();
    type(f.fields(), "WIN_PTS", QStringLiteral("7"));
    ASSERT_TRUE(f.statGrid(0)->model()->setData(cell(f, 0, 1, QStringLiteral("Abbreviation")), QStringLiteral("ZZ")));
    f.reject();
    EXPECT_DOUBLE_EQ(sport(0, QStringLiteral("WIN_PTS")).toDouble(), 4.0);
    EXPECT_EQ(stat(0, -4, 1, QStringLiteral("ABBREV")).toString(), QStringLiteral("STAT1"));
}
