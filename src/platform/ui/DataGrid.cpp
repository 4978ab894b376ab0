#include "platform/ui/DataGrid.h"

#include <QHeaderView>
#include <QItemSelectionModel>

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
    connect(selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this](const QModelIndex &current) {
        if (current.isValid() && model_->dataSetAlive() && dataSet_.state() == db::DataSetState::Browse
            && dataSet_.recNo() != current.row() + 1)
            dataSet_.setRecNo(current.row() + 1);
    });
    connect(model_, &DataSetModel::currentRowChanged, this, [this] { selectCurrentRow(); });
    connect(model_, &QAbstractItemModel::modelReset, this, [this] { selectCurrentRow(); });
    connect(this, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex &index) {
        if (!index.isValid() || !model_->dataSetAlive())
            return;
        if (dataSet_.recNo() != index.row() + 1)
            dataSet_.setRecNo(index.row() + 1);
        emit rowActivated();
    });
    selectCurrentRow();
}

void DataGrid::selectCurrentRow()
{
    if (!model_->dataSetAlive() || !dataSet_.isOpen())
        return;
    const int row = dataSet_.recNo() - 1;
    if (row < 0 || row >= model_->rowCount())
        return;
    const QModelIndex current = selectionModel()->currentIndex();
    if (current.isValid() && current.row() == row)
        return;
    selectionModel()->setCurrentIndex(model_->index(row, qMax(0, current.column())),
                                      QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

QString CountText(int count, const QString &noun)
{
    return QString::number(count) + QLatin1Char(' ') + noun;
}

void ReloadAndSelect(db::DataSet &dataSet, const QString &keyField, const QVariant &key)
{
    if (dataSet.isOpen())
        dataSet.close();
    if (dataSet.transaction().isActive())
        dataSet.transaction().commit();
    dataSet.open();
    if (!key.isNull())
        dataSet.locate(keyField, key);
}

bool HasPendingEdits(const db::DataSet &dataSet)
{
    return dataSet.isOpen()
        && (dataSet.state() == db::DataSetState::Edit || dataSet.state() == db::DataSetState::Insert);
}

} // namespace pennant::ui
