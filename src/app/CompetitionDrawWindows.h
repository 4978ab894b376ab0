#pragma once
// The windows the competition form's dates and draws open: the round-date
// autofill dialog, the insert-teams dialog, the result templates designer.

namespace pennant {

void InstallCompetitionDrawWindows();

} // namespace pennant
