/*
 * Loads the stored values into the widgets when the dialog is first shown and writes them back
 * when OK is clicked; Cancel closes it without saving. The chosen type decides, through
 * AuthTypeChange, whether account and password can be edited.
 */
#include "mail/forms/SMTPAuthenticationForm.h"

#include "core/ErrorBox.h"
#include "mail/WorkstationSetup.h"
#include "platform/dialogs/Dialogs.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace pennant::mail {

TSMTPAuthenticationForm::TSMTPAuthenticationForm(QWidget *parent) : Form(parent)
{
    setObjectName(QStringLiteral("SMTPAuthenticationForm"));
    setWindowTitle(QStringLiteral("SMTP Authentication"));
    auto *root = new QVBoxLayout(this);
    auto *form = new QFormLayout;
    AuthType = new QComboBox(this);
    AuthType->addItems({QStringLiteral("None"), QStringLiteral("Simple Login")});
    Account = new QLineEdit(this);
    Password = new QLineEdit(this);
    Password->setEchoMode(QLineEdit::Password);
    AccountLabel = new QLabel(QStringLiteral("Account"), this);
    PasswordLabel = new QLabel(QStringLiteral("Password"), this);
    form->addRow(QStringLiteral("Type:"), AuthType);
    form->addRow(AccountLabel, Account);
    form->addRow(PasswordLabel, Password);
    root->addLayout(form);
    auto *buttons = new QHBoxLayout;
    OKBtn = new QPushButton(QStringLiteral("OK"), this);
    CancelBtn = new QPushButton(QStringLiteral("Cancel"), this);
    HelpBtn = new QPushButton(QStringLiteral("Help"), this);
    buttons->addStretch();
    buttons->addWidget(OKBtn);
    buttons->addWidget(CancelBtn);
    buttons->addWidget(HelpBtn);
    root->addLayout(buttons);
    connect(OKBtn, &QPushButton::clicked, this, &TSMTPAuthenticationForm::OKBtnClick);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    connect(HelpBtn, &QPushButton::clicked, this, &TSMTPAuthenticationForm::helpRequested);
    connect(AuthType, &QComboBox::currentIndexChanged, this, &TSMTPAuthenticationForm::AuthTypeChange);
}

void TSMTPAuthenticationForm::showEvent(QShowEvent *event)
{
    Form::showEvent(event);
    // A later show event must not load again, as it would overwrite what the user has typed.
    if (m_shown)
        return;
    m_shown = true;
    const SmtpAuthenticationValues v = LoadSmtpAuthentication();
    AuthType->setCurrentIndex(v.authType);
    Account->setText(v.userId);
    Password->setText(v.password);
    // Needed besides the signal: currentIndexChanged is not sent when the index stays the same.
    // With a stored type of 0 the box is already at 0, and the account boxes would stay enabled.
    AuthTypeChange();
}

void TSMTPAuthenticationForm::AuthTypeChange()
{
    // Index 1 is "Simple Login". Disabling keeps the texts, so switching to "None" and back loses
    // nothing.
    const bool simple = AuthType->currentIndex() == 1;
    for (QWidget *w : {static_cast<QWidget *>(Account), static_cast<QWidget *>(Password),
                       static_cast<QWidget *>(AccountLabel), static_cast<QWidget *>(PasswordLabel)})
        w->setEnabled(simple);
}

void TSMTPAuthenticationForm::OKBtnClick()
{
    // RunCommand gives false when the saving failed and has shown the error; the dialog then stays
    // open with the entries. Account and password are passed on for "None" too.
    if (RunCommand({.shows = CommandShows::Everything}, [&] {
            SaveSmtpAuthentication({AuthType->currentIndex() == 1 ? 1 : 0, Account->text(), Password->text()});
        }))
        accept();
}

} // namespace pennant::mail
