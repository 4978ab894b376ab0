#pragma once
// Installs the basketball statistics product's commands of the main menu
// ("Create Team Game Files", "Launch Courtwise", "Import Matches") and the
// choices the game imports ask for (pick lists, the imported-player window).

namespace pennant {

void InstallCourtwiseCommands();
// The match picker's "Import Match From Courtwise" on its focused match (0:
// none) of the competition: true when a game was imported. The refusal of a
// game file's name is thrown; any other failure is shown.
bool ImportCourtwiseMatch(int matchId, int compId);

} // namespace pennant
