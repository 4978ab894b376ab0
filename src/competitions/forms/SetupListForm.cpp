/*
 * Provides the common part of the set-up list windows: a grid over a read-only data set, a row
 * count, buttons, an optional search box and a remembered column layout. A derived window calls
 * setColumns before the first reread, since the later steps use the model made there. Reread then
 * runs openList, refreshes the count and buttons, and goes back to the wanted row. Errors of the
 * two handled kinds raised while opening are shown by run, after which the window carries on with
 * whatever state the list is in.
 */
#include "competitions/forms/SetupListForm.h"

#include <core/EPYCException.h>
#include <core/ErrorBox.h>
#include <core/SqlHelpers.h>
#include <platform/db/DbError.h>
#include <platform/settings/SettingsStore.h>
#include <platform/ui/GridLayout.h>

#include <QCloseEvent>
#include <QShowEvent>

#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace pennant::competitions {

QString NotAvailableYet(const QString &window)
{
    return QStringLiteral("The %1 window is not available yet.").arg(window);
}

// Only Close, Help and the double click are wired here; what Add, Edit and Delete do is left to
// the derived window.
TSetupListForm::TSetupListForm(db::Connection &conn, const QString &countWord, QWidget *parent)
    : Form(parent), conn_(conn), list_(conn, db::TransactionOptions::readOnlyCommitted()), countWord_(countWord)
{
    list_.setUpdateMode(db::UpdateMode::ReadOnly);
    top_ = new QVBoxLayout(this);
    filters_ = new QHBoxLayout;
    top_->addLayout(filters_);
    grid_ = new QTableView(this);
    grid_->setObjectName(QStringLiteral("grid"));
    grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid_->setSelectionMode(QAbstractItemView::SingleSelection);
    grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid_->verticalHeader()->hide();
    top_->addWidget(grid_, 1);
    lblCount = new QLabel(this);
    lblCount->setObjectName(QStringLiteral("lblCount"));
    top_->addWidget(lblCount);
    buttons_ = new QHBoxLayout;
    auto button = [this](const char *name, const QString &text) {
        auto *b = new QPushButton(text, this);
        b->setObjectName(QString::fromLatin1(name));
        // In a dialog an auto-default button is pressed by Enter, so without this Enter in the
        // search box could trigger a button such as Add.
        b->setAutoDefault(false);
        buttons_->addWidget(b);
        return b;
    };
    btnAdd = button("btnAdd", QStringLiteral("Add"));
    btnEdit = button("btnEdit", QStringLiteral("Edit"));
    btnDelete = button("btnDelete", QStringLiteral("Delete"));
    buttons_->addStretch(1);
    btnClose = button("btnClose", QStringLiteral("Close"));
    btnHelp = button("btnHelp", QStringLiteral("Help"));
    top_->addLayout(buttons_);
    connect(btnClose, &QPushButton::clicked, this, &QWidget::close);
    connect(btnHelp, &QPushButton::clicked, this, [this] { helpRequested(); });
    // Going through the button means a double click does nothing while Edit is disabled, because
    // click() ignores a disabled button.
    connect(grid_, &QTableView::doubleClicked, btnEdit, &QPushButton::click);
}

TSetupListForm::~TSetupListForm() = default;

void TSetupListForm::setColumns(QList<ui::FieldDef> columns)
{
    // The model refers to list_ and belongs to the form. locate and afterOpen use model_ without a
    // null check, so it must exist before the list holds rows.
    model_ = new ui::DataSetModel(list_, std::move(columns), this);
    grid_->setModel(model_);
}

void TSetupListForm::addSearchBox(const QString &field)
{
    searchField_ = field;
    edSearch = new QLineEdit(this);
    edSearch->setObjectName(QStringLiteral("edSearch"));
    edSearch->setPlaceholderText(QStringLiteral("Search"));
    filters_->addWidget(edSearch);
    connect(edSearch, &QLineEdit::textChanged, this, [this](const QString &text) {
        // Empty text is ignored so that clearing the box, as reread does after finding its row,
        // leaves the grid where it is.
        if (list_.isOpen() && !text.isEmpty())
            locate(searchField_, text);
    });
}

