#pragma once
// The statistics windows in the program: the statistics profiles, the career
// statistics set-up and view from the main menu, and the views the
// competition picker opens.

namespace pennant {

// Installs the main menu's statistics handlers.
void InstallStatisticsWindows();

// "Statistics Profile Administration"; OnlyCurrentSport lists only the
// current sport's profiles (the main menu passes true; the competition form
// and its wizard false).
void ShowStatsProfileAdmin(bool onlyCurrentSport);

// The statistics view the competition picker opens for a competition in its
// mode: 7 player statistics, 14 team statistics, 15 round statistics, 17
// votes, 18 sponsor votes. False for any other mode.
bool ShowCompetitionStatsView(int mode, int compId);

} // namespace pennant
