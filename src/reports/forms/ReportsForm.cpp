/*
 * Shows the report catalogue in a grid and runs commands on its current row. A tab change or the
 * first show calls LoadReports, which reads the dataset; the rows then pass through a model and a
 * filtering, sorting proxy to the grid. The grid's current row and the dataset's current record
 * are separate, so syncCurrent has to copy the first to the second before a command reads field
 * values. Runs go through RunReport, which reloads the list when the run was counted and returns
 * to the same row.
 */
#include "reports/forms/ReportsForm.h"
#include "reports/forms/ReportRoutines.h"

#include "core/EPYCException.h"
#include "core/ErrorBox.h"
#include "core/FailureShownAs.h"
#include "core/GlobalState.h"
#include "core/KeyAllocation.h"
#include "core/MaindataModule.h"
#include "core/ShellHelpers.h"
#include "core/SqlHelpers.h"
#include "core/Rights.h"
#include "core/WorkstationSettings.h"
#include "platform/db/DbError.h"
#include "platform/dialogs/Dialogs.h"
#include "platform/report/Report.h"
#include "platform/ui/DataSetModel.h"
#include "platform/ui/GridLayout.h"
#include "reports/ReportSupport.h"
#include "reports/forms/ReportParametersForm.h"
#include "reports/forms/ShowInfo.h"
#include "shell/forms/WaitForm.h"

#include <QAction>
#include <QApplication>
#include <QFileInfo>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QDateTime>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSortFilterProxyModel>
#include <QTabBar>
#include <QTableView>
#include <QVBoxLayout>

namespace pennant {

namespace {

const QString GridKey = QStringLiteral("Software\\Kestrelby\\Pennantry\\v7\\ReportCentreFormGrid");
const QString GridLayoutName = QStringLiteral("Report Centre Grid Layout");
// The support site's help contents page ("Contact us").
const QString SupportPage = QStringLiteral("https://www.pennantry.net/help/contents.htm");

// The rows shown: all, or with "Hide Missing Reports" only those whose file
// is present; sorted by report number (views stay after their report). The
// last run shows its time with AM or PM ("dd/mm/yyyy hh:mm AM").
class ReportRows : public QSortFilterProxyModel {
public:
    using QSortFilterProxyModel::QSortFilterProxyModel;
    // Source columns, set by the form once the model exists. While presentColumn is -1 the filter
    // accepts every row, and while lastRunColumn is -1 no column gets the date format.
    int presentColumn = -1, lastRunColumn = -1;
    bool hideMissing = true;
    // invalidateFilter is protected in Qt, so this opens it to the form. Changing hideMissing
    // alone does not filter the rows again; this call has to follow it.
    void refilter() { invalidateFilter(); }

