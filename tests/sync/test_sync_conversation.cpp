// Whole synchronisation runs against a Python peer standing in for the online
// service (peers/sync_peer.py), scripted per stage: a clean first run, and a
// table of the replies and answers that stop, ignore, override, download only,
// leave unacknowledged or lose the peer half way.
#include "MembershipSyncFixture.h"

#include "sync/SyncConversation.h"
#include "sync/SyncMessage.h"

#include <PythonPeer.h>

#include <QDir>
#include "BuildPaths.h"

using namespace pennant;
using namespace pennant::sync;
using pennant::testing::MembershipSyncTest;
using ui::Button;

namespace {

// A reply to the pre stage that lets the run go on with nothing to ask. Not every 1 is good news:
// Overload, Maintenance and DuplicateCount must be 0. The tests derive their variants by replacing
// one of these lines, so the spelling here has to match their search texts; a replace that finds
// nothing would leave the clean reply in place.
const char *const CleanPre = "Auth:1\r\nFirstSyncProceed:1\r\nOverload:0\r\nTimeCheck:1\r\nProceed:1\r\n"
                             "Maintenance:0\r\nSyncNumProceed:1\r\nDuplicateCount:0\r\n###END_SYNC###";
const char *const CleanAck = "Finish:1\r\n###END_SYNC###";

// Takes whole runs of RunSynchronisation through the stages pre, sync and ack against a peer
// process on this machine. The peer takes its replies from files in the scenario folder, written
// by script(), and leaves the requests there as received-<number>-<stage>.txt, which
// stagesReceived() and received() read back. The hooks stand in for the window: they count or
// collect its calls, and a test may replace them before its run. What a run leaves behind is read
// from SyncLog, IDCtrl, the uploader profile and the member tables.
class SyncRunTest : public MembershipSyncTest
{
protected:
    SyncRunTest()
    {
        exec("insert into Clubs (Club_ID, Name, OnlineID) values (601, 'Eastern', 5)");
        for (int id : {701, 702, 703})
            exec("insert into Playraw (Player_ID, Surname, First_Name) values (?, 'Changed', ?)",
                 {id, QString::number(id)});
        // This stamp is older than settings.lastSync, so the member must stay out of the upload.
        // Members 701 to 703 are inserted without a stamp of their own and are expected to go up.
        exec("insert into Playraw (Player_ID, Surname, First_Name, LastUpdated) "
             "values (704, 'Unchanged', 'Old', '2020-01-01')");
        scenario = folder.filePath("peer");
        QDir().mkpath(scenario);
        script("pre", CleanPre);
        script("sync", syncReply());
        script("ack", CleanAck);
        EXPECT_TRUE(peer.startScript(SYNC_PEERS_DIR "/sync_peer.py", {scenario}));

        settings.profileId = 2;
        // Can be asked for only after the peer has started; the table test reads it again after
        // each restart.
        settings.uploaderAddress = peer.url("sync");
        settings.userName = "eastern";
        settings.password = "s3cret!pw";
        settings.attachFileName = "memberSync.txt";
        settings.lastSync = QDateTime(QDate(2025, 6, 1), QTime(0, 0));
        settings.syncNum = 41;
        settings.exportFolder = folder.filePath("export");
        settings.importFolder = folder.filePath("import");
        settings.appVersion = "7.2";
        // Called in a first synchronisation, which is what a run is while settings.firstSyncCode
        // is empty, as it is left here. Tests that need a later run set the code.
        hooks.purgeDeletedRecords = [this] { ++purges; };
        hooks.restart = [this] { ++restarts; };
        hooks.sendProblemReport = [this](const QString &) { ++reports; };
        // Keeps the title and text as a Question, so that tests can check them without any box
        // being shown.
        hooks.failed = [this](const QString &text, const QString &title) {
            ui::Question q;
            q.title = title;
            q.text = text;
            failures << q;
        };
    }
    // Has something for each kind of result: a new number after settings.syncNum 41, a named and
    // an unnamed extra field, an online id for local member 701, two new members in club 5 and a
    // new name for that club. Tests insert further header lines by replacing the text
    // "NewSyncNum:42", so it must occur just once.
    static QByteArray syncReply()
    {
        return "Proceed:1\r\nNewSyncNum:42\r\nForceSync:1\r\nOther1: Shirt size\r\nOther2:\r\n"
               "###Changes_START###\r\nS701\t9101\tmembers\r\n###Changes_END###\r\n"
               "###Members_START###\r\n##Format:OnlineID,Surname,FirstName,Club\r\n"
               "9201\t\"New\"\t\"One\"\t5\r\n9202\t\"New\"\t\"Two\"\t5\r\n###Members_END###\r\n"
               "###Clubs_START###\r\n##Format:OnlineID,Name\r\n5\t\"Eastern United\"\r\n###Clubs_END###\r\n"
               "###END_SYNC###";
    }
    // Takes effect on a running peer: several tests overwrite a reply after the constructor has
    // started it. A number after the stage, as in "ack-1", restricts the reply to that request of
    // the stage.
    void script(const QString &name, const QByteArray &reply) { writeFile(scenario + "/" + name + ".txt", reply); }
    // The messages the peer received, in order, named by stage.
    QStringList stagesReceived()
    {
        QStringList names = QDir(scenario).entryList({"received-*"}, QDir::Files);
        // Sorted by the number in the name, because in text order received-10 would come before
        // received-2.
        std::sort(names.begin(), names.end(), [](const QString &a, const QString &b) {
            return a.section('-', 1, 1).toInt() < b.section('-', 1, 1).toInt();
        });
        // From "received-3-ack.txt", section 2 onwards is "ack.txt"; chopping four characters
        // leaves "ack".
        QStringList stages;
        for (const QString &n : names)
            stages << n.section('-', 2).chopped(4);
        return stages;
    }
    QByteArray received(const QString &stage)
    {
        // Returns the first match in name order, and empty bytes when the stage was never reached.
        // A check that something is absent therefore proves little unless the stage is known to
        // have arrived.
        for (const QString &n : QDir(scenario).entryList({"received-*-" + stage + ".txt"}, QDir::Files))
            return readFile(scenario + "/" + n);
        return {};
    }
    QString syncLogFlags(int syncId)
    {
        // Joins the flags into a text such as "TFF", where just the pre stage was finished. In SQL
        // a null in any of the three makes the whole result null, which arrives here as an empty
        // text.
        return value("select Pre || Sync || Ack from SyncLog where SyncID=?", {syncId}).toString();
    }

