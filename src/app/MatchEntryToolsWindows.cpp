/*
 * Connects the windows around match entry by handing callbacks to the subsystems that need them.
 * Each lambda runs later, when its window is asked for, and fetches MainFIBDatabase at that moment
 * instead of keeping a connection. Round edits asked for by the match picker go through the
 * fixtures subsystem, while venue administration runs as a main command.
 */
#include "app/MatchEntryToolsWindows.h"

#include "app/MainCommands.h"
#include "competitions/CompetitionList.h"
#include "core/MaindataModule.h"
#include "fixtures/RoundEditorWindows.h"
#include "fixtures/forms/FixtureRepairForms.h"
#include "fixtures/CompetitionDialogs.h"
#include "members/MemberServices.h"
#include "results/forms/EditRoundForm.h"
#include "results/forms/GeneralResultsForm.h"
#include "results/forms/PickMatchForm.h"

#include <QApplication>
#include <QDialog>

namespace pennant {

void InstallMatchEntryToolsWindows()
{
    using results::TEditRoundForm;
    fixtures::SetEditRoundWindow([](const fixtures::EditRoundCall &c) {
        // The caller gets true only when the dialog was accepted; a cancelled dialog gives false.
        return TEditRoundForm::ShowForRound(MaindataModule().MainFIBDatabase, c.compId, c.roundNo, c.groupNo,
                                            c.competitorType, c.endRound, c.endGroup) == QDialog::Accepted;
    });
    fixtures::SetAddRoundWindow([](const fixtures::AddRoundCall &c) {
        return TEditRoundForm::ShowForCompetition(MaindataModule().MainFIBDatabase, c.compId, c.afterRound,
                                                  c.groupNo) == QDialog::Accepted;
    });
    // The match picker edits rounds (the competition picker adds them).
    results::SetRoundEditorWindow([](const results::TRoundEditorCall &c) {
        // The values go in by position, so their order must stay that of EditRoundCall.
        fixtures::ShowEditRound({c.compId, c.firstRound, c.firstPool, c.competitorKind, c.lastRound, c.lastPool});
    });
    TEditRoundForm::SetVenueAdministration([] { MainCommands().Run(QStringLiteral("VenueAdministrationClick")); });
    TEditRoundForm::SetMatchDescriptionEditor(
        [] { EditCodesDialog(MaindataModule().MainFIBDatabase, -20, false, false); });

    // The full match entry's quick buttons and the team of a side.
    using results::TGeneralResultsForm;
    TGeneralResultsForm::VenueAdministration() = [] { MainCommands().Run(QStringLiteral("VenueAdministrationClick")); };
    TGeneralResultsForm::MatchDescriptorEditor() = [] {
        EditCodesDialog(MaindataModule().MainFIBDatabase, -20, false, false);
    };
    TGeneralResultsForm::TeamFormOpener() = [](int compId, int teamId) { ShowTeamAdministration(compId, teamId); };

    SetFixtureRepairDialog([](int compId) {
        TFixtureRepairForm form(MaindataModule().MainFIBDatabase, QApplication::activeWindow());
        // OpenFormWith must come before exec(), which returns only when the dialog ends; the form
        // is destroyed right after.
        form.OpenFormWith(compId);
        form.exec();
    });
}

} // namespace pennant
