#pragma once
// Installs the match status editor (the match picker's "Edit Match Status")
// and clash resolution ("&Clash Resolution") into the program.

namespace pennant {

void InstallMatchStatusWindows();

} // namespace pennant
