/*
 * Registers how the main window builds its tribunal window: the form is created when the factory
 * is called, with the owner passed to it.
 */
#include "app/TribunalWindows.h"

#include "app/MainForm.h"
#include "core/MaindataModule.h"
#include "organisation/forms/EditTribunalForm.h"
#include "organisation/forms/TribunalForm.h"

namespace pennant {

void InstallTribunalWindows(TPennantryMainForm &mainForm)
{
    using namespace organisation;
    mainForm.SetSingleWindow(MainCommand::PlayerTribunalAdministration1Click, [](QWidget *owner) -> QWidget * {
        return new TEditTribunalForm(MaindataModule().MainFIBDatabase, owner);
    });
}

} // namespace pennant
