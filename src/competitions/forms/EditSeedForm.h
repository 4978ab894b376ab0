#pragma once
// "Seeding Administration": the list of seeding systems, with add, edit and
// delete; a system is edited in "Seeding Systems" (TSeedForm), whose boxes are
// bound to this list's current row.

#include <platform/db/Connection.h>
#include <platform/db/DataSet.h>
#include <platform/ui/Form.h>

class QLabel;
class QPushButton;
class QTableView;

namespace pennant::competitions {

class TSeedForm;

class TEditSeedForm : public ui::Form
{
    Q_OBJECT
public:
    explicit TEditSeedForm(db::Connection &conn, QWidget *parent = nullptr);
    ~TEditSeedForm() override;

    db::DataSet &systems() { return systems_; }
    QTableView *grid() const { return grid_; }
    QString countText() const;
    QPushButton *editButton() const { return edit_; }
    QPushButton *deleteButton() const { return delete_; }

    // New system (add button), edit the current one, delete the current one.
    void AddSeedClick();
    void EditSeedClick();
    void DeleteSeedClick();

    // Called with the system editor before it is shown modally (tests drive it there).
    std::function<void(TSeedForm &)> onSeedFormShown;

private:
    void afterOpen();
    int runSeedForm(int id, bool isNew);

    db::Connection &conn_;
    db::DataSet systems_;
    QTableView *grid_ = nullptr;
    QLabel *count_ = nullptr;
    QPushButton *add_ = nullptr, *edit_ = nullptr, *delete_ = nullptr;
};

} // namespace pennant::competitions
