#include "app/DrawWindows.h"

#include "app/MainCommands.h"

#include "fixtures/forms/EditFixturesForm.h"

#include "core/MaindataModule.h"

#include <QApplication>

namespace pennant {

namespace {

// "Fixtures Administration" on View (0 all, 1 draw templates, 3 game fixtures,
// 4 finals systems) and fixture FixtureID.
void ShowFixturesAdministration(int viewIndex, int fixtureId)
{
    TEditFixturesForm::Execute(MaindataModule().MainFIBDatabase, viewIndex, fixtureId, QApplication::activeWindow());
}

} // namespace

void InstallDrawWindows()
{
    MainCommands().SetHandler(MainCommand::CustomFixtures1Click, [] { ShowFixturesAdministration(0, 0); });
    MainCommands().SetHandler(MainCommand::FinalsSystems1Click, [] { ShowFixturesAdministration(4, 0); });
    MainCommands().SetHandler(MainCommand::TournEditFixClick, [] {
        OpenTournamentFixture(MaindataModule().MainFIBDatabase, -1, QApplication::activeWindow());
    });
}

} // namespace pennant
