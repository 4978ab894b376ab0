#include "platform/ui/ListEditForm.h"

#include "platform/db/DbError.h"
#include "platform/settings/SettingsStore.h"
#include "platform/dialogs/Dialogs.h"
#include "platform/ui/FormPosition.h"
#include "platform/ui/GridLayout.h"
#include "platform/dialogs/Hooks.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace pennant::ui {

namespace {
QString messageOf(const std::exception &e)
{
    if (const auto *db = dynamic_cast<const db::DbError *>(&e))
        return db->message();
    return QString::fromUtf8(e.what());
}
} // namespace

ListEditForm::ListEditForm(db::DataSet &dataSet, QWidget *parent) : Form(parent), dataSet_(&dataSet) {}

ListEditForm::~ListEditForm() = default;

void ListEditForm::build(const ListEditDef &def)
{
    if (grid_)
        return;
    def_ = def;
    auto *root = new QVBoxLayout(this);

    grid_ = new QTableView(this);
    grid_->setObjectName(QStringLiteral("grdList"));
    gridModel_ = new DataSetModel(*dataSet_, def.grid, this);
    grid_->setModel(gridModel_);
    grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid_->setSelectionMode(QAbstractItemView::SingleSelection);
    grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid_->verticalHeader()->hide();
    grid_->horizontalHeader()->setStretchLastSection(true);
    root->addWidget(grid_, 1);

    fields_ = new FieldBindings(*dataSet_, def.fields, this);
    root->addWidget(fields_->panel());

    auto *buttons = new QHBoxLayout;
    auto button = [&](const char *name, const char *text) {
        auto *b = new QPushButton(QString::fromUtf8(text), this);
        b->setObjectName(QString::fromLatin1(name));
        b->setAutoDefault(false);
        buttons->addWidget(b);
        return b;
    };
    btnAdd = button("btnAdd", "&Add");
    btnEdit = button("btnEdit", "&Edit");
    btnDelete = button("btnDelete", "&Delete");
    btnPost = button("btnPost", "&Post");
    btnCancel = button("btnCancelEdit", "&Cancel");
    buttons->addStretch(1);
    btnHelp = button("btnHelp", "&Help");
    btnClose = button("btnClose", "C&lose");
    root->addLayout(buttons);

    connect(btnAdd, &QPushButton::clicked, this, [this] { addRecord(); });
    connect(btnEdit, &QPushButton::clicked, this, [this] { editRecord(); });
    connect(btnDelete, &QPushButton::clicked, this, [this] { deleteRecord(); });
    connect(btnPost, &QPushButton::clicked, this, [this] { postRecord(); });
    connect(btnCancel, &QPushButton::clicked, this, [this] { cancelRecord(); });
    connect(btnHelp, &QPushButton::clicked, this, [this] { helpRequested(); });
    connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);

    // The grid moves the data set; the data set moves the grid's selection.
    connect(grid_->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex &current) {
                if (current.isValid() && gridModel_->dataSetAlive()
                    && dataSet_->state() == db::DataSetState::Browse && dataSet_->recNo() != current.row() + 1)
                    dataSet_->setRecNo(current.row() + 1);
            });
    connect(gridModel_, &DataSetModel::currentRowChanged, this, [this] { selectCurrentRow(); });
    connect(gridModel_, &QAbstractItemModel::modelReset, this, [this] { selectCurrentRow(); updateButtons(); });
    connect(gridModel_, &DataSetModel::stateChanged, this, [this] { updateButtons(); });
    connect(gridModel_, &QAbstractItemModel::rowsInserted, this, [this] { updateButtons(); });
    connect(gridModel_, &QAbstractItemModel::rowsRemoved, this, [this] { updateButtons(); });

    if (!def.dataSetName.isEmpty())
        registerDataSet(def.dataSetName, *dataSet_);
    selectCurrentRow();
    updateButtons();
}

QString ListEditForm::gridKey() const
{
    if (!def_.gridKey.isEmpty())
        return def_.gridKey;
    return ProductKey + QStringLiteral("\\v7\\") + formSettingsName(this) + QStringLiteral("Grid");
}

QString ListEditForm::gridLayoutName() const
{
    if (!def_.gridLayoutName.isEmpty())
        return def_.gridLayoutName;
    return formSettingsName(this) + QStringLiteral(" Grid Layout");
}

void ListEditForm::showEvent(QShowEvent *event)
{
    Form::showEvent(event);
    if (!layoutRestored_ && grid_) {
        layoutRestored_ = true;
        RestoreGridLayout(grid_, gridKey(), gridLayoutName());
    }
}

