/*
 * Runs a window's list of rows: ListEditor builds the grid, search box, editors and buttons into a
 * host widget and carries out add, edit, delete, post and cancel on the caller's data set. Each
 * command checks state and rights, acts, ends the transaction unless that is the caller's, and
 * shows a failure. Whether fields_ exists splits the work into two modes: editors in the window,
 * or a record dialog followed by reload. Signals of the grid's model lead to updateButtons, which
 * sets the buttons from the data set's state. ListEditForm is a dialog around one ListEditor and
 * passes on its showing and closing; build() must come before the commands, which do nothing
 * without a grid.
 */
#include "platform/ui/ListEditForm.h"

#include "platform/db/DbError.h"
#include "platform/dialogs/Dialogs.h"
#include "platform/dialogs/Hooks.h"
#include "platform/settings/SettingsStore.h"
#include "platform/ui/FormPosition.h"
#include "platform/ui/GridLayout.h"
#include "platform/ui/WindowRights.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSplitter>
#include <QVBoxLayout>
#include <platform/db/Refresh.h>

namespace pennant::ui {

namespace {
// Only a DbError carries its text as a QString; what() of the others is read as UTF-8.
QString messageOf(const std::exception &e)
{
    if (const auto *db = dynamic_cast<const db::DbError *>(&e))
        return db->message();
    return QString::fromUtf8(e.what());
}
} // namespace

QPushButton *AddButton(QWidget *owner, QBoxLayout *row, const char *name, const QString &text)
{
    auto *b = new QPushButton(text, owner);
    b->setObjectName(QString::fromLatin1(name));
    // Push buttons in a QDialog are auto-default unless told otherwise, and Enter in the search
    // box or an editor would then click one.
    b->setAutoDefault(false);
    if (row)
        row->addWidget(b);
    return b;
}

// ---------------------------------------------------------------- ListEditor

ListEditor::ListEditor(db::DataSet &dataSet, QWidget *host) : QObject(host), host_(host), dataSet_(&dataSet) {}

ListEditor::~ListEditor() = default;

void ListEditor::build(const ListEditDef &def)
{
    // makeGrid sets grid_ at the end of the first build, so a second call changes nothing.
    if (grid_)
        return;
    def_ = def;
    auto *root = new QVBoxLayout(host_);
    root_ = root;

    if (!def.searchFields.isEmpty()) {
        auto *row = new QHBoxLayout;
        auto *label = new QLabel(QStringLiteral("Search"), host_);
        edtSearch = new QLineEdit(host_);
        edtSearch->setObjectName(QStringLiteral("edtSearch"));
        label->setBuddy(edtSearch);
        row->addWidget(label);
        row->addWidget(edtSearch, 1);
        root->addLayout(row);
        connect(edtSearch, &QLineEdit::textChanged, this, [this](const QString &text) { find(text); });
    }

    body_ = new QSplitter(Qt::Vertical, host_);
    // Without this the splitter handle could squeeze the grid to nothing.
    body_->setChildrenCollapsible(false);
    root->addWidget(body_, 1);

    if (!def.fields.isEmpty()) {
        fields_ = new FieldBindings(*dataSet_, def.fields, host_);
        root->addWidget(fields_->panel());
    }

    buttons_ = new QHBoxLayout;
    // The commands: in the row of Help and Close, or in a row of their own above the list.
    commands_ = buttons_;
    // Index 0 puts this row above the search box added before; filterRow later inserts at 0 too
    // and so lands above both.
    if (def.commandsOnTop) {
        commands_ = new QHBoxLayout;
        root->insertLayout(0, commands_);
    }
    auto button = [&](const char *name, const QString &text) { return AddButton(host_, commands_, name, text); };
    if (def.canAdd)
        btnAdd = button("btnAdd", QStringLiteral("&Add"));
    if (def.canEdit)
        btnEdit = button("btnEdit", QStringLiteral("&Edit"));
    if (def.canDelete)
        btnDelete = button("btnDelete", QStringLiteral("&Delete"));
    if (fields_) {
        btnPost = button("btnPost", QStringLiteral("&Post"));
        btnCancel = button("btnCancelEdit", QStringLiteral("&Cancel"));
    }
    // Counted before the stretch goes in, so that addButton can insert right behind these. With
    // Add, Edit and Delete the count is 3 and the first extra button takes index 3, ahead of the
    // stretch, the count label and Help.
    ownButtons_ = commands_->count();
    if (commands_ != buttons_)
        commands_->addStretch(1);
    buttons_->addStretch(1);
    if (!def.countNoun.isEmpty()) {
        lblCount = new QLabel(host_);
        lblCount->setObjectName(QStringLiteral("lblCount"));
        buttons_->addWidget(lblCount);
    }
    btnHelp = AddButton(host_, buttons_, "btnHelp", QStringLiteral("&Help"));
    btnClose = AddButton(host_, buttons_, "btnClose", def.closeText);
    root->addLayout(buttons_);

    if (btnAdd)
        connect(btnAdd, &QPushButton::clicked, this, [this] { addRecord(); });
    if (btnEdit)
        connect(btnEdit, &QPushButton::clicked, this, [this] { editRecord(); });
    if (btnDelete)
        connect(btnDelete, &QPushButton::clicked, this, [this] { deleteRecord(); });
    if (btnPost) {
        connect(btnPost, &QPushButton::clicked, this, [this] { postRecord(); });
        connect(btnCancel, &QPushButton::clicked, this, [this] { cancelRecord(); });
    }
    // A Form or FormWidget host answers Help itself; any other host gets the general showHelp.
    connect(btnHelp, &QPushButton::clicked, this, [this] {
        if (auto *form = qobject_cast<Form *>(host_))
            form->helpRequested();
        else if (auto *widget = qobject_cast<FormWidget *>(host_))
            widget->helpRequested();
        else
            showHelp();
    });
    // reject() ends in the dialog's done(), where ListEditForm cancels an open edit and saves the
    // layout.
    connect(btnClose, &QPushButton::clicked, this, [this] {
        if (auto *dialog = qobject_cast<QDialog *>(host_))
            dialog->reject();
        else
            host_->close();
    });
    // The grid is made after the buttons and editors because its signals lead to updateButtons,
    // which works on them.
    makeGrid(def.grid);

    if (!def.dataSetName.isEmpty())
        registerFormDataSet(host_, def.dataSetName, *dataSet_);
    showFirstRow();
    grid_->selectCurrentRow();
    updateButtons();
}

// Also replaces an existing grid: deleting null does nothing on the first build. The new grid goes
// to index 0 of the splitter, so widgets a window has added below it stay below.
void ListEditor::makeGrid(const QList<FieldDef> &columns)
{
    delete grid_;
    grid_ = new DataGrid(*dataSet_, columns, body_);
    grid_->setObjectName(def_.gridName);
    body_->insertWidget(0, grid_);
    if (def_.sortColumn >= 0)
        grid_->sortBy(def_.sortColumn, def_.sortOrder);
    // The window's own handler comes first, then the record dialog. With editors in the window and
    // no handler, activating a row does nothing here.
    connect(grid_, &DataGrid::rowActivated, this, [this] {
        if (rowActivated)
            rowActivated();
        else if (!fields_ && def_.canEdit)
            editRecord();
    });
    DataSetModel *model = grid_->dataModel();
    // updateButtons works everything out afresh from the data set, so it doesn't matter how many
    // of these signals one change sends or in which order.
    auto changed = [this] { updateButtons(); };
    connect(model, &DataSetModel::currentRowChanged, this, changed);
    connect(model, &QAbstractItemModel::modelReset, this, changed);
    connect(model, &DataSetModel::stateChanged, this, changed);
    connect(model, &QAbstractItemModel::rowsInserted, this, changed);
    connect(model, &QAbstractItemModel::rowsRemoved, this, changed);
}

// def_.sortColumn is applied again to the new grid, so that index must suit the new columns as
// well.
void ListEditor::setGridColumns(const QList<FieldDef> &columns)
{
    if (!grid_)
        return;
    makeGrid(columns);
    grid_->selectCurrentRow();
    updateButtons();
}

QHBoxLayout *ListEditor::filterRow()
{
    // Before build() there is no layout to insert into and the result is null.
    if (!filters_ && root_) {
        filters_ = new QHBoxLayout;
        root_->insertLayout(0, filters_);
    }
    return filters_;
}

QPushButton *ListEditor::addButton(const char *name, const QString &text)
{
    // AddButton gets no row because it would append behind the stretch. Inserting at ownButtons_
    // and counting it up keeps the buttons in the order of the calls.
    QPushButton *b = AddButton(host_, nullptr, name, text);
    commands_->insertWidget(ownButtons_++, b);
    return b;
}

void ListEditor::showFirstRow()
{
    // A sorted grid starts on the first row it shows, not on the data set's first.
    if (def_.sortColumn < 0 || !dataSet_->isOpen() || dataSet_->state() != db::DataSetState::Browse
        || grid_->model()->rowCount() == 0)
        return;
    // Grid rows count from 0 and records from 1: when the sorted grid shows data row 4 on top,
    // record 5 becomes the current one.
    const int row = grid_->dataRow(grid_->model()->index(0, 0));
    if (row >= 0 && dataSet_->recNo() != row + 1)
        dataSet_->setRecNo(row + 1);
}

// A saved layout is found again by this key, so building it differently, or renaming the host's
// settings name, loses the layouts already stored.
QString ListEditor::gridKey() const
{
    if (!def_.gridKey.isEmpty())
        return def_.gridKey;
    return ProductKey + QStringLiteral("\\v7\\") + formSettingsName(host_) + QStringLiteral("Grid");
}

QString ListEditor::gridLayoutName() const
{
    if (!def_.gridLayoutName.isEmpty())
        return def_.gridLayoutName;
    return formSettingsName(host_) + QStringLiteral(" Grid Layout");
}

// Called at every showing, but the flag lets the layout be restored once, so hiding and showing
// the window keeps the columns as the user has since set them. closing() saves only when the flag
// is set.
void ListEditor::shown()
{
    if (!layoutRestored_ && grid_ && def_.keepGridLayout) {
        layoutRestored_ = true;
        RestoreGridLayout(grid_, gridKey(), gridLayoutName());
    }
}

void ListEditor::closing()
{
    // dataSet_ is a plain pointer to the caller's object, so the grid's model is asked whether it
    // still exists before it is touched.
    if (grid_ && grid_->dataModel()->dataSetAlive()) {
        if (dataSet_->isOpen())
            dataSet_->cancel();
        if (layoutRestored_)
            SaveGridLayout(grid_, gridKey(), gridLayoutName());
    }
}

void ListEditor::updateButtons()
{
    if (!grid_ || !grid_->dataModel()->dataSetAlive())
        return;
    const db::DataSetState s = dataSet_->state();
    const bool open = s != db::DataSetState::Inactive;
    const bool browsing = s == db::DataSetState::Browse;
    const bool hasRow = open && dataSet_->recNo() > 0;
    if (lblCount)
        lblCount->setText(CountText(open ? dataSet_->recordCount() : 0, def_.countNoun));
    if (!fields_) {
        // Record mode: the window's rules (rowChanged) decide beyond this.
        if (btnEdit)
            btnEdit->setEnabled(hasRow);
        if (btnDelete)
            btnDelete->setEnabled(hasRow);
        if (rowChanged)
            rowChanged();
        return;
    }
    // EditInsert offers Add and Edit, All offers Delete too, and ReadOnly none of the three.
    const db::UpdateMode mode = dataSet_->updateMode();
    if (btnAdd)
        btnAdd->setEnabled(browsing && (mode == db::UpdateMode::EditInsert || mode == db::UpdateMode::All));
    if (btnEdit)
        btnEdit->setEnabled(browsing && hasRow && mode != db::UpdateMode::ReadOnly);
    if (btnDelete)
        btnDelete->setEnabled(browsing && hasRow && mode == db::UpdateMode::All);
    btnPost->setEnabled(open && !browsing);
    btnCancel->setEnabled(open && !browsing);
    // While a row is being edited the grid is disabled, so that a click can't move the current
    // record away from under the editors.
    grid_->setEnabled(browsing);
}

// An empty check counts as permission.
bool ListEditor::granted(const std::function<bool()> &check)
{
    return !check || check();
}

// For commands that run the window's callbacks (openRecord, removeCurrent), whose exceptions may
// be refusals in the window's own words. Callers that pass messageOf(e) get the phrase around any
// exception.
void ListEditor::showFailure(const QString &phrase, const std::exception &e)
{
    // A refusal of the window's rules is shown as it stands.
    if (!dynamic_cast<const db::DbError *>(&e))
        dialogs().message(QString::fromUtf8(e.what()), Icon::Error);
    else
        showFailure(phrase, messageOf(e));
}

void ListEditor::showFailure(const QString &phrase, const QString &message)
{
    // The terminology is applied to the sentence only; the message behind it stays word for word.
    dialogs().message(applyTerminology(QStringLiteral("An error has occurred in ") + phrase
                                       + QStringLiteral(". The error message was"))
                          + QLatin1Char('\n') + message,
                      Icon::Error);
}

void ListEditor::reload(const QVariant &key)
{
    if (!grid_)
        return;
    try {
        // Keep reads the list inside the caller's transaction; a commit here would make the
        // caller's unfinished work permanent.
        RefreshDataSet(*dataSet_,
                       {.transaction = !def_.callerTransaction ? RefreshTransaction::Commit : RefreshTransaction::Keep,
                        .keyField = def_.keyField,
                        .key = def_.keyField.isEmpty() ? QVariant() : key});
        // Without a key field the refresh has no row to come back to, so even a given key leads to
        // the first shown row.
        if (key.isNull() || def_.keyField.isEmpty())
            showFirstRow();
    } catch (const std::exception &e) {
        // While the window opens its runner shows the failure.
        if (!keepOpeningFailure(std::current_exception()))
            showFailure(def_.readPhrase, messageOf(e));
    }
    // Reached after a failed read too, so the buttons match the state the data set was left in.
    // Clearing the box fires textChanged, but find() turns empty text away and the current row
    // stays.
    if (edtSearch)
        edtSearch->clear();
    grid_->selectCurrentRow();
    updateButtons();
    if (reloaded)
        reloaded();
}

bool ListEditor::find(const QString &text)
{
    if (!grid_ || text.isEmpty() || !dataSet_->isOpen() || dataSet_->state() != db::DataSetState::Browse)
        return false;
    // Each field is tried over the whole list before the next: a match on the first field in row
    // 90 wins over one on the second field in row 2.
    for (const QString &field : def_.searchFields)
        if (dataSet_->locate(field, text, int(db::LocateOption::CaseInsensitive) | int(db::LocateOption::PartialKey)))
            return true;
    return false;
}

bool ListEditor::addRecord()
{
    // The disabled button also stops calls made from code. granted() stands last because the
    // window's check may show a refusal, which should appear only when nothing else prevents the
    // command.
    if (!grid_ || !btnAdd || !btnAdd->isEnabled() || dataSet_->state() != db::DataSetState::Browse
        || !windowAllows(host_, WindowAdds) || !granted(def_.rights.mayAdd))
        return false;
    if (!fields_) {
        if (!openRecord)
            return false;
        // Stays null when the dialog gives no key or throws; both cases go on to the reload below
        // and return false.
        QVariant key;
        try {
            key = openRecord(true);
        } catch (const std::exception &e) {
            showFailure(def_.postPhrase, e);
        }
        // The dialog may leave a row in edit, for instance after an exception; it is dropped
        // before the list is read again.
        if (dataSet_->isOpen() && dataSet_->state() != db::DataSetState::Browse)
            dataSet_->cancel();
        reload(key);
        return !key.isNull();
    }
    try {
        // The row now stays in Insert until postRecord or cancelRecord ends it.
        dataSet_->append();
    } catch (const std::exception &e) {
        showFailure(def_.postPhrase, messageOf(e));
        return false;
    }
    fields_->focusFirstEditable();
    return true;
}

bool ListEditor::editRecord()
{
    if (!grid_ || !btnEdit || !btnEdit->isEnabled() || dataSet_->state() != db::DataSetState::Browse
        || dataSet_->recNo() < 1 || !windowAllows(host_, WindowEdits) || !granted(def_.rights.mayEdit))
        return false;
    if (!fields_) {
        if (!openRecord)
            return false;
        // Taken before the dialog opens, as the data set may have moved by the time it closes. A
        // dialog that gives no key thus comes back to the row it started from.
        const QVariant current = def_.keyField.isEmpty() ? QVariant() : dataSet_->value(def_.keyField);
        QVariant key;
        try {
            key = openRecord(false);
        } catch (const std::exception &e) {
            showFailure(def_.postPhrase, e);
        }
        if (dataSet_->isOpen() && dataSet_->state() != db::DataSetState::Browse)
            dataSet_->cancel();
        reload(key.isNull() ? current : key);
        return !key.isNull();
    }
    try {
        dataSet_->edit();
    } catch (const std::exception &e) {
        showFailure(def_.postPhrase, messageOf(e));
        return false;
    }
    fields_->focusFirstEditable();
    return true;
}

bool ListEditor::deleteRecord()
{
    if (!grid_ || !btnDelete || dataSet_->state() != db::DataSetState::Browse || dataSet_->recNo() < 1
        || !windowAllows(host_, WindowDeletes) || !granted(def_.rights.mayRemove))
        return false;
    // A beforeDelete callback takes the place of the standard question, so the user isn't asked
    // twice.
    if (beforeDelete ? !beforeDelete() : !dialogs().confirm(def_.deleteQuestion, Icon::Warning))
        return false;
    db::Transaction &tr = dataSet_->transaction();
    const bool commits = !def_.callerTransaction;
    try {
        if (removeCurrent)
            removeCurrent();
        else
            dataSet_->remove();
        // removeCurrent may have ended the transaction itself, hence the test before the commit.
        if (commits && tr.isActive())
            tr.commit();
    } catch (const std::exception &e) {
        // An error in the rollback is swallowed so that the user sees the one that stopped the
        // delete.
        try {
            if (commits && tr.isActive())
                tr.rollback();
        } catch (const std::exception &) {
        }
        showFailure(def_.deletePhrase, e);
        if (!fields_)
            reload();
        return false;
    }
    // The data set's own remove() needs no new reading with editors in the window; removeCurrent
    // may have deleted behind the data set's back, so the list is read again.
    if (!fields_ || removeCurrent)
        reload();
    return true;
}

bool ListEditor::postRecord()
{
    if (!grid_ || !fields_)
        return false;
    const db::DataSetState s = dataSet_->state();
    if (s != db::DataSetState::Edit && s != db::DataSetState::Insert)
        return false;
    // Checked again at the post, by state: a new row needs the right to add, a changed one the
    // right to edit.
    if (!windowAllows(host_, s == db::DataSetState::Insert ? WindowAdds : WindowEdits))
        return false;
    // Editor problems come up before the database is touched, and the row stays in edit for the
    // user to correct.
    if (const QString problem = fields_->submit(); !problem.isEmpty()) {
        dialogs().message(problem, Icon::Error);
        return false;
    }
    db::Transaction &tr = dataSet_->transaction();
    const bool commits = !def_.callerTransaction;
    // Tells the two failures apart: when post() throws, no refresh follows and the edit isn't
    // thrown away; when the commit throws, the post has already gone through and the rolled back
    // row must be read again.
    bool posted = false;
    try {
        dataSet_->post();
        posted = true;
        if (commits)
            tr.commit();
        return true;
    } catch (const std::exception &e) {
        const QString message = messageOf(e);
        try {
            if (commits && tr.isActive())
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

void ListEditor::cancelRecord()
{
    if (!grid_ || !grid_->dataModel()->dataSetAlive() || !dataSet_->isOpen())
        return;
    // The data set drops the edit first; the editors are reverted once the row is no longer in
    // edit.
    dataSet_->cancel();
    if (fields_)
        fields_->revert();
}

// ---------------------------------------------------------------- ListEditForm

ListEditForm::ListEditForm(db::DataSet &dataSet, QWidget *parent) : Form(parent), editor_(dataSet, this) {}

ListEditForm::~ListEditForm() = default;

void ListEditForm::build(const ListEditDef &def)
{
    // Copies of the editor's pointers, null for commands the definition leaves out. They stay
    // valid when the grid is replaced, since setGridColumns doesn't touch the buttons.
    editor_.build(def);
    btnAdd = editor_.btnAdd;
    btnEdit = editor_.btnEdit;
    btnDelete = editor_.btnDelete;
    btnPost = editor_.btnPost;
    btnCancel = editor_.btnCancel;
    btnHelp = editor_.btnHelp;
    btnClose = editor_.btnClose;
    lblCount = editor_.lblCount;
    edtSearch = editor_.edtSearch;
}

void ListEditForm::showEvent(QShowEvent *event)
{
    Form::showEvent(event);
    editor_.shown();
}

void ListEditForm::done(int result)
{
    // accept() and reject() both end here. The editor goes first, while the grid surely still
    // exists: the base may delete the window on closing.
    editor_.closing();
    Form::done(result);
}

} // namespace pennant::ui
