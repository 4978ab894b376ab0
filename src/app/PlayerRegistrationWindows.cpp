/*
 * Fills the opener callbacks of the general results form and the cricket scorecard, so that both
 * reach the registration window without calling it directly.
 */
#include "app/PlayerRegistrationWindows.h"

#include "organisation/forms/TeamsForm.h"
#include "results/forms/CricketResultsForm.h"
#include "results/forms/GeneralResultsForm.h"
#include "results/forms/RegisterPlayerForm2.h"

namespace pennant {

void InstallPlayerRegistrationWindows()
{
    // The opener is returned by reference and belongs to the class, so one assignment serves all
    // its forms, and installing again replaces it.
    results::TGeneralResultsForm::RegisterPlayerOpener() = [](results::TGeneralResultsForm &entry, int side) {
        results::ShowRegisterPlayerForEntry(entry, side);
    };
    results::TCricketResultsForm::RegisterPlayerOpener() = [](results::TCricketResultsForm &scorecard, int team) {
        results::ShowRegisterPlayerForScorecard(scorecard, team);
    };
}

} // namespace pennant
