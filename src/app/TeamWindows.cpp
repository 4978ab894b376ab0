/*
 * Opens the team window for other windows and puts team movement behind the main menu's regrading
 * command. InstallTeamWindows must run before that menu command works; ShowTeamWindow needs no
 * installation.
 */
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

void ShowTeamWindow(int compId, int teamId)
{
    TTeamsForm::Open(MaindataModule().MainFIBDatabase, TTeamsForm::ModeEdit, compId, teamId, 1);
}

void InstallTeamWindows()
{
    // Database and owner window are looked up when the command runs, not here.
    MainCommands().SetHandler(MainCommand::Regrading1Click, [] {
        organisation::TTeamMovementForm::Execute(MaindataModule().MainFIBDatabase, 0, QApplication::activeWindow());
    });
}

} // namespace pennant
