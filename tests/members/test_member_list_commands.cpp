// "Members Administration" through its real window: the named layouts and
// hidden columns, ID cards, the printed grid, the photo export and the merge
// of two selected members.
#include "MemberFormFixture.h"

#include "core/DateHelpers.h"
#include "core/GlobalState.h"
#include "core/UserRights.h"
#include "core/WorkstationSettings.h"
#include "members/MemberLayouts.h"
#include "members/forms/EditPlayerForm.h"
#include "members/forms/MemberListGrid.h"
#include "members/forms/MemberListSearch.h"
#include "platform/ui/FetchingQueryModel.h"
#include "platform/ui/FilterHeader.h"
#include "platform/ui/FrozenColumns.h"
#include "platform/ui/GridPageDesignDialog.h"
#include "platform/ui/GridPrint.h"
#include "platform/ui/GridExport.h"
#include "platform/archive/Zip.h"
#include "OnModal.h"
#include "LevelLetters.h"

#include <QComboBox>
#include <QPushButton>

#include <QAbstractItemDelegate>
#include <QAction>
#include <QBuffer>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QHeaderView>
#include <QImage>
#include <QItemSelectionModel>
#include <QPrinter>
#include <QRadioButton>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTableView>
#include <QTest>
#include <QTemporaryDir>
#include <QProcess>

