/*
 * Shows the list of mailing-list groups and lets the user add, edit or delete them. The
 * constructor opens the list query, fills in the definition and hooks of the shared list editor,
 * and then builds the window from them. Adding and editing both go through openGroup, which hands
 * the work to a TCategoryForm; deleting first passes mayDelete and then removes the current row's
 * group.
 */
#include "mail/forms/EditCategoryForm.h"

#include "mail/MailingGroups.h"
#include "mail/forms/CategoryForm.h"

#include "core/EPYCException.h"
#include "core/ErrorBox.h"
#include "core/KeyAllocation.h"
#include "core/Rights.h"
#include "platform/db/Statements.h"
#include "platform/db/Transaction.h"
#include "platform/dialogs/Dialogs.h"

#include <QPushButton>

namespace pennant::mail {

TEditCategoryForm::TEditCategoryForm(db::Connection &connection, QWidget *parent)
    : ListEditForm(groups_, parent), connection_(connection), groups_(connection)
{
    setObjectName(QStringLiteral("EditCategoryForm"));
    setWindowTitle(QStringLiteral("Mailing List Category Administration"));
    groups_.setSelectSql(GroupListSql());
    groups_.setUpdateTable(QStringLiteral("CATEGORY"), {QStringLiteral("CATEGORY_ID")});
    groups_.open();
    // Kept replaceable, so openGroup can prepare the form without being tied to a modal run.
    showGroup = [](TCategoryForm &form) { form.exec(); };

    ui::ListEditDef def;
    def.dataSetName = QStringLiteral("FIBCategoryQuery");
    def.grid = {{"CATEGORY_ID", "Group ID", ui::FieldKind::Number, {}, 0},
                {"NAME", "Group Name", ui::FieldKind::Text},
                {"IS_ACTIVE", "Active", ui::FieldKind::Check}};
    def.gridName = QStringLiteral("grdGroups");
    def.keyField = QStringLiteral("CATEGORY_ID");
    def.countNoun = QStringLiteral("groups");
    def.readPhrase = QStringLiteral("reading the groups");
    def.deletePhrase = QStringLiteral("deleting this data");
    def.closeText = QStringLiteral("&Close");
    def.rights = ListWriteRights();
    // The hooks are set before build, so they are in place for anything the editor calls while the
    // window is being made.
    editor().openRecord = [this](bool adding) { return openGroup(adding); };
    editor().beforeDelete = [this] { return mayDelete(); };
    editor().removeCurrent = [this] {
        DeleteGroup(groups_.transaction(), groups_.value(QStringLiteral("CATEGORY_ID")).toInt());
    };
    editor().rowChanged = [this] { updateButtons(); };
    build(def);
    grid()->setMinimumWidth(420);
    updateButtons();
}

TEditCategoryForm::~TEditCategoryForm() = default;

// Editing and deleting need a current row, so an empty or closed list disables both. Either button
// may not exist, hence the null checks.
void TEditCategoryForm::updateButtons()
{
    const bool rows = groups_.isOpen() && !groups_.isEmpty();
    if (btnEdit)
        btnEdit->setEnabled(rows);
    if (btnDelete)
        btnDelete->setEnabled(rows);
}

// Returns the key of the group worked on, whether its window ended with OK or Cancel. It stays
// null when adding fails before an id was allocated.
QVariant TEditCategoryForm::openGroup(bool adding)
{
    QVariant key = adding ? QVariant() : groups_.value(QStringLiteral("CATEGORY_ID"));
    RunCommand(adding ? QStringLiteral("adding a group") : QStringLiteral("editing a group"), [&] {
        // The new id has no row yet, and that is how OpenCategory recognises a new group.
        if (adding)
            key = NextTableID(QStringLiteral("Category"), true);
        TCategoryForm form(connection_, this);
        form.OpenCategory(key.toInt(), QString(), Member);
        showGroup(form);
    });
    return key;
}

// Only an empty group may be deleted: with 3 members the refusal is shown and no question asked,
// with 0 the user is asked to confirm. The count is read afresh from the database, and a failed
// count also returns false, so nothing is deleted on an unknown number.
bool TEditCategoryForm::mayDelete()
{
    const int id = groups_.value(QStringLiteral("CATEGORY_ID")).toInt();
    int members = 0;
    if (!RunCommand(QStringLiteral("deleting this data"), [&] {
            members = db::readOnly(connection_, [&](db::Transaction &tr) { return CountGroupMembers(tr, id); });
        }))
        return false;
    if (members > 0) {
        ui::dialogs().message(GroupHasMembersRefusal(members), ui::Icon::Warning);
        return false;
    }
    return ui::dialogs().confirm(QStringLiteral("Are you sure you want to delete this group?"), ui::Icon::Warning);
}

// Runs modally and returns when the list is closed; the form lives on the stack, so the connection
// has to last only that long.
void OpenMailingGroups(db::Connection &connection, QWidget *parent)
{
    TEditCategoryForm form(connection, parent);
    form.exec();
}

} // namespace pennant::mail
