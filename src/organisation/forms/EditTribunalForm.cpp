/*
 * Runs a window that lists tribunal cases in a grid and lets the user add, edit, delete, archive,
 * print and export them. A ListEditor works on the current cases and calls back into the window
 * through hooks set in the constructor, which open a case form, confirm and carry out a deletion
 * and update the buttons. The filter box and the reverse box rebuild the select statement and its
 * parameters, and Refresh then reloads the list on a chosen key. Archived cases sit in a second
 * data set and grid, first read when Show Archive is ticked; archiving and unarchiving move a case
 * between the two lists.
 */
#include "organisation/forms/EditTribunalForm.h"

#include "core/CommandWindowRights.h"

#include "organisation/Tribunal.h"

#include "core/ErrorBox.h"
#include "core/KeyAllocation.h"
#include "core/Terminology.h"
#include "core/Rights.h"
#include "shell/forms/FormCommon.h"
#include "members/Archiving.h"
#include "reports/ReportSupport.h"
#include "shell/forms/ExportGrid.h"

#include <platform/db/Refresh.h>
#include <platform/db/Statements.h>
#include <platform/db/Transaction.h>
#include <platform/dialogs/Dialogs.h>
#include <platform/ui/GridPageDesignDialog.h>

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPrinter>
#include <QPushButton>
#include <QSplitter>
#include <QVBoxLayout>

