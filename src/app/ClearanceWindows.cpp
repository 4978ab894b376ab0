/*
 * Registers a factory for the clearance list with the main window; the shared clearance type
 * filter is set to 6 before the form is constructed.
 */
#include "app/ClearanceWindows.h"

#include "app/MainForm.h"
#include "core/MaindataModule.h"
#include "members/forms/EditClearanceForm.h"

namespace pennant {

void InstallClearanceWindows(TPennantryMainForm &mainForm)
{
    mainForm.SetSingleWindow(MainCommand::OutwardClearances1Click, [](QWidget *owner) -> QWidget * {
        MaindataModule().ClearanceTypeFilter = 6;
        return new members::TEditClearanceForm(MaindataModule().MainFIBDatabase, owner);
    });
}

} // namespace pennant
