#pragma once
// The statistics windows in the program: the statistics profiles, the career
// statistics set-up and view from the main menu, the active statistics editor
// the statistics view and the competition form open. The competition picker
// opens the statistics views (CompetitionPickerWindows.cpp).

namespace pennant {

// Installs the main menu's statistics handlers and the editor hooks.
void InstallStatisticsWindows();

} // namespace pennant
