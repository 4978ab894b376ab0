#include "app/ContractWindows.h"

#include "members/GamePayments.h"
#include "results/MatchSave.h"

namespace pennant {

void InstallContractWindows()
{
    // Every game line of a saved match gets its contracted pay in the save's transaction.
    results::SetGamePaymentsUpdater(
        [](db::Transaction &tr, int matchId) { (void)UpdateGamePayments(tr, matchId, -1, -1); });
}

} // namespace pennant
