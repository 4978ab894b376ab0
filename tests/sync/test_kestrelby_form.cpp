// The uploader window offscreen: the profile it opens with, the automatic run
// whose generation fails, the Close button's questions, the two timers, and
// what Generate checks before it writes anything.

#include "SyncFixture.h"

#include "app/MainCommands.h"
#include "app/SyncWindows.h"
#include "app/UploadImportCommands.h"

#include "core/UploaderSecrets.h"
#include "core/Rights.h"
#include "fixtures/CompetitionDialogs.h"
#include "sync/forms/KestrelbyForm.h"
#include "sync/forms/KestrelbySetupForm.h"

#include <PythonPeer.h>
#include <TableChecksums.h>

#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QPushButton>
#include <QScopeGuard>
#include <QTableWidget>
#include "BuildPaths.h"
#include "LevelLetters.h"

namespace pennant::testing {
namespace {

using namespace sync;
using ui::Button;

class KestrelbyFormTest : public SyncTest
{
public:
    KestrelbyFormTest()
    {
        Globals().ReportDir = QStringLiteral(PENNANT_BUILT_REPORTS);
        exec("update KBYUploaderProfiles set IsActive='F'");
        for (int id : {1, 2, 3})
            StoreUploaderPassword(conn().database(), id, QStringLiteral("pw"));
    }
    ~KestrelbyFormTest() override
    {
        UserRights().Clear();
    }
    // Lets events run until Done or two seconds have passed.
    static bool waitFor(const std::function<bool()> &done)
    {
        QElapsedTimer clock;
        clock.start();
        while (!done() && clock.elapsed() < 2000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        return done();
    }
    QString lastStatusLine(const TKestrelbyForm &form) const
    {
        for (int row = form.GridStatus->rowCount() - 1; row >= 0; --row)
            if (QTableWidgetItem *item = form.GridStatus->item(row, 0); item && !item->text().isEmpty())
                return item->text();
        return {};
    }
};

TEST_F(KestrelbyFormTest, TheProfileComesFromTheActiveOnes)
{
    struct Case {
        const char *name;
        QList<int> active;
        int chosen; // what the profile list answers (several active)
        QString caption;
        bool open;
    };
    const Case cases[] = {
        {"none active", {}, 0, "Kestrelby Uploader", true},
        {"one active", {2}, 0, "Member Synchronisation", true},
        {"three active, one chosen", {1, 2, 3}, 3, "Online Results Synchronisation", true},
        {"three active, the list cancelled", {1, 2, 3}, -1, "Kestrelby Uploader", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        exec("update KBYUploaderProfiles set IsActive='F'");
        for (int id : c.active)
            exec("update KBYUploaderProfiles set IsActive='T' where ProfileID=?", {id});
        int asked = 0;
        dialogs.clear();
        TKestrelbyForm form(conn());
        form.ChooseProfile = [&asked, &c] {
            ++asked;
            return c.chosen;
        };
        form.SetRunMode(false, -1, false, false);
        form.show();
        EXPECT_EQ(asked, c.active.size() > 1 ? 1 : 0);
        if (c.open) {
            QCoreApplication::processEvents();
            EXPECT_TRUE(form.isVisible());
            EXPECT_EQ(form.windowTitle(), c.caption);
        } else {
            EXPECT_TRUE(waitFor([&] { return !form.isVisible(); }));
            EXPECT_EQ(form.result(), QDialog::Rejected);
        }
        if (c.active.isEmpty()) {
            ASSERT_EQ(dialogs.asked().size(), 1);
            EXPECT_TRUE(dialogs.asked().first().text.startsWith("You have no current active profiles."));
            EXPECT_FALSE(form.GenerateUpload->isHidden());
            EXPECT_FALSE(form.btnUpload->isHidden());
            EXPECT_FALSE(form.btnUpload->isEnabled());
            EXPECT_TRUE(form.Syncbutton->isHidden());
        } else {
            EXPECT_TRUE(dialogs.asked().isEmpty());
        }
    }
}

TEST_F(KestrelbyFormTest, AFailingAutomaticGenerationClosesWithCancel)
{
    exec("update KBYUploader set SQLText='Select NoSuchColumn from Clubs' where ProfileID=1 and CodeID=2");
    TKestrelbyForm form(conn());
    form.SetRunMode(true, 1, false, true);
    EXPECT_EQ(form.exec(), QDialog::Rejected);
    ASSERT_FALSE(dialogs.asked().isEmpty());
    EXPECT_EQ(dialogs.asked().last().text, "Generation failure, upload cannot proceed");
    EXPECT_EQ(lastStatusLine(form), "Generation failure");
    EXPECT_FALSE(QFile::exists(exportFile("webdata.zip")));
    EXPECT_TRUE(value("select LastUploadDate from KBYUploaderProfiles where ProfileID=1").isNull());
}

// A generation started by hand that fails: the window shows why in its error box.
TEST_F(KestrelbyFormTest, AFailingGenerationByHandShowsWhyInTheErrorBox)
{
    exec("update KBYUploader set SQLText='Select NoSuchColumn from Clubs' where ProfileID=1 and CodeID=2");
    TKestrelbyForm form(conn());
    form.SetRunMode(false, 1, false, false);
    form.show();
    dialogs.clear();
    form.GenerateUpload->click();
    EXPECT_EQ(lastStatusLine(form), "Generation failure");
    ASSERT_FALSE(dialogs.asked().isEmpty());
    EXPECT_EQ(dialogs.asked().last().icon, ui::Icon::Error);
    EXPECT_EQ(dialogs.asked().last().text, "Generation failure There was a problem in exporting the following section "
                                           "Clubs\nPlease contact Kestrelby support for assistance");
    EXPECT_FALSE(QFile::exists(exportFile("webdata.zip")));
}

TEST_F(KestrelbyFormTest, CloseAsksToStopRunningWorkAndNoKeepsItRunning)
{
    TKestrelbyForm form(conn());
    form.SetRunMode(false, 1, false, false);
    form.show();
    // A generation: No keeps it going, Yes stops it at its next item.
    form.RunState().Generating = true;
    dialogs.answer(Button::No, "Are you sure that wish to cancel generation?");
    form.btnClose->click();
    EXPECT_TRUE(form.isVisible());
    EXPECT_TRUE(form.RunState().Generating);
    EXPECT_FALSE(form.RunState().Cancelled);
    // Help and Setup do nothing while it runs.
    form.btnSetup->click();
    form.btnHelp->click();
    EXPECT_EQ(dialogs.asked().size(), 1);
    dialogs.answer(Button::Yes);
    form.btnClose->click();
    EXPECT_FALSE(form.RunState().Generating);
    EXPECT_TRUE(form.RunState().Cancelled);
    EXPECT_TRUE(form.isVisible());
    // A synchronisation: No keeps it going, and Close stays disabled until it ends.
    form.SetSynchronising(true);
    dialogs.answer(Button::No, "Are you sure that wish to cancel synchronisation?");
    form.btnClose->click();
    EXPECT_TRUE(form.Synchronising());
    EXPECT_FALSE(form.btnClose->isEnabled());
    form.SetSynchronising(false);
    form.btnClose->setEnabled(true);
    // Nothing running: Close closes.
    form.btnClose->click();
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(dialogs.pending(), 0);
}

TEST_F(KestrelbyFormTest, TheTimersCloseTheWindowAndRestartTheSynchronisation)
{
    exec("update KBYUploaderProfiles set IsActive='T' where ProfileID=2");
    UserRights().LoadFromLevelStr(QString(50, QLatin1Char('T')));
    TKestrelbyForm form(conn());
    form.SetRunMode(false, 2, false, false);
    EXPECT_FALSE(form.TimerCloseForm.isActive());
    EXPECT_FALSE(form.TimerSyncRestart.isActive());
    EXPECT_EQ(form.TimerCloseForm.interval(), 10);
    EXPECT_EQ(form.TimerSyncRestart.interval(), 50);
    form.show();
    int runs = 0;
    form.Synchronise = [&runs, &form](int type) {
        ++runs;
        EXPECT_EQ(type, MembershipUploader);
        EXPECT_EQ(form.UploaderType(), MembershipUploader);
    };
    form.TimerSyncRestart.start();
    EXPECT_TRUE(waitFor([&] { return runs > 0; }));
    QCoreApplication::processEvents();
    EXPECT_EQ(runs, 1); // one run per start
    EXPECT_FALSE(form.TimerSyncRestart.isActive());
    // Synchronise runs the same action.
    form.Syncbutton->click();
    EXPECT_EQ(runs, 2);

    form.TimerCloseForm.start();
    EXPECT_TRUE(waitFor([&] { return !form.isVisible(); }));
    EXPECT_EQ(form.result(), QDialog::Rejected);
    EXPECT_FALSE(form.TimerCloseForm.isActive());
}

// A workstation without the profile's password says so and offers the
// set-up once (with the Config right); the profile is read again after it.
TEST_F(KestrelbyFormTest, AMissingPasswordIsSaidAndTheSetupOffered)
{
    StoreUploaderPassword(conn().database(), 1, QString());
    UserRights().LoadFromLevelStr(QString(50, QLatin1Char('T')));
    int setupFor = 0;
    dialogs.answer(Button::Yes, "The password of this profile is not stored on this workstation. Would you like to "
                                "open the uploader set-up now?");
    TKestrelbyForm form(conn());
    form.EditProfileSetup = [&](int profileId) {
        setupFor = profileId;
        StoreUploaderPassword(conn().database(), profileId, QStringLiteral("typed-in-setup"));
    };
    form.SetRunMode(false, 1, false, false);
    form.show();
    EXPECT_EQ(setupFor, 1);
    EXPECT_EQ(form.Competition().Password, "typed-in-setup");
    EXPECT_EQ(dialogs.pending(), 0);
    // Without the Config right the set-up is refused.
    UserRights().Clear();
    setupFor = 0;
    form.btnSetup->click();
    EXPECT_EQ(setupFor, 0);
    EXPECT_TRUE(dialogs.asked().last().text.startsWith("You do not have access rights to this area."));
}

// A membership synchronisation the service refuses (another database was
// synchronised before): the run ends and the window shows why in its error box.
TEST_F(KestrelbyFormTest, TheMembershipWindowShowsARefusedRunInItsErrorBox)
{
    const QString scenario = exportFile("peer");
    ASSERT_TRUE(QDir().mkpath(scenario));
    {
        QFile pre(scenario + "/pre.txt");
        ASSERT_TRUE(pre.open(QIODevice::WriteOnly));
        pre.write("Auth:1\r\nFirstSyncProceed:0\r\nOverload:0\r\nTimeCheck:1\r\nProceed:1\r\nMaintenance:0\r\n"
                  "SyncNumProceed:1\r\nDuplicateCount:0\r\n###END_SYNC###");
    }
    pennant::testing::PythonPeer peer;
    ASSERT_TRUE(peer.startScript(SYNC_PEERS_DIR "/sync_peer.py", {scenario}));
    exec("update KBYUploaderProfiles set IsActive='T' where ProfileID=2");
    exec("update KBYUploaderProfiles set UploaderAddress=?, KBYUserName='eastern', AttachFileName='memberSync.txt' "
         "where ProfileID=2",
         {peer.url("sync")});
    Globals().ImportFolder = exportFile("import/");
    UserRights().LoadFromLevelStr(QString(50, QLatin1Char('T')));

    TKestrelbyForm form(conn());
    form.SetRunMode(false, 2, false, false);
    form.show();
    dialogs.clear();
    form.Syncbutton->click();
    ASSERT_FALSE(dialogs.asked().isEmpty());
    EXPECT_EQ(dialogs.asked().last().icon, ui::Icon::Error);
    EXPECT_TRUE(dialogs.asked().last().text.startsWith("There is a possibility that the database that you are trying "
                                                       "to synchronise is not the same one that was used previously."))
        << dialogs.asked().last().text.toStdString();
    EXPECT_FALSE(form.Synchronising());
    EXPECT_TRUE(form.Syncbutton->isEnabled());
}

// A live-scoring run of a profile not yet set up is refused: the window shows
// why in its error box and gives its buttons back.
TEST_F(KestrelbyFormTest, TheLiveScoringWindowShowsAnIncompleteProfileInItsErrorBox)
{
    exec("insert into KBYUploaderProfiles (ProfileID, Description, UploaderType, IsActive) "
         "values (5, '3x3', 5, 'T')");
    UserRights().LoadFromLevelStr(QString(50, QLatin1Char('T')));
    dialogs.answer(Button::No, "The password of this profile is not stored on this workstation.");
    TKestrelbyForm form(conn());
    form.SetRunMode(false, 5, false, false);
    form.show();
    ASSERT_EQ(form.UploaderType(), Tavrix3on3Uploader);
    dialogs.clear();
    form.Syncbutton->click();
    ASSERT_EQ(dialogs.asked().size(), 1);
    EXPECT_EQ(dialogs.asked().last().icon, ui::Icon::Error);
    EXPECT_EQ(dialogs.asked().last().text, "Not all configuration values have been set. Please click Setup button to "
                                           "correct this before proceeding.");
    EXPECT_FALSE(form.Synchronising());
    EXPECT_TRUE(form.Syncbutton->isEnabled());
}

// Generate's checks before anything is written: the statistics still to be
// rebuilt (Cancel in the unbuilt list clears no mark, OK clears them) and a
// missing export folder.
TEST_F(KestrelbyFormTest, GenerateChecksTheStatisticsAndTheExportFolderFirst)
{
    exec("insert into Playraw (Player_ID, Surname, First_Name, RecStatus) values (9001, 'Lee', 'Ann', 1)");
    exec("insert into Comp (Comp_ID, Name, Sport_ID, RecStatus) values (91, 'Open', 1, 1)");
    exec("insert into Teams (Team_ID, Name, Comp_ID, RecStatus) values (9101, 'Hawks', 91, 1)");
    exec("insert into SeasonStats (PlayerID, TeamID, CompID, NeedsRebuild, GamesPlayed) values (9001, 9101, 91, 'T', 3)");
    Globals().ExportFolder = exportFile("missing/");
    for (bool ok : {false, true}) {
        SCOPED_TRACE(ok ? "OK" : "Cancel");
        TPickListRequest shown;
        dialogs.clear();
        TKestrelbyForm form(conn());
        form.PickUnbuiltStats = [&shown, ok](const TPickListRequest &request) {
            shown = request;
            TPickListResult r;
            r.Ok = ok;
            return r;
        };
        form.SetRunMode(false, 1, false, false);
        form.show();
        dialogs.answer(Button::Yes, "There are 1 players whose statistics are not up to date.");
        dialogs.answer(Button::Yes, "There are still 1 players whose statistics have not been rebuilt.");
        form.GenerateUpload->click();
        EXPECT_EQ(shown.Caption, "Unbuilt Stats records to be flagged as built");
        EXPECT_EQ(shown.ColumnCaptions.size(), 5);
        EXPECT_EQ(value("select NeedsRebuild from SeasonStats where PlayerID=9001").toString(), ok ? "F" : "T");
        ASSERT_FALSE(dialogs.asked().isEmpty());
        EXPECT_EQ(dialogs.asked().last().text, "The export path has not been configured correctly. Please configure "
                                               "this under Workstation Configuration.");
        EXPECT_TRUE(form.GenerateUpload->isEnabled()); // nothing started
        EXPECT_FALSE(QFile::exists(exportFile("missing/webdata.txt")));
        EXPECT_EQ(dialogs.pending(), 0);
    }
}

// "Upload to Web" of the competition profile while a synchronisation is due,
// as a user of the level LevelStr: the synchronisation against the peer runs
// first by itself, then the upload window opens (closed at once here); the
// profiles whose windows were shown, in order. Check looks at the database
// while the peer is still there.
void runDueSynchronisationAndUpload(KestrelbyFormTest &t, const QString &levelStr, QList<int> &profilesShown,
                                    bool &stuck, const std::function<void()> &beforeRun = {})
{
    const auto exportFile = [&t](const QString &name) { return t.exportFile(name); };
    const auto exec = [&t](const QString &sql, const QVariantList &params = {}) { t.exec(sql, params); };
    const QString scenario = exportFile("peer");
    ASSERT_TRUE(QDir().mkpath(scenario));
    const auto script = [&](const char *stage, const QByteArray &reply) {
        QFile f(scenario + "/" + stage + ".txt");
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(reply);
    };
    script("pre", "Auth:1\r\nFirstSyncProceed:1\r\nOverload:0\r\nTimeCheck:1\r\nProceed:1\r\nMaintenance:0\r\n"
                  "SyncNumProceed:1\r\nDuplicateCount:0\r\n###END_SYNC###");
    script("sync", "Proceed:1\r\nNewSyncNum:8\r\nForceSync:0\r\n###Clubs_START###\r\n##Format:OnlineID,Name\r\n"
                   "5\t\"Eastern United\"\r\n###Clubs_END###\r\n###END_SYNC###");
    script("ack", "Finish:1\r\n###END_SYNC###");
    pennant::testing::PythonPeer peer;
    ASSERT_TRUE(peer.startScript(SYNC_PEERS_DIR "/sync_peer.py", {scenario}));

    exec("insert into Clubs (Club_ID, Name, OnlineID) values (601, 'Eastern', 5)");
    exec("update KBYUploaderProfiles set IsActive='T' where ProfileID=1");
    exec("update KBYUploaderProfiles set UploaderAddress=?, KBYUserName='eastern', AttachFileName='memberSync.txt' "
         "where ProfileID=2",
         {peer.url("sync")});
    exec("update IDCtrl set ForceSync='T'");
    Globals().ImportFolder = exportFile("import/");
    UserRights().LoadFromLevelStr(levelStr);
    InstallSyncWindows();
    InstallUploadImportCommands();
    // What the composition installed goes again, for the tests that follow.
    const auto uninstall = qScopeGuard([] { MainCommands().Reset(); });

    // The competition profile's window is closed as soon as it shows; a
    // window still open after a minute is closed as stuck.
    QElapsedTimer clock;
    clock.start();
    QTimer watcher;
    watcher.setInterval(20);
    QObject::connect(&watcher, &QTimer::timeout, [&] {
        auto *form = qobject_cast<TKestrelbyForm *>(QApplication::activeModalWidget());
        if (!form)
            return;
        if (form->CurrentProfile() == 1 && !profilesShown.contains(1)) {
            profilesShown << 1;
            form->SetModalResult(QDialog::Rejected);
        } else if (clock.elapsed() > 60000) {
            stuck = true;
            form->SetModalResult(QDialog::Rejected);
        }
    });
    watcher.start();
    if (beforeRun)
        beforeRun();
    EXPECT_TRUE(MainCommands().Run(MainCommand::UploadtoKestrelby1Click));
    watcher.stop();
}

// Run mode 2: with a synchronisation due, Upload to Web first opens the
// membership profile in the automatic mode; its start-up timer runs the
// installed synchronisation against the service, which asks nothing, shows no
// success message and closes the window itself; then the competition profile
// opens as the user chose it.
TEST_F(KestrelbyFormTest, ADueSynchronisationRunsAutomaticallyBeforeTheUpload)
{
    QList<int> profilesShown;
    bool stuck = false;
    runDueSynchronisationAndUpload(*this, QString(50, QLatin1Char('T')), profilesShown, stuck);

    EXPECT_FALSE(stuck) << "the automatic window did not close itself";
    EXPECT_EQ(profilesShown, QList<int>{1});
    EXPECT_EQ(value("select Pre || Sync || Ack from SyncLog order by SyncID desc rows 1").toString(), "TTT");
    EXPECT_TRUE(value("select LastSyncTime from KBYUploaderProfiles where ProfileID=2").isValid());
    EXPECT_EQ(value("select Name from Clubs where Club_ID=601").toString(), "Eastern United");
    EXPECT_EQ(value("select ForceSync from IDCtrl").toString(), "F");
    for (const auto &asked : dialogs.asked())
        EXPECT_NE(asked.text, "Synchronisation has successfully completed.");
    EXPECT_EQ(dialogs.pending(), 0);
}


// The automatic synchronisation before an upload writes members: a level that
// holds the Upload right but not the Players area is told so, nothing is
// written, and the upload goes on.
TEST_F(KestrelbyFormTest, ADueSynchronisationNeedsTheRightsOfWhatItWrites)
{
    const QString level = test::LevelGranting({raUpload}, wkAll);
    QList<int> profilesShown;
    bool stuck = false;
    test::TableChecksums before;
    runDueSynchronisationAndUpload(*this, level, profilesShown, stuck,
                                   [&] { before = test::ReadTableChecksums(conn()); });
    EXPECT_EQ(test::ChangedTables(before, test::ReadTableChecksums(conn())), QStringList());
    EXPECT_FALSE(stuck) << "the automatic window did not close itself";
    EXPECT_EQ(profilesShown, QList<int>{1});
    bool told = false;
    for (const auto &asked : dialogs.asked())
        told = told || asked.text == AreaRefusalText();
    EXPECT_TRUE(told);
    EXPECT_EQ(value("select Name from Clubs where Club_ID=601").toString(), "Eastern");
    EXPECT_EQ(value("select ForceSync from IDCtrl").toString(), "T");
}

// Synchronise of every uploader type as levels short of one right: each is
// refused before its run starts, with the right named, and no table changes;
// with the rights the run starts.
TEST_F(KestrelbyFormTest, SynchroniseOfEveryTypeNeedsTheRightsOfWhatItWrites)
{
    exec("insert into KBYUploaderProfiles (ProfileID, Description, UploaderType, IsActive) "
         "values (14, 'Stadium', 3, 'T')");
    exec("insert into KBYUploaderProfiles (ProfileID, Description, UploaderType, IsActive) "
         "values (15, 'Playtrace', 4, 'T')");
    exec("insert into KBYUploaderProfiles (ProfileID, Description, UploaderType, IsActive) "
         "values (16, '3x3', 5, 'T')");
    exec("insert into KBYUploaderProfiles (ProfileID, Description, UploaderType, IsActive) "
         "values (17, 'Warehouse', 6, 'T')");
    for (int id : {14, 15, 16})
        StoreUploaderPassword(conn().database(), id, QStringLiteral("pw"));
    StoreUploaderApiKey(conn().database(), 17, QStringLiteral("key"));
    QList<int> ran;
    const auto noting = [&ran](TKestrelbyForm &form) -> TKestrelbyForm & {
        form.Synchronise = [&ran](int type) { ran << type; };
        return form;
    };
    using test::LevelGranting;
    const struct {
        int profile, type;
        TRightArea area; // what its download writes
        unsigned kinds;  // the kinds of write it needs
    } profiles[] = {
        {2, MembershipUploader, raPlayers, wkAll},
        {3, OnlineResultsUploader, raResults, wkAdd | wkEdit},
        {14, TallyboardUploader, raResults, wkAdd | wkEdit},
        {15, PlaytraceUploader, raResults, wkAdd | wkEdit},
        {16, Tavrix3on3Uploader, raResults, wkAdd | wkEdit},
        {17, WarehouseUploader, raPlayers, wkAll},
    };
    const test::TableChecksums before = test::ReadTableChecksums(conn());
    for (const auto &p : profiles) {
        SCOPED_TRACE(p.type);
        const QList<TRightArea> areas{raUpload, p.area};
        // Each level lacks one of the rights; the refusal names that one.
        QList<std::pair<QString, QString>> refused; // the level, its refusal
        for (TRightArea missing : areas) {
            QList<TRightArea> granted = areas;
            granted.removeAll(missing);
            refused.append({LevelGranting(granted, p.kinds), AreaRefusalText()});
        }
        for (TWriteKind missing : {wkAdd, wkEdit, wkDelete})
            if (p.kinds & missing)
                refused.append({LevelGranting(areas, p.kinds & ~missing),
                                missing == wkAdd    ? AddRefusalText()
                                : missing == wkEdit ? EditRefusalText()
                                                    : DeleteRefusalText()});
        for (const auto &[levelStr, expected] : refused) {
            SCOPED_TRACE(levelStr.toStdString());
            UserRights().LoadFromLevelStr(levelStr);
            dialogs.clear();
            TKestrelbyForm form(conn());
            form.SetRunMode(false, p.profile, false, false);
            form.show();
            ASSERT_EQ(form.UploaderType(), p.type);
            noting(form).SyncbuttonClick();
            ASSERT_FALSE(dialogs.asked().isEmpty());
            EXPECT_EQ(dialogs.asked().last().text, expected);
            EXPECT_EQ(lastStatusLine(form), expected);
            EXPECT_TRUE(ran.isEmpty());
        }
    }
    EXPECT_EQ(test::ChangedTables(before, test::ReadTableChecksums(conn())), QStringList());
    for (const auto &p : profiles) {
        UserRights().LoadFromLevelStr(LevelGranting({raUpload, p.area}, p.kinds));
        TKestrelbyForm form(conn());
        form.SetRunMode(false, p.profile, false, false);
        form.show();
        noting(form).SyncbuttonClick();
    }
    EXPECT_EQ(ran, QList<int>({1, 2, 3, 4, 5, 6}));
}

} // namespace
} // namespace pennant::testing
