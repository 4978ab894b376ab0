#pragma once
// "Round Date Autofill": collects the settings for filling in round dates
// (first and last round, start date, daily or weekly steps, interval, whether
// exception dates are skipped). It computes nothing itself.
//
//     TAutofillForm form;
//     form.OpenFormWith({1, 18, start, 7, 1, true});
//     if (form.exec() == QDialog::Accepted) use(form.Params);
//
// AskRoundDateAutofill shows it on a round-date fill's settings.

#include "fixtures/CompetitionDialogs.h"

#include <platform/ui/Form.h>

#include <QDate>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QSpinBox;

namespace pennant::competitions {

struct TAutofillParams
{
    int FromRound = 1;
    int ToRound = 1;
    QDate StartDate;
    int Frequency = 7;  // 1 daily, 7 weekly
    int Every = 1;
    bool NoExceptionDates = true;
};

class TAutofillForm : public ui::Form
{
    Q_OBJECT
public:
    explicit TAutofillForm(QWidget *parent = nullptr);

    void OpenFormWith(const TAutofillParams &params);
    // OK: copies the controls into Params and closes; false (the dialog stays
    // open, the date box's error shown) when the date cannot be read.
    bool OkClick();

    TAutofillParams Params;

    QSpinBox *FromEdit = nullptr, *ToEdit = nullptr, *EveryEdit = nullptr;
    QLineEdit *StartingEdit = nullptr;
    QComboBox *FrequencyCombo = nullptr;
    QCheckBox *NoExceptionDates = nullptr;
    QPushButton *btnOK = nullptr, *btnCancel = nullptr;
};

// The dialog over the active window, showing Settings; true after OK,
// Settings then holding the user's values.
bool AskRoundDateAutofill(TRoundDateAutofill &settings);

} // namespace pennant::competitions
