#pragma once
// "Match Official Payment": one payment made to a match official, edited on
// the member window's current UMPIREPAYMENTS row (appended or put in edit by
// that window, which commits with the member). OK refuses a payment without
// a date or an amount and keeps the dialog open; otherwise it closes with OK
// and the caller posts the row. Cancel closes with Cancel.

#include <platform/db/DataSet.h>
#include <platform/ui/FieldBindings.h>
#include <platform/ui/Form.h>

class QPushButton;

namespace pennant::organisation {

class TUmpireInputPayments : public ui::Form {
    Q_OBJECT
public:
    TUmpireInputPayments(db::DataSet &payment, QWidget *parent = nullptr);
    ~TUmpireInputPayments() override;

    ui::FieldBindings *fields() const { return fields_; }
    QPushButton *btnOK = nullptr, *btnCancel = nullptr;

    // The dialog over the row, and the row posted when it closes with OK:
    // true then. The member window's payment window.
    static bool EditPayment(db::DataSet &payment);

public slots:
    void OKClick();

protected:
    void showEvent(QShowEvent *event) override;

private:
    db::DataSet &payment_;
    ui::FieldBindings *fields_ = nullptr;
};

} // namespace pennant::organisation