namespace pennant::organisation {

namespace {

// The coded values of both lists in the customer's words.
void showCodedValues(db::DataSet &ds)
{
    // Both data sets get the same two calculated fields, and the grids show these instead of
    // RESULT and PENALTY_TYPE, so a renamed field must be renamed in the column lists too. An
    // empty RESULT stays blank and is not sent through the terminology. The constructor calls this
    // before either data set is opened.
    ds.setCalculatedFields({QStringLiteral("RESULTSHOWN"), QStringLiteral("PENALTYTYPESHOWN")}, [](db::CalcRow &r) {
        const QString result = r.value(QStringLiteral("RESULT")).toString();
        r.setValue(QStringLiteral("RESULTSHOWN"), result.isEmpty() ? QString() : ApplyTerminology(result));
        r.setValue(QStringLiteral("PENALTYTYPESHOWN"),
                   ApplyTerminology(TribunalPenaltyTypeText(r.value(QStringLiteral("PENALTY_TYPE")).toString())));
    }, db::FieldType::VarChar, 60);
}

const char *const GridTitle = "Tribunal";

} // namespace

// The list editor takes a reference to cases_, so cases_ has to stay declared before list_ in the
// class; members are initialised in the order of their declaration, not in the order written here.
// The archived cases get a read-only transaction of their own kind, because this window changes
// them through functions that take the connection, not through the data set.
TEditTribunalForm::TEditTribunalForm(db::Connection &connection, QWidget *parent)
    : FormWidget(parent), connection_(connection), cases_(connection), archived_(connection, db::TransactionOptions::readOnlyCommitted()),
      list_(cases_, this)
{
    setObjectName(QStringLiteral("EditTribunalForm"));
    ui::declareCommand(this, CommandWindowRights(MainCommand::PlayerTribunalAdministration1Click));
    setWindowTitle(QStringLiteral("Tribunal Appearance Administration"));
    cases_.setUpdateMode(db::UpdateMode::ReadOnly);
    showCodedValues(cases_);
    // The empty clause matches the initial value of filterClause_, so the list starts without a
    // preset filter clause.
    cases_.setSelectSql(TribunalListSql({}));
    cases_.open();
    // The archived list is only prepared here, not opened. Its first read waits for loadArchive,
    // so opening the window does not pay for records the user may never ask to see.
    archived_.setUpdateMode(db::UpdateMode::ReadOnly);
    showCodedValues(archived_);
    archived_.setSelectSql(ArchivedTribunalSql());

    ui::ListEditDef def;
    def.grid = {{"FULLNAME", "Player Name", ui::FieldKind::Text},
                {"OFFENCE", "Offence", ui::FieldKind::Text},
                {"HEARING_DATE", "Hearing Date", ui::FieldKind::Date},
                {"CHARGE_DATE", "Charge Date", ui::FieldKind::Date},
                {"RESULTSHOWN", "Outcome", ui::FieldKind::Text},
                {"PENALTY_MATCHES", "Penalty", ui::FieldKind::Number},
                {"PENALTYTYPESHOWN", "Penalty Type", ui::FieldKind::Text},
                {"EXPIRY_DATE", "Penalty Expiry Date", ui::FieldKind::Date},
                {"COMPNAME", "Competition", ui::FieldKind::Text},
                {"TEAMNAME", "Team", ui::FieldKind::Text},
                {"TRIBVENUE", "Hearing Venue", ui::FieldKind::Text},
                {"WITNESSNAME", "Witness", ui::FieldKind::Text},
                {"REPORTER", "Reporter", ui::FieldKind::Text},
                {"HEARINGTIME", "Hearing Time", ui::FieldKind::Time}};
    def.gridName = QStringLiteral("grdTribunal");
    def.dataSetName = QStringLiteral("FIBTribunalQuery");
    // Refresh and openCase hand the list editor values of this same field, so the key named here
    // and the field read there must stay the same.
    def.keyField = QStringLiteral("TRIBUNAL_ID");
    def.countNoun = QStringLiteral("offences");
    def.searchFields = {QStringLiteral("FULLNAME")};
    def.gridKey = QStringLiteral("Software\\Kestrelby\\Pennantry\\v7\\EditTribunalFormGrid");
    def.gridLayoutName = QStringLiteral("Edit Tribunal Grid Layout");
    def.readPhrase = QStringLiteral("reading tribunal data");
    def.deletePhrase = QStringLiteral("deleting tribunal data");
    def.postPhrase = QStringLiteral("updating Tribunal data");
    def.closeText = QStringLiteral("&Close");
    def.rights = ListWriteRights();
    // The editor asks for a record to be added or edited through this hook, and openCase answers
    // with the key of the case, or an invalid value when there is none.
    list_.openRecord = [this](bool adding) { return openCase(adding); };
    // Only Yes lets the deletion go on. Help requests the help and then returns false just as No
    // does, so the user has to start the deletion again after reading it.
    list_.beforeDelete = [this] {
        const ui::Button b = ui::dialogs().ask(QStringLiteral("Are you sure you want to delete this record?"),
                                               ui::Button::Yes | ui::Button::No | ui::Button::Help, ui::Icon::Warning);
        if (b == ui::Button::Help)
            helpRequested();
        return b == ui::Button::Yes;
    };
    // cases_ is read-only, so the record is deleted by a separate function inside a transaction on
    // the connection, with the key taken from the row the list stands on.
    list_.removeCurrent = [this] {
        db::inAction(connection_, [&](db::Transaction &tr) {
            DeleteTribunalCase(tr, cases_.value(QStringLiteral("TRIBUNAL_ID")).toInt());
        });
    };
    list_.rowChanged = [this] { updateCommands(); };
    list_.build(def);
    // The editor's widgets are available once build has run, so these pointers are copied after
    // it. They are null before that, which updateCommands allows for.
    btnAdd = list_.btnAdd;
    btnEdit = list_.btnEdit;
    btnDelete = list_.btnDelete;
    lblCount = list_.lblCount;
    btnClose = list_.btnClose;
    // Columns are counted from 0, so 8 is Competition: the first eight, Player Name to Penalty
    // Expiry Date, stay visible and the six from Competition to Hearing Time start hidden. A
    // column inserted further up shifts this boundary.
    for (int c = 8; c < def.grid.size(); ++c)
        grid()->setColumnHidden(c, true);
    // Lets eventFilter see the keys typed in the search box before the box itself handles them.
    list_.edtSearch->installEventFilter(this);

    // The preset filters under the search box.
    auto *filterRow = new QHBoxLayout;
    filterRow->addWidget(new QLabel(QStringLiteral("Filter by:"), this));
    cmbFilter = new QComboBox(this);
    cmbFilter->setObjectName(QStringLiteral("cmbFilter"));
    for (const QString &caption : TribunalFilterCaptions())
        cmbFilter->addItem(caption);
    filterRow->addWidget(cmbFilter, 1);
    chkReverse = new QCheckBox(QStringLiteral("Reverse Filter"), this);
    chkReverse->setObjectName(QStringLiteral("chkReverse"));
    filterRow->addWidget(chkReverse);
    chkShowArchive = new QCheckBox(QStringLiteral("Sho&w Archive"), this);
    chkShowArchive->setObjectName(QStringLiteral("chkShowArchive"));
    filterRow->addWidget(chkShowArchive);
    // The cast is unchecked and relies on build having given the window a vertical box layout.
    // Index 1 puts the row straight after the layout's first item.
    static_cast<QVBoxLayout *>(layout())->insertLayout(1, filterRow);

    // The archived cases under the current ones.
    archivePanel_ = new QWidget(this);
    auto *archive = new QVBoxLayout(archivePanel_);
    archive->setContentsMargins(0, 0, 0, 0);
    archiveGrid_ = new ui::DataGrid(archived_,
                                    {{"FULLNAME", "Player Name", ui::FieldKind::Text},
                                     {"OFFENCE", "Offence", ui::FieldKind::Text},
                                     {"CHARGE_DATE", "Charge Date", ui::FieldKind::Date},
                                     {"RESULTSHOWN", "Outcome", ui::FieldKind::Text},
                                     {"PENALTY_MATCHES", "Penalty", ui::FieldKind::Number},
                                     {"PENALTYTYPESHOWN", "Penalty Type", ui::FieldKind::Text},
                                     {"EXPIRY_DATE", "Expiry Date", ui::FieldKind::Date}},
                                    archivePanel_);
    archiveGrid_->setObjectName(QStringLiteral("grdArchive"));
    archive->addWidget(archiveGrid_, 1);
    lblArchiveCount = new QLabel(archivePanel_);
    lblArchiveCount->setObjectName(QStringLiteral("lblArchiveCount"));
    archive->addWidget(lblArchiveCount);
    // The panel is added to the body after the editor's own content, which is why arrangeGrids
    // gives the lower half to the second size.
    list_.body()->addWidget(archivePanel_);
    archivePanel_->hide();
    registerDataSet(QStringLiteral("FIBArchiveQuery"), archived_);

    // Commands beside Add, Edit and Delete.
    btnTribunalReport = list_.addButton("btnTribunalReport", QStringLiteral("Print Tribunal Report"));
    btnPrintGrid = list_.addButton("btnPrintGrid", QStringLiteral("Print Tribunal Grid"));
    auto *print = new QMenu(btnPrintGrid);
    // Evaluated again for each preview or print, so changes made in Design Preview count at once.
    // It captures nothing, since PageDesign is static, and can be copied into the menu handlers.
    const auto design = [] { return ui::titledDesign(PageDesign(), QString::fromLatin1(GridTitle)); };
    print->addAction(QStringLiteral("Design Preview"), this,
                     [this] { ui::editPageDesign(PageDesign(), QString::fromLatin1(GridTitle), this); });
    print->addAction(QStringLiteral("Print Preview"), this, [this, design] { ui::printPreview(this, grid(), design()); });
    print->addAction(QStringLiteral("Print"), this, [this, design] {
        QPrinter printer;
        ui::printWithDialog(this, grid(), design(), printer);
    });
    btnPrintGrid->setMenu(print);
    btnExport = list_.addButton("btnExport", QStringLiteral("Export"));
    auto *exports = new QMenu(btnExport);
    const std::pair<const char *, int> currentExports[] = {
        {"Excel", 1}, {"CSV File", 3}, {"HTML Web Page", 2}, {"XML File", 4}, {"Clipboard", 6}};
    // The init capture gives each menu entry its own copy of the format number, which has to
    // outlive the loop; a structured binding cannot be captured directly before C++20.
    for (const auto &[caption, format] : currentExports)
        exports->addAction(QString::fromLatin1(caption), this, [this, f = format] { ExportClick(f); });
    btnExport->setMenu(exports);

    gridMenu_ = new QMenu(this);
    gridMenu_->addAction(QStringLiteral("&Archive Tribunal Record"), this, &TEditTribunalForm::ArchiveClick)
        ->setObjectName(QStringLiteral("actArchive"));
    grid()->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(grid(), &QWidget::customContextMenuRequested, this, [this](const QPoint &at) {
        // The archive command must remain the first action of this menu, as it is found by
        // position. It is set each time the menu opens, because the list may have become empty
        // since.
        gridMenu_->actions().first()->setEnabled(!cases_.isEmpty());
        gridMenu_->popup(grid()->viewport()->mapToGlobal(at));
    });
    archiveMenu_ = new QMenu(this);
    archiveMenu_->addAction(QStringLiteral("&UnArchive Tribunal Record"), this, &TEditTribunalForm::UnarchiveClick);
    archiveMenu_->addSeparator();
    const std::pair<const char *, int> archiveExports[] = {
        {"Excel", 1}, {"CSV File", 3}, {"HTML Web Page", 2}, {"Clipboard", 6}};
    for (const auto &[caption, format] : archiveExports)
        archiveMenu_->addAction(QString::fromLatin1(caption), this, [this, f = format] { ExportArchiveClick(f); });
    archiveGrid_->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(archiveGrid_, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &at) { archiveMenu_->popup(archiveGrid_->viewport()->mapToGlobal(at)); });

