#pragma once

namespace pennant {

// Installs the uploader window: the main menu's upload runs it for the chosen
// profile (modally, automatically where asked), and the window's profile
// choice goes to the main menu's profile list.
void InstallSyncWindows();

} // namespace pennant
