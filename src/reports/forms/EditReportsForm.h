#pragma once
// "Report Maintenance": the report catalogue. Lists the reports (those shown
// for a sport whose reports are viewed, or all), runs one in preview, print or
// export mode, adds, edits and deletes catalogue rows (TAddReportForm), writes
// a row as a definition file, and zips a report's files to support.
//
//   auto *w = new TEditReportsForm(MaindataModule().MainFIBDatabase, owner);   // a child of the main window

#include "platform/db/DataSet.h"
#include "platform/ui/Form.h"
#include "reports/ReportCatalogue.h"

#include <memory>

class QAction;
class QCheckBox;
class QLabel;
class QMenu;
class QPushButton;
class QSortFilterProxyModel;
class QTableView;

namespace pennant {

namespace ui {
class DataSetModel;
}

class TEditReportsForm : public ui::FormWidget {
    Q_OBJECT
public:
    explicit TEditReportsForm(db::Connection &conn, QWidget *parent = nullptr);
    ~TEditReportsForm() override;

    void RefreshReportList();
    // The run of the current row: 0 preview, 1 print, 2 export.
    void RunReport(int mode);

    void AddClick();
    void EditClick();
    void DeleteClick();
    void ExportReportDefinitionFileClick();
    void ZipAndEmailClick();
    void ExportTextClick();
    void HideMissingReportsClick();
    void ListAllClick(bool checked);

    // The rows the grid shows and making one current (from 0).
    int ShownRowCount() const;
    void SelectShownRow(int row);
    bool LocateReport(int reportId);
    db::DataSet &DisplayQuery() { return *FIBReportDisplayQuery; }
    db::DataSet &EditQuery() { return *FIBReportQuery; }
    int CurrentReportID() const;

    QTableView *cxReportGridView = nullptr;
    QLabel *lblReportNo = nullptr;
    QCheckBox *ListAllReports = nullptr;
    QPushButton *btnAdd = nullptr, *btnEdit = nullptr, *btnDelete = nullptr, *btnPrint = nullptr,
                *btnPreview = nullptr, *btnExport = nullptr, *btnHelp = nullptr, *btnClose = nullptr;
    QMenu *GridMenu = nullptr;
    QAction *ExportReportDefinitionFile1 = nullptr, *ZipandEmailthisreport1 = nullptr,
            *ExportTextfromthisReport1 = nullptr, *HideMissingReports1 = nullptr;

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void openEditable(int reportId);
    void updateButtons();

    db::Connection &conn_;
    std::unique_ptr<db::DataSet> FIBReportDisplayQuery, FIBReportQuery;
    ui::DataSetModel *model_ = nullptr;
    QSortFilterProxyModel *proxy_ = nullptr;
    bool listAll_ = false;
    bool shownOnce_ = false;
};

} // namespace pennant
