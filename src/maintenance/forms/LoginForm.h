#pragma once
// The login dialog: a program user signs in against table USERS; in its
// second mode it takes the database server's system login, tests it against
// the server and writes it into the administrator credentials file.

#include "maintenance/UserLogin.h"

#include "platform/ui/Form.h"

#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;

namespace pennant {

namespace db { class Connection; }

class TLoginForm : public ui::Form {
    Q_OBJECT
public:
    // Program login against the database of Connection (not owned).
    explicit TLoginForm(db::Connection *connection, QWidget *parent = nullptr);

    // Tests a server login (with its error box when ShowError is set).
    using ServerLoginTest = std::function<bool(const QString &user, const QString &password, bool showError)>;
    // Switches to the server's system login: the fields get User and Password,
    // and OK tests them and writes them into the credentials file FileName in
    // Folder (empty: the program folder).
    void SetServerLoginMode(const QString &user, const QString &password, ServerLoginTest test,
                            const QString &folder, const QString &fileName);

    // The user who signed in (program login, after OK).
    const SignedInUser &signedInUser() const { return user_; }

    QLineEdit *UserIDEdit = nullptr;
    QLineEdit *PasswordEdit = nullptr;
    QLabel *InstructionLabel = nullptr;
    QLabel *UserIDLabel = nullptr;
    QLabel *PasswordLabel = nullptr;
    QLabel *lblLeague = nullptr;
    QPushButton *btnOK = nullptr;
    QPushButton *btnCancel = nullptr;
    QPushButton *btnHelp = nullptr;

public slots:
    void SignInClick();
    void ChangeSystemPasswordClick();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void okClicked();
    db::Connection *connection_;
    SignedInUser user_;
    bool serverMode_ = false;
    ServerLoginTest test_;
    QString folder_;
    QString fileName_;
};

} // namespace pennant
