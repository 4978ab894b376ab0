/*
 * Gives the fixtures code one object through which it opens windows belonging to other parts of
 * the program. The overrides pass their arguments on to those windows, with the main data module's
 * connection where a window takes one, and return the window's answer where the caller expects
 * one. InstallFixtureWindows registers the object, and the fixtures code then reaches it through
 * the FixtureOuterWindows interface.
 */
#include "app/FixtureWindows.h"

#include "app/MainCommands.h"

#include "competitions/forms/AutofillForm.h"
#include "core/MaindataModule.h"
#include "fixtures/CompetitionDialogs.h"
#include "fixtures/FixtureOuterWindows.h"
#include "fixtures/GameTexts.h"
#include "fixtures/RoundDates.h"
#include "fixtures/forms/FixtureWizardForm.h"
#include "fixtures/forms/Pickers.h"
#include "members/MemberServices.h"
#include "members/forms/MemberForm.h"
#include "organisation/Officials.h"
#include "organisation/forms/CodesForms.h"
#include "organisation/forms/OfficialForm.h"
#include "organisation/forms/TeamHomeVenuesForm.h"
#include "organisation/forms/UmpireTypeForm.h"
#include "organisation/forms/UpdateUmpiresForm.h"
#include "results/forms/CricketDatesForm.h"
#include "results/forms/PickMatchForm.h"

#include <QApplication>

namespace pennant {

namespace {

// Returns a reference to the connection the main data module owns, fetched anew at each call, so
// nothing here keeps or closes it.
db::Connection &mainDb()
{
    return MaindataModule().MainFIBDatabase;
}

// The windows of the rest of the program that the fixtures open.
class FixtureWindowsOfTheProgram final : public fixtures::FixtureOuterWindows
{
public:
    void showMatchPicker(const fixtures::MatchPickerCall &call) override
    {
        results::ShowMatchPickerWindow(mainDb(), call.mode, call.compId, call.compStyle, call.caption, call.showAll,
                                       call.compList, call.compListRow, call.presetRound);
    }

    // PickNumber with a capital is the free function, so this override does not call itself;
    // pickFromList works the same way.
    TPickNumberResult pickNumber(const TPickNumberRequest &request) override { return PickNumber(request); }
    bool autofillRoundDates(TRoundDateAutofill &settings) override
    {
        return competitions::AskRoundDateAutofill(settings);
    }
    TPickListResult pickFromList(const TPickListRequest &request) override { return PickFromList(request); }

    bool editRoundDates(const fixtures::TRoundDatesRequest &request) override
    {
        return results::MakeRoundDatesDialog()->ExecuteForRound(request);
    }

    // The first argument is left unnamed because it is not used: the match and the member alone go
    // to the details window.
    void showMatchOfficialDetails(int, int matchId, int memberId, bool addMode) override
    {
        organisation::ShowAllocationDetails(mainDb(), matchId, memberId, addMode);
    }
    void allocateMatchOfficials(int compId, int matchId) override
    {
        organisation::ShowMatchOfficialAllocation(mainDb(), compId, matchId, QApplication::activeWindow());
    }

    void showTeamHomeVenues(int compId) override
    {
        organisation::TEditTeamHomeVenues form(mainDb());
        form.OpenFormWith(compId);
        form.exec();
    }

    // "Add/Edit Venues" of the court allocation runs the main window's venue command.
    void showVenueAdministration() override { MainCommands().Run(MainCommand::VenueAdministrationClick); }
    // The venue and level codes offered on the venue window.
    void editCodes(int codeType) override { organisation::ShowCodesWindow(mainDb(), codeType, false, false); }
    // The venue window's officials.
    bool editVenueOfficial(int entityId, int officialId, int playerId, int typeId) override
    {
        organisation::TEditOfficialForm form(mainDb());
        // An official id of 0 or less goes in as -1, while an id such as 12 is passed unchanged.
        form.OpenFormWith(playerId, entityId, organisation::EntityVenue, typeId, officialId > 0 ? officialId : -1, 0,
                          organisation::OfficialPositionCodeType);
        // Only an accepted dialog gives true; cancelling or closing it gives false.
        return form.exec() == QDialog::Accepted;
    }
    // The member of a venue official, in Member Details.
    void showMember(int playerId) override { ShowMemberForm(playerId); }
};

} // namespace

void InstallFixtureWindows()
{
    // The installer is handed a bare pointer, so the object must outlive this function. Being
    // static, it is built on the first call and the same one is registered again on later calls.
    static FixtureWindowsOfTheProgram outerWindows;
    fixtures::InstallFixtureOuterWindows(&outerWindows);
}

} // namespace pennant
