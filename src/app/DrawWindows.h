#pragma once
// Installs draw generation into the program: the fixture wizard behind
// TStatsModule::CreateFixture (with the main data module's court allocation),
// and the template administration windows of the main menu.

namespace pennant {

void InstallDrawWindows();

// "Fixtures Administration" on View (0 all, 1 draw templates, 3 game fixtures,
// 4 finals systems) and fixture FixtureID.
void ShowFixturesAdministration(int viewIndex, int fixtureId);

} // namespace pennant
