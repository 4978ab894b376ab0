#include "app/ResultWindows.h"

#include "fixtures/RoundDates.h"
#include "results/forms/CricketDatesForm.h"

namespace pennant {

void InstallResultWindows()
{
    fixtures::SetRoundDatesDialogFactory([] { return results::MakeRoundDatesDialog(); });
}

} // namespace pennant