    pennant::testing::PythonPeer peer;
    QString scenario;
    SyncRunSettings settings;
    SyncRunHooks hooks;
    int purges = 0, restarts = 0, reports = 0;
    QList<ui::Question> failures; // handed to the window's error box
};

} // namespace

TEST_F(SyncRunTest, ACleanFirstRunUploadsDownloadsAndRecords)
{
    QStringList lines, cells;
    // These lambdas refer to local lists, which is sound because the run has ended before the test
    // returns.
    hooks.status = [&](const QString &text, bool) { lines << text; };
    hooks.progress = [&](const QString &text) { cells << text; };
    const SyncRunOutcome out = RunSynchronisation(conn(), settings, hooks);
    EXPECT_EQ(stagesReceived(), (QStringList{"pre", "sync", "ack"}));
    EXPECT_EQ(purges, 1);

    // exactly the three changed members went up
    const QString sent = QString::fromUtf8(received("sync"));
    // Cuts out the text between the two markers, so that the counts below see the member lines and
    // nothing from other sections.
    const QString members = sent.section("###Members_START###", 1).section("###Members_END###", 0, 0);
    EXPECT_EQ(members.count("\"Changed\""), 3) << members.toStdString();
    EXPECT_FALSE(members.contains("Unchanged"));
    EXPECT_TRUE(sent.contains("Password:s3cret!pw"));
    EXPECT_TRUE(sent.contains("LastSync:" + SyncStampText(settings.lastSync)));

    // the downloads: two new members, the club, the online id of a local member
    EXPECT_EQ(value("select count(*) from Playraw where OnlineID in (9201, 9202) and Club_ID=601").toInt(), 2);
    EXPECT_EQ(value("select Name from Clubs where Club_ID=601").toString(), "Eastern United");
    EXPECT_EQ(value("select OnlineID from Playraw where Player_ID=701").toLongLong(), 9101);
    EXPECT_EQ(out.changeFiles.size(), 1);
    // The comparison respects case: the file starts with a capital M although
    // settings.attachFileName has a small one.
    EXPECT_TRUE(QFileInfo(out.changeFiles.value(0)).fileName().startsWith("MemberSync "));

    // the records of the run
    EXPECT_EQ(syncLogFlags(out.syncId), "TTT");
    EXPECT_EQ(value("select SyncNum from IDCtrl").toInt(), 42);
    // Fourteen characters, the length of a stamp such as 20260101000000, which other tests store
    // as the code.
    EXPECT_EQ(value("select char_length(FirstSyncCode) from IDCtrl").toInt(), 14);
    // ForceSync:1 gives the first T. Other1 came with a name and is switched on, Other2 came empty
    // and is off.
    EXPECT_EQ(value("select ForceSync || UseOther1 || UseOther2 from IDCtrl").toString(), "TTF");
    EXPECT_EQ(value("select Other1Name from IDCtrl").toString(), "Shirt size");
    const QVariant last = value("select LastSyncTime from KbyUploaderProfiles where ProfileID=2");
    // An assertion, because two nulls would compare equal in the next line and hide that no time
    // was stored.
    ASSERT_TRUE(last.isValid());
    EXPECT_EQ(value("select SyncTime from SyncLog where SyncID=?", {out.syncId}), last);

    // the run log has the conversation without the password
    EXPECT_EQ(QFileInfo(out.logFile).fileName(), QString("synclog %1.txt").arg(out.syncId));
    const QByteArray log = readFile(out.logFile);
    EXPECT_FALSE(log.contains("s3cret!pw"));
    // The mask has eight asterisks for a password of nine characters, so it does not give away the
    // length.
    EXPECT_TRUE(log.contains("Password:********"));
    EXPECT_TRUE(log.contains("Starting Member Sync #"));
    EXPECT_EQ(dialogs.asked().last().text, "Synchronisation has successfully completed.");

    // what the status grid showed: the upload's progress against the message's size, the download
    EXPECT_TRUE(lines.contains("Data uploaded"));
    EXPECT_TRUE(lines.contains("Data Downloaded"));
    const qsizetype size = received("sync").size();
    // arg() fills both places marked %1, so the text reads the full size "of" the full size.
    EXPECT_TRUE(cells.contains(QString(" 100%  (%1 of %1 bytes)").arg(size))) << cells.join('|').toStdString();
    EXPECT_TRUE(lines.contains("Synchronisation is now complete"));
}

