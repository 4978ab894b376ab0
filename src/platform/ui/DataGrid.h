#pragma once
// A read-only grid over a data set: it moves the data set's current row and
// follows it, and a double-click (or Enter) on a row makes that row current
// and says so (rowActivated). The grid of every list window.

#include "platform/db/DataSet.h"
#include "platform/ui/DataSetModel.h"

#include <QTableView>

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

signals:
    // A row was double-clicked (the data set is on it).
    void rowActivated();

private:
    db::DataSet &dataSet_;
    DataSetModel *model_;
};

// "<count> <noun>", e.g. "5 levels".
QString CountText(int count, const QString &noun);

// Opens the data set again (its transaction committed first, so that it sees
// what others committed) and makes the row of Key current when there is one.
// Throws db::DbError when it cannot be read.
void ReloadAndSelect(db::DataSet &dataSet, const QString &keyField, const QVariant &key);

// True while the data set holds an edit or an insert not yet posted.
bool HasPendingEdits(const db::DataSet &dataSet);

} // namespace pennant::ui
