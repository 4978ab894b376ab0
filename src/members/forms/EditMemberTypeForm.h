#pragma once
// "Member Package Administration": the list of membership packages
// (TEditMemberTypeForm) and the dialog of one package (TMemberTypeForm).
//
// Saving a package whose fees, duration or dates changed offers to apply it
// again to every member who holds it; the package and those members are
// written in one transaction, under the wait window, or not at all. A failed
// save keeps the dialog open with the error and asks nothing more.

#include <platform/db/DataSet.h>
#include <platform/db/Transaction.h>
#include <platform/ui/FieldBindings.h>
#include <platform/ui/Form.h>
#include <platform/ui/ListEditForm.h>
#include <platform/ui/RecordDialog.h>

#include <QVariantList>

#include <memory>
#include <vector>

class QLabel;
class QPushButton;

namespace pennant {

namespace db {
class Connection;
}

class TMemberTypeForm : public ui::RecordDialog
{
    Q_OBJECT
public:
    explicit TMemberTypeForm(db::Connection &conn, QWidget *parent = nullptr);
    ~TMemberTypeForm() override;

    // Loads package ID for editing; without one starts a new package with ID
    // as its key.
    void OpenFormWith(int id);

    db::DataSet &memberTypeQuery() { return FIBMemberTypeQuery; }
    QWidget *editor(const QString &field) const;
    QPushButton *okButton() const { return btnOK; }
    QPushButton *cancelButton() const { return btnCancel; }

    void OKBtnClick() { save(); }
    void CancelBtnClick();

public slots:
    void reject() override;

protected:
    // The second column's editors and the description.
    QString validate() override;
    // The package, and its holders when the user agrees, in one transaction;
    // a failure is rolled back and shown, and the dialog keeps what was typed.
    void store() override;
    void rollBackSave(bool posted) override;
    void afterSave() override;
    // What was typed into the second column.
    bool hasOtherChanges() const override;

private:
    // True when a fee, the duration, its type or a date differs from what was loaded.
    bool termsChanged() const;
    void reopenWith(const QVariantList &values, bool wasNew);

    db::Transaction tr_;
    db::DataSet FIBMemberTypeQuery;
    std::unique_ptr<ui::FieldBindings> feeFields_;  // the second column
    QVariantList loadedTerms_;
    int id_ = 0;
    int updated_ = -1;
};

// The list: the current packages sorted by the joining fee (a click on a
// header sorts by another column), Add and Edit in the package dialog,
// Delete refused while members hold the package.
class TEditMemberTypeForm : public ui::ListEditForm
{
    Q_OBJECT
public:
    explicit TEditMemberTypeForm(db::Connection &conn, QWidget *parent = nullptr);
    ~TEditMemberTypeForm() override;

    db::DataSet &memberTypeQuery() { return MemberTypeQuery; }
    QLabel *countLabel() const { return lblCount; }

private:
    // The package dialog on a new key (Adding) or the current package; gives
    // back the key to show, none when it could not open.
    QVariant openPackage(bool adding);
    // Refuses a held package, else asks; true to delete.
    bool confirmDelete();

    db::Connection &conn_;
    db::DataSet MemberTypeQuery;  // built after the base: the base touches it only from build() on
};

// "Membership Packages" (the window of the command MemberTypes1Click), modal
// over Parent. The menu's handler opens it; a window opening it itself runs
// it as its command (OpenAsMainCommand, core/MainCommand.h).
void OpenMembershipPackages(db::Connection &conn, QWidget *parent = nullptr);

} // namespace pennant
