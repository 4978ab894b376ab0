#pragma once

namespace pennant {

// Installs player contracts in the program: the game payments a saved match
// result writes (UpdateGamePayments inside the save's transaction) and the
// contract templates window of the main menu.
void InstallContractWindows();

} // namespace pennant
