#include "organisation/forms/PostcodeForms.h"

#include "core/EPYCException.h"
#include "core/ErrorBox.h"
#include "core/GlobalState.h"
#include "core/UserRights.h"
#include "shell/forms/ExportGrid.h"

#include <platform/db/Query.h>
#include <platform/db/Transaction.h>
#include <platform/dialogs/Dialogs.h>
#include <platform/ui/GridLayout.h>
#include <platform/ui/ListEditForm.h>

#include <QCheckBox>
#include <QScopedValueRollback>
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

std::function<void()> &importer()
{
    static std::function<void()> hook;
    return hook;
}

} // namespace

// ---------------------------------------------------------------- TPostcodeForm

TPostcodeForm::TPostcodeForm(db::DataSet &postcodes, db::Connection &connection, QWidget *parent)
    : RecordDialog(parent), postcodes_(postcodes), countries_(connection, db::TransactionOptions::readOnlyCommitted())
{
    setObjectName(QStringLiteral("PostcodeForm"));
    setWindowTitle(QStringLiteral("Postal Code Administration"));
    setSavePhrase(QStringLiteral("updating post code"));
    countries_.setSelectSql(QStringLiteral("SELECT NAME FROM COUNTRIES ORDER BY NAME"));
    countries_.setUpdateMode(db::UpdateMode::ReadOnly);
    countries_.open();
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

void TPostcodeForm::store()
{
    postcodes_.post();
    postcodes_.transaction().commitRetaining();
}

void TPostcodeForm::rollBackSave(bool)
{
    try {
        postcodes_.transaction().rollbackRetaining();
    } catch (const std::exception &) {
    }
}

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

void TEditPostcodeForm::SetImporter(std::function<void()> hook) { importer() = std::move(hook); }

TEditPostcodeForm::TEditPostcodeForm(db::Connection &connection, QWidget *parent)
    : Form(parent), connection_(connection), postcodes_(connection)
{
    setObjectName(QStringLiteral("EditPostcodeForm"));
    setWindowTitle(QStringLiteral("Postal Code Administration"));
    postcodes_.setUpdateTable(QStringLiteral("POSTCODE"), {QStringLiteral("NO_")});
    postcodes_.setUpdateMode(db::UpdateMode::EditInsert);

    edSearch = new QLineEdit(this);
    edSearch->setObjectName(QStringLiteral("edSearch"));
    btnSearchMode = new QPushButton(PostcodeSearchModeCaption(PostcodeSearchMode::StartsWith), this);
    btnSearchMode->setObjectName(QStringLiteral("btnSearchMode"));
    auto *modes = new QMenu(btnSearchMode);
    for (const auto mode : {PostcodeSearchMode::StartsWith, PostcodeSearchMode::Contains, PostcodeSearchMode::EndsWith})
        modes->addAction(PostcodeSearchModeCaption(mode), this, [this, mode] { SetSearchMode(mode); });
    btnSearchMode->setMenu(modes);
    searchTimer.setSingleShot(true);
    searchTimer.setInterval(1000);
    connect(&searchTimer, &QTimer::timeout, this, [this] { SearchNow(); });
    connect(edSearch, &QLineEdit::textEdited, this, [this] { searchTimer.start(); });

    postcodes_.setSelectSql(PostcodeListSql(false));
    postcodes_.open();
    grid_ = new ui::DataGrid(postcodes_,
                           {{"NO_", "ID", ui::FieldKind::Number, {}, 0, ui::ReadOnlyRule::ReadOnly},
                            {"NAME", "Name", ui::FieldKind::Text},
                            {"POSTCODE", "Postal Code", ui::FieldKind::Text},
                            {"REGION", "State/Region", ui::FieldKind::Text}},
                           this);
    grid_->setObjectName(QStringLiteral("grdPostcodes"));
    grid_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    connect(grid_->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] { updateLabels(); });
    connect(grid_, &ui::DataGrid::rowActivated, this, [this] {
        if (pickMode_)
            OKBtnClick();
        else if (!chkGridEdit->isChecked())
            EditBtnClick();
    });
    connect(grid_->dataModel(), &QAbstractItemModel::dataChanged, this, [this] {
        if (!inCommand_ && chkGridEdit->isChecked())
            gridEdits_ = true;
    });
    connect(grid_->dataModel(), &ui::DataSetModel::errorOccurred, this,
            [](const QString &message) { ShowErrorMessage(message, QStringLiteral("updating postal code data")); });

    menu_ = new QMenu(this);
    menu_->addAction(QStringLiteral(" Select All"), this, &TEditPostcodeForm::SelectAll);
    menu_->addAction(QStringLiteral("Set Country to %1").arg(Globals().Idctrl.DefaultCountry), this,
                     &TEditPostcodeForm::SetDefaultCountryClick);
    menu_->addAction(QStringLiteral("Set State/Region"), this, &TEditPostcodeForm::SetStateClick);
    QMenu *exportMenu = menu_->addMenu(QStringLiteral("Export"));
    exportMenu->addAction(QStringLiteral("Excel Spreadsheet"), this, [this] { ExportClick(1); });
    exportMenu->addAction(QStringLiteral("CSV File"), this, [this] { ExportClick(3); });
    exportMenu->addAction(QStringLiteral("HTML Web Page"), this, [this] { ExportClick(2); });
    grid_->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(grid_, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &at) { menu_->popup(grid_->viewport()->mapToGlobal(at)); });

    lblCount = new QLabel(this);
    lblCount->setObjectName(QStringLiteral("lblCount"));
    lblSelected = new QLabel(this);
    lblSelected->setObjectName(QStringLiteral("lblSelected"));
    auto *top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("Search"), this));
    top->addWidget(edSearch, 1);
    top->addWidget(btnSearchMode);
    auto *buttons = new QHBoxLayout;
    chkGridEdit = new QCheckBox(QStringLiteral("Grid Edit"), this);
    chkGridEdit->setObjectName(QStringLiteral("chkGridEdit"));
    buttons->addWidget(chkGridEdit);
    connect(chkGridEdit, &QCheckBox::toggled, this, &TEditPostcodeForm::setGridEdit);
    btnMenu = ui::AddButton(this, buttons, "btnMenu", QStringLiteral("Menu"));
    btnMenu->setMenu(menu_);
    btnAdd = ui::AddButton(this, buttons, "btnAdd", QStringLiteral("Add"));
    btnEdit = ui::AddButton(this, buttons, "btnEdit", QStringLiteral("Edit"));
    btnDelete = ui::AddButton(this, buttons, "btnDelete", QStringLiteral("Delete"));
    btnImport = ui::AddButton(this, buttons, "btnImport", QStringLiteral("Import"));
    btnImport->setToolTip(QStringLiteral("Import Postal codes from Excel or CSV file"));
    buttons->addWidget(lblCount);
    buttons->addWidget(lblSelected);
    buttons->addStretch(1);
    btnOK = ui::AddButton(this, buttons, "btnOK", QStringLiteral("OK"));
    btnOK->hide();
    btnClose = ui::AddButton(this, buttons, "btnClose", QStringLiteral("Close"));
    btnHelp = ui::AddButton(this, buttons, "btnHelp", QStringLiteral("Help"));
    auto *root = new QVBoxLayout(this);
    root->addLayout(top);
    root->addWidget(grid_, 1);
    root->addLayout(buttons);
    connect(btnAdd, &QPushButton::clicked, this, &TEditPostcodeForm::AddBtnClick);
    connect(btnEdit, &QPushButton::clicked, this, &TEditPostcodeForm::EditBtnClick);
    connect(btnDelete, &QPushButton::clicked, this, &TEditPostcodeForm::DeleteBtnClick);
    connect(btnImport, &QPushButton::clicked, this, &TEditPostcodeForm::ImportBtnClick);
    connect(btnOK, &QPushButton::clicked, this, &TEditPostcodeForm::OKBtnClick);
    connect(btnClose, &QPushButton::clicked, this, &TEditPostcodeForm::reject);
    connect(btnHelp, &QPushButton::clicked, this, &TEditPostcodeForm::helpRequested);
    search_.take(QString());
    updateLabels();
}

