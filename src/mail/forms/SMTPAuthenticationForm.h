#pragma once
// "SMTP Authentication": the authentication type ("None", "Simple Login"),
// account and password of the outgoing mail server (mail/WorkstationSetup.h).

#include "platform/ui/Form.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace pennant::mail {

class TSMTPAuthenticationForm : public ui::Form
{
    Q_OBJECT
public:
    explicit TSMTPAuthenticationForm(QWidget *parent = nullptr);

    QComboBox *AuthType = nullptr;
    QLabel *AccountLabel = nullptr, *PasswordLabel = nullptr;
    QLineEdit *Account = nullptr, *Password = nullptr;
    QPushButton *OKBtn = nullptr, *CancelBtn = nullptr, *HelpBtn = nullptr;

public slots:
    void OKBtnClick();
    void AuthTypeChange();

protected:
    void showEvent(QShowEvent *event) override;

private:
    bool m_shown = false;
};

} // namespace pennant::mail
