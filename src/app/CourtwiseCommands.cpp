/*
 * Imports match files from the menu or for a match chosen elsewhere, exports team files for a
 * competition, and starts the configured external program. Both import routes read the settings,
 * ask for a file, remember its folder, run the import under a wait window and then show the
 * players not imported. They differ in how failures surface and in what follows. Questions that
 * arise during an import go to the callbacks in ProgramImportChoices, which
 * InstallCourtwiseCommands fills, so it has to run before the first import.
 */
#include "app/CourtwiseCommands.h"

#include "app/MainCommands.h"

#include "competitions/CourtwiseExport.h"
#include "competitions/forms/CourtwiseExportWindows.h"
#include "core/EPYCException.h"
#include "core/ErrorBox.h"
#include "core/MaindataModule.h"
#include "core/ShellHelpers.h"
#include "import/CourtwiseImport.h"
#include "import/forms/MatchImportedPlayerForm.h"
#include "ladders/StatsModule.h"
#include "reports/forms/ParamExpertForm.h"
#include "results/forms/GeneralResultsForm.h"
#include "shell/forms/WaitForm.h"

#include <platform/dialogs/Dialogs.h>
#include <platform/settings/SettingsStore.h>
#include <platform/sys/XTestKeyPlayer.h>

#include <QApplication>
#include <QFileInfo>