TEditPostcodeForm::~TEditPostcodeForm() = default;

void TEditPostcodeForm::OpenForLookup(const QString &suburb, const QString &, const QString &)
{
    pickMode_ = true;
    for (QPushButton *b : {btnMenu, btnAdd, btnEdit, btnDelete, btnImport})
        b->hide();
    chkGridEdit->setChecked(false);
    chkGridEdit->hide();
    btnClose->setText(QStringLiteral("Cancel"));
    btnOK->show();
    edSearch->setText(suburb.toUpper());
    SetSearchMode(PostcodeSearchMode::Contains);
    searchTimer.stop();
    SearchNow();
}

void TEditPostcodeForm::SetSearchMode(PostcodeSearchMode mode)
{
    search_.setMode(mode);
    btnSearchMode->setText(PostcodeSearchModeCaption(mode));
    searchTimer.start();
}

bool TEditPostcodeForm::SearchNow()
{
    if (!search_.take(edSearch->text()))
        return false;
    reload();
    return true;
}

void TEditPostcodeForm::reload(const QVariant &keepKey)
{
    postcodes_.close();
    // What was typed in the grid stays pending in the transaction.
    if (postcodes_.transaction().isActive() && !gridEdits_)
        postcodes_.transaction().commit();
    postcodes_.setSelectSql(PostcodeListSql(search_.filtered()));
    if (search_.filtered())
        postcodes_.setParam(QStringLiteral("Pattern"), search_.pattern());
    postcodes_.open();
    if (keepKey.isValid()) {
        const int col = postcodes_.fieldIndex(QStringLiteral("NO_"));
        for (int r = 0; r < postcodes_.recordCount(); ++r)
            if (postcodes_.value(r, col) == keepKey) {
                postcodes_.setRecNo(r + 1);
                grid_->selectCurrentRow();
                break;
            }
    }
    updateLabels();
}

