#pragma once
// A read-only grid over a data set: it moves the data set's current row and
// follows it, and a double-click (or Enter) on a row makes that row current
// and says so (rowActivated). The grid of every list window.
//
// A grid may sort (sortBy): it then shows the rows in the order of a column,
// and a click on a header sorts by that column; the data set keeps its own
// order, and the grid maps between its rows and the data set's.

#include "platform/db/DataSet.h"
#include "platform/ui/DataSetModel.h"

#include <QTableView>

class QSortFilterProxyModel;

namespace pennant::ui {

class DataGrid : public QTableView
{
    Q_OBJECT
public:
    DataGrid(db::DataSet &dataSet, QList<FieldDef> columns, QWidget *parent = nullptr);
    DataSetModel *dataModel() const { return model_; }
    db::DataSet &dataSet() const { return dataSet_; }
    // Selects the data set's current row.
    void selectCurrentRow();
    // Shows the rows sorted by Column (the values, not their display text),
    // and lets a click on a header sort by that column.
    void sortBy(int column, Qt::SortOrder order = Qt::AscendingOrder);
    // The data set's row (0-based) shown in the grid's row of Index; -1 for none.
    int dataRow(const QModelIndex &index) const;
    // The grid's index of the data set's row (0-based) and Column.
    QModelIndex indexOfRow(int dataRow, int column = 0) const;

signals:
    // A row was double-clicked (the data set is on it).
    void rowActivated();

private:
    void followSelection();

    db::DataSet &dataSet_;
    DataSetModel *model_;
    QSortFilterProxyModel *sorted_ = nullptr;
};

// "<count> <noun>", e.g. "5 levels", "1 level" (sys::countOf).
QString CountText(int count, const QString &noun);

// True while the data set holds an edit or an insert not yet posted.
bool HasPendingEdits(const db::DataSet &dataSet);

} // namespace pennant::ui
