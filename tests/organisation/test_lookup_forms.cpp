/*
 * Exercises the custom field and grade forms against the test database, comparing what the forms
 * show with what SQL reads back. Edits are held in the form until OKBtnClick, which returns false
 * when it refuses, so several tests query the table both before and after it. Rows are prepared
 * with SQL before a form opens, as opening is what loads them.
 */
#include "OrganisationFixture.h"

#include "organisation/CustomFields.h"
#include "organisation/forms/CustomFieldsForm.h"
#include "organisation/forms/CodesForms.h"
#include "organisation/forms/GradesForm.h"
#include "OnModal.h"
#include "TestOuterWindows.h"

#include <platform/ui/FormPosition.h>

#include <QComboBox>
#include <QLineEdit>
#include <QTableView>

using namespace pennant;
using namespace pennant::organisation;
using pennant::organisation::test::OrganisationTest;

namespace {

// Collects one field over all rows in dataset order, so an index in the result is also a row
// number.
QStringList column(db::DataSet &ds, const char *field)
{
    QStringList v;
    for (int r = 0; r < ds.recordCount(); ++r)
        v << ds.value(r, ds.fieldIndex(QString::fromLatin1(field))).toString();
    return v;
}

} // namespace

TEST_F(OrganisationTest, CustomFieldsListOneTablesConfigurableRowsInAnyCase)
{
    // A negative FIELDID keeps a row out of the list even though SHOWFIELD is T.
    exec(QStringLiteral("INSERT INTO CUSTOMFIELDS (FIELDID, TABLENAME, FIELDNAME, CUSTOMNAME, SHOWFIELD, LOCKED, DATATYPE) "
                        "VALUES (-5, 'CLUBS', 'HIDDEN', 'Never listed', 'T', 'F', 'A')"));
    // The expected number comes from the table itself, so the test does not depend on how many
    // rows the fixture supplies.
    const int clubs = count(QStringLiteral("SELECT COUNT(*) FROM CUSTOMFIELDS WHERE TABLENAME = 'CLUBS' AND FIELDID > 0"));
    ASSERT_GT(clubs, 0);
    // Case and a leading space in the table name must make no difference.
    for (const char *name : {"clubs", "CLUBS", " Clubs"}) {
        TEditCustomFieldsForm form(conn());
        form.OpenFormWith(QString::fromLatin1(name));
        EXPECT_EQ(form.fields().recordCount(), clubs) << name;
        EXPECT_FALSE(column(form.fields(), "CUSTOMNAME").contains(QStringLiteral("Never listed")));
        EXPECT_EQ(column(form.fields(), "TABLENAME").count(QStringLiteral("CLUBS")), clubs);
    }
    // The unknown type X gives an empty text.
    struct Case { const char *type; const char *text; } types[] = {
        {"A", "Text"}, {"N", "Number"}, {"D", "Date"}, {"B", "True/False"}, {"X", ""}};
    for (const Case &c : types)
        EXPECT_EQ(CustomFieldTypeText(QString::fromLatin1(c.type)), QString::fromLatin1(c.text));
}

TEST_F(OrganisationTest, ALockedCaptionCannotChangeButItsDisplayCanAndOkWritesBoth)
{
    signInAsAdmin();  // OK writes what was changed: the level's edit right
    exec(QStringLiteral("UPDATE CUSTOMFIELDS SET LOCKED = 'T', CUSTOMNAME = 'Founded', SHOWFIELD = 'F' WHERE FIELDID = 91"));
    TEditCustomFieldsForm form(conn());
    form.OpenFormWith(QStringLiteral("clubs"));
    QAbstractItemModel *m = form.grid()->model();
    // Rows are found by FIELDID because their place in the list is not fixed; the dataset row then
    // serves as the grid model's row.
    const int locked = column(form.fields(), "FIELDID").indexOf(QStringLiteral("91"));
    const int open = column(form.fields(), "FIELDID").indexOf(QStringLiteral("92"));
    ASSERT_GE(locked, 0);
    EXPECT_FALSE(m->flags(m->index(locked, 0)) & Qt::ItemIsEditable);
    // The flag only keeps the view from opening an editor. The model must also refuse a direct
    // write, or the locked caption could still change.
    EXPECT_FALSE(m->setData(m->index(locked, 0), QStringLiteral("Changed"), Qt::EditRole));
    EXPECT_TRUE(m->flags(m->index(locked, 1)) & Qt::ItemIsUserCheckable);  // Display: ticked, not typed
    EXPECT_TRUE(m->setData(m->index(locked, 1), QStringLiteral("T"), Qt::EditRole));
    EXPECT_TRUE(m->setData(m->index(open, 0), QStringLiteral("Sponsor Level"), Qt::EditRole));
    EXPECT_FALSE(m->flags(m->index(open, 2)) & Qt::ItemIsEditable);  // Locked
    EXPECT_FALSE(m->flags(m->index(open, 3)) & Qt::ItemIsEditable);  // Field Type
    // Nothing is written before OK.
    EXPECT_EQ(scalar(QStringLiteral("SELECT SHOWFIELD FROM CUSTOMFIELDS WHERE FIELDID = 91")).toString(), QStringLiteral("F"));
    // One OK saves both rows: 91 with only its display changed, and 92 with its new caption.
    EXPECT_TRUE(form.OKBtnClick());
    EXPECT_EQ(scalar(QStringLiteral("SELECT CUSTOMNAME FROM CUSTOMFIELDS WHERE FIELDID = 91")).toString(), QStringLiteral("Founded"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT SHOWFIELD FROM CUSTOMFIELDS WHERE FIELDID = 91")).toString(), QStringLiteral("T"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT CUSTOMNAME FROM CUSTOMFIELDS WHERE FIELDID = 92")).toString(),
              QStringLiteral("Sponsor Level"));
}