namespace pennant {

namespace {

db::Connection &conn()
{
    return MaindataModule().MainFIBDatabase;
}

// The caller owns the window and closes it by letting the pointer go out of scope, so the scope it
// is held in decides how long it stays visible.
std::unique_ptr<WaitProgress> waitWindow()
{
    auto wait = std::make_unique<TWaitForm>(QApplication::activeWindow());
    wait->showNow();
    return wait;
}

void createTeamGameFiles()
{
    QString description = QStringLiteral("Select competition to Export");
    const QVariant comp = PickFromSQLList(competitions::CourtwiseExportCompetitionsSelect(), QStringLiteral("2"),
                                          QStringLiteral("Comp ID\nCompetition\nCompetition Status"), description);
    // An invalid or non-numeric result converts to 0, so the export runs only for a positive
    // competition id and a dismissed list ends quietly.
    if (comp.toInt() > 0)
        competitions::ExportCourtwiseTeamsShown(conn(), -1, comp.toInt(), QApplication::activeWindow());
}

void launchCourtwise()
{
    const QString product =
        ReadSetting(QStringLiteral("Courtwise Exe"), QString(), QStringLiteral("S"), true, ProductKey).toString();
    // isFile is false for a missing path and for a folder. A setting that still names a removed
    // program therefore leads to the configuration question below instead of a launch.
    if (!product.isEmpty() && QFileInfo(product).isFile()) {
        RunProgram(product, gameimport::ReadCourtwiseSettings(conn()).gameFolder, {});
        return;
    }
    // Runs the configuration command through MainCommands. The launch is not retried afterwards;
    // the user gives the command again once the settings are right.
    if (ui::dialogs().confirm(
            QStringLiteral("You have not configured the courtwise details correctly, do you wish to do it now?")))
        MainCommands().Run(MainCommand::Configuration1Click);
}

void importMatches()
{
    const gameimport::TCourtwiseSettings settings = gameimport::ReadCourtwiseSettings(conn());
    const QString file = ui::dialogs().openFileName(QStringLiteral("Import Matches"), gameimport::GameFileFolder(settings),
                                                    gameimport::CourtwiseFileFilter);
    if (file.isEmpty())
        return;
    // Remembered before the import runs, so the folder is kept even when the import itself fails.
    gameimport::RememberGameFileFolder(file);
    // Declared outside the lambda because the result is needed after the import, when the lambda's
    // own locals are gone.
    gameimport::TImportedGame imported;
    if (!RunCommand(EveryFailureIn(QStringLiteral("courtwise import")),
                    [&] {
                        // Held inside the lambda so that the wait window is gone before the list
                        // of missing players and the question appear, and also when the import
                        // throws.
                        auto wait = waitWindow();
                        imported = gameimport::ImportCourtwiseGame(conn(), StatsModule(), file, settings,
                                                                   gameimport::ImportCaller::MainWindow, 0, 0,
                                                                   gameimport::ProgramImportChoices(), wait.get());
                    }))
        return;
    gameimport::ShowPlayersNotImported(imported.notImported);
    const int matchId = imported.matchId;
    // Without a positive match id there is nothing to open, so the question is not asked.
    if (matchId > 0 &&
        ui::dialogs().confirm(QStringLiteral("Match has been imported. Would you like to view the match now?")))
        results::OpenGeneralResultsForm(matchId, 1, QApplication::activeWindow());
}

} // namespace

// Returns true only when the import ran to its end. False covers a cancelled file choice, which is
// silent, and failures whose message has already been shown here. An EPYCException reaches the
// caller instead, so callers must be ready to catch it.
bool ImportCourtwiseMatch(int matchId, int compId)
{
    const gameimport::TCourtwiseSettings settings = gameimport::ReadCourtwiseSettings(conn());
    const QString file = ui::dialogs().openFileName(QStringLiteral("Import Match From Courtwise"),
                                                    gameimport::GameFileFolder(settings),
                                                    gameimport::CourtwiseFileFilter);
    if (file.isEmpty())
        return false;
    gameimport::RememberGameFileFolder(file);
    gameimport::TImportedGame imported;
    try {
        // Lives inside the try block: unwinding destroys it before a handler's body starts, so an
        // error message is not shown beneath a wait window.
        auto wait = waitWindow();
        imported = gameimport::ImportCourtwiseGame(conn(), StatsModule(), file, settings,
                                                   gameimport::ImportCaller::MatchPicker, matchId, compId,
                                                   gameimport::ProgramImportChoices(), wait.get());
    } catch (const EPYCException &) {
        // Handlers are tried in order, so this one has to stay ahead of the general one, which
        // would otherwise be free to turn a refusal into a message and a false result.
        throw;  // a refusal (the game file's name, no match found), shown by the picker
    } catch (const NamedFailure &e) {
        // named where it happened (an exporter that could not start)
        ShowErrorMessage(e.message(), e.where());
        return false;
    } catch (const std::exception &e) {
        // The last resort for standard exceptions that carry no place of their own; the fixed text
        // names the import as the place.
        ShowErrorMessage(FailureMessage(e), QStringLiteral("courtwise import"));
        return false;
    }
    gameimport::ShowPlayersNotImported(imported.notImported);
    return true;
}

void InstallCourtwiseCommands()
{
    // The keys the statistics exporter is driven with; without an X display
    // none is installed and the import command says so.
    static const std::unique_ptr<sys::XTestKeyMacroPlayer> keys = sys::XTestKeyMacroPlayer::create();
    // A player that is already set is left in place, so calling this again or setting one
    // beforehand is harmless. The hook gets a raw pointer, while the static above keeps ownership.
    if (keys && !sys::keyMacroPlayer())
        sys::setKeyMacroPlayer(keys.get());

    // Taken by reference on purpose: the assignments change the shared object that both import
    // routes pass on, whereas a copy would leave their callbacks empty.
    gameimport::TImportChoices &choices = gameimport::ProgramImportChoices();
    choices.locateMatch = [](const QString &select, const QVariantList &params, const QString &title, int preselect,
                             bool &reversed) {
        QString description = title;
        // Reset before the list is shown, so the caller reads a definite false if the user never
        // touches the option or dismisses the list.
        reversed = false;
        // The address of the caller's flag goes to the list together with the option's caption, so
        // two answers come back: the chosen id as the return value and the reversal through the
        // flag.
        return PickFromChoiceList(select, QStringLiteral("2 DESC"), gameimport::LocateMatchCaptions(), description,
                                  QStringLiteral("Reverse this match"), &reversed, false, preselect, {}, params)
            .toInt();
    };
    choices.pickTeam = [](const QString &select, const QString &title) {
        QString description = title;
        // The id arrives as a QVariant, and an invalid one converts to 0, so 0 stands for no team;
        // the player choice below works the same way.
        return PickFromSQLList(select, QStringLiteral("2"), QStringLiteral("Team ID\nTeam Name"), description).toInt();
    };
    choices.pickPlayer = [](const QString &select, const QString &title) {
        QString description = title;
        return PickFromSQLList(select, QStringLiteral("2"), QStringLiteral("Player ID\nSurname\nFirst Name\nClub Name"),
                               description)
            .toInt();
    };
    // Unlike the pickers above, this one is handed its entries as finished text instead of a query
    // to run.
    choices.pickImportMatch = [](const QStringList &items) {
        return ui::dialogs().chooseFromList(QStringLiteral("Select Courtwise Import Match"),
                                            QStringLiteral("Please select the match contained in this import file."),
                                            items, -1);
    };
    // The connection and the parent window are fetched at the time of the question, because the
    // callback outlives this installation.
    choices.matchImportedPlayer = [](const gameimport::TImportedPlayerCall &call) {
        return gameimport::TfrmMatchImportedPlayer::Execute(conn(), call, QApplication::activeWindow());
    };

    TMainCommands &commands = MainCommands();
    // Plain functions serve as handlers here, since they capture nothing and read the connection
    // and settings anew on each run.
    commands.SetHandler(MainCommand::CreateTeamGameFiles1Click, createTeamGameFiles);
    commands.SetHandler(MainCommand::LaunchCourtwise1Click, launchCourtwise);
    commands.SetHandler(MainCommand::ImportMatches1Click, importMatches);
}

} // namespace pennant
