#pragma once
// The round-date autofill dialog of the competition form's dates.

namespace pennant {

void InstallCompetitionDrawWindows();

} // namespace pennant
