#pragma once

namespace pennant {

// The competition picker for every picker command, and the windows its
// "Select", bracket and pop-up menu reach.
void InstallCompetitionPickerWindows();

} // namespace pennant
