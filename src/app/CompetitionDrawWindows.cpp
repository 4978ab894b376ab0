/*
 * Supplies the round-date autofill dialog as a callback: the caller's settings fill the form, and
 * the edited values are written back to the same object when the user accepts.
 */
#include "app/CompetitionDrawWindows.h"

#include "competitions/forms/AutofillForm.h"

#include "core/MaindataModule.h"

#include "fixtures/CompetitionDialogs.h"

#include <QApplication>

namespace pennant {

void InstallCompetitionDrawWindows()
{
    using namespace competitions;
    SetRoundDateAutofillDialog([](TRoundDateAutofill &settings) {
        TAutofillForm form(QApplication::activeWindow());
        form.OpenFormWith({settings.FromRound, settings.ToRound, settings.StartDate, settings.Frequency,
                           settings.Every, settings.SkipExceptionDates});
        // Leaving before the first assignment keeps the caller's settings exactly as they were
        // passed in; false tells the caller that nothing was chosen.
        if (form.exec() != QDialog::Accepted)
            return false;
        settings.FromRound = form.Params.FromRound;
        settings.ToRound = form.Params.ToRound;
        settings.StartDate = form.Params.StartDate;
        settings.Frequency = form.Params.Frequency;
        settings.Every = form.Params.Every;
        settings.SkipExceptionDates = form.Params.NoExceptionDates;
        return true;
    });
}

} // namespace pennant
