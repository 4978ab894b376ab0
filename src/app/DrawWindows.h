#pragma once
// Installs the template administration windows of the main menu and of the
// fixture and result windows.

namespace pennant {

void InstallDrawWindows();
// "Fixtures Administration" on View (0 all, 1 draw templates, 3 game fixtures,
// 4 finals systems) and fixture FixtureID.
void ShowFixturesAdministration(int viewIndex, int fixtureId);

} // namespace pennant
