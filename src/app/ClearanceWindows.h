#pragma once
// The clearance windows' connections to the program: Clearances >
// Administration opens the clearance list once. (What the clearance windows
// open of the rest of the program is the member outer windows, MemberWindows.cpp.)

namespace pennant {

class TPennantryMainForm;

void InstallClearanceWindows(TPennantryMainForm &mainForm);

} // namespace pennant
