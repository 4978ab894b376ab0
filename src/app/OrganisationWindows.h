#pragma once
// The administration windows of the organisation data (sports, users,
// security levels, the own password, seasons, age groups) installed as the
// main window's command handlers.

namespace pennant {

class TPennantryMainForm;

// The user and security level lists are single windows of the main window.
void InstallOrganisationWindows(TPennantryMainForm &mainForm);

} // namespace pennant
