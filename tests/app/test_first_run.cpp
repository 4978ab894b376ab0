// A new association's first run, end to end, on the program's own objects
// offscreen: empty settings, the first-run question, the new database made
// from the built blank template, launched, signed in as "admin", and the
// Navigation Centre; then a second start that lists the location and
// launches it, and "Make New Database" followed by its launch. Every question
// is answered by the script; the windows are driven as a person would.

#include "ScratchSettings.h"
#include "TestSql.h"

#include "maintenance/DataLocations.h"
#include "maintenance/DataManager.h"
#include "maintenance/forms/LoginForm.h"
#include "maintenance/Version.h"
#include "maintenance/forms/frmdialog.h"
#include "maintenance/forms/frmpnylaunch.h"
#include "core/GlobalState.h"
#include "core/MaindataModule.h"
#include "core/Terminology.h"
#include "core/UserRights.h"
#include "app/Composition.h"
#include "app/MainForm.h"
#include "ladders/StatsModule.h"
#include "app/NavCentreForm.h"
#include "app/Startup.h"

#include <platform/db/Connection.h>
#include <platform/db/Query.h>
#include <platform/db/Transaction.h>
#include <platform/dialogs/ScriptedDialogs.h>

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include "BuildPaths.h"

using namespace pennant;
using namespace pennant::test;

namespace {

template <typename Pred>
bool waitFor(Pred pred, int ms = 60000)
{
    QElapsedTimer t;
    t.start();
    while (!pred() && t.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return pred();
}

QString firstValue(const QString &file, const QString &sql) { return pennant::test::scalarInFile(file, sql).toString(); }

template <typename W>
W *visible()
{
    for (QWidget *top : QApplication::topLevelWidgets())
        if (auto *w = qobject_cast<W *>(top); w && w->isVisible())
            return w;
    return nullptr;
}

class FirstRun : public ::testing::Test {
protected:
    FirstRun()
    {
        // An installation as the build leaves it: the blank template and the
        // script list beside the program; no settings at all.
        const QString program = settings.path(QStringLiteral("program"));
        EXPECT_TRUE(QFile::copy(qEnvironmentVariable("PENNANT_TEMPLATE_DB"), program + QStringLiteral("/pennant.fdb")));
        QFile::setPermissions(program + QStringLiteral("/pennant.fdb"), QFile::ReadOwner | QFile::WriteOwner);
        EXPECT_TRUE(QFile::copy(QStringLiteral(PENNANT_BIN_DIR "/primerlistIB.cfg"),
                                program + QStringLiteral("/primerlistIB.cfg")));
        SetFilesRoot(settings.path(QStringLiteral("files")));
    }
    ~FirstRun() override
    {
        SetFilesRoot({});
        DataLocations() = LocationState{};
        Globals() = TGlobalState{};
        UserRights().Clear();
        InstallTerminology({});
    }

    QString dataFolder() const { return settings.path(QStringLiteral("files/Data")); }

    // One start of the program: the program-wide state as a new process has
    // it, the main window with the program's own opening (the Data Manager,
    // the sign-in, the upgrade runner). Drive is called every 50 ms while the
    // start runs, modal windows included. Returns when the Navigation Centre
    // is shown (or the program was told to end).
    struct Start {
        std::unique_ptr<TMaindataModule> module;
        std::unique_ptr<TStatsModule> stats;
        std::unique_ptr<TPennantryMainForm> window;
        bool ended = false;
    };
    std::unique_ptr<Start> start(const std::function<void()> &drive = {})
    {
        Globals() = TGlobalState{};
        UserRights().Clear();
        DataLocations() = LocationState{};
        StartUpFlag() = true;
        InstallTerminology({});
        InstallCredentialCipher();
        ApplyCommandLine({});
        auto s = std::make_unique<Start>();
        s->module = std::make_unique<TMaindataModule>();
        s->module->ConnectTimeoutSeconds = 5;
        s->stats = std::make_unique<TStatsModule>(s->module->MainFIBDatabase);
        TCompositionOptions composition;
        // The start-up wizard of a new database is counted, not shown.
        composition.adjustOpening = [this](OpeningHooks &hooks) { hooks.startupWizard = [this] { ++wizardShown; }; };
        s->window = BuildComposition(*s->module, *s->stats, composition);
        s->window->opening().timer().setInterval(20);
        Start *raw = s.get();
        QObject::connect(&s->window->opening(), &TDatabaseOpening::terminateRequested, [raw] { raw->ended = true; });
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            // Should the login window open, the first user signs in with the
            // shipped password, as the README says.
            if (auto *login = visible<TLoginForm>()) {
                ++loginShown;
                login->UserIDEdit->setText(QStringLiteral("admin"));
                login->PasswordEdit->setText(QStringLiteral("tulivexo"));
                login->btnOK->click();
                return;
            }
            if (drive)
                drive();
        });
        poll.start(50);
        try {
            s->window->show();
            waitFor([&] { return s->window->navCentre() != nullptr || s->ended; });
        } catch (const ui::UnexpectedQuestion &e) {
            ADD_FAILURE() << "unexpected question: " << e.question().describe().toStdString() << "\n"
                          << texts().toStdString();
        }
        poll.stop();
        return s;
    }
    static void finish(Start &s)
    {
        s.window.reset();
        s.module->Disconnect();
    }
    QString texts() const
    {
        QStringList t;
        for (const auto &q : dialogs.asked())
            t << q.text;
        return t.join(QLatin1Char('\n'));
    }
    // The opened database signed in as admin and shown in the Navigation Centre.
    void expectWorking(Start &s, const QString &database)
    {
        ASSERT_NE(s.window->navCentre(), nullptr) << texts().toStdString();
        EXPECT_TRUE(s.window->navCentre()->isVisible());
        EXPECT_FALSE(s.ended);
        EXPECT_TRUE(s.module->MainFIBDatabase.isConnected());
        EXPECT_EQ(s.module->DatabaseName(), database);
        EXPECT_EQ(UserRights().UserID.toLower(), QStringLiteral("admin"));
        EXPECT_TRUE(s.window->statusPanel(1)->text().startsWith(QStringLiteral("User admin logged in at ")))
            << s.window->statusPanel(1)->text().toStdString();
        // The start is over: the Data Manager shown from now on reminds of the backup.
        EXPECT_FALSE(StartUpFlag());
    }

