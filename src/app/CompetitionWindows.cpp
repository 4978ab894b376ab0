// The competition windows in the program: the seeding systems from the main
// menu, and the competition form for its openers (competition list, picker,
// finals wizard).
#include "app/CompetitionWindows.h"

#include "app/MainCommands.h"

#include "competitions/CompetitionWindowHooks.h"
#include "competitions/forms/CompsForm.h"
#include "competitions/forms/EditSeedForm.h"

#include "core/MaindataModule.h"

#include <QApplication>

namespace pennant {

void InstallCompetitionWindows()
{
    MainCommands().SetHandler(QStringLiteral("EditSeedTemplates1Click"), [] {
        competitions::TEditSeedForm form(MaindataModule().MainFIBDatabase, QApplication::activeWindow());
        form.exec();
    });
    competitions::SetCompetitionFormOpener([](const competitions::TCompFormCall &call) {
        return competitions::ShowCompsForm(MaindataModule().MainFIBDatabase, call.compId, call.compStyle,
                                           call.expectFixture, QApplication::activeWindow());
    });
}

} // namespace pennant
