#pragma once

namespace pennant {

// Installs the handlers of the competition windows (seeding systems) and the
// opener of the competition form.
void InstallCompetitionWindows();

class TPennantryMainForm;
class TStatsModule;
// The competition list (one at a time), the archiving dialogs and the byes and
// forfeits adjustment's competition selection.
void InstallCompetitionListWindows(TPennantryMainForm &mainForm, TStatsModule &stats);

} // namespace pennant
