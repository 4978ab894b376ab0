#pragma once

namespace pennant {

// Installs the uploader profiles' management: the navigation centre's
// "Uploader Configuration" and the main menu's item. The uploader window
// itself opens its profile choice, set-up and log and runs its
// synchronisations (sync/forms/KestrelbyForm.h).
void InstallSyncWindows();

} // namespace pennant
