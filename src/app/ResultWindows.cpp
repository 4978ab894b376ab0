#include "app/ResultWindows.h"

#include "core/MaindataModule.h"
#include "members/MemberServices.h"
#include "members/forms/MemberForm.h"
#include "results/forms/CricketResultsForm.h"
#include "results/forms/GeneralResultsForm.h"
#include "results/forms/MatchEntryPages.h"
#include "organisation/Officials.h"
#include "organisation/forms/OfficialForm.h"
#include "organisation/forms/TeamsForm.h"
#include "results/forms/PlayerMatchForms.h"

namespace pennant {

void InstallResultWindows()
{
    results::TGeneralResultsForm::MemberFormOpener() = [](int memberId) { ShowMemberForm(memberId); };
    results::TPlayerRolesForm::CodesEditor() = [](int codeType) {
        EditCodesDialog(MaindataModule().MainFIBDatabase, codeType, false, false);
    };
    // Full match entry's officials: a new official of the match (entity 6),
    // and the team window of a side on its officials page.
    results::TMatchOfficialsPage::SetAddOfficialWindow([](int matchId) {
        organisation::TEditOfficialForm form(MaindataModule().MainFIBDatabase);
        form.OpenFormWith(0, matchId, organisation::EntityMatch, 0, -1, 0, organisation::OfficialPositionCodeType);
        form.exec();
    });
    results::TTeamOfficialsPage::SetRegisterWindow([](int compId, int teamId) {
        organisation::TTeamsForm form(MaindataModule().MainFIBDatabase);
        form.OpenMode = organisation::TTeamsForm::ModeEdit;
        form.InCompetition = compId > 0;
        form.CompID = compId;
        form.OpenFormWith(compId, teamId, false, QLatin1Char('F'), 0, 0, true);
        form.showPage(QStringLiteral("Officials"));
        form.exec();
    });
    results::TGeneralResultsForm::TribunalWindows().sendOffCase = [](int matchId, int playerId) {
        return GetSendOffTribunalID(MaindataModule().MainFIBDatabase, matchId, playerId);
    };
}

} // namespace pennant