namespace pennant::testing {
namespace {

using members::TEditPlayerForm;

// Runs the member list form against a database seeded with four members and checks what its
// commands do on screen and in the tables. A test usually opens the form, marks rows or a clicked
// column, queues the answers to the coming questions and calls a command. It then compares the
// grid, the database and the recorded dialogs. Hooks on the form stand in for windows such as the
// member details, the ID card viewer and the choice of the member to keep. Rights, last choices,
// globals and the print design live outside the form, so tests set them before the step that
// depends on them.
class MemberListCommands : public MemberFormTest {
protected:
    MemberListCommands()
    {
        // These choices outlive a single form, so they go back to their defaults before a test
        // opens one. LastMemberSeasonID is set after the reset because the assignment would
        // overwrite it.
        LastChoices() = TLastChoices();
        LastChoices().LastMemberSeasonID = -1;
        // Members 1 and 2 deliberately share a name: merging them raises no question about
        // differing names, while merging 1 with 3 does. The filter tests also count on two Smiths
        // and one Jones.
        const char *names[][2] = {{"Smith", "John"}, {"Smith", "John"}, {"Jones", "Ann"}, {"Brown", "Bo"}};
        // The IDs are fixed at 1 to 4 because the tests name members by number; member 3, for
        // example, is names[2], Ann Jones.
        for (int i = 1; i <= 4; ++i)
            exec("insert into PLAYRAW (PLAYER_ID, SURNAME, FIRST_NAME, RECSTATUS) values (?, ?, ?, 1)",
                 {i, QString::fromLatin1(names[i - 1][0]), QString::fromLatin1(names[i - 1][1])});
    }
    // The hook is set before the form is shown, so opening a member only records its ID. It
    // captures the fixture, so the returned form must not outlive the test; the caller owns it.
    std::unique_ptr<TEditPlayerForm> open()
    {
        auto form = std::make_unique<TEditPlayerForm>(conn(), false);
        form->showMember = [this](int id) { opened << id; };
        form->show();
        return form;
    }
    // Gives the logical column, the one the model uses. It stays the same when the user moves or
    // hides the column, so position on screen has to be asked of the header through visualIndex.
    static int column(TEditPlayerForm &form, const char *field)
    {
        return form.model()->columnOf(QString::fromLatin1(field));
    }
    // Goes by member ID rather than by row, so it does not depend on the sort order. A member
    // listed on several rows gets them all selected, which the merge test uses to pick one member
    // twice. The Rows flag widens the index in column 0 to the whole row.
    static void select(TEditPlayerForm &form, const QList<int> &ids)
    {
        form.grid()->clearSelection();
        for (int r = 0; r < form.model()->rowCount(); ++r)
            if (ids.contains(form.model()->value(r, "PLAYER_ID").toInt()))
                form.grid()->selectionModel()->select(form.model()->index(r, 0),
                                                      QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
    // The grid as shown: the fields in column order, hidden ones marked.
    static QStringList arrangement(TEditPlayerForm &form)
    {
        // Walks the positions on screen and turns each into its logical column, so both a move and
        // a hide change the result: a hidden SURNAME reads "SURNAME-". Widths are not part of it
        // and need their own checks.
        QStringList out;
        QHeaderView *h = form.grid()->horizontalHeader();
        for (int v = 0; v < h->count(); ++v) {
            const int c = h->logicalIndex(v);
            out << form.model()->field(c).name + (h->isSectionHidden(c) ? "-" : "");
        }
        return out;
    }
    // Replaces the rights shared by the whole program, so a form that is already open is affected
    // too. A test that goes on to a permitted action has to load the rights again first.
    void withoutRight(auto right) { UserRights().LoadFromLevelStr(test::LevelWithout(right)); }
    // Joins the texts of the dialogs shown so far, one per line, so that a failed expectation
    // prints what the form said.
    QString errorTexts() const
    {
        QStringList t;
        for (const auto &q : dialogs.asked())
            t << q.text;
        return t.join(QLatin1Char('\n'));
    }
    // Member IDs in the order the form asked to open them; an empty list proves that no member
    // window was requested.
    QList<int> opened;
};

// Needs no form or database: both functions work from their arguments alone.
TEST(MemberLayoutWidths, HiddenColumnsComeBackWithAWidthByType)
{
    struct Case {
        db::FieldType type;
        int length, width;
    };
    // Short texts share one width: lengths 10, 18 and 19 all give 60, while 50 gives 153. The
    // date, timestamp and integer cases pass length 0 and expect a width fixed by their type.
    for (const Case &c : {Case{db::FieldType::VarChar, 50, 153}, Case{db::FieldType::VarChar, 10, 60},
                          Case{db::FieldType::Char, 19, 60}, Case{db::FieldType::VarChar, 18, 60},
                          Case{db::FieldType::Date, 0, 64}, Case{db::FieldType::Timestamp, 0, 120},
                          Case{db::FieldType::Integer, 0, 64}})
        EXPECT_EQ(members::ShownColumnWidth(c.type, c.length), c.width) << int(c.type) << " " << c.length;
    // The IDs go into one bracketed list. An empty list gives an empty string, not a condition
    // with empty brackets.
    EXPECT_EQ(members::MemberIdSelection("{Playraw.Player_ID}", {"2", "17"}), "{Playraw.Player_ID} in [2,17]");
    EXPECT_EQ(members::MemberIdSelection("{Playraw.Player_ID}", {}), "");
}

// Applying a slot that has no stored layout saves the current grid into it instead of changing the
// grid. It also makes that slot the current one, without a question.
TEST_F(MemberListCommands, AnUnsavedSlotStoresTheScreenAsItIs)
{
    auto form = open();
    // Taken before the slot is applied, so the comparison shows that the grid was stored and not
    // rearranged.
    const QStringList before = arrangement(*form);
    form->ApplyLayout(5);
    EXPECT_EQ(arrangement(*form), before);
    EXPECT_EQ(scalar("select NAME from LAYOUTS where LAYOUTID=5").toString(), "Layout 5");
    // Hidden columns are stored as well: there is one row for each column of the model, not just
    // for those on screen.
    EXPECT_EQ(scalar("select count(*) from LAYOUTDATA where LAYOUTID=5").toInt(), form->model()->columnCount());
    EXPECT_EQ(form->CurrentLayoutID, 5);
    // The tick marks the current slot in both the load and the save menu, and slot 2 stays
    // unticked.
    EXPECT_TRUE(form->menuAction("LoadLayout5")->isChecked());
    EXPECT_TRUE(form->menuAction("SaveLayout5")->isChecked());
    EXPECT_FALSE(form->menuAction("LoadLayout2")->isChecked());
    EXPECT_TRUE(dialogs.asked().isEmpty()) << errorTexts().toStdString();
}

// Two independent conditions lead to questions here: the slot differs from the current layout, and
// the slot is a built-in one. The name is asked for last.
TEST_F(MemberListCommands, SavingOverABuiltInSlotWhileAnotherIsAppliedAsksTwice)
{
    auto form = open();
    // Makes 5 the current layout, so that saving to any other slot counts as a different profile.
    form->ApplyLayout(5);
    // The answers are queued in the order the questions will come, before the call that asks them,
    // because the call does not return until they are answered. A pending count of 0 afterwards
    // shows that each of them was used.
    dialogs.answer(ui::Button::Yes, "This is a different layout profile than the one loaded")
        .answer(ui::Button::Yes, "This is a built-in layout profile")
        .answerText("Committee view", "Please select a name for the layout");
    form->SaveLayoutClick(2);
    EXPECT_EQ(dialogs.pending(), 0);
    EXPECT_EQ(dialogs.asked().last().text, "Member screen layout has been saved");
    EXPECT_EQ(scalar("select NAME from LAYOUTS where LAYOUTID=2").toString(), "Committee view");
    // The menu takes the new name at once, without the form being opened again.
    EXPECT_EQ(form->menuAction("LoadLayout2")->text(), "Committee view");
    EXPECT_EQ(form->CurrentLayoutID, 5); // saving applies nothing

    // No to the first question writes nothing; a user slot asks only about the profile.
    dialogs.clear();
    // Puts the slot's name and its row count into one string, so a single comparison notices a
    // renamed slot as well as added or removed columns.
    const QString builtIn = "select l.NAME || ':' || count(*) from LAYOUTS l left join LAYOUTDATA d"
                            " on d.LAYOUTID=l.LAYOUTID where l.LAYOUTID=3 group by l.NAME";
    const QVariant shipped = scalar(builtIn);
    dialogs.answer(ui::Button::No, "different layout profile");
    form->SaveLayoutClick(3);
    EXPECT_EQ(scalar(builtIn), shipped);
    // Slot 6 is not built in, so no answer is queued for that question. Cancelling at the name
    // must leave no row in LAYOUTS, not even an unnamed one.
    dialogs.answer(ui::Button::Yes, "different layout profile").answerCancel("Layout Name");
    form->SaveLayoutClick(6);
    EXPECT_EQ(scalar("select count(*) from LAYOUTS where LAYOUTID=6").toInt(), 0);
    EXPECT_EQ(dialogs.pending(), 0);

    // Without the configuration right nothing is asked or written.
    dialogs.clear();
    // The rights are checked before the questions: the only dialog is the refusal, though slot 5
    // is the current layout.
    withoutRight(raConfig);
    form->SaveLayoutClick(5);
    ASSERT_EQ(dialogs.asked().size(), 1u);
    EXPECT_TRUE(dialogs.asked().at(0).text.startsWith("You do not have access rights")) << errorTexts().toStdString();
}

// Takes a hidden, a moved and a resized column through save, reset and apply, and looks at the
// stored rows in between.
TEST_F(MemberListCommands, AHiddenOrMovedColumnComesBackAsSaved)
{
    auto form = open();
    QHeaderView *h = form->grid()->horizontalHeader();
    const int surname = column(*form, "SURNAME"), suburb = column(*form, "SUBURB");
    // Marks SURNAME as the clicked column, which is the one HideColumnClick acts on.
    form->listGrid().ColumnClicked(surname);
    form->HideColumnClick();
    // moveSection takes positions on screen, so the logical column is translated first;
    // resizeSection on the next line takes the logical column as it is.
    h->moveSection(h->visualIndex(suburb), 0);
    h->resizeSection(suburb, 77);
    const QStringList saved = arrangement(*form);
    form->SaveLayout(4, "Mine", false);
    // A hidden column is stored with width 0; there is no separate flag. FIELDPOS holds the
    // logical column of the model.
    EXPECT_EQ(scalar("select WIDTH from LAYOUTDATA where LAYOUTID=4 and FIELDPOS=?", {surname}).toInt(), 0);
    // FIELDNO is the place on screen, counted from 1 when the form saves. SUBURB was moved to
    // position 0, so its row has FIELDNO 1 and reads as its column number, a colon and 77.
    EXPECT_EQ(scalar("select FIELDPOS || ':' || WIDTH from LAYOUTDATA where LAYOUTID=4 and FIELDNO=1").toString(),
              QStringLiteral("%1:77").arg(suburb));

    form->listGrid().ResetGridColumnsToDefault();
    // Makes sure that the reset really changed the grid; otherwise the comparison after
    // ApplyLayout would pass without anything being restored.
    EXPECT_NE(arrangement(*form), saved);
    form->ApplyLayout(4);
    EXPECT_EQ(arrangement(*form), saved);
    EXPECT_TRUE(h->isSectionHidden(surname));
    EXPECT_EQ(h->sectionSize(suburb), 77);

    // A stored field position that names no field hides its column.
    exec("update LAYOUTDATA set FIELDPOS=999 where LAYOUTID=4 and FIELDNO=1");
    form->ApplyLayout(4);
    EXPECT_TRUE(h->isSectionHidden(h->logicalIndex(0)));
}

// Layouts saved by the form count positions from 1, these from 0, and ApplyLayout has to accept
// both. Taking 0 for 1 would shift every column or lose the Member ID.
TEST_F(MemberListCommands, ABuiltInLayoutNumberedFromNoughtKeepsItsFirstColumn)
{
    // The built-in layouts the database was made with number their positions
    // from 0: the Member ID at 0 stays the first column, shown, and nothing
    // is moved one place along.
    ASSERT_EQ(scalar("select min(FIELDNO) from LAYOUTDATA where LAYOUTID=1").toInt(), 0);
    auto form = open();
    QHeaderView *h = form->grid()->horizontalHeader();
    const int id = column(*form, "PLAYER_ID");
    form->ApplyLayout(1);
    EXPECT_EQ(h->logicalIndex(0), id);
    EXPECT_FALSE(h->isSectionHidden(id));
    // The width is read from the row with FIELDNO 0, so this also shows that the row numbered 0 is
    // used and not skipped.
    EXPECT_EQ(h->sectionSize(id), scalar("select WIDTH from LAYOUTDATA where LAYOUTID=1 and FIELDNO=0").toInt());
    // Here FIELDNO equals the position on screen without an offset: the row with FIELDNO 3
    // describes the column at visual position 3. A stored width of 0 or less means that the column
    // is hidden.
    for (int position = 0; position < 12; ++position) {
        const int field = scalar("select FIELDPOS from LAYOUTDATA where LAYOUTID=1 and FIELDNO=?", {position}).toInt();
        const int width = scalar("select WIDTH from LAYOUTDATA where LAYOUTID=1 and FIELDNO=?", {position}).toInt();
        EXPECT_EQ(h->logicalIndex(position), field) << position;
        EXPECT_EQ(h->isSectionHidden(field), width <= 0) << position;
    }
}

// Follows one member through the whole life of Grid Edit: switching on, typing valid and invalid
// values, a conflict with another user, the actions blocked meanwhile, switching off, and a user
// without the right.
TEST_F(MemberListCommands, GridEditSavesEachTypedValueAtOnceAndUndoesARefusedOne)
{
    auto form = open();
    ui::TFetchingQueryModel &model = *form->model();
    // Member 3 is looked up by ID because the row depends on the sort order; -1 means not found
    // and ends the test at the assertion below.
    const int row = [&] {
        for (int r = 0; r < model.rowCount(); ++r)
            if (model.value(r, "PLAYER_ID").toInt() == 3)
                return r;
        return -1;
    }();
    ASSERT_GE(row, 0);
    // Builds a fresh index at each use instead of keeping one, so a model that changes between the
    // steps cannot leave the test with an outdated index.
    auto cell = [&](const char *field) { return model.index(row, column(*form, field)); };
    EXPECT_FALSE(model.flags(cell("SURNAME")) & Qt::ItemIsEditable);
    // A click, rather than setting the check mark from code, runs the same handling as the user's
    // own click, including the check of rights used at the end of the test.
    form->gridEditBox()->click();
    ASSERT_TRUE(form->gridEditBox()->isChecked());
    EXPECT_FALSE(form->singleMemberButton()->isEnabled());
    EXPECT_EQ(form->grid()->selectionMode(), QAbstractItemView::SingleSelection);
    // The member's own columns are edited; looked-up, counted and key columns are not, and stand out.
    struct Editable {
        const char *field;
        bool editable;
    };
    for (const Editable &e : {Editable{"SURNAME", true}, Editable{"DATE_OF_BIRTH", true}, Editable{"IS_ACTIVE", true},
                              Editable{"PLAYER_ID", false}, Editable{"CLUBNAME", false}, Editable{"AGE", false},
                              Editable{"MemCountry", false}, Editable{"CAREERGAMES", false}}) {
        SCOPED_TRACE(e.field);
        EXPECT_EQ(bool(model.flags(cell(e.field)) & Qt::ItemIsEditable), e.editable);
        // The model gives a background colour to exactly those cells that cannot be edited, so
        // this must be the opposite of the flag above.
        EXPECT_EQ(cell(e.field).data(Qt::BackgroundRole).isValid(), !e.editable);
    }

    // Typed into the grid's own editor: saved and committed when the editor closes.
    form->grid()->setCurrentIndex(cell("SURNAME"));
    // The label follows the current cell, so it must already name the member before an editor is
    // opened.
    EXPECT_EQ(form->memberEditLabel()->text(), "Member being edited: Ann Jones");
    form->grid()->edit(cell("SURNAME"));
    // The delegate's editor is reached through the cell's index. It must be a line edit, or the
    // cast gives null and the test stops here.
    auto *editor = qobject_cast<QLineEdit *>(form->grid()->indexWidget(cell("SURNAME")));
    ASSERT_NE(editor, nullptr);
    editor->setText("Jonas");
    // Sends the signal a delegate gives when its editor has a value, which makes the view write it
    // to the model. Nothing asks for the editor to be closed, so it can be used again for the next
    // value.
    emit form->grid()->itemDelegateForIndex(cell("SURNAME"))->commitData(editor);
    EXPECT_EQ(scalar("select SURNAME from PLAYRAW where PLAYER_ID = 3").toString(), "Jonas");
    EXPECT_EQ(cell("SURNAME").data().toString(), "Jonas");
    // Dates as dd/mm/yyyy; "Financial" as Yes or No.
    form->grid()->setCurrentIndex(cell("DATE_OF_BIRTH"));
    form->grid()->edit(cell("DATE_OF_BIRTH"));
    editor = qobject_cast<QLineEdit *>(form->grid()->indexWidget(cell("DATE_OF_BIRTH")));
    ASSERT_NE(editor, nullptr);
    // Day and month are both 12 or less on purpose: read day first this is 7 August, read month
    // first it would be 8 July and the check below would fail.
    editor->setText("07/08/2010");
    emit form->grid()->itemDelegateForIndex(cell("DATE_OF_BIRTH"))->commitData(editor);
    EXPECT_EQ(scalar("select DATE_OF_BIRTH from PLAYRAW where PLAYER_ID = 3").toDate(), QDate(2010, 8, 7));
    // A date that does not exist is said and not written (the editor is still open).
    editor = qobject_cast<QLineEdit *>(form->grid()->indexWidget(cell("DATE_OF_BIRTH")));
    ASSERT_NE(editor, nullptr);
    editor->setText("31/02/2010");
    emit form->grid()->itemDelegateForIndex(cell("DATE_OF_BIRTH"))->commitData(editor);
    ASSERT_EQ(dialogs.asked().size(), 1);
    EXPECT_TRUE(dialogs.asked().at(0).text.startsWith("An error has occurred during update of member data. The message "
                                                      "is '31/02/2010'"))
        << errorTexts().toStdString();
    // The refused text leaves the date saved before in the database; it is neither cleared nor
    // moved to a neighbouring day.
    EXPECT_EQ(scalar("select DATE_OF_BIRTH from PLAYRAW where PLAYER_ID = 3").toDate(), QDate(2010, 8, 7));
    dialogs.clear();
    struct Typed {
        const char *field, *typed, *stored;
    };
    // The cases run in this order on one row. "Yes" stores T, and after "perhaps" the column still
    // reads T; only the empty text gives F. A small "f" for the sex is stored as a capital. None
    // of them brings up a dialog.
    for (const Typed &t : {Typed{"IS_ACTIVE", "Yes", "T"}, Typed{"IS_ACTIVE", "perhaps", "T"},
                           Typed{"IS_ACTIVE", "", "F"}, Typed{"SEX", "f", "F"}}) {
        SCOPED_TRACE(std::string(t.field) + "=" + t.typed);
        // Writes through the model without an editor, so what is tested is how the model
        // interprets the text.
        model.setData(cell(t.field), QString::fromLatin1(t.typed));
        EXPECT_EQ(scalar(QStringLiteral("select %1 from PLAYRAW where PLAYER_ID = 3").arg(t.field)).toString(),
                  t.stored);
    }
    EXPECT_TRUE(dialogs.asked().isEmpty()) << errorTexts().toStdString();

    // Refused: a wrong sex, and a surname another user changed meanwhile; the cell shows what it showed.
    EXPECT_FALSE(model.setData(cell("SEX"), "x"));
    // Changes the row behind the form's back: the model still holds "Jonas" while the table has
    // "Jameson". The next write starts from the outdated value and must be refused rather than
    // overwrite the other user's change.
    exec("update PLAYRAW set SURNAME = 'Jameson' where PLAYER_ID = 3");
    EXPECT_FALSE(model.setData(cell("SURNAME"), "Janes"));
    ASSERT_EQ(dialogs.asked().size(), 2);
    EXPECT_EQ(dialogs.asked().at(0).text,
              "An error has occurred during update of member data. The message is Sex must be M or F");
    EXPECT_TRUE(dialogs.asked().at(1).text.startsWith("An error has occurred during update of member data. The message "
                                                      "is Another user"));
    // The sex is still the F typed before, and the other user's surname has survived the refused
    // write.
    EXPECT_EQ(scalar("select SEX || SURNAME from PLAYRAW where PLAYER_ID = 3").toString(), "FJameson");
    // The cell returns to the value it was read with, not to the one now in the table; the list
    // shows "Jameson" only after it is read again.
    EXPECT_EQ(cell("SURNAME").data().toString(), "Jonas");

    // Meanwhile a double-click opens no member and the sort stays.
    dialogs.clear();
    // Sends the grid's signal directly, since a real double-click would depend on where the cell
    // is drawn.
    emit form->grid()->doubleClicked(cell("SURNAME"));
    EXPECT_TRUE(opened.isEmpty());
    form->listGrid().HeaderClicked(column(*form, "SUBURB"));
    ASSERT_EQ(dialogs.asked().size(), 1);
    EXPECT_TRUE(dialogs.asked().at(0).text.startsWith("Sort order may not be changed when Grid Edit is selected"));

    // Off: the list is a list again.
    form->gridEditBox()->click();
    // Switching off has to undo each thing that switching on changed: the editable flags, the
    // background, the button, the selection mode and the label.
    EXPECT_FALSE(model.flags(cell("SURNAME")) & Qt::ItemIsEditable);
    EXPECT_FALSE(cell("CLUBNAME").data(Qt::BackgroundRole).isValid());
    EXPECT_TRUE(form->singleMemberButton()->isEnabled());
    EXPECT_EQ(form->grid()->selectionMode(), QAbstractItemView::ExtendedSelection);
    EXPECT_TRUE(form->memberEditLabel()->text().isEmpty());

    // Without the edit right the box stays off.
    dialogs.clear();
    // A level string of nothing but "F" leaves the user without the edit right. The click then
    // ends with the box unticked, the cells read-only and a single error dialog.
    UserRights().LoadFromLevelStr(QString(50, QLatin1Char('F')));
    form->gridEditBox()->click();
    EXPECT_FALSE(form->gridEditBox()->isChecked());
    EXPECT_FALSE(model.flags(cell("SURNAME")) & Qt::ItemIsEditable);
    ASSERT_EQ(dialogs.asked().size(), 1);
    EXPECT_EQ(dialogs.asked().at(0).icon, ui::Icon::Error);
}

TEST_F(MemberListCommands, ShowingHiddenColumnsLeavesTheHiddenFieldsAndFollowsTheSettings)
{
    // TITLE is hidden by configuration and the grade column by its own setting. Both are written
    // before the form opens, so the grid starts with them hidden.
    exec("update IDCTRL set HIDDENFIELDS='TITLE', USEREGISTEREDGRADE='F'");
    auto form = open();
    QHeaderView *h = form->grid()->horizontalHeader();
    const int surname = column(*form, "SURNAME"), title = column(*form, "TITLE"), grade = column(*form, "GRADENAME");
    ASSERT_TRUE(h->isSectionHidden(title));
    // Columns hidden by the configuration do not count: the answer becomes true only when the user
    // hides one that may be shown.
    EXPECT_FALSE(form->HasHiddenColumns());
    form->listGrid().ColumnClicked(surname);
    form->HideColumnClick();
    EXPECT_TRUE(form->HasHiddenColumns());

    form->ShowHiddenColumnsClick();
    EXPECT_FALSE(h->isSectionHidden(surname));
    // The column does not get its earlier width back but one worked out from its type and length.
    EXPECT_EQ(h->sectionSize(surname),
              members::ShownColumnWidth(form->model()->field(surname).type, form->model()->field(surname).length));
    EXPECT_TRUE(h->isSectionHidden(title));
    EXPECT_TRUE(h->isSectionHidden(grade));
    ASSERT_EQ(dialogs.asked().size(), 1u);
    EXPECT_EQ(dialogs.asked().at(0).text, "The following columns have been unhidden:\nSurname");

    // Nothing left to show: no message. The grade column follows its setting.
    form->ShowHiddenColumnsClick();
    EXPECT_EQ(dialogs.asked().size(), 1u);
    // The setting is changed while the form is open and has an effect at once, so the form reads
    // it again for each question instead of keeping the value from its opening.
    exec("update IDCTRL set USEREGISTEREDGRADE='T'");
    EXPECT_TRUE(form->HasHiddenColumns());
    form->ShowHiddenColumnsClick();
    EXPECT_FALSE(h->isSectionHidden(grade));
    // The grade column comes back with a width of 100 and, unlike the surname, without being
    // announced: the number of dialogs stays at one.
    EXPECT_EQ(h->sectionSize(grade), 100);
    EXPECT_EQ(dialogs.asked().size(), 1u);
}

// Calls the same command three times: with the report file missing, with file and selection
// present, and with nothing selected.
TEST_F(MemberListCommands, IdCardsOfTheSelectedMembers)
{
    // A fresh, empty folder, so the report named in the settings cannot be found at first.
    QTemporaryDir reports;
    Globals().ReportDir = reports.path();
    Globals().InterfaceLanguage = "EN";
    exec("update IDCTRL set MEMBERCARD_REPORT_TITLE='Cards.rpt'");
    auto form = open();
    QString file, selection;
    // Takes the place of the report viewer and keeps the report's path and the selection formula
    // it would receive.
    form->showIdCards = [&](const QString &f, const QString &s) { file = f, selection = s; };

    form->PrintIdCardsClick();
    // No member is selected yet either, but the complaint is about the report, so the file is
    // checked before the selection.
    ASSERT_EQ(dialogs.asked().size(), 1u);
    EXPECT_TRUE(dialogs.asked().at(0).text.startsWith("The member ID card report specified in Setup")) << errorTexts().toStdString();

    // An empty file with the right name is enough, because the hook keeps the report from being
    // opened.
    QFile card(reports.filePath("Cards.rpt"));
    ASSERT_TRUE(card.open(QIODevice::WriteOnly));
    card.close();
    select(*form, {2, 3});
    form->PrintIdCardsClick();
    EXPECT_EQ(QFileInfo(file).fileName(), "Cards.rpt");
    EXPECT_EQ(selection, "{playraw.player_ID} in [2,3]");

    form->grid()->clearSelection();
    dialogs.clear();
    form->PrintIdCardsClick();
    ASSERT_EQ(dialogs.asked().size(), 1u);
    EXPECT_EQ(dialogs.asked().at(0).text, "There are no selected members.");
}

// Prints the grid to a PDF file and reads the text back, so a column dropped from the pages is
// noticed by its missing caption.
TEST_F(MemberListCommands, TheGridPrintsToPdf)
{
    auto form = open();
    QTemporaryDir dir;
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(dir.filePath("members.pdf"));
    // Its many shown columns fitted where they can be, the rest on further
    // pages: every caption is on paper.
    EXPECT_GT(ui::printGrid(printer, form->grid(), "Members Administration"), 1);
    QFile pdf(dir.filePath("members.pdf"));
    ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
    EXPECT_TRUE(pdf.read(5) == "%PDF-");
    QProcess pdftotext;
    // Relies on the pdftotext program being installed; "-" sends the text to standard output. If
    // it cannot be started, waitForFinished returns false and the test stops at the assertion.
    pdftotext.start("pdftotext", {pdf.fileName(), "-"});
    ASSERT_TRUE(pdftotext.waitForFinished(60000));
    const QStringList words = QString::fromUtf8(pdftotext.readAllStandardOutput()).split(QRegularExpression("\\s+"));
    const QHeaderView *h = form->grid()->horizontalHeader();
    for (int col = 0; col < form->model()->columnCount(); ++col)
        if (!h->isSectionHidden(col)) {
            // Captions are compared word by word because a caption may be broken over several
            // lines on paper. "Date of Birth" is therefore looked up as three words.
            for (const QString &word : form->model()->headerData(col, Qt::Horizontal).toString().split(' ', Qt::SkipEmptyParts))
                EXPECT_TRUE(words.contains(word)) << word.toStdString();
        }

    // The list's own print goes through its hook with every row read.
    bool previewed = false;
    form->printListGrid = [&](bool print) { previewed = !print; };
    // 1 asks for the preview, so the hook receives false for "print" and the flag turns true. The
    // next test uses 0, which opens the page design.
    form->PrintGridClick(1);
    EXPECT_TRUE(previewed);
}

// The design belongs to the form's class and not to one form, so it is reset at the start and put
// back at the end to keep the title and orientation out of other tests.
TEST_F(MemberListCommands, DesignPreviewOpensThePageDesignThatTheGridPrintUses)
{
    auto form = open();
    TEditPlayerForm::GridDesign() = ui::GridPageDesign{};
    QString offered;
    {
        // Has to be in place before PrintGridClick, because that call blocks while the modal
        // dialog is open. The function fills in the dialog and presses OK, which lets the call
        // return.
        pennant::test::OnModal<ui::GridPageDesignDialog> designer([&](ui::GridPageDesignDialog &d) {
            offered = d.TitleEdit->text();
            d.TitleEdit->setText(QStringLiteral("Members 2026"));
            d.OrientationBox->setCurrentIndex(1);
            d.OkButton->click();
        });
        bool printed = false;
        form->printListGrid = [&](bool) { printed = true; };
        form->PrintGridClick(0);
        // Exactly one design dialog was handled; with 0 the function above would never have run
        // and the checks of the design would say nothing about it.
        EXPECT_EQ(designer.count, 1);
        EXPECT_FALSE(printed) << "the design window, not a preview";
    }
    // The title field was already filled with the form's own print title before the user changed
    // it.
    EXPECT_EQ(offered, form->gridPrintTitle());
    EXPECT_EQ(TEditPlayerForm::GridDesign().title, QStringLiteral("Members 2026"));
    EXPECT_EQ(TEditPlayerForm::GridDesign().orientation, QPageLayout::Landscape);
    TEditPlayerForm::GridDesign() = ui::GridPageDesign{};
}

TEST_F(MemberListCommands, FrozenColumnsStayInViewUntilUnfrozen)
{
    auto form = open();
    QHeaderView *h = form->grid()->horizontalHeader();
    // The third column on screen clicked: it and the two before it are kept, in the grid's order and widths.
    QList<int> firstShown;
    // Collects the first three visible columns in screen order. Hidden ones are passed over, so
    // these need not be positions 0, 1 and 2.
    for (int v = 0; v < h->count() && firstShown.size() < 3; ++v)
        if (!h->isSectionHidden(h->logicalIndex(v)))
            firstShown << h->logicalIndex(v);
    ASSERT_EQ(firstShown.size(), 3);
    // An odd width set before freezing, so that the overlay can only match it by copying the
    // grid's widths.
    h->resizeSection(firstShown[1], 91);
    form->listGrid().ColumnClicked(firstShown[2]);
    form->menuAction("Freeze columns to left")->trigger();
    QTableView *frozen = form->frozenColumns()->view();
    EXPECT_TRUE(frozen->isVisible());
    QList<int> kept;
    // The overlay's header has the same logical columns with the unwanted ones hidden, so
    // comparing the visible ones checks both the choice and the order.
    for (int v = 0; v < frozen->horizontalHeader()->count(); ++v)
        if (const int c = frozen->horizontalHeader()->logicalIndex(v); !frozen->horizontalHeader()->isSectionHidden(c))
            kept << c;
    EXPECT_EQ(kept, firstShown);
    EXPECT_EQ(frozen->columnWidth(firstShown[1]), 91);
    // The overlay is exactly as wide as its three columns together; any extra would cover part of
    // the next column of the grid.
    EXPECT_EQ(frozen->width(), h->sectionSize(firstShown[0]) + 91 + h->sectionSize(firstShown[2]));
    // Both views share one selection model object, so a row selected in either is selected in the
    // other without any copying.
    EXPECT_EQ(frozen->selectionModel(), form->grid()->selectionModel());
    // A reload keeps them; unfreezing takes the overlay away.
    form->RefreshMemberList(form->filters().MemberListWhere, false);
    EXPECT_TRUE(frozen->isVisible());
    form->menuAction("Unfreeze columns")->trigger();
    EXPECT_FALSE(frozen->isVisible());
}

// The frozen columns are a second view over the same model, with editors and edit triggers of its
// own, so Grid Edit has to be switched on and off there as well.
TEST_F(MemberListCommands, GridEditTypesDatesIntoTheFrozenColumnsAsIntoTheOthers)
{
    auto form = open();
    ui::TFetchingQueryModel &model = *form->model();
    QHeaderView *h = form->grid()->horizontalHeader();
    // "Date of Birth" first on screen and frozen, before Grid Edit is switched on.
    const int dob = column(*form, "DATE_OF_BIRTH");
    // Shown first, since a hidden column could not be frozen into view, and then moved to the
    // front so that it is the only column in the overlay.
    h->setSectionHidden(dob, false);
    h->moveSection(h->visualIndex(dob), 0);
    form->listGrid().ColumnClicked(dob);
    form->menuAction("Freeze columns to left")->trigger();
    QTableView *frozen = form->frozenColumns()->view();
    ASSERT_TRUE(frozen->isVisible());
    ASSERT_FALSE(frozen->isColumnHidden(dob));
    form->gridEditBox()->click();
    ASSERT_TRUE(form->gridEditBox()->isChecked());
    int row = -1;
    for (int r = 0; r < model.rowCount(); ++r)
        if (model.value(r, "PLAYER_ID").toInt() == 3)
            row = r;
    ASSERT_GE(row, 0);
    const QModelIndex cell = model.index(row, dob);
    // The columns were frozen before Grid Edit was switched on, so the switch has to reach a view
    // that already exists.
    EXPECT_NE(frozen->editTriggers(), QAbstractItemView::NoEditTriggers);

    // The cases build on each other: the refused 31/02/2010 must leave the 7 August 2010 of the
    // first case. The last one shows that day and month may be typed with one digit, 1/2/2003
    // being 1 February.
    const struct Typed {
        const char *text;
        QDate stored;   // what the row holds afterwards
        bool refused;
    } cases[] = {{"07/08/2010", QDate(2010, 8, 7), false},
                 {"31/02/2010", QDate(2010, 8, 7), true},
                 {"1/2/2003", QDate(2003, 2, 1), false}};
    for (const Typed &t : cases) {
        SCOPED_TRACE(t.text);
        dialogs.clear();
        frozen->setCurrentIndex(cell);
        // Committing does not close the editor, so it may still be open from the case before; a
        // new one is asked for only when there is none.
        if (!frozen->indexWidget(cell))
            frozen->edit(cell);
        auto *editor = qobject_cast<QLineEdit *>(frozen->indexWidget(cell));
        ASSERT_NE(editor, nullptr) << "the frozen cell opens its own editor";
        EXPECT_EQ(editor->placeholderText(), "dd/mm/yyyy");
        editor->setText(QString::fromLatin1(t.text));
        emit frozen->itemDelegateForIndex(cell)->commitData(editor);
        EXPECT_EQ(scalar("select DATE_OF_BIRTH from PLAYRAW where PLAYER_ID = 3").toDate(), t.stored);
        EXPECT_EQ(dialogs.asked().size(), t.refused ? 1 : 0) << errorTexts().toStdString();
        if (t.refused) {
            EXPECT_TRUE(dialogs.asked().at(0).text.startsWith(
                "An error has occurred during update of member data. The message is '31/02/2010'"));
        }
    }
    // The grid does not see the frozen view's editor as its own; switching
    // Grid Edit off saves what is still typed there.
    frozen->setCurrentIndex(cell);
    if (!frozen->indexWidget(cell))
        frozen->edit(cell);
    auto *editor = qobject_cast<QLineEdit *>(frozen->indexWidget(cell));
    ASSERT_NE(editor, nullptr);
    editor->setText("09/09/2009");
    // No commit is sent this time. Switching Grid Edit off has to find the open editor in the
    // frozen view and save its text, or the typed date would be lost.
    form->gridEditBox()->click();
    EXPECT_FALSE(form->gridEditBox()->isChecked());
    EXPECT_EQ(scalar("select DATE_OF_BIRTH from PLAYRAW where PLAYER_ID = 3").toDate(), QDate(2009, 9, 9));
    EXPECT_EQ(frozen->editTriggers(), QAbstractItemView::NoEditTriggers);
}

// "Freeze columns to left" after a left click on a cell or a heading, or a right
// click: the clicked column and those before it stay in view, and the filter
// row stays usable over them (the overlay's filter cells are the grid's).
TEST_F(MemberListCommands, FreezingFromAnyClickKeepsTheFilterRowUsable)
{
    // Three ways of naming the column to freeze. The first two send real mouse events; the right
    // click is represented by the call that records the clicked column.
    enum How { LeftOnCell, LeftOnHeading, RightOnCell };
    for (How how : {LeftOnCell, LeftOnHeading, RightOnCell}) {
        SCOPED_TRACE(int(how));
        auto form = open();
        QTableView *grid = form->grid();
        QHeaderView *h = grid->horizontalHeader();
        const int surname = column(*form, "SURNAME");
        ASSERT_GE(surname, 0);
        // Counts the visible columns to the left of the surname. The overlay should hold one more,
        // the surname itself; with two visible before it, for instance, its count is 3.
        const int shownBefore = [&] {
            int n = 0;
            for (int v = 0; v < h->visualIndex(surname); ++v)
                n += h->isSectionHidden(h->logicalIndex(v)) ? 0 : 1;
            return n;
        }();
        // A mouse event needs a point inside the viewport, so the column is scrolled into view
        // before the cell's rectangle is taken.
        grid->scrollTo(form->model()->index(0, surname));
        const QRect cell = grid->visualRect(form->model()->index(0, surname));
        switch (how) {
        case LeftOnCell:
            QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
            break;
        case LeftOnHeading:
            // The point lies 5 pixels inside the heading's left edge, with the scroll position
            // already included in sectionViewportPosition.
            QTest::mousePress(h->viewport(), Qt::LeftButton, Qt::NoModifier,
                              QPoint(h->sectionViewportPosition(surname) + 5, 5));
            QTest::mouseRelease(h->viewport(), Qt::LeftButton, Qt::NoModifier,
                                QPoint(h->sectionViewportPosition(surname) + 5, 5));
            break;
        case RightOnCell:
            form->listGrid().ColumnClicked(surname);
            break;
        }
        form->menuAction("Freeze columns to left")->trigger();
        EXPECT_EQ(dialogs.asked().size(), 0) << errorTexts().toStdString();
        QTableView *frozen = form->frozenColumns()->view();
        ASSERT_TRUE(frozen->isVisible());
        EXPECT_EQ(form->frozenColumns()->count(), shownBefore + 1);
        EXPECT_FALSE(frozen->horizontalHeader()->isSectionHidden(surname));
        // The surname's filter cell on the overlay, where the grid's stands, filters the grid.
        auto *frozenHeader = qobject_cast<ui::TFilterHeader *>(frozen->horizontalHeader());
        ASSERT_NE(frozenHeader, nullptr);
        QLineEdit *cellOnTop = frozenHeader->filterEdit(surname);
        ASSERT_NE(cellOnTop, nullptr);
        EXPECT_TRUE(cellOnTop->isVisible());
        // The two cells have different parents, so their positions are compared in the form's
        // coordinates. They must coincide for the overlay's cell to cover the grid's.
        EXPECT_EQ(cellOnTop->mapTo(form.get(), QPoint(0, 0)),
                  form->filterHeader()->filterEdit(surname)->mapTo(form.get(), QPoint(0, 0)));
        cellOnTop->setFocus();
        QTest::keyClicks(cellOnTop, "Jon");
        // Return confirms the typed text. It must arrive in the grid's own filter row, where "Jon"
        // matches Jones but not John, since only the surname is filtered.
        QTest::keyClick(cellOnTop, Qt::Key_Return);
        EXPECT_EQ(form->filterHeader()->filterText(surname), "Jon");
        EXPECT_EQ(form->listGrid().shownRowCount(), 1);
        // The overlay shows exactly the grid's rows, each member's name beside his own row.
        const auto sameRows = [&] {
            // Goes through the rows of the model, not just the visible ones. In the overlay a row
            // of height 0 counts as hidden, and a shown row must start at the same height in both
            // views, or names would stand beside the wrong member.
            for (int r = 0; r < form->model()->rowCount(); ++r) {
                const bool shown = !grid->isRowHidden(r);
                EXPECT_EQ(!frozen->isRowHidden(r) && frozen->rowHeight(r) > 0, shown) << "row " << r;
                if (shown) {
                    EXPECT_EQ(frozen->rowViewportPosition(r), grid->rowViewportPosition(r)) << "row " << r;
                }
            }
        };
        sameRows();
        // The grid's own filter row emptied: the overlay's cell follows.
        form->searches().RemoveFilterClick();
        EXPECT_EQ(cellOnTop->text(), "");
        // All four seeded members are back, so the filter itself was removed and not just the text
        // in its cell.
        EXPECT_EQ(form->listGrid().shownRowCount(), 4);
        sameRows();
        // A refresh keeps them together too (the filter row's rows hidden again).
        form->filterHeader()->confirmFilterText(surname, QStringLiteral("Smi"));
        form->RefreshShownMembers();
        // "Smi" matches the two Smiths. The refresh reads all four members again, so a count of 2
        // shows that the filter was applied anew to the new rows.
        EXPECT_EQ(form->listGrid().shownRowCount(), 2);
        sameRows();
    }
}

// Reading the list again (F5, or after another window changed members, an
// approved clearance among them) keeps the member current that was.
TEST_F(MemberListCommands, ARefreshKeepsTheCurrentMember)
{
    auto form = open();
    ui::TFetchingQueryModel &model = *form->model();
    // Looks the row up at each call, because reading the list again may put the member on a
    // different row.
    const auto rowOf = [&](int id) {
        for (int r = 0; r < model.rowCount(); ++r)
            if (model.value(r, "PLAYER_ID").toInt() == id)
                return r;
        return -1;
    };
    const int row = rowOf(3);
    // Row 0 is ruled out on purpose: a refresh that simply fell back to the first row would
    // otherwise pass as well.
    ASSERT_GT(row, 0);
    form->grid()->setCurrentIndex(model.index(row, 1));
    exec("update PLAYRAW set FIRST_NAME='Annie' where PLAYER_ID=3");
    form->RefreshShownMembers();
    ASSERT_TRUE(form->grid()->currentIndex().isValid());
    EXPECT_EQ(model.value(form->grid()->currentIndex().row(), "PLAYER_ID").toInt(), 3);
    // The changed first name proves that the list was really read again; keeping the old rows
    // would also have kept the current member.
    EXPECT_EQ(model.value(rowOf(3), "FIRST_NAME").toString(), "Annie");
}

// Exports through the menu action, so the check of rights, the file name question and the writing
// are all passed through.
TEST_F(MemberListCommands, TheGridAsAWordProcessorDocument)
{
    QTemporaryDir dir;
    Globals().ExportFolder = dir.path();
    auto form = open();
    const QString file = dir.filePath("Members.rtf");
    // The file name is given first, then the offer to open the result is declined, so no other
    // program is started.
    dialogs.answerText(file, "").answer(ui::Button::No, "Would you like to open the file now?");
    form->menuAction("Microsoft Word")->trigger();
    EXPECT_EQ(dialogs.pending(), 0) << errorTexts().toStdString();
    QFile rtf(file);
    ASSERT_TRUE(rtf.open(QIODevice::ReadOnly));
    const QByteArray text = rtf.readAll();
    EXPECT_TRUE(text.startsWith("{\\rtf"));
    EXPECT_TRUE(text.contains("Jones"));
    EXPECT_TRUE(text.contains("Surname"));
    // Without the export right nothing is asked or written.
    dialogs.clear();
    // The first export is deleted so that finding no file afterwards can only mean that the
    // refused one wrote nothing.
    QFile::remove(file);
    withoutRight(raExport);
    form->menuAction("Microsoft Word")->trigger();
    ASSERT_EQ(dialogs.asked().size(), 1u);
    EXPECT_TRUE(dialogs.asked().at(0).text.startsWith("You do not have access rights"));
    EXPECT_FALSE(QFileInfo::exists(file));
}

// "Microsoft Word": the columns the grid shows, each as wide as its texts, on a
// landscape page when they are wider than a portrait one; columns that do not
// fit one page across go to further pages, each repeating the first columns;
// a name typed without an extension is saved as ".rtf".
TEST_F(MemberListCommands, TheWordDocumentHoldsTheShownColumnsSizedToTheirTexts)
{
    // The three cases cover the possible shapes: fits portrait, needs landscape, and too wide for
    // one landscape page. In the last, an empty "kept" leaves the grid as it opens.
    struct Case {
        const char *what;
        QStringList kept; // the fields left shown; empty: the grid as it opens
        bool landscape;
        bool onePageAcross; // else split over pages across
    } cases[] = {
        {"three columns", {"SURNAME", "FIRST_NAME", "SEX"}, false, true},
        {"twelve columns",
         {"SURNAME", "FIRST_NAME", "CLUBNAME", "MEMBERTYPE", "SEX", "DATE_OF_BIRTH", "AGE", "TELEPHONE", "ADDRESS_1",
          "SUBURB", "POSTCODE", "INTERNET"},
         true, true},
        {"the grid as it opens", {}, true, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir dir;
        Globals().ExportFolder = dir.path();
        auto form = open();
        QHeaderView *h = form->grid()->horizontalHeader();
        // The names in "kept" are in capitals, so the model's names are raised before comparing; a
        // mixed-case field would otherwise be hidden without notice.
        if (!c.kept.isEmpty())
            for (int col = 0; col < form->model()->columnCount(); ++col)
                h->setSectionHidden(col, !c.kept.contains(form->model()->field(col).name.toUpper()));
        QStringList headings;
        // The expected headings, in screen order. A column of width 0 counts as not shown even
        // when the header does not report it as hidden.
        for (int v = 0; v < h->count(); ++v)
            if (const int col = h->logicalIndex(v); !h->isSectionHidden(col) && h->sectionSize(col) > 0)
                headings << form->model()->headerData(col, Qt::Horizontal).toString();
        dialogs.clear();
        // The name is given without an extension, so the two checks after the export tell apart a
        // file saved as typed from one with ".rtf" added.
        dialogs.answerText(dir.filePath("Members"), "").answer(ui::Button::No, "Would you like to open the file now?");
        form->menuAction("Microsoft Word")->trigger();
        EXPECT_EQ(dialogs.pending(), 0) << errorTexts().toStdString();
        EXPECT_FALSE(QFileInfo::exists(dir.filePath("Members")));
        QFile file(dir.filePath("Members.rtf"));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << "the extension added";
        const QString rtf = QString::fromLatin1(file.readAll());
        EXPECT_EQ(rtf.contains("\\landscape"), c.landscape);
        // The heading rows, one per page across: their cells and headings.
        const QRegularExpression headingRow(QStringLiteral("\\\\trowd\\\\trgaph80\\\\trhdr(.*?)\\\\row"),
                                            QRegularExpression::DotMatchesEverythingOption);
        // In RTF, \cellx gives the right edge of a cell in twips, measured from the left of the
        // row, not the width of the cell.
        const QRegularExpression cellx(QStringLiteral("\\\\cellx(\\d+)"));
        const QRegularExpression bold(QStringLiteral("\\{\\\\b (.*?)\\}\\\\cell "));
        // One entry for each page across: the right edges of its columns and, at the same index,
        // their headings.
        QList<QList<int>> bandRights;
        QList<QStringList> bandHeadings;
        for (auto h = headingRow.globalMatch(rtf); h.hasNext();) {
            const QString row = h.next().captured(1);
            QList<int> rights;
            for (auto m = cellx.globalMatch(row); m.hasNext();)
                rights << m.next().captured(1).toInt();
            QStringList texts;
            for (auto m = bold.globalMatch(row); m.hasNext();)
                texts << m.next().captured(1);
            // Edges and headings are matched by index later on, so a row with more of one than of
            // the other must stop the test here.
            ASSERT_EQ(rights.size(), texts.size());
            bandRights << rights;
            bandHeadings << texts;
        }
        ASSERT_FALSE(bandHeadings.isEmpty());
        EXPECT_EQ(bandHeadings.size() == 1, c.onePageAcross) << bandHeadings.size();
        // Every shown column once, in the grid's order, after the first columns each page repeats.
        QStringList repeated;
        // The repeated columns are the common beginning of the first two pages: with A B C and A B
        // D they are A and B. With a single page the loop does not run and the list stays empty.
        for (qsizetype i = 0; bandHeadings.size() > 1 && i < bandHeadings[1].size() &&
                              bandHeadings[0].value(i) == bandHeadings[1][i]; ++i)
            repeated << bandHeadings[0][i];
        EXPECT_EQ(repeated.isEmpty(), c.onePageAcross);
        // Joins the pages back together, dropping the repeated columns after the first page. A B C
        // and A B D give A B C D, which must equal the grid's headings with none lost or doubled.
        QStringList all = bandHeadings[0];
        for (qsizetype b = 1; b < bandHeadings.size(); ++b) {
            EXPECT_EQ(bandHeadings[b].mid(0, repeated.size()), repeated);
            all += bandHeadings[b].mid(repeated.size());
        }
        EXPECT_EQ(all, headings);
        // The columns fit the page, none is a sliver, and every data row has its cells.
        const int room = c.landscape ? 16838 - 2 * 1134 : 11906 - 2 * 1134;
        // The room is the A4 page width less both margins, in twips: 14570 for landscape and 9638
        // for portrait. As the edges add up from the left, the last one is the width of the table
        // and a column's width is the difference to the edge before it.
        for (const QList<int> &rights : bandRights) {
            EXPECT_LE(rights.last(), room);
            for (int i = 0; i < rights.size(); ++i)
                EXPECT_GE(rights[i] - (i ? rights[i - 1] : 0), 400) << i;
        }
        // Each page across has a heading row and a row for every member. With the four members,
        // one page across gives 5 rows and two give 10.
        EXPECT_EQ(rtf.count("\\row\n"), bandHeadings.size() * (1 + form->model()->rowCount()));
        EXPECT_GE(rtf.count("\\fs"), 1);
        // RTF states font sizes in half points, so the pattern for 10 to 15 finds sizes from 5 to
        // 7.5 points, and 16 is the 8 points allowed.
        EXPECT_FALSE(rtf.contains(QRegularExpression("\\\\fs1[0-5]\\b"))) << "never below 8 points";
        const QList<int> rights = bandRights[0];
        // Narrowed to the first page so that an index into the headings is also valid for the
        // edges taken from the same page.
        headings = bandHeadings[0];
        if (!c.kept.isEmpty()) {
            // "Sex" and its one letter take less room than the surnames.
            const int sex = int(headings.indexOf(form->model()->headerData(form->model()->columnOf("SEX"), Qt::Horizontal).toString()));
            const int surname =
                int(headings.indexOf(form->model()->headerData(form->model()->columnOf("SURNAME"), Qt::Horizontal).toString()));
            ASSERT_GE(sex, 0);
            ASSERT_GE(surname, 0);
            const auto width = [&](int i) { return rights[i] - (i ? rights[i - 1] : 0); };
            EXPECT_LT(width(sex), width(surname));
            EXPECT_FALSE(rtf.contains("{\\b Title}")) << "a hidden column stays out";
        }
        // Keeps a copy of the documents for looking at when the variable names a folder; without
        // it the temporary folder removes them at the end of the case.
        if (const QString shots = qEnvironmentVariable("PENNANT_SHOT_DIR"); !shots.isEmpty())
            QFile::copy(file.fileName(), shots + QStringLiteral("/members-%1.rtf").arg(c.landscape ? "wide" : "narrow"));
    }
}

// "Excel Format": the member's number, age, birth date and other numbers and
// dates are number and date cells of the workbook (read back from its sheet
// XML), the texts (names, "Yes"/"No") text cells.
TEST_F(MemberListCommands, TheExcelExportWritesNumbersAndDatesAsSuch)
{
    // Gives member 3 a known birth date and a "Yes", so that the date, the age and the text cell
    // have definite expected results.
    exec("update PLAYRAW set DATE_OF_BIRTH = '1990-02-28', IS_ACTIVE = 'T' where PLAYER_ID = 3");
    QTemporaryDir dir;
    Globals().ExportFolder = dir.path();
    auto form = open();
    // Only shown columns are exported, so those under test are made visible whatever the grid
    // hides when it opens.
    for (const char *field : {"PLAYER_ID", "AGE", "DATE_OF_BIRTH", "SURNAME", "IS_ACTIVE"})
        form->grid()->horizontalHeader()->setSectionHidden(column(*form, field), false);
    const QString path = dir.filePath("Members.xlsx");
    dialogs.answerText(path, "").answer(ui::Button::No, "Would you like to open the file now?");
    form->menuAction("Excel Format")->trigger();
    ASSERT_EQ(dialogs.pending(), 0) << errorTexts().toStdString();

    archive::ZipReader zip;
    archive::ZipError zipError;
    ASSERT_TRUE(zip.open(path, &zipError));
    QByteArray sheetXml;
    // An .xlsx file is a zip archive. The sheet is found by its name, and the entry's index is
    // then used to read it.
    for (const archive::ZipEntry &e : zip.entries()) {
        if (e.name == "xl/worksheets/sheet1.xml") {
            ASSERT_TRUE(zip.read(e.index, &sheetXml, &zipError));
        }
    }
    QDomDocument sheet;
    ASSERT_TRUE(sheet.setContent(sheetXml));
    // The cells of the sheet by reference ("B3"): their type attribute and value.
    QHash<QString, std::pair<QString, QString>> cells;
    const QDomNodeList cs = sheet.elementsByTagName("c");
    // The attribute "r" is the cell's reference and "t" its type. A number has no "t", which is
    // read as an empty text, while "s" marks a text held in the workbook's shared table.
    for (int i = 0; i < cs.size(); ++i) {
        const QDomElement c = cs.at(i).toElement();
        cells.insert(c.attribute("r"), {c.attribute("t"), c.firstChildElement("v").text()});
    }
    const QList<int> shown = ui::shownColumns(*form->grid());
    int sheetRow = 0; // member 3's row of the sheet: the headings are row 1
    // Row 0 of the model is sheet row 2: sheet rows count from 1 and the first holds the headings.
    for (int r = 0; r < form->model()->rowCount(); ++r)
        if (form->model()->value(r, "PLAYER_ID").toInt() == 3)
            sheetRow = r + 2;
    ASSERT_GT(sheetRow, 0);
    // Turns a column's place among the shown ones into sheet letters, which have no zero digit,
    // hence the n - 1 in each step. Place 1 gives A and 26 gives Z; 27 gives A, then n becomes 1
    // and a second A goes in front, making AA.
    const auto reference = [&](const char *field) {
        QString letters;
        for (int n = int(shown.indexOf(column(*form, field))) + 1; n > 0; n = (n - 1) / 26)
            letters.prepend(QChar(u'A' + (n - 1) % 26));
        return letters + QString::number(sheetRow);
    };
    // Dates are stored as day numbers and recognised as cells without a text type. The age is
    // worked out from today's date, so the test does not go out of date with the next birthday.
    struct Case { const char *field; QString type, value; } cases[] = {
        {"PLAYER_ID", "", "3"},
        {"AGE", "", QString::number(WholeYearsBetween(QDate(1990, 2, 28), QDate::currentDate()))},
        {"DATE_OF_BIRTH", "", "32932"}, // 28/02/1990 as a day number
        {"SURNAME", "s", {}},
        {"IS_ACTIVE", "s", {}},         // "Yes"
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.field);
        ASSERT_GE(column(*form, c.field), 0);
        // Checked before the reference is built: a column that is not shown would have place 0 and
        // give a reference without letters.
        ASSERT_TRUE(shown.contains(column(*form, c.field)));
        const auto cell = cells.value(reference(c.field));
        EXPECT_EQ(cell.first, c.type);
        // The value of a text cell is only its index in the shared table, so an empty expected
        // value means that just the type is compared.
        if (!c.value.isEmpty()) {
            EXPECT_EQ(cell.second, c.value);
        }
    }
}

// Member 2 has a photograph and member 3 has none, so the count in the closing message must differ
// from the number selected.
TEST_F(MemberListCommands, PhotosOfTheSelectedMembersGoToTheChosenOrTheExportFolder)
{
    // A tiny picture is encoded as JPEG in memory, so the table holds real image data without
    // needing a file beside the test.
    QImage image(4, 4, QImage::Format_RGB32);
    image.fill(Qt::green);
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPG");
    exec("insert into PLAYERPHOTO (PLAYER_ID, PHOTO, IMAGETYPE) values (2, ?, 4)", {jpeg});
    QTemporaryDir exportDir, elsewhere;
    Globals().ExportFolder = exportDir.path();
    auto form = open();
    select(*form, {2, 3});

    // A missing folder not created: the export folder takes the pictures.
    const QString missing = elsewhere.filePath("not/there");
    dialogs.answer(ui::Button::Yes, "Are you sure you want to export the 2 selected member(s) photographs")
        .answerText(missing, "Please select or create export folder")
        .answer(ui::Button::No, "does not exist. Create it now?");
    form->ExportMemberPhotosClick();
    EXPECT_EQ(dialogs.pending(), 0);
    // The file is named after the ID, the first name and the surname. With the ID in front, the
    // two John Smiths would not overwrite each other.
    EXPECT_EQ(QDir(exportDir.path()).entryList(QDir::Files), QStringList{"2 - John Smith.jpg"});
    EXPECT_FALSE(QFileInfo::exists(missing));
    EXPECT_EQ(dialogs.asked().last().text, "1 of 2 selected members have had photographs exported to " +
                                               QDir::toNativeSeparators(exportDir.path()));

    // Yes creates it.
    select(*form, {2, 3});
    // The path has two missing levels, "not" and "there", so creating it has to make the parent
    // folder as well.
    dialogs.answer(ui::Button::Yes).answerText(missing).answer(ui::Button::Yes, "Create it now?");
    form->ExportMemberPhotosClick();
    EXPECT_EQ(QDir(missing).entryList(QDir::Files), QStringList{"2 - John Smith.jpg"});

    // None selected.
    form->grid()->clearSelection();
    dialogs.clear();
    form->ExportMemberPhotosClick();
    ASSERT_EQ(dialogs.asked().size(), 1u);
    EXPECT_EQ(dialogs.asked().at(0).text, "There are no selected members.");
}

// Passes through the ways a merge can end: declined, refused for want of rights, carried out, and
// refused because both rows belong to one member.
TEST_F(MemberListCommands, MergeThroughTheList)
{
    auto form = open();
    int picks = 0;
    // Replaces the window for choosing the member to keep. It returns the second ID, so the test
    // would notice a merge that simply kept the first, and it counts its calls to show when the
    // choice is reached.
    form->pickPrimaryMember = [&](int first, int second) {
        ++picks;
        EXPECT_EQ(first, 1);
        EXPECT_EQ(second, 3);
        return 3;
    };
    // Different names ask; No ends.
    select(*form, {1, 3});
    dialogs.answer(ui::Button::No, "The surnames do not match and the first names do not match.");
    form->MergeSelectedMembersClick();
    // The names are compared before the choice, so after No nobody is asked which member to keep.
    EXPECT_EQ(picks, 0);

    // Without the delete right: refused before anything is asked.
    dialogs.clear();
    withoutRight(wkDelete);
    form->MergeSelectedMembersClick();
    ASSERT_EQ(dialogs.asked().size(), 1u);
    EXPECT_EQ(dialogs.asked().at(0).text, "You do not have access rights to delete data");
    // Loads the rights from the database again, since the merge that follows needs the right that
    // was just taken away.
    ASSERT_TRUE(UserRights().LoadFromLevel(conn()));

    // Member 1 into member 3; the list offers to open the kept member.
    dialogs.clear();
    // The order of the queued answers is the order of the merge: differing names, the final
    // confirmation naming both numbers, then the offer to open the result.
    dialogs.answer(ui::Button::Yes, "The surnames do not match")
        .answer(ui::Button::Yes, "Do you wish to proceed with the merge of member #1 into member #3?\n"
                                 "All details for member #1 will be removed as part of this merge.")
        .answer(ui::Button::Yes, "Member merge completed, would you like to open the merged member details?");
    form->MergeSelectedMembersClick();
    EXPECT_EQ(dialogs.pending(), 0) << errorTexts().toStdString();
    EXPECT_EQ(picks, 1);
    // The merged member's row stays in the table and is only marked with status -1; MERGEDMEMBERS
    // records which member it went into.
    EXPECT_EQ(scalar("select RECSTATUS from PLAYRAW where PLAYER_ID=1").toInt(), -1);
    EXPECT_EQ(scalar("select PLAYERIDFROM || '>' || PLAYERIDTO from MERGEDMEMBERS").toString(), "1>3");
    // The kept member 3 is opened, not the removed member 1, and only once over the whole test so
    // far.
    EXPECT_EQ(opened, QList<int>{3});

    // The same member twice (two season rows of one member) is refused.
    exec("insert into SEASONS (SEASON_ID, SEASONNAME, RECSTATUS) values (7, '2024', 1)");
    exec("insert into CLUBS (CLUB_ID, NAME, RECSTATUS) values (1, 'Club 1', 1)");
    // Gives member 2 two rows in the same season under different clubs, so the list by club shows
    // the same person twice.
    for (int id : {1, 2})
        exec("insert into MEMBERSEASONS (MEMBERSEASON_ID, PLAYER_ID, CLUB_ID, SEASON_ID, PLAYER, RECSTATUS)"
             " values (?, 2, ?, 7, 'T', 1)",
             {id, id == 1 ? 1 : 4});
    form->ClubViewChosen(true);
    select(*form, {2});
    dialogs.clear();
    form->MergeSelectedMembersClick();
    // Two rows are selected, so the count of the selection alone would allow a merge; it is the
    // equal member ID that stops it, before any question.
    ASSERT_EQ(dialogs.asked().size(), 1u);
    EXPECT_EQ(dialogs.asked().at(0).text, "You cannot merge these two records, they both belong to the same member");
}

// A merge that fails changes nothing; the list shows the error of the merge.
TEST_F(MemberListCommands, AFailedMergeIsShownByTheList)
{
    auto form = open();
    // Keeps the first of the two, which makes member 2 the one to be removed, as the confirmation
    // text below expects.
    form->pickPrimaryMember = [](int first, int) { return first; };
    exec("create exception TEST_FAILURE 'injected failure'");
    // The trigger makes any update of PLAYRAW fail, so the error comes up inside the database in
    // the middle of the merge and not in a check beforehand.
    exec("create trigger TEST_FAIL_PLAYRAW for PLAYRAW active before update position 99 as "
         "begin exception TEST_FAILURE; end");
    select(*form, {1, 2});
    dialogs.clear();
    // Only one question is expected, because members 1 and 2 have the same names and the name
    // comparison has nothing to ask.
    dialogs.answer(ui::Button::Yes, "Do you wish to proceed with the merge of member #2 into member #1?");
    form->MergeSelectedMembersClick();
    ASSERT_FALSE(dialogs.asked().isEmpty());
    const QString shown = dialogs.asked().last().text;
    EXPECT_TRUE(shown.startsWith("An error has occurred in merging member data")) << shown.toStdString();
    // The database's own text must be part of the message, so the user sees the cause and not just
    // that the merge failed.
    EXPECT_TRUE(shown.contains("injected failure")) << shown.toStdString();
    // Both members still have status 1 and no merge is recorded, so the steps done before the
    // failure did not stay behind.
    EXPECT_EQ(scalar("select count(*) from PLAYRAW where PLAYER_ID in (1, 2) and RECSTATUS=1").toInt(), 2);
    EXPECT_EQ(scalar("select count(*) from MERGEDMEMBERS").toInt(), 0);
    EXPECT_TRUE(opened.isEmpty());
}

} // namespace
} // namespace pennant::testing
