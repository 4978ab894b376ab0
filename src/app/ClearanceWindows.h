#pragma once
// The clearance windows' connections to the program: Clearances >
// Administration opens the clearance list once; the clearance windows'
// quick-add buttons run the main window's commands and their notices are
// written in the message editor.

namespace pennant {

class TPennantryMainForm;

void InstallClearanceWindows(TPennantryMainForm &mainForm);

} // namespace pennant
