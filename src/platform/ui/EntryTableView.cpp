#include "platform/ui/EntryTableView.h"

#include <QHeaderView>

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
    for (int left = rows * columns; left > 0; --left) {
        visual += step;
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

} // namespace pennant::ui
