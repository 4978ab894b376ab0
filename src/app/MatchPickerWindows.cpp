#include "app/MatchPickerWindows.h"

#include "competitions/SetupLists.h"
#include "competitions/forms/VenueListForms.h"
#include "core/MaindataModule.h"
#include "fixtures/GameTexts.h"
#include "reports/forms/ReportRoutines.h"
#include "results/forms/PickMatchForm.h"
#include "results/forms/RoundDescForm.h"

namespace pennant {

void InstallMatchPickerWindows()
{
    competitions::SetRoundDescriptorEditor([](const competitions::TRoundDescKey &key) {
        results::TRoundDescForm form(MaindataModule().MainFIBDatabase);
        form.OpenFormWith(key.compId, key.roundNo, key.groupNo);
        form.exec();
    });
}

} // namespace pennant
