#pragma once
// Counts other subsystems ask for: the sports the installation offers and the
// season statistics rows still waiting for a rebuild.

namespace pennant {

// The sports of the sports table the client configuration enables
// (Globals().ClientSportFilter). A failed read raises.
int CountSports();

// Season statistics rows flagged for a rebuild (NeedsRebuild 'T') of current
// members, teams and competitions. A failed read raises.
int CountStatsNeedingRebuild();

} // namespace pennant
