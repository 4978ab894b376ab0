// "Ladder Template Designer" and "Ladder Templates" offscreen, on a real
// database, every question answered by the scripted dialogs.
#include "LadderFixture.h"

#include "TestLadderWindows.h"
#include "core/GlobalState.h"
#include "core/UserRights.h"
#include "fixtures/CompetitionDialogs.h"
#include "ladders/forms/LadderDesignForms.h"
#include "ladders/forms/ViewNewLadders.h"
#include "platform/ui/FieldBindings.h"

#include <platform/dialogs/ScriptedDialogs.h>

#include <QApplication>
#include <QEvent>
#include <QTimer>

#include <QAbstractItemModel>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>

namespace pennant::testing {
namespace {

// Drives the template designer and the template list through their public handlers, then checks
// the widgets and the rows those handlers leave in the database. A test usually prepares a
// template, sets LadderID and EditMode before show(), and queues the dialog answers just before
// the call that will ask for them. The recorded questions in dialogs.asked() then show what was
// asked, or that nothing was. Rights and globals are process-wide state, so SetUp gives them known
// values for each test. Counts read from LADDERSTRUCT and LADDERSPORTS tell a real save from a
// change held only in the form.
class LadderDesignFormsTest : public LadderTest
{
protected:
    void SetUp() override
    {
        // A 'T' in each position grants the rights; the delete test later turns a single position
        // to 'F'.
        UserRights().LoadFromLevelStr(QString(LevelStrLength, QLatin1Char('T')));
        Globals().InterfaceLanguage = "EN";
        Globals().ClientSportFilter.clear();
        // The template list opens filtered on this sport, and a newly added template is assigned
        // to it.
        Globals().DefaultSport = 1;
    }
    // The rights object outlives the fixture, so it is emptied here rather than passed on to the
    // next test.
    void TearDown() override { UserRights().Clear(); }

    int columnCount(int ladderId)
    {
        // A template has one LADDERSTRUCT row per used field, so this count shows whether a save
        // or delete reached the database.
        return scalar("select count(*) from LADDERSTRUCT where LADDER_ID=?", {ladderId}).toInt();
    }
    QStringList items(QListWidget *list)
    {
        QStringList out;
        for (int i = 0; i < list->count(); ++i)
            out << list->item(i)->text();
        return out;
    }
    // The cast gives null if the bound editor is not a line edit; the tests ask for it after
    // show().
    QLineEdit *nameEdit(TLadderDesign &form) { return qobject_cast<QLineEdit *>(form.Fields->editor("DESCRIPTION_EN")); }
    // Our own template: a copy of the standard one with its sports.
    int ownTemplate()
    {
        // The key 80 is fixed, so this can run only once per test database. LOCKED is 'F', and the
        // list test expects this template to open for editing.
        exec("insert into LADDERTYPES (LADDER_ID, DESCRIPTION, DESCRIPTION_EN, ABBREVIATION, LOCKED, REPORT_NAME)"
             " values (80, 'Club Ladder', 'Club Ladder', 'CL', 'F', 'CustomLadderPtrt_O.rpt')");
        // Copying the columns of ladder 2 gives nine fields, three of them sort columns; the
        // counts 9 and 8 in the tests rest on that.
        exec("insert into LADDERSTRUCT (LADDER_ID, FIELD_ID, FIELD_ORDER, SORT_FIELD, SORT_ORDER, SORT_DIRECTION,"
             " DISPLAY, DISPLAY_EN, DECPTS) select 80, FIELD_ID, FIELD_ORDER, SORT_FIELD, SORT_ORDER,"
             " SORT_DIRECTION, DISPLAY, DISPLAY_EN, DECPTS from LADDERSTRUCT where LADDER_ID=2");
        // One sport only, so the sports test starts from a single active row.
        exec("insert into LADDERSPORTS (LADDERID, SPORTID) values (80, 1)");
        return 80;
    }