    // activated and clicked are sent for the user's own actions only, so setting the boxes from
    // code does not start these handlers. ShowArchiveClick depends on this when it takes its tick
    // back.
    connect(cmbFilter, &QComboBox::activated, this, &TEditTribunalForm::ApplyFilter);
    connect(chkReverse, &QCheckBox::clicked, this, &TEditTribunalForm::ApplyFilter);
    connect(chkShowArchive, &QCheckBox::clicked, this, &TEditTribunalForm::ShowArchiveClick);
    connect(btnTribunalReport, &QPushButton::clicked, this, &TEditTribunalForm::TribunalReportClick);
    // Sets the buttons once they all exist; a call made earlier could not yet reach the report
    // button.
    updateCommands();
}

TEditTribunalForm::~TEditTribunalForm() = default;

void TEditTribunalForm::showEvent(QShowEvent *event)
{
    FormWidget::showEvent(event);
    list_.shown();
    list_.edtSearch->setFocus();
}

// The list editor is told first, while the window and its grid are still whole, and then the base
// class handles the event. Escape comes through here as well, since it calls close().
void TEditTribunalForm::closeEvent(QCloseEvent *event)
{
    list_.closing();
    FormWidget::closeEvent(event);
}

void TEditTribunalForm::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    FormWidget::keyPressEvent(event);
}

