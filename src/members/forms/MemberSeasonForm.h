#pragma once
// "Editing Member Seasons": one MEMBERSEASONS row of a member (its roles, the
// financial state of each, the age group and package, and the club when the
// caller offers the choice). The dialog works in the transaction it is given
// (the Member Details window's), so OK keeps the row with the member's other
// changes and the member window's OK or Cancel decides for all of them.

#include <platform/db/DataSet.h>
#include <platform/db/Transaction.h>
#include <platform/ui/FieldBindings.h>
#include <platform/ui/Form.h>

#include <memory>

class QLabel;
class QPushButton;

namespace pennant {

class TMemberSeasonForm : public ui::Form
{
    Q_OBJECT
public:
    explicit TMemberSeasonForm(db::Transaction &tr, QWidget *parent = nullptr);
    ~TMemberSeasonForm() override;

    // Loads the row; MemberName is shown when the member row is not saved
    // yet. A row of the current season without an age group gets the age
    // group of the member's birth date.
    void OpenMemberSeason(bool showClubChoice, const QString &memberName, qint64 memberSeasonId);

    db::DataSet &memberSeasonQuery() { return FIBMemberSeasonQuery; }
    QWidget *editor(const QString &field) const;
    QLabel *memberNameLabel() const { return memberName_; }
    QLabel *seasonLabel() const { return season_; }
    QLabel *clubLabel() const { return club_; }
    QPushButton *okButton() const { return ok_; }
    QPushButton *cancelButton() const { return cancel_; }

    void OKBtnClick();
    void CancelBtnClick();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void applyOtherRoles();

    db::Transaction &tr_;
    db::DataSet FIBMemberSeasonQuery;
    db::DataSet FIBClubsQuery;
    db::DataSet FIBAgeGroupQuery;
    db::DataSet FIBPackageQuery;
    std::unique_ptr<ui::FieldBindings> bindings_;
    QLabel *memberName_ = nullptr, *season_ = nullptr, *club_ = nullptr;
    QPushButton *ok_ = nullptr, *cancel_ = nullptr;
    bool showClubChoice_ = false;
};

} // namespace pennant
