#pragma once

namespace pennant {

// The competition picker for every picker command (the windows its "Select",
// bracket and pop-up menu reach are the program's competition outer windows,
// CompetitionWindows.h).
void InstallCompetitionPickerWindows();

} // namespace pennant
