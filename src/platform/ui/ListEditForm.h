#pragma once
// A list-and-edit window: a grid of a data set's rows with Add, Edit and
// Delete (and Help, Close), a search box and the count of rows where asked.
// The row is edited either in editors under the grid (a field table, with
// Post and Cancel) or in the window's record dialog (ui::RecordDialog). A
// window over a table is its field table, its SQL and its rules:
//
//     class TEditLevelsForm : public ui::ListEditForm {
//     public:
//         explicit TEditLevelsForm(db::Connection &db, QWidget *parent = nullptr)
//             : ListEditForm(levels_, parent), levels_(db)
//         {
//             setObjectName("EditLevelsForm");
//             setWindowTitle("Security Levels Administration");
//             levels_.setSelectSql("Select * from Levels order by Level_");
//             levels_.setUpdateTable("LEVELS", {"LEVEL_"});
//             levels_.onNewRecord = [](db::DataSet &ds) { ds.setValue("LEVELSTR", QString(50, 'F')); };
//             levels_.open();
//             ListEditDef def;
//             def.dataSetName = "FIBLevelsQuery";
//             def.grid = {{"LEVEL_", "Level"}, {"LEVELDESC", "Description"}};
//             def.fields = {{"LEVEL_", "Level", FieldKind::Number, {}, 0, ReadOnlyRule::EditableOnInsert},
//                            {"LEVELDESC", "Description"}};
//             def.rights = mayChangeLevels;   // who may add, edit, delete (ListEditRights)
//             def.postPhrase = "updating security levels";
//             build(def);
//         }
//     private:
//         db::DataSet levels_;   // built after the base: the base touches it only from build() on
//     };
//
// With no def.fields the window edits in a record dialog instead: it sets
// editor().openRecord, which shows the dialog of a new row (adding) or of
// the current one and gives back the key of the row to show afterwards; the
// list is then read again (def.keyField) and the count shown.
//
// The rules:
//   - Add, Edit and Delete first ask the rights: the window's checks
//     (ListEditRights::mayAdd ...: each shows its refusal through the dialogs
//     service); refused, nothing changes. Edit needs a current row; a
//     double-click on a row is Edit.
//   - Inline: Add appends a row, Edit edits the current one; then the editors
//     open, the grid and Add/Edit/Delete wait, Post and Cancel are offered.
//     Post checks and writes the editors (FieldBindings::submit; a problem is
//     shown and the row stays in edit), posts the row and commits the data
//     set's transaction: one transaction per post.
//   - Delete asks the delete question (Yes/No; or the window's beforeDelete,
//     which may refuse first), then removes the row (removeCurrent, by default the
//     data set's delete) and commits, one transaction.
//   - A failed post or delete rolls the transaction back, keeps the row in
//     edit (or the deleted row in place) and the window open, and shows "An
//     error has occurred in <phrase>. The error message was" and the
//     database's message.
//   - A window that works in its caller's transaction (def.callerTransaction:
//     its data set shares the transaction of the window that opened it)
//     commits nothing and rolls nothing back: a post or a delete is kept or
//     dropped with the caller's work, a failed one is shown and leaves that
//     transaction as it was (the database undoes the failed statement), and
//     the list is read again in that transaction.
//   - The grid may sort (def.sortColumn): it shows the rows in that column's
//     order and a click on a header sorts by another; the data set's order
//     and current row stay the data set's.
//   - Search (def.searchFields): typing moves to the first row whose field
//     begins with the text (any case), field by field in the order given.
//     Reading the list again empties the search box.
//   - Cancel throws the edit away; so does closing the window.
//   - The grid's column layout is restored at the first showing and saved at
//     closing (GridLayout.h) under def.gridKey / def.gridLayoutName.
//
// ListEditForm is the dialog; a window that lives in the main window's work
// area is a FormWidget holding a ListEditor, which does all of the above.
//
// The data set belongs to the caller and must be open before build(); its
// transaction is committed and rolled back by the window as said above
// (unless def.callerTransaction).

#include "platform/ui/DataGrid.h"
#include "platform/ui/FieldBindings.h"
#include "platform/ui/Form.h"
#include "platform/ui/ListEditRights.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <exception>
#include <functional>

class QBoxLayout;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QSplitter;
class QTableView;

namespace pennant::ui {

// A push button named Name with the caption Text at the end of Row (none:
// placed by the caller); it is never the default button.
QPushButton *AddButton(QWidget *owner, QBoxLayout *row, const char *name, const QString &text);

struct ListEditDef
{
    QString dataSetName;          // for support's F12; empty: not registered
    QList<FieldDef> grid;        // the grid's columns
    QList<FieldDef> fields;      // the editors; none: a record dialog edits the row
    ListEditRights rights;
    QString deleteQuestion = QStringLiteral("Are you sure you want to delete this record?");
    QString postPhrase = QStringLiteral("saving the record");      // in the error box of a failed post
    QString deletePhrase = QStringLiteral("deleting the record");  // ... of a failed delete
    QString readPhrase = QStringLiteral("reading the list");       // ... of a failed reload
    // Where the grid's layout is kept; empty: ProductKey\v7\<form name>Grid
    // and "<form name> Grid Layout".
    QString gridKey;
    QString gridLayoutName;
    QString gridName = QStringLiteral("grdList");
    bool keepGridLayout = true;   // false: the grid's layout is neither restored nor saved
    QString keyField;             // the key a reload comes back to
    QString countNoun;            // not empty: "lblCount" shows "<rows> <noun>"
    QStringList searchFields;     // not empty: a search box over these fields
    bool canAdd = true, canEdit = true, canDelete = true;  // the commands the window has
    // The commands (Add, Edit, Delete, Post, Cancel and addButton's) in a row
    // above the list instead of beside Help and Close.
    bool commandsOnTop = false;
    QString closeText = QStringLiteral("C&lose");
    // The data set works in its caller's transaction: the window neither
    // commits nor rolls it back (see above).
    bool callerTransaction = false;
    // >= 0: the grid shows its rows sorted by this column (DataGrid::sortBy)
    // and a list read without a row to come back to starts on its first shown row.
    int sortColumn = -1;
    Qt::SortOrder sortOrder = Qt::AscendingOrder;
};

// The list machinery of a window (its host): grid, buttons, commands.
class ListEditor : public QObject
{
    Q_OBJECT
public:
    ListEditor(db::DataSet &dataSet, QWidget *host);
    ~ListEditor() override;

