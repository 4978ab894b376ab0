/*
 * Checks that a grid's column order, widths, hidden columns and sort are written to the settings
 * and come back in a newly built grid. The tests that save set up ScratchSettings first, arrange a
 * view through its header, and save it under one key and layout name. They then restore into a
 * second grid or read single values back with ReadSetting. Columns are matched by name and not by
 * position, which is why the last test looks at the names alone.
 */
#include "../platform_sys/QtPrint.h"
#include "../platform_settings/ScratchSettings.h"

#include "platform/settings/SettingsStore.h"
#include "platform/ui/FormPosition.h"
#include "platform/ui/GridLayout.h"

#include <QHeaderView>
#include <QStandardItemModel>
#include <QTableView>

using namespace pennant;
using pennant::test::ScratchSettings;

namespace {

const QString Key = "Software\\Kestrelby\\Pennantry\\v7\\PickCompFormGrid";
// Also the start of each stored value's path, as in this name followed by \Sport\Width.
const QString Layout = "Pick Comp Grid Layout";

std::unique_ptr<QStandardItemModel> makeModel(const QStringList &columns)
{
    auto model = std::make_unique<QStandardItemModel>(3, int(columns.size()));
    model->setHorizontalHeaderLabels(columns);
    // The values differ within a column, so sorting has rows to move: the second column holds 3,
    // 0, 2.
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < columns.size(); ++c)
            model->setItem(r, c, new QStandardItem(QStringLiteral("%1").arg((r * 7 + c * 3) % 5)));
    return model;
}

struct Grid {
    explicit Grid(const QStringList &columns) : model(makeModel(columns))
    {
        view.setModel(model.get());
        view.setSortingEnabled(true);
        // Enabling sorting sorts at once by the header's current column. Setting -1 clears that,
        // so a sort seen after a restore came from the settings.
        view.sortByColumn(-1, Qt::AscendingOrder);
    }
    // Lists the names from left to right as the header places them, hidden columns included.
    QStringList visualOrder() const
    {
        QStringList names;
        for (int v = 0; v < model->columnCount(); ++v)
            names << model->headerData(view.horizontalHeader()->logicalIndex(v), Qt::Horizontal).toString();
        return names;
    }
    // Declared before the view, so it is built first and destroyed after the view that uses it.
    std::unique_ptr<QStandardItemModel> model;
    QTableView view;
};

TEST(GridLayout, OrderWidthsHiddenColumnsAndSortComeBack)
{
    ScratchSettings s;
    {
        Grid g({"Name", "Sport", "Season", "Grade"});
        QHeaderView *h = g.view.horizontalHeader();
        // moveSection takes visual positions, while resizeSection and setSectionHidden below take
        // logical columns: 0 is still Name after the move.
        h->moveSection(h->visualIndex(3), 0); // Grade first
        h->resizeSection(0, 211);
        h->setSectionHidden(2, true); // Season
        g.view.sortByColumn(1, Qt::DescendingOrder);
        SaveGridLayout(&g.view, Key, Layout);
    }
    Grid g({"Name", "Sport", "Season", "Grade"});
    RestoreGridLayout(&g.view, Key, Layout);
    QHeaderView *h = g.view.horizontalHeader();
    EXPECT_EQ(g.visualOrder(), QStringList({"Grade", "Name", "Sport", "Season"}));
    EXPECT_EQ(h->sectionSize(0), 211);
    EXPECT_TRUE(h->isSectionHidden(2));
    EXPECT_FALSE(h->isSectionHidden(0));
    EXPECT_EQ(h->sortIndicatorSection(), 1);
    EXPECT_EQ(h->sortIndicatorOrder(), Qt::DescendingOrder);
    EXPECT_TRUE(ReadSetting(Layout + "\\Sport\\Width", 0, "I", false, Key).toInt() > 0);
}

TEST(GridLayout, ColumnsAreNeitherCreatedNorRemoved)
{
    ScratchSettings s;
    {
        Grid g({"Name", "Sport", "Retired"});
        g.view.horizontalHeader()->moveSection(2, 0);
        SaveGridLayout(&g.view, Key, Layout);
    }
    Grid g({"Sport", "Name", "Venue"}); // "Retired" is gone, "Venue" is new
    RestoreGridLayout(&g.view, Key, Layout);
    EXPECT_EQ(g.model->columnCount(), 3);
    // The saved order was Retired, Name, Sport. Retired is skipped, Name and Sport take their
    // saved order, and Venue, which has no saved place, comes last.
    EXPECT_EQ(g.visualOrder(), QStringList({"Name", "Sport", "Venue"}));
}

TEST(GridLayout, SavingAgainReplacesTheLayoutAndOffMeansNothingHappens)
{
    ScratchSettings s;
    Grid g({"Name", "Sport"});
    g.view.horizontalHeader()->setSectionHidden(1, true);
    SaveGridLayout(&g.view, Key, Layout);
    g.view.horizontalHeader()->setSectionHidden(1, false);
    SaveGridLayout(&g.view, Key, Layout);
    // The default is true, so false can only come from the second save.
    EXPECT_FALSE(ReadSetting(Layout + "\\Sport\\Hidden", true, "B", false, Key).toBool());

    ui::setRememberFormSizes(false);
    g.view.horizontalHeader()->setSectionHidden(1, true);
    SaveGridLayout(&g.view, Key, "Other Layout");
    // The switch belongs neither to the grid nor to the scratch settings, so it has to be turned
    // on again for later tests that save.
    ui::setRememberFormSizes(true);
    // Getting the default -1 back shows that nothing was stored.
    EXPECT_EQ(ReadSetting("Other Layout\\Columns", -1, "I", false, Key), QVariant(-1));
}

TEST(GridLayout, ColumnsAreKnownByFieldNameWhenTheModelGivesOne)
{
    QStandardItemModel model(1, 3);
    model.setHorizontalHeaderLabels({"Name", "Name", "A\\B"});
    model.setHeaderData(0, Qt::Horizontal, "COMP_NAME", Qt::UserRole);
    // The backslash separates the parts of a settings path, so in a name it becomes a slash. The
    // second column needs no number here, because the first goes by its field name.
    EXPECT_EQ(ui::gridColumnNames(&model), QStringList({"COMP_NAME", "Name", "A/B"}));
    model.setHeaderData(0, Qt::Horizontal, QVariant(), Qt::UserRole);
    // Without the field name both columns are called Name, and the later one gets #2 to keep their
    // settings apart.
    EXPECT_EQ(ui::gridColumnNames(&model), QStringList({"Name", "Name#2", "A/B"}));
}

} // namespace
