// "Members Administration" through its real window on a real database: the
// rows of both views, grid mode, the empty list, filters and their failures,
// the stored grid and sort order, the sort dialog and the label printer, and
// the opening from the main window.
#include "MemberFormFixture.h"
#include <OnModal.h>

#include "app/MainCommands.h"
#include "app/MainForm.h"
#include "app/MemberWindows.h"
#include "import/forms/ImportForm.h"
#include "core/WorkstationSettings.h"
#include "members/forms/EditPlayerForm.h"
#include "members/forms/MemberListGrid.h"
#include "members/forms/MemberListSearch.h"
#include "members/forms/LabelPrinter.h"
#include "members/forms/SortbyForm.h"
#include "members/forms/MemberSeasonForm.h"
#include "members/MemberDetails.h"
#include "members/MemberServices.h"
#include "core/EPYCException.h"
#include "platform/db/Query.h"
#include "platform/db/Statements.h"
#include "platform/db/Transaction.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/FetchingQueryModel.h"
#include "platform/ui/FilterHeader.h"

#include <QAction>
#include <QCoreApplication>
#include <QFile>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QPushButton>
#include <QTest>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTableView>
#include <QTableWidget>
#include <QTemporaryDir>

namespace pennant::testing {
using pennant::test::OnModal;
namespace {

using members::TEditPlayerForm;

// 12 members in 3 clubs (1 to 3); season 7 current; member 2 has two
// current season rows, member 3 one.
class MemberListForm : public MemberFormTest {
protected:
    MemberListForm()
    {
        LastChoices() = TLastChoices();
        LastChoices().LastMemberSeasonID = -1;
        for (int c = 1; c <= 3; ++c)
            exec("insert into CLUBS (CLUB_ID, NAME, RECSTATUS) values (?, ?, 1)", {c, QStringLiteral("Club %1").arg(c)});
        exec("insert into SEASONS (SEASON_ID, SEASONNAME, RECSTATUS) values (7, '2024', 1)");
        const char *surnames[] = {"O'Brien", "Smith", "Jones", "Brown", "Obst", "White",
                                  "Green",   "Black", "Grey",  "Young", "Old",  "Zed"};
        for (int i = 1; i <= 12; ++i)
            exec("insert into PLAYRAW (PLAYER_ID, SURNAME, FIRST_NAME, RECSTATUS, CLUB_ID, TITLE, ADDRESS_1, SUBURB, "
                 "POSTCODE) values (?, ?, ?, 1, ?, ?, ?, ?, ?)",
                 {i, QString::fromUtf8(surnames[i - 1]), QStringLiteral("F%1").arg(i), (i - 1) % 3 + 1,
                  i == 1 ? QVariant() : QVariant(QStringLiteral("Mr")), QStringLiteral("%1 Main St").arg(i),
                  QStringLiteral("Town"), QStringLiteral("2000")});
        int id = 1;
        for (auto [player, club] : {std::pair{2, 1}, std::pair{2, 2}, std::pair{3, 3}})
            exec("insert into MEMBERSEASONS (MEMBERSEASON_ID, PLAYER_ID, CLUB_ID, SEASON_ID, PLAYER, RECSTATUS) "
                 "values (?, ?, ?, 7, 'T', 1)",
                 {id++, player, club});
    }
    std::unique_ptr<TEditPlayerForm> open(bool matchOfficials = false)
    {
        auto form = std::make_unique<TEditPlayerForm>(conn(), matchOfficials);
        form->showMember = [this](int id) { shown << id; };
        form->show();
        return form;
    }
    static QList<int> ids(TEditPlayerForm &form)
    {
        QList<int> out;
        for (int r = 0; r < form.model()->totalRows(); ++r) {
            form.model()->fetchUpTo(r);
            out << form.model()->value(r, "PLAYER_ID").toInt();
        }
        return out;
    }
    void addMany(int from, int count)
    {
        db::Transaction tr(conn());
        db::Query q(tr, "insert into PLAYRAW (PLAYER_ID, SURNAME, FIRST_NAME, RECSTATUS) values (?, ?, 'X', 1)");
        for (int i = from; i < from + count; ++i) {
            q.setParams({i, QStringLiteral("Many%1").arg(i)});
            q.execute();
        }
        tr.commit();
    }
    QList<int> shown;
};

TEST_F(MemberListForm, BothViewsListTheirRowsAndTheCountShows)
{
    auto form = open();
    EXPECT_EQ(ids(*form), (QList<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}));
    EXPECT_EQ(form->countLabel()->text(), "12 members");
    EXPECT_EQ(form->windowTitle(), "Members Administration");
    EXPECT_TRUE(form->editButton()->isEnabled());
    EXPECT_TRUE(form->gridEditBox()->isEnabled());
    EXPECT_TRUE(Globals().CurrentMemberWhere.Text.startsWith("Where (p.Player_ID>0 and p.RecStatus=1)"));
    // The season view: member 2 twice, member 3 once, nobody else.
    form->seasonViewButton()->click();
    EXPECT_TRUE(form->seasonView());
    EXPECT_EQ(ids(*form), (QList<int>{2, 2, 3}));
    EXPECT_FALSE(form->gridEditBox()->isEnabled());
    EXPECT_TRUE(Globals().MemberListJoins.Text.startsWith(" Join MemberSeasons ms"));
    form->PrepareListMenu();
    EXPECT_FALSE(form->menuAction("Assign to Club")->isEnabled());
    form->singleMemberButton()->click();
    EXPECT_EQ(ids(*form).size(), 12);
    // Enter, double-click and Edit open the member.
    form->grid()->setCurrentIndex(form->model()->index(2, 0));
    form->EditClick();
    EXPECT_EQ(shown, (QList<int>{3}));
}

TEST_F(MemberListForm, AnEmptyListShowsNoMembersAndLeavesTheCommandsOff)
{
    auto form = open();
    form->statusFilter()->setCurrentIndex(1);
    form->StatusFilterChosen(1);
    EXPECT_EQ(form->countLabel()->text(), "0 members");
    EXPECT_FALSE(form->editButton()->isEnabled());
    EXPECT_FALSE(form->deleteButton()->isEnabled());
    EXPECT_FALSE(form->gridEditBox()->isEnabled());
    EXPECT_FALSE(form->idCardButton()->isEnabled());
    form->EditClick();
    EXPECT_TRUE(shown.isEmpty());
}

// The filter row leaving no rows: Edit, Delete and ID cards wait, Enter opens
// nobody; the rows back, they act on the row shown as current.
TEST_F(MemberListForm, AFilterRowThatLeavesNoRowsLeavesTheRowCommandsOff)
{
    auto form = open();
    ASSERT_FALSE(form->GridModeActive);
    QLineEdit *cell = form->filterHeader()->filterEdit(form->model()->columnOf("SURNAME"));
    ASSERT_NE(cell, nullptr);
    auto type = [](QLineEdit *edit, const QString &text) {
        edit->setText(text);
        emit edit->editingFinished();
    };
    type(cell, "nobody");
    EXPECT_EQ(form->listGrid().shownRowCount(), 0);
    EXPECT_EQ(form->countLabel()->text(), "0 members");
    for (QPushButton *b : {form->editButton(), form->deleteButton(), form->idCardButton(), form->photoButton()})
        EXPECT_FALSE(b->isEnabled()) << b->text().toStdString();
    EXPECT_FALSE(form->grid()->selectionModel()->hasSelection());
    form->EditClick();
    form->EditRowClick();
    EXPECT_TRUE(shown.isEmpty());
    type(cell, "zed");
    EXPECT_TRUE(form->editButton()->isEnabled());
    EXPECT_TRUE(form->idCardButton()->isEnabled());
    form->EditClick();
    EXPECT_EQ(shown, (QList<int>{12}));
}

// The search on Member ID: a located search compares numbers (12 is member
// 12, not 120 that comes first in descending order); a filter search starts
// with the digits typed; text that is no number finds nothing, without an error.
TEST_F(MemberListForm, TheMemberIdSearchComparesNumbers)
{
    exec("insert into PLAYRAW (PLAYER_ID, SURNAME, FIRST_NAME, RECSTATUS) values (120, 'Hundred', 'X', 1)");
    auto form = open();
    form->listGrid().HeaderClicked(0);
    if (!form->SortFields[0].Descending)
        form->listGrid().HeaderClicked(0);
    ASSERT_EQ(form->SearchFieldNo, 1);
    ASSERT_EQ(ids(*form).first(), 120);
    form->searchType()->setCurrentIndex(0);
    form->searches().SearchTypeChanged(false);
    for (const auto &[typed, found] : {std::pair{"12", 12}, std::pair{"120", 120}, std::pair{"7", 7}}) {
        SCOPED_TRACE(typed);
        form->searchBox()->setText(QString::fromLatin1(typed));
        form->searches().ApplyLocateSearch();
        EXPECT_EQ(form->currentMemberId(), found);
    }
    form->searchBox()->setText("abc");
    form->searches().ApplyLocateSearch();
    EXPECT_EQ(form->currentMemberId(), 7) << "no number: the list stays where it was";
    form->searchType()->setCurrentIndex(1);
    form->searches().SearchTypeChanged(true);
    form->searchBox()->setText("12");
    form->searches().ApplyFilterSearch();
    EXPECT_EQ(ids(*form), (QList<int>{120, 12}));
    dialogs.clear();
    form->searchBox()->setText("abc");
    form->searches().ApplyFilterSearch();
    EXPECT_TRUE(ids(*form).isEmpty());
    EXPECT_TRUE(dialogs.asked().isEmpty());
}

TEST_F(MemberListForm, FiveHundredRowsSwitchToGridMode)
{
    addMany(100, 487); // 499 members
    auto form = open();
    EXPECT_EQ(form->MemberCount, 499);
    EXPECT_FALSE(form->GridModeActive);
    EXPECT_EQ(form->model()->rowCount(), 499);
    addMany(600, 1);
    form->RefreshMemberList(form->filters().MemberListWhere, false);
    EXPECT_EQ(form->MemberCount, 500);
    EXPECT_TRUE(form->GridModeActive);
    EXPECT_TRUE(form->model()->fetchesOnDemand());
    form->GridModeOverride = true;
    form->RefreshMemberList(form->filters().MemberListWhere, false);
    EXPECT_FALSE(form->GridModeActive);
    EXPECT_EQ(form->model()->rowCount(), 500);
}

TEST_F(MemberListForm, SearchesCellFiltersTagsAndTheSelection)
{
    auto form = open();
    // Sorted by Surname: the search box searches the surname.
    form->listGrid().HeaderClicked(2);
    EXPECT_EQ(form->SearchFieldNo, 3);
    form->searchBox()->setText("O'Br");
    form->searches().ApplyFilterSearch();
    EXPECT_EQ(ids(*form), (QList<int>{1}));
    EXPECT_EQ(form->searchPrompt()->text(), "Surname starts with:");
    form->searchBox()->setText("");
    form->searches().ApplyFilterSearch();
    EXPECT_EQ(ids(*form).size(), 12);
    // Filter by the club of the current row (member 3's club 3), then Remove Filter.
    const int row = int(ids(*form).indexOf(3));
    form->grid()->setCurrentIndex(form->model()->index(row, 4));
    form->listGrid().ColumnClicked(4);
    form->PrepareListMenu();
    EXPECT_EQ(form->menuAction("Filter by")->text(), "Filter by Club Name = Club 3");
    form->searches().FilterByClick();
    QList<int> club3 = ids(*form);
    std::sort(club3.begin(), club3.end());
    EXPECT_EQ(club3, (QList<int>{3, 6, 9, 12}));
    EXPECT_EQ(form->filters().FieldFilterText, "Club Name = Club 3");
    form->invertBox()->setChecked(true);
    form->InvertClicked(true);
    EXPECT_EQ(ids(*form).size(), 8);
    form->invertBox()->setChecked(false);
    form->InvertClicked(false);
    form->searches().RemoveFilterClick();
    EXPECT_EQ(ids(*form).size(), 12);
    // On an empty cell the filter is offered as what it does: the members without a value.
    const int title = form->model()->columnOf("TITLE");
    form->grid()->setCurrentIndex(form->model()->index(int(ids(*form).indexOf(1)), title));
    form->listGrid().ColumnClicked(title);
    form->PrepareListMenu();
    const QString offered = form->menuAction("Filter by")->text();
    EXPECT_TRUE(offered.startsWith("Filter by ") && offered.endsWith(" is empty")) << offered.toStdString();
    EXPECT_FALSE(offered.contains('=')) << offered.toStdString();
    form->searches().FilterByClick();
    EXPECT_EQ(ids(*form), (QList<int>{1}));
    form->searches().RemoveFilterClick();
    // Two tags through the pick list.
    exec("insert into CODES (UNIQUEID, CODETYPE, NAME, RECSTATUS) values (900, -24, 'Red', 1)");
    exec("insert into CODES (UNIQUEID, CODETYPE, NAME, RECSTATUS) values (901, -24, 'Blue', 1)");
    exec("insert into TAGS (TAG_ID, TAGID, ENTITYID, RECSTATUS) values (1, 900, 4, 1)");
    exec("insert into TAGS (TAG_ID, TAGID, ENTITYID, RECSTATUS) values (2, 901, 7, 1)");
    form->pickFromList = [](const QString &sql, const QString &, const QString &, QString &, bool multi) {
        EXPECT_TRUE(multi);
        EXPECT_TRUE(sql.contains("CodeType=-24"));
        return QVariant(QStringLiteral("900\n901"));
    };
    form->searches().TagFilterAddClick();
    QList<int> tagged = ids(*form);
    std::sort(tagged.begin(), tagged.end());
    EXPECT_EQ(tagged, (QList<int>{4, 7}));
    EXPECT_TRUE(form->filters().ListFilterTitle.contains("(Tag: Filtering by Red,Blue)"));
    form->searches().TagFilterRemoveClick();
    // The selected members.
    form->grid()->selectionModel()->select(form->model()->index(0, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    form->grid()->selectionModel()->select(form->model()->index(5, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    EXPECT_EQ(form->selectedLabel()->text(), "2 selected");
    const QList<int> before = ids(*form);
    form->searches().FilterBySelectedClick();
    EXPECT_EQ(form->SelectedMemberIDs, (QStringList{QString::number(before[0]), QString::number(before[5])}));
    EXPECT_EQ(ids(*form).size(), 2);
    EXPECT_EQ(form->filters().FieldFilterText, "Filtering by the 2 selected member(s)");
}

// The filter row under the headers: the grid keeps the rows that pass while
// it holds them all; with rows on demand the row becomes a custom clause
// over the where line in force, which Remove Filter drops.
TEST_F(MemberListForm, TheFilterRowFiltersTheGridOrBecomesACustomClause)
{
    auto form = open();
    ui::TFilterHeader *header = form->filterHeader();
    const int surname = form->model()->columnOf("SURNAME");
    QLineEdit *cell = header->filterEdit(surname);
    ASSERT_NE(cell, nullptr);
    EXPECT_TRUE(cell->isVisible());
    auto type = [](QLineEdit *edit, const QString &text) {
        edit->setText(text);
        emit edit->editingFinished();
    };
    type(cell, "o");
    EXPECT_EQ(form->listGrid().shownRowCount(), 3); // O'Brien, Obst, Old
    if (const QString shots = qEnvironmentVariable("PENNANT_SHOT_DIR"); !shots.isEmpty())
        form->grab().save(shots + QStringLiteral("/member-list-filter-row.png"));
    EXPECT_EQ(form->countLabel()->text(), "3 members");
    EXPECT_TRUE(form->filters().CustomWhere.isEmpty());
    EXPECT_EQ(form->MemberCount, 12);
    // The filter editor starts from the where line with the row's condition written out.
    QString editorWhere;
    form->editFilter = [&](const QString &, const QString &where) -> std::optional<QString> {
        editorWhere = where;
        return std::nullopt;
    };
    form->searches().ShowEditFilterClick();
    EXPECT_TRUE(editorWhere.contains("Upper(p.Surname) starting with Upper(Cast('o' as Varchar(1)))"))
        << editorWhere.toStdString();
    // A second cell narrows further; emptying both shows every row again.
    type(header->filterEdit(form->model()->columnOf("CLUBNAME")), "club 2");
    EXPECT_EQ(form->countLabel()->text(), "2 members"); // Obst and Old
    type(header->filterEdit(form->model()->columnOf("CLUBNAME")), "");
    cell->clear();
    EXPECT_EQ(form->countLabel()->text(), "12 members");
    // Grid mode: a custom clause with the value bound as typed.
    addMany(100, 600);
    form->RefreshMemberList(form->filters().MemberListWhere, false);
    ASSERT_TRUE(form->GridModeActive);
    EXPECT_TRUE(cell->isVisible());
    type(cell, "many10");
    EXPECT_EQ(form->MemberCount, 10); // Many100 .. Many109
    EXPECT_EQ(form->countLabel()->text(), "10 members");
    EXPECT_TRUE(form->filters().CustomWhere.Params.values().contains(QVariant("many10")));
    EXPECT_FALSE(form->filters().CustomWhere.Text.contains("many10"));
    // A new text replaces the old one rather than narrowing the list further.
    type(cell, "many20");
    EXPECT_EQ(form->MemberCount, 10);
    EXPECT_EQ(form->model()->value(0, "SURNAME").toString(), "Many200");
    form->searches().RemoveFilterClick();
    EXPECT_TRUE(cell->text().isEmpty());
    EXPECT_EQ(form->MemberCount, 612);
    // Emptying the cell in grid mode brings back the filters that were in force.
    form->listGrid().HeaderClicked(surname);
    form->searchBox()->setText("Many");
    form->searches().ApplyFilterSearch();
    ASSERT_EQ(form->MemberCount, 600);
    ASSERT_TRUE(form->GridModeActive);
    type(cell, "many15");
    EXPECT_EQ(form->MemberCount, 10);
    type(cell, "");
    EXPECT_EQ(form->MemberCount, 600);
    EXPECT_EQ(form->filters().SearchWhere.Params.values(), (QVariantList{"MANY%"}));
    EXPECT_TRUE(form->filters().CustomWhere.isEmpty());
}

// Enter in a filter cell filters and nothing else: no member opens, the focus
// goes to the rows, and the row current there is one the filter shows. Enter
// on the rows then opens that member.
TEST_F(MemberListForm, EnterInAFilterCellFiltersAndLeavesTheFocusOnTheRows)
{
    struct Case {
        const char *what;
        int extraMembers; // 600 puts the list in grid mode
        const char *typed;
        int current;      // the member current after the filter (0 none)
        const char *count;
    } cases[] = {
        {"the one match", 0, "Young", 10, "1 member"},
        {"the first of two matches", 0, "Gr", 7, "2 members"}, // Green, Grey: sorted by id
        {"no match", 0, "Nobody", 0, "0 members"},
        {"grid mode, the one match", 600, "Many105", 105, "1 member"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        exec("delete from PLAYRAW where PLAYER_ID >= 100");
        if (c.extraMembers > 0)
            addMany(100, c.extraMembers);
        auto form = open();
        form->activateWindow();
        ASSERT_EQ(form->GridModeActive, c.extraMembers > 0);
        // Smith is current before the filter.
        form->grid()->setCurrentIndex(form->model()->index(1, form->model()->columnOf("SURNAME")));
        ASSERT_EQ(form->currentMemberId(), 2);
        shown.clear();
        QLineEdit *cell = form->filterHeader()->filterEdit(form->model()->columnOf("SURNAME"));
        ASSERT_NE(cell, nullptr);
        cell->setFocus();
        QTest::keyClicks(cell, QString::fromUtf8(c.typed));
        QTest::keyClick(cell, Qt::Key_Return);
        EXPECT_TRUE(shown.isEmpty());
        EXPECT_EQ(form->countLabel()->text().toStdString(), c.count);
        EXPECT_EQ(form->currentMemberId(), c.current);
        EXPECT_EQ(form->focusWidget(), form->grid());
        QTest::keyClick(form->grid(), Qt::Key_Return);
        EXPECT_EQ(shown, c.current != 0 ? QList<int>{c.current} : QList<int>{});
    }
}

// A search typed less than a second before Edit or Enter (its pause not yet
// over) is applied first: the member opened is the one the list then shows,
// never the row that was current before the search. A double click opens the
// row clicked.
TEST_F(MemberListForm, EditRightAfterTypingASearchOpensTheMemberItFinds)
{
    enum class How { EditButton, EnterInSearchBox, EnterInGrid, DoubleClick };
    struct Case {
        const char *what;
        How how;
        QList<int> opened;
    } cases[] = {
        {"Edit", How::EditButton, {12}},
        {"Enter in the search box", How::EnterInSearchBox, {12}},
        {"Enter in the grid opens its current row", How::EnterInGrid, {1}},
        {"a double click opens the row clicked", How::DoubleClick, {3}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        auto form = open();
        ASSERT_EQ(form->searchType()->currentIndex(), 1); // Filter
        ASSERT_EQ(form->SearchFieldNo, 1);                // Member ID
        ASSERT_EQ(form->currentMemberId(), 1);
        shown.clear();
        form->searchBox()->setFocus();
        QTest::keyClicks(form->searchBox(), "12");
        ASSERT_EQ(ids(*form).size(), 12); // the pause is not over yet
        switch (c.how) {
        case How::EditButton: form->editButton()->click(); break;
        case How::EnterInSearchBox: QTest::keyClick(form->searchBox(), Qt::Key_Return); break;
        case How::EnterInGrid: QTest::keyClick(form->grid(), Qt::Key_Return); break;
        case How::DoubleClick: {
            const QModelIndex at = form->model()->index(2, 0);
            form->grid()->setCurrentIndex(at);
            emit form->grid()->doubleClicked(at);
            break;
        }
        }
        EXPECT_EQ(shown, c.opened);
        // Whatever opened, the list shows what the search box says.
        EXPECT_EQ(ids(*form), (QList<int>{12}));
        EXPECT_EQ(form->countLabel()->text(), "1 member");
    }
}

// The season rows under the current member (single-member view only), and
// "Edit Member Season Record" through the member-season dialog.
TEST_F(MemberListForm, SeasonRowsOfTheCurrentMember)
{
    auto form = open();
    ui::DataGrid *seasons = form->seasonGrid();
    EXPECT_FALSE(seasons->isHidden());
    form->grid()->setCurrentIndex(form->model()->index(int(ids(*form).indexOf(2)), 2));
    EXPECT_EQ(form->memberSeasonRows().recordCount(), 2);
    EXPECT_EQ(seasons->model()->index(0, 0).data().toString(), "Club 1");
    EXPECT_EQ(seasons->model()->index(0, 1).data().toString(), "2024");
    EXPECT_EQ(seasons->model()->index(0, 2).data(Qt::CheckStateRole).toInt(), Qt::Checked);
    EXPECT_EQ(seasons->model()->index(0, 7).data().toString(), "Current");
    form->grid()->setCurrentIndex(form->model()->index(int(ids(*form).indexOf(5)), 2));
    EXPECT_EQ(form->memberSeasonRows().recordCount(), 0);
    // Edit: the dialog's OK keeps the change.
    form->grid()->setCurrentIndex(form->model()->index(int(ids(*form).indexOf(3)), 2));
    ASSERT_EQ(form->memberSeasonRows().recordCount(), 1);
    OnModal<TMemberSeasonForm> editing([](TMemberSeasonForm &dialog) {
        dialog.memberSeasonQuery().edit();
        dialog.memberSeasonQuery().setValue(QStringLiteral("COACH"), QStringLiteral("T"));
        dialog.OKBtnClick();
    });
    form->EditMemberSeasonClick();
    EXPECT_EQ(editing.count, 1);
    EXPECT_EQ(count("select count(*) from MEMBERSEASONS where MEMBERSEASON_ID = 3 and COACH = 'T'"), 1);
    EXPECT_EQ(form->memberSeasonRows().value("COACH").toString(), "T");
    // The season view lists the rows themselves: no rows under them.
    form->seasonViewButton()->click();
    EXPECT_TRUE(seasons->isHidden());
}

// Add: the wizard, the member window for a new member, OK+ the wizard again;
// the list shows the last member added.
TEST_F(MemberListForm, AddRunsTheWizardAndTheMemberWindowUntilNoMoreAreAdded)
{
    auto form = open();
    int wizards = 0, windows = 0;
    form->addMemberWizard = [&](NewMemberRecord &) { return ++wizards <= 2; };
    form->addMemberDetails = [&](const NewMemberRecord &, int &newId) {
        newId = 20 + (++windows);
        exec("insert into PLAYRAW (PLAYER_ID, SURNAME, FIRST_NAME, RECSTATUS) values (?, 'New', 'N', 1)", {newId});
        AddAnotherFlag() = windows == 1; // OK+ the first time
        return 1;
    };
    form->AddClick();
    EXPECT_EQ(wizards, 2);
    EXPECT_EQ(windows, 2);
    EXPECT_EQ(form->MemberCount, 14);
    EXPECT_EQ(form->currentMemberId(), 22);
    // Cancelled in the wizard: nothing opens.
    wizards = 5;
    form->AddClick();
    EXPECT_EQ(windows, 2);
}

// A member window that fails: its message once in the error box, nothing of
// it kept, and no further member offered.
TEST_F(MemberListForm, AFailedAddIsShownOnceAndKeepsNothing)
{
    auto form = open();
    const int members = count("select count(*) from PLAYRAW");
    const struct {
        const char *what;
        std::function<void()> fail;
        QString shown; // contained in the message
    } cases[] = {
        {"refused", [] { throw EPYCException(QStringLiteral("The member could not be saved")); },
         QStringLiteral("The member could not be saved")},
        {"database", [this] {
             db::inAction(conn(), [](db::Transaction &tr) {
                 db::Query(tr, QStringLiteral("insert into PLAYRAW (PLAYER_ID, SURNAME, RECSTATUS) values (40, 'Half', 1)")).run();
                 db::Query(tr, QStringLiteral("select SURNAME from NOWHERE")).run();
             });
         },
         QStringLiteral("NOWHERE")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        int wizards = 0;
        form->addMemberWizard = [&](NewMemberRecord &) { return ++wizards > 0; };
        form->addMemberDetails = [&](const NewMemberRecord &, int &) -> int {
            AddAnotherFlag() = true; // OK+ pressed before the save failed
            c.fail();
            return 1;
        };
        dialogs.clear();
        form->AddClick();
        EXPECT_EQ(wizards, 1);
        EXPECT_FALSE(AddAnotherFlag());
        ASSERT_EQ(dialogs.asked().size(), 1);
        EXPECT_EQ(dialogs.asked().at(0).icon, ui::Icon::Error);
        EXPECT_TRUE(dialogs.asked().at(0).text.contains(c.shown)) << dialogs.asked().at(0).text.toStdString();
        EXPECT_FALSE(dialogs.asked().at(0).text.contains(QStringLiteral("from NOWHERE"), Qt::CaseInsensitive));
        EXPECT_EQ(count("select count(*) from PLAYRAW"), members);
    }
}

TEST_F(MemberListForm, ViewsWithPickListsAndTheirFailures)
{
    exec("insert into VIEWS (VIEWID, VIEWTYPE, NAME, FILTERTEXT, ISACTIVE) values (40, 1, 'By Club', "
         "'p.Club_ID=:Select Club_ID,Name from Clubs where Club_ID<4:;Club ID,Club;2;Pick a club', 'T')");
    exec("insert into VIEWS (VIEWID, VIEWTYPE, NAME, FILTERTEXT, ISACTIVE) values (41, 1, 'Broken', "
         "'p.Club_ID=:Select Nothing from Nowhere:;A;1;Pick', 'T')");
    auto form = open();
    form->pickFromList = [](const QString &sql, const QString &sort, const QString &captions, QString &description, bool) {
        EXPECT_EQ(sql, "Select Club_ID,Name from Clubs where Club_ID<4");
        EXPECT_EQ(sort, "2");
        EXPECT_EQ(captions, "Club ID\nClub");
        description = "Club 2";
        return QVariant(2);
    };
    form->ViewChosen(40);
    QList<int> club2 = ids(*form);
    std::sort(club2.begin(), club2.end());
    EXPECT_EQ(club2, (QList<int>{2, 5, 8, 11}));
    EXPECT_EQ(form->filterLabel()->text(), "Showing Club 2");
    EXPECT_EQ(form->filters().ViewKind, 40);
    EXPECT_EQ(form->filters().ListFilterTitle, "By Club");
    // A failing pick SQL: the message, and the filters as they were.
    dialogs.clear();
    form->ViewChosen(41);
    ASSERT_EQ(dialogs.asked().size(), 1);
    EXPECT_EQ(dialogs.asked().at(0).text, "Select Nothing from Nowhere is an invalid query");
    EXPECT_EQ(form->filters().ViewKind, 40);
    EXPECT_EQ(ids(*form).size(), 4);
    // The seeded views run on the list's joins (their columns name their table).
    exec("update PLAYRAW set IS_ACTIVE = 'F' where PLAYER_ID > 6");
    form->ViewChosen(31);
    EXPECT_EQ(form->countLabel()->text(), "6 members");
    form->ViewChosen(2);
    EXPECT_TRUE(form->filters().MemberListWhere.Text.startsWith("where p.Player_ID in (Select"));
}

TEST_F(MemberListForm, ACustomFilterThatFailsOrWritesChangesNothing)
{
    exec("create table WRITTEN (N integer)");
    exec("create procedure WRITE_ROW returns (N integer) as begin insert into WRITTEN values (1); N = 1; suspend; end");
    auto form = open();
    form->searchBox()->setText("Sm");
    form->listGrid().HeaderClicked(2);
    form->searches().ApplyFilterSearch();
    ASSERT_EQ(ids(*form), (QList<int>{2}));
    const TBoundSql before = Globals().CurrentMemberWhere;
    QString editorWhere;
    form->editFilter = [&](const QString &query, const QString &where) -> std::optional<QString> {
        EXPECT_TRUE(query.startsWith("SELECT p.Player_ID"));
        editorWhere = where;
        return QStringLiteral("where p.Player_ID in (select N from WRITE_ROW)");
    };
    dialogs.clear();
    form->searches().ShowEditFilterClick();
    // The editor got the where line with its values written out.
    EXPECT_TRUE(editorWhere.contains("UPPER(p.Surname) like Cast('SM%' as Varchar(3))")) << editorWhere.toStdString();
    EXPECT_EQ(dialogs.asked().size(), 1);
    EXPECT_EQ(count("select count(*) from WRITTEN"), 0);
    EXPECT_EQ(ids(*form), (QList<int>{2}));
    EXPECT_EQ(Globals().CurrentMemberWhere, before);
    EXPECT_TRUE(form->filters().CustomWhere.isEmpty());
    // A custom clause that works replaces the status clause too.
    exec("update PLAYRAW set RECSTATUS = 0 where PLAYER_ID = 12");
    form->editFilter = [](const QString &, const QString &) -> std::optional<QString> {
        return QStringLiteral("where p.Club_ID=3");
    };
    form->searches().ShowEditFilterClick();
    QList<int> club3 = ids(*form);
    std::sort(club3.begin(), club3.end());
    EXPECT_EQ(club3, (QList<int>{3, 6, 9, 12}));
    EXPECT_EQ(form->filters().FieldFilterText, "Custom User Filter");
    form->searches().RemoveFilterClick();
    EXPECT_EQ(ids(*form).size(), 11);
}

TEST_F(MemberListForm, SortOrderAndGridArePersisted)
{
    {
        auto form = open();
        form->listGrid().HeaderClicked(2);
        EXPECT_TRUE(form->selectText().endsWith("\nOrder by 3 ASC"));
        form->listGrid().HeaderClicked(2);
        EXPECT_TRUE(form->selectText().endsWith("\nOrder by 3 DESC"));
        EXPECT_EQ(ids(*form).first(), 12); // Zed
        // The sort dialog: the second level by First Name.
        form->editSortOrder = [](const QStringList &choices, members::TSortChoice &sortChoice) {
            EXPECT_EQ(choices.first(), "(None)");
            EXPECT_EQ(choices.last(), "Status");
            EXPECT_EQ(sortChoice.Field1, 3);
            EXPECT_EQ(sortChoice.Order1, 1);
            sortChoice.Field2 = 4;
            return true;
        };
        form->listGrid().EditSortOrderClick();
        EXPECT_TRUE(form->selectText().endsWith("\nOrder by 3 DESC,4 ASC"));
        form->listGrid().HeaderClicked(2);
        EXPECT_TRUE(form->selectText().endsWith("\nOrder by 3 ASC,4 ASC"));
        // Column 3 (First Name, shown third) hidden.
        form->grid()->horizontalHeader()->setSectionHidden(3, true);
        form->close();
    }
    auto again = open();
    EXPECT_TRUE(again->selectText().endsWith("\nOrder by 3 ASC,4 ASC"));
    EXPECT_FALSE(again->grid()->horizontalHeader()->isSectionHidden(3));
    again->listGrid().RestoreGridFromRegistry();
    EXPECT_TRUE(again->grid()->horizontalHeader()->isSectionHidden(3));
    EXPECT_FALSE(again->grid()->horizontalHeader()->isSectionHidden(2));
    // Hidden fields stay hidden whatever the settings say.
    EXPECT_TRUE(again->grid()->horizontalHeader()->isSectionHidden(19)); // PLAYER_ACTIVE
    // The default layout: Date of Birth before Age.
    again->listGrid().ResetGridColumnsToDefault();
    EXPECT_EQ(again->grid()->horizontalHeader()->logicalIndex(9), 10);
    EXPECT_EQ(again->grid()->horizontalHeader()->logicalIndex(10), 9);
    EXPECT_FALSE(again->grid()->horizontalHeader()->isSectionHidden(3));
}

TEST_F(MemberListForm, CustomFieldCaptionsShowInTheGridAndTheSortDialog)
{
    exec("update CUSTOMFIELDS set CUSTOMNAME = 'Shirt Size', SHOWFIELD = 'T' where FIELDID = 1");
    auto form = open();
    EXPECT_EQ(form->model()->headerData(36, Qt::Horizontal).toString(), "Shirt Size");
    QStringList offered;
    form->editSortOrder = [&](const QStringList &choices, members::TSortChoice &) {
        offered = choices;
        return false;
    };
    form->listGrid().EditSortOrderClick();
    EXPECT_EQ(offered.at(37), "Shirt Size");
}

TEST_F(MemberListForm, MergeNamesAreConfirmed)
{
    auto form = open();
    form->SelectedMemberIDs = {"2", "3"};
    dialogs.answer(ui::Button::No, "The surnames do not match and the first names do not match. Do you wish");
    EXPECT_FALSE(form->ConfirmMergeNames());
    exec("update PLAYRAW set SURNAME = 'Smith', FIRST_NAME = 'F2' where PLAYER_ID = 3");
    EXPECT_TRUE(form->ConfirmMergeNames());
    EXPECT_EQ(dialogs.pending(), 0);
}

TEST_F(MemberListForm, TheMainWindowOpensTheListOnceAndLaysItOut)
{
    Globals().MemberViewChoice = 1; // "Remember my own"
    TPennantryMainForm main(module, OpeningHooks{});
    InstallMemberListWindow(main);
    const auto lists = [&] {
        QList<TEditPlayerForm *> found;
        for (QMdiSubWindow *sub : main.mdiArea()->subWindowList())
            if (auto *l = qobject_cast<TEditPlayerForm *>(sub->widget()))
                found << l;
        return found;
    };
    WriteSetting("MemberGrid\\Field1", 2, "I", false, members::MemberGridKey());
    WriteSetting("MemberGrid\\Width1", 140, "I", false, members::MemberGridKey());
    EXPECT_TRUE(MainCommands().Run(MainCommand::MemberAdminClick));
    ASSERT_EQ(lists().size(), 1);
    TEditPlayerForm *list = lists().first();
    EXPECT_TRUE(main.MembersOpen);
    EXPECT_EQ(list->grid()->horizontalHeader()->logicalIndex(0), 2); // the stored grid
    list->grid()->horizontalHeader()->moveSection(0, 5);
    EXPECT_NE(list->grid()->horizontalHeader()->logicalIndex(0), 2);
    EXPECT_TRUE(MainCommands().Run(MainCommand::MemberAdminClick));
    EXPECT_EQ(lists().size(), 1);
    EXPECT_EQ(lists().first(), list);
    EXPECT_EQ(list->grid()->horizontalHeader()->logicalIndex(0), 2); // applied again
    // Match official mode: view 3 at once. The list shown closes with its Close button.
    main.show();
    ASSERT_TRUE(list->isVisible());
    list->findChild<QPushButton *>(QStringLiteral("btnClose"))->click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(main.MembersOpen);
    EXPECT_TRUE(lists().isEmpty());
    main.MatchOfficialMode = true;
    EXPECT_TRUE(MainCommands().Run(MainCommand::MemberAdminClick));
    ASSERT_EQ(lists().size(), 1);
    EXPECT_EQ(lists().first()->windowTitle(), "Match Official Administration");
    EXPECT_EQ(lists().first()->filters().ViewKind, 3);
    // Escape closes it too.
    QTest::keyClick(lists().first(), Qt::Key_Escape);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(lists().isEmpty());
}

TEST_F(MemberListForm, SortDialogReturnsItsChoices)
{
    members::TSortbyForm dialog;
    const QStringList choices{"(None)", "Member ID", "Alternate ID", "Surname"};
    dialog.OpenSortOrder(choices, {0, 0, 2, 1, 1, 0});
    EXPECT_EQ(dialog.fieldBox(0)->currentIndex(), -1); // no first field yet
    EXPECT_EQ(dialog.fieldBox(0)->count(), 3);
    EXPECT_EQ(dialog.GetSortOrder(), (members::TSortChoice{0, 0, 2, 1, 1, 0}));
    dialog.OpenSortOrder(choices, {1, 1, 3, 0, 0, 0});
    EXPECT_EQ(dialog.fieldBox(0)->currentText(), "Member ID");
    EXPECT_TRUE(dialog.descendingButton(0)->isChecked());
    dialog.fieldBox(1)->setCurrentIndex(0);
    emit dialog.fieldBox(1)->activated(0);
    EXPECT_EQ(dialog.GetSortOrder(), (members::TSortChoice{1, 1, 0, 0, 0, 0}));
}

TEST_F(MemberListForm, LabelsOfTheListedMembers)
{
    auto form = open();
    form->searchBox()->setText("");
    TBoundSql where;
    where.Text = "where p.Player_ID between 1 and 7\nOrder by 1";
    members::TLabelPrinter printer(conn());
    printer.LoadLabels(form->MemberSelectList + "\n" + Globals().MemberListJoins.Text, where, 3);
    ASSERT_EQ(printer.grid()->rowCount(), 3);
    EXPECT_EQ(printer.grid()->columnCount(), 3);
    EXPECT_EQ(printer.grid()->item(0, 0)->text(), " F1 O'Brien\n1 Main St\nTown 2000\n");
    EXPECT_EQ(printer.grid()->item(2, 0)->text(), "Mr F7 Green\n7 Main St\nTown 2000\n");
    printer.columnsBox()->setValue(7);
    EXPECT_EQ(printer.grid()->rowCount(), 1);
    printer.columnsBox()->setValue(1);
    EXPECT_EQ(printer.grid()->rowCount(), 7);
    QTemporaryDir dir;
    printer.verticalEdit()->setText("0");
    dialogs.clear();
    EXPECT_FALSE(printer.WritePdf(dir.filePath("none.pdf")));
    EXPECT_EQ(dialogs.asked().size(), 1);
    EXPECT_FALSE(QFile::exists(dir.filePath("none.pdf")));
    printer.verticalEdit()->setText("3");
    EXPECT_TRUE(printer.WritePdf(dir.filePath("labels.pdf")));
    EXPECT_GT(QFileInfo(dir.filePath("labels.pdf")).size(), 0);
    // The list's own command hands over its select and filter.
    QString handedSelect;
    form->showLabels = [&](const QString &select, const TBoundSql &w) {
        handedSelect = select;
        // the where line in force (status and season included) and the list's order
        EXPECT_EQ(w.Params, Globals().CurrentMemberWhere.Params);
        EXPECT_EQ(w.Text, Globals().CurrentMemberWhere.Text + "\nOrder by 1 ASC");
    };
    form->MemberLabelsClick();
    EXPECT_TRUE(handedSelect.endsWith(Globals().MemberListJoins.Text));
}

// "Tribunal" > "Add Tribunal Appearance": the tribunal case window on the
// current member, after the add right and the tribunal right.
TEST_F(MemberListForm, AddTribunalAppearanceOpensTheCaseWindowOfTheCurrentMember)
{
    QList<int> opened;
    windows.tribunal = [&](int id) { opened << id; };
    auto form = open();
    const int current = form->currentMemberId();
    ASSERT_GT(current, 0);
    QAction *add = form->menuAction(QStringLiteral("Add Tribunal Appearance"));
    ASSERT_NE(add, nullptr);
    add->trigger();
    EXPECT_EQ(opened, QList<int>{current});
    // Without the tribunal right nothing opens and the refusal is shown.
    QString level(50, QLatin1Char('T'));
    level[RightPosition(raTribunals) - 1] = QLatin1Char('F');
    UserRights().LoadFromLevelStr(level);
    dialogs.clear();
    add->trigger();
    EXPECT_EQ(opened.size(), 1);
    ASSERT_EQ(dialogs.asked().size(), 1);
    EXPECT_EQ(dialogs.asked().first().icon, ui::Icon::Error);
}

} // namespace
} // namespace pennant::testing

namespace pennant::testing {
namespace {

// Members that another window added show in an open list on F5, and those
// a spreadsheet import kept show as soon as the import has committed them.
TEST_F(MemberListForm, F5AndAMemberImportShowTheMembersAddedSinceTheListWasRead)
{
    // The fixture's season rows took their keys by hand; the import's take
    // them from the counter.
    exec("delete from MEMBERSEASONS");
    auto form = open();
    ASSERT_EQ(form->countLabel()->text(), "12 members");
    for (int i = 1; i <= 3; ++i)
        exec("insert into PLAYRAW (PLAYER_ID, SURNAME, FIRST_NAME, RECSTATUS) values (?, ?, 'Added', 1)",
             {100 + i, QStringLiteral("Elsewhere%1").arg(i)});
    EXPECT_EQ(form->countLabel()->text(), "12 members");
    QTest::keyClick(form->grid(), Qt::Key_F5);
    EXPECT_EQ(form->countLabel()->text(), "15 members");

    // 25 members through the importer, with the list open.
    QTemporaryDir dir;
    QByteArray text = QByteArray("H,").repeated(23) + "H\n";
    for (int i = 1; i <= 25; ++i)
        text += "Imported,," + QByteArray("Member") + QByteArray::number(i) + QByteArray(21, ',') + "\n";
    const QString path = dir.filePath("members.csv");
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    }
    Globals().ImportFolder = dir.path();
    TImportForm importer;
    importer.SetImportKind(0);
    ASSERT_TRUE(importer.LoadImportFile(path));
    dialogs.answer(ui::Button::Yes, "no default club");
    dialogs.answer(ui::Button::No, "view the import log");
    importer.StartImport();
    EXPECT_EQ(dialogs.pending(), 0);
    QStringList asked;
    for (const ui::Question &q : dialogs.asked())
        asked << q.text;
    EXPECT_EQ(asked.filter("Import of 25 members successfully completed.").size(), 1) << asked.join('\n').toStdString();
    EXPECT_EQ(form->countLabel()->text(), "40 members");
}

} // namespace
} // namespace pennant::testing
