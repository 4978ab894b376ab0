#pragma once
// "Result Template Designer": the result templates, the rows of the current
// one (points and the other side's result of each type, edited in the grid)
// and the result types not in it; and "Add Result Field", one result type.
//
//     TEditResultsTemplate designer(conn);
//     designer.TemplateID = comp.RESULT_TYPE_NUMBER;
//     if (designer.exec() == QDialog::Accepted) comp.RESULT_TYPE_NUMBER = designer.TemplateID;
//
// Add and Remove commit at once; point and other-result edits wait for OK
// (Cancel drops them). A save that fails keeps the dialog open with the error.

#include <platform/db/DataSet.h>
#include <platform/ui/Form.h>

#include <QStringList>

class QComboBox;
class QLabel;
class QPushButton;
class QTableView;

namespace pennant::ui {
class FieldBindings;
}

namespace pennant::competitions {

class TEditResultsTemplate : public ui::Form
{
    Q_OBJECT
public:
    explicit TEditResultsTemplate(db::Connection &conn, QWidget *parent = nullptr);
    ~TEditResultsTemplate() override;

    int TemplateID = 0;

    void FormShow();
    void FillTemplateCombo();
    void UpdateGrid(int templateId);
    void TemplateComboClick();
    void SpeedButtonAddClick();   // new template
    void AddTypeClick();     // Add the selected unused type
    void RemoveRowClick();     // Remove the selected template row
    void NewTypeClick();     // new result type
    void btnSmallEditClick();     // the selected unused type
    void EditTemplateTypeClick(); // the type of the selected template row
    bool SaveButtonClick();       // OK
    void CancelButtonClick();

    // The dialog that edits one result type; by default TAddResultFieldForm.
    std::function<bool(int resultTypeId)> editResultType;

    db::DataSet TemplateRows;
    db::DataSet UnusedTypes;
    db::DataSet AllTypes;
    db::DataSet TemplateList;
    QComboBox *TemplateCombo = nullptr;
    QStringList TemplateIds;   // the RESULT_ID of each entry of TemplateCombo
    QTableView *TemplateGrid = nullptr, *UnusedGrid = nullptr;
    QPushButton *btnAddTemplate = nullptr, *btnAdd = nullptr, *btnRemove = nullptr, *btnNewType = nullptr,
                *btnSmallEdit = nullptr, *btnEditTemplateType = nullptr, *SaveButton = nullptr, *CancelButton = nullptr,
                *HelpButton = nullptr;

protected:
    void showEvent(QShowEvent *event) override;
    void reject() override;

private:
    void syncCurrentRows();
    db::Connection &conn_;
    bool shown_ = false;
};

class TAddResultFieldForm : public ui::Form
{
    Q_OBJECT
public:
    explicit TAddResultFieldForm(db::Connection &conn, QWidget *parent = nullptr);
    ~TAddResultFieldForm() override;

    int ResultTypeID = 0;

    void FormShow();
    // OK: writes the type and closes; false (open, the error shown) when the save failed.
    bool OkClick();
    void CancelClick();  // Cancel and Help: nothing written

    db::DataSet ResultType;
    db::DataSet AllTypes;
    ui::FieldBindings *Fields = nullptr;
    QLabel *IdLabel = nullptr;
    QPushButton *btnOK = nullptr, *btnCancel = nullptr, *btnHelp = nullptr;

protected:
    void showEvent(QShowEvent *event) override;

private:
    bool shown_ = false;
};

} // namespace pennant::competitions
