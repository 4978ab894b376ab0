/*
 * Makes Tab and Enter suit data entry in a table: moving on stops only at visible editable cells,
 * and Enter opens the current cell's editor or, failing that, activates the cell.
 */
#include "platform/ui/EntryTableView.h"

#include <QHeaderView>
#include <QKeyEvent>

namespace pennant::ui {

QModelIndex EntryTableView::moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers)
{
    const QModelIndex plain = QTableView::moveCursor(cursorAction, modifiers);
    const QModelIndex current = currentIndex();
    if ((cursorAction != MoveNext && cursorAction != MovePrevious) || !model() || !current.isValid())
        return plain;
    const int rows = model()->rowCount(rootIndex());
    const int columns = model()->columnCount(rootIndex());
    if (rows == 0 || columns == 0)
        return plain;
    // Walk the shown cells in the order the user sees them, row by row.
    const QHeaderView *header = horizontalHeader();
    const int step = cursorAction == MoveNext ? 1 : -1;
    int row = current.row();
    int visual = header->visualIndex(current.column());
    // At most rows * columns steps, so the walk ends back at the starting cell even when nothing
    // is editable.
    for (int left = rows * columns; left > 0; --left) {
        visual += step;
        // Past the last column it goes on in the next row, and from the last row to the first: in
        // a 3 by 4 table, row 2, position 3 leads to row 0, position 0.
        if (visual >= columns) {
            visual = 0;
            row = (row + 1) % rows;
        } else if (visual < 0) {
            visual = columns - 1;
            row = (row - 1 + rows) % rows;
        }
        const int column = header->logicalIndex(visual);
        if (isColumnHidden(column) || isRowHidden(row))
            continue;
        const QModelIndex at = model()->index(row, column, rootIndex());
        if (at.flags() & Qt::ItemIsEditable)
            return at;
    }
    return plain;
}

void EntryTableView::keyPressEvent(QKeyEvent *event)
{
    if (event->key() != Qt::Key_Return && event->key() != Qt::Key_Enter) {
        QTableView::keyPressEvent(event);
        return;
    }
    if (state() == EditingState) {
        // An open editor's Enter ends the typing (the delegate's part).
        QTableView::keyPressEvent(event);
    } else if (const QModelIndex current = currentIndex(); current.isValid() && !edit(current, EditKeyPressed, event)) {
        emit activated(current);
    }
    // Accepted in any case, so Enter does not travel on to a dialog and press its default button.
    event->accept();
}

} // namespace pennant::ui
