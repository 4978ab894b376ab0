#include "app/MatchStatusWindows.h"

#include "app/MainCommands.h"

#include "results/forms/ClashResolutionForm.h"
#include "results/forms/EditMatchStatusForm.h"
#include "results/forms/PickMatchForm.h"

#include "core/MaindataModule.h"

#include <QApplication>

namespace pennant {

void InstallMatchStatusWindows()
{
    results::SetMatchStatusWindow([](const results::TMatchStatusCall &call) {
        db::Connection &conn = call.connection ? *call.connection : MaindataModule().MainFIBDatabase;
        results::TEditMatchStatusForm form(conn, call.parent);
        form.OpenWith(call.matchId, call.team1Name, call.team2Name, call.selectedIds);
        return form.exec() == QDialog::Accepted;
    });
    MainCommands().SetHandler(QStringLiteral("ClashResolution1Click"), [] {
        results::TClashResolutionForm form(MaindataModule().MainFIBDatabase, QApplication::activeWindow());
        form.exec();
    });
}

} // namespace pennant
