#pragma once
// Installs the player registration window ("Register a Player") where it is
// opened: the full match entry's "Register/Add", the scorecard's "Register or
// Add New Player to team" and the team window's Add.

namespace pennant {

void InstallPlayerRegistrationWindows();

} // namespace pennant
