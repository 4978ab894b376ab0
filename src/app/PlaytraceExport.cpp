/*
 * Carries out the export and import of Playtrace match files on the working database. The two
 * report failure differently: the export throws an EPYCException for its caller to handle, while
 * the import runs under RunCommand and answers false. The import asks for a file, reads it behind
 * a wait window and then reports players left out.
 */
#include "app/PlaytraceExport.h"

#include "core/EPYCException.h"
#include "core/ErrorBox.h"
#include "core/GlobalState.h"
#include "core/MaindataModule.h"
#include "import/GameExportImport.h"
#include "import/forms/MatchImportedPlayerForm.h"
#include "ladders/StatsModule.h"
#include "shell/forms/WaitForm.h"
#include "sync/PlaytraceGame.h"

#include <platform/dialogs/Dialogs.h>

#include <QApplication>

namespace pennant {

void ExportPlaytraceMatch(int matchId)
{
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
}

bool ImportPlaytraceMatch()
{
    const QString file = ui::dialogs().openFileName(QStringLiteral("Import Match from Playtrace"),
                                                    Globals().ImportFolder,
                                                    QStringLiteral("Playtrace Export Files|*.exp"));
    // An empty name means the user cancelled the file dialog; nothing has been touched yet.
    if (file.isEmpty())
        return false;
    // A refusal (no match found or chosen) in its own words, any other
    // failure as the error of the import.
    gameimport::TImportedGame imported;
    if (!RunCommand(EveryFailureIn(QStringLiteral("playtrace import")), [&] {
            // Local to the lambda, so the wait window is gone once the import ends, also when it
            // throws, and does not stand over later messages.
            TWaitForm wait(QApplication::activeWindow());
            wait.showNow();
            imported = gameimport::ImportPlaytraceExportFile(MaindataModule().MainFIBDatabase, StatsModule(), file,
                                                             gameimport::ProgramImportChoices(), &wait);
        }))
        return false;
    // Reached only after a successful import; the result is declared outside the lambda so that
    // its list is still available here.
    gameimport::ShowPlayersNotImported(imported.notImported);
    return true;
}

} // namespace pennant
