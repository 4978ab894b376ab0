// The program's routines: one opens the lower floor's window, one opens it
// for the top floor's import, and the commands' windows are installed here
// (one through a lambda).
#include "app/Helpers.h"
#include "high/forms/HighForm.h"
#include "low/forms/LowForm.h"
#include "top/Import.h"

void OpenLowThroughHelper(int id)
{
    OpenLowForm(id);
}

int ImportThroughTop()
{
    const int progress = OpenLowForm(4);
    return top::ImportFile(progress);
}

void InstallCommands()
{
    auto highList = [] {
        return [] { THighForm form; };
    };
    MainCommands().SetHandler(MainCommand::LowList, [] { OpenLowForm(0); });
    MainCommands().SetHandler(MainCommand::HighList, highList());
}
