#pragma once
// The club, league, tour and officials windows installed as the main
// window's command handlers: the club list (clubs and clearance clubs) and
// the league list (leagues and clearance leagues); the officials window for
// the venue window; the officials window's add-entity button opens the main
// window's administration of the kind.

namespace pennant {

void InstallClubWindows();

} // namespace pennant
