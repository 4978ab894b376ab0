/*
 * Shows the report catalogue in a grid over a read-only list query, and uses a second, editable
 * query for the one row being added or changed. The grid sits on a proxy that can hide rows, so
 * grid rows and query records are numbered differently and are mapped whenever the current row
 * moves. Running, adding, editing and deleting work on a report's id inside RunCommand or
 * RunAction. A reload selects the first row, which is why the first three look the id up again
 * with LocateReport.
 */
#include "reports/forms/EditReportsForm.h"

#include "core/Terminology.h"

#include "core/EPYCException.h"
#include "core/ErrorBox.h"
#include "core/GlobalState.h"
#include "core/KeyAllocation.h"
#include "core/Language.h"
#include "core/MaindataModule.h"
#include "core/ShellHelpers.h"
#include "core/SqlHelpers.h"
#include "core/Rights.h"
#include "platform/db/DbError.h"
#include "platform/db/Transaction.h"
#include "platform/dialogs/Dialogs.h"
#include "platform/report/Report.h"
#include "platform/ui/DataSetModel.h"
#include "platform/ui/GridLayout.h"
#include "reports/DefinitionFiles.h"
#include "reports/PrepareReport.h"
#include "reports/ReportCatalogue.h"
#include "reports/ReportSupport.h"
#include "reports/forms/AddReportForm.h"
#include "reports/forms/ReportParametersForm.h"
#include "reports/forms/ReportRoutines.h"
#include "shell/forms/WaitForm.h"

#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSortFilterProxyModel>
#include <QTableView>
#include <QVBoxLayout>

