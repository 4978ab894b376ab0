// A database opened by its name on the command line (/db=), on the program's
// own objects offscreen: the opening gives it its location's export and import
// folders as a launch from the Data Manager does, so that a scan's picture and
// the files an export writes land there, never in the temporary or working
// folder.

#include "ScratchSettings.h"

#include "app/Composition.h"
#include "app/MainForm.h"
#include "app/NavCentreForm.h"
#include "app/Startup.h"
#include "core/GlobalState.h"
#include "core/MaindataModule.h"
#include "core/Terminology.h"
#include "core/UserRights.h"
#include "core/WorkstationSettings.h"
#include "ladders/StatsModule.h"
#include "maintenance/DataLocations.h"
#include "maintenance/DataManager.h"
#include "maintenance/forms/LoginForm.h"

#include <platform/capture/WebCamera.h>
#include <platform/dialogs/ScriptedDialogs.h>
#include <platform/settings/SettingsStore.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>

#include <memory>

using namespace pennant;
using namespace pennant::test;

namespace {

class CommandLineOpening : public ::testing::Test {
protected:
    CommandLineOpening()
    {
        QDir().mkpath(settings.path(QStringLiteral("files")));
        database = settings.path(QStringLiteral("files")) + QStringLiteral("/Hill Cup.fdb");
        EXPECT_TRUE(QFile::copy(qEnvironmentVariable("PENNANT_TEMPLATE_DB"), database));
        QFile::setPermissions(database, QFile::ReadOwner | QFile::WriteOwner);
        SetFilesRoot(settings.path(QStringLiteral("files")));
    }
    ~CommandLineOpening() override
    {
        SetFilesRoot({});
        DataLocations() = LocationState{};
        Globals() = TGlobalState{};
        UserRights().Clear();
        InstallTerminology({});
    }

    // One start of the program with /db= and the first user's credentials,
    // up to the Navigation Centre (or the program told to end).
    struct Start {
        std::unique_ptr<TMaindataModule> module;
        std::unique_ptr<TStatsModule> stats;
        std::unique_ptr<TPennantryMainForm> window;
        bool ended = false;
    };
    std::unique_ptr<Start> start()
    {
        Globals() = TGlobalState{};
        UserRights().Clear();
        DataLocations() = LocationState{};
        StartUpFlag() = true;
        InstallTerminology({});
        InstallCredentialCipher();
        ApplyCommandLine({QStringLiteral("/db=") + database, QStringLiteral("/u=admin"), QStringLiteral("/p=tulivexo")});
        auto s = std::make_unique<Start>();
        s->module = std::make_unique<TMaindataModule>();
        s->module->ConnectTimeoutSeconds = 5;
        s->stats = std::make_unique<TStatsModule>(s->module->MainFIBDatabase);
        TCompositionOptions composition;
        composition.adjustOpening = [](OpeningHooks &hooks) { hooks.startupWizard = [] {}; };
        s->window = BuildComposition(*s->module, *s->stats, composition);
        s->window->opening().timer().setInterval(20);
        Start *raw = s.get();
        QObject::connect(&s->window->opening(), &TDatabaseOpening::terminateRequested, [raw] { raw->ended = true; });
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [] {
            for (QWidget *top : QApplication::topLevelWidgets())
                if (auto *login = qobject_cast<TLoginForm *>(top); login && login->isVisible()) {
                    login->UserIDEdit->setText(QStringLiteral("admin"));
                    login->PasswordEdit->setText(QStringLiteral("tulivexo"));
                    login->btnOK->click();
                }
        });
        poll.start(50);
        try {
            s->window->show();
            QElapsedTimer t;
            t.start();
            while (!s->window->navCentre() && !s->ended && t.elapsed() < 60000)
                QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        } catch (const ui::UnexpectedQuestion &e) {
            ADD_FAILURE() << "unexpected question: " << e.question().describe().toStdString();
        }
        poll.stop();
        return s;
    }
    static void finish(Start &s)
    {
        s.window.reset();
        s.module->Disconnect();
    }

    ScratchSettings settings;
    ui::ScriptedDialogs dialogs;
    ui::ScopedDialogs useDialogs{dialogs};
    QString database;
};

// Every folder a /db= opening can end with: the location's own (made when
// missing) when none was saved for the database, and the saved ones when
// they were; the scan's picture goes into the export folder either way.
TEST_F(CommandLineOpening, TheLocationsFoldersAreUsedAndTheScanGoesThere)
{
    // (Without the template the opening would fall back to the Data Manager.)
    ASSERT_TRUE(QFileInfo(database).isFile()) << "no copy of the blank template";
    const QString files = settings.path(QStringLiteral("files"));
    const QString savedExports = files + QStringLiteral("/saved/exports");
    const QString savedImports = files + QStringLiteral("/saved/imports");
    struct Case {
        const char *name;
        bool saved;
        QString exports, imports;
    };
    const QList<Case> cases = {
        {"nothing saved: the location's own folders", false, files + QStringLiteral("/Exports/Hill Cup/"),
         files + QStringLiteral("/Imports/Hill Cup/")},
        {"folders saved for the database", true, savedExports, savedImports},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        if (c.saved) {
            QDir().mkpath(savedExports);
            QDir().mkpath(savedImports);
            WriteSetting(DatabaseFolderSetting(QStringLiteral("ExportPath"), 0, database), savedExports,
                         QStringLiteral("S"), false, LauncherKey);
            WriteSetting(DatabaseFolderSetting(QStringLiteral("ImportPath"), 0, database), savedImports,
                         QStringLiteral("S"), false, LauncherKey);
        }
        dialogs.clear();
        auto s = start();
        ASSERT_NE(s->window->navCentre(), nullptr);
        EXPECT_FALSE(s->ended);
        EXPECT_EQ(s->module->DatabaseName(), database);
        EXPECT_EQ(Globals().ExportFolder.toStdString(), c.exports.toStdString());
        EXPECT_EQ(Globals().ImportFolder.toStdString(), c.imports.toStdString());
        EXPECT_TRUE(QFileInfo(c.exports).isDir());
        EXPECT_TRUE(QFileInfo(c.imports).isDir());
        // The scan's picture is written into the export folder.
        EXPECT_EQ(capture::WebCamera().BitmapFile().toStdString(),
                  QDir(c.exports).filePath(QStringLiteral("pennant.bmp")).toStdString());
        finish(*s);
    }
}

} // namespace
