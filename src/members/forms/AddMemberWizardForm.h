#pragma once
// "Add Member Wizard": before the Member Details window opens for a new
// member, one dialog asks for the club, the season of registration, the age
// group, the membership package, the roles and main role, the sex and the
// title. It edits a NewMemberRecord that the caller filled with defaults and
// writes nothing to the database.

#include "members/MemberRecord.h"

#include <platform/db/DataSet.h>
#include <platform/ui/FieldBindings.h>
#include <platform/ui/Form.h>

#include <functional>
#include <memory>
#include <vector>

class QGroupBox;
class QPushButton;

namespace pennant {

namespace db {
class Connection;
}

class TAddMemberWizardForm : public ui::Form
{
    Q_OBJECT
public:
    explicit TAddMemberWizardForm(db::Connection &conn, QWidget *parent = nullptr);
    ~TAddMemberWizardForm() override;

    // The record the dialog edits (as loaded until OK stores the choices).
    NewMemberRecord Record;
    void LoadRecord(const NewMemberRecord &rec);

    QWidget *editor(const QString &field) const;
    QGroupBox *rolesGroup() const { return roles_; }
    QPushButton *okButton() const { return ok_; }
    QPushButton *cancelButton() const { return cancel_; }
    // The quick-add buttons: "Club", "Season", "AgeGroups", "MemberTypes".
    QPushButton *quickAddButton(const QString &name) const;

    void btnOKClick();
    // The pick lists read again.
    void OpenLookupLists();

private:
    // Opens a list's window (Open), then reads the list again.
    void quickAdd(const std::function<void()> &open, db::DataSet &list, bool clubAddRight);
    // With exactly one season offered, the record takes it.
    void takeTheOnlySeason();

    db::DataSet FIBRecord;  // the record as one row in memory, edited by the controls
    db::DataSet FIBClubQuery, FIBSeasonQuery, FIBAgeGroupQuery, FIBMemberTypeQuery;
    std::vector<std::unique_ptr<ui::FieldBindings>> bindings_;
    QGroupBox *roles_ = nullptr;
    QPushButton *ok_ = nullptr, *cancel_ = nullptr;
    QList<std::pair<QVariant, QString>> mainRoles_;
};

// Shows the wizard on Rec; Rec comes back with the choices after OK (true)
// and unchanged after Cancel (false).
bool ShowAddMemberWizard(NewMemberRecord &rec);

// The defaults of a new member (InitNewMemberRecord over the settings), with
// ClubID when it is above 0; false when the settings cannot be read (shown).
bool InitNewMemberDefaults(NewMemberRecord &rec, int clubId = -1, bool matchOfficialMode = false);

// How a window adds a member: the add right (a refusal passes to the
// caller), the defaults of a new member with ClubID when it is above 0, the
// wizard, and after its OK the Member Details window for a new member with
// the record. Returns the new member's id when it was saved, else 0 (a
// database failure is shown).
int AddMemberWithWizard(int clubId = -1);

} // namespace pennant
