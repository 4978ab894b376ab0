#pragma once
// Columns kept in view at the left of a table while the rest scrolls
// sideways: a second view over the same model and selection, laid over the
// table's left edge, showing the table's first columns in the table's order
// and widths. Rows scroll together; freezing 0 columns removes the overlay.
// Its cells are drawn and edited by the table's delegates; when the table's
// editing changes (its edit triggers), refresh() takes it over. It shows the
// rows the table shows, no more.
// Over a table whose header has a filter row (TFilterHeader) the overlay has
// one too: its cells are the table's for the frozen columns, kept in step
// both ways, so the filter row stays usable under the overlay.
//
//     TFrozenColumns frozen(grid);
//     frozen.freeze(3); // the first three columns on screen stay put
//     frozen.freeze(0);

#include <QObject>

class QTableView;

namespace pennant::ui {

class TFilterHeader;

class TFrozenColumns : public QObject
{
    Q_OBJECT
public:
    explicit TFrozenColumns(QTableView *table);
    ~TFrozenColumns() override;

    // Keeps the first Count visible columns (in the table's visual order) in view; 0 unfreezes.
    void freeze(int count);
    int count() const { return count_; }
    // Follows the table again (its columns, widths, editing and rows).
    void refresh() { follow(); }
    // Hides the rows the table hides (a filter that hides rows calls this;
    // the overlay also catches up before the table is painted).
    void followRows();
    // The overlay (hidden while nothing is frozen).
    QTableView *view() const { return frozen_; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void follow();   // the table's columns, order and widths
    void place();    // the overlay's size and position

    QTableView *table_;
    QTableView *frozen_;
    TFilterHeader *filters_ = nullptr;       // the table's filter row, if it has one
    TFilterHeader *frozenFilters_ = nullptr; // the overlay's
    int count_ = 0;
    QMetaObject::Connection modelReset_;
};

} // namespace pennant::ui
