#pragma once
// Seasons and age groups, the lists the online results service shares: the
// two list windows and their record forms.
//
// What the customer edition allows ("SEASONRIGHTS", "AGEGROUPRIGHTS" in
// Globals()) switches Add and Edit off; it holds for a double-click as for the
// Edit button. A season is edited only while its LOCKED is 'F'.

#include <platform/db/DataSet.h>
#include <platform/ui/FieldBindings.h>
#include <platform/ui/Form.h>

#include <functional>
#include <optional>

class QLabel;
class QPushButton;

namespace pennant::organisation {

class TAdminGrid;

// A record form of one row of a list the online service keeps: loads the row
// by key (a new row with that key when there is none), OK checks, saves and
// commits; a failed save is shown and the form stays open.
class TOnlineRecordForm : public ui::Form {
    Q_OBJECT
public:
    using Check = std::function<std::optional<QString>(const db::DataSet &)>;

    void OpenFormWith(int key);
    db::DataSet &record() { return record_; }
    ui::FieldBindings *fields() const { return fields_; }
    QPushButton *btnOK = nullptr;
    QPushButton *btnCancel = nullptr;
    QPushButton *btnHelp = nullptr;

public slots:
    bool OKBtnClick();
    void reject() override;

protected:
    TOnlineRecordForm(db::Connection &connection, const QString &selectSql, const QString &table,
                      const QString &keyField, const QString &keyParam, const QString &savePhrase, QWidget *parent);
    // Builds the editors and buttons (once, in the subclass's constructor).
    void build(const QList<ui::FieldDef> &fields, Check check);

private:
    db::DataSet record_;
    QString keyField_, keyParam_, savePhrase_;
    ui::FieldBindings *fields_ = nullptr;
    Check check_;
};

// "Editing Seasons".
class TSeasonForm : public TOnlineRecordForm {
    Q_OBJECT
public:
    explicit TSeasonForm(db::Connection &connection, QWidget *parent = nullptr);
};

// "Editing Age Groups".
class TAgeGroupsForm : public TOnlineRecordForm {
    Q_OBJECT
public:
    explicit TAgeGroupsForm(db::Connection &connection, QWidget *parent = nullptr);
};

// "Season Administration": the seasons with the competitions of the current one.
class TEditSeasonsForm : public ui::Form {
    Q_OBJECT
public:
    explicit TEditSeasonsForm(db::Connection &connection, QWidget *parent = nullptr);
    ~TEditSeasonsForm() override;

    db::DataSet &seasons() { return seasons_; }
    db::DataSet &competitions() { return comps_; }
    TAdminGrid *grid() const { return grid_; }
    QLabel *lblCount = nullptr;
    QPushButton *btnAdd = nullptr;
    QPushButton *btnEdit = nullptr;
    QPushButton *btnHelp = nullptr;
    QPushButton *btnClose = nullptr;

    // Shows a season form (modal); tests replace it to work the form themselves.
    std::function<int(TSeasonForm &)> showSeasonForm = [](TSeasonForm &f) { return f.exec(); };

public slots:
    void AddBtnClick();
    void EditBtnClick();
    void Reload(const QVariant &seasonId);

private:
    void currentChanged();
    db::Connection &connection_;
    db::DataSet seasons_;
    db::DataSet comps_;
    TAdminGrid *grid_ = nullptr;
};

// "Age Group Administration".
class TEditAgeGroupsForm : public ui::Form {
    Q_OBJECT
public:
    explicit TEditAgeGroupsForm(db::Connection &connection, QWidget *parent = nullptr);
    ~TEditAgeGroupsForm() override;

    db::DataSet &ageGroups() { return groups_; }
    TAdminGrid *grid() const { return grid_; }
    QLabel *lblCount = nullptr;
    QPushButton *btnAdd = nullptr;
    QPushButton *btnEdit = nullptr;
    QPushButton *btnHelp = nullptr;
    QPushButton *btnClose = nullptr;

    std::function<int(TAgeGroupsForm &)> showAgeGroupForm = [](TAgeGroupsForm &f) { return f.exec(); };

public slots:
    void AddBtnClick();
    void EditBtnClick();
    void Reload(const QVariant &ageGroupId);

private:
    void updateButtons();
    db::Connection &connection_;
    db::DataSet groups_;
    TAdminGrid *grid_ = nullptr;
};

} // namespace pennant::organisation
