#pragma once
// Installs the basketball statistics product's commands of the main menu
// ("Create Team Game Files", "Launch Courtwise", "Import Matches") and the
// choices the game imports ask for (pick lists, the imported-player window).

namespace pennant {

void InstallCourtwiseCommands();

} // namespace pennant
