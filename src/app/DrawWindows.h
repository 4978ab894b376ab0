#pragma once
// Installs the template administration windows of the main menu and of the
// competition and result windows.

namespace pennant {

void InstallDrawWindows();
// The fixture template administration on page ViewIndex, at FixtureId.
void ShowFixturesAdministration(int viewIndex, int fixtureId);

} // namespace pennant