    ScratchSettings settings;
    ui::ScriptedDialogs dialogs;
    ui::ScopedDialogs useDialogs{dialogs};
    int loginShown = 0;
    int wizardShown = 0;
};

TEST_F(FirstRun, ANewAssociationGetsItsDatabaseAndWorksInIt)
{
    const QString riverside = dataFolder() + QStringLiteral("/Riverside Netball Association/pennant.fdb");
    {
        // The first start: the first-run question, the association's name,
        // and straight into the new database.
        dialogs.answerText(QStringLiteral("Riverside Netball Association"), QStringLiteral("Enter location name"));
        auto s = start();
        expectWorking(*s, riverside);
        EXPECT_EQ(dialogs.pending(), 0);
        ASSERT_GE(dialogs.asked().size(), 2);
        EXPECT_TRUE(dialogs.asked().at(0).text.startsWith(QStringLiteral("This is the first time you have run ")));
        EXPECT_EQ(dialogs.asked().at(1).kind, ui::Question::Kind::InputText);
        // Nothing else was asked: no refusal, no compact, no update question.
        EXPECT_EQ(dialogs.asked().size(), 2) << texts().toStdString();
        finish(*s);
        EXPECT_EQ(firstValue(riverside, QStringLiteral("select Built_to from VersionIB")),
                  QString::number(version::SchemaLevel));
        EXPECT_EQ(firstValue(riverside, QStringLiteral("select RunSetupWizard from IDCtrl")), QStringLiteral("T"));
        EXPECT_EQ(wizardShown, 1); // a new database asks for its first settings
    }
    dialogs.clear();
    {
        // The second start lists the location and launches it.
        QList<int> listed;
        QString listedDescription;
        auto s = start([&] {
            if (auto *dm = visible<Tfrmpnylaunch>(); dm && listed.isEmpty()) {
                listed = dm->listedNumbers();
                listedDescription = dm->manager().table().count() > 0 ? dm->manager().table()[1].Description : QString();
                dm->Launch->click();
            }
        });
        EXPECT_EQ(listed, QList<int>{1});
        EXPECT_EQ(listedDescription, QStringLiteral("Riverside Netball Association"));
        expectWorking(*s, riverside);
        EXPECT_TRUE(dialogs.asked().isEmpty()) << texts().toStdString();
        finish(*s);
    }
    dialogs.clear();
    {
        // "Make New Database", then its launch.
        const QString winter = dataFolder() + QStringLiteral("/Winter League/pennant.fdb");
        dialogs.answerText(dataFolder() + QStringLiteral("/Winter League"), QStringLiteral("Please make a new data folder"));
        bool made = false, launched = false;
        QString dialogDescription;
        auto s = start([&] {
            if (auto *details = visible<Tfrmdialog>()) {
                dialogDescription = details->editdescription->text();
                details->btnOK->click();
                return;
            }
            auto *dm = visible<Tfrmpnylaunch>();
            if (!dm)
                return;
            if (!made) {
                made = true;
                // Chosen from the menu a moment later (the location dialog
                // opens inside, and this poll goes on answering it).
                QTimer::singleShot(0, dm, [dm] { dm->action(QStringLiteral("Make New Database"))->trigger(); });
            } else if (!launched && dm->listedNumbers().size() == 2) {
                launched = true;
                EXPECT_EQ(dm->manager().state().currentRec()->Location, winter);
                dm->Launch->click();
            }
        });
        EXPECT_TRUE(made);
        EXPECT_TRUE(launched);
        EXPECT_EQ(dialogDescription, QStringLiteral("Winter League"));
        expectWorking(*s, winter);
        EXPECT_EQ(dialogs.pending(), 0);
        finish(*s);
        EXPECT_EQ(firstValue(winter, QStringLiteral("select RunSetupWizard from IDCtrl")), QStringLiteral("T"));
    }
    EXPECT_EQ(loginShown, 0); // the new locations sign their first user in by themselves
}

} // namespace
