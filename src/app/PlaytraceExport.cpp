#include "app/PlaytraceExport.h"

#include "core/EPYCException.h"
#include "core/ErrorBox.h"
#include "core/MaindataModule.h"
#include "results/forms/PickMatchForm.h"
#include "sync/PlaytraceGame.h"

namespace pennant {

void InstallPlaytraceExport()
{
    results::SetPlaytraceMatchExport([](int matchId) {
        try {
            sync::ExportPlaytraceGame(MaindataModule().MainFIBDatabase, matchId, true);
        } catch (const EPYCException &) {
            throw;
        } catch (const std::exception &e) {
            // Ends the picker's loop with the reason, as a message to read.
            throw EPYCException(QStringLiteral("An error has occurred in making the Playtrace export file of match "
                                               "%1. The error message was %2")
                                    .arg(matchId)
                                    .arg(FailureMessage(e)));
        }
    });
}

} // namespace pennant
