// The main menu: every item runs a command that checks its rights first, the
// checks the commands make on the open database before their window, the
// menus shown by the default sport, the windows that exist at most once, and
// the closing of the child windows.

#include "CommandNamed.h"
#include "StartupFixture.h"
#include "LevelLetters.h"

#include "core/EPYCException.h"
#include "core/ErrorBox.h"
#include "core/MainCommand.h"
#include "core/Rights.h"
#include "app/CourtwiseCommands.h"
#include "app/MainForm.h"
#include "app/NavCentreForm.h"
#include "organisation/forms/CodesForms.h"
#include "OnModal.h"

#include <platform/db/Connection.h>
#include <platform/db/Query.h>
#include <platform/db/Transaction.h>
#include <platform/settings/SettingsStore.h>

#include <QLabel>
#include <QAction>
#include <QCloseEvent>
#include <QFile>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QScopeGuard>
#include <QSet>
#include <QMenu>
#include <QMenuBar>

using namespace pennant;
using namespace pennant::test;

namespace {

// The sentence for a missing area right is written out here, not taken from AreaRefusalText(), so
// a change of its wording in the program shows up as a failure.
const QString AreaRefusal = QStringLiteral(
    "You do not have access rights to this area. Please contact your system administrator for more information.");

// Fixture for the menu tests. They work on process-wide state: UserRights(), Globals() and the
// command table behind MainCommands(). What a test changes there outlives its window, which is why
// several tests end by putting values back. Message boxes land in dialogs, where the tests read
// them and queue answers.
class MainMenu : public StartupTest {
protected:
    // The tests load level strings into the shared rights. Clearing them here keeps one test's
    // rights from reaching the next, even when an ASSERT leaves the test early.
    ~MainMenu() override { UserRights().Clear(); }
    // The window gives the command table handlers that last only as long as the window does, as
    // HandlersOfTheWindowGoWithIt shows. A test that needs them must therefore keep the returned
    // pointer alive.
    std::unique_ptr<TPennantryMainForm> makeWindow() { return std::make_unique<TPennantryMainForm>(module, OpeningHooks{}); }
    // Opens the test database in the main data module (the helper connection
    // closed: one user working).
    void openDatabase()
    {
        // Release comes before the open so that the helper connection is not counted as a user.
        // SecondUserRefusesTheOneUserCommands relies on this: one further connection has to give a
        // count of exactly 2.
        release();
        module.MainFIBDatabase.open(database.params());
    }
    // Gives an empty string when nothing was asked, because last() must not be called on an empty
    // list.
    QString lastText() const { return dialogs.asked().isEmpty() ? QString() : dialogs.asked().last().text; }
    // The texts come in the order they were shown, so comparing the whole list checks the order
    // and the number of dialogs as well as the wording.
    QStringList texts() const
    {
        QStringList t;
        for (const auto &q : dialogs.asked())
            t << q.text;
        return t;
    }
};

TEST_F(MainMenu, EveryItemRunsAKnownCommandAndTheTreeIsInOrder)
{
    auto w = makeWindow();
    QStringList tops;
    for (QAction *a : w->menuBar()->actions())
        tops << a->text();
    EXPECT_EQ(tops, QStringList({"&File", "&Import", "&Edit", "&Configuration", "&Membership", "Compe&tition Setup",
                                 "&Daily Administration", "S&eason Rollover", "&Help"}));
    int items = 0;
    // findChildren searches the whole window, so actions in submenus are found too. Actions
    // without a "command" property are passed over here and are not counted.
    for (QAction *a : w->findChildren<QAction *>()) {
        const QString command = a->property("command").toString();
        if (command.isEmpty())
            continue;
        ++items;
        const std::optional<MainCommand> named = pennant::test::CommandNamed(command);
        // This has to be an ASSERT, since the next line dereferences the optional.
        ASSERT_TRUE(named.has_value()) << command.toStdString();
        EXPECT_NE(MainCommands().find(*named), nullptr) << command.toStdString();
    }
    // The floor keeps the loop honest: if the "command" property were renamed or no longer set,
    // every action would be skipped and the checks above would pass without having tested
    // anything.
    EXPECT_GT(items, 100);
    // The Teams item of the membership menu runs the same command as the other.
    EXPECT_EQ(w->MenuItem("Teams3")->property("command").toString(), "Teams1Click");
    // Hidden at start.
    for (const char *hidden : {"Edit1", "Language1", "OnlineResults1", "BatchProcessing3", "HomeGameAnalysis1",
                               "ChangeVotingPassword1", "Searchforhelpon1", "CrystalReportsVersion1",
                               "EndofDayConfiguration1"})
        EXPECT_FALSE(w->MenuItem(hidden)->isVisible()) << hidden;
    EXPECT_EQ(w->MenuItem("Exit1")->shortcut(), QKeySequence("Ctrl+F4"));
}

TEST_F(MainMenu, RightsAreCheckedBeforeAnythingElse)
{
    // One row per command: the areas it needs, the write kinds it needs as bits, and the refusal
    // the user reads. A null refusal stands for the usual sentence of the right that is missing. A
    // given text applies whichever right of the row is missing, so MemberImporter1Click answers
    // with the import sentence both without wkAdd and without wkEdit.
    const struct {
        MainCommand command;
        std::initializer_list<TRightArea> areas;
        unsigned kinds;
        const char *refusal; // when one of them is missing
    } cases[] = {
        {MainCommand::Archive1Click, {raArchives, raBatchProcessing}, wkEdit, nullptr},
        {MainCommand::UnarchiveCompetitions1Click, {raArchives, raBatchProcessing}, wkEdit, nullptr},
        {MainCommand::Regrading1Click, {raRegrading}, wkEdit, nullptr},
        {MainCommand::ByesForfeitsAdjustment1Click, {raLadders}, wkAdd | wkEdit, nullptr},
        {MainCommand::UmpireAllocationByDate, {raFixtures}, wkEdit, nullptr},
        {MainCommand::UmpireAllocationByCompetition, {raFixtures}, wkEdit, nullptr},
        {MainCommand::AddaRound1Click, {raFixtures}, wkAdd, nullptr},
        {MainCommand::GenerateFixture1Click, {raFixtures}, wkAdd, nullptr},
        {MainCommand::RedrawFixture1Click, {raFixtures}, wkAdd | wkDelete, nullptr},
        {MainCommand::Undofixture1Click, {raFixtures}, wkDelete, nullptr},
        {MainCommand::DeleteaRound1Click, {raFixtures}, wkDelete, nullptr},
        {MainCommand::EditSeedTemplates1Click, {}, wkAdd, "You do not have access rights to add data"},
        {MainCommand::UseTeamWins1Click, {}, wkEdit, "You do not have access rights to edit data"},
        {MainCommand::TavrixRoster1Click, {}, wkAll, "You must have add, edit and delete rights to import data"},
        {MainCommand::MemberImporter1Click, {}, wkAdd | wkEdit, "You must have add, edit and delete rights to import data"},
        {MainCommand::MatchImportFile1Click, {}, wkAll,
         "You must have add, edit and delete rights to import data"},
        {MainCommand::ImportfromWebExport1Click, {raPlayers}, wkAll,
         "You do not have access rights to this area. Please contact your system administrator for more information."},
        {MainCommand::UploadTavrix3on3dataClick, {raUpload}, wkNone, nullptr},
        {MainCommand::UmpirePaymentsClick, {raConfig}, wkNone, nullptr},
        {MainCommand::UmpireAllocation1Click, {raFixtures}, wkEdit, nullptr},
        {MainCommand::EditFinalsTypes1Click, {raConfig}, wkNone, nullptr},
        {MainCommand::MatchResults1Click, {raFinals}, wkNone, nullptr},
        {MainCommand::Associations1Click, {raLeagues}, wkNone, nullptr},
        {MainCommand::btnKestrelbySetupClick, {raConfig}, wkNone, nullptr},
        {MainCommand::btnReportCentreClick, {raReports}, wkNone, nullptr},
    };
    // The starting point for the refusals: every area with a position above zero in RightPosition,
    // from which one is then taken away. Areas without such a position are left out.
    QList<TRightArea> everyArea;
    for (int area = 0; area < RightAreaCount; ++area)
        if (RightPosition(area) > 0)
            everyArea << TRightArea(area);
    // Runs the command under the given level and expects it to stop with exactly one message. The
    // dialogs are cleared first, otherwise first() would return the text of an earlier run. The
    // ASSERT leaves only this lambda, so after a failure the loops go on with the next right.
    const auto refusedWith = [&](MainCommand command, const QString &levelStr, const QString &expected) {
        UserRights().LoadFromLevelStr(levelStr);
        dialogs.clear();
        EXPECT_FALSE(MainCommands().Run(command));
        ASSERT_FALSE(dialogs.asked().isEmpty());
        EXPECT_EQ(dialogs.asked().first().text, expected);
        EXPECT_EQ(dialogs.asked().size(), 1);
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(MainCommandName(c.command).toStdString());
        // Each needed right missing in turn.
        for (TRightArea missing : c.areas) {
            SCOPED_TRACE(missing);
            // A fresh copy for each pass, so exactly one area is missing at a time while the write
            // kinds stay complete. Archive1Click is run twice this way, once without raArchives
            // and once without raBatchProcessing, and must be refused both times.
            QList<TRightArea> granted = everyArea;
            granted.removeAll(missing);
            refusedWith(c.command, test::LevelGranting(granted, wkAll), c.refusal ? QString::fromUtf8(c.refusal) : AreaRefusal);
        }
        // Only write kinds the row asks for are taken away. RedrawFixture1Click, with wkAdd and
        // wkDelete, gets two passes here and skips the one for wkEdit.
        for (TWriteKind missing : {wkAdd, wkEdit, wkDelete}) {
            if (!(c.kinds & missing))
                continue;
            SCOPED_TRACE(missing);
            const QString standard = missing == wkAdd    ? QStringLiteral("You do not have access rights to add data")
                                     : missing == wkEdit ? QStringLiteral("You do not have access rights to edit data")
                                                         : QStringLiteral("You do not have access rights to delete data");
            // All areas are granted and wkAll & ~missing clears a single bit, so the refusal can
            // come only from that write kind.
            refusedWith(c.command, test::LevelGranting(everyArea, wkAll & ~missing), c.refusal ? QString::fromUtf8(c.refusal) : standard);
        }
        // Only the needed rights: no refusal.
        UserRights().LoadFromLevelStr(test::LevelGranting(c.areas, c.kinds));
        dialogs.clear();
        dialogs.answer(ui::Button::No); // the offline synchronisation's warning
        // The result is not checked, because with its rights in order a command may still stop for
        // another reason, such as a window that is not available. What counts is that none of the
        // messages is a refusal of rights, which the loop below recognises by its opening words.
        MainCommands().Run(c.command);
        for (const QString &t : texts())
            EXPECT_FALSE(t.startsWith("You do not have") || t.startsWith("You must have")) << t.toStdString();
    }
    // Commands without a right run for everyone; the hidden ones do nothing.
    UserRights().Clear();
    dialogs.clear();
    // This gets as far as the message about the window although no rights are loaded, which shows
    // that no rights check stopped it.
    EXPECT_FALSE(MainCommands().Run(MainCommand::ChangePassword1Click));
    EXPECT_EQ(lastText(), "The Change Password window is not available yet.");
    EXPECT_TRUE(MainCommands().Run(MainCommand::EndofDayConfiguration1Click));
    // Still the one dialog from ChangePassword1Click: the hidden command returned true without
    // showing anything.
    EXPECT_EQ(dialogs.asked().size(), 1);
}

// Every command's name leads back to it, and the table the menu runs holds
// each command once under its own name.
TEST_F(MainMenu, EveryCommandIsNamedOnceAndItsNameLeadsBackToIt)
{
    // Every enumerator has its handler's name; the one past the last has none.
    QList<MainCommand> all;
    // The list is built by counting up from 0 until a value has no name. This needs enumerators
    // without gaps, and a command without a name in the middle would cut the list short at that
    // point.
    for (int i = 0; !MainCommandName(MainCommand(i)).isEmpty(); ++i)
        all << MainCommand(i);
    // Catches a list that ended too early, for instance at an enumerator whose name was forgotten;
    // the checks below would otherwise pass on the few commands before it.
    EXPECT_GT(all.size(), 100);
    QSet<QString> names;
    for (const MainCommand command : all) {
        const QString name = MainCommandName(command);
        // An unknown name gives an empty optional, which is never equal to a command, so a failed
        // lookup fails here too without being dereferenced.
        EXPECT_EQ(pennant::test::CommandNamed(name), command) << name.toStdString();
        names << name;
    }
    // The set drops repeated names, so equal sizes mean that no two commands share one.
    EXPECT_EQ(names.size(), all.size());
    EXPECT_FALSE(pennant::test::CommandNamed(QStringLiteral("Seasons2Click")).has_value());
    QList<MainCommand> defined;
    for (const TMainCommand &c : MainCommands().commands()) {
        EXPECT_EQ(c.name, MainCommandName(c.id));
        EXPECT_FALSE(defined.contains(c.id)) << c.name.toStdString();
        defined << c.id;
    }
    // No id occurs twice in the table, as checked in the loop, so a smaller size here would mean
    // that a command was named in the enumeration but not entered in the table.
    EXPECT_EQ(defined.size(), all.size());
}

// A window that opens a command's window itself passes the command's checks
// as the menu does: the rights first (nothing opens on a refusal), then the
// guard the program installed.
TEST_F(MainMenu, AWindowOpeningACommandsWindowItselfPassesItsRightsAndGuard)
{
    // The guards set below go into the shared command table. The scope guard resets it however the
    // test ends, so that Clubs1Click is not still blocked in later tests.
    const auto restore = qScopeGuard([] { MainCommands().Reset(); });
    // Counts how often the window would have opened. It must stay at 0 on the refusal, go to 1
    // when the rights suffice, and remain 1 under both guards.
    int opened = 0;
    const auto open = [&] { ++opened; };
    QList<TRightArea> everyArea;
    for (int area = 0; area < RightAreaCount; ++area)
        if (RightPosition(area) > 0)
            everyArea << TRightArea(area);
    // Every other area keeps full write rights, so raClubs alone decides whether the command is
    // refused.
    everyArea.removeAll(raClubs);
    UserRights().LoadFromLevelStr(test::LevelGranting(everyArea, wkAll));
    EXPECT_FALSE(OpenAsMainCommand(MainCommand::Clubs1Click, open));
    EXPECT_EQ(opened, 0);
    EXPECT_EQ(lastText(), AreaRefusalText());

    everyArea << raClubs;
    UserRights().LoadFromLevelStr(test::LevelGranting(everyArea, wkAll));
    dialogs.clear();
    EXPECT_TRUE(OpenAsMainCommand(MainCommand::Clubs1Click, open));
    EXPECT_EQ(opened, 1);
    EXPECT_TRUE(dialogs.asked().isEmpty());

    // A guard that stops, one that refuses by throwing: the menu and the window alike.
    SetMainCommandGuard(MainCommand::Clubs1Click, [] { return false; });
    // A guard that returns false stops the work on both ways in, through OpenAsMainCommand and
    // through the menu's Run, and the count shows that open was not called.
    EXPECT_FALSE(OpenAsMainCommand(MainCommand::Clubs1Click, open));
    EXPECT_FALSE(MainCommands().Run(MainCommand::Clubs1Click));
    EXPECT_EQ(opened, 1);
    // Set for the same command as the guard before it. The "Not now" expected below can come only
    // from this one, so the later guard has to take effect.
    SetMainCommandGuard(MainCommand::Clubs1Click, []() -> bool { throw EPYCException(QStringLiteral("Not now")); });
    dialogs.clear();
    EXPECT_FALSE(OpenAsMainCommand(MainCommand::Clubs1Click, open));
    EXPECT_EQ(opened, 1);
    // The exception's own text is shown bare, without the "An error has occurred in" sentence that
    // other failures get in the next test.
    EXPECT_EQ(texts(), QStringList{"Not now"});
}

// A failure the logic named is shown under its own name, once; any other
// failure under the command's caption from the command table, never its
// identifier, whoever opens the window.
TEST_F(MainMenu, ACommandsFailureIsShownUnderTheNameOfTheWork)
{
    // A level string with T in every position gets the user past the rights checks, so the
    // exceptions thrown inside open are really reached.
    UserRights().LoadFromLevelStr(QString(LevelStrLength, QLatin1Char('T')));
    struct Case {
        const char *name;
        std::function<void()> open;
        QString shown;
    };
    // Both cases run under Clubs1Click. The first must not mention Clubs, because the name carried
    // by NamedFailure goes before the caption; the second has no name of its own and falls back to
    // the caption.
    const Case cases[] = {
        {"named by the logic",
         [] { throw NamedFailure(QStringLiteral("connecting to database"), QStringLiteral("refused")); },
         QStringLiteral("An error has occurred in connecting to database. The error message was\nrefused")},
        {"anything else", [] { throw std::runtime_error("disk full"); },
         QStringLiteral("An error has occurred in Clubs. The error message was\ndisk full")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        dialogs.clear();
        // The exception does not leave OpenAsMainCommand: it is turned into a message, and the
        // caller learns of it only through the false result.
        EXPECT_FALSE(OpenAsMainCommand(MainCommand::Clubs1Click, c.open));
        EXPECT_EQ(texts(), QStringList{c.shown});
    }
    // A window of the competition set-up opening the statistics profiles.
    dialogs.clear();
    EXPECT_FALSE(OpenAsMainCommand(MainCommand::ConfigureStatsProfiles1Click,
                                   [] { throw std::runtime_error("no profiles"); }));
    EXPECT_EQ(texts(), QStringList{QStringLiteral(
                           "An error has occurred in Stats Profile Configuration. The error message was\nno profiles")});
    EXPECT_EQ(MainCommandCaption(MainCommand::ConfigureStatsProfiles1Click), QStringLiteral("Stats Profile Configuration"));
}

TEST_F(MainMenu, ChecksOnTheOpenDatabaseBeforeTheWindow)
{
    if (!templateFound)
        GTEST_SKIP() << "no template database";
    // The commands below read the database through the main data module, so it has to be open
    // before the first of them runs.
    openDatabase();
    UserRights().LoadFromLevelStr(QString(LevelStrLength, QLatin1Char('T')));

    // Unarchive: nothing historical is said before anything else.
    EXPECT_FALSE(MainCommands().Run(MainCommand::UnarchiveCompetitions1Click));
    EXPECT_EQ(lastText(), "There are no competitions to unarchive.");

    // Match official allocation without current matches.
    dialogs.clear();
    MainCommands().Run(MainCommand::UmpireAllocation1Click);
    ASSERT_EQ(dialogs.asked().size(), 1);
    EXPECT_EQ(lastText(), "Match Official Allocation cannot be done until you have scheduled some matches");

    // Upload to the web without an active profile offers the configuration.
    dialogs.clear();
    {
        // The change is made in a transaction of its own and committed before the command runs,
        // because other transactions do not see uncommitted rows.
        db::Transaction tr(module.MainFIBDatabase);
        db::Query(tr, "update KBYUploaderProfiles set IsActive='F'").execute();
        tr.commit();
    }
    // The answer is queued before the command asks. Yes leads on to the configuration, which is
    // why a second message about the Uploader Profiles window follows the question.
    dialogs.answer(ui::Button::Yes);
    EXPECT_FALSE(MainCommands().Run(MainCommand::UploadtoKestrelby1Click));
    EXPECT_EQ(texts(), QStringList({"You have no current active profiles, would you like to go to configuration setup "
                                    "now to activate a profile?",
                                    "The Uploader Profiles window is not available yet."}));

    // Career statistics not configured yet: the configuration comes first.
    dialogs.clear();
    EXPECT_FALSE(MainCommands().Run(MainCommand::AggregateCareerStatistics1Click));
    // Three messages in this order: the notice, the configuration window, then the window of the
    // command itself. The command carries on to its own window after the configuration, even
    // though that could not be opened here.
    EXPECT_EQ(texts(), QStringList({"You have not as yet configured the career statistics you wish to use. You will now "
                                    "be given the opportunity to do this.",
                                    "The Career Stats Configuration window is not available yet.",
                                    "The Career Statistics window is not available yet."}));

    // The courtwise commands need basketball.
    dialogs.clear();
    // Any sport but basketball will do here; the tests below use 6 for basketball.
    Globals().DefaultSport = 5;
    EXPECT_FALSE(MainCommands().Run(MainCommand::LaunchCourtwise1Click));
    EXPECT_EQ(lastText(), "The Courtwise interface is available only when the default sport is Basketball.");
}

// A program the command cannot start: its failure is shown by the command in
// the words the user has always read, and nothing else is asked.
TEST_F(MainMenu, AProgramThatCannotStartIsShownByTheCommandThatStartsIt)
{
    if (!templateFound)
        GTEST_SKIP() << "no template database";
    openDatabase();
    UserRights().LoadFromLevelStr(QString(LevelStrLength, QLatin1Char('T')));
    InstallCourtwiseCommands();
    // InstallCourtwiseCommands changes the shared command table, so it is put back when the test
    // ends, also after a failed ASSERT.
    const auto reset = qScopeGuard([] { MainCommands().Reset(); });
    // Basketball, so that the command passes its check of the sport and gets as far as starting
    // the program.
    Globals().DefaultSport = 6;
    // The configured program is a file, but no program.
    const QString product = settings.path(QStringLiteral("Courtwise/Courtwise.exe"));
    test::ScratchSettings::write(product, "not a program");
    // Without execute permission the file exists but cannot be started. The failure therefore
    // comes from the start itself and not from a path that is not found.
    QFile::setPermissions(product, QFile::ReadOwner | QFile::WriteOwner);
    WriteSetting(QStringLiteral("Courtwise Exe"), product, QStringLiteral("S"), true, ProductKey);
    {
        db::Transaction tr(module.MainFIBDatabase);
        // The folder in IDCtrl is the one that holds the file written above, so the folder and the
        // configured program agree.
        db::Query q(tr, "update IDCtrl set PennantHoopFolder=:F");
        q.setParam(QStringLiteral("F"), settings.path(QStringLiteral("Courtwise")));
        q.execute();
        tr.commit();
    }
    dialogs.clear();
    EXPECT_FALSE(MainCommands().Run(MainCommand::LaunchCourtwise1Click));
    // Exactly one dialog: the failed start is reported once and not wrapped in a second error box.
    ASSERT_EQ(dialogs.asked().size(), 1);
    EXPECT_EQ(dialogs.asked().first().text, "Unable to execute the program " + product);
    EXPECT_EQ(dialogs.asked().first().icon, ui::Icon::Error);
}

TEST_F(MainMenu, SecondUserRefusesTheOneUserCommands)
{
    if (!templateFound)
        GTEST_SKIP() << "no template database";
    openDatabase();
    db::Connection other; // a second workstation
    other.open(database.params());
    // Checked before the commands run, because the refusals below quote this number and would
    // otherwise fail for a reason that is hard to see.
    ASSERT_EQ(CurrentActiveUsers(), 2);
    UserRights().LoadFromLevelStr(QString(LevelStrLength, QLatin1Char('T')));
    EXPECT_FALSE(MainCommands().Run(MainCommand::Preferences1Click));
    EXPECT_EQ(lastText(), "This process should only be attempted if there is only one active user of the software. "
                          "There currently appears to be 2 users");
    // The number control has a sentence of its own for the same condition, so the two texts must
    // be kept apart.
    EXPECT_FALSE(MainCommands().Run(MainCommand::NextNumberControl1Click));
    EXPECT_EQ(lastText(), "System settings cannot be updated because there is more than 1 user currently using the program");
    EXPECT_FALSE(MainCommands().Run(MainCommand::Archive1Click));
    EXPECT_EQ(dialogs.asked().last().icon, ui::Icon::Error);
    // Only the end is compared; the part that matters is that the number of users is named.
    EXPECT_TRUE(lastText().endsWith("appears to be 2 users"));
    dialogs.clear();
    EXPECT_FALSE(MainCommands().Run(MainCommand::UnarchiveCompetitions1Click));
    EXPECT_EQ(lastText(), "There are no competitions to unarchive."); // before the check of users
    other.close();
    dialogs.clear();
    // With the second connection closed the same command gets past the count of users and stops
    // only at its window, which shows that the count is taken again on each run and not
    // remembered.
    EXPECT_FALSE(MainCommands().Run(MainCommand::Preferences1Click));
    EXPECT_EQ(lastText(), "The System Configuration window is not available yet.");
}

TEST_F(MainMenu, AUserCountThatCannotBeReadRefusesTheOneUserCommands)
{
    if (!templateFound)
        GTEST_SKIP() << "no template database";
    openDatabase();
    {
        // The program's attachment is ended from elsewhere (an administrator,
        // a server restart): the count can no longer be read on it.
        db::Connection admin;
        admin.open(database.params());
        db::Transaction tr(admin);
        // Deleting from mon$attachments is how Firebird ends other connections. The condition
        // spares the administrator's own connection and the server's system attachments, so the
        // program's attachment is the one that goes.
        db::Query(tr, QStringLiteral("delete from mon$attachments where mon$attachment_id <> current_connection "
                                     "and mon$system_flag = 0"))
            .execute();
        tr.commit();
    }
    // The connection object still reports itself as connected although the server has ended its
    // attachment. The commands can therefore not rely on isConnected() to notice the loss.
    ASSERT_TRUE(module.MainFIBDatabase.isConnected());
    // A count of -1 means that the number of users is not known.
    ASSERT_EQ(CurrentActiveUsers(), -1);
    UserRights().LoadFromLevelStr(QString(LevelStrLength, QLatin1Char('T')));
    // An unknown count has to refuse as firmly as a second user does. A check that only asked for
    // more than 1 would let -1 through and start work meant for a single user.
    for (const MainCommand command : {MainCommand::Preferences1Click, MainCommand::NextNumberControl1Click, MainCommand::Archive1Click}) {
        dialogs.clear();
        EXPECT_FALSE(MainCommands().Run(command)) << MainCommandName(command).toStdString();
        EXPECT_EQ(lastText(), UnknownUsersRefusal()) << MainCommandName(command).toStdString();
    }
}

TEST_F(MainMenu, MenusFollowTheDefaultSport)
{
    auto w = makeWindow();
    const auto visible = [&](const char *item) { return w->MenuItem(item)->isVisible(); };
    // SetSportMenus reads the globals and does not take the sport as an argument, so both values
    // are set before each call.
    Globals().DefaultSportKind = Globals().DefaultSport = 3; // lawn bowls
    w->SetSportMenus();
    EXPECT_TRUE(visible("ByesForfeitsAdjustment1"));
    EXPECT_FALSE(visible("Voting2"));
    EXPECT_FALSE(visible("RebuildPlayerStatistics1"));
    EXPECT_FALSE(visible("TeamSheetProcessing1"));
    EXPECT_FALSE(visible("UmpirePaymentsMainteance1"));
    EXPECT_FALSE(w->MenuItem("CourtwiseOptions1")->isEnabled());
    EXPECT_TRUE(visible("ContractTemplates1"));
    EXPECT_FALSE(visible("FairPlayTable1"));

    // Football opened afterwards in the same run: its own menus.
    Globals().DefaultSportKind = Globals().DefaultSport = 1;
    // The same window is used again on purpose. Voting2 was hidden for lawn bowls and must come
    // back, so SetSportMenus has to show items as well as hide them.
    w->SetSportMenus();
    EXPECT_TRUE(visible("Voting2"));
    EXPECT_FALSE(visible("ByesForfeitsAdjustment1"));
    EXPECT_TRUE(visible("RebuildPlayerStatistics1"));

    Globals().DefaultSportKind = Globals().DefaultSport = 6; // basketball
    w->SetSportMenus();
    EXPECT_TRUE(w->MenuItem("CourtwiseOptions1")->isEnabled());
    // Opening the daily administration menu settles some of its items, so the handler is called by
    // hand, after SetSportMenus, before they are checked.
    w->mnuDailyAdminClick();
    EXPECT_TRUE(visible("UploadTavrix3on3data"));
    EXPECT_FALSE(visible("UmpirePaymentsMainteance1"));

    Globals().DefaultSportKind = Globals().DefaultSport = 10; // soccer
    w->SetSportMenus();
    w->mnuDailyAdminClick();
    EXPECT_TRUE(visible("FairPlayTable1"));
    // Visible for basketball a moment ago, so the click handler must also hide the item again when
    // the sport has changed.
    EXPECT_FALSE(visible("UploadTavrix3on3data"));
    EXPECT_FALSE(w->MenuItem("CourtwiseOptions1")->isEnabled());

    EXPECT_FALSE(visible("TavrixRoster1"));
    // The sport stays soccer, so it is the client alone that brings the item into view.
    Globals().ClientID = "0003";
    w->SetSportMenus();
    EXPECT_TRUE(visible("TavrixRoster1"));

    w->SetLeagueMenuCaption();
    EXPECT_EQ(w->MenuItem("Leagues1")->text(), "&Leagues/Associations");
    // The caption follows this setting at the time of the call and replaces the one set just
    // before.
    Globals().Idctrl.Enable3x3 = true;
    w->SetLeagueMenuCaption();
    EXPECT_EQ(w->MenuItem("Leagues1")->text(), "&Tournaments");
}

// A child window that may refuse to close.
class Stubborn : public QWidget {
public:
    bool refuse = false;

protected:
    // QWidget::close() returns false when the close event is ignored, and the widget stays open. A
    // QMdiSubWindow passes the refusal of its inner widget on, so the frame stays too.
    void closeEvent(QCloseEvent *e) override
    {
        if (refuse)
            e->ignore();
        else
            e->accept();
    }
};

TEST_F(MainMenu, WindowsThatExistOnceAndClosingTheChildWindows)
{
    auto w = makeWindow();
    UserRights().LoadFromLevelStr(QString(LevelStrLength, QLatin1Char('T')));
    int created = 0;
    // The factory stands in for the real form and counts how often it is called, which is what
    // tells a window brought back from a window made anew.
    w->SetSingleWindow(MainCommand::ExceptionDates1Click, [&](QWidget *) {
        ++created;
        auto *x = new QWidget;
        x->setObjectName("EditExDateForm");
        return x;
    });
    EXPECT_FALSE(w->ExceptionDatesOpen);
    EXPECT_TRUE(MainCommands().Run(MainCommand::ExceptionDates1Click));
    EXPECT_TRUE(w->ExceptionDatesOpen);
    // value(0) gives a null pointer for an empty list, where first() would not be allowed; the
    // ASSERT below then reports it.
    QMdiSubWindow *sub = w->mdiArea()->subWindowList().value(0);
    ASSERT_NE(sub, nullptr);
    // Minimised so that the second run has something to do: it must restore this window, and
    // neither leave it minimised nor create another.
    sub->showMinimized();
    EXPECT_TRUE(MainCommands().Run(MainCommand::ExceptionDates1Click));
    EXPECT_EQ(created, 1);
    EXPECT_FALSE(sub->isMinimized());
    EXPECT_EQ(w->mdiArea()->subWindowList().size(), 1);

    // Only the Navigation Centre open: nothing to close.
    sub->close();
    // No event loop runs in the test, so the deferred deletion is delivered by hand. The flag is
    // checked only after the window has really gone.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(w->ExceptionDatesOpen);
    auto *nav = new TNavCentreForm;
    w->mdiArea()->addSubWindow(nav)->setAttribute(Qt::WA_DeleteOnClose);
    // The Navigation Centre does not count as a window to close: the result is true and it is
    // still there afterwards.
    EXPECT_TRUE(w->CloseAllForms());
    EXPECT_EQ(w->mdiArea()->subWindowList().size(), 1);

    // Closed, the command makes a new one; CloseAllForms closes it and keeps
    // the Navigation Centre.
    EXPECT_TRUE(MainCommands().Run(MainCommand::ExceptionDates1Click));
    // The factory runs a second time because the first window was destroyed; a pointer kept to it
    // would be dangling by now.
    EXPECT_EQ(created, 2);
    EXPECT_TRUE(w->ActiveFormsText().startsWith("Current Active Forms\n--------------------\n"));
    EXPECT_TRUE(w->ActiveFormsText().contains("EditExDateForm"));
    EXPECT_TRUE(w->CloseAllForms());
    EXPECT_FALSE(w->ExceptionDatesOpen);
    ASSERT_EQ(w->mdiArea()->subWindowList().size(), 1);
    EXPECT_EQ(w->mdiArea()->subWindowList().first()->widget(), nav);

    // A window that closes itself (its own Close button) leaves no empty frame.
    EXPECT_TRUE(MainCommands().Run(MainCommand::ExceptionDates1Click));
    ASSERT_EQ(w->mdiArea()->subWindowList().size(), 2);
    // A QPointer turns null when its object is deleted, so it can be tested safely after the frame
    // is gone. The window just opened is the last in the list, behind the Navigation Centre.
    QPointer<QMdiSubWindow> own = w->mdiArea()->subWindowList().last();
    // The inner widget is closed, not the frame. The frame has to notice this and go as well,
    // otherwise an empty one would stay in the area.
    own->widget()->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(own.isNull());
    EXPECT_EQ(w->mdiArea()->subWindowList().size(), 1);
    EXPECT_FALSE(w->ExceptionDatesOpen);

    // A window that refuses to close.
    auto *stubborn = new Stubborn;
    stubborn->refuse = true;
    w->mdiArea()->addSubWindow(stubborn);
    // One window that stays open makes the whole result false, so a caller can tell that the area
    // was not cleared.
    EXPECT_FALSE(w->CloseAllForms());
    stubborn->refuse = false;
}

TEST_F(MainMenu, PickerAndCodesCommandsOpenThemInTheirModes)
{
    UserRights().LoadFromLevelStr(QString(LevelStrLength, QLatin1Char('T')));
    // Replaces the word Fixture by Draw in captions, which is why the first picker below is
    // expected as "Draw Re-draw".
    InstallTerminology({"Fixture=Draw"});
    QList<TPickerCall> picked;
    QList<int> codes;
    // The hook records each call to the picker and opens no window. It refers to the local list,
    // so it must be taken out again before this test returns.
    MainCommands().SetPickCompForm([&](const TPickerCall &p) { picked << p; });
    openDatabase();
    // The codes list is modal and would wait for a user. This notes the code type of each list as
    // it appears and rejects it at once, so that Run can return.
    pennant::test::OnModal<organisation::TEditCodesForm> codeList([&](organisation::TEditCodesForm &list) {
        codes << list.CodeType;
        list.reject();
    });
    EXPECT_TRUE(MainCommands().Run(MainCommand::RedrawFixture1Click));
    EXPECT_TRUE(MainCommands().Run(MainCommand::CompetitionStatistics1Click));
    EXPECT_TRUE(MainCommands().Run(MainCommand::ViewSponsorVoteTally1Click));
    EXPECT_TRUE(MainCommands().Run(MainCommand::CompetitionTypes1Click));
    EXPECT_TRUE(MainCommands().Run(MainCommand::EditFinalsTypes1Click));
    MainCommands().SetPickCompForm({});
    // An ASSERT, because the list is indexed up to 2 below.
    ASSERT_EQ(picked.size(), 3);
    EXPECT_EQ(picked[0].mode, 2);
    EXPECT_EQ(picked[0].tag, 2);
    EXPECT_EQ(picked[0].caption, "Draw Re-draw");
    EXPECT_EQ(picked[1].mode, 7);
    EXPECT_EQ(picked[1].tag, 10);
    EXPECT_EQ(picked[1].caption, "Player Statistics");
    EXPECT_EQ(picked[2].mode, 15);
    EXPECT_EQ(picked[2].tag, 2);
    // In the order the commands ran: -36 from CompetitionTypes1Click, then -20 from
    // EditFinalsTypes1Click.
    EXPECT_EQ(codes, QList<int>({-36, -20}));
    EXPECT_TRUE(dialogs.asked().isEmpty());
}

TEST_F(MainMenu, HandlersOfTheWindowGoWithIt)
{
    {
        auto w = makeWindow();
        // The handler is there while the window lives. After the scope closes, the same command
        // must fall back to the message below and not call into a destroyed window.
        ASSERT_TRUE(MainCommands().find(MainCommand::About1Click)->handler);
    }
    dialogs.clear();
    EXPECT_FALSE(MainCommands().Run(MainCommand::About1Click));
    EXPECT_EQ(lastText(), "The About window is not available yet.");
    // A window that fails while it opens ends in the standard error box.
    MainCommands().SetHandler(MainCommand::ChangePassword1Click, [] { throw std::runtime_error("no password window"); });
    EXPECT_FALSE(MainCommands().Run(MainCommand::ChangePassword1Click));
    // An empty handler takes the throwing one out of the shared table, so later tests get the
    // usual message for this command again.
    MainCommands().SetHandler(MainCommand::ChangePassword1Click, {});
    EXPECT_EQ(dialogs.asked().last().icon, ui::Icon::Error);
    EXPECT_EQ(lastText(), "An error has occurred in Change Password. The error message was\nno password window");
}

} // namespace

// While definition files are imported the working menus are off, but File and
// Exit stay usable; Help is never touched.
TEST_F(MainMenu, ImportingDefinitionsDisablesTheWorkingMenusOnly)
{
    auto w = makeWindow();
    const auto enabled = [&](const char *item) { return w->MenuItem(item)->isEnabled(); };
    w->EnableMainMenus(false);
    for (const char *item : {"mnuConfiguration", "mnuMembership", "mnuCompSetup", "EndofSeason1", "mnuDailyAdmin",
                             "mnuImport"})
        EXPECT_FALSE(enabled(item)) << item;
    EXPECT_TRUE(enabled("File2"));
    // Exit is checked apart from its File menu, as either could be disabled without the other.
    EXPECT_TRUE(enabled("Exit1"));
    EXPECT_TRUE(enabled("Help1"));
    w->EnableMainMenus(true);
    for (const char *item : {"mnuConfiguration", "mnuMembership", "mnuImport"})
        EXPECT_TRUE(enabled(item)) << item;
}

// The client area's background follows the version and the client; the status
// bar's two wide panels share what the three small ones leave.
TEST_F(MainMenu, BackgroundAndStatusBar)
{
    struct Case {
        bool beta;
        const char *client;
        const char *background;
    };
    // The beta version goes before the client: with client 0003 set in both of the first two rows,
    // only the switch makes the difference. The last row, with neither, gives the plain
    // background.
    const Case cases[] = {{true, "0003", "background-beta"}, {false, "0003", "gradient"}, {false, "", "background"}};
    for (const Case &c : cases) {
        Globals().CommandLine.BetaSwitch = c.beta;
        Globals().ClientID = c.client;
        auto w = makeWindow();
        w->SetBackground();
        EXPECT_EQ(w->BackgroundName(), c.background) << c.beta << c.client;
    }
    // Globals() outlives the test, so the version and the client are put back before anything else
    // reads them.
    Globals().CommandLine.BetaSwitch = false;
    Globals().ClientID.clear();

    auto w = makeWindow();
    w->resize(1000, 600);
    Globals().InterfaceLanguage = "FR";
    w->UpdateStatusBar();
    // The three small panels take 60 each, 180 together. Of a width of 1000 that leaves 820, so
    // each wide panel gets 410.
    EXPECT_EQ(w->statusPanel(0)->width(), (1000 - 180) / 2);
    EXPECT_EQ(w->statusPanel(2)->width(), 60);
    // The panel shows the language under its own name and not the code FR that is stored.
    EXPECT_EQ(w->statusPanel(3)->text(), "français");
    Globals().InterfaceLanguage = "EN";
}
