/*
 * Lets the user rename the custom fields of one table and show or hide them. OpenFormWith loads
 * the rows, and the grid's model decides cell by cell what may be edited. Edits stay in the
 * dataset's cache until store posts the open row, applies the cache and commits. A failed save
 * undoes only the database side, while reject drops the cached edits as well.
 */
#include "organisation/forms/CustomFieldsForm.h"

#include "organisation/CustomFields.h"

#include "core/Rights.h"

#include <platform/ui/DataSetModel.h>
#include <platform/ui/FieldBindings.h>
#include <platform/ui/GridLayout.h>

#include <QColor>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace pennant::organisation {

namespace {

const QString CustomFieldsGridKey = QStringLiteral("Software\\Kestrelby\\Pennantry\\v7\\EditCustomFieldsGrid");
const QString CustomFieldsGridLayout = QStringLiteral("Edit Custom Fields Grid Layout");

// The captions of locked rows cannot be changed; the silver cells are drawn so.
class CustomFieldsModel : public ui::DataSetModel {
public:
    using ui::DataSetModel::DataSetModel;
    // Reads LOCKED from the row of the index, not from the dataset's current record. The index
    // must be valid, so the callers test that first.
    bool lockedCaption(const QModelIndex &index) const
    {
        return def(index.column()).field == QLatin1String("CUSTOMNAME")
               && CustomFieldLocked(dataSet().value(index.row(), dataSet().fieldIndex(QStringLiteral("LOCKED"))));
    }
    Qt::ItemFlags flags(const QModelIndex &index) const override
    {
        Qt::ItemFlags f = ui::DataSetModel::flags(index);
        if (index.isValid() && lockedCaption(index))
            f &= ~Qt::ItemIsEditable;
        return f;
    }
    // The test is repeated here because flags only keeps the view from opening an editor; a direct
    // call of setData does not consult them.
    bool setData(const QModelIndex &index, const QVariant &value, int role) override
    {
        if (index.isValid() && lockedCaption(index))
            return false;
        return ui::DataSetModel::setData(index, value, role);
    }
    QVariant data(const QModelIndex &index, int role) const override
    {
        // A CUSTOMNAME cell is grey only when its row is locked, a SHOWFIELD cell is left to the
        // base class, and cells of the other columns are grey in each row.
        if (role == Qt::BackgroundRole && index.isValid()
            && (def(index.column()).field != QLatin1String("CUSTOMNAME") || lockedCaption(index))
            && def(index.column()).field != QLatin1String("SHOWFIELD"))
            return QColor(Qt::lightGray);
        return ui::DataSetModel::data(index, role);
    }
};

} // namespace

TEditCustomFieldsForm::TEditCustomFieldsForm(db::Connection &connection, QWidget *parent)
    : RecordDialog(parent), fields_(connection)
{
    setObjectName(QStringLiteral("EditCustomFieldsForm"));
    setWindowTitle(QStringLiteral("Custom Field Editor"));
    fields_.setSelectSql(CustomFieldsSql());
    fields_.setUpdateSql(CustomFieldsUpdateSql());
    fields_.setUpdateMode(db::UpdateMode::Edit);
    fields_.setCachedUpdates(true);
    setSavePhrase(QStringLiteral("updating custom field data"));

    auto *note = new QLabel(QStringLiteral("Custom Field Editor - Custom Field Names may be modified where they are not "
                                           "locked. Set the Display value to show or hide the field."),
                            this);
    note->setWordWrap(true);
    const QList<ui::FieldDef> columns{
        {"CUSTOMNAME", "Custom Field Name", ui::FieldKind::Text},
        {"SHOWFIELD", "Display", ui::FieldKind::Check},
        {"LOCKED", "Locked", ui::FieldKind::Check, {}, -1, ui::ReadOnlyRule::ReadOnly},
        {"DATATYPE", "Field Type", ui::FieldKind::Lookup,
         ui::Lookup::fromPairs({{QStringLiteral("A"), CustomFieldTypeText(QStringLiteral("A"))},
                                {QStringLiteral("N"), CustomFieldTypeText(QStringLiteral("N"))},
                                {QStringLiteral("D"), CustomFieldTypeText(QStringLiteral("D"))},
                                {QStringLiteral("B"), CustomFieldTypeText(QStringLiteral("B"))}}),
         -1, ui::ReadOnlyRule::ReadOnly},
        {"FIELDID", "Field No", ui::FieldKind::Number, {}, 0, ui::ReadOnlyRule::ReadOnly}};
    grid_ = new QTableView(this);
    grid_->setObjectName(QStringLiteral("grdCustomFields"));
    grid_->setModel(new CustomFieldsModel(fields_, columns, grid_));
    for (int c = 0; c < columns.size(); ++c)
        grid_->setItemDelegateForColumn(c, ui::createFieldDelegate(columns[c].kind, grid_));
    // Column 4, counted from 0, is FIELDID; a column put before it in the list above shifts this
    // number.
    grid_->setColumnHidden(4, true);
    grid_->horizontalHeader()->setStretchLastSection(true);

    QVBoxLayout *root = buildRecord(fields_);
    root->insertWidget(0, note);
    root->insertWidget(1, grid_, 1);
    btnHelp->hide();
    // Opens showing the fields' list, not a corner of it.
    resize(620, 460);
}

