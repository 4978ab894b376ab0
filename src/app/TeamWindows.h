#pragma once
// The team window's connections to the program: where other windows open a
// team (the club window, the competition form and team list, the fixture
// wizard's home venues) and the main window's commands it runs.

namespace pennant {

void InstallTeamWindows();

// Opens the team window once (Mode of TTeamsForm) on team TeamID (-999: new)
// of competition CompID (0: none), new teams with NewRecStatus; true after
// OK, *AddAnother after OK+.
bool OpenTeamWindow(int mode, int compId, int teamId, int newRecStatus, bool *addAnother);
// The team window, modal, on the team of Member Details and the club window:
// calling mode 2, in the competition's context when CompID is not 0.
void ShowTeamWindow(int compId, int teamId);

} // namespace pennant
