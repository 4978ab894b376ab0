// The wait cursor: shown for the life of its scope, restored early on request,
// after an exception, and in the right order when nested.

#include "platform/ui/WaitCursor.h"

#include <QGuiApplication>
#include <QList>
#include <gtest/gtest.h>

#include <optional>
#include <stdexcept>

using namespace pennant::ui;

namespace {

// The override cursors stacked now: each restore removes one; they are put
// back as they were.
int stacked()
{
    QList<Qt::CursorShape> shapes;
    while (const QCursor *c = QGuiApplication::overrideCursor()) {
        shapes.prepend(c->shape());
        QGuiApplication::restoreOverrideCursor();
    }
    for (Qt::CursorShape s : shapes)
        QGuiApplication::setOverrideCursor(QCursor(s));
    return int(shapes.size());
}

Qt::CursorShape shape()
{
    const QCursor *c = QGuiApplication::overrideCursor();
    return c ? c->shape() : Qt::ArrowCursor;
}

TEST(WaitCursor, NestedScopesEndWithTheCursorAsBefore)
{
    ASSERT_EQ(stacked(), 0);
    {
        WaitCursor outer;
        EXPECT_EQ(stacked(), 1);
        EXPECT_EQ(shape(), Qt::WaitCursor);
        {
            WaitCursor inner(Qt::BusyCursor);
            EXPECT_EQ(stacked(), 2);
            EXPECT_EQ(shape(), Qt::BusyCursor);
        }
        EXPECT_EQ(stacked(), 1);
        EXPECT_EQ(shape(), Qt::WaitCursor);
    }
    EXPECT_EQ(stacked(), 0);
}

TEST(WaitCursor, AnExceptionLeavingTheScopeRestoresTheCursor)
{
    ASSERT_EQ(stacked(), 0);
    try {
        WaitCursor outer;
        WaitCursor inner;
        throw std::runtime_error("the work failed");
    } catch (const std::runtime_error &) {
    }
    EXPECT_EQ(stacked(), 0);
}

TEST(WaitCursor, RestoreEndsItEarlyAndOnlyOnce)
{
    ASSERT_EQ(stacked(), 0);
    WaitCursor outer;
    {
        WaitCursor inner;
        inner.restore(); // e.g. before a message box
        EXPECT_EQ(stacked(), 1);
        inner.restore();
        EXPECT_EQ(stacked(), 1);
    } // the destructor takes away nothing more: the outer one stays
    EXPECT_EQ(stacked(), 1);
    outer.restore();
    EXPECT_EQ(stacked(), 0);

    // Held in an optional, as a window's busy state: set, reset, set again.
    std::optional<WaitCursor> busy;
    busy.emplace();
    busy.emplace();
    EXPECT_EQ(stacked(), 1);
    busy.reset();
    EXPECT_EQ(stacked(), 0);
}

} // namespace
