/*
 * Hands the fixtures subsystem a way to open the match picker, and the picker a way to print match
 * reports.
 */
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
    // The call is unpacked by hand, so a new field of MatchPickerCall reaches the window only when
    // added here too.
    fixtures::SetMatchPickerWindow([](const fixtures::MatchPickerCall &call) {
        results::ShowMatchPickerWindow(MaindataModule().MainFIBDatabase, call.mode, call.compId, call.compStyle,
                                       call.caption, call.showAll, call.compList, call.compListRow, call.presetRound);
    });
    results::SetMatchReportPrinter([](const QString &matchIds) { PrintGameReport(-1, matchIds); });
}

} // namespace pennant
