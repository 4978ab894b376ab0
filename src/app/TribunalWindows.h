#pragma once
// The tribunal windows: the tribunal list as a single window of the main
// window, and the case window where the member list, full match entry and
// the scorecard open a case.

namespace pennant {

class TPennantryMainForm;

void InstallTribunalWindows(TPennantryMainForm &mainForm);

} // namespace pennant