TEST_F(OrganisationTest, AGradeNeedsANameAndAnUnknownIdIsCreatedOnOk)
{
    signInAsAdmin();
    // Makes sure the id is unknown, so that the form starts a new grade instead of loading one.
    exec(QStringLiteral("DELETE FROM GRADES WHERE GRADE_ID = 4711"));
    TGradesForm form(conn());
    form.OpenFormWith(4711);
    // Only current competition levels with a level number above 0, by level.
    const QStringList levels = column(form.levels(), "SHOWNAME");
    EXPECT_FALSE(levels.contains(QStringLiteral("Overall")));
    EXPECT_EQ(levels.value(0), QStringLiteral("Senior"));

    // The name is still blank, so OK asks for it and the new row must not reach the table.
    EXPECT_FALSE(form.OKBtnClick());
    EXPECT_EQ(dialogs.asked().last().text.contains(QStringLiteral("You must enter a name for this grade")), true);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM GRADES WHERE GRADE_ID = 4711")), 0);

    qobject_cast<QLineEdit *>(form.fields()->editor(QStringLiteral("NAME")))->setText(QStringLiteral("A Grade"));
    auto *level = qobject_cast<QComboBox *>(form.fields()->editor(QStringLiteral("LEVELNO")));
    ASSERT_NE(level, nullptr);
    // The level is picked by its text, but its id is what gets stored: Reserves is saved as 328.
    level->setCurrentIndex(level->findText(QStringLiteral("Reserves")));
    EXPECT_TRUE(form.OKBtnClick());
    EXPECT_EQ(scalar(QStringLiteral("SELECT NAME FROM GRADES WHERE GRADE_ID = 4711")).toString(), QStringLiteral("A Grade"));
    EXPECT_EQ(count(QStringLiteral("SELECT LEVELNO FROM GRADES WHERE GRADE_ID = 4711")), 328);
}

TEST_F(OrganisationTest, AGradeWhoseLevelWasDeletedShowsAnEmptyLevelAndChoosingALevelKeepsTheGrades)
{
    signInAsAdmin();
    exec(QStringLiteral("INSERT INTO GRADES (GRADE_ID, NAME, LEVELNO) VALUES (4712, 'B Grade', 329)"));
    // RECSTATUS -1 marks the level as deleted while its row stays, so the grade still holds 329
    // with no entry in the list to match.
    exec(QStringLiteral("UPDATE CODES SET RECSTATUS = -1 WHERE UNIQUEID = 329"));
    TGradesForm form(conn());
    form.OpenFormWith(4712);
    auto *level = qobject_cast<QComboBox *>(form.fields()->editor(QStringLiteral("LEVELNO")));
    ASSERT_NE(level, nullptr);
    EXPECT_EQ(level->currentText(), QString());

    // Restores the level and moves the grade to 327, then a second form is opened to load the new
    // state.
    exec(QStringLiteral("UPDATE CODES SET RECSTATUS = 1 WHERE UNIQUEID = 329"));
    exec(QStringLiteral("UPDATE GRADES SET LEVELNO = 327 WHERE GRADE_ID = 4712"));
    TGradesForm again(conn());
    again.OpenFormWith(4712);
    // The competition levels open in select mode; a level chosen there
    // refreshes the list and leaves the grade's own level as it was.
    pennant::test::OnModal<TEditCodesForm> levelList([](TEditCodesForm &list) {
        EXPECT_EQ(list.CodeType, -21);
        EXPECT_TRUE(list.SelectMode);
        // 331 differs from the grade's 327 on purpose: if the form took over the chosen level, the
        // check after AddLevelClick would fail.
        list.SelectedCode = 331;
        list.accept();
    });
    again.AddLevelClick();
    // Proves that the modal list did open; otherwise the checks inside the callback would have
    // been skipped unnoticed.
    EXPECT_EQ(levelList.count, 1);
    EXPECT_EQ(again.grade().value(QStringLiteral("LEVELNO")).toInt(), 327);
    auto *levelAgain = qobject_cast<QComboBox *>(again.fields()->editor(QStringLiteral("LEVELNO")));
    EXPECT_EQ(levelAgain->currentText(), QStringLiteral("Senior"));
}

TEST_F(OrganisationTest, TheCustomFieldGridLayoutIsKeptBetweenOpenings)
{
    // Layouts are remembered only while this setting is on, so it comes before the first form.
    ui::setRememberFormSizes(true);
    {
        TEditCustomFieldsForm form(conn());
        form.OpenFormWith(QStringLiteral("CLUBS"));
        form.show();
        form.grid()->setColumnWidth(0, 233);
        form.grid()->setColumnHidden(3, true);
        // Even leaving through reject, without OK, has to keep the layout. The block then destroys
        // this form, so the next one can only get the width and hidden column from what was
        // stored.
        form.reject();
    }
    TEditCustomFieldsForm form(conn());
    form.OpenFormWith(QStringLiteral("CLUBS"));
    form.show();
    EXPECT_EQ(form.grid()->columnWidth(0), 233);
    EXPECT_TRUE(form.grid()->isColumnHidden(3));
    // The test did not hide this column itself; restoring a saved layout must not bring it into
    // view.
    EXPECT_TRUE(form.grid()->isColumnHidden(4));  // Field No stays hidden
    form.reject();
}
