/*
 * Gives the results windows their way to the export, import and game-file commands of the
 * application. A results window calls the ResultOuterWindows interface, and a stateless adapter
 * forwards the call with its match id where the command takes one. AppResultWindows holds the one
 * adapter, and InstallResultWindows registers it with the results code.
 */
#include "app/ResultWindows.h"

#include "app/CourtwiseCommands.h"
#include "app/ImportWindows.h"
#include "app/PlaytraceExport.h"
#include "app/TavrixCommands.h"
#include "core/MaindataModule.h"
#include "fixtures/RegistrationMoves.h"
#include "fixtures/RoundDates.h"
#include "results/ResultOuterWindows.h"
#include "results/forms/CricketDatesForm.h"
#include "results/forms/CricketResultsForm.h"
#include "results/forms/GeneralResultsForm.h"


namespace pennant {

namespace {

struct ResultWindowsOfApp final : results::ResultOuterWindows
{
    void exportPlaytraceMatch(int matchId) override { ExportPlaytraceMatch(matchId); }
    void exportTavrix3x3Match(int matchId) override { ExportTavrix3x3Match(matchId); }
    bool createTavrixGameFile(int matchId) override { return MakeTavrixGameFile(matchId); }
    // The match id is left unnamed because the import function takes no match.
    bool importTavrixGameFile(int) override { return ImportTavrixGameFileOfPicker(); }
    bool makeMatchImportFile(int matchId) override { return MakeMatchImportFile(matchId); }
    bool makeMatchExportFile(int matchId) override { return MakeMatchExportFile(matchId); }
    bool importCourtwiseMatch(int matchId, int compId) override { return ImportCourtwiseMatch(matchId, compId); }
    bool importPlaytraceMatch() override { return ImportPlaytraceMatch(); }

    void checkFederationGame(int matchId, QString &problems1, QString &problems2) override
    {
        CheckFederationGame(matchId, problems1, problems2);
    }
};

} // namespace

results::ResultOuterWindows &AppResultWindows()
{
    // Built at the first call and kept until the program ends, so the returned reference and the
    // registered pointer stay valid.
    static ResultWindowsOfApp windows;
    return windows;
}

void InstallResultWindows()
{
    results::InstallResultOuterWindows(&AppResultWindows());
}

} // namespace pennant
