#include "app/ResultWindows.h"

#include "app/CourtwiseCommands.h"
#include "app/DrawWindows.h"
#include "app/ImportWindows.h"
#include "app/MainCommands.h"
#include "app/PlaytraceExport.h"
#include "app/TavrixCommands.h"
#include "core/MaindataModule.h"
#include "fixtures/RegistrationMoves.h"
#include "fixtures/RoundDates.h"
#include "members/MemberServices.h"
#include "organisation/Officials.h"
#include "organisation/forms/OfficialForm.h"
#include "organisation/forms/TeamsForm.h"
#include "organisation/forms/TribunalForm.h"
#include "reports/forms/ReportRoutines.h"
#include "results/ResultOuterWindows.h"
#include "results/forms/CricketDatesForm.h"
#include "results/forms/CricketResultsForm.h"
#include "results/forms/EditMatchStatusForm.h"
#include "results/forms/GeneralResultsForm.h"

#include <QApplication>

namespace pennant {

namespace {

db::Connection &conn()
{
    return MaindataModule().MainFIBDatabase;
}

struct ResultWindowsOfApp final : results::ResultOuterWindows
{
    bool editMatchStatus(const results::TMatchStatusCall &call) override
    {
        results::TEditMatchStatusForm form(call.connection ? *call.connection : conn(), QApplication::activeWindow());
        form.OpenWith(call.matchId, call.team1Name, call.team2Name, call.selectedIds);
        return form.exec() == QDialog::Accepted;
    }
    void printMatchReport(const QString &matchIds) override { PrintGameReport(-1, matchIds); }
    void exportPlaytraceMatch(int matchId) override { ExportPlaytraceMatch(matchId); }
    void exportTavrix3x3Match(int matchId) override { ExportTavrix3x3Match(matchId); }
    bool createTavrixGameFile(int matchId) override { return MakeTavrixGameFile(matchId); }
    bool importTavrixGameFile(int) override { return ImportTavrixGameFileOfPicker(); }
    bool makeMatchImportFile(int matchId) override { return MakeMatchImportFile(matchId); }
    bool makeMatchExportFile(int matchId) override { return MakeMatchExportFile(matchId); }
    bool importCourtwiseMatch(int matchId, int compId) override { return ImportCourtwiseMatch(matchId, compId); }
    bool importPlaytraceMatch() override { return ImportPlaytraceMatch(); }

    void showTeam(int compId, int teamId) override { ShowTeamAdministration(compId, teamId); }
    // The full match entry's officials page: the team window on its officials.
    void showTeamOfficials(int compId, int teamId) override
    {
        organisation::TTeamsForm form(conn());
        form.OpenMode = organisation::TTeamsForm::ModeEdit;
        form.InCompetition = compId > 0;
        form.CompID = compId;
        form.OpenFormWith(compId, teamId, false, QLatin1Char('F'), 0, 0, true);
        form.showPage(QStringLiteral("Officials"));
        form.exec();
    }
    // A new official of the match (entity 6).
    void addMatchOfficial(int matchId) override
    {
        organisation::TEditOfficialForm form(conn());
        form.OpenFormWith(0, matchId, organisation::EntityMatch, 0, -1, 0, organisation::OfficialPositionCodeType);
        form.exec();
    }
    void editVenues() override { MainCommands().Run(QStringLiteral("VenueAdministrationClick")); }
    void editCodes(int codeType) override { EditCodesDialog(conn(), codeType, false, false); }
    void editFixtureTemplates() override { ShowFixturesAdministration(3, 0); }
    int sendOffCase(int matchId, int playerId) override { return GetSendOffTribunalID(conn(), matchId, playerId); }
    void openTribunalCase(const results::TTribunalCase &c) override
    {
        organisation::OpenMatchTribunalCase(conn(), c.tribunalId, c.playerId, c.teamId, c.compId, c.chargeDate,
                                            c.hearingDate, c.result, c.matchId, c.reportedOffence);
    }
    void editTribunalCase(int tribunalId) override { organisation::EditSendOffCase(conn(), tribunalId); }
    bool editReportedOffence(db::Transaction &tr, int tribunalId) override
    {
        return organisation::EditReportedOffence(tr, tribunalId);
    }

    void checkFederationGame(int matchId, QString &problems1, QString &problems2) override
    {
        CheckFederationGame(matchId, problems1, problems2);
    }
};

} // namespace

results::ResultOuterWindows &AppResultWindows()
{
    static ResultWindowsOfApp windows;
    return windows;
}

void InstallResultWindows()
{
    results::InstallResultOuterWindows(&AppResultWindows());
}

} // namespace pennant
