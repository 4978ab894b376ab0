/*
 * Tests the postal code list: searching, setting state and country on many rows, deleting, picking
 * a code for another form, adding, typing into the grid and the rights these need. The fixture
 * replaces the table's contents with six known rows, and the tests call the form's handlers
 * directly. Questions the form will ask are answered beforehand through a queue, and the outcome
 * is then read from the table as well as from the form. Defaults and user rights are global state,
 * so a test sets them before the step that reads them.
 */
#include "LevelLetters.h"
#include "OrganisationFixture.h"

#include "organisation/PostalCodes.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/ListEditForm.h"
#include "organisation/forms/PostcodeForms.h"

#include "core/EPYCException.h"
#include "core/Rights.h"
#include "app/MainCommands.h"

#include <platform/ui/FormPosition.h>

#include <QCheckBox>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

using namespace pennant;
using namespace pennant::organisation;
using pennant::organisation::test::OrganisationTest;
using ui::Button;

namespace {

// The rows are inserted in the constructor. GoogleTest builds a new fixture object for each test,
// so this has the same effect as SetUp.
class PostalCodesTest : public OrganisationTest {
protected:
    PostalCodesTest()
    {
        signInAsAdmin();
        // The tests compare whole lists and exact counts, so rows that were there already have to
        // go.
        exec(QStringLiteral("DELETE FROM POSTCODE"));
        // The names are chosen for the search: "connor" at the start, after an apostrophe and at
        // the end of a name, and a percent sign that is also a wildcard in SQL. In the list they
        // sort as 50% Creek, Bonython, Connors Flat, Mount Connor, O'Connor, Oakleigh, and tests
        // rely on these positions.
        const char *rows[][3] = {{"O'Connor", "2602", "ACT"},   {"Connors Flat", "4000", "QLD"}, {"Mount Connor", "0872", "NT"},
                                 {"Oakleigh", "3166", "VIC"},   {"50% Creek", "9999", "WA"},     {"Bonython", "2905", "ACT"}};
        // Keys run from 1001 in the order above, which makes Bonython 1006, the key the grid edit
        // test reads.
        int key = 1001;
        for (const auto &r : rows)
            exec(QStringLiteral("INSERT INTO POSTCODE (NO_, NAME, POSTCODE, STATE, REGION) VALUES (?, ?, ?, ?, 'Australia')"),
                 {key++, QString::fromUtf8(r[0]), QString::fromLatin1(r[1]), QString::fromLatin1(r[2])});
    }
    static QStringList names(TEditPostcodeForm &form)
    {
        QStringList n;
        for (int r = 0; r < form.postcodes().recordCount(); ++r)
            n << form.postcodes().value(r, form.postcodes().fieldIndex(QStringLiteral("NAME"))).toString();
        return n;
    }
};

} // namespace

TEST_F(PostalCodesTest, TheSearchBindsItsTextInEachModeIgnoringCase)
{
    using M = PostcodeSearchMode;
    // The apostrophe cases would break a statement that pasted the text in. The underscore case
    // must find nothing: as a wildcard it would match the first character of all six names.
    struct Case { M mode; const char *text; QStringList expected; } cases[] = {
        {M::StartsWith, "o'c", {"O'Connor"}},
        {M::StartsWith, "O'CONNOR", {"O'Connor"}},
        {M::Contains, "connor", {"Connors Flat", "Mount Connor", "O'Connor"}},
        {M::EndsWith, "CONNOR", {"Mount Connor", "O'Connor"}},
        {M::Contains, "'", {"O'Connor"}},
        {M::Contains, "%", {"50% Creek"}},   // matched as itself, not as a wildcard
        {M::StartsWith, "_", {}},
        {M::Contains, "", {"50% Creek", "Bonython", "Connors Flat", "Mount Connor", "O'Connor", "Oakleigh"}},
    };
    for (const Case &c : cases) {
        // A new form for each case, since a form remembers its last search and may decide not to
        // run the next one.
        TEditPostcodeForm form(conn());
        form.search().setMode(c.mode);
        form.edSearch->setText(QString::fromUtf8(c.text));
        const bool ran = form.SearchNow();
        // The result tells whether a search ran. A null and an empty QString compare equal in Qt,
        // so the case without text expects false: the full list a new form shows is left as it is.
        EXPECT_EQ(ran, QString::fromUtf8(c.text) != QString()) << c.text;
        EXPECT_EQ(names(form), c.expected) << c.text;
        EXPECT_EQ(form.lblCount->text(), ui::CountText(int(c.expected.size()), QStringLiteral("postal codes")));
    }
}

