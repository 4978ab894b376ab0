// Opening the working database: from the command line to the Navigation
// Centre, and every way it can fail (each a clear message, the Data Manager
// offered again, the command-line database never retried).

#include "StartupFixture.h"
#include "TestSql.h"
#include "LogCapture.h"

#include "app/MainForm.h"
#include "app/NavCentreForm.h"
#include "core/WorkstationSettings.h"
#include "maintenance/DataManager.h"
#include "platform/machine/MachineServices.h"
#include "platform/sys/CrashReport.h"

#include <QDir>
#include "maintenance/forms/LoginForm.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QTabWidget>
#include <QRegularExpression>
#include <QStatusTipEvent>
#include <QProgressBar>

using namespace pennant;
using namespace pennant::test;

namespace {

// These tests open the working database through TPennantryMainForm and its TDatabaseOpening, with
// hooks standing in for dialogs and later steps, and check where the opening ended and what it
// left behind. A test first prepares the database with addUser and exec, calls release, then puts
// the command line into the globals, builds the window and shows it. In this fixture makeWindow
// and run do the last part, and run stops at one of two ends: a Navigation Centre, or a request to
// terminate. The OpeningSteps fixture records the hooks' calls as a list, so their order can be
// compared. Other tests call the settings, server and font functions directly. Globals, UserRights
// and stored settings are shared state, so several tests reset them before reading.
class Opening : public StartupTest {
protected:
    // A main window whose Data Manager counts its showings and is cancelled.
    std::unique_ptr<TPennantryMainForm> makeWindow(const QStringList &args)
    {
        // The switches go into the globals before the window is constructed, so the opening finds
        // its database, user and password there.
        ApplyCommandLine(args);
        OpeningHooks hooks;
        // An empty result stands for a Data Manager closed without a choice. The opening then asks
        // the program to terminate, which is the second end that run() waits for.
        hooks.chooseDatabase = [this]() -> std::optional<DataManagerResult> {
            ++dataManagerShown;
            return std::nullopt;
        };
        // The user and password handed to the dialog are kept as "user|password", so a test can
        // check what it would be filled in with. The empty result is a cancelled login.
        hooks.loginDialog = [this](const QString &u, const QString &p) -> std::optional<SignedInUser> {
            loginAsked << u + "|" + p;
            return std::nullopt;
        };
        auto w = std::make_unique<TPennantryMainForm>(module, hooks);
        w->opening().timer().setInterval(20);
        // The counter belongs to the fixture and not to the window, so it can still be read after
        // the window is gone. A test that opens more than once has to reset it.
        QObject::connect(&w->opening(), &TDatabaseOpening::terminateRequested, [this] { ++terminated; });
        return w;
    }
    // Shows the window and waits until the Navigation Centre is shown or the
    // program was told to end.
    bool run(TPennantryMainForm &w)
    {
        w.show();
        // True says only that the opening came to an end, not that it succeeded. Callers must look
        // at navCentre() to learn which end it was; waiting for both spares a failed opening the
        // full timeout.
        return waitFor([&] { return w.navCentre() != nullptr || terminated > 0; });
    }
    QStringList texts() const
    {
        QStringList t;
        for (const auto &q : dialogs.asked())
            t << q.text;
        return t;
    }

