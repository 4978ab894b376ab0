#include "app/ResultWindows.h"

#include "core/MaindataModule.h"
#include "fixtures/RegistrationMoves.h"
#include "fixtures/RoundDates.h"
#include "members/MemberServices.h"
#include "members/forms/MemberForm.h"
#include "results/forms/CricketDatesForm.h"
#include "results/forms/CricketResultsForm.h"
#include "results/forms/GeneralResultsForm.h"
#include "results/forms/PlayerMatchForms.h"

namespace pennant {

void InstallResultWindows()
{
    fixtures::SetRoundDatesDialogFactory([] { return results::MakeRoundDatesDialog(); });
    fixtures::SetMatchEntryOpeners(
        {[](int matchId) {
             return results::ShowCricketResults(matchId, nullptr) ? results::TGeneralResultsForm::mrOk
                                                                  : results::TGeneralResultsForm::mrCancel;
         },
         [](int matchId, int kind) { return results::OpenGeneralResultsForm(matchId, kind, nullptr); }});
    results::TGeneralResultsForm::MemberFormOpener() = [](int memberId) { ShowMemberForm(memberId); };
    results::TPlayerRolesForm::CodesEditor() = [](int codeType) {
        EditCodesDialog(MaindataModule().MainFIBDatabase, codeType, false, false);
    };
    results::TGeneralResultsForm::TribunalWindows().sendOffCase = [](int matchId, int playerId) {
        return GetSendOffTribunalID(MaindataModule().MainFIBDatabase, matchId, playerId);
    };
}

} // namespace pennant
