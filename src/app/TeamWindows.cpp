#include "app/TeamWindows.h"

#include "app/MainCommands.h"
#include "core/MaindataModule.h"
#include "members/MemberServices.h"
#include "organisation/TeamEntry.h"
#include "organisation/forms/TeamMovementForm.h"
#include "organisation/forms/TeamsForm.h"

#include <QApplication>
#include <QDialog>
#include <QLabel>

namespace pennant {

using organisation::TTeamsForm;

bool OpenTeamWindow(int mode, int compId, int teamId, int newRecStatus, bool *addAnother)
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

void ShowTeamWindow(int compId, int teamId)
{
    OpenTeamWindow(TTeamsForm::ModeEdit, compId, teamId, 1, nullptr);
}

void InstallTeamWindows()
{
    MainCommands().SetHandler(QStringLiteral("Regrading1Click"), [] {
        organisation::TTeamMovementForm::Execute(MaindataModule().MainFIBDatabase, 0, QApplication::activeWindow());
    });
}

} // namespace pennant
