#include "app/DrawWindows.h"

#include "app/MainCommands.h"

#include "fixtures/DrawDriver.h"
#include "fixtures/forms/CompetitorNumberForms.h"
#include "fixtures/forms/EditFixturesForm.h"
#include "fixtures/forms/FixtureWizardForm.h"

#include "fixtures/CompetitionDialogs.h"

#include "core/EPYCException.h"
#include "core/ErrorBox.h"
#include "core/GlobalState.h"
#include "core/MaindataModule.h"
#include "results/forms/GeneralResultsForm.h"

#include <QApplication>
#include <QListWidget>
#include <QLabel>

namespace pennant {

namespace {

int RunDrawDriver(int compId, int groupNo, int mode, int competitorType)
{
    db::Connection &conn = MaindataModule().MainFIBDatabase;
    TFixtureWizard wizard(conn);
    fixtures::DrawDriverServices services;
    services.language = Globals().InterfaceLanguage;
    services.chooseCourts = [](int count, int comp, const QDateTime &start,
                               int group) -> std::optional<std::vector<fixtures::CourtSlot>> {
        TMaindataModule &module = MaindataModule();
        if (!module.ChooseCourtAllocation(count, comp, start, group))
            return std::nullopt;
        std::vector<fixtures::CourtSlot> chosen;
        for (qsizetype i = 0; i < std::min(module.CourtVenueIDs.size(), module.CourtStartTimes.size()); ++i)
            chosen.push_back({module.CourtVenueIDs.at(i), module.CourtStartTimes.at(i)});
        return chosen;
    };
    try {
        return fixtures::CreateFixture(conn, compId, groupNo, fixtures::DrawMode(std::clamp(mode, 0, 2)),
                                       competitorType, wizard, services);
    } catch (const EPYCException &e) {
        ShowErrorMessage(e.message());
        return 2;
    }
}

} // namespace

void ShowFixturesAdministration(int viewIndex, int fixtureId)
{
    TEditFixturesForm form(MaindataModule().MainFIBDatabase, QApplication::activeWindow());
    form.ViewIndex = viewIndex;
    form.SetCurrentFixtureID(fixtureId);
    form.exec();
}

void InstallDrawWindows()
{
    fixtures::SetCreateFixtureHandler(RunDrawDriver);
    TFixtureWizardForm::SetTemplateAdministration([](int fixtureId) { ShowFixturesAdministration(0, fixtureId); });
    MainCommands().SetHandler(QStringLiteral("CustomFixtures1Click"), [] { ShowFixturesAdministration(0, 0); });
    // Full match entry's game fixtures.
    results::TGeneralResultsForm::FixtureTemplatesWindow() = [](QWidget *) { ShowFixturesAdministration(3, 0); };
    MainCommands().SetHandler(QStringLiteral("FinalsSystems1Click"), [] { ShowFixturesAdministration(4, 0); });
    MainCommands().SetHandler(QStringLiteral("TournEditFixClick"), [] {
        TTournamentFixtureForm form(MaindataModule().MainFIBDatabase, QApplication::activeWindow());
        form.CurrentFixtureID = -1;
        form.exec();
    });
    SetSwapNumbersDialog([](const TSwapNumbersRequest &request) {
        TSwapTeamNumberForm form(MaindataModule().MainFIBDatabase);
        form.CompID = request.CompID;
        form.PhaseNo = request.Number;
        form.CompetitorType = request.Mode;
        form.CheckNumbers = request.Flag;
        form.Stage = request.Stage;
        form.GroupNo = 0;
        form.exec();
    });
    SetPickNumberDialog([](const TPickNumberRequest &request) {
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
    });
}

} // namespace pennant