namespace pennant {

namespace {

// GridKey and GridLayoutName together say where the grid layout is kept. closeEvent writes and
// showEvent reads with the same pair, so changing either one loses the layouts already saved.
const QString GridKey = QStringLiteral("Software\\Kestrelby\\Pennantry\\v7\\ReportFormGrid");
const QString GridLayoutName = QStringLiteral("Report Grid Layout");

// The rows shown: all, or only those whose template is present.
class PresentRows : public QSortFilterProxyModel {
public:
    using QSortFilterProxyModel::QSortFilterProxyModel;
    int presentColumn = -1;
    int categoryColumn = -1; // shown in the customer's words
    bool hideMissing = false;
    // Setting hideMissing does not change the shown rows by itself; this call has to follow.
    // invalidateFilter is protected in Qt, hence the public way in.
    void refilter() { invalidateFilter(); }
    QVariant data(const QModelIndex &index, int role) const override
    {
        const QVariant v = QSortFilterProxyModel::data(index, role);
        if (role == Qt::DisplayRole && index.column() == categoryColumn && !v.toString().isEmpty())
            return ApplyTerminology(v.toString());
        return v;
    }

protected:
    // The row number counts source rows, so the value is asked of the source model and not of this
    // proxy.
    bool filterAcceptsRow(int row, const QModelIndex &parent) const override
    {
        if (!hideMissing || presentColumn < 0)
            return true;
        return sourceModel()->index(row, presentColumn, parent).data(Qt::EditRole).toString() == QStringLiteral("T");
    }
};

// How the window's commands show their failures: a database failure "in <Where>" ("updating report" when
// the command names none), any other failure in its own words.
CommandFailures EditFailures(const QString &where = QStringLiteral("updating report"))
{
    return {.where = where, .shows = CommandShows::Everything};
}

} // namespace

// Works in stages that build on each other: queries, widgets, model chain, connections. The report
// list is not read here; the first showEvent does that.
TEditReportsForm::TEditReportsForm(db::Connection &conn, QWidget *parent)
    : ui::FormWidget(parent), conn_(conn),
      FIBReportDisplayQuery(std::make_unique<db::DataSet>(conn, db::TransactionOptions::readOnlyCommitted())),
      FIBReportQuery(std::make_unique<db::DataSet>(conn))
{
    setObjectName(QStringLiteral("EditReportsForm"));
    setWindowTitle(QStringLiteral("Report Maintenance"));
    FIBReportDisplayQuery->setName(QStringLiteral("FIBReportDisplayQuery"));
    FIBReportDisplayQuery->setUpdateMode(db::UpdateMode::ReadOnly);
    // PRESENT is calculated, not read from the table: "T" when ReportPresent accepts the custom
    // flag, the file name and the interface language, otherwise "F". The proxy's filter compares
    // with exactly this "T". ISCUSTOM is trimmed so that padding cannot make a custom report count
    // as a standard one.
    FIBReportDisplayQuery->setCalculatedFields(
        {QStringLiteral("PRESENT")},
        [](db::CalcRow &r) {
            const bool present = ReportPresent(r.value(QStringLiteral("ISCUSTOM")).toString().trimmed() == u'T',
                                               r.value(QStringLiteral("REPORTFILENAME")).toString(), InterfaceLanguageCode());
            r.setValue(QStringLiteral("PRESENT"), present ? QStringLiteral("T") : QStringLiteral("F"));
        },
        db::FieldType::VarChar, 1);
    // the editable row: every column of REPORTS, keyed by REPORT_ID
    FIBReportQuery->setName(QStringLiteral("FIBReportQuery"));
    FIBReportQuery->setSelectSql(ReportRowSelect());
    FIBReportQuery->setUpdateTable(QStringLiteral("REPORTS"), {QStringLiteral("REPORT_ID")});
    registerDataSet(QStringLiteral("FIBReportDisplayQuery"), *FIBReportDisplayQuery);
    registerDataSet(QStringLiteral("FIBReportQuery"), *FIBReportQuery);

    auto *layout = new QVBoxLayout(this);
    auto *tools = new QHBoxLayout;
    const auto button = [&](QPushButton *&b, const char *name, const QString &caption) {
        b = new QPushButton(caption, this);
        b->setObjectName(QString::fromLatin1(name));
        tools->addWidget(b);
    };
    button(btnAdd, "btnAdd", QStringLiteral("Add"));
    button(btnEdit, "btnEdit", QStringLiteral("Edit"));
    button(btnDelete, "btnDelete", QStringLiteral("Delete"));
    button(btnPrint, "btnPrint", QStringLiteral("Print"));
    button(btnPreview, "btnPreview", QStringLiteral("Preview"));
    button(btnExport, "btnExport", QStringLiteral("Export"));
    tools->addStretch(1);
    ListAllReports = new QCheckBox(QStringLiteral("List All Reports"), this);
    ListAllReports->setObjectName(QStringLiteral("ListAllReports"));
    tools->addWidget(ListAllReports);
    button(btnHelp, "btnHelp", QStringLiteral("Help"));
    button(btnClose, "btnClose", QStringLiteral("Close"));
    layout->addLayout(tools);

    model_ = new ui::DataSetModel(*FIBReportDisplayQuery,
                                  {{"REPORTNAME", "Report Name"},
                                   {"REPORTTITLE", "Report Title"},
                                   {"REPORT_ID", "ID"},
                                   {"REPORTFILENAME", "Report Filename"},
                                   {"REPORTCATEGORY", "Category"},
                                   {"PARAM_REQD", "Uses Parameters", ui::FieldKind::Check},
                                   {"ISCUSTOM", "Custom", ui::FieldKind::Check},
                                   {"PRESENT", "Present"}},
                                  this);
    auto *rows = new PresentRows(this);
    rows->setSourceModel(model_);
    rows->presentColumn = model_->columnOf(QStringLiteral("PRESENT"));
    rows->categoryColumn = model_->columnOf(QStringLiteral("REPORTCATEGORY"));
    proxy_ = rows;
    cxReportGridView = new QTableView(this);
    cxReportGridView->setObjectName(QStringLiteral("cxReportGridView"));
    cxReportGridView->setModel(proxy_);
    cxReportGridView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    cxReportGridView->setSelectionBehavior(QAbstractItemView::SelectRows);
    cxReportGridView->setSelectionMode(QAbstractItemView::SingleSelection);
    cxReportGridView->verticalHeader()->setVisible(false);
    cxReportGridView->horizontalHeader()->setStretchLastSection(true);
    cxReportGridView->setContextMenuPolicy(Qt::CustomContextMenu);
    cxReportGridView->setColumnHidden(model_->columnOf(QStringLiteral("PRESENT")), true);
    layout->addWidget(cxReportGridView, 1);
    lblReportNo = new QLabel(QStringLiteral("0 reports"), this);
    lblReportNo->setObjectName(QStringLiteral("lblReportNo"));
    layout->addWidget(lblReportNo);

    GridMenu = new QMenu(this);
    ExportReportDefinitionFile1 = GridMenu->addAction(QStringLiteral("&Export Report Definition File"));
    ZipandEmailthisreport1 = GridMenu->addAction(QStringLiteral("Zip and Email this report"));
    ExportTextfromthisReport1 = GridMenu->addAction(QStringLiteral("Export Text from this Report"));
    HideMissingReports1 = GridMenu->addAction(QStringLiteral("Hide Missing Reports"));
    HideMissingReports1->setCheckable(true);
    ExportTextfromthisReport1->setVisible(ReportDeveloperMode());
    HideMissingReports1->setVisible(ReportDeveloperMode());

    connect(btnAdd, &QPushButton::clicked, this, &TEditReportsForm::AddClick);
    connect(btnEdit, &QPushButton::clicked, this, &TEditReportsForm::EditClick);
    connect(cxReportGridView, &QTableView::doubleClicked, this, &TEditReportsForm::EditClick);
    connect(btnDelete, &QPushButton::clicked, this, &TEditReportsForm::DeleteClick);
    connect(btnPrint, &QPushButton::clicked, this, [this] { RunReport(toPrinter); });
    connect(btnPreview, &QPushButton::clicked, this, [this] { RunReport(toWindow); });
    // The export right is checked here and not in the body of RunReport, so other code that calls
    // RunReport with toExport has to check it first.
    connect(btnExport, &QPushButton::clicked, this, [this] {
        if (!AllowedWrite(raExport, wkNone))
            return;
        RunReport(toExport);
    });
    connect(btnHelp, &QPushButton::clicked, this, [this] { ShowHelpTopic(this, 0, QStringLiteral("Reports")); });
    connect(btnClose, &QPushButton::clicked, this, &QWidget::close);
    connect(ListAllReports, &QCheckBox::toggled, this, &TEditReportsForm::ListAllClick);
    connect(ExportReportDefinitionFile1, &QAction::triggered, this, &TEditReportsForm::ExportReportDefinitionFileClick);
    connect(ZipandEmailthisreport1, &QAction::triggered, this, &TEditReportsForm::ZipAndEmailClick);
    connect(ExportTextfromthisReport1, &QAction::triggered, this, &TEditReportsForm::ExportTextClick);
    connect(HideMissingReports1, &QAction::triggered, this, &TEditReportsForm::HideMissingReportsClick);
    // The menu also opens on an empty grid: when Hide Missing Reports has filtered out all rows,
    // it is the way to switch that off. The menu's report commands therefore test for id 0
    // themselves.
    connect(cxReportGridView, &QWidget::customContextMenuRequested, this, [this](const QPoint &p) {
        if (CurrentReportID() != 0 || ShownRowCount() == 0)
            GridMenu->popup(cxReportGridView->viewport()->mapToGlobal(p));
    });
    // Keeps the list query on the row the user moves to, since CurrentReportID reads the query and
    // not the grid. Rows count from 0 and records from 1: if the filter hides source rows 0 to 2,
    // grid row 0 is source row 3 and record 4. An invalid index maps to row -1 and is ignored.
    // This must come after setModel, which gives the view its selection model.
    connect(cxReportGridView->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex &current) {
                const int row = proxy_->mapToSource(current).row();
                if (row >= 0 && FIBReportDisplayQuery->isOpen())
                    FIBReportDisplayQuery->setRecNo(row + 1);
            });
    resize(980, 560);
}