    int dataManagerShown = 0;
    int terminated = 0;
    QStringList loginAsked;
};

// The user name and password differ in case from those stored ("Tester" against "tester",
// "SECRET1" against "Secret1"). The sign-in must still succeed, and UserID must hold the stored
// spelling.
TEST_F(Opening, CommandLineDatabaseAndUserReachTheNavigationCentreWithoutAnyDialog)
{
    addUser("tester", "Secret1", 2);
    // The same three values are looked for in Globals() below, which shows that the IDCtrl row was
    // read during the opening.
    exec("update IDCtrl set Default_Sport=5, JuniorAge=16, Name_Order=1");
    release();
    auto w = makeWindow({"/db=" + database.path(), "/u=Tester", "/p=SECRET1"});
    ASSERT_TRUE(run(*w));
    // run() is also true when the program was told to end, so the window's Navigation Centre is
    // checked before anything uses it.
    ASSERT_NE(w->navCentre(), nullptr) << texts().join("\n").toStdString();
    EXPECT_TRUE(dialogs.asked().isEmpty()) << texts().join("\n").toStdString();
    EXPECT_EQ(dataManagerShown, 0);
    EXPECT_TRUE(loginAsked.isEmpty());
    EXPECT_TRUE(module.MainFIBDatabase.isConnected());
    EXPECT_EQ(UserRights().UserID, "tester");
    EXPECT_EQ(UserRights().Level, 2);
    EXPECT_TRUE(UserRights().HasRight(raCompetitions));
    EXPECT_FALSE(UserRights().HasRight(raClearances)); // level 2 refuses position 5
    EXPECT_EQ(Globals().DefaultSport, 5);
    EXPECT_EQ(Globals().Idctrl.JuniorAge, 16);
    EXPECT_EQ(Globals().Idctrl.NameOrder, 1);
    EXPECT_FALSE(Globals().AtProgramStart);
    // The name is taken out of the globals once it has been used. Otherwise the return to the
    // database choice, further down, could open the same database again.
    EXPECT_TRUE(Globals().CommandLine.CommandLineDBName.isEmpty());
    // The default passed here is 9, so a result of 0 proves that the setting was written and is
    // not merely missing.
    EXPECT_EQ(ReadSetting("First Time Run", 9, "I", true, ProductKey).toInt(), 0);
    EXPECT_TRUE(w->statusPanel(1)->text().startsWith("User tester logged in at "));

    // Closing the Navigation Centre closes the database and brings back the choice.
    dialogs.answer(ui::Button::Yes, "Close the");
    // The answer is queued before the click because the question is asked inside clickButton,
    // which returns only after the question is settled.
    EXPECT_TRUE(w->navCentre()->clickButton("Exit"));
    ASSERT_TRUE(waitFor([&] { return terminated > 0; }));
    // The count was 0 after the opening, so this one showing comes from the closing. Its cancelled
    // choice is what ends the program.
    EXPECT_EQ(dataManagerShown, 1);
    EXPECT_FALSE(module.MainFIBDatabase.isConnected());
    EXPECT_FALSE(UserRights().HasRight(wkAdd));
}

// A database opened from the command line gets the folders saved for it.
TEST_F(Opening, CommandLineDatabaseTakesTheFoldersSavedForIt)
{
    addUser("tester", "Secret1", 2);
    release();
    // The folder is written in absolute form with a closing slash, since the value in Globals() is
    // compared with it as text.
    const QString exports = QDir(settings.path("exports")).absolutePath() + "/";
    QDir().mkpath(exports);
    // The setting's name is built from the location number 0 and the database's path, so the path
    // has to be the one given with /db below.
    WriteSetting(DatabaseFolderSetting("ExportPath", 0, database.path()), exports, "S", false, LauncherKey);
    // Emptied first, so that a folder found after the opening can only have come from the stored
    // setting.
    Globals().ExportFolder.clear();
    auto w = makeWindow({"/db=" + database.path(), "/u=Tester", "/p=SECRET1"});
    ASSERT_TRUE(run(*w));
    ASSERT_NE(w->navCentre(), nullptr) << texts().join("\n").toStdString();
    EXPECT_EQ(Globals().ExportFolder, exports);
    EXPECT_EQ(Globals().CurrentLocation, 0);
}

TEST_F(Opening, BadCommandLineDatabaseShowsTheDataManagerOnceAndIsNotRetried)
{
    release();
    auto w = makeWindow({"/db=" + QDir(settings.path("nowhere")).filePath("missing.fdb"), "/u=admin", "/p=x"});
    ASSERT_TRUE(run(*w));
    EXPECT_EQ(w->navCentre(), nullptr);
    // One opening in all: after the failure the Data Manager is shown, and the database of the
    // command line is not tried a second time.
    EXPECT_EQ(w->opening().openings(), 1);
    EXPECT_EQ(dataManagerShown, 1);
    ASSERT_EQ(dialogs.asked().size(), 1);
    EXPECT_TRUE(dialogs.asked().at(0).text.startsWith("An error has occurred in connecting to database"));
    EXPECT_FALSE(module.MainFIBDatabase.isConnected());
}

TEST_F(Opening, EachBadInputGivesAClearMessageAndTheDataManagerAgain)
{
    release();
    const QString notADatabase = settings.path("notes.fdb");
    {
        // The block closes the file at its end, so its bytes are on disk before an opening tries
        // to read them.
        QFile f(notADatabase);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(20000, 'x'));
    }
    // The first case uses Firebird's host/port:path form with port 1 of the local machine. The
    // second is a file that exists and has a plausible size but holds only the letter x. Both must
    // end in the same message.
    const struct {
        const char *name;
        QString database;
    } cases[] = {
        {"unreachable server", "127.0.0.1/1:/data/club.fdb"},
        {"not a database", notADatabase},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        dialogs.clear();
        // The counters outlive each pass. Without this reset, the 1 that the first case leaves in
        // terminated would make run() return at once in the second.
        dataManagerShown = terminated = 0;
        auto w = makeWindow({"/db=" + c.database, "/u=admin", "/p=tulivexo"});
        ASSERT_TRUE(run(*w));
        EXPECT_EQ(w->navCentre(), nullptr);
        EXPECT_EQ(dataManagerShown, 1);
        ASSERT_EQ(dialogs.asked().size(), 1);
        EXPECT_TRUE(dialogs.asked().at(0).text.startsWith("An error has occurred in connecting to database"))
            << dialogs.asked().at(0).text.toStdString();
    }
}

TEST_F(Opening, WrongPasswordShowsTheLoginDialogFilledInAndItsCancelBringsTheDataManager)
{
    addUser("tester", "Secret1", 1);
    release();
    auto w = makeWindow({"/db=" + database.path(), "/u=tester", "/p=wrong"});
    ASSERT_TRUE(run(*w));
    // The rejected name and password are handed on to the login dialog. It is asked once, and its
    // cancel leads to the Data Manager with nobody signed in.
    EXPECT_EQ(loginAsked, QStringList{"tester|wrong"});
    EXPECT_EQ(w->navCentre(), nullptr);
    EXPECT_EQ(dataManagerShown, 1);
    EXPECT_TRUE(UserRights().UserID.isEmpty());
}