TEST_F(SyncRunTest, RepliesAndAnswersThatChangeTheRun)
{
    // A row describes one whole run: the three replies, the answers queued for the questions, and
    // what must be found afterwards. The fields from changesSent on have defaults and are given by
    // position, so a row that sets a late one must also list those before it, as the automatic
    // rows do.
    struct Case
    {
        const char *name;
        // Rows that stop at the pre stage still carry working replies for the later stages. A run
        // that wrongly went on would then succeed and show up in the list of stages.
        QByteArray pre, sync, ack;
        QList<std::pair<Button, QString>> answers;
        QStringList stages;
        QString flags;          // SYNCLOG Pre, Sync, Ack
        // False for a run that only downloads: its sync message has no member section, although
        // changed members exist.
        bool changesSent = true;
        bool overrideSent = false;
        // Also 42 in the Finish 0 row: the number is kept once the sync reply is applied, even if
        // the acknowledgement is turned down.
        int syncNum = 0;        // IDCTRL.SyncNum afterwards
        int restarts = 0;
        // Follows the answer to the question about emailing the log: 0 after No in the Finish 0
        // row, 1 after Yes when the peer goes away.
        int reports = 0;
        bool automatic = false; // the uploader window's automatic run: nothing is asked
    } cases[] = {
        {"Auth 0 stops", QByteArray(CleanPre).replace("Auth:1", "Auth:0"), syncReply(), CleanAck, {},
         {"pre"}, "TFF", true, false, 0},
        {"Auth 2 is passed over", QByteArray(CleanPre).replace("Auth:1", "Auth:2"), syncReply(), CleanAck, {},
         {"pre", "sync", "ack"}, "TTT", true, false, 42},
        {"Overload 1 stops", QByteArray(CleanPre).replace("Overload:0", "Overload:1"), syncReply(), CleanAck, {},
         {"pre"}, "TFF", true, false, 0},
        {"TimeCheck 0 and Yes sends the override", QByteArray(CleanPre).replace("TimeCheck:1", "TimeCheck:0"),
         syncReply(), CleanAck, {{Button::Yes, "time check"}}, {"pre", "sync", "ack"}, "TTT", true, true, 42},
        {"TimeCheck 0 and No stops", QByteArray(CleanPre).replace("TimeCheck:1", "TimeCheck:0"), syncReply(),
         CleanAck, {{Button::No, "time check"}}, {"pre"}, "TFF", true, false, 0},
        {"SyncNumProceed 0 and Yes downloads only and offers a restart",
         QByteArray(CleanPre).replace("SyncNumProceed:1", "SyncNumProceed:0"), syncReply(), CleanAck,
         {{Button::Yes, "synchronisation number"}, {Button::Yes, "further synchronisation"}},
         {"pre", "sync", "ack"}, "TTT", false, false, 42, 1},
        {"Finish 0 keeps the run unacknowledged", CleanPre, syncReply(), "Finish:0\r\n###END_SYNC###",
         {{Button::No, "email the sync log"}}, {"pre", "sync", "ack"}, "TTF", true, false, 42, 0, 0},
        {"the peer goes away during the sync stage", CleanPre, "DROP", CleanAck,
         {{Button::Yes, "email the sync log"}}, {"pre", "sync"}, "TFF", true, false, 0, 0, 1},
        {"automatic: TimeCheck 0 stops unasked", QByteArray(CleanPre).replace("TimeCheck:1", "TimeCheck:0"),
         syncReply(), CleanAck, {}, {"pre"}, "TFF", true, false, 0, 0, 0, true},
        {"automatic: SyncNumProceed 0 stops unasked", QByteArray(CleanPre).replace("SyncNumProceed:1", "SyncNumProceed:0"),
         syncReply(), CleanAck, {}, {"pre"}, "TFF", true, false, 0, 0, 0, true},
        {"automatic: a clean run shows no success message", CleanPre, syncReply(), CleanAck, {},
         {"pre", "sync", "ack"}, "TTT", true, false, 42, 0, 0, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        exec("delete from SyncLog");
        // The requests of the previous case would otherwise be listed among this one's stages.
        for (const QString &n : QDir(scenario).entryList({"received-*"}, QDir::Files))
            QFile::remove(scenario + "/" + n);
        // A new process for each case, so that nothing the last one remembers, such as its request
        // numbers, carries over. The address is read again after the start.
        peer.stop();
        ASSERT_TRUE(peer.startScript(SYNC_PEERS_DIR "/sync_peer.py", {scenario}));
        settings.uploaderAddress = peer.url("sync");
        script("pre", c.pre);
        script("sync", c.sync);
        script("ack", c.ack);
        dialogs.clear();
        // Queued in the order in which the questions come up.
        for (const auto &[button, words] : c.answers)
            dialogs.answer(button, words);
        restarts = reports = 0;
        failures.clear();
        // The rows expect 0 or 42 here. Without the reset, a case that stops early would find the
        // 42 of the case before it.
        exec("update IDCtrl set SyncNum=0, FirstSyncCode=null");
        // The check on LastSyncTime below asks whether a value exists at all, so each case has to
        // begin with null.
        exec("update KbyUploaderProfiles set LastSyncTime=null where ProfileID=2");
        exec("delete from Playraw where OnlineID in (9201, 9202)");

        settings.automatic = c.automatic;
        const SyncRunOutcome out = RunSynchronisation(conn(), settings, hooks);
        settings.automatic = false;
        if (c.automatic) {
            for (const auto &q : dialogs.asked()) {
                // In an automatic run nobody is there to answer, so notices are allowed but no
                // questions. The message of success is left out as well.
                EXPECT_EQ(q.kind, ui::Question::Kind::Message) << q.text.toStdString();
                EXPECT_NE(q.text, "Synchronisation has successfully completed.");
            }
        }
        EXPECT_EQ(stagesReceived(), c.stages);
        EXPECT_EQ(syncLogFlags(out.syncId), c.flags);
        EXPECT_EQ(value("select SyncNum from IDCtrl").toInt(), c.syncNum);
        // Shows that the expected questions were really asked; an unused answer would remain in
        // the queue.
        EXPECT_EQ(dialogs.pending(), 0);
        EXPECT_EQ(restarts, c.restarts);
        EXPECT_EQ(reports, c.reports);
        // Asked of the expected stages, because received() would give empty bytes for a run that
        // stops before.
        if (c.stages.contains("sync")) {
            const QByteArray sent = received("sync");
            EXPECT_EQ(sent.contains("###Members_START###"), c.changesSent);
            EXPECT_EQ(sent.contains("CheckDate-Override:1"), c.overrideSent);
            if (!c.changesSent) {
                // Nothing but blank lines stands between the header and the end marker, so no
                // section of any kind was sent.
                EXPECT_TRUE(sent.endsWith("Stage:sync\r\n\r\n\r\n###END_SYNC###"));
            }
        }
        // The second flag stands for an applied sync reply, which brings the two new members 9201
        // and 9202.
        const bool downloaded = c.flags.startsWith("TT");
        EXPECT_EQ(value("select count(*) from Playraw where OnlineID in (9201, 9202)").toInt(), downloaded ? 2 : 0);
        // the profile's last synchronisation only after an acknowledged normal run
        const bool normalAck = c.flags == "TTT" && c.changesSent;
        // The download-only row shows why two conditions are needed: it ends with TTT, but sent no
        // changes, so the profile's time must stay null. Setting it would make the next run pass
        // over changes that never went up.
        EXPECT_EQ(value("select LastSyncTime from KbyUploaderProfiles where ProfileID=2").isValid(), normalAck);
        // The row is recognised by the start of its name, so the two texts have to be changed
        // together.
        if (QString(c.name).startsWith("the peer goes away")) {
            // handed to the window, which shows it under the stage's title; the run shows no box itself
            ASSERT_EQ(failures.size(), 1);
            EXPECT_EQ(failures.at(0).title, "Synchronisation - sync stage");
            EXPECT_TRUE(failures.at(0).text.contains("problem connecting")) << failures.at(0).text.toStdString();
            // The error was handed to the failed hook; a box from the run itself would show it
            // twice.
            for (const auto &q : dialogs.asked())
                EXPECT_NE(q.icon, ui::Icon::Error) << q.text.toStdString();
        } else {
            EXPECT_TRUE(failures.isEmpty());
        }
    }
}

TEST_F(SyncRunTest, DuplicatesAreResolvedOnlyOnAWebPage)
{
    // The user agrees to all four, so it is the address alone that decides: http and https reach
    // openUrl, other schemes do not.
    const std::pair<const char *, bool> cases[] = {
        {"https://sync.example.org/dupes?club=5", true},
        {"http://sync.example.org/dupes", true},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
    };
    for (const auto &[url, opened] : cases) {
        SCOPED_TRACE(url);
        // The duplicate lines take the place of the new number, so this reply carries no
        // NewSyncNum. The count 2 reappears in the question that the answer below waits for.
        script("sync", syncReply().replace("NewSyncNum:42", QByteArray("DuplicateCount:2\r\nDuplicateURL:") + url));
        dialogs.clear();
        dialogs.answer(Button::Yes, "2 member duplicate(s)");
        QStringList openedUrls;
        hooks.openUrl = [&](const QString &u) { openedUrls << u; };
        // Stored in the table and in the settings alike, which makes these runs later ones and
        // keeps the purge hook quiet.
        exec("update IDCtrl set FirstSyncCode='20260101000000'");
        settings.firstSyncCode = "20260101000000";
        RunSynchronisation(conn(), settings, hooks);
        EXPECT_EQ(dialogs.pending(), 0);
        EXPECT_EQ(openedUrls, opened ? QStringList{QString::fromLatin1(url)} : QStringList{});
    }
    EXPECT_EQ(purges, 0); // not a first synchronisation
}

TEST_F(SyncRunTest, PendingChangesAndAnUnsentAcknowledgementRepeatThePreStage)
{
    // download only; the pre reply carries changes (marker in lower case); the first
    // acknowledgement of them is lost, so the pre stage runs again and asks again
    const QByteArray pending = QByteArray(CleanPre).replace("SyncNumProceed:1", "SyncNumProceed:0")
                                   .replace("###END_SYNC###", "###changes\r\n###Clubs_START###\r\n##Format:OnlineID,Name"
                                                              "\r\n5\t\"Pending Name\"\r\n###Clubs_END###\r\n"
                                                              "###END_SYNC###");
    script("pre", pending);
    // The number counts the acknowledgements and not all requests: ack-1 answers the second
    // request of the run, ack-2 the fourth and ack-3 the sixth.
    script("ack-1", "DROP");
    script("ack-2", CleanAck);
    script("ack-3", CleanAck);
    // The same question is queued twice because the repeated pre stage asks it again. The No to a
    // further synchronisation is why no restart is counted below.
    dialogs.answer(Button::Yes, "synchronisation number")
        .answer(Button::Yes, "synchronisation number")
        .answer(Button::No, "further synchronisation");
    exec("update IDCtrl set FirstSyncCode='20200101000000'");
    settings.firstSyncCode = "20200101000000";
    const SyncRunOutcome out = RunSynchronisation(conn(), settings, hooks);
    EXPECT_EQ(stagesReceived(), (QStringList{"pre", "ack", "pre", "ack", "sync", "ack"}));
    EXPECT_EQ(dialogs.pending(), 0);
    EXPECT_TRUE(out.downloadOnly);
    EXPECT_EQ(restarts, 0);
    EXPECT_EQ(out.changeFiles.size(), 3); // the pending changes twice, then the sync reply
    // The pending changes had set "Pending Name"; the sync reply is applied after them and has the
    // last word.
    EXPECT_EQ(value("select Name from Clubs where Club_ID=601").toString(), "Eastern United");
    // an existing first-sync code stays; a download-only run keeps the profile's time
    EXPECT_EQ(value("select FirstSyncCode from IDCtrl").toString(), "20200101000000");
    EXPECT_FALSE(value("select LastSyncTime from KbyUploaderProfiles where ProfileID=2").isValid());
    // The log row of a download-only run repeats the earlier time, so the point from which changes
    // are sent does not move forward.
    EXPECT_EQ(value("select SyncTime from SyncLog where SyncID=?", {out.syncId}).toDateTime(), settings.lastSync);
}

TEST_F(SyncRunTest, CancelledWhileTheDownloadIsAppliedAndSeasonsByOnlineId)
{
    exec("insert into Seasons (Season_ID, SeasonName, OnlineID) values (61, 'Winter 2026', 880)");
    // Both begin as null, so that a season left alone can be told from one that was set.
    exec("update IDCtrl set Current_Season_ID=null, New_Reg_Season_ID=null");
    // 880 belongs to local season 61, and 881 to no season in the database.
    script("sync", syncReply().replace("NewSyncNum:42", "NewSyncNum:42\r\nCurrentSeasonID:880\r\nNewRegoSeasonID:881"));
    QList<int> current, newRego;
    hooks.currentSeason = [&](int id) { current << id; };
    hooks.newRegistrationSeason = [&](int id) { newRego << id; };
    RunSynchronisation(conn(), settings, hooks);
    // a season the database knows by its online id becomes current; an unknown one changes nothing
    EXPECT_EQ(value("select Current_Season_ID from IDCtrl").toInt(), 61);
    EXPECT_FALSE(value("select New_Reg_Season_ID from IDCtrl").isValid());
    // The hook receives the local id 61, not the online id 880 that was sent.
    EXPECT_EQ(current, QList<int>{61});
    EXPECT_TRUE(newRego.isEmpty());

    // the user cancels while the sync reply is applied: no acknowledgement, no numbers stored
    exec("update IDCtrl set SyncNum=0");
    // Turns true at the status line that announces the applying and stays true through later
    // lines. The cancelled hook then reports a cancel from exactly that point. The text is
    // compared whole, so a new wording of the message has to be repeated here.
    bool applying = false;
    hooks.status = [&](const QString &text, bool) {
        applying = applying || text == "Processing the synchronisation updates.";
    };
    hooks.cancelled = [&] { return applying; };
    dialogs.clear();
    const SyncRunOutcome out = RunSynchronisation(conn(), settings, hooks);
    EXPECT_TRUE(out.cancelled);
    // The sync stage counts as finished in spite of the cancel; what is missing is the
    // acknowledgement.
    EXPECT_EQ(syncLogFlags(out.syncId), "TTF");
    // The reply did carry 42, but a cancelled run must not store it.
    EXPECT_EQ(value("select SyncNum from IDCtrl").toInt(), 0);
    // The first run left its three requests in the same folder, so this run's begin at index 3.
    EXPECT_EQ(stagesReceived().mid(3), (QStringList{"pre", "sync"}));
}

TEST_F(SyncRunTest, TheProblemReportCarriesTheZippedLogWithoutThePassword)
{
    script("ack", "Finish:0\r\n###END_SYNC###");
    QString reportedLog;
    // Replaces the counting hook of the fixture in order to catch the name of the log.
    hooks.sendProblemReport = [&](const QString &log) { reportedLog = log; };
    dialogs.answer(Button::Yes, "email the sync log");
    const SyncRunOutcome out = RunSynchronisation(conn(), settings, hooks);
    // Has to hold before going on, because the checks below read the file by this name.
    ASSERT_EQ(reportedLog, out.logFile);
    EXPECT_FALSE(readFile(reportedLog).contains("s3cret!pw"));

    const SyncProblemReport report = PrepareSyncProblemReport(reportedLog, "Northern League");
    EXPECT_EQ(report.subject, "Synchronisation Problem - Northern League");
    // replace() changes the string it is called on, so it works on a copy. The archive lies beside
    // the log under the same name.
    EXPECT_EQ(report.attachment, QString(reportedLog).replace(".txt", ".zip"));
    EXPECT_TRUE(QFileInfo(report.attachment).size() > 0);
}

TEST_F(SyncRunTest, EachStagesRequestGoesThroughTheWindowsTransferEvents)
{
    QList<SyncStage> stages;
    QList<qint64> sizes;
    qint64 sent = 0, arrived = 0;
    // Called once per stage with the size of the request, and returns the callback that then
    // receives that transfer's progress.
    hooks.transfer = [&](SyncStage stage, qint64 requestBytes) -> net::PostProgressCallback {
        stages << stage;
        sizes << requestBytes;
        return [&](const net::PostProgress &p) {
            (p.received == 0 ? sent : arrived) = p.received == 0 ? p.sent : p.received;
            // True lets the transfer continue.
            return true;
        };
    };
    QStringList lines;
    hooks.status = [&](const QString &text, bool) { lines << text; };
    RunSynchronisation(conn(), settings, hooks);
    EXPECT_EQ(stages, (QList<SyncStage>{SyncStage::Pre, SyncStage::Sync, SyncStage::Ack}));
    ASSERT_EQ(sizes.size(), 3);
    EXPECT_EQ(sizes.at(1), received("sync").size());
    // The acknowledgement is the last request, so its size is what remains in "sent".
    EXPECT_EQ(sent, received("ack").size());
    EXPECT_GT(arrived, 0);
    // The window draws the download's line itself.
    EXPECT_TRUE(lines.contains("Data uploaded"));
    // Without a transfer hook the run reports this line itself, as the clean first run shows.
    EXPECT_FALSE(lines.contains("Data Downloaded"));
}

// The service takes the changes and never answers: Close stops the request
// at once (it runs beside the window), the run ends cancelled, without an
// error box, and the log of runs shows the stage that was not finished.
TEST_F(SyncRunTest, CloseStopsARequestTheServiceNeverAnswers)
{
    script("sync", "HANG");
    // Becomes true once the peer has stored the sync request. The cancel therefore falls into the
    // wait for the reply, not before the request has gone out.
    hooks.cancelled = [this] { return !QDir(scenario).entryList({"received-*-sync.txt"}).isEmpty(); };
    QStringList lines;
    hooks.status = [&](const QString &text, bool) { lines << text; };
    const SyncRunOutcome out = RunSynchronisation(conn(), settings, hooks);
    EXPECT_TRUE(out.cancelled);
    EXPECT_EQ(stagesReceived(), (QStringList{"pre", "sync"}));
    EXPECT_TRUE(lines.contains(SyncCancelledText)) << lines.join('\n').toStdString();
    // A cancel by the user is not a failure, so neither the run nor the failed hook may report an
    // error for this stage.
    for (const ui::Question &q : dialogs.asked())
        EXPECT_NE(q.title, "Synchronisation - sync stage") << q.text.toStdString();
    EXPECT_TRUE(failures.isEmpty());
    // The pre stage was finished, while the sync stage never got its reply and the acknowledgement
    // was not sent.
    EXPECT_EQ(syncLogFlags(out.syncId), "TFF");
}
