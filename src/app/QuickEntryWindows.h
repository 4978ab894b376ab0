#pragma once
// Installs quick results entry by date into the program's commands.

namespace pennant {

void InstallQuickEntryWindows();

} // namespace pennant
