#pragma once
// "Uploader Profiles": the uploader profiles of the database. In selection
// mode (ListMode 1) the user picks one for the uploader window (OK, Enter or
// a double-click; Cancel gives 0); in management mode Edit (and OK, Enter, a
// double-click) opens the set-up form of the profile, Add creates a new
// profile there, and Delete removes a profile with its items and secrets
// (profiles 1 to 3 are refused).
//
//   TEditUploaderProfilesForm list(conn, TEditUploaderProfilesForm::SelectionMode, parent);
//   if (list.exec() == QDialog::Accepted) use(list.SelectedProfile());

#include "platform/db/DataSet.h"
#include "platform/ui/ListEditForm.h"

#include <functional>

namespace pennant::sync {

class TEditUploaderProfilesForm : public ui::ListEditForm
{
    Q_OBJECT
public:
    static constexpr int SelectionMode = 1;
    static constexpr int ManagementMode = 0;

    TEditUploaderProfilesForm(db::Connection &connection, int listMode, QWidget *parent = nullptr);
    ~TEditUploaderProfilesForm() override;

    bool IsSelectionMode() const { return listMode_ == SelectionMode; }
    // The profile chosen in selection mode; 0 after Cancel.
    int SelectedProfile() const { return selectedProfile_; }
    db::DataSet &Profiles() { return profiles_; }

    void btnOKClick();
    void btnCancelClick();
    void btnEditClick();
    void btnAddClick();
    void btnDeleteClick();

    // Opens the set-up form for a profile in a mode (2 edit, 3 new; the
    // profile is then ignored) modally; tests answer it themselves.
    std::function<void(int profileId, int mode)> openSetup;

    QPushButton *btnOK = nullptr;

private:
    db::Connection &connection_;
    db::DataSet profiles_;
    int listMode_ = ManagementMode;
    int selectedProfile_ = 0;
};

} // namespace pennant::sync
