#pragma once
// "Voting System Administration": the voting systems, each edited in its
// dialog; "Grades Administration": the current grades, each edited in the
// grade form of the clubs.

#include "competitions/SetupLists.h"
#include "competitions/forms/SetupListForm.h"

#include <memory>

namespace pennant::ui {
class FieldBindings;
}

namespace pennant::competitions {

class TEditVoteSysForm : public TSetupListForm
{
    Q_OBJECT
public:
    explicit TEditVoteSysForm(db::Connection &conn, QWidget *parent = nullptr);
    ~TEditVoteSysForm() override;

    void AddClick();
    void EditClick();
    void DeleteClick();

protected:
    void openList() override;
};

// One voting system: "Close" saves (a failure keeps the dialog open with the
// error), "Cancel" drops the changes (a new row is not written).
class TVoteSysForm : public ui::Form
{
    Q_OBJECT
public:
    // ID: the system to edit, or the key of a new one (Append).
    TVoteSysForm(db::Connection &conn, int id, bool append, QWidget *parent = nullptr);
    ~TVoteSysForm() override;

    bool Save();
    void CancelClick();
    db::DataSet &voteSys() { return voteSys_; }
    QWidget *editor(const QString &field) const;

private:
    db::DataSet voteSys_;
    std::unique_ptr<ui::FieldBindings> fields_;
};

class TEditGradeForm : public TSetupListForm
{
    Q_OBJECT
public:
    explicit TEditGradeForm(db::Connection &conn, QWidget *parent = nullptr);
    ~TEditGradeForm() override;

    void AddClick();
    void EditClick();
    void DeleteClick();
    void RefreshGradeQuery();

protected:
    void openList() override;
};

} // namespace pennant::competitions
