#pragma once
// "Set Report Filter": one view of a report (REPORTVIEWS): its name,
// description, whether it asks for parameters, and its record-selection
// formula, built from the template's tables, their fields, the values stored
// in a field and a list of operators, checked against the template before it
// is kept, and previewed. It works inside the report definition's
// transaction: OK writes the view there (the definition's OK commits it).
//
//   TReportFilterForm form(conn, this);
//   if (form.OpenView(tr, reportId, viewNo, "Member List_O.rpt") && form.exec() == QDialog::Accepted) ...

#include "platform/db/DataSet.h"
#include "platform/ui/Form.h"
#include "reports/ReportCatalogue.h"

#include <memory>

class QAction;
class QListWidget;
class QPlainTextEdit;
class QPushButton;

namespace pennant {

namespace db {
class Connection;
class Transaction;
}
namespace ui {
class FieldBindings;
}

class TReportFilterForm : public ui::Form {
    Q_OBJECT
public:
    explicit TReportFilterForm(db::Connection &conn, QWidget *parent = nullptr);
    ~TReportFilterForm() override;

    // Opens view ViewNo of ReportID in Tr (a new view when there is none:
    // parameters not asked). False (after the error box) when it cannot be read.
    bool OpenView(db::Transaction &tr, int reportId, int viewNo, const QString &fileName);

    // The template the view belongs to.
    QString TemplatePath() const { return templatePath_; }
    db::DataSet &View() { return *view_; }
    QPlainTextEdit *FilterMemo() const;

    // Choosing in the lists (as a click does) and the insert buttons.
    void ChooseTable(const QString &table);
    void ChooseField(const QString &field);
    void AddFieldClick();
    void AddOperatorClick();
    void AddDataClick();
    void DisplayNameClick();
    // The check of the formula in the memo (nothing said when it passes).
    TFilterCheck CheckSyntax();
    void PreviewClick();
    void OkClick();
    void CancelClick();

    int FieldValueType() const { return valueType_; }

    QListWidget *ReportTables = nullptr, *TableFields = nullptr, *Operators = nullptr, *TableData = nullptr;
    QPushButton *btnCheckSyntax = nullptr, *btnPreview = nullptr, *btnAddField = nullptr, *btnAddOperator = nullptr,
                *btnAddData = nullptr, *btnOk = nullptr, *btnCancel = nullptr, *btnHelp = nullptr;
    QAction *DisplayName = nullptr;

protected:
    void showEvent(QShowEvent *event) override;
    void done(int result) override;

private:
    void insertText(const QString &text);

    db::Connection &conn_;
    db::Transaction *tr_ = nullptr;
    std::unique_ptr<db::DataSet> view_;
    ui::FieldBindings *head_ = nullptr, *filter_ = nullptr;
    QWidget *headPanel_ = nullptr, *filterPanel_ = nullptr;
    QString templatePath_;
    TReportTemplateInfo template_;
    QString table_;
    int valueType_ = 7;
    FilterEntity entity_ = FilterEntity::None;
    bool loading_ = true;
    bool saved_ = false;
};

} // namespace pennant
