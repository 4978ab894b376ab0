#pragma once

namespace pennant {

// Installs the contract templates window of the main menu (the game payments
// a saved match result writes come with the results' outer windows).
void InstallContractWindows();

} // namespace pennant
