#include "app/ContractWindows.h"

#include "app/MainCommands.h"
#include "core/MaindataModule.h"
#include "members/GamePayments.h"
#include "members/forms/ContractForms.h"
#include "results/MatchSave.h"

namespace pennant {

void InstallContractWindows()
{
    // Every game line of a saved match gets its contracted pay in the save's transaction.
    results::SetGamePaymentsUpdater(
        [](db::Transaction &tr, int matchId) { (void)UpdateGamePayments(tr, matchId, -1, -1); });
    // "Contract Templates" of the main menu.
    MainCommands().SetHandler(QStringLiteral("ContractTemplates1Click"), [] {
        TEditContractTemplatesForm form(MaindataModule().MainFIBDatabase);
        form.exec();
    });
}

} // namespace pennant