void TEditPostcodeForm::updateLabels()
{
    lblCount->setText(ui::CountText(postcodes_.recordCount(), QStringLiteral("postal codes")));
    lblSelected->setText(QStringLiteral("%1 selected").arg(selectedKeys().size()));
    const bool rows = !postcodes_.isEmpty();
    btnEdit->setEnabled(rows);
    btnDelete->setEnabled(rows);
}

QList<int> TEditPostcodeForm::selectedKeys() const
{
    QList<int> keys;
    if (!grid_ || !grid_->selectionModel())
        return keys;
    const int col = postcodes_.fieldIndex(QStringLiteral("NO_"));
    for (const QModelIndex &i : grid_->selectionModel()->selectedRows())
        keys.append(postcodes_.value(i.row(), col).toInt());
    return keys;
}

void TEditPostcodeForm::SelectAll()
{
    grid_->selectAll();
    updateLabels();
}

void TEditPostcodeForm::setGridEdit(bool on)
{
    grid_->setEditTriggers(on ? QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                                    QAbstractItemView::AnyKeyPressed
                              : QAbstractItemView::NoEditTriggers);
}

void TEditPostcodeForm::commitGridEdits()
{
    if (!gridEdits_)
        return;
    if (postcodes_.state() != db::DataSetState::Browse)
        postcodes_.post();
    if (postcodes_.transaction().isActive())
        postcodes_.transaction().commitRetaining();
    gridEdits_ = false;
}

void TEditPostcodeForm::showEvent(QShowEvent *event)
{
    Form::showEvent(event);
    if (!layoutRestored_) {
        layoutRestored_ = true;
        RestoreGridLayout(grid_, PostcodeGridKey, PostcodeGridLayout);
    }
}

void TEditPostcodeForm::done(int result)
{
    if (layoutRestored_)
        SaveGridLayout(grid_, PostcodeGridKey, PostcodeGridLayout);
    Form::done(result);
}

void TEditPostcodeForm::SetDefaultCountryClick()
{
    if (!RunCommand(QStringLiteral("updating postal code data"), [this] { commitGridEdits(); }))
        return;
    const QList<int> keys = selectedKeys();
    const QString country = Globals().Idctrl.DefaultCountry;
    if (!ui::dialogs().confirm(QStringLiteral("Are you sure that you wish to set the country for %1 selected postcode(s) to %2?")
                                   .arg(keys.size())
                                   .arg(country)))
        return;
    RunCommand(QStringLiteral("updating postal code data"),
               [&] { SetPostcodeColumn(connection_, keys, QStringLiteral("REGION"), country); });
    reload();
}

void TEditPostcodeForm::SetStateClick()
{
    if (!RunCommand(QStringLiteral("updating postal code data"), [this] { commitGridEdits(); }))
        return;
    const QList<int> keys = selectedKeys();
    if (keys.isEmpty())
        return;
    const auto state = ui::dialogs().inputText(QStringLiteral("State/Region"), QStringLiteral("Please enter the new state/region"),
                                               Globals().Idctrl.DefaultState);
    if (!state || state->isEmpty())
        return;
    if (!ui::dialogs().confirm(QStringLiteral("Are you sure that you wish to set the state/region for %1 selected postcode(s) to %2?")
                                   .arg(keys.size())
                                   .arg(*state)))
        return;
    RunCommand(QStringLiteral("updating postal code data"),
               [&] { SetPostcodeColumn(connection_, keys, QStringLiteral("STATE"), *state); });
    reload();
}