TEST_F(PostalCodesTest, TheSameTextIsNotSearchedTwiceButAnotherModeIs)
{
    TEditPostcodeForm form(conn());
    form.edSearch->setText(QStringLiteral("Oak"));
    EXPECT_TRUE(form.SearchNow());
    EXPECT_EQ(names(form), QStringList{QStringLiteral("Oakleigh")});
    // Inserted behind the form's back. The new name matches the search text, so it would turn up
    // if the list were reloaded, which makes it the test for whether SearchNow did anything.
    exec(QStringLiteral("INSERT INTO POSTCODE (NO_, NAME, POSTCODE) VALUES (50, 'Oakdale', '2570')"));
    EXPECT_FALSE(form.SearchNow());  // not reloaded: the new row is not seen
    EXPECT_EQ(names(form).size(), 1);
    form.SetSearchMode(PostcodeSearchMode::Contains);
    // Changing the mode only starts the timer. The direct call below does the search at once
    // instead of waiting for it.
    EXPECT_TRUE(form.searchTimer.isActive());
    EXPECT_TRUE(form.SearchNow());
    EXPECT_EQ(names(form), (QStringList{"Oakdale", "Oakleigh"}));
    EXPECT_EQ(PostcodeSearchPattern(PostcodeSearchMode::EndsWith, QStringLiteral("a_b\\")), QStringLiteral("%A\\_B\\\\"));
}

