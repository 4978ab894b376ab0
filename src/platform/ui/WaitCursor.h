#pragma once
// The hourglass while a window (or a routine it calls) works.
//
// A WaitCursor shows the wait cursor from its construction until it is
// destroyed or restore() is called, whichever comes first; leaving its scope
// by an exception restores the cursor too. Nested ones stack: the cursor is
// normal again when the outermost one ends. Without a graphical application
// (a tool or a test on QCoreApplication) it does nothing, so that logic may use
// it as well: it needs QtGui alone, no widget.

#include <QCoreApplication>
#include <QCursor>
#include <QGuiApplication>

namespace pennant::ui {

class WaitCursor
{
public:
    explicit WaitCursor(Qt::CursorShape shape = Qt::WaitCursor)
        : shown_(qobject_cast<QGuiApplication *>(QCoreApplication::instance()) != nullptr)
    {
        if (shown_)
            QGuiApplication::setOverrideCursor(QCursor(shape));
    }
    ~WaitCursor() { restore(); }

    WaitCursor(const WaitCursor &) = delete;
    WaitCursor &operator=(const WaitCursor &) = delete;

    // The cursor as it was before, now (e.g. before a message box); the
    // destructor then leaves it alone.
    void restore()
    {
        if (shown_)
            QGuiApplication::restoreOverrideCursor();
        shown_ = false;
    }

private:
    bool shown_;
};

} // namespace pennant::ui
