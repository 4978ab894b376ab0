#include "app/TeamWindows.h"

#include "app/MainCommands.h"
#include "competitions/CompetitionWindowHooks.h"
#include "competitions/forms/InsertTeamForm.h"
#include "competitions/forms/TeamListForms.h"
#include "core/MaindataModule.h"
#include "fixtures/forms/FixtureWizardForm.h"
#include "members/MemberServices.h"
#include "organisation/TeamEntry.h"
#include "organisation/forms/TeamHomeVenuesForm.h"
#include "organisation/forms/TeamMovementForm.h"
#include "organisation/forms/TeamsForm.h"

#include <QApplication>
#include <QDialog>
#include <QLabel>

namespace pennant {

namespace {

using organisation::TTeamsForm;

// Opens the team window once; true after OK, *AddAnother after OK+.
bool openTeam(int mode, int compId, int teamId, int newRecStatus, bool *addAnother)
{
    TTeamsForm form(MaindataModule().MainFIBDatabase);
    form.OpenMode = mode;
    form.InCompetition = compId > 0;
    form.CompID = compId;
    form.NewRecStatus = newRecStatus;
    form.OpenFormWith(compId, teamId, false, QLatin1Char('F'), 0, 0, true);
    const bool ok = form.exec() == QDialog::Accepted;
    if (addAnother)
        *addAnother = ok && form.AddAnotherTeam();
    return ok;
}

} // namespace

void ShowTeamWindow(int compId, int teamId)
{
    openTeam(TTeamsForm::ModeEdit, compId, teamId, 1, nullptr);
}

void InstallTeamWindows()
{

    competitions::TTeamListWindows lists = competitions::SetTeamListWindows({});
    lists.teamForm = [](int mode, int compId, int teamId, bool current, bool *addAnother) {
        return openTeam(mode, compId > 0 ? compId : 0, teamId, current ? 1 : 0, addAnother);
    };
    // The team list's Insert Teams, with the list's count in the first panel.
    lists.insertTeams = [](int compId, const QString &status) {
        competitions::TInsertTeamForm form(MaindataModule().MainFIBDatabase, QApplication::activeWindow());
        form.CompID = compId;
        form.CountStatus->setText(status);
        form.exec();
    };
    // Regrading, from the main menu (no competition), the team list and the
    // competition form (on their competition); the rights are checked on each.
    lists.regrade = [](int compId) {
        organisation::TTeamMovementForm::Execute(MaindataModule().MainFIBDatabase, compId,
                                                 QApplication::activeWindow());
    };
    competitions::SetTeamListWindows(lists);
    MainCommands().SetHandler(QStringLiteral("Regrading1Click"), [] {
        organisation::TTeamMovementForm::Execute(MaindataModule().MainFIBDatabase, 0, QApplication::activeWindow());
    });
    competitions::SetCompetitionWindow(QString::fromUtf8(competitions::windows::TeamMovement),
                                       [](const QVariantList &args) {
        return organisation::TTeamMovementForm::Execute(MaindataModule().MainFIBDatabase, args.value(0).toInt(),
                                                        QApplication::activeWindow());
    });

    // The competition form: team id 0 adds teams to the competition (again
    // after each OK+), with the competition's record status.
    competitions::SetCompetitionWindow(QString::fromUtf8(competitions::windows::TeamForm), [](const QVariantList &args) {
        const int teamId = args.value(0).toInt();
        const int compId = args.value(1).toInt();
        if (teamId != 0)
            return openTeam(TTeamsForm::ModeEdit, compId, teamId, 1, nullptr);
        const auto comp = organisation::ReadTeamCompetition(MaindataModule().MainFIBDatabase, compId);
        const int status = comp ? comp->RecStatus : 1;
        bool any = false, another = true;
        while (another)
            any = openTeam(TTeamsForm::ModeInsert, compId, -999, status, &another) || any;
        return any;
    });

    TFixtureWizardForm::SetTeamHomeVenuesWindow([](int compId) {
        organisation::TEditTeamHomeVenues form(MaindataModule().MainFIBDatabase);
        form.OpenFormWith(compId);
        form.exec();
    });
}

} // namespace pennant
