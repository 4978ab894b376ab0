/*
 * Keeps a table view's selection and a data set's current record in step, in both directions. A
 * selection made in the grid moves the data set, and a move or reset of the model selects the
 * matching row; each side first compares positions, which stops the two from calling each other
 * without end. Once sorted, a proxy model sits between them, and dataRow and indexOfRow translate
 * the rows.
 */
#include "platform/ui/DataGrid.h"

#include "platform/sys/MessageText.h"

#include <QHeaderView>
#include <QItemSelectionModel>
#include <QSortFilterProxyModel>

namespace pennant::ui {

DataGrid::DataGrid(db::DataSet &dataSet, QList<FieldDef> columns, QWidget *parent)
    : QTableView(parent), dataSet_(dataSet), model_(new DataSetModel(dataSet, std::move(columns), this))
{
    setModel(model_);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    verticalHeader()->hide();
    horizontalHeader()->setStretchLastSection(true);
    followSelection();
    connect(model_, &DataSetModel::currentRowChanged, this, [this] { selectCurrentRow(); });
    connect(model_, &QAbstractItemModel::modelReset, this, [this] { selectCurrentRow(); });
    connect(this, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex &index) {
        const int row = dataRow(index);
        if (row < 0 || !model_->dataSetAlive())
            return;
        // Record numbers start at 1 and rows at 0, so row 4 is record 5.
        if (dataSet_.recNo() != row + 1)
            dataSet_.setRecNo(row + 1);
        emit rowActivated();
    });
    selectCurrentRow();
}

void DataGrid::followSelection()
{
    connect(selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this](const QModelIndex &current) {
        const int row = dataRow(current);
        // Outside Browse the data set stays where it is, so selecting another row does not move it
        // off a record being edited or inserted.
        if (row >= 0 && model_->dataSetAlive() && dataSet_.state() == db::DataSetState::Browse
            && dataSet_.recNo() != row + 1)
            dataSet_.setRecNo(row + 1);
    });
}

void DataGrid::sortBy(int column, Qt::SortOrder order)
{
    if (!sorted_) {
        sorted_ = new QSortFilterProxyModel(this);
        // By value 9 comes before 10; as display text "10" would come first.
        sorted_->setSortRole(Qt::EditRole);
        sorted_->setSourceModel(model_);
        setModel(sorted_);  // a new selection model: follow it too
        followSelection();
        // A sort moves the rows under the current one: keep showing the data set's row.
        connect(sorted_, &QAbstractItemModel::layoutChanged, this, [this] { selectCurrentRow(); });
        // This sorts at once by the header's current section, so the sort asked for has to come
        // after it.
        setSortingEnabled(true);
    }
    sortByColumn(column, order);
    selectCurrentRow();
}

int DataGrid::dataRow(const QModelIndex &index) const
{
    if (!index.isValid())
        return -1;
    return sorted_ ? sorted_->mapToSource(index).row() : index.row();
}

QModelIndex DataGrid::indexOfRow(int dataRow, int column) const
{
    const QModelIndex source = model_->index(dataRow, column);
    return sorted_ ? sorted_->mapFromSource(source) : source;
}

void DataGrid::selectCurrentRow()
{
    // dataSet_ is a reference and may outlive its object, so the model is asked first whether it
    // still exists.
    if (!model_->dataSetAlive() || !dataSet_.isOpen())
        return;
    const int row = dataSet_.recNo() - 1;
    // A record number of 0 gives row -1, and the model may hold fewer rows than the number
    // suggests; the selection then stays.
    if (row < 0 || row >= model_->rowCount())
        return;
    const QModelIndex current = selectionModel()->currentIndex();
    if (current.isValid() && dataRow(current) == row)
        return;
    // Keeps the current column; without a current cell the column is -1 and becomes 0.
    selectionModel()->setCurrentIndex(indexOfRow(row, qMax(0, current.column())),
                                      QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

QString CountText(int count, const QString &noun)
{
    return sys::countOf(count, noun);
}

bool HasPendingEdits(const db::DataSet &dataSet)
{
    return dataSet.isOpen()
        && (dataSet.state() == db::DataSetState::Edit || dataSet.state() == db::DataSetState::Insert);
}

} // namespace pennant::ui
