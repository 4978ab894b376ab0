#pragma once

namespace pennant {

// Installs the handlers of the competition windows (seeding systems) and the
// opener of the competition form.
void InstallCompetitionWindows();

} // namespace pennant
