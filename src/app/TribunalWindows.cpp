#include "app/TribunalWindows.h"

#include "app/MainForm.h"
#include "core/MaindataModule.h"
#include "organisation/forms/EditTribunalForm.h"
#include "organisation/forms/TribunalForm.h"
#include "results/forms/CricketResultsForm.h"
#include "results/forms/GeneralResultsForm.h"

namespace pennant {

void InstallTribunalWindows(TPennantryMainForm &mainForm)
{
    using namespace organisation;
    mainForm.SetSingleWindow(QStringLiteral("PlayerTribunalAdministration1Click"), [](QWidget *owner) -> QWidget * {
        return new TEditTribunalForm(MaindataModule().MainFIBDatabase, owner);
    });
    auto &windows = results::TGeneralResultsForm::TribunalWindows();
    windows.openNew = [](const results::TGeneralResultsForm::TTribunalCase &c) {
        OpenMatchTribunalCase(MaindataModule().MainFIBDatabase, c.tribunalId, c.playerId, c.teamId, c.compId,
                              c.chargeDate, c.hearingDate, c.result, c.matchId, c.reportedOffence);
    };
    windows.openExisting = [](int tribunalId) { EditSendOffCase(MaindataModule().MainFIBDatabase, tribunalId); };
    results::TCricketResultsForm::TribunalForm() = EditReportedOffence;
}

} // namespace pennant
