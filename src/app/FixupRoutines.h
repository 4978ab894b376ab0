#pragma once
// The database fix-ups that upgrade lines run by name (R lines), published in
// NamedRoutines::instance(), and the fix-ups of every opening.

#include <QStringList>

namespace pennant {

class TPennantryMainForm;
class TStatsModule;
struct OpeningHooks;

// Adds every built fix-up to NamedRoutines::instance() (each once; a second
// call replaces them). The routines run on the main data module's database;
// their progress shows in panel 1 of Main's status bar.
void InstallFixupRoutines(TPennantryMainForm &main, TStatsModule &stats);

// Fills OpeningHooks::startupFixups: expired permits (for a user with the
// Players, Edit and Delete rights) and deleted matches. A failure is shown
// in the error box and the opening goes on.
void InstallStartupFixups(OpeningHooks &hooks);

} // namespace pennant
