// Column headings show whole: a column narrower than its heading is widened when
// the grid shows and when its columns change; an all but closed column stays.

#include "platform/ui/HeaderFit.h"

#include <QApplication>
#include <QHeaderView>
#include <QStandardItemModel>
#include <QTableView>
#include <gtest/gtest.h>

using namespace pennant::ui;

namespace {

int textWidth(const QHeaderView &header, const char *text)
{
    return header.fontMetrics().horizontalAdvance(QString::fromLatin1(text));
}

TEST(HeaderFit, NarrowColumnsAreWidenedToTheirHeadingsAndClosedOnesStay)
{
    InstallHeaderFit(*QCoreApplication::instance());
    QStandardItemModel model(2, 4);
    model.setHorizontalHeaderLabels({QStringLiteral("Membership Package"), QStringLiteral("Clearance Start Date"),
                                     QStringLiteral("Id"), QStringLiteral("Hidden Away")});
    QTableView view;
    view.setModel(&model);
    QHeaderView &header = *view.horizontalHeader();
    header.setMinimumSectionSize(0);
    header.resizeSection(0, 40);
    header.resizeSection(1, 500);
    header.resizeSection(2, 60);
    header.resizeSection(3, 4);
    view.resize(900, 300);
    view.show();
    EXPECT_GT(header.sectionSize(0), textWidth(header, "Membership Package"));
    EXPECT_EQ(header.sectionSize(1), 500);
    EXPECT_EQ(header.sectionSize(2), 60);
    EXPECT_EQ(header.sectionSize(3), 4);

    // a column added while shown is fitted once the columns have settled
    model.setColumnCount(5);
    model.setHorizontalHeaderItem(4, new QStandardItem(QStringLiteral("External Receipt No")));
    header.resizeSection(4, 30);
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_GT(header.sectionSize(4), textWidth(header, "External Receipt No"));
}

// The sections of the current row's columns are drawn in bold: they are
// widened to the bold text ("Clearance Start Date" of the season list).
TEST(HeaderFit, HighlightedHeadingsAreFittedToTheirBoldText)
{
    InstallHeaderFit(*QCoreApplication::instance());
    QStandardItemModel model(1, 2);
    model.setHorizontalHeaderLabels({QStringLiteral("Clearance Start Date"), QStringLiteral("Clearance End Date")});
    QTableView view;
    view.setModel(&model);
    QHeaderView &header = *view.horizontalHeader();
    ASSERT_TRUE(header.highlightSections());
    header.resizeSection(0, 100);
    header.resizeSection(1, 100);
    view.resize(900, 300);
    view.show();
    QFont bold = header.font();
    bold.setBold(true);
    for (int c : {0, 1})
        EXPECT_GT(header.sectionSize(c),
                  QFontMetrics(bold).horizontalAdvance(model.headerData(c, Qt::Horizontal).toString()));
}

} // namespace
