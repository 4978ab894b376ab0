#include "app/DrawWindows.h"

#include "app/MainCommands.h"

#include "fixtures/DrawDriver.h"
#include "fixtures/forms/FixtureWizardForm.h"

#include "core/EPYCException.h"
#include "core/ErrorBox.h"
#include "core/GlobalState.h"
#include "core/MaindataModule.h"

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

void InstallDrawWindows()
{
    fixtures::SetCreateFixtureHandler(RunDrawDriver);
}

} // namespace pennant
