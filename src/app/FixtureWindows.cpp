#include "app/FixtureWindows.h"

#include "app/MainCommands.h"

#include "fixtures/forms/CourtAllocForm.h"

#include "core/CourtAllocation.h"
#include "core/MaindataModule.h"

namespace pennant {

void InstallFixtureWindows()
{
    SetCourtAllocationDialogFactory([] {
        return std::unique_ptr<TCourtAllocationDialog>(new TCourtAllocForm(MaindataModule().MainFIBDatabase));
    });
    // "Add/Edit Venues" of the court allocation runs the main window's venue command.
    TCourtAllocForm::SetVenueAdministration([] { MainCommands().Run(QStringLiteral("VenueAdministrationClick")); });
}

} // namespace pennant
