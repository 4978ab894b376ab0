/*
 * Lists postal codes for searching, editing, deleting, import and export, and lets a caller pick
 * one. The list window owns the dataset and the record window borrows it, so both work in one
 * transaction. Typing in the grid stays pending there, marked by gridEdits_, until a command or
 * the question on closing settles it. Commands that change rows therefore call commitGridEdits()
 * first, since a rollback in the record window would take the typed rows with it. Searches pass
 * through a timer and SearchNow() to reload(), which rebuilds the select and leaves pending typing
 * uncommitted.
 */
#include "organisation/forms/PostcodeForms.h"

#include "core/CommandWindowRights.h"

#include "organisation/forms/OrganisationOuterWindows.h"
#include "core/EPYCException.h"
#include "core/ErrorBox.h"
#include "core/GlobalState.h"
#include "core/SqlHelpers.h"
#include "core/Rights.h"
#include "shell/forms/ExportGrid.h"

#include <platform/db/Query.h>
#include <platform/db/Transaction.h>
#include <platform/dialogs/Dialogs.h>
#include <platform/ui/GridLayout.h>
#include <platform/ui/ListEditForm.h>

#include <QApplication>
#include <QCheckBox>
#include <QScopedValueRollback>
#include <QSignalBlocker>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>

namespace pennant::organisation {

namespace {

const QString PostcodeGridKey = QStringLiteral("Software\\Kestrelby\\Pennantry\\v7\\EditPostcodeFormGrid");
const QString PostcodeGridLayout = QStringLiteral("Edit Postcode Grid Layout");


} // namespace

// ---------------------------------------------------------------- TPostcodeForm

TPostcodeForm::TPostcodeForm(db::DataSet &postcodes, db::Connection &connection, QWidget *parent)
    : RecordDialog(parent), postcodes_(postcodes), countries_(connection, db::TransactionOptions::readOnlyCommitted())
{
    ui::declareCommand(this, CommandWindowRights(MainCommand::PostalCodeAdministration1Click));
    setObjectName(QStringLiteral("PostcodeForm"));
    setWindowTitle(QStringLiteral("Postal Code Administration"));
    setSavePhrase(QStringLiteral("updating post code"));
    // The countries have a read-only transaction of their own, apart from the record's, and are
    // opened before buildRecord() makes the look-up over them.
    countries_.setSelectSql(PostcodeCountriesSql());
    countries_.setUpdateMode(db::UpdateMode::ReadOnly);
    countries_.open();
    // The country look-up uses NAME as both key and text, so REGION stores the country's name and
    // not a number. NO_ is read-only because openPostcode() has already given a new row its key.
    buildRecord(postcodes_,
                {{"NO_", "ID", ui::FieldKind::Number, {}, 0, ui::ReadOnlyRule::ReadOnly},
                 {"NAME", "Name", ui::FieldKind::Text},
                 {"ABBREV", "Abbreviation", ui::FieldKind::Text},
                 {"POSTCODE", "Postal Code", ui::FieldKind::Text},
                 {"STATE", "State/Region", ui::FieldKind::Text},
                 {"REGION", "Country", ui::FieldKind::Lookup,
                  ui::Lookup::fromDataSet(countries_, QStringLiteral("NAME"), QStringLiteral("NAME"))}});
    btnHelp->hide();
}

// Commits everything pending in the shared transaction, not just this row. The retaining form lets
// the list behind go on with the same dataset.
void TPostcodeForm::store()
{
    postcodes_.post();
    postcodes_.transaction().commitRetaining();
}

// The rollback covers the whole shared transaction, which is why the list commits its grid edits
// before this window opens. An error in the rollback itself is dropped so that it can't take the
// place of the failed save.
void TPostcodeForm::rollBackSave(bool)
{
    try {
        postcodes_.transaction().rollbackRetaining();
    } catch (const std::exception &) {
    }
}

// The open edit or insert is cancelled before the transaction is rolled back, so the list gets its
// dataset back in browse state. An exception on the way doesn't keep the window from closing.
void TPostcodeForm::reject()
{
    try {
        if (postcodes_.state() != db::DataSetState::Browse)
            postcodes_.cancel();
        postcodes_.transaction().rollbackRetaining();
    } catch (const std::exception &) {
    }
    ui::Form::reject();
}

// ---------------------------------------------------------------- TEditPostcodeForm


TEditPostcodeForm::TEditPostcodeForm(db::Connection &connection, QWidget *parent)
    : ListEditForm(postcodes_, parent), connection_(connection), postcodes_(connection)
{
    ui::declareCommand(this, CommandWindowRights(MainCommand::PostalCodeAdministration1Click));
    setObjectName(QStringLiteral("EditPostcodeForm"));
    setWindowTitle(QStringLiteral("Postal Code Administration"));
    postcodes_.setUpdateTable(QStringLiteral("POSTCODE"), {QStringLiteral("NO_")});
    postcodes_.setUpdateMode(db::UpdateMode::EditInsert);
    // The select without a filter needs no Pattern parameter, so the list can be opened at once.
    postcodes_.setSelectSql(PostcodeListSql(false));
    postcodes_.open();

    ui::ListEditDef def;
    def.grid = {{"NO_", "ID", ui::FieldKind::Number, {}, 0, ui::ReadOnlyRule::ReadOnly},
                {"NAME", "Name", ui::FieldKind::Text},
                {"POSTCODE", "Postal Code", ui::FieldKind::Text},
                {"STATE", "State/Region", ui::FieldKind::Text},
                {"REGION", "Country", ui::FieldKind::Text}};
    def.gridName = QStringLiteral("grdPostcodes");
    def.gridKey = PostcodeGridKey;
    def.gridLayoutName = PostcodeGridLayout;
    def.keyField = QStringLiteral("NO_");
    def.countNoun = QStringLiteral("postal codes");
    def.postPhrase = QStringLiteral("updating post code");
    def.deletePhrase = QStringLiteral("updating postal code data");
    def.readPhrase = QStringLiteral("reading postal codes");
    def.closeText = QStringLiteral("Close");
    def.rights = ListWriteRights(PostcodeArea);
    // The editor calls these hooks during addRecord(), editRecord() and deleteRecord().
    // askDelete() collects the keys that deleteSelected() then uses, so the two belong together.
    editor().openRecord = [this](bool adding) { return openPostcode(adding); };
    editor().beforeDelete = [this] { return askDelete(); };
    editor().removeCurrent = [this] { deleteSelected(); };
    editor().rowChanged = [this] { updateLabels(); };
    // An activated row means OK when picking and Edit otherwise. With Grid Edit on it does
    // neither, because the double click then opens the cell's own editor.
    editor().rowActivated = [this] {
        if (pickMode_)
            OKBtnClick();
        else if (!chkGridEdit->isChecked())
            EditBtnClick();
    };
    build(def);
    btnAdd->setText(QStringLiteral("Add"));
    btnEdit->setText(QStringLiteral("Edit"));
    btnDelete->setText(QStringLiteral("Delete"));
    btnHelp->setText(QStringLiteral("Help"));
    // Grid edits are committed before Add, Edit and Delete work.
    for (QPushButton *b : {btnAdd, btnEdit, btnDelete})
        disconnect(b, nullptr, &editor(), nullptr);
    // These slots stand in for the editor's own handlers cut off above; with both connected, one
    // click would run the command twice.
    connect(btnAdd, &QPushButton::clicked, this, &TEditPostcodeForm::AddBtnClick);
    connect(btnEdit, &QPushButton::clicked, this, &TEditPostcodeForm::EditBtnClick);
    connect(btnDelete, &QPushButton::clicked, this, &TEditPostcodeForm::DeleteBtnClick);

    ui::DataGrid *list = grid();
    list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // Ctrl or Shift clicks can change the selection in ways the row hook need not report, so the
    // selected count follows the selection model as well.
    connect(list->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] { updateLabels(); });
    // The record window changes the same dataset, so dataChanged alone doesn't prove typing in the
    // grid. inCommand_ is true while openPostcode() runs and keeps those changes from counting as
    // grid edits.
    connect(list->dataModel(), &QAbstractItemModel::dataChanged, this, [this] {
        if (!inCommand_ && chkGridEdit->isChecked())
            gridEdits_ = true;
    });
    connect(list->dataModel(), &ui::DataSetModel::errorOccurred, this,
            [](const QString &message) { ShowErrorMessage(message, QStringLiteral("updating postal code data")); });

