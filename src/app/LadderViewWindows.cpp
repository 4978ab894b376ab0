/*
 * Shows the ladder view as a modal window for one competition, and ties the ladder adjustments
 * command to its own window, both on the main connection and the statistics module.
 */
#include "app/LadderViewWindows.h"

#include "app/MainCommands.h"
#include "core/MaindataModule.h"
#include "ladders/StatsModule.h"
#include "ladders/forms/EditLaddAdjForm2.h"
#include "ladders/forms/ViewNewLadders.h"

#include <QApplication>
#include <QDialog>

namespace pennant {

void ShowLadderView(int compId)
{
    TViewNewLadders form(MaindataModule().MainFIBDatabase, StatsModule(), QApplication::activeWindow());
    // Set before exec(), because the constructor is not given the competition.
    form.CompID = compId;
    form.exec();
}

void InstallLadderViewWindows()
{
    MainCommands().SetHandler(MainCommand::LadderAdjustments1Click, [] {
        OpenLadderAdjustments(MaindataModule().MainFIBDatabase, StatsModule(), QApplication::activeWindow());
    });
}

} // namespace pennant
