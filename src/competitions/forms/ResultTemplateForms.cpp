/*
 * Two dialogs over the result tables: a designer that moves result types in and out of a template,
 * and a smaller form that edits one result type. In the designer TemplateID is the shared state:
 * picking or adding a template sets it, and UpdateGrid then reloads both grids from it. Commands
 * that work on a selected row first copy the grid selection into the data sets, because the values
 * are read from the data set's current record. Edits are held as cached updates until a save
 * writes them or a cancel drops them. The type editor is reached through the editResultType
 * callback, and the grids are reloaded when it reports acceptance.
 */
#include "competitions/forms/ResultTemplateForms.h"
#include "core/Rights.h"
#include "core/ErrorBox.h"

#include "competitions/ResultTemplates.h"

#include <core/EPYCException.h>
#include <core/ErrorBox.h>
#include <core/ShellHelpers.h>
#include <core/SqlHelpers.h>
#include <shell/forms/DataSetSaving.h>
#include <core/UserRights.h>
#include <platform/db/DbError.h>
#include <platform/dialogs/Dialogs.h>
#include <platform/ui/DataSetModel.h>
#include <platform/ui/FieldBindings.h>

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace pennant::competitions {

namespace {

// Builds a grid that selects one whole row at a time, which suits commands that act on a single
// current record.
QTableView *grid(db::DataSet &ds, const QList<ui::FieldDef> &fields)
{
    auto *view = new QTableView;
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setSelectionMode(QAbstractItemView::SingleSelection);
    // The model is parented to the view because setModel does not take ownership; this way it is
    // deleted with its view.
    view->setModel(new ui::DataSetModel(ds, fields, view));
    return view;
}

// Ends the data set's transaction without writing. The active check lets callers use it at points
// where the transaction may already have ended.
void rollback(db::DataSet &ds)
{
    if (ds.transaction().isActive())
        ds.transaction().rollback();
}

} // namespace

// --- the designer --------------------------------------------------------------------------

TEditResultsTemplate::TEditResultsTemplate(db::Connection &conn, QWidget *parent)
    : ui::Form(parent), TemplateRows(conn), UnusedTypes(conn), AllTypes(conn), TemplateList(conn), conn_(conn)
{
    setObjectName(QStringLiteral("EditResultsTemplate"));
    setWindowTitle(QStringLiteral("Result Template Designer"));
    TemplateRows.setSelectSql(ResultTemplateRowsSql());
    // A row is identified by template and type together, so both columns are the key; RESULT_ID
    // alone would match the other types of the same template too.
    TemplateRows.setUpdateTable(QStringLiteral("RESULTCTRL"), {QStringLiteral("RESULT_ID"), QStringLiteral("RESULT_TYPE_ID")});
    // Cached updates keep grid edits in memory, which is what lets reject() throw them away with
    // cancelUpdates().
    TemplateRows.setCachedUpdates(true);
    UnusedTypes.setSelectSql(UnusedResultTypesSql());
    UnusedTypes.setUpdateMode(db::UpdateMode::ReadOnly);
    AllTypes.setSelectSql(AllResultTypesSql());
    AllTypes.setUpdateMode(db::UpdateMode::ReadOnly);
    TemplateList.setSelectSql(ResultTemplateListSql());
    TemplateList.setUpdateMode(db::UpdateMode::ReadOnly);
    registerDataSet(QStringLiteral("TemplateQuery"), TemplateRows);
    registerDataSet(QStringLiteral("UnusedQuery"), UnusedTypes);
    registerDataSet(QStringLiteral("AllTypesQuery"), AllTypes);
    registerDataSet(QStringLiteral("TemplateListQuery"), TemplateList);
    // Held in a std::function so that a caller can replace the dialog. It returns true only on
    // acceptance, and callers test it for being empty before the call, since calling an empty
    // std::function throws.
    editResultType = [this](int id) {
        TAddResultFieldForm form(conn_, this);
        form.ResultTypeID = id;
        return form.exec() == QDialog::Accepted;
    };

    auto *layout = new QVBoxLayout(this);
    auto *top = new QHBoxLayout;
    TemplateCombo = new QComboBox;
    btnAddTemplate = new QPushButton(QStringLiteral("New Template"));
    top->addWidget(new QLabel(QStringLiteral("Template")));
    top->addWidget(TemplateCombo, 1);
    top->addWidget(btnAddTemplate);
    layout->addLayout(top);
    auto *grids = new QGridLayout;
    btnEditTemplateType = new QPushButton(QStringLiteral("Edit"));
    btnSmallEdit = new QPushButton(QStringLiteral("Edit"));
    btnNewType = new QPushButton(QStringLiteral("New"));
    grids->addWidget(new QLabel(QStringLiteral("Template Fields")), 0, 0);
    grids->addWidget(btnEditTemplateType, 0, 1);
    grids->addWidget(new QLabel(QStringLiteral("Unused Fields")), 0, 3);
    grids->addWidget(btnNewType, 0, 4);
    grids->addWidget(btnSmallEdit, 0, 5);
    // The name comes from the result type and is read-only here. OTHERTEAM holds a RESULT_TYPE_ID
    // and is shown as the matching NAME through AllTypes, so that data set has to be open for the
    // names to be found.
    TemplateGrid = grid(TemplateRows,
                        {{"NAME", "Result Type", ui::FieldKind::Text, {}, -1, ui::ReadOnlyRule::ReadOnly},
                         {"OTHERTEAM", "Matching Result(Other Team)", ui::FieldKind::Lookup,
                          ui::Lookup::fromDataSet(AllTypes, "RESULT_TYPE_ID", "NAME")},
                         {"POINTS", "Points", ui::FieldKind::Number}});
    UnusedGrid = grid(UnusedTypes, {{"NAME", "Result Type"}, {"POINTS", "Points", ui::FieldKind::Number}});
    // The unused types are only chosen from here; their values are changed through the Edit button
    // and the type dialog.
    UnusedGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    auto *moves = new QVBoxLayout;
    btnAdd = new QPushButton(QStringLiteral("Add"));
    btnRemove = new QPushButton(QStringLiteral("Remove"));
    moves->addStretch();
    moves->addWidget(btnAdd);
    moves->addWidget(btnRemove);
    moves->addStretch();
    grids->addWidget(TemplateGrid, 1, 0, 1, 2);
    grids->addLayout(moves, 1, 2);
    grids->addWidget(UnusedGrid, 1, 3, 1, 3);
    layout->addLayout(grids, 1);
    auto *buttons = new QHBoxLayout;
    SaveButton = new QPushButton(QStringLiteral("OK"));
    CancelButton = new QPushButton(QStringLiteral("Cancel"));
    HelpButton = new QPushButton(QStringLiteral("Help"));
    buttons->addStretch();
    buttons->addWidget(SaveButton);
    buttons->addWidget(CancelButton);
    buttons->addWidget(HelpButton);
    layout->addLayout(buttons);

    // The activated signal comes from a user's choice and not from setCurrentIndex, so code that
    // sets the index must load the grids itself, as FormShow and SpeedButtonAddClick do.
    connect(TemplateCombo, &QComboBox::activated, this, &TEditResultsTemplate::TemplateComboClick);
    connect(btnAddTemplate, &QPushButton::clicked, this, &TEditResultsTemplate::SpeedButtonAddClick);
    connect(btnAdd, &QPushButton::clicked, this, &TEditResultsTemplate::AddTypeClick);
    connect(btnRemove, &QPushButton::clicked, this, &TEditResultsTemplate::RemoveRowClick);
    connect(btnNewType, &QPushButton::clicked, this, &TEditResultsTemplate::NewTypeClick);
    connect(btnSmallEdit, &QPushButton::clicked, this, &TEditResultsTemplate::btnSmallEditClick);
    connect(btnEditTemplateType, &QPushButton::clicked, this, &TEditResultsTemplate::EditTemplateTypeClick);
    connect(SaveButton, &QPushButton::clicked, this, &TEditResultsTemplate::SaveButtonClick);
    connect(CancelButton, &QPushButton::clicked, this, &TEditResultsTemplate::CancelButtonClick);
    connect(HelpButton, &QPushButton::clicked, this, [this] { ShowHelpTopic(this); });
}

TEditResultsTemplate::~TEditResultsTemplate() = default;

// Loading waits for the first show so that the caller can set TemplateID after construction. The
// shown_ flag keeps a later show event, such as after hiding, from loading again over the edits.
void TEditResultsTemplate::showEvent(QShowEvent *event)
{
    if (!shown_)
        FormShow();
    ui::Form::showEvent(event);
}

void TEditResultsTemplate::FormShow()
{
    shown_ = true;
    // Points and other results are changed only with the edit right.
    TemplateGrid->setEditTriggers(MayWrite(NoArea, wkEdit) ? QAbstractItemView::AllEditTriggers
                                                                : QAbstractItemView::NoEditTriggers);
    FillTemplateCombo();
    // A TemplateID that is not in the list gives -1, which leaves the combo without a selection;
    // the grids are still loaded for that id.
    const int index = int(TemplateIds.indexOf(QString::number(TemplateID)));
    TemplateCombo->setCurrentIndex(index);
    UpdateGrid(TemplateID);
}

// Fills the combo and TemplateIds in step, so that entry n of one belongs to entry n of the other.
// Anything that adds, removes or sorts entries must treat both alike, or a choice would lead to
// the wrong template.
void TEditResultsTemplate::FillTemplateCombo()
{
    OpenDataSet(TemplateList);
    TemplateCombo->clear();
    TemplateIds.clear();
    for (int r = 0; r < TemplateList.recordCount(); ++r) {
        TemplateCombo->addItem(TemplateList.value(r, TemplateList.fieldIndex(QStringLiteral("NAME"))).toString());
        TemplateIds << TemplateList.value(r, TemplateList.fieldIndex(QStringLiteral("RESULT_ID"))).toString();
    }
    TemplateList.close();
}

// Reloads both grids for one template. It runs after a change to the template's rows or to a type,
// so that a type just added leaves the unused list and a removed one returns to it.
void TEditResultsTemplate::UpdateGrid(int templateId)
{
    // Opened before the template rows because their OTHERTEAM column looks up its names here.
    OpenDataSet(AllTypes);
    TemplateRows.close();
    // The parameter is set while the data set is closed and takes effect with the open that
    // follows.
    TemplateRows.setParam(QStringLiteral("TemplateID"), templateId);
    OpenDataSet(TemplateRows);
    UnusedTypes.setParam(QStringLiteral("TemplateID"), templateId);
    OpenDataSet(UnusedTypes);
}

void TEditResultsTemplate::TemplateComboClick()
{
    const int index = TemplateCombo->currentIndex();
    // The combo's index is -1 when nothing is selected, and then the current template stays as it
    // is.
    if (index < 0 || index >= TemplateIds.size())
        return;
    TemplateID = TemplateIds.at(index).toInt();
    UpdateGrid(TemplateID);
}

// Makes the record selected in each grid the data set's current one. Grid rows count from 0 and
// record numbers from 1, so grid row 2 becomes record 3. Without a selection, or with a closed or
// empty data set, the record position is left alone.
void TEditResultsTemplate::syncCurrentRows()
{
    if (TemplateGrid->currentIndex().isValid() && TemplateRows.isOpen() && !TemplateRows.isEmpty())
        TemplateRows.setRecNo(TemplateGrid->currentIndex().row() + 1);
    if (UnusedGrid->currentIndex().isValid() && UnusedTypes.isOpen() && !UnusedTypes.isEmpty())
        UnusedTypes.setRecNo(UnusedGrid->currentIndex().row() + 1);
}

void TEditResultsTemplate::SpeedButtonAddClick()
{
    if (!AllowedWrite(NoArea, wkAdd))
        return;
    const auto name = ui::dialogs().inputText(QStringLiteral("New Template"), QStringLiteral("Enter New Template Name"),
                                              QStringLiteral("New Template"));
    if (!name)
        return;
    // TemplateID is assigned inside the command, so if NewResultTemplate throws, the former
    // template remains the current one.
    if (!RunCommand(QStringLiteral("adding a result template"),
                    [&] { TemplateID = NewResultTemplate(conn_, *name); }))
        return;
    // The new template is shown: found by its key, as the list comes in no
    // particular order.
    const QString added = QString::number(TemplateID);
    FillTemplateCombo();
    TemplateCombo->setCurrentIndex(TemplateIds.indexOf(added));
    // Called directly because setting the index in code does not emit activated; this loads the
    // new template's grids.
    TemplateComboClick();
}

void TEditResultsTemplate::AddTypeClick()
{
    syncCurrentRows();
    // Nothing to add: the command does nothing.
    if (!UnusedTypes.isOpen() || UnusedTypes.isEmpty())
        return;
    // The type's points and matching result are taken over as starting values. The template row
    // holds its own copy, so the points can later differ from the type's.
    const QVariant typeId = UnusedTypes.value(QStringLiteral("RESULT_TYPE_ID"));
    const QVariant points = UnusedTypes.value(QStringLiteral("POINTS"));
    const QVariant other = UnusedTypes.value(QStringLiteral("OTHERTEAM"));
    TemplateRows.append();
    TemplateRows.setValue(QStringLiteral("RESULT_TYPE_ID"), typeId);
    TemplateRows.setValue(QStringLiteral("RESULT_ID"), TemplateID);
    TemplateRows.setValue(QStringLiteral("POINTS"), points);
    // A type with no matching result is stored as 0 and not NULL. For example, type 7 with 2
    // points and a NULL OTHERTEAM gives a row with type 7, points 2 and OTHERTEAM 0.
    TemplateRows.setValue(QStringLiteral("OTHERTEAM"), other.isNull() ? QVariant(0) : other);
    if (!SaveDataSet(TemplateRows, QStringLiteral("updating result template"), true))
        return;  // shown; the new row stays to be saved again
    UpdateGrid(TemplateID);
}

// Deletes the selected type from the template after a question, and commits at once without
// waiting for OK. The type itself remains and can be added again.
void TEditResultsTemplate::RemoveRowClick()
{
    syncCurrentRows();
    // The order matters: the right is checked last, once there is a row to remove.
    if (!TemplateRows.isOpen() || TemplateRows.isEmpty() || !AllowedWrite(NoArea, wkDelete))
        return;
    if (!ui::dialogs().confirm(QStringLiteral("Are you sure you wish to remove %1 from the template?")
                                   .arg(TemplateRows.value(QStringLiteral("NAME")).toString()),
                               ui::Icon::Question))
        return;
    try {
        // Removal is itself a cached update, so applyUpdates has to send it to the database before
        // the commit can make it permanent.
        TemplateRows.remove();
        TemplateRows.applyUpdates();
        TemplateRows.transaction().commit();
    } catch (const db::DbError &e) {
        // The rollback comes before the message, so the transaction is not held open while the
        // user reads it.
        rollback(TemplateRows);
        ui::dialogs().message(QStringLiteral("An error has occurred deleting the template record, the message was \n") +
                                  e.message(),
                              ui::Icon::Error);
    }
    const int index = TemplateCombo->currentIndex();
    if (index >= 0 && index < TemplateIds.size())
        TemplateID = TemplateIds.at(index).toInt();
    // Runs after a failure as well, so the grid shows what the database holds: a row whose
    // deletion was rolled back appears again.
    UpdateGrid(TemplateID);
}

// The type is stored first and then edited, because the type dialog opens an existing row by its
// key. The id stays 0 until the insert returns one, and a failed insert ends here.
void TEditResultsTemplate::NewTypeClick()
{
    if (!AllowedWrite(NoArea, wkAdd))
        return;
    int id = 0;
    if (!RunCommand(QStringLiteral("inserting into ResultTypes"), [&] { id = NewResultType(conn_); }))
        return;
    if (editResultType && editResultType(id))
        UpdateGrid(TemplateID);
}

void TEditResultsTemplate::btnSmallEditClick()
{
    syncCurrentRows();
    if (!UnusedTypes.isOpen() || UnusedTypes.isEmpty() || !AllowedWrite(NoArea, wkEdit))
        return;
    // The dialog changes the type in RESULTTYPES, so the reload is needed to show its new name and
    // points in the grid.
    if (editResultType && editResultType(UnusedTypes.value(QStringLiteral("RESULT_TYPE_ID")).toInt()))
        UpdateGrid(TemplateID);
}

// Edits the type behind the selected template row. The row's own POINTS and OTHERTEAM belong to
// RESULTCTRL and are edited in the grid instead.
void TEditResultsTemplate::EditTemplateTypeClick()
{
    syncCurrentRows();
    if (!TemplateRows.isOpen() || TemplateRows.isEmpty() || !AllowedWrite(NoArea, wkEdit))
        return;
    if (editResultType && editResultType(TemplateRows.value(QStringLiteral("RESULT_TYPE_ID")).toInt()))
        UpdateGrid(TemplateID);
}

bool TEditResultsTemplate::SaveButtonClick()
{
    if (!AllowedWrite(NoArea, wkEdit))
        return false;
    if (!SaveDataSet(TemplateRows, QStringLiteral("updating template data"), true))
        return false;  // the error is shown; the edits stay for another try or Cancel
    accept();
    return true;
}

void TEditResultsTemplate::CancelButtonClick()
{
    reject();
}

// Overridden so that Escape and the window's close button, which QDialog also sends through
// reject(), drop the edits just as Cancel does.
void TEditResultsTemplate::reject()
{
    if (TemplateRows.isOpen()) {
        // A row still being edited is cancelled first, then the posted but unsaved changes are
        // dropped, and last the transaction is ended.
        if (TemplateRows.state() != db::DataSetState::Browse)
            TemplateRows.cancel();
        TemplateRows.cancelUpdates();
    }
    rollback(TemplateRows);
    ui::Form::reject();
}

// --- one result type -----------------------------------------------------------------------

TAddResultFieldForm::TAddResultFieldForm(db::Connection &conn, QWidget *parent)
    : ui::Form(parent), ResultType(conn), AllTypes(conn)
{
    setObjectName(QStringLiteral("AddResultFieldForm"));
    setWindowTitle(QStringLiteral("Add Result Field"));
    ResultType.setSelectSql(ResultTypeSql());
    // Only RESULTTYPES is written; AllTypes is read-only and serves the lookup of the other team's
    // result.
    ResultType.setUpdateTable(QStringLiteral("RESULTTYPES"), {QStringLiteral("RESULT_TYPE_ID")});
    ResultType.setCachedUpdates(true);
    AllTypes.setSelectSql(AllResultTypesSql());
    AllTypes.setUpdateMode(db::UpdateMode::ReadOnly);
    registerDataSet(QStringLiteral("ResultTypeQuery"), ResultType);
    auto *layout = new QVBoxLayout(this);
    IdLabel = new QLabel;
    layout->addWidget(IdLabel);
    Fields = new ui::FieldBindings(ResultType,
                                   {{"NAME", "Name"},
                                    {"ABBREVIATION", "Abbreviation"},
                                    {"OTHERTEAM", "Other Team's Result", ui::FieldKind::Lookup,
                                     ui::Lookup::fromDataSet(AllTypes, "RESULT_TYPE_ID", "NAME")},
                                    {"POINTS", "Points", ui::FieldKind::Number},
                                    {"SCOREFOR", "Score For"},
                                    {"SCOREAG", "Score Ag"}},
                                   this);
    layout->addWidget(Fields->panel());
    auto *buttons = new QHBoxLayout;
    btnOK = new QPushButton(QStringLiteral("OK"));
    btnCancel = new QPushButton(QStringLiteral("Cancel"));
    btnHelp = new QPushButton(QStringLiteral("Help"));
    buttons->addStretch();
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    buttons->addWidget(btnHelp);
    layout->addLayout(buttons);
    connect(btnOK, &QPushButton::clicked, this, &TAddResultFieldForm::OkClick);
    connect(btnCancel, &QPushButton::clicked, this, &TAddResultFieldForm::CancelClick);
    connect(btnHelp, &QPushButton::clicked, this, &TAddResultFieldForm::CancelClick);
}

TAddResultFieldForm::~TAddResultFieldForm() = default;

// As in the designer, the first show does the loading, because ResultTypeID is set between
// construction and exec().
void TAddResultFieldForm::showEvent(QShowEvent *event)
{
    if (!shown_)
        FormShow();
    ui::Form::showEvent(event);
}

void TAddResultFieldForm::FormShow()
{
    shown_ = true;
    // Loaded before the type itself so that the bound lookup already has its names when the record
    // arrives.
    RefreshDataSet(AllTypes, true);
    ResultType.setParam(QStringLiteral("Result"), ResultTypeID);
    OpenDataSet(ResultType);
    IdLabel->setText(QString::number(ResultTypeID));
    // Puts the record into edit state at once for the bound fields. With no row for the id there
    // is nothing to edit, and the state stays Browse.
    if (!ResultType.isEmpty())
        ResultType.edit();
}

bool TAddResultFieldForm::OkClick()
{
    // Moves the typed values into the record. A non-empty result is the text of a problem, and the
    // dialog then stays open with nothing saved.
    if (const QString problem = Fields->submit(); !problem.isEmpty()) {
        ui::dialogs().message(problem, ui::Icon::Warning);
        return false;
    }
    // Empty scores are stored as NULL.
    if (ResultType.state() != db::DataSetState::Browse)
        for (const char *f : {"SCOREFOR", "SCOREAG"})
            if (ResultType.value(QString::fromLatin1(f)).toString().trimmed().isEmpty())
                ResultType.setValue(QString::fromLatin1(f), QVariant());
    if (!SaveDataSet(ResultType, QStringLiteral("updating result type"), true))
        return false;
    accept();
    return true;
}

// Drops the edits in the same order as the designer: the open record, the cached updates, then the
// transaction.
void TAddResultFieldForm::CancelClick()
{
    if (ResultType.isOpen()) {
        if (ResultType.state() != db::DataSetState::Browse)
            ResultType.cancel();
        ResultType.cancelUpdates();
    }
    if (ResultType.transaction().isActive())
        ResultType.transaction().rollback();
    reject();
}

} // namespace pennant::competitions