    menu_ = new QMenu(this);
    menu_->addAction(QStringLiteral(" Select All"), this, &TEditPostcodeForm::SelectAll);
    // The caption takes the default country once, when the window is built, while the command
    // reads it again at each click.
    menu_->addAction(QStringLiteral("Set Country to %1").arg(Globals().Idctrl.DefaultCountry), this,
                     &TEditPostcodeForm::SetDefaultCountryClick);
    menu_->addAction(QStringLiteral("Set State/Region"), this, &TEditPostcodeForm::SetStateClick);
    QMenu *exportMenu = menu_->addMenu(QStringLiteral("Export"));
    // The numbers are the export's format codes and don't follow the menu order: 1 is Excel, 3 is
    // CSV and 2 is HTML.
    exportMenu->addAction(QStringLiteral("Excel Spreadsheet"), this, [this] { ExportClick(1); });
    exportMenu->addAction(QStringLiteral("CSV File"), this, [this] { ExportClick(3); });
    exportMenu->addAction(QStringLiteral("HTML Web Page"), this, [this] { ExportClick(2); });
    list->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(list, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &at) { menu_->popup(grid()->viewport()->mapToGlobal(at)); });

    btnMenu = editor().addButton("btnMenu", QStringLiteral("Menu"));
    btnMenu->setMenu(menu_);
    btnImport = editor().addButton("btnImport", QStringLiteral("Import"));
    btnImport->setToolTip(QStringLiteral("Import Postal codes from Excel or CSV file"));
    btnOK = editor().addButton("btnOK", QStringLiteral("OK"));
    btnOK->hide();
    connect(btnImport, &QPushButton::clicked, this, &TEditPostcodeForm::ImportBtnClick);
    connect(btnOK, &QPushButton::clicked, this, &TEditPostcodeForm::OKBtnClick);

    // The search over the names and the choice of its mode; Grid Edit; the
    // count of the selected rows beside the count of the list.
    edSearch = new QLineEdit(this);
    edSearch->setObjectName(QStringLiteral("edSearch"));
    btnSearchMode = new QPushButton(PostcodeSearchModeCaption(PostcodeSearchMode::StartsWith), this);
    btnSearchMode->setObjectName(QStringLiteral("btnSearchMode"));
    auto *modes = new QMenu(btnSearchMode);
    for (const auto mode : {PostcodeSearchMode::StartsWith, PostcodeSearchMode::Contains, PostcodeSearchMode::EndsWith})
        modes->addAction(PostcodeSearchModeCaption(mode), this, [this, mode] { SetSearchMode(mode); });
    btnSearchMode->setMenu(modes);
    // Each keystroke restarts the single-shot timer, so the search runs 1000 ms after the last
    // one. Typing three letters 300 ms apart gives one search, 1.6 seconds after the first letter.
    searchTimer.setSingleShot(true);
    searchTimer.setInterval(1000);
    connect(&searchTimer, &QTimer::timeout, this, [this] { SearchNow(); });
    connect(edSearch, &QLineEdit::textEdited, this, [this] { searchTimer.start(); });
    chkGridEdit = new QCheckBox(QStringLiteral("Grid Edit"), this);
    chkGridEdit->setObjectName(QStringLiteral("chkGridEdit"));
    connect(chkGridEdit, &QCheckBox::toggled, this, &TEditPostcodeForm::setGridEdit);
    auto *top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("Search"), this));
    top->addWidget(edSearch, 1);
    top->addWidget(btnSearchMode);
    top->addWidget(chkGridEdit);
    // The cast is unchecked and relies on the base window having a vertical box as its outer
    // layout.
    auto *root = static_cast<QVBoxLayout *>(layout());
    root->insertLayout(0, top);
    lblSelected = new QLabel(this);
    lblSelected->setObjectName(QStringLiteral("lblSelected"));
    // The last item of the outer layout is taken to be the button row. If it is no box layout, the
    // label is simply not placed in it.
    if (auto *buttons = qobject_cast<QBoxLayout *>(root->itemAt(root->count() - 1)->layout()))
        buttons->insertWidget(buttons->indexOf(lblCount) + 1, lblSelected);
    search_.take(QString());
    updateLabels();
}