// Up and Down move through the cases while the cursor stays in the search box, so a user can type
// a name and step through the matches. Enter edits the current case. These keys are swallowed by
// returning true, even when the list is empty; everything else goes to the base class.
bool TEditTribunalForm::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == list_.edtSearch && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Up || key == Qt::Key_Down) {
            if (!cases_.isEmpty()) {
                key == Qt::Key_Up ? cases_.prior() : cases_.next();
                grid()->selectCurrentRow();
            }
            return true;
        }
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            list_.editRecord();
            return true;
        }
    }
    return FormWidget::eventFilter(watched, event);
}

// The checks for null let this run from the row hook before the constructor has made every button.
// Edit, Delete and the report need a current row, so an empty or closed list disables them.
void TEditTribunalForm::updateCommands()
{
    const bool rows = cases_.isOpen() && !cases_.isEmpty();
    if (btnEdit)
        btnEdit->setEnabled(rows);
    if (btnDelete)
        btnDelete->setEnabled(rows);
    if (btnTribunalReport)
        btnTribunalReport->setEnabled(rows);
}

// Without a key the case now selected is used, so a reload tries to keep the user's place. An open
// list standing on case 41 reloads with 41, while a closed or empty list passes an invalid value.
void TEditTribunalForm::Refresh(const QVariant &tribunalId)
{
    list_.reload(tribunalId.isValid() ? tribunalId
                                      : (cases_.isOpen() && !cases_.isEmpty() ? cases_.value(QStringLiteral("TRIBUNAL_ID"))
                                                                             : QVariant()));
    updateCommands();
}

