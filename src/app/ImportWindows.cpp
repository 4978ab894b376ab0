/*
 * Writes the import or the export file of one match and then offers to open it. Both entry points
 * let the gameimport writer fill a single string and pass it with the success flag to
 * madeMatchFile, which does the talking to the user. The folders come from the global state at the
 * time of the call.
 */
#include "app/ImportWindows.h"

#include "core/ErrorBox.h"
#include "core/GlobalState.h"
#include "core/MaindataModule.h"
#include "core/ShellHelpers.h"
#include "core/Terminology.h"
#include "import/GameDefinitionWriter.h"
#include "organisation/forms/PostcodeForms.h"
#include "ladders/StatsModule.h"

#include <platform/dialogs/Dialogs.h>


namespace pennant {

namespace {

// A file of the match picker's focused match: once written, the user may
// open it with its associated program.
bool madeMatchFile(bool ok, const QString &fileNameOrError, const QString &createdAt, const char *context)
{
    if (!ok) {
        // After a failure the string holds the error text instead of a path, so it is shown as the
        // message and no file is offered.
        ShowErrorMessage(fileNameOrError, QString::fromUtf8(context));
        return false;
    }
    // The words are the customer's; the path stays as it is.
    if (ui::dialogs().confirm(ApplyTerminology(createdAt).arg(fileNameOrError)))
        (void)RunCommand([&] { ShellOpenDocument(fileNameOrError); });
    return false;
}

} // namespace

bool MakeMatchImportFile(int matchId)
{
    QString file;
    const bool ok = gameimport::ExportMatchImportFile(MaindataModule().MainFIBDatabase, matchId, file,
                                                      Globals().ImportFolder, Globals().ExportFolder);
    return madeMatchFile(ok, file,
                         QStringLiteral("Match import file has been created at %1. Would you like to open the file now?"),
                         "making import file");
}

bool MakeMatchExportFile(int matchId)
{
    QString file;
    // The export folder fills both folder arguments here, whereas the import file is given the
    // import folder first and the export folder second.
    const bool ok = gameimport::ExportMatchDetailsFile(MaindataModule().MainFIBDatabase, matchId, file, false, QString(),
                                                       Globals().ExportFolder, Globals().ExportFolder);
    return madeMatchFile(ok, file,
                         QStringLiteral("Match export file has been created at %1. Would you like to open the file now?"),
                         "making export file");
}

} // namespace pennant
