#include "app/ContractWindows.h"

#include "app/MainCommands.h"
#include "core/MaindataModule.h"
#include "members/forms/ContractForms.h"

namespace pennant {

void InstallContractWindows()
{
    // "Contract Templates" of the main menu.
    MainCommands().SetHandler(MainCommand::ContractTemplates1Click, [] {
        OpenContractTemplates(MaindataModule().MainFIBDatabase);
    });
}

} // namespace pennant