TEditPostcodeForm::~TEditPostcodeForm() = default;

// Only the suburb takes part in the look-up; the other two arguments are unnamed and ignored.
void TEditPostcodeForm::OpenForLookup(const QString &suburb, const QString &, const QString &)
{
    // A look-up writes nothing: it is no command's window and needs no right.
    ui::declareCommand(this, {});
    pickMode_ = true;
    for (QPushButton *b : {btnMenu, btnAdd, btnEdit, btnDelete, btnImport})
        b->hide();
    // Unchecking runs setGridEdit(false) if the box was on, so the grid can't be typed in while
    // picking.
    chkGridEdit->setChecked(false);
    chkGridEdit->hide();
    btnClose->setText(QStringLiteral("Cancel"));
    btnOK->show();
    edSearch->setText(suburb.toUpper());
    SetSearchMode(PostcodeSearchMode::Contains);
    // SetSearchMode() has just started the timer. It is stopped because the search runs right here
    // and needn't be tried again a second later.
    searchTimer.stop();
    SearchNow();
}

// Blocks until the window closes and gives nullopt unless it was accepted. The values come from
// the fields OKBtnClick() filled, not from the dataset.
std::optional<PostcodePick> TEditPostcodeForm::Pick(db::Connection &connection, const QString &suburb,
                                                    const QString &country)
{
    TEditPostcodeForm form(connection, QApplication::activeWindow());
    form.OpenForLookup(suburb, {}, country);
    if (form.exec() != QDialog::Accepted)
        return std::nullopt;
    return PostcodePick{form.GetPostcode(), form.GetSuburb()};
}

