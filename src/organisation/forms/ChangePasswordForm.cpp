/*
 * Builds the password dialog and carries out its OK. The typed fields are checked against the
 * password kept since sign-in, then the change is stored inside RunCommand, and after that the
 * dialog reports success and closes. A refusal or a failed store leaves it open with what was
 * typed.
 */
#include "organisation/forms/ChangePasswordForm.h"

#include "organisation/UserAdministration.h"

#include "core/EPYCException.h"
#include "core/ErrorBox.h"
#include "core/UserRights.h"

#include <platform/db/DbError.h>
#include <platform/dialogs/Dialogs.h>

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace pennant::organisation {

TChangePasswordForm::TChangePasswordForm(db::Connection &connection, QWidget *parent)
    : Form(parent), connection_(connection)
{
    setObjectName(QStringLiteral("ChangePasswordForm"));
    setWindowTitle(QStringLiteral("Change Password"));
    lblUserID = new QLabel(UserRights().UserID, this);
    lblUserID->setObjectName(QStringLiteral("lblUserID"));
    auto masked = [this](const char *name) {
        auto *e = new QLineEdit(this);
        e->setObjectName(QString::fromLatin1(name));
        e->setEchoMode(QLineEdit::Password);
        return e;
    };
    edtCurrent = masked("edtCurrent");
    edtNew = masked("edtNew");
    edtVerify = masked("edtVerify");
    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("Your user ID is:"), lblUserID);
    form->addRow(QStringLiteral("Current Password"), edtCurrent);
    form->addRow(QStringLiteral("New Password"), edtNew);
    form->addRow(QStringLiteral("Verify New Password"), edtVerify);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    btnOK = new QPushButton(QStringLiteral("OK"), this);
    btnCancel = new QPushButton(QStringLiteral("Cancel"), this);
    btnHelp = new QPushButton(QStringLiteral("Help"), this);
    // Without this, Qt would let Enter in one of the fields press a button.
    for (QPushButton *b : {btnOK, btnCancel, btnHelp}) {
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    auto *root = new QVBoxLayout(this);
    root->addLayout(form);
    root->addLayout(buttons);
    connect(btnOK, &QPushButton::clicked, this, [this] { OKBtnClick(); });
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(btnHelp, &QPushButton::clicked, this, &TChangePasswordForm::helpRequested);
}

bool TChangePasswordForm::OKBtnClick()
{
    // No database is needed here: the current password is compared with the one UserRights()
    // holds.
    if (const auto refusal = CheckPasswordChange(edtCurrent->text(), UserRights().Password, edtNew->text(),
                                                 edtVerify->text())) {
        // Only a wrong current password sends the focus to the first field. The other refusals, a
        // mismatch with Verify included, go to New, since UserField has no value for the verify
        // field.
        QLineEdit *field = refusal->field == UserField::CurrentPassword ? edtCurrent : edtNew;
        field->setFocus();
        field->selectAll();
        ShowErrorMessage(refusal->message);
        return false;
    }
    // The text completes the error box's "An error has occurred in". The id comes from
    // UserRights() and not from the label, so what is displayed has no part in choosing the row.
    const bool done = RunCommand(QStringLiteral("changing your password"), [&] {
        ChangeOwnPassword(connection_, UserRights().UserID, edtNew->text());
    });
    if (!done)
        return false;
    ui::dialogs().message(QStringLiteral("Password successfully changed"));
    accept();
    return true;
}

} // namespace pennant::organisation