    QVariant data(const QModelIndex &index, int role) const override
    {
        // Only the display text is replaced. Sorting reads the edit role and so still compares
        // real values. A run at 15:05 on 3 April 2024 shows as "03/04/2024 03:05 PM", and a report
        // without a valid last run shows an empty cell.
        if (role == Qt::DisplayRole && index.column() == lastRunColumn) {
            const QDateTime run = QSortFilterProxyModel::data(index, Qt::EditRole).toDateTime();
            return run.isValid() ? run.toString(QStringLiteral("dd/MM/yyyy hh:mm AP")) : QString();
        }
        return QSortFilterProxyModel::data(index, role);
    }

protected:
    bool filterAcceptsRow(int row, const QModelIndex &parent) const override
    {
        if (!hideMissing || presentColumn < 0)
            return true;
        // The edit role gives the stored "T" or "F"; the display role would give the lookup's
        // "Yes" or "No" and the comparison would never match.
        return sourceModel()->index(row, presentColumn, parent).data(Qt::EditRole).toString() == QStringLiteral("T");
    }
};

// Marks the report as one of My Reports (On) or not; a failure is shown in
// the words of a failed script statement. False when it failed.
bool setMyReport(bool on, int reportId)
{
    // Kept in a variable because the same statement is executed and also quoted in the error text.
    const QString sql = MyReportUpdateSql(on);
    return RunCommand(CommandFailures{.refusalIcon = ui::Icon::None}, [&] {
        // This wrapper sits inside RunCommand so that the message is already reworded with the
        // statement when RunCommand reports the failure.
        FailureShownAs([&](const QString &message) { return ScriptErrorText(sql, message); }, [&] {
            db::inAction(MaindataModule().MainFIBDatabase,
                         [&](db::Transaction &tr) { db::exec(tr, sql, {reportId}); });
        });
    });
}

// The window's commands show a database failure "in the Report Centre", any other failure in its own words.
const CommandFailures CentreFailures{.where = QStringLiteral("the Report Centre"), .shows = CommandShows::Everything};

} // namespace

TReportsForm::TReportsForm(QWidget *parent)
    : ui::Form(parent), FIBReportQuery(std::make_unique<db::DataSet>(MaindataModule().MainFIBDatabase))
{
    setObjectName(QStringLiteral("ReportsForm"));
    setWindowTitle(QStringLiteral("Report Centre"));
    FIBReportQuery->setName(QStringLiteral("FIBReportQuery"));
    FIBReportQuery->setUpdateMode(db::UpdateMode::Edit);
    // PRESENT does not come from the catalogue query: it is worked out per record by looking for
    // the template. Its "T" and "F" are what the proxy's filter and the Yes/No lookup below
    // expect, so the three have to change together.
    FIBReportQuery->setCalculatedFields(
        {QStringLiteral("PRESENT")},
        [](db::CalcRow &r) {
            // A report that runs in English where no translation is present
            // counts as present ("Hide Missing Reports" keeps it).
            const bool custom = r.value(QStringLiteral("ISCUSTOM")).toString().trimmed() == u'T';
            const QString file = r.value(QStringLiteral("FILENAME")).toString();
            // The interface language is tried first, then English. A report with only an English
            // template therefore gives "T" in any interface language; "F" means that neither was
            // found.
            const bool present = ReportPresent(custom, file, Globals().InterfaceLanguage) ||
                                 ReportPresent(custom, file, QStringLiteral("EN"));
            r.setValue(QStringLiteral("PRESENT"), present ? QStringLiteral("T") : QStringLiteral("F"));
        },
        db::FieldType::VarChar, 1);
    registerDataSet(QStringLiteral("FIBReportQuery"), *FIBReportQuery);

    auto *layout = new QVBoxLayout(this);
    PageControl = new QTabBar(this);
    PageControl->setObjectName(QStringLiteral("PageControl"));
    for (const auto &tab : ReportCentreTabs())
        PageControl->addTab(tab.first);
    layout->addWidget(PageControl);

    const ui::Lookup yesNo = ui::Lookup::fromPairs({{QStringLiteral("T"), QStringLiteral("Yes")},
                                                    {QStringLiteral("F"), QStringLiteral("No")}});
    // The form finds columns by field name through columnOf, so their order here can change
    // freely. REPORT_ID and VIEWNO are hidden in the grid but must stay in the model, as sorting
    // and finding a row again after a run depend on them.
    model_ = new ui::DataSetModel(*FIBReportQuery,
                                  {
                                      {"DISPLAYNAME", "Report Name"},
                                      {"LAST_ACCESSED", "Last Run Date"},
                                      {"TIMES_ACCESSED", "Times Run"},
                                      {"FILENAME", "File Name"},
                                      {"ISCUSTOM", "Custom", ui::FieldKind::Check},
                                      {"PRESENT", "Present", ui::FieldKind::Lookup, yesNo},
                                      {"REPORTNOTES", "Notes"},
                                      {"REPORT_ID", "Report ID"},
                                      {"VIEWNO", "View No"},
                                  },
                                  this);
    auto *rows = new ReportRows(this);
    rows->setSourceModel(model_);
    rows->presentColumn = model_->columnOf(QStringLiteral("PRESENT"));
    rows->lastRunColumn = model_->columnOf(QStringLiteral("LAST_ACCESSED"));
    // Sorts by the underlying value instead of the displayed text, which for the last run date
    // would order by day of the month first.
    rows->setSortRole(Qt::EditRole);
    proxy_ = rows;

    cxReportGridView = new QTableView(this);
    cxReportGridView->setObjectName(QStringLiteral("cxReportGridView"));
    cxReportGridView->setModel(proxy_);
    cxReportGridView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    cxReportGridView->setSelectionBehavior(QAbstractItemView::SelectRows);
    cxReportGridView->setSelectionMode(QAbstractItemView::SingleSelection);
    cxReportGridView->verticalHeader()->setVisible(false);
    cxReportGridView->setContextMenuPolicy(Qt::CustomContextMenu);
    layout->addWidget(cxReportGridView, 1);

    FooterLabel = new QLabel(QStringLiteral("0 reports"), this);
    FooterLabel->setObjectName(QStringLiteral("FooterLabel"));
    layout->addWidget(FooterLabel);

    AdPanel = new QFrame(this);
    AdPanel->setObjectName(QStringLiteral("AdPanel"));
    auto *ad = new QHBoxLayout(AdPanel);
    ad->addWidget(new QLabel(
        QStringLiteral("Can't find the report you're after? We can build you a custom report. "), AdPanel));
    ContactUsButton = new QPushButton(QStringLiteral("Contact us"), AdPanel);
    ContactUsButton->setObjectName(QStringLiteral("ContactUsButton"));
    HideAdsButton = new QPushButton(QStringLiteral("(Hide this)"), AdPanel);
    HideAdsButton->setObjectName(QStringLiteral("HideAdsButton"));
    CloseAdsButton = new QPushButton(QStringLiteral("X"), AdPanel);
    CloseAdsButton->setObjectName(QStringLiteral("CloseAdsButton"));
    ad->addWidget(ContactUsButton);
    ad->addStretch(1);
    ad->addWidget(HideAdsButton);
    ad->addWidget(CloseAdsButton);
    layout->addWidget(AdPanel);

    auto *buttons = new QHBoxLayout;
    // Creates a button, stores it in the given member and adds it to the row, so the order of the
    // calls below is the order on screen from left to right.
    const auto button = [&](QPushButton *&b, const char *name, const QString &caption) {
        b = new QPushButton(caption, this);
        b->setObjectName(QString::fromLatin1(name));
        buttons->addWidget(b);
    };
    button(btnPreview, "btnPreview", QStringLiteral("Preview"));
    button(btnPrint, "btnPrint", QStringLiteral("Print"));
    button(btnExport, "btnExport", QStringLiteral("Export"));
    button(btnAddtoMyReports, "btnAddtoMyReports", QStringLiteral("Add to My Reports"));
    btnAddtoMyReports->setToolTip(QStringLiteral("Add to My Reports"));
    button(btnRemovefromMyReports, "btnRemovefromMyReports", QStringLiteral("Remove from My Reports"));
    btnRemovefromMyReports->setToolTip(QStringLiteral("Remove from My Reports"));
    buttons->addStretch(1);
    button(btnHelp, "btnHelp", QStringLiteral("Help"));
    button(btnClose, "btnClose", QStringLiteral("Close"));
    layout->addLayout(buttons);

    RowMenu = new QMenu(this);
    ViewDescription = RowMenu->addAction(QStringLiteral("View Report Description"));
    ExtraInformation = RowMenu->addAction(QStringLiteral("Extra Report Information"));
    ZipAndEmail = RowMenu->addAction(QStringLiteral("Zip and Email this report"));

    // Connected after the tabs are added, because QTabBar makes the first added tab current and
    // signals it, which would load a list while the form is still being built. The index is -1
    // when no tab is current, hence the range check.
    connect(PageControl, &QTabBar::currentChanged, this, [this](int index) {
        if (index >= 0 && index < ReportCentreTabs().size())
            LoadReports(ReportCentreTabs().at(index).second);
    });
    connect(btnPreview, &QPushButton::clicked, this, &TReportsForm::btnPreviewClick);
    connect(cxReportGridView, &QTableView::doubleClicked, this, &TReportsForm::btnPreviewClick);
    connect(btnPrint, &QPushButton::clicked, this, &TReportsForm::btnPrintClick);
    connect(btnExport, &QPushButton::clicked, this, &TReportsForm::btnExportClick);
    connect(btnAddtoMyReports, &QPushButton::clicked, this, &TReportsForm::btnAddtoMyReportsClick);
    connect(btnRemovefromMyReports, &QPushButton::clicked, this, &TReportsForm::btnRemovefromMyReportsClick);
    connect(btnHelp, &QPushButton::clicked, this, [this] { ShowHelpTopic(this, 0, QStringLiteral("Reports")); });
    connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);
    // The X of the advert panel closes the whole window, like Close; only "(Hide this)" removes
    // the panel and leaves the window open.
    connect(CloseAdsButton, &QPushButton::clicked, this, &QDialog::reject);
    connect(HideAdsButton, &QPushButton::clicked, this, &TReportsForm::HideAdsClick);
    connect(ContactUsButton, &QPushButton::clicked, this, &TReportsForm::ContactUsClick);
    connect(ViewDescription, &QAction::triggered, this, &TReportsForm::ViewDescriptionClick);
    connect(ExtraInformation, &QAction::triggered, this, &TReportsForm::ExtraInformationClick);
    connect(ZipAndEmail, &QAction::triggered, this, &TReportsForm::ZipAndEmailClick);
    // The position arrives in the coordinates of the grid's viewport, so it is mapped from there
    // and not from the view, whose headers would shift the menu. The mail action is not disabled
    // here; its handler does nothing without a current row.
    connect(cxReportGridView, &QWidget::customContextMenuRequested, this, [this](const QPoint &p) {
        ViewDescription->setEnabled(hasRows());
        ExtraInformation->setEnabled(hasRows());
        RowMenu->popup(cxReportGridView->viewport()->mapToGlobal(p));
    });
    // setModel creates the selection model, so this connection has to come after it, and giving
    // the grid another model later would lose it. The dataset is moved first because updateButtons
    // reads the current record.
    connect(cxReportGridView->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this] {
        syncCurrent();
        updateButtons();
    });
    resize(900, 560);
}