void TEditPostcodeForm::SetSearchMode(PostcodeSearchMode mode)
{
    // A new mode takes the same delayed path as typing, so changing text and mode in quick
    // succession costs one search.
    search_.setMode(mode);
    btnSearchMode->setText(PostcodeSearchModeCaption(mode));
    searchTimer.start();
}

// Returns false without touching the list when the search state reports nothing new to look for,
// and true after the list was read again.
bool TEditPostcodeForm::SearchNow()
{
    if (!search_.take(edSearch->text()))
        return false;
    reload();
    return true;
}

void TEditPostcodeForm::reload(const QVariant &keepKey)
{
    postcodes_.setSelectSql(PostcodeListSql(search_.filtered()));
    // Pattern exists only in the filtered select, so it is set under the same condition and after
    // the SQL that declares it.
    if (search_.filtered())
        postcodes_.setParam(QStringLiteral("Pattern"), search_.pattern());
    // What was typed in the grid stays pending in the transaction.
    const RefreshTransaction end = gridEdits_ ? RefreshTransaction::Keep : RefreshTransaction::Commit;
    RefreshDataSet(postcodes_, {end, QStringLiteral("NO_"), keepKey});
    // The refresh replaces the rows under the selection, so the current row is selected again
    // before the labels count it.
    grid()->selectCurrentRow();
    updateLabels();
}

void TEditPostcodeForm::updateLabels()
{
    // The editor's hooks are set before the labels are made, so a row change reported during
    // construction has to be ignored here.
    if (!lblSelected)
        return;
    lblCount->setText(ui::CountText(postcodes_.isOpen() ? postcodes_.recordCount() : 0, QStringLiteral("postal codes")));
    lblSelected->setText(QStringLiteral("%1 selected").arg(selectedKeys().size()));
    const bool rows = postcodes_.isOpen() && !postcodes_.isEmpty();
    btnEdit->setEnabled(rows);
    btnDelete->setEnabled(rows);
}

QList<int> TEditPostcodeForm::selectedKeys() const
{
    QList<int> keys;
    ui::DataGrid *list = grid();
    if (!list || !list->selectionModel())
        return keys;
    const int col = postcodes_.fieldIndex(QStringLiteral("NO_"));
    // Values are read by row number, which leaves the dataset's current record where it is.
    for (const QModelIndex &i : list->selectionModel()->selectedRows())
        keys.append(postcodes_.value(i.row(), col).toInt());
    return keys;
}

void TEditPostcodeForm::SelectAll()
{
    grid()->selectAll();
    updateLabels();
}

void TEditPostcodeForm::setGridEdit(bool on)
{
    // Typing in the grid changes the rows: only for a user who may edit them.
    if (on && !AllowedWrite(PostcodeArea, wkEdit)) {
        // Without the blocker, unchecking the box would emit toggled and call this method again
        // from inside itself.
        const QSignalBlocker quiet(chkGridEdit);
        chkGridEdit->setChecked(false);
        on = false;
    }
    grid()->setEditTriggers(on ? QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                                     QAbstractItemView::AnyKeyPressed
                               : QAbstractItemView::NoEditTriggers);
}

