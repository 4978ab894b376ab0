#pragma once
// The program's users: the list window (at most one, in the main window's
// work area) and the user form.

#include <platform/db/DataSet.h>
#include <platform/ui/FieldBindings.h>
#include <platform/ui/Form.h>

#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;

namespace pennant::organisation {

class TAdminGrid;

// "User Administration": one user. OpenFormWith loads the user (a new row
// when there is none, also for an empty id); OK checks, stores the password's
// digest when the password was changed, saves and commits.
class TUsersForm : public ui::Form {
    Q_OBJECT
public:
    explicit TUsersForm(db::Connection &connection, QWidget *parent = nullptr);

    void OpenFormWith(const QString &userId);

    db::DataSet &user() { return users_; }
    ui::FieldBindings *fields() const { return fields_; }
    QLineEdit *editor(const QString &field) const;
    QPushButton *btnOK = nullptr;
    QPushButton *btnCancel = nullptr;
    QPushButton *btnHelp = nullptr;

public slots:
    bool OKBtnClick();
    void reject() override;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void levelChosen();
    db::DataSet levels_;
    db::DataSet users_;
    ui::FieldBindings *fields_ = nullptr;
    QString loadedPassword_;
};

// "User Administration": the list of users.
class TEditUserForm : public ui::FormWidget {
    Q_OBJECT
public:
    explicit TEditUserForm(db::Connection &connection, QWidget *parent = nullptr);
    ~TEditUserForm() override;

    db::DataSet &users() { return users_; }
    TAdminGrid *grid() const { return grid_; }
    QLabel *lblCount = nullptr;
    QPushButton *btnAdd = nullptr;
    QPushButton *btnEdit = nullptr;
    QPushButton *btnDelete = nullptr;
    QPushButton *btnHelp = nullptr;
    QPushButton *btnClose = nullptr;

    // Shows a user form (modal); tests replace it to work the form themselves.
    std::function<int(TUsersForm &)> showUserForm = [](TUsersForm &f) { return f.exec(); };

public slots:
    void AddBtnClick();
    void EditBtnClick();
    void DeleteBtnClick();
    void Reload(const QVariant &userId = {});

private:
    db::Connection &connection_;
    db::DataSet users_;
    TAdminGrid *grid_ = nullptr;
};

} // namespace pennant::organisation