void ListEditForm::selectCurrentRow()
{
    if (!grid_ || !gridModel_->dataSetAlive() || !dataSet_->isOpen())
        return;
    const int row = dataSet_->recNo() - 1;
    if (row < 0 || row >= gridModel_->rowCount())
        return;
    const QModelIndex current = grid_->selectionModel()->currentIndex();
    if (current.isValid() && current.row() == row)
        return;
    grid_->selectionModel()->setCurrentIndex(gridModel_->index(row, qMax(0, current.column())),
                                             QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

void ListEditForm::updateButtons()
{
    if (!grid_ || !gridModel_->dataSetAlive())
        return;
    const db::DataSetState s = dataSet_->state();
    const bool open = s != db::DataSetState::Inactive;
    const bool browsing = s == db::DataSetState::Browse;
    const bool hasRow = open && dataSet_->recNo() > 0;
    const db::UpdateMode mode = dataSet_->updateMode();
    btnAdd->setEnabled(browsing && (mode == db::UpdateMode::EditInsert || mode == db::UpdateMode::All));
    btnEdit->setEnabled(browsing && hasRow && mode != db::UpdateMode::ReadOnly);
    btnDelete->setEnabled(browsing && hasRow && mode == db::UpdateMode::All);
    btnPost->setEnabled(open && !browsing);
    btnCancel->setEnabled(open && !browsing);
    grid_->setEnabled(browsing);
}

bool ListEditForm::granted(const QList<int> &areas)
{
    for (int area : areas)
        if (const QString refusal = rightRefusal(area); !refusal.isEmpty()) {
            dialogs().message(refusal, Icon::Error);
            return false;
        }
    return true;
}

void ListEditForm::showFailure(const QString &phrase, const QString &message)
{
    dialogs().message(applyTerminology(QStringLiteral("An error has occurred in ") + phrase
                                       + QStringLiteral(". The error message was"))
                          + QLatin1Char('\n') + message,
                      Icon::Error);
}

bool ListEditForm::addRecord()
{
    if (!grid_ || dataSet_->state() != db::DataSetState::Browse || !granted(def_.rights.add))
        return false;
    try {
        dataSet_->append();
    } catch (const std::exception &e) {
        showFailure(def_.postPhrase, messageOf(e));
        return false;
    }
    fields_->focusFirstEditable();
    return true;
}

bool ListEditForm::editRecord()
{
    if (!grid_ || dataSet_->state() != db::DataSetState::Browse || dataSet_->recNo() < 1
        || !granted(def_.rights.edit))
        return false;
    try {
        dataSet_->edit();
    } catch (const std::exception &e) {
        showFailure(def_.postPhrase, messageOf(e));
        return false;
    }
    fields_->focusFirstEditable();
    return true;
}

bool ListEditForm::deleteRecord()
{
    if (!grid_ || dataSet_->state() != db::DataSetState::Browse || dataSet_->recNo() < 1
        || !granted(def_.rights.remove))
        return false;
    if (!dialogs().confirm(def_.deleteQuestion, Icon::Warning))
        return false;
    db::Transaction &tr = dataSet_->transaction();
    try {
        dataSet_->remove();
        tr.commit();
        return true;
    } catch (const std::exception &e) {
        const QString message = messageOf(e);
        try {
            if (tr.isActive())
                tr.rollback();
        } catch (const std::exception &) {
        }
        showFailure(def_.deletePhrase, message);
        return false;
    }
}

bool ListEditForm::postRecord()
{
    if (!grid_)
        return false;
    const db::DataSetState s = dataSet_->state();
    if (s != db::DataSetState::Edit && s != db::DataSetState::Insert)
        return false;
    if (const QString problem = fields_->submit(); !problem.isEmpty()) {
        dialogs().message(problem, Icon::Error);
        return false;
    }
    db::Transaction &tr = dataSet_->transaction();
    bool posted = false;
    try {
        dataSet_->post();
        posted = true;
        tr.commit();
        return true;
    } catch (const std::exception &e) {
        const QString message = messageOf(e);
        try {
            if (tr.isActive())
                tr.rollback();
            // The row was posted but its commit failed: show what the table holds.
            if (posted)
                dataSet_->refresh();
        } catch (const std::exception &) {
        }
        showFailure(def_.postPhrase, message);
        return false;
    }
}

void ListEditForm::cancelRecord()
{
    if (!grid_ || !gridModel_->dataSetAlive() || !dataSet_->isOpen())
        return;
    dataSet_->cancel();
    fields_->revert();
}

void ListEditForm::done(int result)
{
    if (grid_ && gridModel_->dataSetAlive()) {
        if (dataSet_->isOpen())
            dataSet_->cancel();
        if (layoutRestored_)
            SaveGridLayout(grid_, gridKey(), gridLayoutName());
    }
    Form::done(result);
}

} // namespace pennant::ui
