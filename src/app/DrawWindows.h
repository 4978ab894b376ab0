#pragma once
// Installs draw generation into the program: the fixture wizard behind
// TStatsModule::CreateFixture (with the main data module's court allocation),
// and the template administration windows of the main menu.

namespace pennant {

void InstallDrawWindows();
// The fixture templates administration on one of its views (3 the games of
// full match entry, 4 the finals systems) at a template (0: none).
void ShowFixturesAdministration(int viewIndex, int fixtureId);

} // namespace pennant
