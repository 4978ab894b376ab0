#pragma once
// The clearance windows' connections to the program: Clearances >
// Administration opens the clearance list once; the clearance windows'
// quick-add buttons run the main window's commands.

namespace pennant {

class TPennantryMainForm;

void InstallClearanceWindows(TPennantryMainForm &mainForm);

} // namespace pennant
