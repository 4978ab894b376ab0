#include "app/MatchEntryToolsWindows.h"

#include "app/MainCommands.h"
#include "core/MaindataModule.h"
#include "fixtures/RoundEditorWindows.h"
#include "members/MemberServices.h"
#include "results/forms/EditRoundForm.h"

#include <QDialog>

namespace pennant {

void InstallMatchEntryToolsWindows()
{
    using results::TEditRoundForm;
    fixtures::SetEditRoundWindow([](const fixtures::EditRoundCall &c) {
        return TEditRoundForm::ShowForRound(MaindataModule().MainFIBDatabase, c.compId, c.roundNo, c.groupNo,
                                            c.competitorType, c.endRound, c.endGroup) == QDialog::Accepted;
    });
    fixtures::SetAddRoundWindow([](const fixtures::AddRoundCall &c) {
        return TEditRoundForm::ShowForCompetition(MaindataModule().MainFIBDatabase, c.compId, c.afterRound,
                                                  c.groupNo) == QDialog::Accepted;
    });
    TEditRoundForm::SetVenueAdministration([] { MainCommands().Run(QStringLiteral("VenueAdministrationClick")); });
    TEditRoundForm::SetMatchDescriptionEditor(
        [] { EditCodesDialog(MaindataModule().MainFIBDatabase, -20, false, false); });
}

} // namespace pennant
