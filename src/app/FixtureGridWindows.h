#pragma once
// Installs the fixture grid: "Fixture Grid" in match mode and the match
// official allocation by date in officials mode.

namespace pennant {

void InstallFixtureGridWindows();

} // namespace pennant
