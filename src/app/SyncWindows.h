#pragma once

namespace pennant {

// Installs the uploader window: the main menu's upload runs it for the chosen
// profile (modally, automatically where asked), and the window's profile
// choice goes to the main menu's profile list; its synchronisation log; the
// main menu's offline synchronisation file and Tavrix 3on3 season file.
void InstallSyncWindows();

} // namespace pennant
