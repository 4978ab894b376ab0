/*
 * Builds the user list window and the modal form that edits one user. The list hands its add and
 * edit work to openUserForm, which loads a fresh TUsersForm through OpenFormWith, shows it and
 * returns the saved USER_ID. In the form, users_ holds the row being edited and levels_ supplies
 * the choices for the level. OpenFormWith also keeps the password and id as loaded; validate and
 * beforePost compare against them, so it has to run before the form is shown.
 */
#include "organisation/forms/UsersForms.h"

#include "core/CommandWindowRights.h"

#include "organisation/UserAdministration.h"

#include "core/EPYCException.h"
#include "core/SqlHelpers.h"
#include "core/ErrorBox.h"
#include "core/Rights.h"

#include <platform/db/DbError.h>
#include <platform/dialogs/Dialogs.h>

#include <QCloseEvent>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace pennant::organisation {

namespace {

// Used both as the column name in users_ and as the key of the input field, so reading, checking
// and focusing meet the same field.
const QString Password = QStringLiteral("PASSWORD_");

} // namespace

// ---------------------------------------------------------------- TUsersForm

TUsersForm::TUsersForm(db::Connection &connection, QWidget *parent)
    : RecordDialog(parent), connection_(connection), levels_(connection, db::TransactionOptions::readOnlyCommitted()),
      users_(connection)
{
    ui::declareCommand(this, CommandWindowRights(MainCommand::UserAdministration1Click));
    setObjectName(QStringLiteral("UsersForm"));
    setWindowTitle(QStringLiteral("User Administration"));
    levels_.setSelectSql(UserLevelChoicesSql());
    levels_.setUpdateMode(db::UpdateMode::ReadOnly);
    // Opened ahead of buildRecord below, whose LEVEL_ lookup is made from this data set.
    levels_.open();
    users_.setSelectSql(UserRecordSql());
    users_.setUpdateTable(QStringLiteral("USERS"), {QStringLiteral("USER_ID")});
    users_.setUpdateMode(db::UpdateMode::EditInsert);
    // The empty id serves only to open the query; OpenFormWith sets the real one and refreshes.
    users_.setParam(QStringLiteral("UserID"), QString());
    users_.open();
    buildRecord(users_,
                {{"USER_ID", "Username", ui::FieldKind::Text},
                 {"PASSWORD_", "Password", ui::FieldKind::Text},
                 {"LEVEL_", "Level", ui::FieldKind::Lookup, ui::Lookup::fromDataSet(levels_, "LEVEL_", "USERLEVEL")},
                 {"DESCRIPTION", "Description", ui::FieldKind::Text}});
    if (QLineEdit *pw = editor(Password))
        pw->setEchoMode(QLineEdit::Password);
    if (QLineEdit *id = editor(QStringLiteral("USER_ID")))
        id->setMaxLength(UserIdLength);
    // QComboBox::activated comes only from the user's own choice, so filling the form from a
    // loaded row does not run levelChosen.
    if (auto *level = qobject_cast<QComboBox *>(fields()->editor(QStringLiteral("LEVEL_"))))
        connect(level, &QComboBox::activated, this, [this] { levelChosen(); });
    registerDataSet(QStringLiteral("FIBUserQuery"), users_);
    registerDataSet(QStringLiteral("FIBLevelQuery"), levels_);
}

// Null when the field's editor is not a line edit, so callers test the result.
QLineEdit *TUsersForm::editor(const QString &field) const
{
    return qobject_cast<QLineEdit *>(fields()->editor(field));
}

void TUsersForm::OpenFormWith(const QString &userId)
{
    users_.setParam(QStringLiteral("UserID"), userId);
    RefreshDataSet(users_, true);
    // Cleared first, so a form opened for a new user keeps nothing from a user loaded earlier.
    loadedPassword_.clear();
    loadedUserId_.clear();
    // An empty id gives a new row whatever the query returned, and so does an id whose user has
    // been deleted in the meantime.
    if (users_.isEmpty() || userId.isEmpty()) {
        users_.append();
    } else {
        // The password as stored; an untouched password field still equals it when beforePost
        // compares.
        loadedPassword_ = users_.value(Password).toString();
        loadedUserId_ = users_.value(QStringLiteral("USER_ID")).toString();
        users_.edit();
    }
}

void TUsersForm::showEvent(QShowEvent *event)
{
    RecordDialog::showEvent(event);
    // levels_ was first read when the form was built; levels changed since then are picked up at
    // each showing.
    RunCommand(QStringLiteral("reading the security levels"), [this] {
        RefreshDataSet(levels_, {RefreshTransaction::Commit});
    });
    fields()->revert();
    if (QLineEdit *id = editor(QStringLiteral("USER_ID")))
        id->setFocus();
}

// Fills in the chosen level's LEVELDESC as the description, but only where the description is
// still blank, so a text the user typed is kept.
void TUsersForm::levelChosen()
{
    if (users_.state() == db::DataSetState::Browse)
        return;
    // The editors' contents go into users_ first, since the checks below read the data set; a
    // non-empty result ends the method with nothing filled in.
    if (!fields()->submit().isEmpty())
        return;
    if (!users_.value(QStringLiteral("DESCRIPTION")).toString().isEmpty())
        return;
    const QVariant level = users_.value(QStringLiteral("LEVEL_"));
    if (!level.isNull() && levels_.locate(QStringLiteral("LEVEL_"), level))
        users_.setValue(QStringLiteral("DESCRIPTION"), levels_.value(QStringLiteral("LEVELDESC")));
}

