#pragma once
// "Permit Administration": one PERMITS row of a member (the club the member
// may play for on permit, a description, the start and end dates). The
// dialog works in the transaction it is given (the Member Details window's):
// OK posts the row there, so the member window's OK or Cancel decides; a
// refusal or a failed post keeps the dialog open with the message.

#include <platform/db/DataSet.h>
#include <platform/db/Transaction.h>
#include <platform/ui/FieldBindings.h>
#include <platform/ui/Form.h>

#include <memory>

class QLabel;
class QPushButton;

namespace pennant {

class TEditPermitForm : public ui::Form
{
    Q_OBJECT
public:
    explicit TEditPermitForm(db::Transaction &tr, QWidget *parent = nullptr);
    ~TEditPermitForm() override;

    // Loads the permit PermitID, or starts a new one for the member (-1).
    void OpenPermit(int permitId, int playerId);

    db::DataSet &permitQuery() { return FIBPermitQuery; }
    QWidget *editor(const QString &field) const { return bindings_->editor(field); }
    QLabel *playerLabel() const { return player_; }
    QLabel *idLabel() const { return id_; }
    QPushButton *okButton() const { return ok_; }
    QPushButton *cancelButton() const { return cancel_; }

    void OKBtnClick();
    void CancelBtnClick();

protected:
    void reject() override;

private:
    db::Transaction &tr_;
    db::DataSet FIBPermitQuery;
    db::DataSet FIBClubsQuery;
    std::unique_ptr<ui::FieldBindings> bindings_;
    QLabel *id_ = nullptr, *player_ = nullptr;
    QPushButton *ok_ = nullptr, *cancel_ = nullptr;
    int playerId_ = -1;
};

} // namespace pennant
