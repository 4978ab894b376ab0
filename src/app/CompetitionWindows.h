#pragma once

namespace pennant {

// Installs the handlers of the competition windows (seeding systems) and the
// windows of higher floors they open (the results' windows, the main window's
// commands).
void InstallCompetitionWindows();

class TPennantryMainForm;
class TStatsModule;
// The competition list (one at a time), the archiving dialogs and the byes and
// forfeits adjustment's competition selection.
void InstallCompetitionListWindows(TPennantryMainForm &mainForm, TStatsModule &stats);

} // namespace pennant