    ui::ScriptedDialogs dialogs;
    // Declared after dialogs because it refers to it; members are destroyed in reverse order, so
    // the redirection ends before the script object goes away.
    ui::ScopedDialogs useDialogs{dialogs};
};

TEST_F(LadderDesignFormsTest, DesignerShowsTheTemplateAndReorderingIsAChange)
{
    const int id = ownTemplate();
    TLadderDesign form(conn());
    form.LadderID = id;
    // Mode 1 edits an existing template, 0 is a new one and 2 is read only, matching what the
    // template list passes to the designer.
    form.EditMode = 1;
    form.show();
    EXPECT_EQ(nameEdit(form)->text(), "Club Ladder");
    EXPECT_FALSE(nameEdit(form)->isReadOnly());
    EXPECT_EQ(items(form.UsedList).size(), 9);
    // The sort columns keep their own order, separate from the order of the used list.
    EXPECT_EQ(items(form.SortList), (QStringList{"POINTS", "PERCENTAGE", "FOR_"}));
    // A field is in either the used or the available list, so a used one must not be offered
    // again.
    EXPECT_FALSE(items(form.AvailableList).contains("POINTS"));
    EXPECT_FALSE(form.isModified());

    // The first field moved up changes nothing, and closing asks nothing.
    form.UsedList->setCurrentRow(0);
    // Row 0 has no row above it, so the move must leave both the order and the modified flag
    // alone.
    form.MoveUsed(-1);
    EXPECT_FALSE(form.isModified());
    // A real move is a change: Cancel asks, and its Cancel keeps the form open.
    form.MoveUsed(+1);
    EXPECT_TRUE(form.isModified());
    // The selection follows the moved field from row 0 to row 1, so repeated moves carry the same
    // field along.
    EXPECT_EQ(form.UsedList->currentRow(), 1);
    // The answer is queued before reject() because the question is asked inside that call; the
    // text is the part of the question it belongs to.
    dialogs.answer(ui::Button::Cancel, "abandon the changes");
    form.reject();
    EXPECT_TRUE(form.isVisible());
    dialogs.answer(ui::Button::Yes, "abandon the changes");
    form.reject();
    EXPECT_FALSE(form.isVisible());
    // Nothing pending means both queued answers were used, so the question really came up twice.
    EXPECT_EQ(dialogs.pending(), 0);
    // The abandoned move lived in the form only: had it been written, field 1 would now have order
    // 2.
    EXPECT_EQ(scalar("select FIELD_ORDER from LADDERSTRUCT where LADDER_ID=? and FIELD_ID=1", {id}).toInt(), 1);
}

TEST_F(LadderDesignFormsTest, UnchangedDesignerClosesWithoutAQuestion)
{
    TLadderDesign form(conn());
    form.LadderID = ownTemplate();
    form.show();
    form.reject();
    EXPECT_FALSE(form.isVisible());
    // An empty list of questions is the point here: an untouched form closes without a prompt.
    EXPECT_TRUE(dialogs.asked().isEmpty());
}

TEST_F(LadderDesignFormsTest, ReadOnlyCanBeLookedAtButNotSaved)
{
    // Joins the pairs of field and position into one string, such as 1:1,4:2, so that an added,
    // lost or moved column shows up in a single comparison.
    const QString before = scalar("select list(FIELD_ID || ':' || FIELD_ORDER) from LADDERSTRUCT where LADDER_ID=1")
                               .toString();
    TLadderDesign form(conn());
    form.LadderID = 1;
    form.EditMode = 2;
    form.show();
    EXPECT_EQ(form.windowTitle(), "Ladder Template Designer (read only)");
    EXPECT_FALSE(form.btnOK->isEnabled());
    EXPECT_FALSE(form.AddButton->isEnabled());
    EXPECT_FALSE(form.SportAddButton->isEnabled());
    EXPECT_TRUE(nameEdit(form)->isReadOnly());
    EXPECT_FALSE(items(form.UsedList).isEmpty());
    // The handlers are called directly, past the disabled buttons, so they have to refuse the
    // change themselves in read only mode.
    form.AvailableList->setCurrentRow(0);
    form.AddClick();
    form.UsedList->setCurrentRow(0);
    form.RemoveClick();
    // False means nothing was saved, and the form stays open for the user to close.
    EXPECT_FALSE(form.OKClick());
    EXPECT_TRUE(form.isVisible());
    EXPECT_EQ(scalar("select list(FIELD_ID || ':' || FIELD_ORDER) from LADDERSTRUCT where LADDER_ID=1").toString(),
              before);
}

TEST_F(LadderDesignFormsTest, ATemplateWithoutColumnsOpensByItsKeyAndSavesFourteenFieldsLandscape)
{
    // No LADDERSTRUCT rows and no REPORT_NAME: the designer has to find the template by its key
    // alone, and the save has to fill in the report.
    exec("insert into LADDERTYPES (LADDER_ID, DESCRIPTION, DESCRIPTION_EN, LOCKED) values (81, 'Empty', 'Empty', 'F')");
    TLadderDesign form(conn());
    form.LadderID = 81;
    form.EditMode = 0;
    form.show();
    EXPECT_EQ(nameEdit(form)->text(), "Empty");
    EXPECT_TRUE(items(form.UsedList).isEmpty());
    for (int i = 0; i < 14; ++i) {
        // An added field leaves the available list, so row 0 is a different field on each pass.
        form.AvailableList->setCurrentRow(0);
        form.AddClick();
    }
    EXPECT_EQ(items(form.UsedList).size(), 14);
    // A field added to the sort columns gets "D".
    form.UsedList->setCurrentRow(1);
    form.AddSortClick();
    EXPECT_TRUE(form.DescButton->isChecked());
    // click() goes through the button's signal, so this also covers the link from the radio button
    // to the stored sort direction.
    form.AscButton->click();
    EXPECT_EQ(form.lists().Sorts.at(0).direction, QChar('A'));
    // Each field goes before the selected one. The caption through its input box.
    EXPECT_EQ(items(form.UsedList).last(), "PLAYED");
    // The first field added is pushed down by the later ones and ends at row 13, which is saved as
    // FIELD_ORDER 14 because the saved order counts from 1.
    form.UsedList->setCurrentRow(13);
    dialogs.answerText("Games", "Enter new name for field PLAYED");
    form.EditDisplayName();
    nameEdit(form)->setText("Fourteen");
    EXPECT_TRUE(form.OKClick());
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(columnCount(81), 14);
    // The report name was null before; with fourteen fields the save chooses the landscape report,
    // while the nine-field template above carries the portrait one.
    EXPECT_EQ(scalar("select REPORT_NAME from LADDERTYPES where LADDER_ID=81").toString(), "CustomLadderLdsc_O.rpt");
    EXPECT_EQ(scalar("select DESCRIPTION_EN from LADDERTYPES where LADDER_ID=81").toString(), "Fourteen");
    EXPECT_EQ(scalar("select DISPLAY from LADDERSTRUCT where LADDER_ID=81 and FIELD_ORDER=14").toString(), "Games");
    EXPECT_EQ(scalar("select SORT_DIRECTION from LADDERSTRUCT where LADDER_ID=81 and SORT_FIELD='T'").toString(), "A");
    // The number of fields is also kept in LADDERSETUP and has to agree with the LADDERSTRUCT
    // rows.
    EXPECT_EQ(scalar("select NUMFIELDS from LADDERSETUP where LADDER_ID=81").toInt(), 14);
}

TEST_F(LadderDesignFormsTest, DecimalPlacesThatAreNoWholeNumberKeepTheFormOpenAndTheTemplate)
{
    const int id = ownTemplate();
    TLadderDesign form(conn());
    form.LadderID = id;
    form.show();
    // Row 7 is PERCENTAGE, which the prompt expected below confirms.
    form.UsedList->setCurrentRow(7);
    // The input box takes 1.5 as it is; the value is refused only when OK is clicked.
    dialogs.answerText("1.5", "Enter new value for field PERCENTAGE");
    form.EditDecimalPlaces();
    // A second, valid change is made on purpose: if the refused save wrote anything, the count
    // would be 8 and not 9.
    form.UsedList->setCurrentRow(0);
    form.RemoveClick();
    EXPECT_FALSE(form.OKClick());
    EXPECT_TRUE(form.isVisible());
    EXPECT_TRUE(dialogs.asked().last().text.contains("PERCENTAGE must be a whole number"));
    EXPECT_EQ(columnCount(id), 9);
    // An empty name is refused the same way.
    form.UsedList->setCurrentRow(items(form.UsedList).indexOf("PERCENTAGE"));
    // The decimal places are made valid again, so the empty name is the only reason left to
    // refuse.
    dialogs.answerText("2", "PERCENTAGE");
    form.EditDecimalPlaces();
    nameEdit(form)->setText("");
    EXPECT_FALSE(form.OKClick());
    EXPECT_EQ(dialogs.asked().last().text, "Please enter a name for the ladder template");
    EXPECT_EQ(columnCount(id), 9);
}

TEST_F(LadderDesignFormsTest, PreviewAsksToSaveAndOpensTheLadderViewOfTheChosenCompetition)
{
    const int id = ownTemplate();
    QVariantList opened;
    // The ladder view is this folder's own window, opened directly (seen as
    // it shows: without ladder rows it closes again at once).
    struct ShownViews : QObject
    {
        QVariantList &opened;
        // A filter on the application object sees the events of its widgets, so the view is caught
        // although the test never holds a pointer to it.
        explicit ShownViews(QVariantList &o) : opened(o) { qApp->installEventFilter(this); }
        ~ShownViews() override { qApp->removeEventFilter(this); }
        bool eventFilter(QObject *watched, QEvent *event) override
        {
            if (event->type() == QEvent::Show)
                if (auto *view = qobject_cast<TViewNewLadders *>(watched)) {
                    // Assigned, not appended: the list holds the competition of the view shown
                    // last.
                    opened = {view->CompID};
                    // Closing waits for the event loop, after the Show event has been delivered.
                    // With the view as context, the call is dropped if the view is destroyed
                    // first.
                    QTimer::singleShot(0, view, [view] { view->reject(); });
                }
            // False passes the event on, so the window is shown as usual.
            return false;
        }
    } views(opened);
    {
        // The inner block destroys the form before the event filter above it.
        TLadderDesign form(conn());
        form.LadderID = id;
        form.show();
        // No competition uses the template.
        form.PreviewClick();
        EXPECT_EQ(dialogs.asked().last().text, "You have not selected a competition to apply this template to.");
        EXPECT_TRUE(opened.isEmpty());

        // The quick assignment gives a competition the template.
        addComp(5, 1, 2);
        exec("update COMP set LADDER_NAME='Winter' where COMP_ID=5");
        // Takes the place of the pick list window: it checks what the form asks for and returns
        // competition 5 as the user's choice.
        form.PickCompetition = [](const TPickListRequest &request) {
            EXPECT_EQ(request.Caption, "Please Select a Competition");
            EXPECT_EQ(request.SortColumn, "2");
            TPickListResult result;
            result.Ok = true;
            result.Result = 5;
            return result;
        };
        form.QuickAssignClick();
        // The assignment is written to COMP at once, without saving the template.
        EXPECT_EQ(scalar("select LADDER_ID from COMP where COMP_ID=5").toInt(), id);
        EXPECT_EQ(form.CompsBox->currentText(), "Winter");

        // Changed: Cancel stops, Yes saves, shows the ladder and closes.
        form.UsedList->setCurrentRow(0);
        form.RemoveClick();
        dialogs.answer(ui::Button::Cancel, "save changes before viewing ladder");
        form.PreviewClick();
        // Cancel must stop before both the save and the view.
        EXPECT_TRUE(opened.isEmpty());
        dialogs.answer(ui::Button::Yes, "save changes before viewing ladder");
        form.PreviewClick();
        EXPECT_EQ(opened, QVariantList{5});
        // Nine fields less the removed one: the save took place as part of the preview.
        EXPECT_EQ(columnCount(id), 8);
        EXPECT_FALSE(form.isVisible());
    }
}

TEST_F(LadderDesignFormsTest, SportsAreAddedAndRemovedAtOnce)
{
    const int id = ownTemplate();
    TLadderDesign form(conn());
    form.LadderID = id;
    form.show();
    EXPECT_EQ(form.FIBActiveSports.recordCount(), 1);
    // Kept as a number because the count of other sports depends on the database contents; only
    // the difference of one matters.
    const int inactive = form.FIBInactiveSports.recordCount();
    form.InactiveSportsGrid->selectRow(0);
    form.SportAddClick();
    EXPECT_EQ(form.FIBActiveSports.recordCount(), 2);
    EXPECT_EQ(form.FIBInactiveSports.recordCount(), inactive - 1);
    // The row is in the table although OK was never clicked, so closing the designer does not take
    // a sport change back.
    EXPECT_EQ(scalar("select count(*) from LADDERSPORTS where LADDERID=?", {id}).toInt(), 2);
    // Selecting both rows checks that removal handles a multiple selection and not just the
    // current row.
    form.ActiveSportsGrid->selectAll();
    form.SportRemoveClick();
    EXPECT_EQ(scalar("select count(*) from LADDERSPORTS where LADDERID=?", {id}).toInt(), 0);
}

TEST_F(LadderDesignFormsTest, TemplatesListBySportAndOpenTheDesignerInTheRightMode)
{
    const int own = ownTemplate();
    TLadderTemplates form(conn());
    QList<std::pair<int, int>> designed;
    // Records the key and mode in place of opening the designer, so the test can check which
    // window would have come up.
    form.DesignerWindow = [&](int id, int mode) { designed.append({id, mode}); };
    // Set before show(), this picks the row that is selected when the list opens.
    form.LadderID = own;
    form.show();
    EXPECT_EQ(form.sportFilter(), 1);
    const int forSport1 = scalar("select count(*) from LADDERSPORTS where SPORTID=1").toInt();
    EXPECT_EQ(form.countText(), QString("%1 templates").arg(forSport1));
    EXPECT_EQ(form.SelectedLadderID(), own);
    EXPECT_FALSE(form.FIBTemplates.value("SPORTS").toString().isEmpty());
    // -1 lifts the sport filter; the selected template has to stay selected when the list is
    // reloaded.
    form.SetSportFilter(-1);
    EXPECT_EQ(form.FIBTemplates.recordCount(), scalar("select count(*) from LADDERTYPES").toInt());
    EXPECT_EQ(form.SelectedLadderID(), own);

    form.EditClick();
    form.SetSportFilter(-1);
    ASSERT_TRUE(form.FIBTemplates.locate("LADDER_ID", 1));
    // recNo() counts from 1 and grid rows from 0. The row is selected too, so that the grid and
    // the dataset agree on the template.
    form.Grid->selectRow(form.FIBTemplates.recNo() - 1);
    form.EditClick();
    // Our own template opens for editing, the standard one read only.
    EXPECT_EQ(designed, (QList<std::pair<int, int>>{{own, 1}, {1, 2}}));

    // A new template is a copy of the selected one on the default sport, opened as new.
    designed.clear();
    form.AddClick();
    // Stops the test here if nothing was opened, since the next line reads the first element.
    ASSERT_EQ(designed.size(), 1);
    const int added = designed[0].first;
    EXPECT_EQ(designed[0].second, 0);
    EXPECT_EQ(form.SelectedLadderID(), added);
    EXPECT_EQ(form.FIBTemplates.value("LADDERTYPE").toString(), "New Ladder Template");
    EXPECT_EQ(form.FIBTemplates.value("ABBREVIATION").toString(), "New");
    // Template 1 was still selected, so the copy has the same number of columns as that one.
    EXPECT_EQ(columnCount(added), columnCount(1));
    // The sports of the source are not copied: the new template has the default sport and no
    // other.
    EXPECT_EQ(scalar("select list(SPORTID) from LADDERSPORTS where LADDERID=?", {added}).toString(), "1");

    form.reject();
    // Closing hands the selected key back in LadderID, where the caller can read it.
    EXPECT_EQ(form.LadderID, added);
}

TEST_F(LadderDesignFormsTest, DeleteRefusesAStandardTemplateAndNeedsTheRight)
{
    const int own = ownTemplate();
    TLadderTemplates form(conn());
    form.LadderID = 1;
    form.show();
    form.SetSportFilter(-1);
    ASSERT_EQ(form.SelectedLadderID(), 1);
    const int standardColumns = columnCount(1);
    // The question comes first even for a standard template; the refusal follows the Yes.
    dialogs.answer(ui::Button::Yes, "delete the ladder template Percentage Ladder?");
    form.DeleteClick();
    EXPECT_EQ(dialogs.asked().last().text, "This is a standard template and cannot be deleted");
    EXPECT_EQ(columnCount(1), standardColumns);
    EXPECT_EQ(scalar("select count(*) from LADDERTYPES where LADDER_ID=1").toInt(), 1);

    // Without the delete right nothing is asked.
    ASSERT_TRUE(form.FIBTemplates.locate("LADDER_ID", own));
    form.Grid->selectRow(form.FIBTemplates.recNo() - 1);
    QString level(LevelStrLength, QLatin1Char('T'));
    // RightPosition counts from 1 and the string from 0. Only the delete right is withdrawn; the
    // others stay granted.
    level[RightPosition(wkDelete) - 1] = QLatin1Char('F');
    UserRights().LoadFromLevelStr(level);
    const int asked = dialogs.asked().size();
    form.DeleteClick();
    // Exactly one more entry, of kind Message: the user was told about the missing right and was
    // not asked to confirm.
    EXPECT_EQ(dialogs.asked().size(), asked + 1);
    EXPECT_EQ(dialogs.asked().last().kind, ui::Question::Kind::Message);
    EXPECT_TRUE(dialogs.asked().last().text.contains("You do not have access rights to delete data"));
    EXPECT_EQ(columnCount(own), 9);

    // The rights are restored so that the next two calls depend on the answer alone.
    UserRights().LoadFromLevelStr(QString(LevelStrLength, QLatin1Char('T')));
    dialogs.answer(ui::Button::No, "Club Ladder");
    form.DeleteClick();
    EXPECT_EQ(columnCount(own), 9);
    dialogs.answer(ui::Button::Yes, "Club Ladder");
    form.DeleteClick();
    EXPECT_EQ(columnCount(own), 0);
    // The header and the sport rows have to go with the columns, or they would be left without a
    // template.
    EXPECT_EQ(scalar("select count(*) from LADDERTYPES where LADDER_ID=?", {own}).toInt(), 0);
    EXPECT_EQ(scalar("select count(*) from LADDERSPORTS where LADDERID=?", {own}).toInt(), 0);
}

TEST_F(LadderDesignFormsTest, ExportProposesTheNameWithoutSlashes)
{
    exec("insert into LADDERTYPES (LADDER_ID, DESCRIPTION, DESCRIPTION_EN, LOCKED) values (82, 'A/B', 'A/B', 'F')");
    test::TempDir dir;
    Globals().ReportDir = dir.path();
    TLadderTemplates form(conn());
    form.LadderID = 82;
    form.show();
    form.SetSportFilter(-1);
    // Template 82 has no sport row, so it can appear only with the filter lifted; reopening the
    // list at its key then selects it.
    form.OpenTemplates(82);
    ASSERT_EQ(form.SelectedLadderID(), 82);
    // Chosen without an extension on purpose: the export has to add .cfg itself.
    const QString chosen = dir.filePath("mine");
    dialogs.answerText(chosen);
    form.ExportClick();
    // The last entry is the message that the file was saved, so the file dialog is the one before
    // it.
    const ui::Question &save = dialogs.asked().at(dialogs.asked().size() - 2);
    // The slash would be read as a folder separator, so A/B is proposed as A B.cfg in the report
    // folder.
    EXPECT_EQ(save.initial, dir.filePath("A B.cfg"));
    EXPECT_EQ(save.filter, "Ladder Configuration files|*.cfg");
    EXPECT_EQ(dialogs.asked().last().text, "Ladder definition has been saved to the file " + chosen + ".cfg");
    EXPECT_TRUE(QFile::exists(chosen + ".cfg"));
}

} // namespace
} // namespace pennant::testing