TEST_F(Opening, LoginDialogSignsInWhenNoUserIsGiven)
{
    addUser("tester", "Secret1", 1);
    release();
    ApplyCommandLine({"/db=" + database.path()});
    OpeningHooks hooks;
    // makeWindow is not used here because its login hook cancels. This one expects empty fields,
    // as no user was given, and returns a signed-in user.
    hooks.loginDialog = [](const QString &u, const QString &p) -> std::optional<SignedInUser> {
        EXPECT_TRUE(u.isEmpty());
        EXPECT_TRUE(p.isEmpty());
        return SignedInUser{"tester", "Secret1", 1};
    };
    TPennantryMainForm w(module, hooks);
    w.opening().timer().setInterval(20);
    w.show();
    // Only success is waited for, so an opening that fails here shows up as a timeout of the wait.
    ASSERT_TRUE(waitFor([&] { return w.navCentre() != nullptr; }));
    EXPECT_TRUE(UserRights().HasRight(raSecurity));
}

// An opening stopped at the question about another workstation's upgrade
// has tidied what a program cut off left before it, and logged it.
TEST_F(Opening, UpgradeByAnotherWorkstationAndFailedUpgradeStopTheOpening)
{
    addUser("tester", "Secret1", 1);
    // The insert is left in a transaction that was never committed, as a program cut off in the
    // middle would leave it. The opening's tidying, checked in the log below, needs such a
    // remainder.
    leaveADeadTransaction(database.params(), "insert into CLUBS (CLUB_ID, NAME) values (9901, 'Never committed')");
    exec("update IDCtrl set Upgrading='T'");
    release();
    {
        // The capture has to exist before the window is shown, because the line looked for is
        // logged during the opening.
        LogCapture log("pennant.opening");
        dialogs.answer(ui::Button::No, "currently being updated by another user");
        auto w = makeWindow({"/db=" + database.path(), "/u=tester", "/p=Secret1"});
        ASSERT_TRUE(run(*w));
        EXPECT_EQ(w->navCentre(), nullptr);
        EXPECT_EQ(dataManagerShown, 1);
        // No answer left over proves that the question about the other user was really asked and
        // took the No.
        EXPECT_EQ(dialogs.pending(), 0);
        EXPECT_TRUE(log.lines().contains("Opening: the last user did not end cleanly: validated and swept"))
            << log.lines().join("\n").toStdString();
    }
    {
        // The first half leaves both counters at 1, so they start again from 0 here. The Upgrading
        // mark is still set, and the same question is now answered with Yes.
        dataManagerShown = terminated = 0;
        dialogs.answer(ui::Button::Yes, "currently being updated by another user");
        ApplyCommandLine({"/db=" + database.path(), "/u=tester", "/p=Secret1"});
        OpeningHooks hooks;
        // Declared before the window, since the hook keeps a reference to it and the window holds
        // the hook.
        int bootstrapped = 0;
        hooks.bootstrapDatabase = [&](db::Connection &) -> bool {
            ++bootstrapped;
            throw std::runtime_error("Bootstrap script missing");
        };
        hooks.upgradeDatabase = [](db::Connection &) { return false; };
        hooks.chooseDatabase = [this]() -> std::optional<DataManagerResult> {
            ++dataManagerShown;
            return std::nullopt;
        };
        TPennantryMainForm w(module, hooks);
        w.opening().timer().setInterval(20);
        QObject::connect(&w.opening(), &TDatabaseOpening::terminateRequested, [this] { ++terminated; });
        w.show();
        ASSERT_TRUE(waitFor([&] { return terminated > 0; }));
        EXPECT_EQ(bootstrapped, 1);
        EXPECT_EQ(w.navCentre(), nullptr);
        // The two texts go different ways: the exception's own words reach the user in a dialog,
        // while lastFailure keeps the opening's general reason.
        EXPECT_EQ(w.opening().lastFailure, "the upgrade failed");
        EXPECT_TRUE(texts().contains("Bootstrap script missing"));
    }
}

TEST_F(Opening, CorruptSettingsFileIsReportedAndTheOpeningGoesOn)
{
    addUser("tester", "Secret1", 1);
    release();
    {
        QFile f(settings::storeFile(true));
        // Opening a file for writing does not create its folder, so the folder is made first.
        QDir().mkpath(QFileInfo(f).absolutePath());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("[Software\\Kestrelby\\Pennantry\n\x00\x01garbage=\xff\xfe\n[[[\n", 40);
    }
    auto w = makeWindow({"/db=" + database.path(), "/u=tester", "/p=Secret1"});
    ASSERT_TRUE(run(*w));
    EXPECT_NE(w->navCentre(), nullptr);
    // The opening must get through to the Navigation Centre despite the damaged file, without
    // falling back to the Data Manager.
    EXPECT_EQ(dataManagerShown, 0);
}