// The query members are destroyed before Qt deletes the child widgets, so the view and its model
// outlive the data they show. Detaching the model stops the view from asking for rows in between.
TEditReportsForm::~TEditReportsForm()
{
    cxReportGridView->setModel(nullptr);
}

// The list is loaded on the first show only; a window hidden and shown again keeps its rows and
// its position.
void TEditReportsForm::showEvent(QShowEvent *event)
{
    ui::FormWidget::showEvent(event);
    if (shownOnce_)
        return;
    shownOnce_ = true;
    RefreshReportList();
    RestoreGridLayout(cxReportGridView, GridKey, GridLayoutName);
}

void TEditReportsForm::closeEvent(QCloseEvent *event)
{
    SaveGridLayout(cxReportGridView, GridKey, GridLayoutName);
    // The editing transaction may still be active, for example after a cancelled edit, as
    // EditClick itself rolls back only on failure. An error in the rollback is swallowed so that
    // it cannot stop the close.
    try {
        if (FIBReportQuery->transaction().isActive())
            FIBReportQuery->transaction().rollback();
    } catch (...) {
    }
    // A failure is shown in the standard error box. The window closes all
    // the same: the reports themselves are saved, the menu keeps the list it
    // had, and staying open would only fail the same way at the next close.
    if (!Globals().ClientID.trimmed().isEmpty())
        (void)RunAction(EveryFailureIn(QStringLiteral("saving the menu report list")), MaindataModule().MainFIBDatabase,
                        [](db::Transaction &tr) { SaveMenuReportList(tr); });
    ui::FormWidget::closeEvent(event);
}

