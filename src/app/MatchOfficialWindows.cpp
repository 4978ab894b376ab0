#include "app/MatchOfficialWindows.h"

#include "app/MainCommands.h"

#include "core/MaindataModule.h"
#include "core/WorkstationSettings.h"
#include "organisation/forms/UmpirePay.h"
#include "organisation/forms/UmpireTypeForm.h"
#include "organisation/forms/UpdateUmpiresForm.h"

#include <QApplication>

namespace pennant {

namespace {

void OpenAllocation(int compId, int matchId)
{
    organisation::TUpdateUmpiresForm form(MaindataModule().MainFIBDatabase, QApplication::activeWindow());
    form.CompID = compId;
    form.MatchID = matchId;
    form.exec();
}

} // namespace

void InstallMatchOfficialWindows()
{
    using namespace organisation;
    MainCommands().SetHandler(QStringLiteral("UmpireAllocationByCompetition"),
                              [] { OpenAllocation(LastChoices().LastCompID, 0); });
    MainCommands().SetHandler(QStringLiteral("UmpirePaymentsClick"), [] {
        TUmpirePay form(MaindataModule().MainFIBDatabase, QApplication::activeWindow());
        form.exec();
    });
}

} // namespace pennant
