#pragma once
// The tribunal windows: the tribunal list as a single window of the main
// window, and the case window where the member list opens a case (full match
// entry and the scorecard open it through the results' outer windows).

namespace pennant {

class TPennantryMainForm;

void InstallTribunalWindows(TPennantryMainForm &mainForm);

} // namespace pennant
