#pragma once
// A list-and-edit window: a grid of a data set's rows above the editors of
// the current row, with Add, Edit, Delete, Post and Cancel (and Help, Close).
// A window over a table is its field table and little else:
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
//             def.rights = {{0, 34}, {1, 34}, {3, 34}};   // add, edit, delete: the right and the area
//             def.postPhrase = "updating security levels";
//             build(def);
//         }
//     private:
//         db::DataSet levels_;   // built after the base: the base touches it only from build() on
//     };
//
// The rules:
//   - Add, Edit and Delete first ask the rights hook for each area given
//     (ui::rightRefusal); a refusal is shown through the dialogs service and
//     nothing changes. Add appends a row, Edit edits the current one; then
//     the editors open, the grid and Add/Edit/Delete wait, Post and Cancel
//     are offered.
//   - Delete asks the delete question through the dialogs service (Yes/No)
//     and deletes the current row.
//   - Post checks and writes the editors (FieldBindings::submit; a problem is
//     shown and the row stays in edit), posts the row and commits the data
//     set's transaction: one transaction per post or delete. A failure rolls
//     the transaction back, keeps the row in edit (or the deleted row in
//     place) and the window open, and shows "An error has occurred in
//     <phrase>. The error message was" and the database's message.
//   - Cancel throws the edit away; so does closing the window.
//   - The grid's column layout is restored at the first showing and saved at
//     closing (GridLayout.h) under def.gridKey / def.gridLayoutName.
//
// The data set belongs to the caller and must be open before build(); its
// transaction is committed and rolled back by the window as said above.

#include "platform/ui/FieldBindings.h"
#include "platform/ui/Form.h"

#include <QList>
#include <QString>

class QPushButton;
class QTableView;

namespace pennant::ui {

struct ListEditRights
{
    QList<int> add;     // every area must be granted to add
    QList<int> edit;
    QList<int> remove;
};

struct ListEditDef
{
    QString dataSetName;          // for support's F12; empty: not registered
    QList<FieldDef> grid;        // the grid's columns
    QList<FieldDef> fields;      // the editors
    ListEditRights rights;
    QString deleteQuestion = QStringLiteral("Are you sure you want to delete this record?");
    QString postPhrase = QStringLiteral("saving the record");      // in the error box of a failed post
    QString deletePhrase = QStringLiteral("deleting the record");  // ... of a failed delete
    // Where the grid's layout is kept; empty: ProductKey\v7\<form name>Grid
    // and "<form name> Grid Layout".
    QString gridKey;
    QString gridLayoutName;
};

class ListEditForm : public Form
{
    Q_OBJECT
public:
    ListEditForm(db::DataSet &dataSet, QWidget *parent = nullptr);
    ~ListEditForm() override;

    // Builds the grid, the editors and the buttons. Once, with the data set open.
    void build(const ListEditDef &def);

    db::DataSet &dataSet() const { return *dataSet_; }
    QTableView *grid() const { return grid_; }
    DataSetModel *gridModel() const { return gridModel_; }
    FieldBindings *fields() const { return fields_; }

    QPushButton *btnAdd = nullptr;
    QPushButton *btnEdit = nullptr;
    QPushButton *btnDelete = nullptr;
    QPushButton *btnPost = nullptr;
    QPushButton *btnCancel = nullptr;
    QPushButton *btnHelp = nullptr;
    QPushButton *btnClose = nullptr;

public slots:
    // The commands of the buttons; each returns true when it did what it says.
    bool addRecord();
    bool editRecord();
    bool deleteRecord();
    bool postRecord();
    void cancelRecord();

protected:
    void done(int result) override;
    void showEvent(QShowEvent *event) override;

private:
    bool granted(const QList<int> &areas);
    void showFailure(const QString &phrase, const QString &message);
    void updateButtons();
    void selectCurrentRow();
    QString gridKey() const;
    QString gridLayoutName() const;

    db::DataSet *dataSet_;
    ListEditDef def_;
    QTableView *grid_ = nullptr;
    DataSetModel *gridModel_ = nullptr;
    FieldBindings *fields_ = nullptr;
    bool layoutRestored_ = false;
};

} // namespace pennant::ui
