#pragma once
// Installs the windows around match entry into the program: the round
// editor (editing rounds and adding a round); the fixture repair and
// competition duplication dialogs.

namespace pennant {

void InstallMatchEntryToolsWindows();

} // namespace pennant
