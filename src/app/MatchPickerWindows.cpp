#include "app/MatchPickerWindows.h"

#include "competitions/SetupLists.h"
#include "competitions/forms/VenueListForms.h"
#include "core/MaindataModule.h"
#include "fixtures/GameTexts.h"
#include "results/forms/PickMatchForm.h"
#include "results/forms/RoundDescForm.h"

namespace pennant {

void InstallMatchPickerWindows()
{
    fixtures::SetMatchPickerWindow([](const fixtures::MatchPickerCall &call) {
        results::ShowMatchPickerWindow(MaindataModule().MainFIBDatabase, call.mode, call.compId, call.compStyle,
                                       call.caption, call.showAll, call.compList, call.compListRow, call.presetRound);
    });
    competitions::SetRoundDescriptorEditor([](const competitions::TRoundDescKey &key) {
        results::TRoundDescForm form(MaindataModule().MainFIBDatabase);
        form.OpenFormWith(key.compId, key.roundNo, key.groupNo);
        form.exec();
    });
}

} // namespace pennant
