// A grid's empty text: shown in the viewport while the model has no rows,
// hidden once it has one, following a model given later; an empty text removes it.

#include "platform/ui/EmptyText.h"

#include <QApplication>
#include <QLabel>
#include <QStandardItemModel>
#include <QTableView>
#include <gtest/gtest.h>

using namespace pennant::ui;

namespace {

bool shown(const QTableView &view)
{
    const QLabel *label = EmptyTextLabel(&view);
    return label && label->isVisible();
}

TEST(EmptyText, ShownWhileTheModelHasNoRows)
{
    QStandardItemModel model(0, 2);
    QTableView view;
    view.setModel(&model);
    view.resize(400, 200);
    SetEmptyText(&view, QStringLiteral("<No templates to display>"));
    view.show();

    QLabel *label = EmptyTextLabel(&view);
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text(), QStringLiteral("<No templates to display>"));
    EXPECT_EQ(label->parentWidget(), view.viewport());
    EXPECT_TRUE(label->isVisible());
    EXPECT_TRUE(label->testAttribute(Qt::WA_TransparentForMouseEvents)); // clicks reach the grid
    EXPECT_EQ(label->width(), view.viewport()->width());

    model.appendRow({new QStandardItem(QStringLiteral("Senior")), new QStandardItem(QStringLiteral("T"))});
    EXPECT_FALSE(shown(view));
    model.removeRows(0, 1);
    EXPECT_TRUE(shown(view));
    model.appendRow(new QStandardItem(QStringLiteral("Junior")));
    model.clear(); // a reset
    EXPECT_TRUE(shown(view));

    // the viewport grows: the text stays across it
    view.resize(700, 300);
    QCoreApplication::processEvents();
    EXPECT_EQ(label->width(), view.viewport()->width());
}

TEST(EmptyText, FollowsANewModelAndChangesOrGoes)
{
    QStandardItemModel empty(0, 1), filled(1, 1);
    QTableView view;
    view.setModel(&empty);
    SetEmptyText(&view, QStringLiteral("<Nothing>"));
    view.show();
    EXPECT_TRUE(shown(view));

    // a model given later is followed from the next resize, and its changes after that
    view.setModel(&filled);
    view.resize(view.width() + 20, view.height());
    QCoreApplication::processEvents();
    EXPECT_FALSE(shown(view));
    filled.removeRows(0, 1);
    EXPECT_TRUE(shown(view));
    empty.appendRow(new QStandardItem(QStringLiteral("old model")));
    EXPECT_TRUE(shown(view));

    // set again: one label, the new text
    SetEmptyText(&view, QStringLiteral("<No inactive statistics to display>"));
    EXPECT_EQ(view.viewport()->findChildren<QLabel *>().size(), 1);
    EXPECT_EQ(EmptyTextLabel(&view)->text(), QStringLiteral("<No inactive statistics to display>"));

    SetEmptyText(&view, QString());
    EXPECT_EQ(EmptyTextLabel(&view), nullptr);
    EXPECT_TRUE(view.viewport()->findChildren<QLabel *>().isEmpty());
}

} // namespace
