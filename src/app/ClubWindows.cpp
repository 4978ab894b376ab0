#include "app/ClubWindows.h"

#include "app/MainCommands.h"
#include "core/MaindataModule.h"
#include "fixtures/forms/VenueDialogs.h"
#include "organisation/Officials.h"
#include "organisation/forms/EditClubForm.h"
#include "organisation/forms/LeaguesForms.h"
#include "organisation/forms/OfficialForm.h"

namespace pennant {

void InstallClubWindows()
{
    using namespace organisation;
    TMainCommands &commands = MainCommands();
    auto clubList = [](const QString &kind) {
        return [kind] {
            TEditClubForm form(MaindataModule().MainFIBDatabase);
            form.SetUpClubList(kind);
            form.exec();
        };
    };
    auto leagueList = [](const QString &mode) {
        return [mode] {
            TEditLeaguesForm form(MaindataModule().MainFIBDatabase);
            form.OpenFormWith(mode);
            form.exec();
        };
    };
    commands.SetHandler(QStringLiteral("Clubs1Click"), clubList(QStringLiteral("Clubs")));
    commands.SetHandler(QStringLiteral("ClubsforClearances1Click"), clubList(QStringLiteral("TransferClubs")));
    commands.SetHandler(QStringLiteral("Leagues1Click"), leagueList(QStringLiteral("League")));
    commands.SetHandler(QStringLiteral("Associations1Click"), leagueList(QStringLiteral("TransferLeagues")));
    // The venue window's officials.
    VenueWindowHooks().editOfficial = [](int entityId, int officialId, int playerId, int typeId) {
        TEditOfficialForm form(MaindataModule().MainFIBDatabase);
        form.OpenFormWith(playerId, entityId, EntityVenue, typeId, officialId > 0 ? officialId : -1, 0,
                          OfficialPositionCodeType);
        return form.exec() == QDialog::Accepted;
    };
    TEditOfficialForm::AddEntityWindow() = [](int kind) {
        switch (kind) {
        case EntityLeague: MainCommands().Run(QStringLiteral("Leagues1Click")); break;
        case EntityClub: MainCommands().Run(QStringLiteral("Clubs1Click")); break;
        case EntityTeam: MainCommands().Run(QStringLiteral("Teams1Click")); break;
        case EntityVenue: MainCommands().Run(QStringLiteral("VenueAdministrationClick")); break;
        default: break;
        }
    };
}

} // namespace pennant
