#pragma once
// "Assign Disciplines and Accreditations": one ACCREDITATIONS row of a member
// (a qualification in one of the eight roles, or a discipline of a player,
// role 1). The dialog works in the transaction it is given (the Member
// Details window's): OK posts the row there; a refusal or a failed post keeps
// the dialog open with the message.

#include <platform/db/DataSet.h>
#include <platform/db/Transaction.h>
#include <platform/ui/FieldBindings.h>
#include <platform/ui/Form.h>

#include <memory>

class QLabel;
class QPushButton;

namespace pennant {

class TPlayerDiscForm : public ui::Form
{
    Q_OBJECT
public:
    explicit TPlayerDiscForm(db::Transaction &tr, QWidget *parent = nullptr);
    ~TPlayerDiscForm() override;

    // Loads the accreditation, or starts a new one for the member and role
    // (callers pass -1).
    void OpenAccreditation(int playerId, int personType, int accreditationId);

    db::DataSet &accreditationQuery() { return FIBAccreditationQuery; }
    QWidget *editor(const QString &field) const { return bindings_->editor(field); }
    QLabel *memberLabel() const { return member_; }
    QPushButton *okButton() const { return ok_; }
    QPushButton *cancelButton() const { return cancel_; }
    // The quick-add button of a code list (-35 type, -15 level, -32 provider, -2 class).
    QPushButton *quickAddButton(int codeType) const;

    void OKBtnClick();
    void CancelBtnClick();
    void QuickAddCodes(int codeType);

protected:
    void reject() override;

private:
    db::DataSet *codeList(int codeType);

    db::Transaction &tr_;
    db::DataSet FIBAccreditationQuery;
    db::DataSet FIBSportsQuery;
    db::DataSet FIBTypeQuery, FIBLevelQuery, FIBProviderQuery, FIBClassQuery;
    std::unique_ptr<ui::FieldBindings> bindings_;
    QLabel *member_ = nullptr;
    QPushButton *ok_ = nullptr, *cancel_ = nullptr;
};

} // namespace pennant
