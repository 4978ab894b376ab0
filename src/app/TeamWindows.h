#pragma once
// The team window's connections to the program: where other windows open a
// team (the club window, the competition form and team list, the fixture
// wizard's home venues) and the main window's commands it runs.

namespace pennant {

void InstallTeamWindows();

} // namespace pennant
