// A grid's own filter row: the rows shown are those whose shown texts hold
// every column's text (case ignored), as it is typed and again after the
// rows are read anew; the count follows, and the current row is one shown.

#include "platform/ui/FilterHeader.h"
#include "platform/ui/GridFilterRow.h"
#include "platform/ui/RowCommands.h"

#include <QApplication>
#include <QAction>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTableView>
#include <QTest>
#include <gtest/gtest.h>

using namespace pennant::ui;

namespace {

void fill(QStandardItemModel &model, const QList<QStringList> &rows)
{
    // Read anew as a grid's rows are: the rows go, the columns stay.
    model.removeRows(0, model.rowCount());
    model.setHorizontalHeaderLabels({QStringLiteral("Surname"), QStringLiteral("Club"), QStringLiteral("Year")});
    for (const QStringList &row : rows) {
        QList<QStandardItem *> items;
        for (const QString &cell : row)
            items << new QStandardItem(cell);
        model.appendRow(items);
    }
}

QStringList shown(const QTableView &view)
{
    QStringList out;
    for (int r = 0; r < view.model()->rowCount(); ++r)
        if (!view.isRowHidden(r))
            out << view.model()->index(r, 0).data().toString();
    return out;
}

const QList<QStringList> Members = {{"Anderson", "Westfield", "2024"},
                                    {"Brandt", "Eastside", "2025"},
                                    {"Chandler", "Westfield", "2025"},
                                    {"O'Neil", "Northern", "2023"}};

TEST(GridFilterRow, RowsPassWhenEveryColumnsTextIsInTheirCells)
{
    struct Case {
        QStringList texts;  // per column
        QStringList expected;
    } cases[] = {
        {{"", "", ""}, {"Anderson", "Brandt", "Chandler", "O'Neil"}},
        {{"AND", "", ""}, {"Anderson", "Brandt", "Chandler"}},  // anywhere in the text, case ignored
        {{"and", "west", ""}, {"Anderson", "Chandler"}},         // every column together
        {{"", "", "2025"}, {"Brandt", "Chandler"}},
        {{"o'n", "", ""}, {"O'Neil"}},
        {{"zz", "", ""}, {}},
        {{"  brandt ", "", ""}, {"Brandt"}},                     // blanks around the text ignored
    };
    for (const Case &c : cases) {
        QStandardItemModel model;
        fill(model, Members);
        QTableView view;
        view.setModel(&model);
        auto *filters = new GridFilterRow(&view);
        QSignalSpy counts(filters, &GridFilterRow::shownRowsChanged);
        for (int col = 0; col < c.texts.size(); ++col)
            filters->header()->confirmFilterText(col, c.texts[col]);
        EXPECT_EQ(shown(view), c.expected) << c.texts.join('|').toStdString();
        EXPECT_EQ(filters->filtering(), !c.texts.join(QString()).trimmed().isEmpty());
        EXPECT_EQ(filters->countFor(4), c.texts.join(QString()).trimmed().isEmpty() ? 4 : int(c.expected.size()));
        if (!counts.isEmpty()) {
            EXPECT_EQ(counts.last().at(0).toInt(), int(c.expected.size()));
        }
    }
}

TEST(GridFilterRow, TypingFiltersAtOnceAndNewRowsAreFilteredToo)
{
    QStandardItemModel model;
    fill(model, Members);
    QTableView view;
    view.setModel(&model);
    view.resize(500, 300);
    view.show();
    auto *filters = new GridFilterRow(&view);
    view.setCurrentIndex(model.index(1, 0));  // Brandt
    QLineEdit *cell = filters->header()->filterEdit(1);
    ASSERT_NE(cell, nullptr);
    QTest::keyClicks(cell, QStringLiteral("west"));
    EXPECT_EQ(shown(view), (QStringList{"Anderson", "Chandler"}));
    // The current row was filtered away: the first row shown is current.
    EXPECT_EQ(view.currentIndex().row(), 0);
    // The rows read anew (a reload) keep the filter.
    fill(model, Members + QList<QStringList>{{"Dawes", "Westfield", "2026"}});
    EXPECT_EQ(shown(view), (QStringList{"Anderson", "Chandler", "Dawes"}));
    model.appendRow({new QStandardItem("Evans"), new QStandardItem("Eastside"), new QStandardItem("2026")});
    EXPECT_EQ(shown(view), (QStringList{"Anderson", "Chandler", "Dawes"}));
    EXPECT_EQ(filters->shownRows(), 3);
    // Cleared, every row again.
    filters->header()->clearFilters();
    EXPECT_EQ(filters->shownRows(), 6);
    EXPECT_FALSE(filters->filtering());
}

// The commands on the current row (Edit, Delete, a card ...) follow whether
// the grid shows a current row: a filter that leaves none disables them, and
// the selection keeps only rows shown, so nothing hidden is acted on.
TEST(GridFilterRow, RowCommandsWaitWhileNoRowIsShown)
{
    QStandardItemModel model;
    fill(model, Members);
    QTableView view;
    view.setModel(&model);
    view.setSelectionBehavior(QAbstractItemView::SelectRows);
    view.setSelectionMode(QAbstractItemView::ExtendedSelection);
    auto *filters = new GridFilterRow(&view);
    QPushButton edit, remove;
    QAction card(nullptr);
    bool mayDelete = false;
    auto *commands = new RowCommands(&view);
    commands->add(&edit);
    commands->add(&remove, [&] { return mayDelete; });
    commands->add(&card);
    EXPECT_FALSE(edit.isEnabled()) << "no current row yet";
    view.setCurrentIndex(model.index(0, 0));  // Anderson
    EXPECT_TRUE(edit.isEnabled());
    EXPECT_TRUE(card.isEnabled());
    EXPECT_FALSE(remove.isEnabled()) << "its own rule still counts";
    view.selectionModel()->select(model.index(1, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    // Brandt is filtered away: Anderson stays current, Brandt leaves the selection.
    filters->header()->confirmFilterText(1, QStringLiteral("west"));
    EXPECT_TRUE(edit.isEnabled());
    QList<int> selected;
    for (const QModelIndex &i : view.selectionModel()->selectedRows())
        selected << i.row();
    EXPECT_EQ(selected, QList<int>{0});
    // A filter that leaves no rows: no current row, nothing selected, the commands wait.
    filters->header()->confirmFilterText(0, QStringLiteral("zz"));
    EXPECT_EQ(shown(view), QStringList());
    EXPECT_FALSE(HasShownCurrentRow(&view));
    EXPECT_FALSE(view.selectionModel()->hasSelection());
    EXPECT_FALSE(edit.isEnabled());
    EXPECT_FALSE(card.isEnabled());
    // Cleared: the first row shown is current and they act again.
    mayDelete = true;
    filters->header()->clearFilters();
    filters->apply();
    EXPECT_TRUE(HasShownCurrentRow(&view));
    EXPECT_TRUE(edit.isEnabled());
    EXPECT_TRUE(remove.isEnabled());
    // The rows read anew and none came: nothing to act on.
    fill(model, {});
    EXPECT_FALSE(edit.isEnabled());
    EXPECT_FALSE(remove.isEnabled());
}

} // namespace

// Letters are folded as the database's Upper() folds them, in the filter row,
// in a pick list's filter box and in a located search alike: the dotless ı
// of "Yılmaz" is found by "yil" and "YIL", while "İnce" (dotted capital,
// which Upper() keeps) is not "ince".
TEST(GridFilterRow, LettersFoldAsTheDatabaseFoldsThem)
{
    const QList<QStringList> rows = {{"Yılmaz", "Ankara", "2024"},   {"YILDIZ", "İzmir", "2025"},
                                     {"İnce", "Bursa", "2025"},      {"ince", "Bursa", "2023"},
                                     {"Großmann", "Köln", "2024"}};
    struct Case {
        const char *text;
        int column;
        QStringList expected;
    } cases[] = {
        {"yil", 0, {"Yılmaz", "YILDIZ"}},
        {"YILMAZ", 0, {"Yılmaz"}},
        {"ılm", 0, {"Yılmaz"}},
        {"İnce", 0, {"İnce"}},
        {"INCE", 0, {"ince"}},
        {"großm", 0, {"Großmann"}},
        {"GROSS", 0, {}},                 // ß is not "SS" to the database
        {"izmir", 1, {}},
        {"İZM", 1, {"YILDIZ"}},
        {"köln", 1, {"Großmann"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        QStandardItemModel model;
        fill(model, rows);
        QTableView view;
        view.setModel(&model);
        auto *filters = new GridFilterRow(&view);
        filters->header()->confirmFilterText(c.column, QString::fromUtf8(c.text));
        EXPECT_EQ(shown(view), c.expected);

        FoldedFilterProxy proxy;
        proxy.setSourceModel(&model);
        proxy.setFilterKeyColumn(-1);
        proxy.setFilterText(QString::fromUtf8(c.text));
        QStringList picked;
        for (int r = 0; r < proxy.rowCount(); ++r)
            picked << proxy.index(r, 0).data().toString();
        EXPECT_EQ(picked, c.expected);
    }
}

// Enter in a filter cell confirms its text and puts the focus on the rows; it
// goes no further (no default button, no row opened) unless the grid asks for
// Enter to act on its row.
TEST(GridFilterRow, EnterInACellFiltersAndFocusesTheRows)
{
    for (const bool actsOnRow : {false, true}) {
        SCOPED_TRACE(actsOnRow);
        QStandardItemModel model;
        fill(model, Members);
        QWidget window;
        auto *view = new QTableView(&window);
        view->setModel(&model);
        auto *filters = new GridFilterRow(view);
        filters->header()->setEnterActsOnRow(actsOnRow);
        int reachedGrid = 0;
        struct Counter : QObject {
            int *n;
            explicit Counter(int *count) : n(count) {}
            bool eventFilter(QObject *, QEvent *e) override
            {
                if (e->type() == QEvent::KeyPress)
                    ++*n;
                return false;
            }
        } counter(&reachedGrid);
        view->installEventFilter(&counter);
        window.show();
        window.activateWindow();
        QLineEdit *cell = filters->header()->filterEdit(0);
        ASSERT_NE(cell, nullptr);
        cell->setFocus();
        QSignalSpy confirmed(filters->header(), &TFilterHeader::filterChanged);
        QTest::keyClicks(cell, QStringLiteral("and"));
        QTest::keyClick(cell, Qt::Key_Return);
        EXPECT_EQ(confirmed.size(), 1);
        EXPECT_EQ(shown(*view), (QStringList{"Anderson", "Brandt", "Chandler"}));
        EXPECT_EQ(reachedGrid, actsOnRow ? 1 : 0);
        if (!actsOnRow) {
            EXPECT_EQ(window.focusWidget(), view);
        }
    }
}