// Returns an empty text when the record may be saved, else the message for the user, with the
// focus put on the refused field. The check for a free id, which needs the connection, runs only
// once the record itself has passed.
QString TUsersForm::validate()
{
    const QString password = users_.value(Password).toString();
    const QString userId = users_.value(QStringLiteral("USER_ID")).toString();
    auto refusal = CheckUserRecord(userId, users_.value(QStringLiteral("LEVEL_")), password, loadedPassword_);
    if (!refusal)
        refusal = CheckUserIdFree(connection_, userId, loadedUserId_);
    if (!refusal)
        return {};
    // A refusal for anything but the id or the password lands on the level.
    const QString field = refusal->field == UserField::UserId     ? QStringLiteral("USER_ID")
                          : refusal->field == UserField::Password ? Password
                                                                  : QStringLiteral("LEVEL_");
    if (QWidget *w = fields()->editor(field)) {
        w->setFocus();
        // In a line edit the refused text is also selected, so typing replaces it.
        if (auto *line = qobject_cast<QLineEdit *>(w))
            line->selectAll();
    }
    return refusal->message;
}

// Replaces a changed password with the result of StoredPassword. If the loaded value is D and the
// field still holds D, nothing is set; if it holds abc, StoredPassword(abc, D) is stored. With no
// loaded password the call is made in either case. The text as typed is kept for saveFailed.
void TUsersForm::beforePost()
{
    typedPassword_ = users_.value(Password).toString();
    if (typedPassword_ != loadedPassword_ || loadedPassword_.isEmpty())
        users_.setValue(Password, StoredPassword(typedPassword_, loadedPassword_));
}

// Left in the row, the digest could be taken for a newly typed password at the next OK and be
// passed to StoredPassword again.
void TUsersForm::saveFailed()
{
    // What the user typed stays in the form, not its digest.
    if (users_.state() != db::DataSetState::Browse)
        users_.setValue(Password, typedPassword_);
}

QString TUsersForm::failureText(const QString &) const { return QStringLiteral("An error has occurred saving this data"); }

// ---------------------------------------------------------------- TEditUserForm

TEditUserForm::TEditUserForm(db::Connection &connection, QWidget *parent)
    : FormWidget(parent), connection_(connection), users_(connection, db::TransactionOptions::readOnlyCommitted()),
      list_(users_, this)
{
    ui::declareCommand(this, CommandWindowRights(MainCommand::UserAdministration1Click));
    setObjectName(QStringLiteral("EditUserForm"));
    setWindowTitle(QStringLiteral("User Administration"));
    users_.setSelectSql(UserListSql());
    // Read-only: deletion goes through DeleteUser below, and changes go through the user form's
    // own data set.
    users_.setUpdateMode(db::UpdateMode::ReadOnly);
    users_.open();
    ui::ListEditDef def;
    def.grid = {{"USER_ID", "Username", ui::FieldKind::Text},
                {"DESCRIPTION", "Description", ui::FieldKind::Text},
                {"LEVEL_", "Level", ui::FieldKind::Number, {}, 0}};
    def.gridName = QStringLiteral("grdUsers");
    def.dataSetName = QStringLiteral("FIBUsersQuery");
    def.keyField = QStringLiteral("USER_ID");
    def.countNoun = QStringLiteral("users");
    def.readPhrase = QStringLiteral("reading the users");
    def.deletePhrase = QStringLiteral("deleting the user");
    def.closeText = QStringLiteral("&Close");
    def.rights = ListWriteRights();
    list_.openRecord = [this](bool adding) { return openUserForm(adding); };
    // The signed-in user is refused before any question is asked; for others the answer to the
    // question is the result.
    list_.beforeDelete = [this] {
        const QString id = users_.value(QStringLiteral("USER_ID")).toString();
        if (IsSignedInUser(id)) {
            ui::dialogs().message(QStringLiteral("You cannot delete the currently logged in user!"), ui::Icon::Warning);
            return false;
        }
        return ui::dialogs().confirm(QStringLiteral("Are you sure you want to delete the user %1?").arg(id),
                                     ui::Icon::Warning);
    };
    list_.removeCurrent = [this] { DeleteUser(connection_, users_.value(QStringLiteral("USER_ID")).toString()); };
    list_.build(def);
    // Taken over once build() has run; these pointers are null until then.
    btnAdd = list_.btnAdd;
    btnEdit = list_.btnEdit;
    btnDelete = list_.btnDelete;
    lblCount = list_.lblCount;
    btnHelp = list_.btnHelp;
    btnClose = list_.btnClose;
}

TEditUserForm::~TEditUserForm() = default;

void TEditUserForm::showEvent(QShowEvent *event)
{
    FormWidget::showEvent(event);
    list_.shown();
}

void TEditUserForm::closeEvent(QCloseEvent *event)
{
    list_.closing();
    FormWidget::closeEvent(event);
}

// Returns the id of the saved user, or an invalid QVariant when the user could not be read or the
// form was not accepted.
QVariant TEditUserForm::openUserForm(bool adding)
{
    const QString id = adding ? QString() : users_.value(QStringLiteral("USER_ID")).toString();
    // A new form for each call, so the loaded password and id of one user cannot reach the edit of
    // another.
    TUsersForm form(connection_, this);
    if (!RunCommand(QStringLiteral("reading the user"), [&] { form.OpenFormWith(id); }))
        return {};
    if (showUserForm(form) != QDialog::Accepted)
        return {};
    // Read from the form and not from `id`, which is empty for a new user and out of date if the
    // id was edited.
    return form.user().value(QStringLiteral("USER_ID"));
}

void TEditUserForm::Reload(const QVariant &userId) { list_.reload(userId); }

void TEditUserForm::AddBtnClick() { list_.addRecord(); }

void TEditUserForm::EditBtnClick() { list_.editRecord(); }

void TEditUserForm::DeleteBtnClick() { list_.deleteRecord(); }

} // namespace pennant::organisation
