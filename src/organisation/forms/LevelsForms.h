#pragma once
// The security levels: the list window (at most one, in the main window's
// work area) and the level form, both on the main data module's shared
// levels data set.

#include <platform/ui/ListEditForm.h>
#include <platform/ui/RecordDialog.h>

#include <QList>
#include <functional>

class QCheckBox;
class QLabel;
class QPushButton;

namespace pennant::db { class DataSet; }

namespace pennant::organisation {

// "Security Levels Administration": one level with all its rights. It edits
// the current row of Levels, which its opener has put into insert or edit
// state; OK saves and commits that row, Cancel throws it away.
class TLevelsForm : public ui::RecordDialog {
    Q_OBJECT
public:
    explicit TLevelsForm(db::DataSet &levels, QWidget *parent = nullptr);

    // The check box of a LevelStr position; null when that position has none.
    QCheckBox *box(int position) const;

    QPushButton *btnAllOn = nullptr;
    QPushButton *btnAllOff = nullptr;

public slots:
    // OK: checks, rebuilds LEVELSTR, saves and commits, reloads the signed-in
    // user's rights. True when saved (the form then closes).
    bool OKBtnClick() { return save(); }

protected:
    QString validate() override;
    void beforePost() override;
    void afterSave() override;
    QString failureText(const QString &message) const override;
    bool hasOtherChanges() const override;
    void rememberShown() override;

private:
    void setAll(bool on);
    db::DataSet &levels_;
    QList<std::pair<int, QCheckBox *>> boxes_;
    QString shownLevelStr_;
};

// "Security Levels Administration": the list of levels with their main rights.
class TEditLevelsForm : public ui::FormWidget {
    Q_OBJECT
public:
    explicit TEditLevelsForm(QWidget *parent = nullptr);
    ~TEditLevelsForm() override;

    ui::DataGrid *grid() const { return list_.grid(); }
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
    QVariant openLevelForm(bool adding);
    db::DataSet &levels_;
    ui::ListEditor list_;
    bool reloaded_ = false;
};

} // namespace pennant::organisation
