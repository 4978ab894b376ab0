#pragma once
// Seasons and age groups, the lists the online results service shares: the
// two list windows and their record forms.
//
// What the customer edition allows ("SEASONRIGHTS", "AGEGROUPRIGHTS" in
// Globals()) switches Add and Edit off; it holds for a double-click as for the
// Edit button. A season is edited only while its LOCKED is 'F'.

#include <platform/db/DataSet.h>
#include <platform/ui/ListEditForm.h>
#include <platform/ui/RecordDialog.h>

#include <functional>
#include <optional>

class QLabel;
class QPushButton;

namespace pennant::organisation {

// A record form of one row of a list the online service keeps: loads the row
// by key (a new row with that key when there is none), OK checks, saves and
// commits; a failed save is shown and the form stays open.
class TOnlineRecordForm : public ui::RecordDialog {
    Q_OBJECT
public:
    using Check = std::function<std::optional<QString>(const db::DataSet &)>;

    void OpenFormWith(int key);
    db::DataSet &record() { return record_; }

public slots:
    bool OKBtnClick() { return save(); }

protected:
    TOnlineRecordForm(db::Connection &connection, const QString &selectSql, const QString &table,
                      const QString &keyField, const QString &keyParam, const QString &savePhrase, QWidget *parent);
    // Builds the editors and buttons (once, in the subclass's constructor).
    void build(const QList<ui::FieldDef> &fields, Check check);
    QString validate() override;

private:
    db::DataSet record_;
    QString keyField_, keyParam_;
    Check check_;
};

// "Editing Seasons".
class TSeasonForm : public TOnlineRecordForm {
    Q_OBJECT
public:
    explicit TSeasonForm(db::Connection &connection, QWidget *parent = nullptr);

protected:
    // The database's first season becomes its current one and that of new
    // registrations, with the members' rows written before it (AdoptFirstSeason).
    void store() override;
    void afterSave() override;

private:
    bool adopted_ = false;
};

// "Editing Age Groups".
class TAgeGroupsForm : public TOnlineRecordForm {
    Q_OBJECT
public:
    explicit TAgeGroupsForm(db::Connection &connection, QWidget *parent = nullptr);
};

// "Season Administration": the seasons with the competitions of the current one.
class TEditSeasonsForm : public ui::ListEditForm {
    Q_OBJECT
public:
    explicit TEditSeasonsForm(db::Connection &connection, QWidget *parent = nullptr);
    ~TEditSeasonsForm() override;

    db::DataSet &seasons() { return seasons_; }
    db::DataSet &competitions() { return comps_; }

    // Shows a season form (modal); tests replace it to work the form themselves.
    std::function<int(TSeasonForm &)> showSeasonForm = [](TSeasonForm &f) { return f.exec(); };

public slots:
    void AddBtnClick();
    void EditBtnClick();
    void Reload(const QVariant &seasonId);

private:
    void currentChanged();
    QVariant openSeasonForm(bool adding);
    db::Connection &connection_;
    db::DataSet seasons_;
    db::DataSet comps_;
};

// "Age Group Administration".
class TEditAgeGroupsForm : public ui::ListEditForm {
    Q_OBJECT
public:
    explicit TEditAgeGroupsForm(db::Connection &connection, QWidget *parent = nullptr);
    ~TEditAgeGroupsForm() override;

    db::DataSet &ageGroups() { return groups_; }

    std::function<int(TAgeGroupsForm &)> showAgeGroupForm = [](TAgeGroupsForm &f) { return f.exec(); };

public slots:
    void AddBtnClick();
    void EditBtnClick();
    void Reload(const QVariant &ageGroupId);

private:
    void updateButtons();
    QVariant openAgeGroupForm(bool adding);
    db::Connection &connection_;
    db::DataSet groups_;
};

// The seasons (the window of the command SeasonsClick) and the age groups
// (AgeGroupsOnline1Click), modal over Parent. The menu's handler opens them;
// a window opening one itself runs it as its command (OpenAsMainCommand,
// core/MainCommand.h).
void OpenSeasons(db::Connection &connection, QWidget *parent = nullptr);
void OpenAgeGroups(db::Connection &connection, QWidget *parent = nullptr);

} // namespace pennant::organisation
