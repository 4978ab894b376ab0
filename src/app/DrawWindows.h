#pragma once
// Installs the template administration windows of the main menu and of the
// competition and result windows.

namespace pennant {

void InstallDrawWindows();
// The fixture templates administration on one of its views (3 the games of
// full match entry, 4 the finals systems) at a template (0: none).
void ShowFixturesAdministration(int viewIndex, int fixtureId);

// "Fixtures Administration" on View (0 all, 1 draw templates, 3 game fixtures,
// 4 finals systems) and fixture FixtureID.
void ShowFixturesAdministration(int viewIndex, int fixtureId);

} // namespace pennant
