#pragma once
// "Report Centre": the reports of the catalogue offered for the current
// sport, by category tab (with "My Reports", the custom and the recent
// reports), each report and each of its named views one row. A row is
// previewed, printed or exported (reports/ReportCentre.h does the run), its
// description and file details shown, its template mailed to support.
//
//   TReportsForm form;
//   form.SetStartCategory(-3);
//   form.exec();

#include "platform/db/DataSet.h"
#include "platform/ui/Form.h"
#include "reports/ReportCentre.h"

#include <memory>

class QAction;
class QFrame;
class QLabel;
class QMenu;
class QPushButton;
class QSortFilterProxyModel;
class QTabBar;
class QTableView;

namespace pennant {

namespace ui {
class DataSetModel;
}

class TReportsForm : public ui::Form {
    Q_OBJECT
public:
    explicit TReportsForm(QWidget *parent = nullptr);
    ~TReportsForm() override;

    // The category listed first (0 becomes 1); the "My Reports" tab is the active page.
    void SetStartCategory(int category);
    void LoadReports(int category);
    // The run of the current row: 0 preview, 1 print, 2 export.
    void RunReport(int mode, int viewNo);

    int Category() const { return category_; }
    db::DataSet &ReportQuery() { return *FIBReportQuery; }
    // The rows the grid shows (after "Hide Missing Reports").
    int ShownRowCount() const;
    // The shown row that is current (-1: none).
    int CurrentShownRow() const;
    // Makes shown row Row (from 0) the current one.
    void SelectShownRow(int row);
    // The shown text of column Field (any case) in shown row Row.
    QString ShownText(int row, const QString &field) const;

    QTabBar *PageControl = nullptr;
    QTableView *cxReportGridView = nullptr;
    QLabel *FooterLabel = nullptr;
    QPushButton *btnPreview = nullptr, *btnPrint = nullptr, *btnExport = nullptr;
    QPushButton *btnAddtoMyReports = nullptr, *btnRemovefromMyReports = nullptr;
    QPushButton *btnHelp = nullptr, *btnClose = nullptr;
    QMenu *RowMenu = nullptr;
    QAction *ViewDescription = nullptr, *ExtraInformation = nullptr, *ZipAndEmail = nullptr;
    QFrame *AdPanel = nullptr;
    QPushButton *HideAdsButton = nullptr, *ContactUsButton = nullptr, *CloseAdsButton = nullptr;

public slots:
    void btnPreviewClick();
    void btnPrintClick();
    void btnExportClick();
    void btnAddtoMyReportsClick();
    void btnRemovefromMyReportsClick();
    void ViewDescriptionClick();
    void ExtraInformationClick();
    void ZipAndEmailClick();
    void HideAdsClick();
    void ContactUsClick();

protected:
    void showEvent(QShowEvent *event) override;
    void done(int result) override;

private:
    void syncCurrent();
    void updateButtons();
    bool hasRows() const;

    std::unique_ptr<db::DataSet> FIBReportQuery;
    ui::DataSetModel *model_ = nullptr;
    QSortFilterProxyModel *proxy_ = nullptr;
    int category_ = 1;
    bool shownOnce_ = false;
};

} // namespace pennant