    // Builds the grid, the editors and the buttons into the host. Once, with the data set open.
    void build(const ListEditDef &def);

    db::DataSet &dataSet() const { return *dataSet_; }
    DataGrid *grid() const { return grid_; }
    DataSetModel *gridModel() const { return grid_ ? grid_->dataModel() : nullptr; }
    FieldBindings *fields() const { return fields_; }
    // The room above the buttons: the grid first; a window may add below it.
    QSplitter *body() const { return body_; }
    // A row above the grid and the search box for the window's filters (made
    // at the first call, after build()).
    QHBoxLayout *filterRow();
    // A push button named Name after Add, Edit and Delete, in their row (never the default).
    QPushButton *addButton(const char *name, const QString &text);
    // Shows the grid with other columns (a list whose columns depend on what it shows).
    void setGridColumns(const QList<FieldDef> &columns);

    QPushButton *btnAdd = nullptr;
    QPushButton *btnEdit = nullptr;
    QPushButton *btnDelete = nullptr;
    QPushButton *btnPost = nullptr;
    QPushButton *btnCancel = nullptr;
    QPushButton *btnHelp = nullptr;
    QPushButton *btnClose = nullptr;
    QLabel *lblCount = nullptr;
    QLineEdit *edtSearch = nullptr;

    // Record mode: shows the record dialog (see above).
    std::function<QVariant(bool adding)> openRecord;
    // Before the delete, instead of def.deleteQuestion: shows the window's own
    // refusal or question; false stops the delete.
    std::function<bool()> beforeDelete;
    // Deletes the current row inside the data set's transaction (default: the data set's delete).
    std::function<void()> removeCurrent;
    // After the current row moved or the list was read again.
    std::function<void()> rowChanged;
    // A double-click on a row, instead of Edit.
    std::function<void()> rowActivated;
    // After the list was read again (reload), e.g. to read the window's other lists.
    std::function<void()> reloaded;

    bool addRecord();
    bool editRecord();
    bool deleteRecord();
    bool postRecord();
    void cancelRecord();
    // Reads the list again on the row of Key (a failure is shown) and shows the count.
    void reload(const QVariant &key = {});
    bool find(const QString &text);

    // The host's showing and closing.
    void shown();
    void closing();

private:
    void makeGrid(const QList<FieldDef> &columns);
    bool granted(const std::function<bool()> &check);
    void showFailure(const QString &phrase, const QString &message);
    void showFailure(const QString &phrase, const std::exception &e);
    void updateButtons();
    void showFirstRow();
    QString gridKey() const;
    QString gridLayoutName() const;

    QWidget *host_;
    db::DataSet *dataSet_;
    ListEditDef def_;
    DataGrid *grid_ = nullptr;
    QSplitter *body_ = nullptr;
    QBoxLayout *root_ = nullptr;
    QHBoxLayout *filters_ = nullptr;
    QHBoxLayout *buttons_ = nullptr;
    QHBoxLayout *commands_ = nullptr;  // Add, Edit, Delete ... (buttons_ or the row above the list)
    int ownButtons_ = 0;
    FieldBindings *fields_ = nullptr;
    bool layoutRestored_ = false;
};

class ListEditForm : public Form
{
    Q_OBJECT
public:
    ListEditForm(db::DataSet &dataSet, QWidget *parent = nullptr);
    ~ListEditForm() override;

    // Builds the grid, the editors and the buttons. Once, with the data set open.
    void build(const ListEditDef &def);

    ListEditor &editor() { return editor_; }
    db::DataSet &dataSet() const { return editor_.dataSet(); }
    DataGrid *grid() const { return editor_.grid(); }
    DataSetModel *gridModel() const { return editor_.gridModel(); }
    FieldBindings *fields() const { return editor_.fields(); }

    QPushButton *btnAdd = nullptr;
    QPushButton *btnEdit = nullptr;
    QPushButton *btnDelete = nullptr;
    QPushButton *btnPost = nullptr;
    QPushButton *btnCancel = nullptr;
    QPushButton *btnHelp = nullptr;
    QPushButton *btnClose = nullptr;
    QLabel *lblCount = nullptr;
    QLineEdit *edtSearch = nullptr;

public slots:
    // The commands of the buttons; each returns true when it did what it says.
    bool addRecord() { return editor_.addRecord(); }
    bool editRecord() { return editor_.editRecord(); }
    bool deleteRecord() { return editor_.deleteRecord(); }
    bool postRecord() { return editor_.postRecord(); }
    void cancelRecord() { editor_.cancelRecord(); }

protected:
    void done(int result) override;
    void showEvent(QShowEvent *event) override;

private:
    ListEditor editor_;
};

} // namespace pennant::ui