TEST_F(Opening, NavigationCentreButtonsCheckRightsAndAskTheirQuestions)
{
    addUser("reader", "Secret1", 4); // Results Entry: no statistics? position 24 is 'T'
    release();
    auto w = makeWindow({"/db=" + database.path(), "/u=reader", "/p=Secret1"});
    ASSERT_TRUE(run(*w));
    TNavCentreForm *nav = w->navCentre();
    ASSERT_NE(nav, nullptr);
    EXPECT_EQ(nav->windowTitle(), "Navigation Centre");
    nav->cxPCNavCentre->setCurrentIndex(1); // Membership: clubs refused (position 8 is 'F')
    nav->clickButton("Clubs");
    // Checked with ASSERT because last() on an empty list is undefined; the test must stop here if
    // nothing was asked.
    ASSERT_FALSE(dialogs.asked().isEmpty());
    EXPECT_TRUE(dialogs.asked().last().text.startsWith("You do not have access rights to this area"));
    nav->cxPCNavCentre->setCurrentIndex(3);
    // Queued for the choice of statistics, which clickButton shows before it opens anything.
    dialogs.answerCancel();
    nav->clickButton("Statistics"); // right 24 granted: the choice, cancelled, opens nothing
    EXPECT_EQ(dialogs.asked().last().title, "Select the type of statistics");
    dialogs.answerChoice(1);
    nav->clickButton("Statistics");
    EXPECT_EQ(dialogs.asked().last().text, "The Career Statistics window is not available yet.");
    // No to "Close the ... database now?" keeps it open.
    dialogs.answer(ui::Button::No, "Close the");
    // clickButton gives false when the database stays open, in contrast to the true of an Exit
    // answered with Yes.
    EXPECT_FALSE(nav->clickButton("Exit"));
    EXPECT_TRUE(module.MainFIBDatabase.isConnected());
    EXPECT_EQ(dataManagerShown, 0);
}

TEST_F(Opening, FirstRunCreatesTheOrganisationsDatabaseFromTheTemplate)
{
    release();
    // The program's first start: an opening of an earlier test in this process
    // has told the Data Manager that the program has started.
    StartUpFlag() = true;
    // The program folder holds the blank template, as the build leaves it beside the program.
    const QString templateFile = QDir(settings.path("program")).filePath("pennant.fdb");
    // The template's path comes from the environment variable PENNANT_TEMPLATE_DB. The copy fails,
    // and stops the test, if the variable is not set or the target file already exists.
    ASSERT_TRUE(QFile::copy(qEnvironmentVariable("PENNANT_TEMPLATE_DB"), templateFile));
    // QFile::copy takes over the permissions of its source, so a write-protected template would
    // give a write-protected copy.
    QFile::setPermissions(templateFile, QFile::ReadOwner | QFile::WriteOwner);
    // The script list the launch compares the database's level with, as the
    // build leaves it beside the program.
    ASSERT_TRUE(QFile::copy(QCoreApplication::applicationDirPath() + "/primerlistIB.cfg",
                            QDir(settings.path("program")).filePath("primerlistIB.cfg")));
    ApplyCommandLine({});
    // The run's crash reporter, as the program has one; the workstation not registered yet.
    sys::CrashReporter reporter;
    // Read while no name is registered, as the next line confirms. The name found at the end must
    // therefore come from the answer given during this run.
    ReadWorkstationSettings();
    ASSERT_EQ(Globals().RegistrationName, "");
    // Unlike the other tests, this one keeps the program's own hooks, so the real Data Manager and
    // login dialog run. Only the wizard is replaced.
    OpeningHooks hooks = DefaultOpeningHooks();
    // The start-up wizard a new database asks for has tests of its own; here it is only counted.
    int wizards = 0;
    hooks.startupWizard = [&wizards] { ++wizards; };
    TPennantryMainForm w(module, hooks);
    w.opening().timer().setInterval(20);
    // Writes each question to the error output before passing it to the scripted answers, so a run
    // that stops at a question shows which one it was.
    struct Loud : ui::ScriptedDialogs {
        ui::Answer present(const ui::Question &q) override
        {
            fprintf(stderr, "QUESTION: %s\n", qPrintable(q.describe()));
            return ui::ScriptedDialogs::present(q);
        }
    } loud;
    // From here to the end of the test, questions go to this object instead of the fixture's
    // dialogs.
    ui::ScopedDialogs useLoud(loud);
    loud.answerText("Riverside Netball");
    // No program-update check in a test (it may ask whether to check now).
    WriteSetting("Check for Updates", false, "B", true, ProductKey);
    // Should the login dialog open over the new database, the first user signs in.
    QTimer loginPoll;
    int loginShown = 0;
    // The timer also fires inside the event loop of a modal dialog. That is how the login can be
    // filled in while the opening is still waiting for it.
    QObject::connect(&loginPoll, &QTimer::timeout, [&] {
        for (QWidget *top : QApplication::topLevelWidgets())
            if (auto *login = qobject_cast<TLoginForm *>(top); login && login->isVisible()) {
                ++loginShown;
                login->UserIDEdit->setText("admin");
                login->PasswordEdit->setText("tulivexo");
                login->btnOK->click();
            }
    });
    loginPoll.start(50);
    try {
        w.show();
        ASSERT_TRUE(waitFor([&] { return w.navCentre() != nullptr || dialogs.pending() == 0; }));
    } catch (const ui::UnexpectedQuestion &) {
        ADD_FAILURE() << texts().join("\n").toStdString();
        return;
    }
    // The result is not used; the assertion that follows decides.
    waitFor([&] { return w.navCentre() != nullptr; }, 5000);
    ASSERT_NE(w.navCentre(), nullptr) << texts().join("\n").toStdString();
    EXPECT_TRUE(module.DatabaseName().contains("Riverside Netball")) << module.DatabaseName().toStdString();
    EXPECT_EQ(UserRights().UserID, "admin");
    EXPECT_LE(loginShown, 1); // none when the new location signs its first user in by itself
    // The name given is the workstation's association: the crash reports name it.
    EXPECT_EQ(ReadSetting("Registration_Name", {}, "S", true, LauncherKey).toString(), "Riverside Netball");
    // The reporter was made before the association had a name, so this also shows that an existing
    // reporter takes up the name given later.
    EXPECT_EQ(reporter.subject(), QApplication::applicationDisplayName() + " Error Log from Riverside Netball");
    EXPECT_EQ(CrashReportPackage("report.txt", {}).subject, reporter.subject());
}

} // namespace

