#pragma once
// "Custom Field Editor": the captions and the Display flag of one table's
// custom fields; the changes are kept until OK writes them in one transaction.

#include <platform/db/DataSet.h>
#include <platform/ui/RecordDialog.h>

class QPushButton;
class QTableView;

namespace pennant::organisation {

class TEditCustomFieldsForm : public ui::RecordDialog {
    Q_OBJECT
public:
    explicit TEditCustomFieldsForm(db::Connection &connection, QWidget *parent = nullptr);
    ~TEditCustomFieldsForm() override;

    // Loads the rows of that table (the name is upper-cased).
    void OpenFormWith(const QString &tableName);

    db::DataSet &fields() { return fields_; }
    QTableView *grid() const { return grid_; }

public slots:
    // Writes the changes and closes; a failed save is shown and the form stays open.
    bool OKBtnClick() { return save(); }
    void reject() override;
    void done(int result) override;

protected:
    void showEvent(QShowEvent *event) override;
    QString validate() override;
    void store() override;
    void rollBackSave(bool posted) override;
    bool hasOtherChanges() const override;

private:
    db::DataSet fields_;
    QTableView *grid_ = nullptr;
    bool layoutRestored_ = false;
};

} // namespace pennant::organisation
