#pragma once
// A grid that figures are typed into: Tab and Shift+Tab (also from an open
// editor) go to the next or previous cell that takes typing, passing over
// shown cells that only show a value (a worked-out statistic, a name) and
// hidden columns; from the last such cell of a row to the first of the next.
// Where no cell takes typing they move as in any grid. Enter belongs to the
// grid: with no cell being typed into it opens the current cell for typing
// (when it takes any), and it never reaches the window's default button.

#include <QTableView>

namespace pennant::ui {

class EntryTableView : public QTableView
{
    Q_OBJECT
public:
    using QTableView::QTableView;

protected:
    QModelIndex moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers) override;
    void keyPressEvent(QKeyEvent *event) override;
};

} // namespace pennant::ui
