/*
 * Asks for the settings of a round-date fill in a modal dialog and hands them back by value.
 * OpenFormWith copies the settings into the controls, OkClick reads the controls back into Params,
 * and AskRoundDateAutofill carries them between the caller's structure and the form. The caller's
 * settings change only after OK, so Cancel leaves them as they were.
 */
#include "competitions/forms/AutofillForm.h"

#include <platform/dialogs/Dialogs.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>
#include "platform/sys/TypedDates.h"

namespace pennant::competitions {

namespace {

QSpinBox *numberBox()
{
    auto *box = new QSpinBox;
    // A spin box clamps what it is given: a round of 0 shows as 1, and 300 shows as 256.
    box->setRange(1, 256);
    return box;
}

QDate readDate(const QString &text) { return sys::ReadTypedDate(text); }

} // namespace

TAutofillForm::TAutofillForm(QWidget *parent) : ui::Form(parent)
{
    setObjectName(QStringLiteral("AutofillForm"));
    setWindowTitle(QStringLiteral("Round Date Autofill"));
    auto *layout = new QVBoxLayout(this);
    auto *form = new QFormLayout;
    FromEdit = numberBox();
    ToEdit = numberBox();
    EveryEdit = numberBox();
    StartingEdit = new QLineEdit;
    FrequencyCombo = new QComboBox;
    // The order matters: OpenFormWith and OkClick take index 0 as daily and index 1 as weekly.
    FrequencyCombo->addItems({QStringLiteral("Daily"), QStringLiteral("Weekly")});
    FrequencyCombo->setCurrentIndex(1);
    NoExceptionDates = new QCheckBox(QStringLiteral("Don't use Exception dates"));
    NoExceptionDates->setToolTip(
        QStringLiteral("If this box is checked, exception dates will not be used in generation of round dates."));
    form->addRow(QStringLiteral("From"), FromEdit);
    form->addRow(QStringLiteral("to"), ToEdit);
    form->addRow(QStringLiteral("Starting"), StartingEdit);
    form->addRow(QStringLiteral("Frequency"), FrequencyCombo);
    form->addRow(QStringLiteral("Every"), EveryEdit);
    layout->addLayout(form);
    layout->addWidget(NoExceptionDates);
    auto *buttons = new QHBoxLayout;
    btnOK = new QPushButton(QStringLiteral("OK"));
    btnCancel = new QPushButton(QStringLiteral("Cancel"));
    buttons->addStretch();
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    layout->addLayout(buttons);
    connect(btnOK, &QPushButton::clicked, this, [this] { OkClick(); });
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TAutofillForm::OpenFormWith(const TAutofillParams &params)
{
    FromEdit->setValue(params.FromRound);
    ToEdit->setValue(params.ToRound);
    // Without a valid start date the box keeps its text, which is blank on a new form.
    if (params.StartDate.isValid())
        StartingEdit->setText(params.StartDate.toString(QStringLiteral("dd/MM/yyyy")));
    // A frequency other than 1 or 7 leaves the choice alone. On a new form that is Weekly, so 14
    // would come back from OK as 7.
    if (params.Frequency == 1)
        FrequencyCombo->setCurrentIndex(0);
    else if (params.Frequency == 7)
        FrequencyCombo->setCurrentIndex(1);
    EveryEdit->setValue(params.Every);
    NoExceptionDates->setChecked(params.NoExceptionDates);
    // This keeps the values as given, not as clamped by the boxes, until OK replaces them.
    Params = params;
}

bool TAutofillForm::OkClick()
{
    // The date is read before anything is written to Params, so a refused date leaves all its
    // fields unchanged.
    const QDate start = readDate(StartingEdit->text());
    if (!start.isValid()) {
        ui::dialogs().message(QStringLiteral("'%1' is not a valid date").arg(StartingEdit->text()), ui::Icon::Error);
        StartingEdit->setFocus();
        return false;
    }
    Params.FromRound = FromEdit->value();
    Params.ToRound = ToEdit->value();
    Params.StartDate = start;
    Params.Frequency = FrequencyCombo->currentIndex() == 0 ? 1 : 7;
    Params.Every = EveryEdit->value();
    Params.NoExceptionDates = NoExceptionDates->isChecked();
    accept();
    return true;
}

bool AskRoundDateAutofill(TRoundDateAutofill &settings)
{
    TAutofillForm form(QApplication::activeWindow());
    // The values go in by position, in the order of the fields of TAutofillParams. Swapping two of
    // its int fields would still compile and would mix up the settings.
    form.OpenFormWith({settings.FromRound, settings.ToRound, settings.StartDate, settings.Frequency, settings.Every,
                       settings.SkipExceptionDates});
    if (form.exec() != QDialog::Accepted)
        return false;
    settings.FromRound = form.Params.FromRound;
    settings.ToRound = form.Params.ToRound;
    settings.StartDate = form.Params.StartDate;
    settings.Frequency = form.Params.Frequency;
    settings.Every = form.Params.Every;
    settings.SkipExceptionDates = form.Params.NoExceptionDates;
    return true;
}

} // namespace pennant::competitions
