#pragma once

namespace pennant {

namespace competitions {
struct CompetitionOuterWindows;
}

// Installs the handlers of the competition windows (seeding systems) and the
// windows of other parts of the program they open (the competition form among
// them).
void InstallCompetitionWindows();
// The program's windows the competition windows open (the ones installed).
competitions::CompetitionOuterWindows &ProgramCompetitionWindows();

class TPennantryMainForm;
class TStatsModule;
// The competition list (one at a time), the archiving dialogs and the byes and
// forfeits adjustment's competition selection.
void InstallCompetitionListWindows(TPennantryMainForm &mainForm, TStatsModule &stats);

} // namespace pennant