namespace {

// The number passed to PrepareDatabaseServer is the kind of installation: 0 and 3 do nothing, 1
// tries to start the service, and 2 starts it and then opens the firewall. The result holds one
// message for each action.
TEST_F(Opening, DatabaseServerIsPreparedOnlyOnServerAndSingleComputerInstallations)
{
    // The machine's service manager and firewall stand in.
    struct Machine : sys::SystemMachineServices {
        // Calls are kept in order, so the test can see that the service is started before the port
        // is opened.
        QStringList calls;
        bool starts = false;
        sys::MachineActionResult startDatabaseService() override
        {
            calls << "start";
            return starts ? sys::MachineActionResult::success("started")
                          : sys::MachineActionResult::failure("Starting the database service needs the system's "
                                                              "administrator: run \"sudo systemctl start x.service\"");
        }
        sys::MachineActionResult addFirewallRule(const QString &name, int port) override
        {
            calls << QStringLiteral("firewall %1 %2").arg(name).arg(port);
            return sys::MachineActionResult::success("opened");
        }
    } machine;
    sys::MachineServices *before = sys::setMachineServices(&machine);
    EXPECT_TRUE(PrepareDatabaseServer(0).isEmpty());
    EXPECT_TRUE(PrepareDatabaseServer(3).isEmpty());
    EXPECT_TRUE(dialogs.asked().isEmpty());
    EXPECT_TRUE(machine.calls.isEmpty());
    // A service that does not start: the error box names the problem and the command to run.
    EXPECT_EQ(PrepareDatabaseServer(1).size(), 1);
    ASSERT_EQ(dialogs.asked().size(), 1);
    EXPECT_TRUE(dialogs.asked()[0].text.contains("The Firebird Server Service doesn't appear to be running"));
    EXPECT_TRUE(dialogs.asked()[0].text.contains("run \"sudo systemctl start x.service\""))
        << dialogs.asked()[0].text.toStdString();
    // A server installation opens the port too.
    machine.starts = true;
    machine.calls.clear();
    EXPECT_EQ(PrepareDatabaseServer(2), QStringList({"started", "opened"}));
    // gds_db and 3050 are the service name and the port that Firebird uses by default.
    EXPECT_EQ(machine.calls, QStringList({"start", "firewall gds_db 3050"}));
    // The dialogs were not cleared after the failed start, so a count still at 1 means that the
    // successful run asked nothing more.
    EXPECT_EQ(dialogs.asked().size(), 1);
    sys::setMachineServices(before);
}

} // namespace

namespace {

TEST_F(Opening, WorkstationSettingsPageSizeReportFoldersAndClientId)
{
    // The stored number is a step and not a size: 0 gives 1024 and 3 gives 8192, which is 1024
    // doubled three times. Text that is not a number gives 4096.
    const struct {
        QVariant pageSetting;
        int pageSize;
    } pages[] = {{3, 8192}, {0, 1024}, {"abc", 4096}};
    for (const auto &p : pages) {
        WriteSetting("Page Size", p.pageSetting.toString(), "S", true, LauncherKey);
        // Reset on each pass, so that a page size left by the pass before cannot satisfy the
        // check.
        Globals() = TGlobalState{};
        ReadWorkstationSettings();
        EXPECT_EQ(Globals().NewDatabasePageSize, p.pageSize) << p.pageSetting.toString().toStdString();
    }
    // No setting and no switch: "Reports" beside the program, made and remembered.
    const QString stored = ReadSetting("Report_Dir", QString(), "S", true, LauncherKey).toString();
    EXPECT_TRUE(stored.endsWith("/Reports/")) << stored.toStdString();
    EXPECT_TRUE(QDir(stored).exists());
    // The order matters: reset, switches, settings. The switches are kept in Globals(), so a reset
    // after ApplyCommandLine would lose them.
    Globals() = TGlobalState{};
    ApplyCommandLine({"/clientid=0000", "/reportdir=/srv/reports"});
    ReadWorkstationSettings();
    EXPECT_TRUE(Globals().ClientID.isEmpty()); // "0000" means no client configuration
    // The switch wins over the "Reports" folder stored a moment ago, and the missing closing slash
    // is added.
    EXPECT_EQ(Globals().ReportDir, "/srv/reports/");
}

} // namespace

