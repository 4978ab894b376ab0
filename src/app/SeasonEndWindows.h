#pragma once
// The season-end commands of the main menu that work on the final ladders:
// the club championship ("Use Team Wins", "Use Team Points", "View").

namespace pennant {

class TStatsModule;
void InstallSeasonEndWindows(TStatsModule &stats);

} // namespace pennant
