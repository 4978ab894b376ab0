#pragma once
// Counts other subsystems ask for: the sports the installation offers and the
// season statistics rows still waiting for a rebuild.

namespace pennant {

// The sports of the sports table the client configuration enables
// (Globals().ClientSportFilter). A failure gives 0.
int CountSports();

// Season statistics rows flagged for a rebuild (NeedsRebuild 'T') of current
// members, teams and competitions. A failure gives 0.
int CountStatsNeedingRebuild();

} // namespace pennant
