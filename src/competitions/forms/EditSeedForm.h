#pragma once
// "Seeding Administration": the list of seeding systems, with add, edit and
// delete; a system is edited in "Seeding Systems" (TSeedForm), whose boxes are
// bound to this list's current row.

#include <platform/db/Connection.h>
#include <platform/db/DataSet.h>
#include <platform/ui/ListEditForm.h>

#include <functional>

class QPushButton;

namespace pennant::competitions {

class TSeedForm;

class TEditSeedForm : public ui::ListEditForm
{
    Q_OBJECT
public:
    explicit TEditSeedForm(db::Connection &conn, QWidget *parent = nullptr);
    ~TEditSeedForm() override;

    db::DataSet &systems() { return systems_; }
    QString countText() const;
    QPushButton *editButton() const { return btnEdit; }
    QPushButton *deleteButton() const { return btnDelete; }

    // New system (add button), edit the current one, delete the current one.
    void AddSeedClick() { addRecord(); }
    void EditSeedClick() { editRecord(); }
    void DeleteSeedClick() { deleteRecord(); }

    // Called with the system editor before it is shown modally (tests drive it there).
    std::function<void(TSeedForm &)> onSeedFormShown;

private:
    // The system editor over a new row (Adding) or the current one; the key
    // of the system to show afterwards.
    QVariant openSystem(bool adding);
    int runSeedForm(int id, bool isNew);

    db::Connection &conn_;
    db::DataSet systems_;  // built after the base: the base touches it only from build() on
};

// The seeding systems (the window of the command EditSeedTemplates1Click),
// modal over Parent. The menu's handler opens it; a window opening it itself
// runs it as its command (OpenCommandWindow, competitions/forms/CommandWindows.h).
void OpenSeedTemplates(db::Connection &conn, QWidget *parent = nullptr);

} // namespace pennant::competitions
