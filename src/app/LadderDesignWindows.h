#pragma once
// The ladder template windows in the program: "&Customise Ladders" opens the
// ladder template list.

namespace pennant {

// Installs the main menu's ladder design handler.
void InstallLadderDesignWindows();

} // namespace pennant
