#pragma once

namespace pennant {

// Installs the membership synchronisation as the uploader window's Synchronise
// action of membership profiles (also its automatic run and its restart).
void InstallMembershipSynchronisation();

} // namespace pennant