void TEditPostcodeForm::ExportClick(int format)
{
    RunCommand(QStringLiteral("exporting postal codes"), [&] { ExportGrid(format, grid_, QStringLiteral("Postal Codes")); });
}

void TEditPostcodeForm::AddBtnClick()
{
    RunCommand(QStringLiteral("updating post code"), [this] {
        CheckAddRight();
        commitGridEdits();
        const QScopedValueRollback<bool> command(inCommand_, true);
        int key = 0;
        {
            db::Query gen(postcodes_.transaction(), QStringLiteral("SELECT NEXT VALUE FOR GEN_POSTCODE_ID FROM RDB$DATABASE"));
            gen.open();
            key = gen.asVariant(0).toInt();
        }
        postcodes_.append();
        postcodes_.setValue(QStringLiteral("NO_"), key);
        TPostcodeForm form(postcodes_, connection_, this);
        if (showPostcodeForm(form) == QDialog::Accepted)
            reload(key);
        else if (postcodes_.state() != db::DataSetState::Browse)
            postcodes_.cancel();
    });
}

void TEditPostcodeForm::EditBtnClick()
{
    if (postcodes_.isEmpty())
        return;
    RunCommand(QStringLiteral("updating post code"), [this] {
        CheckEditRight();
        commitGridEdits();
        const QScopedValueRollback<bool> command(inCommand_, true);
        const QVariant key = postcodes_.value(QStringLiteral("NO_"));
        postcodes_.edit();
        TPostcodeForm form(postcodes_, connection_, this);
        if (showPostcodeForm(form) == QDialog::Accepted)
            reload(key);
        else if (postcodes_.state() != db::DataSetState::Browse)
            postcodes_.cancel();
    });
}

void TEditPostcodeForm::DeleteBtnClick()
{
    if (postcodes_.isEmpty())
        return;
    RunCommand(QStringLiteral("updating postal code data"), [this] {
        CheckDeleteRight();
        commitGridEdits();
        const QList<int> keys = selectedKeys();
        if (keys.isEmpty())
            return;
        if (!ui::dialogs().confirm(
                QStringLiteral("Are you sure that you wish to delete the %1 selected postcode(s)?").arg(keys.size())))
            return;
        postcodes_.close();
        if (postcodes_.transaction().isActive())
            postcodes_.transaction().commit();
        bool done = true;
        try {
            DeletePostcodes(connection_, keys);
        } catch (...) {
            done = false;
            reload();
            throw;
        }
        if (done)
            ui::dialogs().message(QStringLiteral("Deletion of postcodes is complete"));
        reload();
    });
}

void TEditPostcodeForm::ImportBtnClick()
{
    RunCommand(QStringLiteral("importing postal codes"), [this] {
        const TUserRights &r = UserRights();
        CheckPostcodeImportRights(r.HasRight(raAdd), r.HasRight(raEdit), r.HasRight(raDelete));
        commitGridEdits();
        if (!importer()) {
            ui::dialogs().message(QStringLiteral("The Import window is not available yet."));
            return;
        }
        postcodes_.close();
        if (postcodes_.transaction().isActive())
            postcodes_.transaction().commit();
        importer()();
        reload();
    });
}

void TEditPostcodeForm::OKBtnClick()
{
    if (postcodes_.isEmpty())
        return;
    chosenPostcode_ = postcodes_.value(QStringLiteral("POSTCODE")).toString();
    chosenSuburb_ = postcodes_.value(QStringLiteral("NAME")).toString();
    accept();
}

void TEditPostcodeForm::reject()
{
    if (postcodes_.isOpen() &&
        (gridEdits_ || postcodes_.hasPendingUpdates() || postcodes_.state() != db::DataSetState::Browse)) {
        switch (ui::dialogs().askYesNoCancel(QStringLiteral("You have made changes, do you wish to keep these changes?"))) {
        case ui::Button::Yes:
            if (RunCommand(QStringLiteral("updating postal code data"), [this] {
                    if (postcodes_.state() != db::DataSetState::Browse)
                        postcodes_.post();
                    postcodes_.transaction().commit();
                    gridEdits_ = false;
                }))
                done(QDialog::Accepted);
            return;
        case ui::Button::No:
            try {
                if (postcodes_.state() != db::DataSetState::Browse)
                    postcodes_.cancel();
                if (postcodes_.transaction().isActive())
                    postcodes_.transaction().rollback();
            } catch (const std::exception &) {
            }
            gridEdits_ = false;
            break;
        default:
            return;
        }
    }
    Form::reject();
}

} // namespace pennant::organisation