// Makes typed rows permanent before another command uses the transaction. It reports failure by
// exception, so callers wrap it in RunCommand and go on only when that returns true. gridEdits_ is
// cleared last, so after a failure the rows still count as pending.
void TEditPostcodeForm::commitGridEdits()
{
    if (!gridEdits_)
        return;
    CheckWrite(PostcodeArea, wkEdit);
    // The row still being edited must be posted first, or the commit would not include it.
    if (postcodes_.state() != db::DataSetState::Browse)
        postcodes_.post();
    if (postcodes_.transaction().isActive())
        postcodes_.transaction().commitRetaining();
    gridEdits_ = false;
}

// The question takes the count as %1 and the value as %2, so with three rows selected it asks
// about "3 selected postcode(s)". The change runs in a transaction of its own, which is why both
// callers commit the grid edits beforehand.
void TEditPostcodeForm::setSelectedColumn(const QString &column, const QString &value, const QString &question)
{
    // The keys are taken before the question, so the count shown and the rows changed come from
    // the same list.
    const QList<int> keys = selectedKeys();
    if (!ui::dialogs().confirm(question.arg(keys.size()).arg(value)))
        return;
    RunAction(QStringLiteral("updating postal code data"), connection_,
              [&](db::Transaction &tr) { SetPostcodeColumn(tr, keys, column, value); });
    reload();
}

void TEditPostcodeForm::SetDefaultCountryClick()
{
    if (!AllowedWrite(PostcodeArea, wkEdit))
        return;
    if (!RunCommand(QStringLiteral("updating postal code data"), [this] { commitGridEdits(); }))
        return;
    setSelectedColumn(QStringLiteral("REGION"), Globals().Idctrl.DefaultCountry,
                      QStringLiteral("Are you sure that you wish to set the country for %1 selected postcode(s) to %2?"));
}

void TEditPostcodeForm::SetStateClick()
{
    if (!AllowedWrite(PostcodeArea, wkEdit))
        return;
    if (!RunCommand(QStringLiteral("updating postal code data"), [this] { commitGridEdits(); }))
        return;
    // Checked before the prompt, so nobody types a state that no row would receive.
    if (selectedKeys().isEmpty())
        return;
    const auto state = ui::dialogs().inputText(QStringLiteral("State/Region"), QStringLiteral("Please enter the new state/region"),
                                               Globals().Idctrl.DefaultState);
    // A cancelled prompt and an empty answer both end here, so this command can't blank the
    // column.
    if (!state || state->isEmpty())
        return;
    setSelectedColumn(QStringLiteral("STATE"), *state,
                      QStringLiteral("Are you sure that you wish to set the state/region for %1 selected postcode(s) to %2?"));
}

void TEditPostcodeForm::ExportClick(int format)
{
    RunCommand(QStringLiteral("exporting postal codes"), [&] { ExportGrid(format, grid(), QStringLiteral("Postal Codes")); });
}

void TEditPostcodeForm::AddBtnClick()
{
    // If the typed rows can't be saved, no record window opens; its Cancel would otherwise roll
    // them back.
    if (RunCommand(QStringLiteral("updating post code"), [this] { commitGridEdits(); }))
        addRecord();
}

void TEditPostcodeForm::EditBtnClick()
{
    // The empty list is tested first, so without a row neither the commit nor the record window is
    // tried.
    if (!postcodes_.isEmpty() && RunCommand(QStringLiteral("updating post code"), [this] { commitGridEdits(); }))
        editRecord();
}

void TEditPostcodeForm::DeleteBtnClick()
{
    if (!postcodes_.isEmpty() && RunCommand(QStringLiteral("updating postal code data"), [this] { commitGridEdits(); }))
        deleteRecord();
}

