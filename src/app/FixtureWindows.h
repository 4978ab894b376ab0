#pragma once
// Installs the fixtures' windows into the program: the windows of the rest of
// the program that the fixtures' routines and windows open (one
// FixtureOuterWindows), with the draw behind TStatsModule::CreateFixture (the
// fixture wizard and the court allocation dialog).

namespace pennant {

void InstallFixtureWindows();

} // namespace pennant
