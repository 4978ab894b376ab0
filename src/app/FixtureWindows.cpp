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
#include "fixtures/forms/CompetitorNumberForms.h"
#include "fixtures/forms/CourtAllocForm.h"
#include "fixtures/forms/FixtureWizardForm.h"
#include "members/MemberServices.h"
#include "members/forms/MemberForm.h"
#include "organisation/Officials.h"
#include "organisation/forms/OfficialForm.h"
#include "organisation/forms/TeamHomeVenuesForm.h"
#include "organisation/forms/UmpireTypeForm.h"
#include "organisation/forms/UpdateUmpiresForm.h"
#include "reports/forms/ShowInfo.h"
#include "reports/forms/ParamExpertForm.h"
#include "results/forms/CricketDatesForm.h"
#include "results/forms/CricketResultsForm.h"
#include "results/forms/GeneralResultsForm.h"
#include "results/forms/PickMatchForm.h"

#include <QApplication>
#include <QLabel>
#include <QListWidget>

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
    // The game records and schedules show in the reports' information viewer.
    void showInfoText(const fixtures::InfoText &text) override
    {
        ShowInfoWindow(text.caption, text.lines, text.entityId, text.subject, text.entityType);
    }
    void showMatchPicker(const fixtures::MatchPickerCall &call) override
    {
        results::ShowMatchPickerWindow(mainDb(), call.mode, call.compId, call.compStyle, call.caption, call.showAll,
                                       call.compList, call.compListRow, call.presetRound);
    }

    TPickNumberResult pickNumber(const TPickNumberRequest &request) override
    {
        TPickTeamNumberForm form;
        std::vector<quint16> numbers;
        for (int n : request.Numbers)
            numbers.push_back(quint16(n));
        form.SetNumberList(int(numbers.size()), numbers);
        form.MaxIndex = int(numbers.size()) - 1;
        if (!request.Caption.isEmpty())
            form.setWindowTitle(request.Caption);
        if (!request.Prompt.isEmpty())
            form.PromptLabel->setText(request.Prompt);
        if (!numbers.empty())
            form.NumberList->setCurrentRow(0);
        TPickNumberResult result;
        result.Ok = form.exec() == QDialog::Accepted;
        result.Tag = form.Tag;
        return result;
    }
    bool autofillRoundDates(TRoundDateAutofill &settings) override
    {
        competitions::TAutofillForm form(QApplication::activeWindow());
        form.OpenFormWith({settings.FromRound, settings.ToRound, settings.StartDate, settings.Frequency,
                           settings.Every, settings.SkipExceptionDates});
        if (form.exec() != QDialog::Accepted)
            return false;
        settings.FromRound = form.Params.FromRound;
        settings.ToRound = form.Params.ToRound;
        settings.StartDate = form.Params.StartDate;
        settings.Frequency = form.Params.Frequency;
        settings.Every = form.Params.Every;
        settings.SkipExceptionDates = form.Params.NoExceptionDates;
        return true;
    }
    TPickListResult pickFromList(const TPickListRequest &request) override
    {
        TPickListResult result;
        result.Description = request.Caption;
        if (request.WholeRow) {
            TParamExpertForm dialog;
            dialog.SetUpQuery(request.Sql, request.SortColumn, request.ColumnCaptions.join(u'\n'), request.Params,
                              request.ShowCancel, false, request.Descending, -1, 0, request.Instructions, false);
            dialog.setWindowTitle(request.Caption);
            const bool accepted = dialog.exec() == QDialog::Accepted;
            result.Row = PickManyFromSQLListResult(accepted, dialog.PickRows(), result.Description);
            result.Ok = !result.Row.isEmpty();
            result.Result = result.Ok ? result.Row.first() : QVariant(0);
            return result;
        }
        result.Result = PickFromSQLList(request.Sql, request.SortColumn, request.ColumnCaptions.join(u'\n'),
                                        result.Description, request.Params, request.ShowCancel, request.MultiSelect,
                                        request.Descending, request.DefaultValue, request.RequiredCount,
                                        request.Instructions, request.ShowAdd, &result.Ok);
        return result;
    }

    int enterScorecard(int matchId) override
    {
        return results::ShowCricketResults(matchId, nullptr) ? results::TGeneralResultsForm::mrOk
                                                             : results::TGeneralResultsForm::mrCancel;
    }
    int enterFullMatch(int matchId, int competitorKind) override
    {
        return results::OpenGeneralResultsForm(matchId, competitorKind, nullptr);
    }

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
    void showFixtureTemplates(int fixtureId) override { ShowFixturesAdministration(0, fixtureId); }

    // "Add/Edit Venues" of the court allocation runs the main window's venue command.
    void showVenueAdministration() override { MainCommands().Run(QStringLiteral("VenueAdministrationClick")); }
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
