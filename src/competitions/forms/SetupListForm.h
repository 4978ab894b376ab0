#pragma once
// What the competition set-up lists share: a read-only grid over a data set,
// the count of its rows, Add, Edit and Delete (enabled while there are rows),
// Close and Help. The windows that edit a row open from the buttons; the
// list is read again afterwards and returns to the row it showed.

#include <platform/db/Connection.h>
#include <platform/db/DataSet.h>
#include <platform/ui/DataSetModel.h>
#include <platform/ui/Form.h>

#include <functional>

class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;
class QVBoxLayout;

namespace pennant::competitions {

class TSetupListForm : public ui::Form
{
    Q_OBJECT
public:
    TSetupListForm(db::Connection &conn, const QString &countWord, QWidget *parent = nullptr);
    ~TSetupListForm() override;

    db::DataSet &list() { return list_; }
    QTableView *grid() const { return grid_; }
    // The value of Field in the row the grid shows as current (invalid when none).
    QVariant currentValue(const QString &field) const;
    int currentRow() const;
    // Reads the list again and returns to the row whose KeyField holds Key.
    void reread(const QString &keyField = {}, const QVariant &key = {});
    bool locate(const QString &keyField, const QVariant &key);

    QLabel *lblCount = nullptr;
    QLineEdit *edSearch = nullptr;   // only where the list has a search box
    QPushButton *btnAdd = nullptr, *btnEdit = nullptr, *btnDelete = nullptr, *btnClose = nullptr, *btnHelp = nullptr;

protected:
    // Sets the statement and parameters and opens the list.
    virtual void openList() = 0;
    void setColumns(QList<ui::FieldDef> columns);
    void addSearchBox(const QString &field);
    // Runs a command: refusals and database errors are shown (Where names the work).
    bool run(const QString &where, const std::function<void()> &command);
    void afterOpen();
    // The grid's column layout is restored at the first showing and saved at
    // closing under ProductKey\v7\<Key> and LayoutName.
    void setGridLayout(const QString &key, const QString &layoutName);
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

    db::Connection &conn_;
    db::DataSet list_;
    QVBoxLayout *top_ = nullptr;
    QHBoxLayout *filters_ = nullptr;
    QHBoxLayout *buttons_ = nullptr;

private:
    QTableView *grid_ = nullptr;
    ui::DataSetModel *model_ = nullptr;
    QString countWord_;
    QString searchField_;
    QString layoutKey_, layoutName_;
    bool layoutRestored_ = false;
};

// The message of a window that later work brings.
QString NotAvailableYet(const QString &window);

} // namespace pennant::competitions
