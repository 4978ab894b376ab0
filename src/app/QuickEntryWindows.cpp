#include "app/QuickEntryWindows.h"

#include "app/MainCommands.h"
#include "results/forms/QuickEntryForm.h"

namespace pennant {

void InstallQuickEntryWindows()
{
    // The day is asked first; a cancelled choice opens nothing.
    MainCommands().SetHandler(MainCommand::QuickEntrybyDate1Click, [] { results::ShowQuickEntry(); });
}

} // namespace pennant