// Reads the list again, filters it and selects the first row; a caller that wants to stay on a
// report calls LocateReport afterwards. When the query fails, RunCommand shows the failure and the
// lines after it still run, so count and buttons follow what the grid holds.
void TEditReportsForm::RefreshReportList()
{
    RunCommand(EditFailures(QStringLiteral("listing the reports")), [&] {
        FIBReportDisplayQuery->setSelectSql(ReportCatalogueSql(InterfaceLanguageCode(), listAll_));
        RefreshDataSet(*FIBReportDisplayQuery, {RefreshTransaction::Commit});
    });
    auto *rows = static_cast<PresentRows *>(proxy_);
    rows->hideMissing = Globals().HideMissingReports;
    HideMissingReports1->setChecked(rows->hideMissing);
    rows->refilter();
    lblReportNo->setText(QStringLiteral("%1 reports").arg(proxy_->rowCount()));
    if (proxy_->rowCount() > 0)
        SelectShownRow(0);
    updateButtons();
}

int TEditReportsForm::ShownRowCount() const
{
    return proxy_->rowCount();
}

void TEditReportsForm::SelectShownRow(int row)
{
    const QModelIndex index = proxy_->index(row, 0);
    if (!index.isValid())
        return;
    cxReportGridView->selectionModel()->setCurrentIndex(index,
                                                        QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    // Done here as well as in the currentRowChanged handler, because Qt sends that signal only
    // when the current row changes. Selecting the row that is already current would otherwise not
    // move the query.
    FIBReportDisplayQuery->setRecNo(proxy_->mapToSource(index).row() + 1);
}

// Searches the shown rows only. A report that the filter hides or the list query leaves out gives
// false, and the selection stays as it was.
bool TEditReportsForm::LocateReport(int reportId)
{
    for (int r = 0; r < proxy_->rowCount(); ++r) {
        const int source = proxy_->mapToSource(proxy_->index(r, 0)).row();
        if (FIBReportDisplayQuery->value(source, FIBReportDisplayQuery->fieldIndex(QStringLiteral("REPORT_ID"))).toInt()
            == reportId) {
            SelectShownRow(r);
            return true;
        }
    }
    return false;
}

// Gives 0 when there is no report, which the commands take as nothing to do. The proxy's rows are
// tested as well as the query, so that a record hidden by the filter is not acted on while the
// grid is empty.
int TEditReportsForm::CurrentReportID() const
{
    if (!FIBReportDisplayQuery->isOpen() || proxy_->rowCount() == 0)
        return 0;
    return FIBReportDisplayQuery->value(QStringLiteral("REPORT_ID")).toInt();
}

void TEditReportsForm::updateButtons()
{
    const bool rows = proxy_->rowCount() > 0;
    for (QPushButton *b : {btnEdit, btnDelete, btnPrint, btnExport, btnPreview})
        b->setEnabled(rows);
}

// Reads one report into the editable query. EditClick passes a real id; AddClick passes -1, as it
// needs an open query to append to and not an existing row.
void TEditReportsForm::openEditable(int reportId)
{
    FIBReportQuery->setParam(QStringLiteral("ReportID"), reportId);
    RefreshDataSet(*FIBReportQuery, true);
}

void TEditReportsForm::RunReport(int mode)
{
    const int id = CurrentReportID();
    if (id == 0)
        return;
    const TReportCentreRow row = CatalogueReportRow(*FIBReportDisplayQuery);
    TReportRunContext context = ReportRunContextOfProgram();
    // cancelled parameters leave the selection empty and the report still runs
    context.AskParameters = [](const TReportCentreRow &r, QString &selection) {
        if (!AskReportParameters(selection, r.paramRow()))
            selection.clear();
        return true;
    };
    context.RecordUsage = [this, id] { RecordCatalogueReportUsage(conn_, id); };
    context.WaitWindow = WaitWindowOver(this);
    // The comparison relies on the order of the ReportRunOutcome values: Cancelled and those after
    // it reload the list, those before it do not. RunCommand returns false after a failure, and
    // the list is reloaded then too.
    bool ran = false;
    if (!RunCommand(EditFailures(),
                    [&] { ran = RunCatalogueReport(ReportEngine(), row, mode, context) >= ReportRunOutcome::Cancelled; }))
        ran = true;
    if (ran) {
        RefreshReportList();
        LocateReport(id);
    }
}

// Draws an id, appends a row with defaults, lets the user choose the file and then shows the form.
// Without a chosen file the form is skipped. Only an accepted form sets saved, which leads to the
// reload.
void TEditReportsForm::AddClick()
{
    if (!AllowedWrite(NoArea, wkAdd))
        return;
    QVariant id;
    bool saved = false;
    const bool done = RunCommand(EditFailures(QStringLiteral("adding a report")), [&] {
        id = NextTableID(QStringLiteral("Reports"), true);
        openEditable(-1);
        FIBReportQuery->append();
        SetNewReportDefaults(*FIBReportQuery, id.toInt(), NewReportSecurityLevel(conn_));
        TAddReportForm form(conn_, this);
        form.SetReportDataSet(*FIBReportQuery);
        if (form.ChooseReportFile())
            saved = form.exec() == QDialog::Accepted;
        // A cancelled add must leave nothing behind: first the row still being inserted is
        // dropped, then the transaction is rolled back.
        if (!saved) {
            if (FIBReportQuery->state() != db::DataSetState::Browse)
                FIBReportQuery->cancel();
            if (FIBReportQuery->transaction().isActive())
                FIBReportQuery->transaction().rollback();
        }
    });
    // An exception inside the command skips the clean-up above, so the transaction is rolled back
    // here instead.
    if (!done && FIBReportQuery->transaction().isActive())
        FIBReportQuery->transaction().rollback();
    if (saved) {
        RefreshReportList();
        LocateReport(id.toInt());
    }
}

void TEditReportsForm::EditClick()
{
    const int id = CurrentReportID();
    if (id == 0)
        return;
    if (!AllowedWrite(NoArea, wkEdit))
        return;
    const TReportCentreRow row = CatalogueReportRow(*FIBReportDisplayQuery);
    const QString folder = ReportFolder(row.IsCustom, QStringLiteral("EN"));
    // An empty name is caught first, since the path would then be just the folder. Folder and name
    // are joined as they stand, so the folder has to end in a separator. The "EN" folder is
    // checked whatever the interface language.
    if (row.FileName.isEmpty() || !QFileInfo(folder + row.FileName).isFile()) {
        ui::dialogs().message(ReportMissingText(folder), ui::Icon::Error);
        return;
    }
    bool saved = false;
    const bool done = RunCommand(EditFailures(QStringLiteral("updating report information")), [&] {
        openEditable(id);
        // The report may have been deleted since the list was read. The return leaves just the
        // lambda; saved stays false and nothing is reloaded.
        if (FIBReportQuery->recordCount() == 0)
            return;
        FIBReportQuery->edit();
        TAddReportForm form(conn_, this);
        form.SetReportDataSet(*FIBReportQuery);
        saved = form.exec() == QDialog::Accepted;
    });
    if (!done && FIBReportQuery->transaction().isActive())
        FIBReportQuery->transaction().rollback();
    if (saved) {
        RefreshReportList();
        LocateReport(id);
    }
}

// Anything but Yes leaves the report alone. Help shows the topic and also ends the command, so the
// user has to press Delete again.
void TEditReportsForm::DeleteClick()
{
    const int id = CurrentReportID();
    if (id == 0)
        return;
    if (!AllowedWrite(NoArea, wkDelete))
        return;
    const ui::Button answer =
        ui::dialogs().ask(QStringLiteral("Are you sure you want to delete this report and all its associated data?"),
                          ui::Button::Yes | ui::Button::No | ui::Button::Help, ui::Icon::Warning);
    if (answer == ui::Button::Help)
        ShowHelpTopic(this, 0, QStringLiteral("Reports"));
    if (answer != ui::Button::Yes)
        return;
    if (RunAction(EditFailures(QStringLiteral("deleting report")), conn_,
                  [&](db::Transaction &tr) { DeleteCatalogueReport(tr, id); }))
        ui::dialogs().message(QStringLiteral("Report deleted"));
    RefreshReportList();
}

void TEditReportsForm::ExportReportDefinitionFileClick()
{
    const int id = CurrentReportID();
    if (id == 0)
        return;
    if (!AllowedWrite(raExport, wkNone))
        return;
    const QString fileName = FIBReportDisplayQuery->value(QStringLiteral("REPORTFILENAME")).toString().trimmed();
    // Replaces the last extension of the template's name: "Ledger.v2.rpt" is proposed as
    // "Ledger.v2.cfg" in the report folder.
    const QString proposed = QDir(Globals().ReportDir).filePath(QFileInfo(fileName).completeBaseName() + QStringLiteral(".cfg"));
    QString file = ui::dialogs().saveFileName(QStringLiteral("Export Report Definition File"), proposed,
                                              QStringLiteral("Report Configuration files|*.cfg"));
    if (file.isEmpty())
        return;
    // Forces the cfg ending: "D:/out/list.txt" becomes "D:/out/list.cfg" and a bare "list" gets
    // the ending added, while "LIST.CFG" is kept as typed.
    if (QFileInfo(file).suffix().compare(QLatin1String("cfg"), Qt::CaseInsensitive) != 0)
        file = QFileInfo(file).path() + u'/' + QFileInfo(file).completeBaseName() + QStringLiteral(".cfg");
    RunCommand(EditFailures(QStringLiteral("exporting the report definition")), [&] {
        if (reports::ExportReportDefinition(conn_, id, file, true))
            ui::dialogs().message(QStringLiteral("Report definition has been exported to the file %1").arg(file));
    });
}

void TEditReportsForm::ZipAndEmailClick()
{
    if (CurrentReportID() == 0)
        return;
    ZipAndEmailReport(this, CatalogueReportRow(*FIBReportDisplayQuery));
}

void TEditReportsForm::ExportTextClick()
{
    if (CurrentReportID() == 0)
        return;
    const TReportCentreRow row = CatalogueReportRow(*FIBReportDisplayQuery);
    // TranslationAvailable is a hook that may be unset, so it is tested before it is called; unset
    // counts as not available. Throwing inside the command lets RunCommand show the text to the
    // user.
    RunCommand(EditFailures(), [&] {
        if (!ReportPreparationValues().TranslationAvailable || !ReportPreparationValues().TranslationAvailable())
            throw EPYCException(QStringLiteral("Unable to connect to language database"));
        CollectReportWords(ReportEngine(), ReportFolder(row.IsCustom, QStringLiteral("EN")) + row.FileName, QString());
    });
}

// Filters the rows already loaded without running the query again. Qt flips a checkable action
// before it sends triggered, so isChecked gives the new state.
void TEditReportsForm::HideMissingReportsClick()
{
    auto *rows = static_cast<PresentRows *>(proxy_);
    rows->hideMissing = HideMissingReports1->isChecked();
    rows->refilter();
    lblReportNo->setText(QStringLiteral("%1 reports").arg(proxy_->rowCount()));
    if (proxy_->rowCount() > 0)
        SelectShownRow(0);
    updateButtons();
}

// listAll_ has to be set before the refresh, which builds its SQL from it.
void TEditReportsForm::ListAllClick(bool checked)
{
    listAll_ = checked;
    setWindowTitle(checked ? QStringLiteral("All Reports") : QStringLiteral("Report Maintenance"));
    RefreshReportList();
}

} // namespace pennant
