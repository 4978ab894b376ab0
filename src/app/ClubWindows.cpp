#include "app/ClubWindows.h"

#include "app/MainCommands.h"
#include "core/MaindataModule.h"
#include "fixtures/forms/VenueDialogs.h"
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
    int editCodes(int codeType, bool selectMode, bool coaching) override
    {
        return EditCodesDialog(MaindataModule().MainFIBDatabase, codeType, selectMode, coaching);
    }
    void importPostcodes() override
    {
        TImportForm form(AppImportWindows());
        form.SetImportKind(2);
        form.exec();
    }
    void showGrades() override { MainCommands().Run(QStringLiteral("Grades1Click")); }
    void showEntityAdministration(int kind) override
    {
        switch (kind) {
        case organisation::EntityLeague: MainCommands().Run(QStringLiteral("Leagues1Click")); break;
        case organisation::EntityClub: MainCommands().Run(QStringLiteral("Clubs1Click")); break;
        case organisation::EntityTeam: MainCommands().Run(QStringLiteral("Teams1Click")); break;
        case organisation::EntityVenue: MainCommands().Run(QStringLiteral("VenueAdministrationClick")); break;
        default: break;
        }
    }
    void registerPlayers(int clubId, int compId, int teamId) override
    {
        results::ShowRegisterPlayerForTeam(clubId, compId, teamId);
    }
    void showClubs() override { MainCommands().Run(QStringLiteral("Clubs1Click")); }
    void showVenues() override { MainCommands().Run(QStringLiteral("VenueAdministrationClick")); }
    void showCategories() override { MainCommands().Run(QStringLiteral("Categories1Click")); }
};

} // namespace

void InstallClubWindows()
{
    static OrganisationWindowsOfTheProgram outerWindows;
    organisation::InstallOrganisationOuterWindows(&outerWindows);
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
    // The member of a venue official, in Member Details.
    VenueWindowHooks().showMember = [](int playerId) { ShowMemberForm(playerId); };
    // The venue and level codes offered on the venue window.
    VenueWindowHooks().editCodes = [](int codeType) {
        EditCodesDialog(MaindataModule().MainFIBDatabase, codeType, false, false);
    };
    // The list picker of "Copy venue times from another venue" (one venue,
    // sorted on the id) and of the split's "Copy to other venues" (several,
    // sorted on the name): the chosen ids, empty when cancelled.
    VenueWindowHooks().pickFromList = [](const QString &sql, const QStringList &captions, const QString &title,
                                         bool multi) -> QList<int> {
        QString description = title;
        bool ok = false;
        const QVariant picked =
            PickFromSQLList(sql, multi ? QStringLiteral("2") : QStringLiteral("1"), captions.join(u'\n'), description,
                            {}, true, multi, false, PickNoDefault, 0, {}, false, &ok);
        if (!ok)
            return {};
        QList<int> ids;
        if (!multi)
            return {picked.toInt()};
        for (const QString &line : picked.toString().split(u'\n', Qt::SkipEmptyParts))
            ids << line.trimmed().toInt();
        return ids;
    };
}

} // namespace pennant
