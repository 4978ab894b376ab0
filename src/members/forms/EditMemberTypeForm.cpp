/*
 * Maintains the membership packages through two windows. The list reads them on a read-only
 * transaction and refuses to delete a package that members still hold. Adding or editing opens a
 * modal record dialog, which takes an ID, loads that row or starts a new one, and saves on its own
 * transaction. That save also offers to bring current holders into line when the package's terms
 * have changed, and commits both together. If it fails, the transaction is rolled back and the
 * typed values are put back into the row for another try.
 */
#include "members/forms/EditMemberTypeForm.h"


#include "core/EPYCException.h"
#include "core/ErrorBox.h"
#include "core/KeyAllocation.h"
#include "core/ShellHelpers.h"
#include "core/SqlHelpers.h"
#include "core/Rights.h"
#include "members/MembershipPackage.h"
#include "members/forms/MemberDialogParts.h"
#include "shell/forms/WaitForm.h"

#include <platform/db/Connection.h>
#include <platform/db/DbError.h>
#include <platform/db/Query.h>
#include <platform/db/Statements.h>
#include <platform/dialogs/Dialogs.h>
#include <platform/ui/DataSetModel.h>

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace pennant {

namespace {

// The package's terms: a change of one offers to update its holders.
const char *const termFields[] = {"FEE", "JOININGFEE", "DURATION", "DURATIONTYPE", "STARTDATE", "ENDDATE", "DUEDATE"};

const QString gridKey = QStringLiteral("Software\\Kestrelby\\Pennantry\\v7\\EditPostcodeFormGrid");
const QString gridLayout = QStringLiteral("Member Package Grid Layout");

} // namespace

// The package dialog ---------------------------------------------------------------------------

TMemberTypeForm::TMemberTypeForm(db::Connection &conn, QWidget *parent)
    : RecordDialog(parent), tr_(conn), FIBMemberTypeQuery(tr_)
{
    setObjectName(QStringLiteral("MemberTypeForm"));
    setWindowTitle(QStringLiteral("Member Package Administration"));
    FIBMemberTypeQuery.setName(QStringLiteral("FIBMemberTypeQuery"));
    FIBMemberTypeQuery.setSelectSql(PackageRecordSql());
    FIBMemberTypeQuery.setUpdateTable(QStringLiteral("MEMBERTYPE"), {QStringLiteral("MEMBERTYPEID")});
    // The query is first opened on ID -1 so that it is already open when the field bindings below
    // are built. OpenFormWith closes it and opens it again with the real ID.
    FIBMemberTypeQuery.setParam(QStringLiteral("ID"), -1);
    registerDataSet(QStringLiteral("FIBMemberTypeQuery"), FIBMemberTypeQuery);
    RunCommand(QStringLiteral("opening the membership package"), [&] {
        FIBMemberTypeQuery.open();
    });
    using ui::FieldKind;
    auto *columns = new QHBoxLayout;
    // The key is shown but can't be typed over: OpenFormWith sets it for a new row, and updates
    // find their row by it. The blank duration type lets a package go without a unit.
    auto left = QList<ui::FieldDef>{
        {"MEMBERTYPEID", "ID", FieldKind::Number, {}, 0, ui::ReadOnlyRule::ReadOnly},
        {"DESCRIPTION", "Description", FieldKind::Text},
        {"ABBREV", "Abbreviation", FieldKind::Text},
        {"DURATION", "Duration", FieldKind::Number, {}, 0},
        {"DURATIONTYPE", "Duration Type", FieldKind::Lookup,
         ui::Lookup::fromPairs({{QStringLiteral(""), ""},
                                {QStringLiteral("days"), "days"},
                                {QStringLiteral("months"), "months"},
                                {QStringLiteral("weeks"), "weeks"},
                                {QStringLiteral("years"), "years"}})},
        {"ISACTIVE", "Active", FieldKind::Check}};
    auto right = QList<ui::FieldDef>{{"JOININGFEE", "Joining Fee", FieldKind::Number, {}, 2},
                                     {"FEE", "Fee", FieldKind::Number, {}, 2},
                                     {"ISTAXED", "Inc. Tax", FieldKind::Check},
                                     {"STARTDATE", "Start Date", FieldKind::Date},
                                     {"ENDDATE", "End Date", FieldKind::Date},
                                     {"DUEDATE", "Due Date", FieldKind::Date}};
    setSavePhrase(QStringLiteral("updating membership data"));
    QVBoxLayout *main = buildRecord(FIBMemberTypeQuery, left);
    // A second set of bindings on the same query, beside the one buildRecord makes. fields()
    // covers only the left column, so validate, hasOtherChanges and editor each have to deal with
    // feeFields_ themselves.
    feeFields_ = std::make_unique<ui::FieldBindings>(FIBMemberTypeQuery, right, this);
    // buildRecord has already placed the left panel in the main layout. It is taken out there,
    // which does not delete it, so that it can share a row with the fee panel.
    main->removeWidget(fields()->panel());
    columns->addWidget(fields()->panel(), 1);
    columns->addWidget(feeFields_->panel(), 1);
    main->addLayout(columns);
    main->addStretch();
    setFixedSize(548, 346);
}

TMemberTypeForm::~TMemberTypeForm()
{
    // The bindings refer to the query, so they go before the cancel below changes its state. An
    // exception leaving a destructor would end the program, hence the catch of everything.
    feeFields_.reset();
    try {
        if (IsEditing(FIBMemberTypeQuery))
            FIBMemberTypeQuery.cancel();
        if (tr_.isActive())
            tr_.rollback();
    } catch (...) {
    }
}

// Must be called before exec(). An ID without a row means a new package: a row is appended under
// that ID, active and taxed by default. Otherwise the existing row goes straight into edit mode.
void TMemberTypeForm::OpenFormWith(int id)
{
    id_ = id;
    RunCommand(QStringLiteral("opening the membership package"), [&] {
        FIBMemberTypeQuery.close();
        FIBMemberTypeQuery.setParam(QStringLiteral("ID"), id);
        FIBMemberTypeQuery.open();
        if (FIBMemberTypeQuery.isEmpty()) {
            FIBMemberTypeQuery.append();
            FIBMemberTypeQuery.setValue(QStringLiteral("MEMBERTYPEID"), id);
            FIBMemberTypeQuery.setValue(QStringLiteral("ISACTIVE"), QStringLiteral("T"));
            FIBMemberTypeQuery.setValue(QStringLiteral("ISTAXED"), QStringLiteral("T"));
            FIBMemberTypeQuery.setValue(QStringLiteral("RECSTATUS"), 1);
        } else {
            FIBMemberTypeQuery.edit();
        }
    });
    // Snapshot of the terms in termFields order, taken after the row is ready. termsChanged
    // compares against it by position, so both must follow the same list.
    loadedTerms_.clear();
    for (const char *f : termFields)
        loadedTerms_ << FIBMemberTypeQuery.value(QString::fromLatin1(f));
    if (QWidget *d = editor(QStringLiteral("DESCRIPTION")))
        d->setFocus();
}

// Looks in the left column first, then in the fee column, so callers need not know which panel
// holds a field.
QWidget *TMemberTypeForm::editor(const QString &field) const
{
    if (QWidget *e = fields()->editor(field))
        return e;
    return feeFields_->editor(field);
}

// A term counts as changed when it goes from null to a value or back, or when its text differs. A
// fee going from 50 to 60 or a cleared end date gives true; a new description alone gives false,
// as it is not in termFields.
bool TMemberTypeForm::termsChanged() const
{
    int i = 0;
    for (const char *f : termFields) {
        const QVariant now = FIBMemberTypeQuery.value(QString::fromLatin1(f));
        const QVariant before = loadedTerms_.value(i++);
        if (now.isNull() != before.isNull() || (!now.isNull() && now.toString() != before.toString()))
            return true;
    }
    return false;
}

void TMemberTypeForm::reopenWith(const QVariantList &values, bool wasNew)
{
    // The rolled-back row comes back as the user left it.
    RefreshDataSet(FIBMemberTypeQuery, false);
    // A new package has no row after the rollback, so it is appended again. The empty check does
    // the same for an existing package whose row can no longer be read.
    if (wasNew || FIBMemberTypeQuery.isEmpty())
        FIBMemberTypeQuery.append();
    else
        FIBMemberTypeQuery.edit();
    // Values go back by field index, in the order store() collected them. The key is among them,
    // so a new package keeps its ID.
    for (int f = 0; f < FIBMemberTypeQuery.fieldCount() && f < values.size(); ++f)
        FIBMemberTypeQuery.setValue(f, values.at(f));
}

QString TMemberTypeForm::validate()
{
    // The fee column is submitted first, and its problem text, if any, stops the save. An empty
    // result means the record may be stored.
    if (const QString problem = feeFields_->submit(); !problem.isEmpty())
        return problem;
    // Trimmed, so a description of blanks alone is refused too.
    if (FIBMemberTypeQuery.value(QStringLiteral("DESCRIPTION")).toString().trimmed().isEmpty()) {
        if (QWidget *d = editor(QStringLiteral("DESCRIPTION")))
            d->setFocus();
        return QStringLiteral("You must enter a description for the membership type");
    }
    return {};
}

void TMemberTypeForm::store()
{
    // The state, the terms and the values are all read before post(), which ends the insert or
    // edit state. The catch block below needs them to rebuild the row.
    const bool changed = termsChanged();
    const bool wasNew = FIBMemberTypeQuery.state() == db::DataSetState::Insert;
    QVariantList values;
    for (int f = 0; f < FIBMemberTypeQuery.fieldCount(); ++f)
        values << FIBMemberTypeQuery.value(f);
    // -1 means that no holders were updated. Zero is a possible result of an update, so afterSave
    // tests for 0 or more.
    updated_ = -1;
    const bool saved = RunCommand(EveryFailureIn(QStringLiteral("updating membership data")), [&] {
        try {
            if (IsEditing(FIBMemberTypeQuery))
                FIBMemberTypeQuery.post();
            // Holders are counted only when an existing package has changed terms; otherwise the
            // count stays 0 and no question appears. With 12 holders and a new fee the user is
            // asked about 12 members. Answering No still saves the package.
            const int holders = changed && !wasNew ? CountPackageHolders(tr_, id_) : 0;
            if (holders > 0
                && ui::dialogs().ask(QStringLiteral("Would you like to update the %1 member(s) who currently have this "
                                                    "membership package?")
                                         .arg(holders),
                                     ui::Button::Yes | ui::Button::No, ui::Icon::Warning)
                       == ui::Button::Yes) {
                const std::unique_ptr<WaitProgress> wait = ShowWaitWindow(this);
                // Runs on the dialog's transaction after post(), so it works with the new terms,
                // and the commit below keeps the package and its holders together.
                updated_ = ReapplyMemberPackage(tr_, id_, *wait);
            }
            tr_.commit();
        } catch (const std::exception &) {
            try {
                if (tr_.isActive())
                    tr_.rollback();
                reopenWith(values, wasNew);
            } catch (const db::DbError &) {
                // The failure being shown is what the user is told; the row stays as it is.
            }
            // Passed on so that RunCommand sees the failure and returns false, after the row has
            // been restored.
            throw;
        }
    });
    // RunCommand has turned the exception into false. Throwing again keeps the caller from taking
    // the save as done.
    if (!saved)
        throw Shown{};
}

// store() rolled back and restored what was typed.
void TMemberTypeForm::rollBackSave(bool) {}

// The pointer is empty until the constructor has built the fee column and again once the
// destructor has reset it.
bool TMemberTypeForm::hasOtherChanges() const { return feeFields_ && feeFields_->isModified(); }

void TMemberTypeForm::afterSave()
{
    if (updated_ >= 0)
        ui::dialogs().message(QStringLiteral("Update complete."), ui::Icon::Information);
}

void TMemberTypeForm::CancelBtnClick()
{
    try {
        if (IsEditing(FIBMemberTypeQuery))
            FIBMemberTypeQuery.cancel();
        if (tr_.isActive())
            tr_.rollback();
    } catch (const db::DbError &) {
    }
    // Closes the dialog even when the rollback failed. The result 2 is neither Qt's Accepted (1)
    // nor Rejected (0).
    done(2);
}

// Qt calls reject() for the Escape key, so that way out cancels the edit and rolls back as well.
void TMemberTypeForm::reject() { CancelBtnClick(); }

// The package list -----------------------------------------------------------------------------
// Large Add, Edit and Delete buttons above the grid, the count under it.

TEditMemberTypeForm::TEditMemberTypeForm(db::Connection &conn, QWidget *parent)
    : ListEditForm(MemberTypeQuery, parent), conn_(conn),
      MemberTypeQuery(conn, db::TransactionOptions::readOnlyCommitted())
{
    setObjectName(QStringLiteral("EditMemberTypeForm"));
    setWindowTitle(QStringLiteral("Member Package Administration"));
    MemberTypeQuery.setName(QStringLiteral("MemberTypeQuery"));
    MemberTypeQuery.setSelectSql(CurrentPackagesSql());
    // Nothing is written through this query: changes go through the dialog's transaction and
    // deletions through removeCurrent.
    MemberTypeQuery.setUpdateMode(db::UpdateMode::ReadOnly);
    RunCommand(QStringLiteral("reading the membership packages"), [&] {
        MemberTypeQuery.open();
    });

    using ui::FieldKind;
    ui::ListEditDef def;
    def.dataSetName = QStringLiteral("MemberTypeQuery");
    def.grid = {{"MEMBERTYPEID", "ID", FieldKind::Number, {}, 0},
                {"DESCRIPTION", "Membership Package"},
                {"ABBREV", "Abbreviation"},
                {"DURATION", "Duration", FieldKind::Number, {}, 0},
                {"DURATIONTYPE", "Duration Type"},
                {"ISACTIVE", "Active", FieldKind::Check},
                {"JOININGFEE", "Joining Fee", FieldKind::Number, {}, 2},
                {"FEE", "Fee", FieldKind::Number, {}, 2},
                {"ISTAXED", "Inc Tax", FieldKind::Check},
                {"STARTDATE", "Start Date", FieldKind::Date},
                {"ENDDATE", "End Date", FieldKind::Date},
                {"DUEDATE", "Due Date", FieldKind::Date}};
    def.gridName = QStringLiteral("cxMemberPackageGrid");
    // Counted from 0 in def.grid, where the ID is 0. A column inserted before JOININGFEE means
    // raising this number.
    def.sortColumn = 6;  // the joining fee
    def.gridKey = gridKey;
    def.gridLayoutName = gridLayout;
    def.keyField = QStringLiteral("MEMBERTYPEID");
    def.countNoun = QStringLiteral("member packages");
    def.readPhrase = QStringLiteral("reading the membership packages");
    def.deletePhrase = QStringLiteral("deleting member types");
    def.closeText = QStringLiteral("Close");
    def.commandsOnTop = true;
    def.rights = ListWriteRights();
    editor().openRecord = [this](bool adding) { return openPackage(adding); };
    editor().beforeDelete = [this] { return confirmDelete(); };
    editor().removeCurrent = [this] {
        // The ID is read from the current row first and copied into the action, which deletes on a
        // transaction of its own.
        const int id = MemberTypeQuery.value(QStringLiteral("MEMBERTYPEID")).toInt();
        db::inAction(conn_, [id](db::Transaction &tr) { DeleteMemberPackage(tr, id); });
    };
    build(def);
    btnAdd->setText(QStringLiteral("Add"));
    btnEdit->setText(QStringLiteral("Edit"));
    btnDelete->setText(QStringLiteral("Delete"));
    btnHelp->setText(QStringLiteral("Help"));
    for (QPushButton *b : {btnAdd, btnEdit, btnDelete})
        b->setMinimumSize(90, 36);
    resize(972, 566);
}

TEditMemberTypeForm::~TEditMemberTypeForm() = default;

// Gives back the package's key, or an invalid QVariant when something failed. The dialog's result
// is not looked at, so the key is returned after a cancel too.
QVariant TEditMemberTypeForm::openPackage(bool adding)
{
    int key = 0;
    if (!RunCommand(EveryFailureIn(adding ? QStringLiteral("adding a membership package")
                                          : QStringLiteral("updating membership data")),
                    [&] {
                        if (adding) {
                            // The ID is allocated before the dialog opens. OpenFormWith finds no
                            // row under it and therefore starts a new package.
                            key = NextTableID(QStringLiteral("MemberType"), true).toInt();
                        } else {
                            key = MemberTypeQuery.value(QStringLiteral("MEMBERTYPEID")).toInt();
                        }
                        TMemberTypeForm dialog(conn_, this);
                        dialog.OpenFormWith(key);
                        dialog.exec();
                    }))
        return {};
    return key;
}

bool TEditMemberTypeForm::confirmDelete()
{
    const int id = MemberTypeQuery.value(QStringLiteral("MEMBERTYPEID")).toInt();
    const QString description = MemberTypeQuery.value(QStringLiteral("DESCRIPTION")).toString();
    int holders = 0;
    // If the holders can't be counted the answer is false, so the package stays.
    if (!RunCommand(QStringLiteral("deleting member types"), [&] {
            holders = db::readOnly(conn_, [id](db::Transaction &tr) { return CountPackageHolders(tr, id); });
        }))
        return false;
    // With 3 holders the user gets the message and nothing is deleted; only with 0 does the
    // question below appear.
    if (holders > 0) {
        ui::dialogs().message(QStringLiteral("%1 member(s) have this package. You must remove the package from these "
                                             "members before deleting it")
                                  .arg(holders),
                              ui::Icon::Warning);
        return false;
    }
    // Only Yes deletes (Help and No keep the package).
    return ui::dialogs().ask(QStringLiteral("Are you sure you want to delete %1 and all its associated data?").arg(description),
                             ui::Button::Yes | ui::Button::No | ui::Button::Help, ui::Icon::Warning)
        == ui::Button::Yes;
}

void OpenMembershipPackages(db::Connection &conn, QWidget *parent)
{
    TEditMemberTypeForm form(conn, parent);
    form.exec();
}

} // namespace pennant
