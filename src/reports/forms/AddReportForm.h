#pragma once
// "Add a Report" / "Editing a Report": one row of the report catalogue with
// its template file, names, category, level, flags, views, parameters,
// sports and export settings. Everything the dialog changes (the row, its
// sport links and its views) belongs to the catalogue row's transaction: OK
// commits it once, Cancel rolls it back.
//
//   TAddReportForm form(conn, this);
//   form.SetReportDataSet(row);           // appended (with defaults) or edited
//   if (adding && !form.ChooseReportFile()) { ... nothing chosen ... }
//   form.exec();

#include "platform/db/DataSet.h"
#include "platform/ui/Form.h"
#include "reports/ReportCatalogue.h"

#include <memory>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QStandardItemModel;
class QTabWidget;
class QTableView;
class QGroupBox;
class QLabel;

namespace pennant {

namespace db {
class Connection;
}
namespace ui {
class DataSetModel;
class FieldBindings;
}

class TAddReportForm : public ui::Form {
    Q_OBJECT
public:
    explicit TAddReportForm(db::Connection &conn, QWidget *parent = nullptr);
    ~TAddReportForm() override;

    // Binds the dialog to the catalogue row (in append or edit state).
    void SetReportDataSet(db::DataSet &row);
    // "Select Report File": the template of the row, copied into the custom
    // report folder; its name, title and the default sport. False when none was chosen.
    bool ChooseReportFile();
    // Set-up: the lists and pages for the current row.
    void SetupDialog();

    int CurrentReportID() const { return reportId_; }
    QString ChosenFileName() const;
    // The OK and Cancel buttons' work.
    void OkClick();
    void CancelClick();
    // Views.
    void AddViewClick();
    void EditViewClick();
    void DeleteViewClick();
    // Sports: the selected rows of either list.
    void AddSportsClick();
    void RemoveSportsClick();
    // "..." of the export file name and of the master document.
    void ChooseExportFileClick();
    void ChooseMasterDocClick();

    // The parameter rows shown (ids) and ticking one (tests and the grid).
    QStringList ShownParameterIds() const;
    void SetParameterUsed(const QString &id, bool used);

    QTabWidget *Pages = nullptr;
    QPlainTextEdit *BuiltInFilters = nullptr;
    QTableView *ViewGrid = nullptr;
    QPushButton *btnAddView = nullptr, *btnEditView = nullptr, *btnDeleteView = nullptr;
    QPushButton *btnChooseFile = nullptr;
    QListWidget *ReportTables = nullptr;
    QTableView *ParamGrid = nullptr;
    QTableView *ActiveSports = nullptr, *InactiveSports = nullptr;
    QPushButton *btnAddSport = nullptr, *btnRemoveSport = nullptr;
    QComboBox *FormatList = nullptr, *DestinationList = nullptr;
    // Under the format: why the chosen format cannot be written, when it cannot.
    QLabel *FormatNote = nullptr;
    QLineEdit *ExportFileName = nullptr, *CharSeparator = nullptr, *CharDelimiter = nullptr, *LinesPerPage = nullptr;
    QCheckBox *UseReportDateFormat = nullptr, *UseReportNumberFormat = nullptr, *ColumnHeadings = nullptr;
    QLineEdit *MailRecipients = nullptr, *MailSubject = nullptr;
    QLineEdit *ExchangeProfile = nullptr, *ExchangePassword = nullptr, *ExchangeFolder = nullptr;
    QLineEdit *OdbcUser = nullptr, *OdbcPassword = nullptr, *OdbcTable = nullptr;
    QGroupBox *ExportOptionsGroup = nullptr, *ApplicationGroup = nullptr, *EmailGroup = nullptr,
              *ExchangeGroup = nullptr, *OdbcGroup = nullptr;
    QPushButton *btnOk = nullptr, *btnCancel = nullptr, *btnHelp = nullptr;

    // The bound editors of the row (all pages).
    ui::FieldBindings *Fields() const { return general_; }
    ui::FieldBindings *ExportFields() const { return exportFields_; }

    ui::FieldBindings *ParamFields() const { return paramFields_; }
    ui::FieldBindings *ApplicationFields() const { return appFields_; }
    db::DataSet &Views() { return *views_; }

protected:
    void showEvent(QShowEvent *event) override;
    void done(int result) override;

private:
    void build();
    void buildBindings();
    void openLists();
    void loadExportOptions();
    TReportExportOptions typedExportOptions() const;
    void fillParameters();
    void updateExportGroups();
    void updateFormatNote();
    bool editView(int viewNo);

    db::Connection &conn_;
    db::DataSet *row_ = nullptr;
    int reportId_ = 0;
    QString lang_;
    TReportTemplateInfo template_;
    QStringList usedParameters_;
    std::unique_ptr<db::DataSet> categories_, levels_, apps_, views_, active_, inactive_, params_;
    ui::FieldBindings *general_ = nullptr, *exportFields_ = nullptr, *paramFields_ = nullptr, *appFields_ = nullptr;
    db::DataSetSubscription rowFollower_;
    TReportExportOptions loaded_;
    bool adding_ = false;
    bool saved_ = false;
    ui::DataSetModel *viewModel_ = nullptr, *activeModel_ = nullptr, *inactiveModel_ = nullptr;
    QStandardItemModel *paramModel_ = nullptr;
    QWidget *generalPanel_ = nullptr, *exportPanel_ = nullptr;
    bool shownOnce_ = false;
};

} // namespace pennant
