/*
 * Edits one payment row through bound fields and closes with OK only once CheckOfficialPayment
 * raises no objection to its date and amount. EditPayment runs the dialog modally; OKClick moves
 * the typed text into the row, checks the values read back from it and accepts, after which
 * EditPayment posts. The row belongs to the caller and must outlive the dialog, which keeps a
 * reference to it.
 */
#include "organisation/forms/UmpireInputPayments.h"

#include "organisation/MatchOfficials.h"

#include <platform/dialogs/Dialogs.h>
#include <platform/ui/ListEditForm.h>

#include <QApplication>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace pennant::organisation {

TUmpireInputPayments::TUmpireInputPayments(db::DataSet &payment, QWidget *parent) : Form(parent), payment_(payment)
{
    setObjectName(QStringLiteral("UmpireInputPayments"));
    setWindowTitle(QStringLiteral("Match Official Payment"));
    auto *root = new QVBoxLayout(this);
    fields_ = new ui::FieldBindings(
        payment,
        {{"RECEIPTID", "Receipt No", ui::FieldKind::Number, {}, 0, ui::ReadOnlyRule::ReadOnly},
         {"PAYMENTDATE", "Date", ui::FieldKind::Date},
         {"AMOUNT", "Amount Paid", ui::FieldKind::Number, {}, 2},
         {"EXTERNALRECEIPTID", "External Receipt No", ui::FieldKind::Text},
         {"NOTES", "Payment Notes", ui::FieldKind::Text}},
        this);
    root->addWidget(fields_->panel(), 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    btnOK = ui::AddButton(this, buttons, "btnOK", QStringLiteral("OK"));
    btnOK->setDefault(true);
    btnCancel = ui::AddButton(this, buttons, "btnCancel", QStringLiteral("Cancel"));
    root->addLayout(buttons);
    connect(btnOK, &QPushButton::clicked, this, &TUmpireInputPayments::OKClick);
    connect(btnCancel, &QPushButton::clicked, this, &TUmpireInputPayments::reject);
    setMinimumWidth(420);
}

TUmpireInputPayments::~TUmpireInputPayments() = default;

void TUmpireInputPayments::showEvent(QShowEvent *event)
{
    Form::showEvent(event);
    // The receipt number is listed first but is read-only, so typing starts in the date.
    if (QWidget *date = fields_->editor(QStringLiteral("PAYMENTDATE")))
        date->setFocus();
}

void TUmpireInputPayments::OKClick()
{
    // An amount of blanks only is no amount.
    if (auto *amount = qobject_cast<QLineEdit *>(fields_->editor(QStringLiteral("AMOUNT"))))
        if (amount->text().trimmed().isEmpty() && !amount->text().isEmpty())
            amount->clear();
    // The editors must reach the row first, since the check below reads the row and not the boxes.
    if (const QString problem = fields_->submit(); !problem.isEmpty()) {
        ui::dialogs().message(problem, ui::Icon::Error);
        return;
    }
    const QVariant amount = payment_.value(QStringLiteral("AMOUNT"));
    // A null amount is passed as an empty string, which keeps a missing amount apart from an
    // entered zero.
    const QString refusal =
        CheckOfficialPayment(payment_.value(QStringLiteral("PAYMENTDATE")), amount.isNull() ? QString() : amount.toString());
    if (!refusal.isEmpty()) {
        ui::dialogs().message(refusal, ui::Icon::Error);
        // The wording picks the box to focus: a refusal containing "date" in lower case leads to
        // the date, any other to the amount.
        const bool noDate = refusal.contains(QLatin1String("date"));
        if (QWidget *field = fields_->editor(noDate ? QStringLiteral("PAYMENTDATE") : QStringLiteral("AMOUNT")))
            field->setFocus();
        return;
    }
    accept();
}

bool TUmpireInputPayments::EditPayment(db::DataSet &payment)
{
    TUmpireInputPayments form(payment, QApplication::activeWindow());
    // After Cancel the row is neither posted nor cancelled here; that remains for the caller.
    if (form.exec() != QDialog::Accepted)
        return false;
    payment.post();
    return true;
}

} // namespace pennant::organisation
