// The result template designer and the result-type dialog offscreen: what
// each command writes, what OK and Cancel keep, rights, and a failed save.
#include "CompFixture.h"

#include <competitions/forms/ResultTemplateForms.h>
#include <core/UserRights.h>
#include <platform/ui/FieldBindings.h>

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>

using namespace pennant;
using namespace pennant::competitions;
using pennant::testing::CompTest;

namespace {

// Templates 10 and 11 both hold type 1, with points 4 and 3, while the type itself carries 2.5.
// The three different values let a test tell whether a number came from the type or from one
// template's row in ResultCtrl.
class ResultTemplateFormsTest : public CompTest
{
protected:
    void SetUp() override
    {
        // Fifty letters T grant every right these tests use. A test that needs a missing right
        // turns one letter to F and loads the string again.
        UserRights().LoadFromLevelStr(QString(50, QLatin1Char('T')));
        exec("delete from ResultCtrl");
        exec("delete from ResultTemplates");
        exec("delete from ResultTypes");
        insertRow("RESULTTYPES", {{"RESULT_TYPE_ID", 1}, {"NAME", "Win"}, {"POINTS", 2.5}, {"OTHERTEAM", 2},
                                  {"SCOREFOR", "1"}, {"SCOREAG", "0"}});
        insertRow("RESULTTYPES", {{"RESULT_TYPE_ID", 2}, {"NAME", "Loss"}, {"POINTS", 0}});
        insertRow("RESULTTYPES", {{"RESULT_TYPE_ID", 3}, {"NAME", "Draw"}, {"POINTS", 1}});
        insertRow("RESULTTEMPLATES", {{"RESULT_ID", 10}, {"NAME", "Senior"}});
        insertRow("RESULTTEMPLATES", {{"RESULT_ID", 11}, {"NAME", "Junior"}});
        // The scores are left out here and in the next row, so they read as null, although type 1
        // has the scores 1 and 0.
        insertRow("RESULTCTRL", {{"RESULT_ID", 10}, {"RESULT_TYPE_ID", 1}, {"POINTS", 4}, {"OTHERTEAM", 2}});
        insertRow("RESULTCTRL", {{"RESULT_ID", 11}, {"RESULT_TYPE_ID", 1}, {"POINTS", 3}, {"OTHERTEAM", 2}});
    }
    // The rights outlive the form and are reached through a shared accessor, so they are cleared
    // to keep them out of the next test.
    void TearDown() override { UserRights().Clear(); }
    // TemplateID has to be set before FormShow, which loads the rows and the combo for that id.
    // FormShow is called directly, so no window needs to be shown.
    std::unique_ptr<TEditResultsTemplate> open(int templateId)
    {
        auto form = std::make_unique<TEditResultsTemplate>(conn());
        form->TemplateID = templateId;
        form->FormShow();
        return form;
    }
    // Each row comes back as one string with its fields joined by slashes and null spelled out.
    // The row inserted for template 10 reads "10/1/4/2/null/null". The ordering by template and
    // type makes whole lists comparable.
    QStringList ctrl()
    {
        return rows("select Result_ID, Result_Type_ID, Points, OtherTeam, ScoreFor, ScoreAg from ResultCtrl "
                    "order by 1, 2");
    }
    // Selects the row of Name in the unused grid.
    void pickUnused(TEditResultsTemplate &f, const QString &name)
    {
        // Column 0 holds the name. If no row matches, the current row stays as it was and nothing
        // reports it.
        for (int r = 0; r < f.UnusedTypes.recordCount(); ++r)
            if (f.UnusedGrid->model()->index(r, 0).data().toString() == name)
                f.UnusedGrid->setCurrentIndex(f.UnusedGrid->model()->index(r, 0));
    }
};

TEST_F(ResultTemplateFormsTest, ATemplateNotFoundShowsNothingSelectedAndEveryTypeUnused)
{
    auto form = open(99);
    EXPECT_EQ(form->TemplateCombo->currentIndex(), -1);
    EXPECT_EQ(form->TemplateCombo->count(), 2);
    EXPECT_EQ(form->TemplateRows.recordCount(), 0);
    EXPECT_EQ(form->UnusedTypes.recordCount(), 3);
    // Template 11 holds type 1 alone, so two of the three types stay unused.
    form = open(11);
    EXPECT_EQ(form->TemplateCombo->currentText(), "Junior");
    EXPECT_EQ(form->UnusedTypes.recordCount(), 2);
}

TEST_F(ResultTemplateFormsTest, OneTypeInTwoTemplatesKeepsTwoPointsValues)
{
    auto form = open(10);
    ASSERT_EQ(form->TemplateRows.recordCount(), 1);
    // Column 2 of the template grid is the points value, which goes from 4 to 5.5.
    ASSERT_TRUE(form->TemplateGrid->model()->setData(form->TemplateGrid->model()->index(0, 2), 5.5));
    EXPECT_TRUE(form->SaveButtonClick());
    EXPECT_EQ(form->result(), QDialog::Accepted);
    // Only the row of template 10 changes. Template 11 keeps its 3, and the check below shows that
    // the type keeps its own 2.5.
    EXPECT_EQ(ctrl(), (QStringList{"10/1/5.5/2/null/null", "11/1/3/2/null/null"}));
    EXPECT_EQ(rows("select Points from ResultTypes where Result_Type_ID=1"), QStringList{"2.5"});
}

TEST_F(ResultTemplateFormsTest, AddCopiesPointsAndOtherResultNotScoresAndCancelKeepsIt)
{
    // With its row gone, template 10 has Win among its unused types again, so Add can copy it.
    exec("delete from ResultCtrl where Result_ID=10");
    auto form = open(10);
    pickUnused(*form, "Win");
    form->AddTypeClick();
    // Points 2.5 and other result 2 come from the type, but its scores 1 and 0 do not, hence the
    // two nulls. The row is in the table before any save.
    EXPECT_EQ(ctrl().first(), "10/1/2.5/2/null/null");  // the fraction stays
    pickUnused(*form, "Loss");
    form->AddTypeClick();
    EXPECT_EQ(ctrl().at(1), "10/2/0/0/null/null");    // no other result: 0
    // A later point edit is dropped by Cancel; the added rows stay.
    form->TemplateGrid->model()->setData(form->TemplateGrid->model()->index(0, 2), 9);
    form->CancelButtonClick();
    EXPECT_EQ(form->result(), QDialog::Rejected);
    EXPECT_EQ(ctrl(), (QStringList{"10/1/2.5/2/null/null", "10/2/0/0/null/null", "11/1/3/2/null/null"}));

    // With every type in the template Add does nothing.
    form = open(10);
    // Win and Loss survived the Cancel, so Draw is the last unused type. Adding it gives the three
    // rows counted at the end, and the extra click must not make a fourth.
    pickUnused(*form, "Draw");
    form->AddTypeClick();
    ASSERT_EQ(form->UnusedTypes.recordCount(), 0);
    form->AddTypeClick();
    EXPECT_EQ(count("select count(*) from ResultCtrl where Result_ID=10"), 3);
}

TEST_F(ResultTemplateFormsTest, RemoveAsksAndNeedsTheDeleteRight)
{
    auto form = open(10);
    // Remove works on the current row of the template grid, so one has to be chosen first.
    form->TemplateGrid->setCurrentIndex(form->TemplateGrid->model()->index(0, 0));
    dialogs.answer(ui::Button::No, "Are you sure you wish to remove Win from the template?");
    form->RemoveRowClick();
    EXPECT_EQ(ctrl().size(), 2);
    QString noDelete(50, QLatin1Char('T'));
    // RightPosition counts from 1 and the string from 0, hence the subtraction.
    noDelete[RightPosition(wkDelete) - 1] = QLatin1Char('F');
    UserRights().LoadFromLevelStr(noDelete);
    form->RemoveRowClick();
    EXPECT_EQ(ctrl().size(), 2);
    // The list holds the earlier question answered with No and the refusal message. A third entry
    // would mean that the question was asked despite the missing right.
    EXPECT_EQ(dialogs.asked().size(), 2);  // the refusal, no question
    UserRights().LoadFromLevelStr(QString(50, QLatin1Char('T')));
    dialogs.answer(ui::Button::Yes);
    form->RemoveRowClick();
    // The row leaves the table as soon as Yes is given, without a click on Save.
    EXPECT_EQ(ctrl(), QStringList{"11/1/3/2/null/null"});
    EXPECT_EQ(form->TemplateRows.recordCount(), 0);
}

TEST_F(ResultTemplateFormsTest, NewTemplateAndNewTypeTakeCounterKeys)
{
    // The new template takes its key from the ResultType counter and the new type from
    // ResultField. The number standing in the counter is itself the key handed out, so 20 and 30
    // are expected, not 21 and 31.
    exec("Update Idctrl set ResultType=20, ResultField=30");
    auto form = open(10);
    dialogs.answerText("Veterans", "Enter New Template Name");
    form->SpeedButtonAddClick();
    EXPECT_EQ(form->TemplateID, 20);
    EXPECT_EQ(form->TemplateCombo->currentText(), "Veterans");
    // A new template has no rows in ResultCtrl, so all three types count as unused.
    EXPECT_EQ(form->UnusedTypes.recordCount(), 3);

    // The type dialog cancelled: the new type keeps its default name.
    int opened = 0;
    // This callback takes the place of opening the type dialog. Its return value tells the
    // designer whether the dialog was accepted, and here it is false because Cancel is clicked
    // after the name was typed.
    form->editResultType = [&](int id) {
        opened = id;
        TAddResultFieldForm dialog(conn());
        dialog.ResultTypeID = id;
        dialog.FormShow();
        qobject_cast<QLineEdit *>(dialog.Fields->editor("NAME"))->setText("Forfeit");
        dialog.CancelClick();
        return dialog.result() == QDialog::Accepted;
    };
    form->NewTypeClick();
    EXPECT_EQ(opened, 30);
    // The row is written before the dialog opens, with a name built from its key. Cancel therefore
    // drops "Forfeit" but leaves the type in the table.
    EXPECT_EQ(rows("select Name from ResultTypes where Result_Type_ID=30"), QStringList{"Result Field 30"});
    EXPECT_EQ(form->UnusedTypes.recordCount(), 3);  // not reread after Cancel
}

TEST_F(ResultTemplateFormsTest, EachEditButtonOpensTheTypeOfTheRowOverWhichItStands)
{
    auto form = open(10);
    QList<int> edited;
    // Only the ids are noted, and true is returned as if OK had been clicked.
    form->editResultType = [&](int id) {
        edited << id;
        return true;
    };
    // Over the template grid: the type of its selected row; over the unused grid: the selected unused type.
    form->TemplateGrid->setCurrentIndex(form->TemplateGrid->model()->index(0, 0));
    form->btnEditTemplateType->click();
    pickUnused(*form, "Draw");
    form->btnSmallEdit->click();
    // Win has id 1 and Draw id 3, so the order shows which grid each button read.
    EXPECT_EQ(edited, (QList<int>{1, 3}));
    // Without the edit right nothing is opened.
    QString noEdit(50, QLatin1Char('T'));
    noEdit[RightPosition(wkEdit) - 1] = QLatin1Char('F');
    UserRights().LoadFromLevelStr(noEdit);
    form->btnEditTemplateType->click();
    EXPECT_EQ(edited.size(), 2);
}

TEST_F(ResultTemplateFormsTest, ResultTypeDialogWritesOnOkWithEmptyScoresNull)
{
    TAddResultFieldForm dialog(conn());
    dialog.ResultTypeID = 1;
    dialog.FormShow();
    qobject_cast<QLineEdit *>(dialog.Fields->editor("NAME"))->setText("Home Win");
    // An emptied score must be saved as null, not as 0. The untouched ScoreAg keeps its real 0,
    // which shows that the two are told apart.
    qobject_cast<QLineEdit *>(dialog.Fields->editor("SCOREFOR"))->setText("");
    EXPECT_TRUE(dialog.OkClick());
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(rows("select Name, Points, ScoreFor, ScoreAg from ResultTypes where Result_Type_ID=1"),
              QStringList{"Home Win/2.5/null/0"});
}

TEST_F(ResultTemplateFormsTest, AFailedSaveKeepsTheDesignerOpen)
{
    auto form = open(10);
    form->TemplateGrid->model()->setData(form->TemplateGrid->model()->index(0, 2), 7);
    // The form still holds its edit of a row that no longer exists, so the save finds nothing to
    // update.
    exec("delete from ResultCtrl where Result_ID=10");  // another workstation removed the row
    dialogs.answer(ui::Button::No, "changed or deleted this record");  // no reload
    EXPECT_FALSE(form->SaveButtonClick());
    EXPECT_NE(form->result(), QDialog::Accepted);
    ASSERT_FALSE(dialogs.asked().isEmpty());
    EXPECT_TRUE(dialogs.asked().last().text.startsWith("Another user has changed or deleted this record"));
}

} // namespace
