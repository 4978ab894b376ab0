#include "app/CompetitionDrawWindows.h"

#include "competitions/CompetitionWindowHooks.h"
#include "competitions/InsertTeams.h"
#include "competitions/forms/InsertTeamForm.h"
#include "competitions/forms/ResultTemplateForms.h"

#include "core/MaindataModule.h"
#include "core/Terminology.h"

#include <QApplication>
#include <QLabel>

namespace pennant {

void InstallCompetitionDrawWindows()
{
    using namespace competitions;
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
