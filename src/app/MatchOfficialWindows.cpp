/*
 * Gives two main commands their match official windows; nothing opens until the command runs.
 */
#include "app/MatchOfficialWindows.h"

#include "app/MainCommands.h"

#include "core/MaindataModule.h"
#include "core/WorkstationSettings.h"
#include "organisation/forms/UmpirePay.h"
#include "organisation/forms/UmpireTypeForm.h"
#include "organisation/forms/UpdateUmpiresForm.h"

#include <QApplication>

namespace pennant {

void InstallMatchOfficialWindows()
{
    using namespace organisation;
    // LastCompID and the active window are read when the command runs, not at installation, so the
    // allocation opens with the values of that moment.
    MainCommands().SetHandler(MainCommand::UmpireAllocationByCompetition, [] {
        ShowMatchOfficialAllocation(MaindataModule().MainFIBDatabase, LastChoices().LastCompID, 0,
                                    QApplication::activeWindow());
    });
    MainCommands().SetHandler(MainCommand::UmpirePaymentsClick, [] {
        OpenUmpirePayments(MaindataModule().MainFIBDatabase, QApplication::activeWindow());
    });
}

} // namespace pennant
