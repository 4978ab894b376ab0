#pragma once
// Installs the match results' windows into the program: the multi-day dates
// dialog that the round-date routines of the fixtures open.

namespace pennant {

void InstallResultWindows();

} // namespace pennant
