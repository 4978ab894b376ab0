#pragma once
// The administration windows of the organisation data (sports, users,
// security levels, the own password, seasons, age groups) installed as the
// main window's command handlers.

namespace pennant {

class TPennantryMainForm;
struct EditCodesRequest;

// The lookup-code window ("Edit System Codes") as the member services open it:
// the chosen code in select mode after OK, else 0.
int ShowCodesWindow(const EditCodesRequest &request);

// The user and security level lists are single windows of the main window.
void InstallOrganisationWindows(TPennantryMainForm &mainForm);

} // namespace pennant
