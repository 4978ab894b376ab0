#pragma once
// Installs the match results' windows into the program: the multi-day dates
// dialog that the round-date routines of the fixtures open, the match entry
// openers of the fixtures, and the results' outer windows (the windows and
// commands of other parts of the program that the results windows use).

namespace pennant {

namespace results {
struct ResultOuterWindows;
}

void InstallResultWindows();
// The results' outer windows as the program opens them.
results::ResultOuterWindows &AppResultWindows();

} // namespace pennant
