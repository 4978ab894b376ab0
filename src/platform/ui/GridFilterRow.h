#pragma once
// A filter row that a grid applies itself: a TFilterHeader put under the
// grid's column headers, and the grid's rows hidden that do not pass it. A
// row passes when, in every column with a text, the cell's shown text holds
// that text (case ignored). The rows are filtered as the text is typed and
// again whenever the grid's rows change (a reload, a sort).
//
//     auto *filters = new GridFilterRow(grid);
//     connect(filters, &GridFilterRow::shownRowsChanged, ...);  // a count label

#include <QObject>
#include <QPointer>

class QAbstractItemModel;
class QTableView;

namespace pennant::ui {

class TFilterHeader;

class GridFilterRow : public QObject
{
    Q_OBJECT
public:
    // Puts the filter row on Grid (its header's settings kept); owned by Grid.
    explicit GridFilterRow(QTableView *grid);

    TFilterHeader *header() const { return header_; }
    // Whether a text filters the rows.
    bool filtering() const;
    // The rows the grid shows.
    int shownRows() const;
    // The rows shown while the row filters, else Total: what a count label says.
    int countFor(int total) const { return filtering() ? shownRows() : total; }
    // Hides the rows that do not pass and shows the others.
    void apply();

signals:
    // The rows were filtered again; Shown rows pass.
    void shownRowsChanged(int shown);

private:
    void watchModel();

    QTableView *grid_;
    TFilterHeader *header_;
    QPointer<QAbstractItemModel> watched_;
};

} // namespace pennant::ui
