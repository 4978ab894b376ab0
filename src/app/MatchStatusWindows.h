#pragma once
// Installs clash resolution ("&Clash Resolution") into the program (the match
// picker's "Edit Match Status" comes with the results' outer windows).

namespace pennant {

void InstallMatchStatusWindows();

} // namespace pennant
