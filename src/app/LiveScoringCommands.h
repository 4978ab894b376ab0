#pragma once

namespace pennant {

// Installs the Tallyboard, Playtrace and 3x3 season runs as the uploader
// window's Synchronise action of stadium scoring, Playtrace and 3x3 profiles.
void InstallLiveScoringExchanges();

} // namespace pennant
