// Opening the working database as the program does: the main window that the
// program's composition builds (every window installed, the program's own
// opening hooks), one tick of its opening timer through to the Navigation
// Centre shown in it (connect, sign in with "/u=" "/p=", rights, settings-row
// copies, default sport, definitions, Navigation Centre), on a copy of the
// blank template holding a full season (20 teams, 380 played matches), beside
// the floor of that work: attaching to the same file,
// reading its settings row IDCTRL and checking the user's password once against
// the same stored digest (the digest is slow on purpose, so the floor carries
// it as the opening does). Both run in this process with the embedded engine;
// the splash screen's wait is not part of either.
// Ends with "ratio opening: <opening / attach-and-read>".

#include "../BestTimeReporter.h"
#include "maintenance/PasswordHash.h"
#include "core/GlobalState.h"
#include "core/MaindataModule.h"
#include "core/Terminology.h"
#include "core/UserRights.h"
#include "app/Composition.h"
#include "app/MainForm.h"
#include "app/NavCentreForm.h"
#include "app/Startup.h"
#include "ladders/StatsModule.h"
#include "SeasonData.h"

#include <platform/db/Connection.h>
#include <platform/db/Query.h>
#include <platform/db/Transaction.h>
#include <platform/dialogs/ScriptedDialogs.h>
#include <platform/settings/SettingsStore.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <memory>
#include "BuildPaths.h"

using namespace pennant;

namespace {

QString g_database;
QString g_passwordHash;  // the digest the bench user signs in against

void BM_AttachAndReadIdctrl(benchmark::State &state)
{
    for (auto _ : state) {
        db::Connection c;
        c.open({g_database, QStringLiteral("sysdba"), {}, {}, 15});
        db::Transaction tr(c, db::TransactionOptions::readOnlyCommitted());
        db::Query q(tr, QStringLiteral("Select * from IDCtrl"));
        q.open();
        int filled = 0;
        for (int i = 0; i < q.fieldCount(); ++i)
            filled += q.isNull(i) ? 0 : 1;
        benchmark::DoNotOptimize(filled);
        q.close();
        tr.commit();
        c.close();
        const PasswordCheck check = VerifyPassword(QStringLiteral("Bench123"), g_passwordHash);
        if (check != PasswordCheck::Match) {
            state.SkipWithError("the bench user's password did not match its digest");
            break;
        }
    }
}

TPennantryMainForm *g_main = nullptr;

void BM_Opening(benchmark::State &state)
{
    for (auto _ : state) {
        Globals().CommandLine.CommandLineDBName = g_database;
        g_main->opening().Tick();
        TNavCentreForm *nav = g_main->navCentre();
        if (!nav) {
            state.SkipWithError("the opening did not reach the Navigation Centre");
            break;
        }
        state.PauseTiming();
        // Closed as its Close button closes it: the database disconnected,
        // nobody signed in, the window gone.
        emit nav->databaseClosed();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        state.ResumeTiming();
    }
}

using Collector = pennant::bench::BestTimeReporter;

} // namespace

BENCHMARK(BM_AttachAndReadIdctrl)->Iterations(5)->Repetitions(5)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
BENCHMARK(BM_Opening)->Iterations(5)->Repetitions(5)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);

    QTemporaryDir dir;
    // Settings and credentials files in scratch folders, not the user's.
    settings::setMachineFolder(dir.filePath(QStringLiteral("machine")));
    settings::setUserFolder(dir.filePath(QStringLiteral("user")));
    settings::setProgramFolder(dir.filePath(QStringLiteral("program")));
    QDir().mkpath(dir.filePath(QStringLiteral("program")));

    QString templateFile = qEnvironmentVariable("PENNANT_TEMPLATE_DB");
    if (templateFile.isEmpty() || !QFile::exists(templateFile))
        templateFile = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("pennant.fdb"));
    g_database = dir.filePath(QStringLiteral("club.fdb"));
    if (!QFile::copy(templateFile, g_database)) {
        std::fprintf(stderr, "The blank template %s could not be copied.\n", qPrintable(templateFile));
        return 1;
    }
    QFile::setPermissions(g_database, QFile::ReadOwner | QFile::WriteOwner);
    try {
        db::Connection c;
        c.open({g_database, {}, {}, {}});
        db::Transaction tr(c);
        db::Query q(tr, QStringLiteral("insert into Users (User_ID, Password_, Level_) values ('bench', :PW, 1)"));
        g_passwordHash = HashPassword(QStringLiteral("Bench123"));
        q.setParam(QStringLiteral("PW"), g_passwordHash);
        q.execute();
        tr.commit();
    } catch (const std::exception &e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    try {
        // A whole season in the database; the first settings made, so that
        // the start-up wizard is not due.
        db::Connection c;
        c.open({g_database, {}, {}, {}});
        const testing::Season season =
            testing::readSeason(QStringLiteral(PENNANT_LADDER_DATA_DIR "/premier-league-2014-15.csv"));
        testing::enterSeason(c, season, 1);
        db::Transaction tr(c);
        db::Query(tr, QStringLiteral("Update IDCtrl set RunSetupWizard='F'")).execute();
        tr.commit();
    } catch (const std::exception &e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    Globals().CommandLine.CommandLineUser = QStringLiteral("bench");
    Globals().CommandLine.CommandLinePassword = QStringLiteral("Bench123");

    // Anything the opening asks is answered as a person who wants to go on
    // would; the opening asks nothing on this database.
    ui::ScriptedDialogs dialogs;
    ui::ScopedDialogs useDialogs{dialogs};
    TMaindataModule module;
    TStatsModule stats{module.MainFIBDatabase};
    std::unique_ptr<TPennantryMainForm> main = BuildComposition(module, stats);
    g_main = main.get();

    Collector collector;
    pennant::bench::RunInRounds(&collector);
    g_main = nullptr;
    main.reset();
    module.Disconnect();
    const double floor = collector.best["BM_AttachAndReadIdctrl"];
    const double opening = collector.best["BM_Opening"];
    std::printf("attach, read IDCTRL, check password: %.1f ms\n", floor * 1000);
    std::printf("opening to the Navigation Centre:    %.1f ms\n", opening * 1000);
    if (floor > 0 && opening > 0)
        std::printf("ratio opening: %.2f\n", opening / floor);
    benchmark::Shutdown();
    return 0;
}