TReportsForm::~TReportsForm()
{
    // The dataset is a member and is destroyed before the child widgets, which go in QObject's
    // destructor. Detaching the model here keeps the grid from reaching rows whose dataset no
    // longer exists.
    cxReportGridView->setModel(nullptr);
}

void TReportsForm::SetStartCategory(int category)
{
    category_ = category == 0 ? 1 : category;
    // The tab changes without its signal, so nothing is loaded yet. The category stored above is
    // the one showEvent loads, even where it differs from that of the first tab.
    const QSignalBlocker block(PageControl);
    PageControl->setCurrentIndex(0);
}

void TReportsForm::showEvent(QShowEvent *event)
{
    ui::Form::showEvent(event);
    // Show events can come more than once in a window's life. The list and the saved layout are
    // loaded for the first one only, so later ones keep the user's row and columns.
    if (shownOnce_)
        return;
    shownOnce_ = true;
    AdPanel->setVisible(
        ReadSetting(QStringLiteral("Show Report Ads"), true, QStringLiteral("B"), true, LauncherKey).toBool());
    LoadReports(category_);
    RestoreGridLayout(cxReportGridView, GridKey, GridLayoutName);
    // Hidden again after the restore, since a stored layout can carry its own column visibility.
    cxReportGridView->setColumnHidden(model_->columnOf(QStringLiteral("REPORT_ID")), true);
    cxReportGridView->setColumnHidden(model_->columnOf(QStringLiteral("VIEWNO")), true);
}

