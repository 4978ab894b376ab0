#pragma once
// Installs the template administration windows of the main menu.

namespace pennant {

void InstallDrawWindows();

} // namespace pennant
