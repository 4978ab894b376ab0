#pragma once
// A filter row that a grid applies itself: a TFilterHeader put under the
// grid's column headers, and the grid's rows hidden that do not pass it. A
// row passes when, in every column with a text, the cell's shown text holds
// that text, both in the database's upper case (FilterTextHolds). The rows are filtered as the text is typed and
// again whenever the grid's rows change (a reload, a sort).
//
//     auto *filters = new GridFilterRow(grid);
//     connect(filters, &GridFilterRow::shownRowsChanged, ...);  // a count label

#include <QObject>
#include <QPointer>
#include <QSortFilterProxyModel>

class QAbstractItemModel;
class QTableView;

namespace pennant::ui {

class TFilterHeader;

// Whether Cell holds Text as the database compares: both folded by its
// Upper() (db::upperCase), so "yil" finds "Yılmaz" as a search of the
// database does. Every filter and search box of a grid compares this way.
bool FilterTextHolds(const QString &cell, const QString &text);

// A filter proxy whose fixed-string filter compares as FilterTextHolds does
// (in the filter key column, or any column when it is -1).
class FoldedFilterProxy : public QSortFilterProxyModel
{
    Q_OBJECT
public:
    using QSortFilterProxyModel::QSortFilterProxyModel;
    void setFilterText(const QString &text);

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const override;

private:
    QString text_;
};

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