void TReportsForm::done(int result)
{
    // QDialog sends accept, reject and the window's close button through done, so the layout is
    // saved here for each of these ways out. The key and name have to match those in showEvent.
    SaveGridLayout(cxReportGridView, GridKey, GridLayoutName);
    ui::Form::done(result);
}

void TReportsForm::LoadReports(int category)
{
    // Remembered so that RunReport and the removal from My Reports can read the same list again.
    category_ = category;
    RunCommand(CentreFailures, [&] {
        FIBReportQuery->setSelectSql(ReportCentreSql(category, Globals().InterfaceLanguage));
        FIBReportQuery->clearParams();
        FIBReportQuery->setParam(QStringLiteral("DefSport"), Globals().DefaultSport);
        // These three negative categories, among them -3 for My Reports, are lists of their own
        // and get no Category parameter; an ordinary tab such as 1 does.
        if (category != -1 && category != -2 && category != -3)
            FIBReportQuery->setParam(QStringLiteral("Category"), category);
        RefreshDataSet(*FIBReportQuery, {RefreshTransaction::Commit});
    });
    // The cast holds because the constructor sets proxy_ to a ReportRows. The header knows only
    // the base class, as ReportRows is local to this source file.
    auto *rows = static_cast<ReportRows *>(proxy_);
    rows->hideMissing = Globals().HideMissingReports;
    rows->refilter();
    proxy_->sort(model_->columnOf(QStringLiteral("REPORT_ID")), Qt::AscendingOrder);
    cxReportGridView->setColumnHidden(model_->columnOf(QStringLiteral("REPORT_ID")), true);
    cxReportGridView->setColumnHidden(model_->columnOf(QStringLiteral("VIEWNO")), true);
    // Counts the rows left after filtering: with 40 reports read and 3 missing ones hidden, the
    // footer says "37 reports".
    FooterLabel->setText(QStringLiteral("%1 reports").arg(proxy_->rowCount()));
    if (proxy_->rowCount() > 0)
        SelectShownRow(0);
    syncCurrent();
    updateButtons();
    // Removal is offered only on the My Reports list. updateButtons leaves this button alone, so
    // it has to be set on each load.
    btnRemovefromMyReports->setEnabled(category_ == -3 && hasRows());
}

