#pragma once
// Installs the windows around match entry into the program: the round
// editor (editing rounds and adding a round) with the venue administration
// and match-description codes it opens; the fixture repair dialog.

namespace pennant {

void InstallMatchEntryToolsWindows();

} // namespace pennant