// Puts the shared dataset into insert or edit state, lets the record window work on it and returns
// the key of the row to stay on. An abandoned Add returns a null key, while an abandoned Edit
// returns the old one.
QVariant TEditPostcodeForm::openPostcode(bool adding)
{
    // The flag gets its former value back on each way out, exceptions included, so later typing in
    // the grid is noticed again.
    const QScopedValueRollback<bool> command(inCommand_, true);
    QVariant key;
    if (adding) {
        // The key is fetched before append() and set by code, because the record window shows NO_
        // read-only.
        key = NewPostcodeKey(postcodes_.transaction());
        postcodes_.append();
        postcodes_.setValue(QStringLiteral("NO_"), key);
    } else {
        key = postcodes_.value(QStringLiteral("NO_"));
        postcodes_.edit();
    }
    TPostcodeForm form(postcodes_, connection_, this);
    if (showPostcodeForm(form) == QDialog::Accepted)
        return key;
    // Cancel in the record window normally leaves browse state already; this catches a dataset
    // still in insert or edit.
    if (postcodes_.state() != db::DataSetState::Browse)
        postcodes_.cancel();
    return adding ? QVariant() : key;
}

// Keeps the selected keys for deleteSelected(), so exactly the rows counted in the question are
// deleted. With nothing selected it returns false without asking.
bool TEditPostcodeForm::askDelete()
{
    toDelete_ = selectedKeys();
    return !toDelete_.isEmpty()
        && ui::dialogs().confirm(
               QStringLiteral("Are you sure that you wish to delete the %1 selected postcode(s)?").arg(toDelete_.size()));
}

// Works from toDelete_ because the grid has no rows to select from once the dataset is closed. The
// list's transaction is ended before the deletion opens its own.
void TEditPostcodeForm::deleteSelected()
{
    postcodes_.close();
    if (postcodes_.transaction().isActive())
        postcodes_.transaction().commit();
    db::inAction(connection_, [&](db::Transaction &tr) { DeletePostcodes(tr, toDelete_); });
    ui::dialogs().message(QStringLiteral("Deletion of postcodes is complete"));
}

void TEditPostcodeForm::ImportBtnClick()
{
    RunCommand(QStringLiteral("importing postal codes"), [this] {
        // Import asks for the full right without an area, which differs from the postal code area
        // the other commands check.
        CheckWrite(NoArea, wkAll, ImportRefusalText());
        // Typed rows are saved first, because the list is closed and its transaction ended before
        // the importer runs. The reload afterwards opens the list again.
        commitGridEdits();
        postcodes_.close();
        if (postcodes_.transaction().isActive())
            postcodes_.transaction().commit();
        OuterWindows().importPostcodes();
        reload();
    });
}

void TEditPostcodeForm::OKBtnClick()
{
    if (postcodes_.isEmpty())
        return;
    // The current row counts, not the whole selection. Its values are copied so that Pick() can
    // read them after the window has closed.
    chosenPostcode_ = postcodes_.value(QStringLiteral("POSTCODE")).toString();
    chosenSuburb_ = postcodes_.value(QStringLiteral("NAME")).toString();
    accept();
}

void TEditPostcodeForm::reject()
{
    // Either typed rows, unposted updates or an open edit is enough to ask; a list that was only
    // read closes without a question.
    if (postcodes_.isOpen() &&
        (gridEdits_ || postcodes_.hasPendingUpdates() || postcodes_.state() != db::DataSetState::Browse)) {
        switch (ui::dialogs().askYesNoCancel(QStringLiteral("You have made changes, do you wish to keep these changes?"))) {
        case ui::Button::Yes:
            // A failed save returns false, so done() is skipped and the window stays open with the
            // changes still pending. Success closes through done() and doesn't come back through
            // this method.
            if (RunCommand(QStringLiteral("updating postal code data"), [this] {
                    CheckWrite(PostcodeArea, wkEdit);
                    if (postcodes_.state() != db::DataSetState::Browse)
                        postcodes_.post();
                    postcodes_.transaction().commit();
                    gridEdits_ = false;
                }))
                done(QDialog::Accepted);
            return;
        case ui::Button::No:
            // Errors while discarding are dropped, because the user has chosen to leave and the
            // window should close anyway.
            try {
                if (postcodes_.state() != db::DataSetState::Browse)
                    postcodes_.cancel();
                if (postcodes_.transaction().isActive())
                    postcodes_.transaction().rollback();
            } catch (const std::exception &) {
            }
            gridEdits_ = false;
            break;
        // Any other answer keeps both the window and the pending changes.
        default:
            return;
        }
    }
    ListEditForm::reject();
}

// Returns only when the window is closed; the result is not needed, since the window saves its own
// changes.
void OpenPostalCodes(db::Connection &connection, QWidget *parent)
{
    TEditPostcodeForm form(connection, parent);
    form.exec();
}

} // namespace pennant::organisation
