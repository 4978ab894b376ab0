#pragma once

namespace pennant {

// Installs the Playtrace exchange as the uploader window's Synchronise action
// of Playtrace profiles.
void InstallLiveScoringExchanges();

} // namespace pennant
