#pragma once
// What the administration windows share: a read-only grid over a data set
// that moves the data set's current row and follows it, the count label's
// text, reloading a list on the same key, and the error boxes of a command.

#include <platform/db/DataSet.h>
#include <platform/ui/DataSetModel.h>

#include <QTableView>
#include <functional>

namespace pennant::organisation {

class TAdminGrid : public QTableView {
    Q_OBJECT
public:
    TAdminGrid(db::DataSet &dataSet, QList<ui::FieldDef> columns, QWidget *parent);
    ui::DataSetModel *dataModel() const { return model_; }
    // Selects the data set's current row.
    void selectCurrentRow();

signals:
    // A row was double-clicked (the data set is on it).
    void rowActivated();

private:
    db::DataSet &dataSet_;
    ui::DataSetModel *model_;
};

// "<count> <noun>", e.g. "5 levels".
QString CountText(int count, const QString &noun);

// Opens the data set again (its transaction restarted, so that it sees what
// others committed) and makes the row of Key current when there is one.
void ReloadAndSelect(db::DataSet &dataSet, const QString &keyField, const QVariant &key);

// Runs a command of a window: a refusal (EPYCException) is shown as the error
// box with its message, a database failure with "An error has occurred in
// <Where>". False when it failed.
bool RunCommand(const QString &where, const std::function<void()> &command);

} // namespace pennant::organisation