TEST_F(PostalCodesTest, StateAndCountryAreSetOnTheSelectedRows)
{
    // NSW appears in none of the rows, so finding it later could only mean that a command wrote
    // the default.
    Globals().Idctrl.DefaultState = QStringLiteral("NSW");
    Globals().Idctrl.DefaultCountry = QStringLiteral("New Zealand");
    TEditPostcodeForm form(conn());
    QItemSelectionModel *sel = form.grid()->selectionModel();
    // By the sorted list these are 50% Creek, Connors Flat and O'Connor. The rows lie apart, so
    // that a command working on a range from first to last would be noticed.
    for (int r : {0, 2, 4})
        sel->select(form.grid()->model()->index(r, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    // Taken before the commands run, so the check afterwards does not depend on the selection
    // still being there.
    const QList<int> keys = form.selectedKeys();
    ASSERT_EQ(keys.size(), 3);
    EXPECT_EQ(form.lblSelected->text(), QStringLiteral("3 selected"));

    dialogs.answerCancel(QStringLiteral("Please enter the new state/region"));
    form.SetStateClick();  // nothing asked beyond the input box
    // Cancelling the input box must not fall back to the default state.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM POSTCODE WHERE STATE = 'NSW'")), 0);

    // Two answers in the order they are needed: the text for the input box, then Yes to the
    // question, which has to name both the number of rows and the new value.
    dialogs.answerText(QStringLiteral("TAS"), QStringLiteral("Please enter the new state/region"))
        .answer(Button::Yes, QStringLiteral("set the state/region for 3 selected postcode(s) to TAS"));
    form.SetStateClick();
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM POSTCODE WHERE STATE = 'TAS'")), 3);
    // Three rows with TAS could be any three. Together with this loop the count proves that the
    // selected rows were changed and no others.
    for (int k : keys)
        EXPECT_EQ(scalar(QStringLiteral("SELECT STATE FROM POSTCODE WHERE NO_ = ?"), {k}).toString(), QStringLiteral("TAS"));
    // An answer still waiting would mean that one of the two dialogs never appeared.
    EXPECT_EQ(dialogs.pending(), 0);

    form.SelectAll();
    EXPECT_EQ(form.lblSelected->text(), QStringLiteral("6 selected"));
    // No input box is answered here: the value comes from the default country set at the start.
    dialogs.answer(Button::Yes, QStringLiteral("set the country for 6 selected postcode(s) to New Zealand"));
    form.SetDefaultCountryClick();
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM POSTCODE WHERE REGION = 'New Zealand'")), 6);
    // The list shows what the commands set under their own captions: the
    // state/region the one command writes, the country the other.
    const QAbstractItemModel *model = form.grid()->model();
    // Finds a column by the caption the user sees and gives -1 if there is none, so the check
    // holds even if columns are reordered.
    const auto columnOf = [&](const QString &caption) {
        for (int c = 0; c < model->columnCount(); ++c)
            if (model->headerData(c, Qt::Horizontal).toString() == caption)
                return c;
        return -1;
    };
    const int idColumn = columnOf(QStringLiteral("ID")), stateColumn = columnOf(QStringLiteral("State/Region")),
              countryColumn = columnOf(QStringLiteral("Country"));
    ASSERT_GE(stateColumn, 0);
    ASSERT_GE(countryColumn, 0);
    for (int r = 0; r < model->rowCount(); ++r) {
        // Rows are matched with the table by key, since the position in the grid says nothing
        // about the stored order.
        const QVariant key = model->index(r, idColumn).data();
        EXPECT_EQ(model->index(r, stateColumn).data().toString(),
                  scalar(QStringLiteral("SELECT STATE FROM POSTCODE WHERE NO_ = ?"), {key}).toString());
        EXPECT_EQ(model->index(r, countryColumn).data().toString(), QStringLiteral("New Zealand"));
    }

    // No row selected: the state command does nothing.
    form.grid()->clearSelection();
    // Empties the record of earlier questions, so that the last check speaks only of the call that
    // follows.
    dialogs.clear();
    form.SetStateClick();
    EXPECT_TRUE(dialogs.asked().isEmpty());
}

TEST_F(PostalCodesTest, DeleteReportsCompletionOnlyWhenItDeleted)
{
    TEditPostcodeForm form(conn());
    form.grid()->selectionModel()->select(form.grid()->model()->index(0, 0),
                                          QItemSelectionModel::Select | QItemSelectionModel::Rows);
    // Only the question is answered. After a No there must be no completion message, and all six
    // rows must remain.
    dialogs.answer(Button::No, QStringLiteral("delete the 1 selected postcode(s)"));
    form.DeleteBtnClick();
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM POSTCODE")), 6);

    form.SelectAll();
    // Two answers are queued this time, because a real deletion is followed by a message that has
    // to be confirmed.
    dialogs.answer(Button::Yes, QStringLiteral("delete the 6 selected postcode(s)"))
        .answer(Button::Ok, QStringLiteral("Deletion of postcodes is complete"));
    form.DeleteBtnClick();
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM POSTCODE")), 0);
    EXPECT_EQ(dialogs.pending(), 0);
    // With the table empty there is nothing left to select, and the button has to follow.
    EXPECT_FALSE(form.btnDelete->isEnabled());
}

TEST_F(PostalCodesTest, PickModeWithAnEmptyTextListsEveryRowAndReturnsCodeAndSuburb)
{
    {
        TEditPostcodeForm form(conn());
        form.OpenForLookup(QString());
        EXPECT_EQ(names(form).size(), 6);
        // The form is never shown here, so isVisible would be false for every child. isVisibleTo
        // asks whether the button would appear once the form does.
        EXPECT_FALSE(form.btnAdd->isVisibleTo(&form));
        EXPECT_EQ(form.btnClose->text(), QStringLiteral("Cancel"));
    }
    TEditPostcodeForm form(conn());
    form.OpenForLookup(QStringLiteral("connor"));
    // The text handed over is put into the search box in upper case, and the search has already
    // run when OpenForLookup returns, in Contains mode as the next list shows.
    EXPECT_EQ(form.edSearch->text(), QStringLiteral("CONNOR"));
    EXPECT_EQ(names(form), (QStringList{"Connors Flat", "Mount Connor", "O'Connor"}));
    // Record numbers start at 1, so 3 is O'Connor, and the code and suburb below come from that
    // row.
    form.postcodes().setRecNo(3);
    form.OKBtnClick();
    EXPECT_EQ(form.result(), QDialog::Accepted);
    EXPECT_EQ(form.GetPostcode(), QStringLiteral("2602"));
    EXPECT_EQ(form.GetSuburb(), QStringLiteral("O'Connor"));
}

TEST_F(PostalCodesTest, AddSavesANewRowAndImportChecksTheThreeRights)
{
    TEditPostcodeForm form(conn());
    // Stands in for showing the record form: it types into the editors and presses OK. It reports
    // Accepted only if the save went through, as the list acts on this result.
    form.showPostcodeForm = [](TPostcodeForm &f) {
        qobject_cast<QLineEdit *>(f.fields()->editor(QStringLiteral("NAME")))->setText(QStringLiteral("Yass"));
        qobject_cast<QLineEdit *>(f.fields()->editor(QStringLiteral("POSTCODE")))->setText(QStringLiteral("2582"));
        return f.OKBtnClick() ? QDialog::Accepted : QDialog::Rejected;
    };
    form.AddBtnClick();
    // Adding should ask nothing. Whatever was asked is printed, so that a failure says what went
    // wrong.
    for (const auto &q : dialogs.asked())
        ADD_FAILURE() << q.describe().toStdString();
    EXPECT_EQ(scalar(QStringLiteral("SELECT POSTCODE FROM POSTCODE WHERE NAME = 'Yass'")).toString(), QStringLiteral("2582"));
    // Six rows and the new one: the list was reloaded after the save.
    EXPECT_EQ(form.postcodes().recordCount(), 7);

    // Takes away one right of three while add and edit remain. Import must still refuse, since it
    // needs all of them together.
    UserRights().LoadFromLevelStr(pennant::test::LevelWithout(wkDelete));
    dialogs.clear();
    form.ImportBtnClick();
    ASSERT_FALSE(dialogs.asked().isEmpty());
    EXPECT_TRUE(dialogs.asked().last().text.contains(QStringLiteral("You must have add, edit and delete rights to import data")));
    // The same rule without a form: asking for all rights throws, while asking only for the two
    // the user has does not.
    EXPECT_THROW(CheckWrite(NoArea, wkAll, ImportRefusalText()), EPYCException);
    EXPECT_NO_THROW(CheckWrite(NoArea, wkAdd | wkEdit, ImportRefusalText()));
}

TEST_F(PostalCodesTest, GridEditKeepsTypedChangesUntilTheCloseQuestionOrACommand)
{
    // Writes to the name column through the model with the edit role, which is what a cell editor
    // does when typing ends.
    const auto typeName = [](TEditPostcodeForm &form, int row, const QString &name) {
        QAbstractItemModel *m = form.grid()->model();
        return m->setData(m->index(row, 1), name, Qt::EditRole);
    };
    // Reads the table and not the form, so a change that is only pending in the grid does not show
    // up here.
    const auto stored = [this](int key) {
        return scalar(QStringLiteral("SELECT NAME FROM POSTCODE WHERE NO_ = ?"), {key}).toString();
    };
    {
        // Off: the grid does not edit and a double click opens the record form.
        TEditPostcodeForm form(conn());
        EXPECT_FALSE(form.chkGridEdit->isChecked());
        EXPECT_EQ(form.grid()->editTriggers(), QAbstractItemView::NoEditTriggers);
        int opened = 0;
        form.showPostcodeForm = [&opened](TPostcodeForm &) { ++opened; return int(QDialog::Rejected); };
        // The signal is sent twice, once with Grid Edit off and once with it on. The counter stays
        // at 1 the second time, because a double click then belongs to the cell editor.
        emit form.grid()->rowActivated();
        EXPECT_EQ(opened, 1);
        form.chkGridEdit->setChecked(true);
        EXPECT_NE(form.grid()->editTriggers(), QAbstractItemView::NoEditTriggers);
        emit form.grid()->rowActivated();
        EXPECT_EQ(opened, 1);
        // The ID is not typed over.
        QAbstractItemModel *m = form.grid()->model();
        EXPECT_FALSE(m->flags(m->index(0, 0)) & Qt::ItemIsEditable);
    }
    // Cancel returns to the form, No drops the change and Yes stores it. Yes has to come last: it
    // renames the row that the other cases expect to find as Bonython.
    const struct {
        Button answer;
        const char *kept;   // the name stored afterwards
        bool open;          // the form is still open
    } cases[] = {
        {Button::Cancel, "Bonython", true},
        {Button::No, "Bonython", false},
        {Button::Yes, "Bonython North", false},
    };
    for (const auto &c : cases) {
        TEditPostcodeForm form(conn());
        // Shown for real, since the check after the close question relies on isVisible.
        form.show();
        form.chkGridEdit->setChecked(true);
        ASSERT_EQ(names(form).first(), QStringLiteral("50% Creek"));
        // The change is made by row number, so the position is confirmed first.
        ASSERT_EQ(names(form).at(1), QStringLiteral("Bonython"));
        ASSERT_TRUE(typeName(form, 1, QStringLiteral("Bonython North")));
        EXPECT_TRUE(form.hasGridEdits());
        // A search keeps the typed change pending.
        form.edSearch->setText(QStringLiteral("Bon"));
        form.SearchNow();
        EXPECT_TRUE(form.hasGridEdits());
        dialogs.answer(c.answer, QStringLiteral("You have made changes, do you wish to keep these changes?"));
        form.reject();
        EXPECT_EQ(form.isVisible(), c.open);
        EXPECT_EQ(stored(1006), QString::fromUtf8(c.kept));
        if (c.open) {
            // After Cancel the change is still pending, and closing asks again. Answering No lets
            // the form go.
            dialogs.answer(Button::No);
            form.reject();
            EXPECT_FALSE(form.isVisible());
        }
    }
    // A command commits what was typed before it works.
    TEditPostcodeForm form(conn());
    form.chkGridEdit->setChecked(true);
    // Row 1 is now Bonython North, as the Yes case left it, and it still sorts second.
    ASSERT_TRUE(typeName(form, 1, QStringLiteral("Bonython East")));
    form.SelectAll();
    dialogs.answer(Button::Yes);
    form.SetDefaultCountryClick();
    EXPECT_FALSE(form.hasGridEdits());
    // The command only sets the country, so the new name can have reached the table only because
    // the pending edit was saved first.
    EXPECT_EQ(stored(1006), QStringLiteral("Bonython East"));
    // Pick mode offers no Grid Edit.
    TEditPostcodeForm pick(conn());
    pick.OpenForLookup(QString());
    EXPECT_FALSE(pick.chkGridEdit->isVisibleTo(&pick));
}

// Tries Grid Edit and two bulk commands with two reduced sets of rights, one without edit and one
// without the configuration area, and expects each to be refused with its own text.
TEST_F(PostalCodesTest, EveryWriteNeedsTheConfigurationAreaAndEdit)
{
    // Puts the whole table into one string, so a single comparison finds a change in any row.
    // COALESCE is needed because joining with a null gives null, and LIST leaves nulls out.
    const auto stored = [this] {
        return scalar(QStringLiteral("SELECT LIST(NAME || '/' || COALESCE(STATE, '') || '/' || COALESCE(REGION, ''), ';') "
                                     "FROM (SELECT NAME, STATE, REGION FROM POSTCODE ORDER BY NO_)"))
            .toString();
    };
    const QString before = stored();
    const struct {
        QString level;
        QString refusal;
    } levels[] = {{pennant::test::LevelWithout(wkEdit), EditRefusalText()},
                  {pennant::test::LevelWithout(raConfig), AreaRefusalText()}};
    for (const auto &[level, refusal] : levels) {
        SCOPED_TRACE(refusal.toStdString());
        // Loaded before the form is built, so the form meets these rights from the start.
        UserRights().LoadFromLevelStr(level);
        TEditPostcodeForm form(conn());
        form.show();
        // The commands do nothing without a selection, so rows must be selected for the refusal to
        // be about rights.
        form.SelectAll();
        // Grid Edit is refused: the grid takes no typing.
        dialogs.clear();
        form.chkGridEdit->setChecked(true);
        // The box has to spring back, or it would claim a mode the grid is not in.
        EXPECT_FALSE(form.chkGridEdit->isChecked());
        EXPECT_EQ(form.grid()->editTriggers(), QAbstractItemView::NoEditTriggers);
        ASSERT_FALSE(dialogs.asked().isEmpty());
        EXPECT_EQ(dialogs.asked().first().text, refusal);
        // The bulk commands are refused before they ask anything.
        for (const auto &command : {std::function<void()>([&] { form.SetDefaultCountryClick(); }),
                                    std::function<void()>([&] { form.SetStateClick(); })}) {
            dialogs.clear();
            command();
            // Exactly one dialog means that the refusal came first and neither an input box nor a
            // confirmation followed.
            ASSERT_EQ(dialogs.asked().size(), 1);
            EXPECT_EQ(dialogs.asked().first().text, refusal);
        }
        EXPECT_EQ(stored(), before);
        form.reject();
    }
    // The main menu's command asks for the area.
    const TMainCommand *command = MainCommands().find(MainCommand::PostalCodeAdministration1Click);
    ASSERT_NE(command, nullptr);
    EXPECT_TRUE(command->areas.contains(raConfig));
}

TEST_F(PostalCodesTest, TheGridLayoutIsKeptBetweenOpenings)
{
    // Keeping the layout is a setting, and the test switches it on before the first form opens.
    ui::setRememberFormSizes(true);
    {
        TEditPostcodeForm form(conn());
        form.show();
        // Column 1 is counted by the model and not by its place on screen, so moving another
        // column in the next step does not change which width is compared.
        form.grid()->setColumnWidth(1, 217);
        form.grid()->horizontalHeader()->moveSection(2, 0);
        form.reject();
    }
    // The first form is destroyed at the end of its block. What the second one shows must
    // therefore come from what was kept, not from a window still open.
    TEditPostcodeForm form(conn());
    form.show();
    EXPECT_EQ(form.grid()->columnWidth(1), 217);
    EXPECT_EQ(form.grid()->horizontalHeader()->visualIndex(2), 0);
    form.reject();
}
