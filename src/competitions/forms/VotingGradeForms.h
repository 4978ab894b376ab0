#pragma once
// "Voting System Administration": the voting systems, each edited in its
// dialog; "Grades Administration": the current grades, each edited in the
// grade form of the clubs.

#include "competitions/SetupLists.h"

#include <platform/db/Connection.h>
#include <platform/db/DataSet.h>
#include <platform/ui/Form.h>
#include <platform/ui/ListEditForm.h>

#include <memory>

namespace pennant::ui {
class FieldBindings;
}

namespace pennant::competitions {

class TEditVoteSysForm : public ui::ListEditForm
{
    Q_OBJECT
public:
    explicit TEditVoteSysForm(db::Connection &conn, QWidget *parent = nullptr);
    ~TEditVoteSysForm() override;

    void AddClick() { addRecord(); }
    void EditClick() { editRecord(); }
    void DeleteClick() { deleteRecord(); }

private:
    QVariant openVoteSys(bool adding);
    db::Connection &conn_;
    db::DataSet list_;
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

class TEditGradeForm : public ui::ListEditForm
{
    Q_OBJECT
public:
    explicit TEditGradeForm(db::Connection &conn, QWidget *parent = nullptr);
    ~TEditGradeForm() override;

    void AddClick() { addRecord(); }
    void EditClick() { editRecord(); }
    void DeleteClick() { deleteRecord(); }
    void RefreshGradeQuery();

private:
    QVariant openGrade(bool adding);
    db::Connection &conn_;
    db::DataSet list_;
};

// The grades (the window of the command Grades1Click) and the voting systems
// (VotingSystems1Click), modal over Parent. The menu's handler opens them; a
// window opening one itself runs it as its command (OpenCommandWindow,
// competitions/forms/CommandWindows.h).
void OpenGrades(db::Connection &conn, QWidget *parent = nullptr);
void OpenVotingSystems(db::Connection &conn, QWidget *parent = nullptr);

} // namespace pennant::competitions
