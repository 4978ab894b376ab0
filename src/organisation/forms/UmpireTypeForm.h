#pragma once
// "Match Official Details": the type and pay of one allocation of a match
// official, edited on the caller's current MATCHUMPIRES row (which the caller
// has put in edit and posts afterwards, whichever button closed the dialog).
// Choosing a type recomputes the pay; a member without a valid default type
// is offered the chosen type as his default. Cancel puts the type and pay
// the row had when the dialog opened back.

#include <platform/db/DataSet.h>
#include <platform/ui/FieldBindings.h>
#include <platform/ui/Form.h>

#include <functional>

class QComboBox;
class QLabel;
class QPushButton;
class QToolButton;

namespace pennant::organisation {

class TUmpireTypeForm : public ui::Form {
    Q_OBJECT
public:
    explicit TUmpireTypeForm(db::Connection &connection, QWidget *parent = nullptr);
    ~TUmpireTypeForm() override;

    // Binds to Allocation's current row (UMPIRETYPE, PAYRATE, UMPIRESTYLE,
    // UMPIREID and MATCHID, in edit), loads the types of the sport, notes
    // whether the member lacks a valid default type, runs the type choice at
    // once with ComputeNow and shows Label (the official's name) above the
    // type box when given.
    void OpenFormWith(db::DataSet &allocation, int sportId, bool computeNow, const QString &label);
    // Add mode: OK takes Cancel's place and Cancel is hidden.
    void SetAddMode(bool on);

    // Called after the member's default type was changed here (the caller's
    // list of candidates is read again keeping the member).
    std::function<void(int memberId)> DefaultTypeChanged;

    // The type choice: the pay for the row's type, then the default offer.
    void TypeChosen();
    QComboBox *typeBox() const;
    QWidget *payBox() const;
    db::DataSet &types() { return types_; }

    QLabel *lblOfficial = nullptr;
    QPushButton *btnOK = nullptr, *btnCancel = nullptr;
    QToolButton *btnAddType = nullptr;

public slots:
    void OKClick();
    void reject() override;
    void AddTypeClick();

protected:
    void showEvent(QShowEvent *event) override;

private:
    db::Connection &connection_;
    db::DataSet types_;
    db::DataSet *allocation_ = nullptr;
    ui::FieldBindings *fields_ = nullptr;
    int sportId_ = 0;
    bool offerDefault_ = false;
    QVariant openedType_, openedPay_;
};

// The details of one allocation of a match as the fixture grid opens them:
// the member's (MemberId > 0), else the match's newest (the last by kind and
// number); pay computed at once, OK only in AddMode. The row is written after
// either button; a failure is shown.
void ShowAllocationDetails(db::Connection &connection, int matchId, int memberId, bool addMode);

} // namespace pennant::organisation
