/*
 * Runs the Tavrix file commands: making a game file, importing one, exporting 3x3 files, checking
 * a saved match and importing a roster. Files to import are chosen first and the work then runs
 * against the main database, so a cancelled choice changes nothing. Failures take two routes: the
 * game-file and roster commands go through RunCommand, while the 3x3 export throws to its caller
 * and the points check turns a failure into error text.
 */
#include "app/TavrixCommands.h"

#include "app/MainCommands.h"

#include "core/GlobalState.h"
#include "core/MaindataModule.h"
#include "core/ShellHelpers.h"
#include "import/TavrixGame.h"
#include "import/TavrixRoster.h"
#include "ladders/StatsModule.h"
#include "reports/forms/ParamExpertForm.h"
#include "shell/forms/WaitForm.h"
#include "sync/Tavrix3x3Files.h"
#include "core/EPYCException.h"
#include "core/ErrorBox.h"

#include <platform/dialogs/Dialogs.h>

#include <QApplication>
#include <QClipboard>

namespace pennant {

namespace {

db::Connection &conn()
{
    return MaindataModule().MainFIBDatabase;
}

} // namespace

// Match ids of 0 or below do nothing. Both returns give false, so the caller cannot tell a written
// file from a failed or skipped one.
bool MakeTavrixGameFile(int matchId)
{
    if (matchId <= 0)
        return false;
    import::TavrixExportCommand command;
    command.exportFolder = Globals().ExportFolder;
    command.uploadSite = import::TavrixUploadSite();
    // The creation code reaches the clipboard, the shell and the question box through these three
    // callbacks.
    command.copyToClipboard = [](const QString &text) { QApplication::clipboard()->setText(text); };
    command.openAddress = [](const QString &address) { ShellOpenFile(address); };
    command.acknowledgeWarnings = [](const QString &question) {
        return ui::dialogs().confirm(question, ui::Icon::Warning);
    };
    (void)RunCommand(EveryFailureIn(QStringLiteral("creating the Tavrix game file")),
                     [&] { (void)import::CreateTavrixGameFile(conn(), matchId, command); });
    return false;
}

// Returns false only when no file was chosen. Once there is one the result is true, even if the
// import failed.
bool ImportTavrixGameFileOfPicker()
{
    const QString file = ui::dialogs().openFileName(QStringLiteral("Import a Tavrix Game File"), Globals().ImportFolder,
                                                    QLatin1String(import::TavrixGameFileFilter));
    if (file.isEmpty())
        return false;
    const auto confirm = [](const QString &select, const QVariantList &params, const QString &captions,
                            const QString &title) {
        QString description = title;
        // An answer that is not a number becomes 0.
        return PickFromSQLList(select, QStringLiteral("1"), captions, description, params).toInt();
    };
    const auto replacePlayed = [](const QString &question) {
        return ui::dialogs().confirm(question, ui::Icon::Warning);
    };
    import::TavrixImported imported;
    // What the points check found is told once the import has committed.
    if (RunCommand(EveryFailureIn(QStringLiteral("importing the Tavrix game file")), [&] {
            imported = import::ImportTavrixGameFile(conn(), StatsModule(), file, confirm, replacePlayed,
                                                    Globals().ImportFolder);
        }) &&
        !imported.problems.isEmpty())
        ui::dialogs().message(imported.problems, ui::Icon::Error);
    return true;
}

// Unlike the other commands this one lets failures out, always as an EPYCException.
void ExportTavrix3x3Match(int matchId)
{
    try {
        // Handlers are tried in order: an EPYCException leaves with its own text, and other
        // standard exceptions are wrapped with the match number.
        sync::ExportTavrix3x3MatchFiles(conn(), matchId);
    } catch (const EPYCException &) {
        throw;
    } catch (const std::exception &e) {
        // Ends the picker's loop with the reason, as a message to read.
        throw EPYCException(QStringLiteral("An error has occurred in making the Tavrix 3x3 files of match %1. "
                                           "The error message was %2")
                                .arg(matchId)
                                .arg(FailureMessage(e)));
    }
}

// A standard exception does not reach the caller: its text replaces whatever errors held, while
// warnings keeps what was written before the failure.
void CheckFederationGame(int matchId, QString &errors, QString &warnings)
{
    try {
        (void)import::ValidateTavrixGame(conn(), matchId, errors, warnings, import::TavrixPoints);
    } catch (const std::exception &e) {
        errors = QStringLiteral("The federation's checks could not be run: %1").arg(QString::fromUtf8(e.what()));
    }
}

namespace {

void importRoster()
{
    const QString file = ui::dialogs().openFileName(QStringLiteral("Tavrix Roster"), Globals().ImportFolder,
                                                    QLatin1String(import::TavrixRosterFileFilter));
    if (file.isEmpty())
        return;
    // Created only after a file is chosen, so cancelling shows no wait window. It must outlive the
    // import, which gets its address, and it goes when the function returns.
    TWaitForm wait(QApplication::activeWindow());
    wait.showNow();
    (void)RunCommand(EveryFailureIn(QStringLiteral("importing the Tavrix roster")), [&] {
        import::ImportTavrixRoster(conn(), file, true, Globals().ImportFolder,
                                   [](const QString &log) { ShellOpenDocument(log); }, &wait);
    });
}

} // namespace

void InstallTavrixCommands()
{
    MainCommands().SetHandler(MainCommand::TavrixRoster1Click, importRoster);
}

} // namespace pennant
