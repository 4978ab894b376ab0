#pragma once
// "Tribunal Appearance Administration": the list of current tribunal cases
// with search, preset filters (and their reverse), add, edit, delete,
// archive, the member's tribunal report, printing and export; on request a
// second list of archived cases that can be unarchived. A window of the main
// window's work area, at most one at a time (the main window sees to that).

#include "organisation/forms/TribunalForm.h"

#include <platform/db/DataSet.h>
#include <platform/ui/DataGrid.h>
#include <platform/ui/Form.h>
#include <platform/ui/GridPrint.h>
#include <platform/ui/ListEditForm.h>

#include <functional>

class QCheckBox;
class QComboBox;
class QLabel;
class QMenu;
class QPushButton;

namespace pennant::organisation {

class TEditTribunalForm : public ui::FormWidget {
    Q_OBJECT
public:
    explicit TEditTribunalForm(db::Connection &connection, QWidget *parent = nullptr);
    ~TEditTribunalForm() override;

    db::DataSet &cases() { return cases_; }
    db::DataSet &archived() { return archived_; }
    ui::DataGrid *grid() const { return list_.grid(); }
    ui::DataGrid *archiveGrid() const { return archiveGrid_; }
    ui::ListEditor &list() { return list_; }

    // How the list's grid is printed: the page design "Design Preview" edits,
    // kept while the program runs.
    static ui::GridPageDesign &PageDesign();

    // Shows a case form (modal); tests replace it to work the form themselves.
    std::function<int(TTribunalForm &)> showCaseForm = [](TTribunalForm &f) { return f.exec(); };

    QComboBox *cmbFilter = nullptr;
    QCheckBox *chkReverse = nullptr, *chkShowArchive = nullptr;
    QLabel *lblCount = nullptr, *lblArchiveCount = nullptr;
    QPushButton *btnAdd = nullptr, *btnEdit = nullptr, *btnDelete = nullptr;
    QPushButton *btnTribunalReport = nullptr, *btnPrintGrid = nullptr, *btnExport = nullptr;
    QPushButton *btnClose = nullptr;

public slots:
    // The filter box's choice (and the reverse box) applied; the list read again.
    void ApplyFilter();
    void ArchiveClick();
    void UnarchiveClick();
    void ShowArchiveClick();
    void TribunalReportClick();
    // Current list exports: 1 Excel, 3 CSV, 2 HTML, 4 XML; 6 the clipboard.
    void ExportClick(int format);
    void ExportArchiveClick(int format);
    void Refresh(const QVariant &tribunalId = {});

    QSize sizeHint() const override { return {1000, 560}; }

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QVariant openCase(bool adding);
    void loadArchive();
    void arrangeGrids();
    void updateCommands();

    db::Connection &connection_;
    db::DataSet cases_;
    db::DataSet archived_;
    ui::ListEditor list_;
    ui::DataGrid *archiveGrid_ = nullptr;
    QWidget *archivePanel_ = nullptr;
    QMenu *gridMenu_ = nullptr, *archiveMenu_ = nullptr;
    QString filterClause_;
    bool archiveLoaded_ = false;
};

} // namespace pennant::organisation
