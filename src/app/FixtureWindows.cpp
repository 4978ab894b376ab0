#include "app/FixtureWindows.h"

#include "app/DrawWindows.h"
#include "app/MainCommands.h"

#include "competitions/forms/AutofillForm.h"
#include "core/CourtAllocation.h"
#include "core/ErrorBox.h"
#include "core/GlobalState.h"
#include "core/MaindataModule.h"
#include "fixtures/CompetitionDialogs.h"
#include "fixtures/DrawDriver.h"
#include "fixtures/FixtureOuterWindows.h"
#include "fixtures/GameTexts.h"
#include "fixtures/RoundDates.h"
#include "fixtures/forms/CourtAllocForm.h"
#include "fixtures/forms/FixtureWizardForm.h"
#include "fixtures/forms/Pickers.h"
#include "members/MemberServices.h"
#include "members/forms/MemberForm.h"
#include "organisation/Officials.h"
#include "organisation/forms/OfficialForm.h"
#include "organisation/forms/TeamHomeVenuesForm.h"
#include "organisation/forms/UmpireTypeForm.h"
#include "organisation/forms/UpdateUmpiresForm.h"
#include "results/forms/CricketDatesForm.h"
#include "results/forms/PickMatchForm.h"

#include <QApplication>

#include <algorithm>

namespace pennant {

namespace {

db::Connection &mainDb()
{
    return MaindataModule().MainFIBDatabase;
}

// The fixture wizard and its draw, with the court allocation dialog.
int RunDrawDriver(int compId, int groupNo, int mode, int competitorType)
{
    db::Connection &conn = mainDb();
    TFixtureWizard wizard(conn);
    fixtures::DrawDriverServices services;
    services.language = Globals().InterfaceLanguage;
    services.chooseCourts = [](int count, int comp, const QDateTime &start,
                               int group) -> std::optional<std::vector<fixtures::CourtSlot>> {
        TMaindataModule &module = MaindataModule();
        TCourtAllocForm dialog(module.MainFIBDatabase);
        if (!module.ChooseCourtAllocation(dialog, count, comp, start, group))
            return std::nullopt;
        std::vector<fixtures::CourtSlot> chosen;
        for (qsizetype i = 0; i < std::min(module.CourtVenueIDs.size(), module.CourtStartTimes.size()); ++i)
            chosen.push_back({module.CourtVenueIDs.at(i), module.CourtStartTimes.at(i)});
        return chosen;
    };
    int result = 2;
    RunCommand({.shows = CommandShows::Refusals}, [&] {
        result = fixtures::CreateFixture(conn, compId, groupNo, fixtures::DrawMode(std::clamp(mode, 0, 2)),
                                         competitorType, wizard, services);
    });
    return result;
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

    void showMatchOfficialDetails(int, int matchId, int memberId, bool addMode) override
    {
        organisation::ShowAllocationDetails(mainDb(), matchId, memberId, addMode);
    }
    void allocateMatchOfficials(int compId, int matchId) override
    {
        organisation::ShowMatchOfficialAllocation(mainDb(), compId, matchId, QApplication::activeWindow());
    }

    int createFixture(int compId, int groupNo, int mode, int competitorType) override
    {
        return RunDrawDriver(compId, groupNo, mode, competitorType);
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
    void editCodes(int codeType) override { EditCodesDialog(mainDb(), codeType, false, false); }
    // The venue window's officials.
    bool editVenueOfficial(int entityId, int officialId, int playerId, int typeId) override
    {
        organisation::TEditOfficialForm form(mainDb());
        form.OpenFormWith(playerId, entityId, organisation::EntityVenue, typeId, officialId > 0 ? officialId : -1, 0,
                          organisation::OfficialPositionCodeType);
        return form.exec() == QDialog::Accepted;
    }
    // The member of a venue official, in Member Details.
    void showMember(int playerId) override { ShowMemberForm(playerId); }
};

} // namespace

void InstallFixtureWindows()
{
    static FixtureWindowsOfTheProgram outerWindows;
    fixtures::InstallFixtureOuterWindows(&outerWindows);
}

} // namespace pennant
