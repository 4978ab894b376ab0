#pragma once
// "Change Password": the signed-in user changes their own password.

#include <platform/ui/Form.h>

class QLabel;
class QLineEdit;
class QPushButton;

namespace pennant::db { class Connection; }

namespace pennant::organisation {

class TChangePasswordForm : public ui::Form {
    Q_OBJECT
public:
    explicit TChangePasswordForm(db::Connection &connection, QWidget *parent = nullptr);

    QLabel *lblUserID = nullptr;
    QLineEdit *edtCurrent = nullptr;
    QLineEdit *edtNew = nullptr;
    QLineEdit *edtVerify = nullptr;
    QPushButton *btnOK = nullptr;
    QPushButton *btnCancel = nullptr;
    QPushButton *btnHelp = nullptr;

public slots:
    // The checks, then the new digest saved; true when changed (the form closes).
    bool OKBtnClick();

private:
    db::Connection &connection_;
};

} // namespace pennant::organisation
