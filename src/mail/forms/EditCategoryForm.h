#pragma once
// "Mailing List Category Administration": the list of mailing-list groups.
// Add draws a new group id from the "Category" counter and opens the group
// window on it; Edit (or a double click) opens the chosen group; Delete
// refuses a group that still has members.

#include "platform/db/DataSet.h"
#include "platform/ui/ListEditForm.h"

#include <functional>

namespace pennant::mail {

class TCategoryForm;

class TEditCategoryForm : public ui::ListEditForm
{
    Q_OBJECT
public:
    explicit TEditCategoryForm(db::Connection &connection, QWidget *parent = nullptr);
    ~TEditCategoryForm() override;

    db::DataSet &groups() { return groups_; }
    // Shows the group window (default: modal); tests answer it themselves.
    std::function<void(TCategoryForm &)> showGroup;

private:
    QVariant openGroup(bool adding);
    bool mayDelete();
    void updateButtons();

    db::Connection &connection_;
    db::DataSet groups_;
};

// The mailing-list groups (the window of the command Categories1Click), modal
// over Parent. The menu's handler opens it; a window opening it itself runs
// it as its command (OpenAsMainCommand, core/MainCommand.h).
void OpenMailingGroups(db::Connection &connection, QWidget *parent = nullptr);

} // namespace pennant::mail