int TReportsForm::ShownRowCount() const
{
    return proxy_->rowCount();
}

int TReportsForm::CurrentShownRow() const
{
    return cxReportGridView->currentIndex().row();
}

// A row outside the shown range leaves the selection as it was. The sync at the end is needed even
// so: currentRowChanged is not sent when the row is already current, while the dataset may stand
// on another record after a reload.
void TReportsForm::SelectShownRow(int row)
{
    const QModelIndex index = proxy_->index(row, 0);
    if (index.isValid())
        cxReportGridView->selectionModel()->setCurrentIndex(
            index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    syncCurrent();
}

QString TReportsForm::ShownText(int row, const QString &field) const
{
    // The model's column number is valid in the proxy because the proxy filters and sorts rows but
    // leaves columns in place.
    return proxy_->index(row, model_->columnOf(field)).data(Qt::DisplayRole).toString();
}

void TReportsForm::syncCurrent()
{
    const QModelIndex current = cxReportGridView->currentIndex();
    if (!current.isValid() || !FIBReportQuery->isOpen())
        return;
    // The proxy's rows are filtered and sorted, so the row is mapped back to the source first.
    // Records count from 1 and model rows from 0: source row 4 is record 5. The dataset is moved
    // only when it stands elsewhere.
    const int row = proxy_->mapToSource(current).row();
    if (row >= 0 && row + 1 != FIBReportQuery->recNo())
        FIBReportQuery->setRecNo(row + 1);
}

bool TReportsForm::hasRows() const
{
    // Rows alone are not enough: the commands work on the current row, and a grid can have rows
    // without one.
    return proxy_->rowCount() > 0 && cxReportGridView->currentIndex().isValid();
}

void TReportsForm::updateButtons()
{
    // Reads the dataset's current record and not the grid, so syncCurrent has to run first. With
    // no current row the field is not read and the Add button stays enabled.
    const bool mine = hasRows() && FIBReportQuery->value(QStringLiteral("MYREPORT")).toString().trimmed() == u'T';
    btnAddtoMyReports->setEnabled(!mine);
}

void TReportsForm::RunReport(int mode, int viewNo)
{
    (void)viewNo; // the current row is the view's row
    syncCurrent();
    if (!hasRows())
        return;
    // Taken as a value before the run, because the reload below moves the dataset and the report's
    // id is still needed to find the row again.
    const TReportCentreRow row = ReportCentreRow(*FIBReportQuery);
    TReportRunContext context = ReportRunContextOfProgram();
    // Called back during the run to ask for the parameters and fill in the selection; false means
    // that the user cancelled the window.
    context.AskParameters = [](const TReportCentreRow &r, QString &selection) {
        return AskReportParameters(selection, r.paramRow());
    };
    // Over this window, so that a mail merge's Cancel can be clicked.
    context.WaitWindow = WaitWindowOver(this);
    // Set by the usage callback, so a run that never reaches it, such as one that fails earlier,
    // leaves the list and the current row untouched.
    bool counted = false;
    context.RecordUsage = [this, &counted] {
        RecordReportUsage(*FIBReportQuery);
        counted = true;
    };
    RunCommand(CentreFailures, [&] { RunCatalogueReport(ReportEngine(), row, mode, context); });
    // The report's views (and the report beside its views) share its count
    // and last run: the list is read again, on the row that ran.
    if (counted) {
        // Read before LoadReports, which selects the first row. The id alone would not do: when
        // report 12 has views 1 and 2, both rows carry id 12 and only the view number tells them
        // apart. If no row matches, the first row stays selected.
        const int view = FIBReportQuery->value(QStringLiteral("VIEWNO")).toInt();
        LoadReports(category_);
        for (int r = 0; r < proxy_->rowCount(); ++r)
            if (proxy_->index(r, model_->columnOf(QStringLiteral("REPORT_ID"))).data(Qt::EditRole).toInt() == row.ReportID
                && proxy_->index(r, model_->columnOf(QStringLiteral("VIEWNO"))).data(Qt::EditRole).toInt() == view) {
                SelectShownRow(r);
                break;
            }
    }
}

void TReportsForm::btnPreviewClick()
{
    syncCurrent();
    // Also reached by a double click in the grid. A record without a report id is ignored.
    if (hasRows() && !FIBReportQuery->value(QStringLiteral("REPORT_ID")).isNull())
        RunReport(toWindow, FIBReportQuery->value(QStringLiteral("VIEWNO")).toInt());
}

void TReportsForm::btnPrintClick()
{
    syncCurrent();
    if (hasRows())
        RunReport(toPrinter, FIBReportQuery->value(QStringLiteral("VIEWNO")).toInt());
}

void TReportsForm::btnExportClick()
{
    // The right to export is checked before anything else, so a refused user starts no run.
    if (!AllowedWrite(raExport, wkNone))
        return;
    syncCurrent();
    if (hasRows())
        RunReport(toExport, FIBReportQuery->value(QStringLiteral("VIEWNO")).toInt());
}

void TReportsForm::btnAddtoMyReportsClick()
{
    if (!AllowedWrite(NoArea, wkAdd))
        return;
    syncCurrent();
    if (!hasRows())
        return;
    const TReportCentreRow row = ReportCentreRow(*FIBReportQuery);
    // The failure has been shown by setMyReport, so the method just stops; the confirmation below
    // appears only after the update succeeded.
    if (!setMyReport(true, row.ReportID))
        return;
    ui::dialogs().message(QStringLiteral("%1 has been added to My Reports").arg(row.DisplayName),
                          ui::Icon::Information);
}

void TReportsForm::btnRemovefromMyReportsClick()
{
    if (!AllowedWrite(NoArea, wkDelete))
        return;
    syncCurrent();
    const TReportCentreRow row = ReportCentreRow(*FIBReportQuery);
    if (!ui::dialogs().confirm(
            QStringLiteral("Are you sure that you wish to remove %1 from My Reports?").arg(row.DisplayName),
            ui::Icon::Warning))
        return;
    if (!hasRows())
        return;
    if (!setMyReport(false, row.ReportID))
        return;
    // Read again because the row no longer belongs to the list. The reload also selects the first
    // remaining row and sets both My Reports buttons.
    LoadReports(category_);
    ui::dialogs().message(QStringLiteral("The report has been removed from My Reports"), ui::Icon::Information);
}

void TReportsForm::ViewDescriptionClick()
{
    syncCurrent();
    if (!hasRows())
        return;
    const TReportCentreRow row = ReportCentreRow(*FIBReportQuery);
    const QString caption = QStringLiteral("Report description for %1").arg(row.DisplayName);
    // The notes are passed line by line, since the viewer applies the terminology to each line and
    // joins them again. Entity id 0 keeps the viewer's E-mail button hidden.
    ShowInfoWindow(caption, row.ReportNotes.split(u'\n'), 0, caption, 0);
}

void TReportsForm::ExtraInformationClick()
{
    syncCurrent();
    if (!hasRows())
        return;
    const TReportCentreRow row = ReportCentreRow(*FIBReportQuery);
    const QString caption = QStringLiteral("Extra Report information for %1").arg(row.ReportName);
    ShowInfoWindow(caption, ExtraReportInformation(row), 0, caption, 0);
}

void TReportsForm::ZipAndEmailClick()
{
    syncCurrent();
    if (!hasRows())
        return;
    ZipAndEmailReport(this, ReportCentreRow(*FIBReportQuery));
}

void TReportsForm::HideAdsClick()
{
    // The name, type and scope arguments have to equal those showEvent reads with, or the panel
    // would come back the next time the window is opened.
    WriteSetting(QStringLiteral("Show Report Ads"), false, QStringLiteral("B"), true, LauncherKey);
    AdPanel->setVisible(false);
}

void TReportsForm::ContactUsClick()
{
    (void)RunCommand([] { ShellOpenFile(SupportPage); });
}

} // namespace pennant
