#include "organisation/forms/UsersForms.h"

#include "organisation/UserAdministration.h"
#include "organisation/forms/AdminGrid.h"

#include "core/EPYCException.h"
#include "core/ErrorBox.h"
#include "core/UserRights.h"

#include <platform/db/DbError.h>
#include <platform/dialogs/Dialogs.h>

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace pennant::organisation {

namespace {

const QString Password = QStringLiteral("PASSWORD_");

} // namespace

// ---------------------------------------------------------------- TUsersForm

TUsersForm::TUsersForm(db::Connection &connection, QWidget *parent)
    : Form(parent), levels_(connection, db::TransactionOptions::readOnlyCommitted()), users_(connection)
{
    setObjectName(QStringLiteral("UsersForm"));
    setWindowTitle(QStringLiteral("User Administration"));
    levels_.setSelectSql(QStringLiteral("Select Level_,LevelDesc,Cast(Level_ as VarChar(5)) ||': '||LevelDesc as "
                                        "UserLevel from Levels\norder by Level_"));
    levels_.setUpdateMode(db::UpdateMode::ReadOnly);
    levels_.open();
    users_.setSelectSql(QStringLiteral("Select * From Users U Where U.User_ID = :UserID"));
    users_.setUpdateTable(QStringLiteral("USERS"), {QStringLiteral("USER_ID")});
    users_.setUpdateMode(db::UpdateMode::EditInsert);
    users_.setParam(QStringLiteral("UserID"), QString());
    users_.open();
    fields_ = new ui::FieldBindings(
        users_,
        {{"USER_ID", "Username", ui::FieldKind::Text},
         {"PASSWORD_", "Password", ui::FieldKind::Text},
         {"LEVEL_", "Level", ui::FieldKind::Lookup, ui::Lookup::fromDataSet(levels_, "LEVEL_", "USERLEVEL")},
         {"DESCRIPTION", "Description", ui::FieldKind::Text}},
        this);
    if (QLineEdit *pw = editor(Password))
        pw->setEchoMode(QLineEdit::Password);
    if (QLineEdit *id = editor(QStringLiteral("USER_ID")))
        id->setMaxLength(UserIdLength);
    if (auto *level = qobject_cast<QComboBox *>(fields_->editor(QStringLiteral("LEVEL_"))))
        connect(level, &QComboBox::activated, this, [this] { levelChosen(); });

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    btnOK = AddButton(this, buttons, "btnOK", "OK");
    btnCancel = AddButton(this, buttons, "btnCancel", "Cancel");
    btnHelp = AddButton(this, buttons, "btnHelp", "Help");
    auto *root = new QVBoxLayout(this);
    root->addWidget(fields_->panel());
    root->addLayout(buttons);
    registerDataSet(QStringLiteral("FIBUserQuery"), users_);
    registerDataSet(QStringLiteral("FIBLevelQuery"), levels_);
    connect(btnOK, &QPushButton::clicked, this, [this] { OKBtnClick(); });
    connect(btnCancel, &QPushButton::clicked, this, &TUsersForm::reject);
    connect(btnHelp, &QPushButton::clicked, this, &TUsersForm::helpRequested);
}

QLineEdit *TUsersForm::editor(const QString &field) const
{
    return qobject_cast<QLineEdit *>(fields_->editor(field));
}

void TUsersForm::OpenFormWith(const QString &userId)
{
    if (users_.isOpen())
        users_.close();
    if (users_.transaction().isActive())
        users_.transaction().rollback();
    users_.setParam(QStringLiteral("UserID"), userId);
    users_.open();
    loadedPassword_.clear();
    if (users_.isEmpty() || userId.isEmpty()) {
        users_.append();
    } else {
        loadedPassword_ = users_.value(Password).toString();
        users_.edit();
    }
}

void TUsersForm::showEvent(QShowEvent *event)
{
    Form::showEvent(event);
    RunCommand(QStringLiteral("reading the security levels"), [this] {
        levels_.close();
        if (levels_.transaction().isActive())
            levels_.transaction().commit();
        levels_.open();
    });
    fields_->revert();
    if (QLineEdit *id = editor(QStringLiteral("USER_ID")))
        id->setFocus();
}

void TUsersForm::levelChosen()
{
    if (users_.state() == db::DataSetState::Browse)
        return;
    if (!fields_->submit().isEmpty())
        return;
    if (!users_.value(QStringLiteral("DESCRIPTION")).toString().isEmpty())
        return;
    const QVariant level = users_.value(QStringLiteral("LEVEL_"));
    if (!level.isNull() && levels_.locate(QStringLiteral("LEVEL_"), level))
        users_.setValue(QStringLiteral("DESCRIPTION"), levels_.value(QStringLiteral("LEVELDESC")));
}

bool TUsersForm::OKBtnClick()
{
    if (const QString problem = fields_->submit(); !problem.isEmpty()) {
        ShowErrorMessage(problem);
        return false;
    }
    const QString password = users_.value(Password).toString();
    if (const auto refusal = CheckUserRecord(users_.value(QStringLiteral("USER_ID")).toString(),
                                             users_.value(QStringLiteral("LEVEL_")), password, loadedPassword_)) {
        const QString field = refusal->field == UserField::UserId     ? QStringLiteral("USER_ID")
                              : refusal->field == UserField::Password ? Password
                                                                      : QStringLiteral("LEVEL_");
        if (QWidget *w = fields_->editor(field)) {
            w->setFocus();
            if (auto *line = qobject_cast<QLineEdit *>(w))
                line->selectAll();
        }
        ShowErrorMessage(refusal->message);
        return false;
    }
    try {
        if (password != loadedPassword_ || loadedPassword_.isEmpty())
            users_.setValue(Password, StoredPassword(password, loadedPassword_));
        users_.post();
        users_.transaction().commit();
    } catch (const std::exception &) {
        try {
            if (users_.transaction().isActive())
                users_.transaction().rollback();
            // What the user typed stays in the form, not its digest.
            if (users_.state() != db::DataSetState::Browse)
                users_.setValue(Password, password);
        } catch (const std::exception &) {
        }
        ui::dialogs().message(QStringLiteral("An error has occurred saving this data"), ui::Icon::Error);
        return false;
    }
    accept();
    return true;
}

void TUsersForm::reject()
{
    try {
        if (users_.isOpen() && users_.state() != db::DataSetState::Browse)
            users_.cancel();
        if (users_.transaction().isActive())
            users_.transaction().rollback();
    } catch (const std::exception &) {
    }
    Form::reject();
}

// ---------------------------------------------------------------- TEditUserForm

TEditUserForm::TEditUserForm(db::Connection &connection, QWidget *parent)
    : FormWidget(parent), connection_(connection), users_(connection, db::TransactionOptions::readOnlyCommitted())
{
    setObjectName(QStringLiteral("EditUserForm"));
    setWindowTitle(QStringLiteral("User Administration"));
    users_.setSelectSql(QStringLiteral("Select * from Users\norder by User_ID"));
    users_.setUpdateMode(db::UpdateMode::ReadOnly);
    users_.open();
    grid_ = new TAdminGrid(users_,
                           {{"USER_ID", "Username", ui::FieldKind::Text},
                            {"DESCRIPTION", "Description", ui::FieldKind::Text},
                            {"LEVEL_", "Level", ui::FieldKind::Number, {}, 0}},
                           this);
    grid_->setObjectName(QStringLiteral("grdUsers"));
    const TAdminButtonBar bar = LayOutAdminList(this, grid_, {{"btnAdd", "&Add"}, {"btnEdit", "&Edit"}, {"btnDelete", "&Delete"}});
    btnAdd = bar.own[0];
    btnEdit = bar.own[1];
    btnDelete = bar.own[2];
    lblCount = bar.count;
    btnHelp = bar.help;
    btnClose = bar.close;
    registerDataSet(QStringLiteral("FIBUsersQuery"), users_);

    connect(btnAdd, &QPushButton::clicked, this, &TEditUserForm::AddBtnClick);
    connect(btnEdit, &QPushButton::clicked, this, &TEditUserForm::EditBtnClick);
    connect(grid_, &TAdminGrid::rowActivated, this, &TEditUserForm::EditBtnClick);
    connect(btnDelete, &QPushButton::clicked, this, &TEditUserForm::DeleteBtnClick);
    connect(btnHelp, &QPushButton::clicked, this, &TEditUserForm::helpRequested);
    connect(btnClose, &QPushButton::clicked, this, &QWidget::close);
    lblCount->setText(CountText(users_.recordCount(), QStringLiteral("users")));
}

TEditUserForm::~TEditUserForm() = default;

void TEditUserForm::Reload(const QVariant &userId)
{
    ReloadAdminList(grid_, QStringLiteral("USER_ID"), userId, QStringLiteral("reading the users"), lblCount,
                    QStringLiteral("users"));
}

void TEditUserForm::AddBtnClick()
{
    if (!RunCommand({}, [] { CheckAddRight(); }))
        return;
    TUsersForm form(connection_, this);
    if (!RunCommand(QStringLiteral("reading the user"), [&] { form.OpenFormWith({}); }))
        return;
    const bool saved = showUserForm(form) == QDialog::Accepted;
    Reload(saved ? form.user().value(QStringLiteral("USER_ID")) : QVariant());
}

void TEditUserForm::EditBtnClick()
{
    if (users_.isEmpty() || !RunCommand({}, [] { CheckEditRight(); }))
        return;
    const QString id = users_.value(QStringLiteral("USER_ID")).toString();
    TUsersForm form(connection_, this);
    if (!RunCommand(QStringLiteral("reading the user"), [&] { form.OpenFormWith(id); }))
        return;
    const bool saved = showUserForm(form) == QDialog::Accepted;
    Reload(saved ? form.user().value(QStringLiteral("USER_ID")) : QVariant(id));
}

void TEditUserForm::DeleteBtnClick()
{
    if (users_.isEmpty() || !RunCommand({}, [] { CheckDeleteRight(); }))
        return;
    const QString id = users_.value(QStringLiteral("USER_ID")).toString();
    if (IsSignedInUser(id)) {
        ui::dialogs().message(QStringLiteral("You cannot delete the currently logged in user!"), ui::Icon::Warning);
        return;
    }
    if (!ui::dialogs().confirm(QStringLiteral("Are you sure you want to delete the user %1?").arg(id),
                               ui::Icon::Warning))
        return;
    RunCommand(QStringLiteral("deleting the user"), [&] { DeleteUser(connection_, id); });
    Reload();
}

} // namespace pennant::organisation