// One clause feeds both the statement and its parameters, so the two always fit together. The old
// parameters are cleared first, since the previous filter may have used other names. Today's date
// is taken at each call, so a window left open overnight filters by the new day the next time a
// filter is applied.
void TEditTribunalForm::ApplyFilter()
{
    filterClause_ = TribunalFilterClause(cmbFilter->currentIndex(), chkReverse->isChecked());
    RunCommand(QStringLiteral("reading tribunal data"), [this] {
        cases_.setSelectSql(TribunalListSql(filterClause_));
        cases_.clearParams();
        const QVariantMap params = TribunalListParams(filterClause_, QDate::currentDate());
        for (auto it = params.begin(); it != params.end(); ++it)
            cases_.setParam(it.key(), it.value());
    });
    Refresh();
}

// Returns the key the list should stand on afterwards. An accepted form gives the key of its case,
// a cancelled edit gives the unchanged key, and a cancelled add gives an invalid value because no
// record came of it. Editing with an empty list returns at once.
QVariant TEditTribunalForm::openCase(bool adding)
{
    int id = 0;
    if (adding) {
        // The key is used up even when the case is cancelled.
        id = NextTableID(QStringLiteral("Tribunal"), true).toInt();
    } else {
        if (cases_.isEmpty())
            return {};
        id = cases_.value(QStringLiteral("TRIBUNAL_ID")).toInt();
    }
    TTribunalForm form(connection_, this);
    // The case is loaded before the form is shown; if reading it fails, the form never appears.
    if (!RunCommand(QStringLiteral("reading tribunal data"), [&] { form.OpenFormWith(id, 0); }))
        return {};
    if (showCaseForm(form) != QDialog::Accepted)
        return adding ? QVariant() : QVariant(id);
    return id;
}

// Reads the archived cases and brings the grid's selection and the count below it into line. A
// data set that is not open counts as 0 offences.
void TEditTribunalForm::loadArchive()
{
    RunCommand(QStringLiteral("reading tribunal data"),
               [this] { RefreshDataSet(archived_, {RefreshTransaction::Commit}); });
    archiveLoaded_ = true;
    archiveGrid_->selectCurrentRow();
    lblArchiveCount->setText(ui::CountText(archived_.isOpen() ? archived_.recordCount() : 0, QStringLiteral("offences")));
}

void TEditTribunalForm::arrangeGrids()
{
    const bool both = chkShowArchive->isChecked();
    archivePanel_->setVisible(both);
    if (both) {
        const int h = list_.body()->height();
        // Taking the second half as the remainder keeps odd heights whole: 501 is split into 250
        // and 251.
        list_.body()->setSizes({h / 2, h - h / 2});
    }
}

// One design is shared by every instance of the window and lives until the program ends. The
// reference lets the design dialog change it in place.
ui::GridPageDesign &TEditTribunalForm::PageDesign()
{
    static ui::GridPageDesign design;
    return design;
}