TEditCustomFieldsForm::~TEditCustomFieldsForm() = default;

void TEditCustomFieldsForm::OpenFormWith(const QString &tableName)
{
    fields_.close();
    fields_.setParam(QStringLiteral("TableName"), CustomFieldsTable(tableName));
    fields_.open();
}

QString TEditCustomFieldsForm::validate()
{
    // Renaming or showing a field changes the stored rows.
    if (hasOtherChanges())
        CheckWrite(NoArea, wkEdit);
    return {};
}

void TEditCustomFieldsForm::store()
{
    // A row still being edited is not in the cache yet, so it is posted first for applyUpdates to
    // write it with the others.
    if (fields_.state() != db::DataSetState::Browse)
        fields_.post();
    fields_.applyUpdates();
    fields_.transaction().commit();
}

void TEditCustomFieldsForm::rollBackSave(bool)
{
    // The changes stay cached, to be corrected or cancelled.
    try {
        // The retaining rollback undoes what applyUpdates had written but keeps the transaction's
        // context, so the loaded rows can be saved again.
        if (fields_.transaction().isActive())
            fields_.transaction().rollbackRetaining();
    } catch (const std::exception &) {
    }
}

bool TEditCustomFieldsForm::hasOtherChanges() const
{
    // A change can sit in two places: in the row still being edited, or in rows already posted to
    // the cache. Testing one alone would miss the other.
    return fields_.state() != db::DataSetState::Browse || fields_.hasPendingUpdates();
}

void TEditCustomFieldsForm::reject()
{
    // The open edit is cancelled before the dataset closes, and the transaction ends last. Errors
    // are swallowed so that the base class still gets to close the window.
    try {
        if (fields_.isOpen() && fields_.state() != db::DataSetState::Browse)
            fields_.cancel();
        fields_.close();
        if (fields_.transaction().isActive())
            fields_.transaction().rollback();
    } catch (const std::exception &) {
    }
    RecordDialog::reject();
}

void TEditCustomFieldsForm::showEvent(QShowEvent *event)
{
    RecordDialog::showEvent(event);
    // Restored at the first showing only, so a later one does not undo widths changed meanwhile.
    // The flag also guards done: a form that was never shown leaves the stored layout alone.
    if (!layoutRestored_) {
        layoutRestored_ = true;
        RestoreGridLayout(grid_, CustomFieldsGridKey, CustomFieldsGridLayout);
    }
}

void TEditCustomFieldsForm::done(int result)
{
    if (layoutRestored_)
        SaveGridLayout(grid_, CustomFieldsGridKey, CustomFieldsGridLayout);
    RecordDialog::done(result);
}

} // namespace pennant::organisation
