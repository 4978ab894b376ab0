#pragma once
// The program's users: the list window (at most one, in the main window's
// work area) and the user form.

#include <platform/db/DataSet.h>
#include <platform/ui/ListEditForm.h>
#include <platform/ui/RecordDialog.h>

#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;

namespace pennant::organisation {

// "User Administration": one user. OpenFormWith loads the user (a new row
// when there is none, also for an empty id); OK checks, stores the password's
// digest when the password was changed, saves and commits.
class TUsersForm : public ui::RecordDialog {
    Q_OBJECT
public:
    explicit TUsersForm(db::Connection &connection, QWidget *parent = nullptr);

    void OpenFormWith(const QString &userId);

    db::DataSet &user() { return users_; }
    QLineEdit *editor(const QString &field) const;

public slots:
    bool OKBtnClick() { return save(); }

protected:
    void showEvent(QShowEvent *event) override;
    QString validate() override;
    void beforePost() override;
    void saveFailed() override;
    QString failureText(const QString &message) const override;

private:
    void levelChosen();
    db::Connection &connection_;
    db::DataSet levels_;
    db::DataSet users_;
    QString loadedPassword_;
    QString loadedUserId_;   // the id of the user being edited; empty for a new one
    QString typedPassword_;
};

// "User Administration": the list of users.
class TEditUserForm : public ui::FormWidget {
    Q_OBJECT
public:
    explicit TEditUserForm(db::Connection &connection, QWidget *parent = nullptr);
    ~TEditUserForm() override;

    db::DataSet &users() { return users_; }
    ui::DataGrid *grid() const { return list_.grid(); }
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

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    QVariant openUserForm(bool adding);
    db::Connection &connection_;
    db::DataSet users_;
    ui::ListEditor list_;
};

} // namespace pennant::organisation
