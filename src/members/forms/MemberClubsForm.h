#pragma once
// "Member Club Administration": the clubs a member belongs or belonged to,
// and the clubs that can be added, with the row dialog "Editing Member Club"
// (status and dates of one row). Both work in the transaction they are given
// (the Member Details window's): what they post is kept or dropped with the
// member. A refusal or a failed post keeps the dialog open with the message.

#include <platform/db/DataSet.h>
#include <platform/db/Transaction.h>
#include <platform/ui/FieldBindings.h>
#include <platform/ui/Form.h>
#include <platform/ui/ListEditForm.h>
#include <platform/ui/RecordDialog.h>

#include <memory>

class QLabel;
class QPushButton;
class QTableView;

namespace pennant {

class TEditMemberClubForm : public ui::RecordDialog
{
    Q_OBJECT
public:
    // Bound to the current row of Row (being edited or inserted).
    TEditMemberClubForm(db::DataSet &row, const QString &caption, QWidget *parent = nullptr);
    ~TEditMemberClubForm() override;

    QWidget *editor(const QString &field) const { return fields()->editor(field); }
    QLabel *clubLabel() const { return club_; }
    QPushButton *okButton() const { return btnOK; }
    QPushButton *cancelButton() const { return btnCancel; }
    void OKBtnClick() { save(); }

public slots:
    // Closes without touching the row or the caller's transaction (the
    // caller cancels the row).
    void reject() override;

protected:
    // Posts the row into the caller's transaction; the caller commits it.
    void store() override;
    // A failed post leaves the caller's transaction as it was.
    void rollBackSave(bool posted) override;
    QString failureText(const QString &message) const override;

private:
    QLabel *club_ = nullptr;
};

class TMemberClubsForm : public ui::ListEditForm
{
    Q_OBJECT
public:
    explicit TMemberClubsForm(db::Transaction &tr, QWidget *parent = nullptr);
    ~TMemberClubsForm() override;

    // Loads the member's club rows and the clubs that can be added.
    void OpenMemberClubs(int playerId);

    db::DataSet &memberClubQuery() { return FIBMemberClubQuery; }
    db::DataSet &availableQuery() { return FIBAvailableQuery; }
    QTableView *memberClubsGrid() const { return grid(); }
    QTableView *availableGrid() const { return availableGrid_; }
    QLabel *countLabel() const { return count_; }
    QLabel *headingLabel() const { return heading_; }

    // Add (the current available club), Edit (the current member row) and
    // Remove (the current member row).
    void btnAddClick() { addRecord(); }
    void EditMemberClub() { editRecord(); }
    void btnRemoveClick() { deleteRecord(); }

public slots:
    // " Close" and the cancel key close with OK: what was done stays in the
    // caller's transaction either way.
    void reject() override;

private:
    // Add and Edit: the row dialog; gives back the key of the row to show.
    QVariant addClub();
    QVariant editClub();
    // Refuses to remove the last row, else asks; true to remove.
    bool confirmRemove();
    // The clubs that can be added and their count, after every reload.
    void readAvailable();
    // The row dialog on the current member row (already in edit or insert);
    // the row is cancelled unless the dialog ends with OK.
    bool runRowDialog(const QString &caption);

    db::Transaction &tr_;
    db::DataSet FIBMemberClubQuery;  // built after the base: the base touches it only from build() on
    db::DataSet FIBAvailableQuery;
    ui::DataGrid *availableGrid_ = nullptr;
    QLabel *count_ = nullptr, *heading_ = nullptr;
    int playerId_ = -1;
    QString memberName_;
};

} // namespace pennant
