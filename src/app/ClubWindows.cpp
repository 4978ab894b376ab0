/*
 * Connects the organisation windows with the rest of the program in both directions: menu commands
 * open the club and league lists, and an OrganisationOuterWindows object lets those windows reach
 * features outside their own module. Requests for grades, teams and venues go back through
 * MainCommands, so they run whichever handler is installed at the moment of the request.
 */
#include "app/ClubWindows.h"

#include "app/MainCommands.h"
#include "core/MaindataModule.h"
#include "organisation/Officials.h"
#include "organisation/forms/EditClubForm.h"
#include "organisation/forms/LeaguesForms.h"
#include "organisation/forms/OfficialForm.h"
#include "organisation/forms/OrganisationOuterWindows.h"
#include "members/MemberServices.h"
#include "members/forms/MemberForm.h"
#include "import/forms/ImportForm.h"
#include "app/ImportWindows.h"
#include "results/forms/RegisterPlayerForm2.h"
#include "reports/forms/ParamExpertForm.h"

namespace pennant {

namespace {

// The windows of the rest of the program that the organisation windows open.
class OrganisationWindowsOfTheProgram final : public organisation::OrganisationOuterWindows {
public:
    void importPostcodes() override
    {
        TImportForm form;
        form.SetImportKind(2);
        form.exec();
    }
    void showGrades() override { MainCommands().Run(MainCommand::Grades1Click); }
    void showEntityAdministration(int kind) override
    {
        // Team and venue are the kinds that have an administration command here; a request with
        // another kind opens nothing.
        switch (kind) {
        case organisation::EntityTeam: MainCommands().Run(MainCommand::Teams1Click); break;
        case organisation::EntityVenue: MainCommands().Run(MainCommand::VenueAdministrationClick); break;
        default: break;
        }
    }
    void registerPlayers(int clubId, int compId, int teamId, const QString &teamName) override
    {
        results::ShowRegisterPlayerForTeam(clubId, compId, teamId, teamName);
    }
    void showVenues() override { MainCommands().Run(MainCommand::VenueAdministrationClick); }
};

} // namespace

void InstallClubWindows()
{
    // The installer receives a bare pointer, so the object has to outlive this call; being static,
    // it lasts until the program ends.
    static OrganisationWindowsOfTheProgram outerWindows;
    organisation::InstallOrganisationOuterWindows(&outerWindows);
    using namespace organisation;
    TMainCommands &commands = MainCommands();
    // The kind is captured by value because the handler runs long after this function has
    // returned. The database is looked up when the command runs, not at installation.
    auto clubList = [](const QString &kind) { return [kind] { OpenClubList(MaindataModule().MainFIBDatabase, kind); }; };
    auto leagueList = [](const QString &mode) {
        return [mode] { OpenLeagueList(MaindataModule().MainFIBDatabase, mode); };
    };
    commands.SetHandler(MainCommand::Clubs1Click, clubList(QStringLiteral("Clubs")));
    commands.SetHandler(MainCommand::ClubsforClearances1Click, clubList(QStringLiteral("TransferClubs")));
    commands.SetHandler(MainCommand::Leagues1Click, leagueList(QStringLiteral("League")));
    commands.SetHandler(MainCommand::Associations1Click, leagueList(QStringLiteral("TransferLeagues")));
}

} // namespace pennant