namespace {

// The steps of an opening after the sign-in, recorded through the hooks.
class OpeningSteps : public StartupTest {
protected:
    // Each hook adds one entry to steps when it is called. The hooks refer to the fixture itself,
    // so tests may replace single hooks in the returned set before passing it to open().
    OpeningHooks recordingHooks()
    {
        OpeningHooks hooks;
        hooks.chooseDatabase = [this]() -> std::optional<DataManagerResult> {
            steps << "data manager";
            return std::nullopt;
        };
        hooks.expireOfficials = [this](db::Connection &) { steps << "expire"; };
        hooks.enableMainMenus = [this](bool on) { steps << (on ? "menus on" : "menus off"); };
        // importingSeen stays true only if ImportingDefinitions was set at each import. It starts
        // as true, so it says something only when the recorded steps contain an import.
        hooks.importDefinitions = [this](const QString &pattern) {
            steps << "import " + pattern;
            importingSeen = importingSeen && window && window->opening().ImportingDefinitions;
        };
        hooks.setSportMenus = [this] { steps << "sport menus"; };
        hooks.storeClientLogos = [this](db::Connection &) { steps << "logos"; };
        hooks.loadLogoAspectRatios = [this](db::Connection &) { steps << "aspect ratios"; };
        // The 3x3 value is read at the moment of the call, so the entry also shows that the IDCtrl
        // row was already loaded by then.
        hooks.setLeagueMenuCaption = [this] { steps << QStringLiteral("league caption 3x3=%1").arg(Globals().Idctrl.Enable3x3); };
        hooks.caption = [this](const QString &title) { steps << "caption " + title; };
        hooks.startupWizard = [this] { steps << "wizard"; };
        hooks.offerReleaseNotes = [this] { steps << "release notes"; };
        hooks.startupFixups = [this](db::Connection &) { steps << "fix-ups"; };
        hooks.showNavCentre = [this] { steps << "navigation centre"; };
        return hooks;
    }
    // Opens the test database as "tester" with Hooks; true when it opened.
    bool open(OpeningHooks hooks)
    {
        ApplyCommandLine({"/db=" + database.path(), "/u=tester", "/p=Secret1"});
        Globals().ReportDir = "/srv/reports/";
        Globals().CustomReportDir = "/srv/custom/";
        // On a second call the new window is constructed before the old one is destroyed by the
        // assignment.
        window = std::make_unique<TPennantryMainForm>(module, std::move(hooks));
        window->opening().timer().setInterval(20);
        QObject::connect(&window->opening(), &TDatabaseOpening::opened, [this] { opened = done = true; });
        // Either signal ends the wait, but only the other one sets opened. A timeout leaves opened
        // false, so open() reports it as a failure too.
        QObject::connect(&window->opening(), &TDatabaseOpening::failed, [this] { done = true; });
        QObject::connect(&window->opening(), &TDatabaseOpening::terminateRequested, [this] { ++terminated; });
        opened = done = false;
        window->show();
        waitFor([&] { return done; });
        return opened;
    }
    QStringList steps;
    bool importingSeen = true;
    bool done = false, opened = false;
    int terminated = 0;
    // Declared last and so destroyed first: the window's hooks write to the members above, which
    // must still exist while it is being taken down.
    std::unique_ptr<TPennantryMainForm> window;
};

TEST_F(OpeningSteps, RunInOrderWithTheMenusDisabledWhileDefinitionFilesAreImported)
{
    addUser("tester", "Secret1", 1);
    // The wizard is turned off so that it does not appear among the steps, and 'T' for Enable3x3
    // is what the entry "league caption 3x3=1" comes from.
    exec("update IDCtrl set Enable3x3='T', RunSetupWizard='F'");
    exec("insert into Reports (Report_ID, Name_EN, Title_EN) values (9001, 'Competition list', 'Competitions')");
    release();
    // Installed before the opening, which applies it to the report names. The plural follows from
    // the same entry: "Competition list" becomes "Event list" and "Competitions" becomes "Events".
    InstallTerminology({"Competition=Event"});
    ASSERT_TRUE(open(recordingHooks()));
    const QString title = QApplication::applicationDisplayName();
    // The whole list is compared, so a step added, dropped or moved fails here. The menus go off
    // before the first import and come back only after the second.
    EXPECT_EQ(steps, (QStringList{"expire", "menus off", "import /srv/reports/*.cfg", "import /srv/custom/*.cfg",
                                  "menus on", "sport menus", "aspect ratios", "league caption 3x3=1",
                                  "caption " + title, "release notes", "fix-ups", "navigation centre"}));
    EXPECT_TRUE(importingSeen);
    EXPECT_FALSE(window->opening().ImportingDefinitions);
    EXPECT_EQ(window->statusPanel(0)->text(), QString()); // the import's hint went with it
    // The customer's words reached the report names (one workstation only).
    const auto reportNames = [this] {
        // Each call reads in a transaction of its own, so the second reading sees the names as
        // they stand after the closing. A missing row gives an empty list, which fails the
        // comparison.
        db::Transaction tr(module.MainFIBDatabase);
        db::Query q(tr, "select Name_EN, Title_EN from Reports where Report_ID=9001");
        q.open();
        return q.eof() ? QStringList{} : QStringList{q.asString(0), q.asString(1)};
    };
    EXPECT_EQ(reportNames(), (QStringList{"Event list", "Events"}));

    // Closing the database puts the program's own words back.
    TNavCentreForm nav;
    dialogs.answer(ui::Button::Yes);
    EXPECT_TRUE(nav.CloseDatabase(true));
    // The names can be read again because CloseDatabase leaves this connection open; this
    // Navigation Centre is not the window's own.
    EXPECT_EQ(reportNames(), (QStringList{"Competition list", "Competitions"}));
}

TEST_F(OpeningSteps, FirstRunImportsNoDefinitionsShowsTheWizardAndClearsTheSetting)
{
    addUser("tester", "Secret1", 1);
    release();
    WriteSetting("First Time Run", 1, "I", true, ProductKey);
    ASSERT_TRUE(open(recordingHooks()));
    EXPECT_FALSE(steps.contains("menus off"));
    EXPECT_FALSE(steps.filter("import").size());
    // These checks are needed beside the order check below: indexOf gives -1 for a missing entry,
    // and -1 would count as coming before "fix-ups".
    EXPECT_TRUE(steps.contains("wizard"));
    EXPECT_FALSE(steps.contains("release notes"));
    EXPECT_LT(steps.indexOf("wizard"), steps.indexOf("fix-ups"));
    EXPECT_EQ(ReadSetting("First Time Run", 9, "I", true, ProductKey).toInt(), 0);
}

TEST_F(OpeningSteps, ReleaseNotesAreOfferedOnceAfterAnUpdate)
{
    addUser("tester", "Secret1", 1);
    exec("update IDCtrl set RunSetupWizard='F'");
    release();
    WriteSetting("Show Sport Release Notes", 1, "I", true, ProductKey);
    dialogs.answer(ui::Button::No, "would you like to read the release notes");
    OpeningHooks hooks = recordingHooks();
    // Without the hook the program's own offer runs, and it asks the question answered above.
    hooks.offerReleaseNotes = nullptr; // the program's own offer
    ASSERT_TRUE(open(hooks));
    ASSERT_EQ(dialogs.asked().size(), 1);
    EXPECT_EQ(dialogs.asked().at(0).text, "You have just upgraded " + QApplication::applicationDisplayName() +
                                              " , would you like to read the release notes for the new version?");
    // Cleared although the answer was No: the offer is made once, whether it is taken up or not.
    EXPECT_EQ(ReadSetting("Show Sport Release Notes", 9, "I", true, ProductKey).toInt(), 0);
    // Not asked again at the next opening.
    dialogs.clear();
    OfferReleaseNotes();
    EXPECT_TRUE(dialogs.asked().isEmpty());
}

TEST_F(OpeningSteps, NavigationCentreErrorsAreShownAndScrollBarErrorsTriedOnceMore)
{
    addUser("tester", "Secret1", 1);
    release();
    const QString title = QApplication::applicationDisplayName();
    // Only the scroll bar error is tried again. If the second call works, nothing is shown; if it
    // fails as well, an error box appears and the program is told to end. Any other error is shown
    // after one call, and the program goes on.
    const struct {
        const char *name;
        QStringList errors; // thrown by the first calls, in order
        int calls;
        QString where; // of the error box; empty: none
        bool ends;
    } cases[] = {
        {"scroll bars, then made", {"Cannot create the Scroll Bars"}, 2, {}, false},
        {"scroll bars twice", {"Cannot create the Scroll Bars", "scroll bars again"}, 2, "loading " + title, true},
        {"other error", {"Out of system resources"}, 1, "loading the Nav Centre", false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        dialogs.clear();
        steps.clear();
        terminated = 0;
        // The database is still connected from the pass before, and each pass has to start with an
        // opening of its own.
        module.Disconnect();
        OpeningHooks hooks = recordingHooks();
        int calls = 0;
        hooks.showNavCentre = [&] {
            // The counter has already moved on when the message is picked, hence calls - 1. With
            // one error, call 1 throws entry 0 and call 2 passes.
            if (calls++ < c.errors.size())
                throw std::runtime_error(c.errors.at(calls - 1).toStdString());
        };
        EXPECT_TRUE(open(hooks)); // the opening itself succeeded
        EXPECT_EQ(calls, c.calls);
        EXPECT_EQ(terminated, c.ends ? 1 : 0);
        if (c.where.isEmpty()) {
            EXPECT_TRUE(dialogs.asked().isEmpty());
        } else {
            ASSERT_EQ(dialogs.asked().size(), 1);
            EXPECT_TRUE(dialogs.asked().at(0).text.startsWith("An error has occurred in " + c.where + "."))
                << dialogs.asked().at(0).text.toStdString();
        }
    }
}

TEST_F(Opening, LargeFontsAreWarnedOfUnlessTheWorkstationTurnedTheWarningOff)
{
    // Both arguments must be true for the warning to be shown, and the result tells whether it
    // was.
    EXPECT_FALSE(WarnOfLargeFonts(false, true));
    EXPECT_FALSE(WarnOfLargeFonts(true, false));
    EXPECT_TRUE(dialogs.asked().isEmpty());
    EXPECT_TRUE(WarnOfLargeFonts(true, true));
    ASSERT_EQ(dialogs.asked().size(), 1);
    EXPECT_EQ(dialogs.asked().at(0).text,
              "Your system has large fonts installed. Screens may not display correctly\nif you do not use small "
              "fonts. This option may be accessed through the Windows Control Panel display settings.");
    EXPECT_EQ(dialogs.asked().at(0).icon, ui::Icon::Warning);
}

TEST_F(Opening, MainWindowSettingsTakeTheirDefaultsAndStoredValues)
{
    Globals() = TGlobalState{};
    WorkstationValues() = TWorkstationValues{};
    ReadWorkstationSettings();
    // A reference to the global values, so the checks after the second reading see the new values
    // without fetching them again.
    const TWorkstationValues &w = WorkstationValues();
    EXPECT_EQ(w.ClearanceYear, QDate::currentDate().year());
    EXPECT_FALSE(w.RestrictYear);
    EXPECT_TRUE(w.WebCameraSelBox);
    EXPECT_TRUE(w.ShowFontWarning);
    EXPECT_EQ(Globals().SkinName, "Lillian");
    // Without a registered name the subject simply stops after "from ".
    EXPECT_EQ(w.CrashReportSubject, QApplication::applicationDisplayName() + " Error Log from ");

    // Except for the extra filters, the stored values checked below differ from the defaults just
    // confirmed, so they can only come from the settings.
    WriteSetting("Restrict Year", 1, "I", true, LauncherKey);
    WriteSetting("Clearance Year", 2019, "I", true, LauncherKey);
    WriteSetting("Extra Filters", 2, "I", true, LauncherKey); // only 1 turns them on
    WriteSetting("Web Camera Sel Box", 0, "I", true, LauncherKey);
    WriteSetting("Show Font Warning", false, "B", true, LauncherKey);
    WriteSetting("Registration_Name", "Riverside Netball", "S", true, LauncherKey);
    Globals() = TGlobalState{};
    ReadWorkstationSettings();
    EXPECT_TRUE(w.RestrictYear);
    EXPECT_EQ(w.ClearanceYear, 2019);
    EXPECT_FALSE(w.ExtraFilters);
    EXPECT_FALSE(w.WebCameraSelBox);
    EXPECT_FALSE(w.ShowFontWarning);
    EXPECT_TRUE(w.CrashReportSubject.endsWith(" Error Log from Riverside Netball"));
}

} // namespace

namespace {

TEST_F(Opening, HintsGoToTheFirstStatusPanelAndTheSwitchHmShowsTheMemoryInTheCaption)
{
    ApplyCommandLine({"-HM"});
    TPennantryMainForm w(module, OpeningHooks{});
    // Qt sends this event when the pointer rests on a menu entry or button with a status tip. Sent
    // directly, it is handled before sendEvent returns.
    QStatusTipEvent tip("Opens the list of clubs");
    QCoreApplication::sendEvent(&w, &tip);
    EXPECT_EQ(w.statusPanel(0)->text(), "Opens the list of clubs");
    // The program's name is escaped because it may hold characters special to the expression. The
    // count must not start with 0, so an empty measurement does not pass.
    const QRegularExpression memory("^" + QRegularExpression::escape(QApplication::applicationDisplayName()) +
                                    " \\(Bytes=[1-9][0-9]*\\)$");
    EXPECT_TRUE(waitFor([&] { return memory.match(w.windowTitle()).hasMatch(); }, 2000))
        << w.windowTitle().toStdString();

    // The switch is withdrawn before the second window is made, and that window's caption must
    // stay the bare program name.
    ApplyCommandLine({});
    TPennantryMainForm plain(module, OpeningHooks{});
    QCoreApplication::processEvents(QEventLoop::AllEvents, 100);
    EXPECT_EQ(plain.windowTitle(), QApplication::applicationDisplayName());
}

} // namespace

namespace {

TEST_F(Opening, UpgradeRunnersWriteTheWaitWindowsFirstTwoLinesAndItsBar)
{
    TWaitFormUpgradeProgress progress;
    progress.setFirstLine("Upgrading the database");
    progress.setSecondLine("Script 12 of 40");
    progress.showProgressBar(0, 40);
    progress.setProgressPosition(12);
    progress.show();
    // The reference is used again after progress.close(), so closing has to hide the form without
    // deleting it.
    TWaitForm &w = progress.form();
    EXPECT_EQ(w.FirstLine->text(), "Upgrading the database");
    EXPECT_EQ(w.SecondLine->text(), "Script 12 of 40");
    // The runners fill only two lines, so the third must not take up room.
    EXPECT_TRUE(w.ThirdLine->isHidden());
    EXPECT_TRUE(w.ProgressBar->isVisible());
    EXPECT_EQ(w.ProgressBar->maximum(), 40);
    EXPECT_EQ(w.ProgressBar->value(), 12);
    EXPECT_EQ(w.height(), TWaitForm::clientHeight(false, true)); // room made for the bar
    progress.close();
    EXPECT_FALSE(w.isVisible());
}

} // namespace

namespace {

TEST_F(Opening, ClientConfigurationIsLookedForBesideTheProgramThenUnderTheClientsFolder)
{
    const QDir program(settings::programFolder());
    ASSERT_TRUE(program.mkpath("Config Files/0042"));
    // An empty file is enough, because only the path that was chosen is checked and not the
    // contents.
    const auto touch = [](const QString &path) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    };
    touch(program.filePath("Config Files/0042/config.sll"));
    // Starts from fresh globals for each client number, so a path found for the one before cannot
    // be returned again.
    const auto pathFor = [](const QString &clientId) {
        Globals() = TGlobalState{};
        ApplyCommandLine({"/clientid=" + clientId});
        ReadWorkstationSettings();
        return Globals().ClientConfigPath;
    };
    EXPECT_EQ(pathFor("0042"), program.filePath("Config Files/0042/config.sll"));
    EXPECT_EQ(pathFor("0000"), ""); // no client
    EXPECT_EQ(pathFor("../../etc"), "");
    // This has to be checked before a file is put beside the program: ".." under "Config Files" is
    // the program folder itself.
    EXPECT_EQ(pathFor(".."), "");
    // From here both files exist, so the result shows which place is looked at first.
    touch(program.filePath("config.sll"));
    EXPECT_EQ(pathFor("0042"), program.filePath("config.sll")); // the one beside the program first
}

} // namespace
