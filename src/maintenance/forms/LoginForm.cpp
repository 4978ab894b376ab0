/*
 * Asks for a user name and password and, depending on the mode, checks them against the program's
 * user table or treats them as the database server's system login. The dialog starts in program
 * mode, and SetServerLoginMode switches it before it is shown. OK and Enter in the password box
 * both reach okClicked, which picks the handler for the mode. Either handler closes the dialog
 * with accept() only on success, so a failed attempt leaves it open for another try.
 */
#include "maintenance/forms/LoginForm.h"

#include "maintenance/MachineSetup.h"
#include "maintenance/PasswordHash.h"
#include "platform/db/DbError.h"
#include "platform/dialogs/Dialogs.h"
#include "core/EPYCException.h"
#include "core/ErrorBox.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace pennant {

TLoginForm::TLoginForm(db::Connection *connection, QWidget *parent) : Form(parent), connection_(connection)
{
    setObjectName(QStringLiteral("LoginForm"));
    // It opens where its owner is, every time: no position is kept.
    setRemembersPosition(false);
    setWindowTitle(QStringLiteral("Login"));
    resize(318, 150);
    InstructionLabel = new QLabel(QStringLiteral("Enter your Pennantry user identification"), this);
    UserIDLabel = new QLabel(QStringLiteral("User ID:"), this);
    PasswordLabel = new QLabel(QStringLiteral("Password:"), this);
    lblLeague = new QLabel(this);
    lblLeague->hide();
    UserIDEdit = new QLineEdit(this);
    UserIDEdit->setObjectName(QStringLiteral("UserIDEdit"));
    UserIDEdit->setMaxLength(MaxUserIdLength);
    PasswordEdit = new QLineEdit(this);
    PasswordEdit->setObjectName(QStringLiteral("PasswordEdit"));
    PasswordEdit->setEchoMode(QLineEdit::Password);
    btnOK = new QPushButton(QStringLiteral("OK"), this);
    btnCancel = new QPushButton(QStringLiteral("Cancel"), this);
    btnHelp = new QPushButton(QStringLiteral("Help"), this);
    btnOK->setDefault(true);

    auto *grid = new QGridLayout;
    grid->addWidget(UserIDLabel, 0, 0);
    grid->addWidget(UserIDEdit, 0, 1);
    grid->addWidget(PasswordLabel, 1, 0);
    grid->addWidget(PasswordEdit, 1, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    buttons->addWidget(btnHelp);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(InstructionLabel);
    layout->addLayout(grid);
    layout->addWidget(lblLeague);
    layout->addLayout(buttons);

    connect(btnOK, &QPushButton::clicked, this, &TLoginForm::okClicked);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(btnHelp, &QPushButton::clicked, this, &TLoginForm::helpRequested);
    // Enter in the user id moves on; Enter in the password is OK of the mode.
    connect(UserIDEdit, &QLineEdit::returnPressed, this, [this] { PasswordEdit->setFocus(); });
    connect(PasswordEdit, &QLineEdit::returnPressed, this, &TLoginForm::okClicked);
}

void TLoginForm::SetServerLoginMode(const QString &user, const QString &password, ServerLoginTest test,
                                    const QString &folder, const QString &fileName)
{
    serverMode_ = true;
    InstructionLabel->setText(QStringLiteral("Enter the Firebird System Login Details"));
    UserIDLabel->setText(QStringLiteral("Firebird System User") + QStringLiteral(":"));
    // Lifts the program user id limit set in the constructor to QLineEdit's own default. It has to
    // come before setText, which would otherwise cut a longer server user name to the old limit.
    UserIDEdit->setMaxLength(32767);
    UserIDEdit->setText(user);
    PasswordEdit->setText(password);
    test_ = std::move(test);
    folder_ = folder;
    fileName_ = fileName;
}

// Puts the cursor in the first box that still needs typing: the user id when it is empty,
// otherwise the password, as when the server mode has filled in the user.
void TLoginForm::showEvent(QShowEvent *event)
{
    Form::showEvent(event);
    if (UserIDEdit->text().isEmpty())
        UserIDEdit->setFocus();
    else
        PasswordEdit->setFocus();
}

void TLoginForm::okClicked()
{
    if (serverMode_)
        ChangeSystemPasswordClick();
    else
        SignInClick();
}

// Refusals are thrown as exceptions inside RunCommand, which ends the command without reaching
// accept(). The focus and selection are set before each throw, so the wrong entry is ready to be
// typed over afterwards.
void TLoginForm::SignInClick()
{
    if (!connection_)
        return;
    RunCommand(QStringLiteral("checking the user login"), [&] {
        SignedInUser user;
        switch (CheckUserLogin(*connection_, UserIDEdit->text(), PasswordEdit->text(), &user)) {
        case LoginSignedIn:
            // Stored before accept(), because the opener reads signedInUser() once the dialog has
            // closed.
            user_ = user;
            accept();
            return;
        case LoginNoSuchUser:
            UserIDEdit->setFocus();
            UserIDEdit->selectAll();
            throw EPYCException(QStringLiteral("Cannot find that User ID"));
        // Every result other than a sign-in or an unknown user ends here and is reported as a
        // wrong password.
        default:
            PasswordEdit->setFocus();
            PasswordEdit->selectAll();
            throw EPYCException(QStringLiteral("Password Incorrect"));
        }
    });
}

// Works in three steps: test the login on the server, write it to the credentials file, then
// accept. Nothing is written unless the test has passed.
void TLoginForm::ChangeSystemPasswordClick()
{
    const QString user = UserIDEdit->text();
    const QString password = PasswordEdit->text();
    // The test gets showError set and reports its own failure, so this returns without a message.
    if (!test_ || !test_(user, password, true))
        return;
    ui::dialogs().message(QStringLiteral("Your firebird login details appear to be correct and will be updated now"),
                          ui::Icon::Question);
    bool written = false;
    // Two kinds of failure are kept apart: RunCommand returns false when the write ended in an
    // exception, while written stays false when the write returned but did not succeed. Only the
    // second gets the message below.
    if (!RunCommand(CommandFailures{.shows = CommandShows::Refusals},
                    [&] { written = WriteCredentialsFile(user, password, folder_, fileName_); }))
        return;
    if (!written) {
        ShowErrorMessage(QStringLiteral("The login details could not be written."));
        return;
    }
    accept();
}

} // namespace pennant