void TEditTribunalForm::ShowArchiveClick()
{
    if (chkShowArchive->isChecked()) {
        // The right is asked for only when the box is being ticked; hiding the archive needs none.
        // On refusal the tick is removed and the layout left as it was.
        if (!AllowedWrite(raArchives, wkNone)) {
            chkShowArchive->setChecked(false);
            return;
        }
        if (!archiveLoaded_)
            loadArchive();
    }
    arrangeGrids();
}

void TEditTribunalForm::ArchiveClick()
{
    // Archiving changes the record (its status): the Archives area and Edit.
    if (cases_.isEmpty() || !AllowedWrite(raArchives, wkEdit))
        return;
    if (!ui::dialogs().confirm(QStringLiteral("Are you sure you want to archive the selected record?")))
        return;
    const int id = cases_.value(QStringLiteral("TRIBUNAL_ID")).toInt();
    // The lists are read again only after the archiving has succeeded.
    if (!ArchiveTribunalRecord(connection_, id))
        return;
    Refresh();
    if (chkShowArchive->isChecked())
        loadArchive();
}

void TEditTribunalForm::UnarchiveClick()
{
    if (!AllowedWrite(raArchives, wkEdit) || !archived_.isOpen() || archived_.isEmpty())
        return;
    const QString name = archived_.value(QStringLiteral("FULLNAME")).toString();
    if (!ui::dialogs().confirm(
            ApplyTerminology(QStringLiteral("Are you sure you want to unarchive the selected tribunal record for %1?").arg(name))))
        return;
    // The key has to be read before loadArchive, because the reload takes the unarchived case out
    // of this list and another row becomes current. Refresh then uses it to look for the case
    // among the current ones, where a preset filter may still leave it out.
    const QVariant id = archived_.value(QStringLiteral("TRIBUNAL_ID"));
    if (!UnarchiveTribunalRecord(connection_, id.toInt()))
        return;
    loadArchive();
    Refresh(id);
}

void TEditTribunalForm::TribunalReportClick()
{
    if (cases_.isEmpty() || !AllowedWrite(raReports, wkNone))
        return;
    // The report is made for the player of the selected case, not for that single case, so two
    // rows of the same player print the same report.
    const int player = cases_.value(QStringLiteral("PLAYER_ID")).toInt();
    RunCommand(QStringLiteral("printing the tribunal report"), [player] { PrintTribunalReport(player); });
}

// Format 6, the clipboard, needs no file and passes an empty name. The file formats get a
// suggested name, such as Tribunal.csv for 3 or Tribunal.htm for 2, with the customer's
// terminology applied to it.
void TEditTribunalForm::ExportClick(int format)
{
    RunCommand(QStringLiteral("exporting data"), [this, format] {
        if (format == 6) {
            ExportGridToFile(6, grid(), {}, false, false);
            return;
        }
        const char *base = format == 3 ? "Tribunal.csv" : format == 2 ? "Tribunal.htm" : "Tribunal.xls";
        ExportGrid(format, grid(), ApplyTerminology(QString::fromLatin1(base)));
    });
}

// Works like ExportClick but on the archive grid and with names starting with Archive, so that the
// two exports do not suggest the same file. The archive menu offers formats 1, 3, 2 and 6.
void TEditTribunalForm::ExportArchiveClick(int format)
{
    RunCommand(QStringLiteral("exporting data"), [this, format] {
        if (format == 6) {
            ExportGridToFile(6, archiveGrid_, {}, false, false);
            return;
        }
        const char *base = format == 3 ? "Archive Tribunal.csv" : format == 2 ? "Archive Tribunal.htm" : "Archive Tribunal.xls";
        ExportGrid(format, archiveGrid_, ApplyTerminology(QString::fromLatin1(base)));
    });
}

} // namespace pennant::organisation
