// The program's routines: one opens the lower floor's window, and the
// commands' windows are installed here (one through a lambda).
#include "app/Helpers.h"
#include "high/forms/HighForm.h"
#include "low/forms/LowForm.h"

void OpenLowThroughHelper(int id)
{
    OpenLowForm(id);
}

void InstallCommands()
{
    auto highList = [] {
        return [] { THighForm form; };
    };
    MainCommands().SetHandler(MainCommand::LowList, [] { OpenLowForm(0); });
    MainCommands().SetHandler(MainCommand::HighList, highList());
}
