#pragma once
// Installs draw generation into the program: the fixture wizard behind
// TStatsModule::CreateFixture (with the main data module's court allocation),
// and the template administration windows of the main menu.

namespace pennant {

void InstallDrawWindows();

} // namespace pennant