int TSetupListForm::currentRow() const
{
    if (!list_.isOpen() || list_.isEmpty())
        return -1;
    // The grid has no selection model until a model is set. With rows but no current cell the
    // answer is row 0, so -1 is returned only for a closed or empty list.
    const QModelIndex i = grid_->selectionModel() ? grid_->selectionModel()->currentIndex() : QModelIndex();
    return i.isValid() ? i.row() : 0;
}

QVariant TSetupListForm::currentValue(const QString &field) const
{
    const int row = currentRow();
    const int f = list_.isOpen() ? list_.fieldIndex(field) : -1;
    return row < 0 || f < 0 ? QVariant() : list_.value(row, f);
}

bool TSetupListForm::locate(const QString &keyField, const QVariant &key)
{
    if (!list_.isOpen() || list_.isEmpty() || keyField.isEmpty())
        return false;
    // The type of the key picks the match: text "ab" finds "Abbey" as a partial match in any case,
    // while a numeric id must match exactly.
    const bool text = key.typeId() == QMetaType::QString;
    if (!list_.locate({keyField}, {key}, text ? (int(db::LocateOption::CaseInsensitive) | int(db::LocateOption::PartialKey)) : 0))
        return false;
    // Record numbers start at 1 and grid rows at 0, so record 5 is row 4.
    grid_->setCurrentIndex(model_->index(list_.recNo() - 1, 0));
    return true;
}

void TSetupListForm::reread(const QString &keyField, const QVariant &key)
{
    // The result of run is not tested: after a failed read afterOpen still runs, and a closed list
    // then shows a count of 0 with Edit and Delete disabled.
    run(QStringLiteral("reading the list"), [this] { openList(); });
    afterOpen();
    if (!keyField.isEmpty() && key.isValid())
        locate(keyField, key);
    if (edSearch)
        edSearch->clear();
}

void TSetupListForm::afterOpen()
{
    const int n = list_.isOpen() ? list_.recordCount() : 0;
    lblCount->setText(QStringLiteral("%1 %2").arg(n).arg(countWord_));
    btnEdit->setEnabled(n > 0);
    btnDelete->setEnabled(n > 0);
    // The first row is chosen only when nothing is current, so a row that is still current keeps
    // its place.
    if (n > 0 && !grid_->currentIndex().isValid())
        grid_->setCurrentIndex(model_->index(0, 0));
}

void TSetupListForm::setGridLayout(const QString &key, const QString &layoutName)
{
    layoutKey_ = ProductKey + QStringLiteral("\\v7\\") + key;
    layoutName_ = layoutName;
}

void TSetupListForm::showEvent(QShowEvent *event)
{
    Form::showEvent(event);
    // The restore waits for the first showing and happens once; showing the window again must not
    // undo column changes made since.
    if (!layoutRestored_ && !layoutKey_.isEmpty()) {
        layoutRestored_ = true;
        RestoreGridLayout(grid_, layoutKey_, layoutName_);
    }
}

void TSetupListForm::closeEvent(QCloseEvent *event)
{
    Form::closeEvent(event);
    // A refused close saves nothing, and neither does a window that never restored its layout, so
    // default widths cannot overwrite the stored ones.
    if (event->isAccepted() && layoutRestored_)
        SaveGridLayout(grid_, layoutKey_, layoutName_);
}

// Returns false after showing a refusal or a database error. Other exception types are not caught
// here and reach the caller.
bool TSetupListForm::run(const QString &where, const std::function<void()> &command)
{
    try {
        command();
        return true;
    } catch (const EPYCException &e) {
        ShowErrorMessage(e.message());
    } catch (const db::DbError &e) {
        ShowErrorMessage(e.message(), where);
    }
    return false;
}

} // namespace pennant::competitions
