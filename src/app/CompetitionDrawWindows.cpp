#include "app/CompetitionDrawWindows.h"

#include "competitions/CompetitionWindowHooks.h"
#include "competitions/InsertTeams.h"
#include "competitions/forms/AutofillForm.h"
#include "competitions/forms/InsertTeamForm.h"
#include "competitions/forms/ResultTemplateForms.h"

#include "core/MaindataModule.h"
#include "core/Terminology.h"

#include "fixtures/CompetitionDialogs.h"

#include <QApplication>
#include <QLabel>

namespace pennant {

void InstallCompetitionDrawWindows()
{
    using namespace competitions;
    SetRoundDateAutofillDialog([](TRoundDateAutofill &settings) {
        TAutofillForm form(QApplication::activeWindow());
        form.OpenFormWith({settings.FromRound, settings.ToRound, settings.StartDate, settings.Frequency,
                           settings.Every, settings.SkipExceptionDates});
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
    // The competition form (saved just before) shows how many teams are
    // still required in the first panel.
    SetCompetitionWindow(QString::fromUtf8(windows::InsertTeams), [](const QVariantList &args) {
        db::Connection &conn = MaindataModule().MainFIBDatabase;
        TInsertTeamForm form(conn, QApplication::activeWindow());
        form.CompID = args.value(0).toInt();
        if (const auto teams = competitions::TeamsRequired(conn, form.CompID))
            form.CountStatus->setText(
                ApplyTerminology(QStringLiteral(" %1 of %2 teams required").arg(teams->registered).arg(teams->required)));
        return form.exec() == QDialog::Accepted;
    });
    SetCompetitionWindow(QString::fromUtf8(windows::ResultTemplates), [](const QVariantList &args) {
        TEditResultsTemplate designer(MaindataModule().MainFIBDatabase, QApplication::activeWindow());
        designer.TemplateID = args.value(0).toInt();
        return designer.exec() == QDialog::Accepted;
    });
}

} // namespace pennant
