#pragma once
// The security levels: the list window (at most one, in the main window's
// work area) and the level form, both on the main data module's shared
// levels data set.

#include <platform/ui/FieldBindings.h>
#include <platform/ui/Form.h>

#include <QList>
#include <functional>

class QCheckBox;
class QLabel;
class QPushButton;

namespace pennant::db { class DataSet; }

namespace pennant::organisation {

class TAdminGrid;

// "Security Levels Administration": one level with all its rights. It edits
// the current row of Levels, which its opener has put into insert or edit
// state; OK saves and commits that row, Cancel throws it away.
class TLevelsForm : public ui::Form {
    Q_OBJECT
public:
    explicit TLevelsForm(db::DataSet &levels, QWidget *parent = nullptr);

    ui::FieldBindings *fields() const { return fields_; }
    // The check box of a LevelStr position; null when that position has none.
    QCheckBox *box(int position) const;

    QPushButton *btnOK = nullptr;
    QPushButton *btnCancel = nullptr;
    QPushButton *btnHelp = nullptr;
    QPushButton *btnAllOn = nullptr;
    QPushButton *btnAllOff = nullptr;

public slots:
    // OK: checks, rebuilds LEVELSTR, saves and commits, reloads the signed-in
    // user's rights. True when saved (the form then closes).
    bool OKBtnClick();
    void reject() override;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void setAll(bool on);
    db::DataSet &levels_;
    ui::FieldBindings *fields_ = nullptr;
    QList<std::pair<int, QCheckBox *>> boxes_;
};

// "Security Levels Administration": the list of levels with their main rights.
class TEditLevelsForm : public ui::FormWidget {
    Q_OBJECT
public:
    explicit TEditLevelsForm(QWidget *parent = nullptr);
    ~TEditLevelsForm() override;

    TAdminGrid *grid() const { return grid_; }
    QLabel *lblCount = nullptr;
    QPushButton *btnAdd = nullptr;
    QPushButton *btnEdit = nullptr;
    QPushButton *btnDelete = nullptr;
    QPushButton *btnHelp = nullptr;
    QPushButton *btnClose = nullptr;

    // Shows a level form (modal); tests replace it to work the form themselves.
    std::function<int(TLevelsForm &)> showLevelForm = [](TLevelsForm &f) { return f.exec(); };

public slots:
    void AddBtnClick();
    void EditBtnClick();
    void DeleteBtnClick();
    void Reload(const QVariant &level = {});

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    db::DataSet &levels_;
    TAdminGrid *grid_ = nullptr;
    bool layoutRestored_ = false;
};

} // namespace pennant::organisation
