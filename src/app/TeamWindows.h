#pragma once
// The team window's connections to the program: where other windows open a
// team (Member Details, the club window) and the main window's commands it
// runs.

namespace pennant {

void InstallTeamWindows();

// The team window, modal, on the team of Member Details and the club window:
// calling mode 2, in the competition's context when CompID is not 0.
void ShowTeamWindow(int compId, int teamId);

} // namespace pennant
