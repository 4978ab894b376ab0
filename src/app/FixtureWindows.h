#pragma once
// Installs the fixtures' windows into the program: the court allocation
// dialog of the draws (the main data module's factory) and the ways the venue
// windows reach the rest of the program.

namespace pennant {

void InstallFixtureWindows();

} // namespace pennant
