// Opens a database and brings it to the level of a script list with the
// program's upgrade runner, for the test that kills it at random moments:
//   upgrade_kill_helper <program folder> <database>
//   upgrade_kill_helper open <database>     only opens it as the program's
//                        opening does first (its tidy after an unclean end)
//                        and writes what that did on a line "opening: ..."
//   upgrade_kill_helper held <database>     the same opening, watching the
//                        termination signals as the program does, held for
//                        good where the tidy is about to write pages: it
//                        writes "writing" on a line there and waits for a signal
//   upgrade_kill_helper datamanager <program folder> <database>
//                        the same, after the Data Manager has shown the
//                        database as its one location and launched it (No
//                        to the advice to compact), as the program's start
//                        without arguments does; settings in a scratch folder
// The program folder holds "primerlistIB.cfg" and its scripts. The helper
// first opens the database, then writes "start" on a line of its own, runs
// the upgrade (answering Yes to its question, No to the problem report) and
// writes "took <milliseconds>". Exit code 0 when the run ended with the
// database at the list's level and no line failed; what went wrong goes to
// standard error.

#include "app/OpeningTidy.h"
#include "maintenance/DataManager.h"
#include "maintenance/Upgrade.h"
#include "platform/dialogs/ScriptedDialogs.h"
#include "core/MaindataModule.h"
#include <platform/db/Statements.h>
#include <platform/settings/SettingsStore.h>
#include <platform/sys/TerminationSignal.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTextStream>

#include <cstdio>
#include <unistd.h>

using namespace pennant;
using namespace pennant::maintenance;

namespace {

int lastListNumber(const QString &programFolder)
{
    QFile f(QDir(programFolder).filePath(UpgradeRunner::listFileName()));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    const QStringList lines = QString::fromUtf8(f.readAll()).trimmed().split(QLatin1Char('\n'));
    return lines.last().section(QLatin1Char(','), 0, 0).toInt();
}

// Shows Database in the Data Manager as its one location and launches it,
// with the program folder's script list; the location to open, or "" when
// the launch refused (what it said goes to Err).
QString launchFromTheDataManager(const QString &programFolder, const QString &database, QTextStream &err)
{
    static QTemporaryDir scratch;
    settings::setMachineFolder(scratch.filePath(QStringLiteral("machine")));
    settings::setUserFolder(scratch.filePath(QStringLiteral("user")));
    settings::setProgramFolder(programFolder);
    SetFilesRoot(scratch.filePath(QStringLiteral("files")));
    WriteSetting(QStringLiteral("Data Folder"), scratch.filePath(QStringLiteral("data")), QStringLiteral("S"), true, ProductKey);
    DataManagerEnvironment environment;
    environment.applicationTitle = QStringLiteral("Kill test");
    environment.programFile = QDir(programFolder).filePath(QStringLiteral("pennantIB"));
    environment.databaseCredentials = [](bool) { return DatabaseCredentials{QStringLiteral("SYSDBA"), {}}; };
    LocationState state;
    PennantRec location;
    location.Description = QStringLiteral("Killed upgrade");
    location.Location = database;
    state.table.append(location);
    RefreshLocations(state.table);
    DataManager manager(environment, state);
    std::optional<DataManagerResult> launched;
    try {
        if (manager.show() != 1) {
            err << "the Data Manager did not select the location\n";
            return {};
        }
        launched = manager.launch();
    } catch (const std::exception &e) {
        err << e.what() << '\n';
        return {};
    }
    if (!launched) {
        err << "the Data Manager did not launch the location\n";
        return {};
    }
    return launched->connectString;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments();
    const bool throughTheDataManager = args.size() == 4 && args[1] == QLatin1String("datamanager");
    if (args.size() != 3 && !throughTheDataManager) {
        QTextStream(stderr) << "usage: upgrade_kill_helper <program folder> <database>\n";
        return 2;
    }
    QTextStream err(stderr);
    ui::ScriptedDialogs answers;
    ui::ScopedDialogs use(answers);
    if (throughTheDataManager) {
        answers.answer(ui::Button::No, QStringLiteral("it is advisable to compact"));
        const QString location = launchFromTheDataManager(args[2], args[3], err);
        if (location.isEmpty()) {
            for (const ui::Question &q : answers.asked())
                err << q.text << '\n';
            return 1;
        }
        args = QStringList{args[0], QStringLiteral("open"), location};
    }
    answers.answer(ui::Button::Yes, QStringLiteral("is about to be updated now"));
    answers.answer(ui::Button::No, QStringLiteral("had errors"));
    bool ok = false;
    {
        TMaindataModule module;
        try {
            db::ConnectionParams params;
            params.database = args[2];
            params.user = QStringLiteral("SYSDBA");
            module.MainFIBDatabase.open(params);
            if (args[1] == QLatin1String("held")) {
                const sys::TerminationSignal termination;
                UncleanEndTidyHooks hooks;
                hooks.beforeWritingPages = [] {
                    std::printf("writing\n");
                    std::fflush(stdout);
                    for (;;)
                        ::pause();
                };
                (void)TidyUncleanEndAtOpening(module.MainFIBDatabase, hooks);
                return 0;
            }
            if (args[1] == QLatin1String("open")) {
                OpeningTidy tidy;
                tidy.unclean = TidyUncleanEndAtOpening(module.MainFIBDatabase);
                std::printf("opening: %s\n", qPrintable(tidy.summary()));
                std::fflush(stdout);
                return 0;
            }
            std::printf("start\n");
            std::fflush(stdout);

            UpgradeOptions options;
            options.programFolder = args[1];
            options.bootstrapFolder = QFileInfo(args[2]).absolutePath();
            options.applicationTitle = QStringLiteral("Kill test");
            options.hooks.processEvents = [] {};
            UpgradeRunner runner(options);
            QElapsedTimer clock;
            clock.start();
            const bool result = runner.UpgradeDatabase();
            std::printf("took %lld\n", static_cast<long long>(clock.elapsed()));
            std::fflush(stdout);

            const int builtTo = ReadBuiltTo();
            const int target = lastListNumber(args[1]);
            const int errorRows = db::scalarInt(MaindataModule().MainFIBDatabase, QStringLiteral("Select Count(*) from UpgradeErrors"));
            ok = result && runner.errorCount() == 0 && errorRows == 0 && builtTo == target;
            if (!ok)
                err << "result " << result << ", " << runner.errorCount() << " failed line(s), " << errorRows
                    << " UpgradeErrors row(s), BUILT_TO " << builtTo << " of " << target << '\n';
        } catch (const std::exception &e) {
            err << e.what() << '\n';
        }
    }
    for (const ui::Question &q : answers.asked())
        err << q.text << '\n';
    err.flush();
    return ok ? 0 : 1;
}
