// The live-scoring exchanges against a Python peer standing in for the
// services (peers/live_peer.py): what goes over the wire, what a reply or a
// transport failure leaves in the log, the status console and the import
// folder, the proxy's credentials, and whole Playtrace, Tallyboard and 3x3
// season runs.
#include "PlaytraceFixture.h"
#include "ClosedPort.h"

#include "XmlGameSamples.h"
#include "import/XmlGameImport.h"
#include "core/EPYCException.h"
#include "ladders/StatsModule.h"
#include "sync/LiveScoring.h"
#include "sync/SyncEncoders.h"
#include "sync/LadderFlags.h"
#include "sync/TallyboardRun.h"
#include "sync/Tavrix3on3Season.h"
#include "platform/sys/Desktop.h"

#include <PythonPeer.h>
#include <ScratchSettings.h>

#include "core/WorkstationSettings.h"
#include "platform/dialogs/ScriptedDialogs.h"
#include "platform/settings/SecretStore.h"
#include "platform/settings/SettingsStore.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QUrl>
#include "BuildPaths.h"

using namespace pennant;
using namespace pennant::sync;

namespace {

// A status sink that stands in for the uploader window. It keeps the texts and drops the flags,
// row numbers and second failure text, so tests can compare whole lists. The onProgress hook runs
// inside the exchange's own call, which lets a test change the run's state in the middle of it.
class RecordingStatus : public UploaderStatusSink
{
public:
    void AddStatusLine(bool, bool, const QString &text, int) override { lines << text; }
    void SetLastLineProgress(int, const QString &text) override
    {
        // The text is recorded before the hook runs, so a hook that cancels the run still leaves
        // the line that triggered it in the list.
        progress << text;
        if (onProgress)
            onProgress(text);
    }
    void ShowFailure(const QString &message, const QString &) override { failures << message; }
    QStringList lines, progress, failures; // failures: handed to the window's error box
    std::function<void(const QString &)> onProgress;
};

// Runs Run and gives the message of the refusal it raised (empty: none).
template <typename Run>
QString refusalOf(Run &&run)
{
    // Only an EPYCException counts as a refusal. Another exception type passes through and fails
    // the test, and a run that ends normally gives the same empty string as a refusal without
    // text.
    try {
        run();
    } catch (const EPYCException &e) {
        return e.message();
    }
    return {};
}

// A file that cannot be opened reads as empty, just like a file of no bytes. Where the difference
// matters, the tests check QFile::exists as well.
QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Truncate lets a test replace a reply it scripted earlier. ASSERT_TRUE leaves only this helper,
// so after a failed open the calling test is marked as failed but goes on.
void writeAll(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// The fixture of the live-scoring tests. The scenario folder is the channel to the peer in both
// directions: script() puts replies there, and the peer leaves there what it received. The context
// is wired to plain members, so a test can steer a run through them and read the outcome from
// them.
class LiveScoringTest : public pennant::testing::PlaytraceTest
{
protected:
    // useDialogs takes a reference to dialogs, so dialogs has to stay declared before it. The
    // members are also destroyed in reverse order, which ends the scope before the scripted
    // dialogs go.
    LiveScoringTest() : useDialogs(dialogs)
    {
        scenario = folder.filePath("peer");
        importFolder = folder.filePath("import");
        exportFolder2 = folder.filePath("export");
        for (const QString &d : {scenario, importFolder, exportFolder2})
            QDir().mkpath(d);
        // The folders are made first because the peer is given the scenario folder as its
        // argument. The check is an EXPECT, since googletest's ASSERT macros return from the
        // function and cannot be used in a constructor.
        EXPECT_TRUE(peer.startScript(SYNC_PEERS_DIR "/live_peer.py", {scenario}));

        // The context holds pointers to the connection and to the fixture's sink, and its lambdas
        // capture this. It must not outlive the fixture.
        ctx.connection = &conn();
        ctx.status = &status;
        ctx.profile.URL = peer.url("live");
        ctx.profile.UserName = "eastern";
        ctx.profile.Password = "s3cret!pw";
        ctx.profile.Kind = PlaytraceKind;
        ctx.profile.SettingsComplete = true;
        ctx.profile.LogFileName = folder.filePath("exchange.log");
        ctx.profileId = 4;
        ctx.importFolder = importFolder;
        ctx.exportFolder = exportFolder2;
        // The stalled case runs into this limit and ends with "Wait Timeout Expired", so a larger
        // value here makes that test slower.
        ctx.http.stalledSeconds = 1;
        // An empty proxy makes the exchanges go straight to the peer, whatever the settings say.
        // The proxy test sets this function to null to have the settings used instead.
        ctx.proxy = [] { return net::HttpProxy{}; };
        // The run asks for these states through functions and does not get a copy at the start, so
        // a flag changed by an onProgress hook is seen while the run is under way.
        ctx.synchronising = [this] { return synchronising; };
        ctx.setSynchronising = [this](bool on) { synchronising = on; };
        ctx.cancelled = [this] { return cancelled; };
        ctx.setCancelled = [this](bool on) { cancelled = on; };
        // Each call is appended, so {false, true} proves that the buttons were disabled once and
        // given back once, and an empty list proves that the run stopped before touching them.
        ctx.enableButtons = [this](bool on) { buttonsEnabled << on; };
        // The row has the same id as ctx.profileId, so a test can see in LastSyncTime whether the
        // run stamped its profile.
        exec("insert into KBYUploaderProfiles (ProfileID, Description, UploaderType, IsActive) "
             "values (4, 'Playtrace', 4, 'T')");
    }

    // The name is the action the reply answers. A number after it picks one request of that
    // action: with SET and SET-2 both scripted, the second SET gets the SET-2 reply and the others
    // get the SET reply.
    void script(const QString &name, const QByteArray &reply) { writeAll(scenario + "/" + name + ".txt", reply); }
    // The bodies the peer received, in order.
    QList<QByteArray> receivedBodies(const QString &action)
    {
        // The file names have the form received-<number>-<action>.txt, and section('-', 1, 1)
        // takes the number out. It is compared as an integer because by name received-10 would
        // come before received-2.
        QStringList names = QDir(scenario).entryList({"received-*-" + action + ".txt"}, QDir::Files);
        std::sort(names.begin(), names.end(), [](const QString &a, const QString &b) {
            return a.section('-', 1, 1).toInt() < b.section('-', 1, 1).toInt();
        });
        QList<QByteArray> bodies;
        for (const QString &n : names)
            bodies << readAll(scenario + "/" + n);
        return bodies;
    }
    // Latin-1 turns each byte into one character, so no byte sequence in the log can fail to
    // decode.
    QString log() { return QString::fromLatin1(readAll(ctx.profile.LogFileName)); }

    // A row made by hand, without reading the database. Its VenueOnlineID of 40 is the
    // "VenueID:40" that the SET test expects, whereas the rows of a whole run take the venue from
    // the Grounds table.
    LiveMatchRow row(int matchId)
    {
        LiveMatchRow m;
        m.Match_ID = matchId;
        m.Match_Date = QDate(2025, 3, 10);
        m.Match_Time = QTime(19, 30);
        m.CompOnlineID = 88;
        m.VenueOnlineID = 40;
        return m;
    }

    // Matches 1234 to 1238 flagged for Playtrace and dated today.
    void flagFiveForToday()
    {
        // BETWEEN includes both ends, so this flags five matches, the five in progress texts such
        // as "  1 of 5".
        exec("update Matches set UploadtoPTX='T', Imported2='F', Match_Date=? where Match_ID between 1234 and 1238",
             {QDate::currentDate()});
    }

    test::ScratchSettings scratch;
    ui::ScriptedDialogs dialogs;
    ui::ScopedDialogs useDialogs;
    // Declared before peer, so the peer object is destroyed before the folder it reads from and
    // writes to is removed.
    QTemporaryDir folder;
    QString scenario, importFolder, exportFolder2;
    pennant::testing::PythonPeer peer;
    RecordingStatus status;
    LiveScoringContext ctx;
    // Backing store of the context's synchronising and cancelled functions. Changing them from a
    // hook has the effect that answering Yes at the Close button has in the window.
    bool synchronising = false, cancelled = false;
    QList<bool> buttonsEnabled;
};

} // namespace

// Follows one call of each kind from the scripted reply to the bytes the peer received, then
// checks what stayed on disk: the stored game, the exchange log and the separate request log.
TEST_F(LiveScoringTest, SetGetAndConfigTravelAsFormPostsAndTheirRepliesAreStored)
{
    script("SET", "RESPONSE : VALID\r\nMATCHKEY : PTX-1234\r\n");
    script("CONFIG", "response:valid");
    script("GET", "NumberMatches: 2\r\n####Data_START####\r\n<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n"
                  "<ptxg1234 no=\"1234\">\r\n</ptxg1234>\r\n####Data_END####\r\n");
    TLiveScoring live(ctx);

    QString key;
    // The third argument is an output. For Playtrace it receives the match key, which is the text
    // after "MATCHKEY : " in the reply with the spaces around the colon left out.
    ASSERT_TRUE(live.SendLiveGame(PlaytraceKind, row(MatchID), key)) << live.LastError().toStdString();
    EXPECT_EQ(key, "PTX-1234");
    // Set after live was built, and the CONFIG body below still contains KEY-7. TLiveScoring
    // therefore reads the profile when it sends, not when it is constructed.
    ctx.profile.SetupKey = "KEY-7";
    EXPECT_TRUE(live.SendLiveSetupKey());
    // The second argument names an additional log for the request. It is checked below for the
    // password just as the main log is.
    EXPECT_TRUE(live.RequestLiveGame(row(MatchID), folder.filePath("requests.log")));

    const QList<QByteArray> sets = receivedBodies("SET");
    ASSERT_EQ(sets.size(), 1);
    // Compares the exact start of the body, so the leading blank line, the order of the fields and
    // the CRLF line ends all belong to the tested format.
    EXPECT_TRUE(sets[0].startsWith("\r\nUsername:eastern\r\nPassword:s3cret!pw\r\nAction:SET\r\nType:PTX\r\n"
                                   "MatchID:1234\r\nVenueID:40\r\n"));
    EXPECT_TRUE(sets[0].contains("\r\n####Data_START####\r\n<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<ptxg1234"));
    EXPECT_TRUE(sets[0].endsWith("\r\n####Data_END####"));
    EXPECT_EQ(receivedBodies("CONFIG").value(0), LiveConfigMessage("eastern", "s3cret!pw", "KEY-7"));
    EXPECT_EQ(receivedBodies("GET").value(0), LiveGetMessage("eastern", "s3cret!pw", row(MatchID)));
    // The peer keeps the content type of a request in a .type file in the same folder. The loop
    // covers the SET, CONFIG and GET requests together.
    for (const QString &type : QDir(scenario).entryList({"*.type"}))
        EXPECT_EQ(readAll(scenario + "/" + type), "application/x-www-form-urlencoded") << type.toStdString();

    // two lines: the declaration is dropped
    EXPECT_EQ(readAll(TLiveScoring::GameFileName(importFolder, MatchID)), "<ptxg1234 no=\"1234\">\r\n</ptxg1234>\r\n");
    // the logs keep the requests and replies, never the password
    EXPECT_TRUE(log().contains("MATCHKEY : PTX-1234"));
    EXPECT_TRUE(log().contains("Connecting to Kestrelby..."));
    // The password field stays in the log with a fixed mask. The next check looks for a part of
    // the password, so a partly masked one would fail too.
    EXPECT_TRUE(log().contains("Password:********"));
    EXPECT_FALSE(log().contains("s3cret"));
    EXPECT_FALSE(readAll(folder.filePath("requests.log")).contains("s3cret"));
}

// Each case scripts one bad or empty answer to a GET and expects the same three things: the call
// returns false, no game file appears, and exactly the listed lines reach both the status console
// and the log.
TEST_F(LiveScoringTest, RefusedRepliesAndTransportFailuresShowTheirEventAndWriteNothing)
{
    const pennant::testing::ClosedPort closed;
    const int closedPort = closed.port();
    // A reply that begins with STATUS, STALL, TRUNCATE or DROP tells the peer how to behave on the
    // connection, and other text is sent as the body. "NumberMatches:0" and an empty body expect
    // no lines at all, because a game that is not ready yet is no error.
    const struct Case {
        const char *name;
        const char *reply;       // the GET reply script
        bool unreachable;
        QStringList shown;       // the status lines expected, in order
    } cases[] = {
        {"404", "STATUS 404\n<html>Not here</html>", false, {"<html>Not here</html>", "404: Document not found"}},
        {"500", "STATUS 500\n", false, {"500: CGI script failed"}},
        {"503", "STATUS 503\nBusy", false, {"Busy", "503"}},
        {"unreachable", "", true, {"Host Unreachable"}},
        {"stalled", "STALL", false, {"Wait Timeout Expired"}},
        {"cut off", "TRUNCATE\nNumberMatches:1\r\n####Data_START####\r\n<g>", false, {"Connection with remote host lost"}},
        {"dropped", "DROP", false, {"Connection with remote host lost"}},
        {"non-XML block", "NumberMatches:1\r\n####Data_START####\r\nSorry, try later\r\n####Data_END####", false,
         {"The game data returned for match 1234 is not an XML document"}},
        {"no end marker", "NumberMatches:1\r\n####Data_START####\r\n<g/>\r\n", false,
         {"The reply for match 1234 holds no game data"}},
        {"no match", "NumberMatches:0\r\n####Data_START####\r\n<g/>\r\n####Data_END####", false, {}},
        {"empty", "", false, {}},
    };
    const QString gameFile = TLiveScoring::GameFileName(importFolder, MatchID);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Lines and log are emptied for each case. Otherwise "Connection with remote host lost"
        // from the cut off case would also satisfy the dropped case after it.
        status.lines.clear();
        QFile::remove(ctx.profile.LogFileName);
        script("GET", c.reply);
        // The reply script is written in the unreachable case as well, but nothing reads it, since
        // the address then points at the closed port.
        ctx.profile.URL = c.unreachable ? QStringLiteral("http://127.0.0.1:%1/live").arg(closedPort) : peer.url("live");
        TLiveScoring live(ctx);
        EXPECT_FALSE(live.RequestLiveGame(row(MatchID), {}));
        EXPECT_FALSE(QFile::exists(gameFile));
        // An ASSERT, because the loop below indexes status.lines by the expected count and would
        // run past the end of a shorter list.
        ASSERT_EQ(status.lines.size(), c.shown.size()) << status.lines.join(" | ").toStdString();
        for (int i = 0; i < c.shown.size(); ++i) {
            // Only the start is compared, so the line may carry further text after the expected
            // words.
            EXPECT_TRUE(status.lines[i].startsWith(c.shown[i])) << status.lines[i].toStdString();
            EXPECT_TRUE(log().contains(c.shown[i]));
        }
    }
    // an empty answer to a SET: false, and the done handling logs nothing
    script("SET", "");
    // Removing the log leaves only this SET in it. The last check can then prove that nothing was
    // written after the request's own end marker.
    QFile::remove(ctx.profile.LogFileName);
    ctx.profile.URL = peer.url("live");
    TLiveScoring live(ctx);
    QString key = "old";
    EXPECT_FALSE(live.SendLiveGame(PlaytraceKind, row(MatchID), key));
    // The old key is cleared even though the call fails, so a caller cannot store a stale key by
    // mistake.
    EXPECT_EQ(key, "");
    EXPECT_TRUE(log().endsWith("####Data_END####\n") || log().endsWith("####Data_END####\r\n")) << log().right(80).toStdString();
}

// The peer plays the proxy here. The first half sends the right credentials, the second half a
// wrong password against the same peer.
TEST_F(LiveScoringTest, AProxyAskingForCredentialsGetsTheWorkstationsOnce)
{
    WriteSetting("Use HTTP Proxy", true, "B", true, LauncherKey);
    WriteSetting("Proxy Server", "127.0.0.1", "S", true, LauncherKey);
    // The proxy port is the peer's own port, so a request sent through the proxy arrives at the
    // peer.
    WriteSetting("Proxy Port", QString::number(peer.port()), "S", true, LauncherKey);
    WriteSetting("Proxy UserName", "office", "S", true, LauncherKey);
    settings::SecretStore::write(ProxyPasswordName, "pa55");
    // Tells the peer which user and password to accept. It stays the same in the second half,
    // where only the stored password changes.
    writeAll(scenario + "/proxy-credentials.txt", "office:pa55");
    script("SET", "RESPONSE:VALID\r\nMATCHKEY:K1");
    ctx.proxy = nullptr; // the workstation's settings
    // Names under .invalid are reserved and do not resolve, so a successful answer proves that the
    // request went through the proxy and not directly to the host.
    ctx.profile.URL = "http://live.scoring.invalid/exchange";

    TLiveScoring live(ctx);
    QString key;
    EXPECT_TRUE(live.SendLiveGame(PlaytraceKind, row(MatchID), key)) << live.LastError().toStdString();
    EXPECT_EQ(key, "K1");
    // The peer writes one line for each attempt. Empty parts are skipped so that the final line
    // break does not count as another attempt.
    const QStringList attempts = QString::fromLatin1(readAll(scenario + "/proxy-attempts.txt")).split('\n', Qt::SkipEmptyParts);
    // basic credentials go with the request itself
    ASSERT_EQ(attempts.size(), 1);
    EXPECT_EQ(attempts[0], "Basic " + QByteArray("office:pa55").toBase64());

    // a refused password is tried once more, then the proxy's refusal is the event
    settings::SecretStore::write(ProxyPasswordName, "wrong");
    // The attempts are counted from zero again. Without the removal the successful attempt above
    // would make the count 3 instead of 2.
    QFile::remove(scenario + "/proxy-attempts.txt");
    EXPECT_FALSE(live.SendLiveGame(PlaytraceKind, row(MatchID), key));
    EXPECT_EQ(QString::fromLatin1(readAll(scenario + "/proxy-attempts.txt")).count('\n'), 2);
    // value() gives an empty string when the list is empty, so a missing status line shows up as a
    // failed comparison and not as an access outside the list.
    EXPECT_EQ(status.lines.value(status.lines.size() - 1), "407");
}

// A whole Playtrace run over seven flagged matches, of which five may be sent: 1239 is deleted and
// 1240 lies one day beyond the period. The download then asks for the same five.
TEST_F(LiveScoringTest, RunUploadsTodaysFlaggedMatchesAndRequestsTheirGames)
{
    flagFiveForToday();
    // Ground 71 gets the online id that must come back as "VenueID:5" in each SET body.
    exec("update Grounds set ExternalOnlineID=5 where Ground_ID=71");
    exec("update Matches set UploadtoPTX='T', Match_Date=? where Match_ID=1239", {QDate::currentDate()}); // deleted
    // tomorrow's match waits for a later run when DaysToUpload is 0
    exec("insert into Matches (Match_ID, Comp_ID, GroupNo, RoundNo, Team_1, Team_2, Match_Date, Match_Time, Ground_ID, "
         "UploadtoPTX, Recstatus) values (1240, 500, 1, 4, 11, 13, ?, '18:00', 71, 'T', 1)",
         {QDate::currentDate().addDays(1)});
    script("SET", "RESPONSE:VALID\r\nMATCHKEY:PK");
    // VALIDATED begins with VALID but is not the same word, so it must count as a refusal. Of the
    // five matches sent, four are stamped with the key PK, and the upload line says 4.
    script("SET-2", "RESPONSE:VALIDATED\r\nMATCHKEY:NO");
    script("GET", "NumberMatches:0");
    // With 0 days the period is today alone.
    ctx.profile.DaysToUpload = 0;

    RunPlaytraceExchange(ctx);

    const QList<QByteArray> sets = receivedBodies("SET");
    ASSERT_EQ(sets.size(), 5) << "the five current matches; not the deleted one";
    for (const QByteArray &body : sets)
        EXPECT_TRUE(body.contains("\r\nVenueID:5\r\n"));
    EXPECT_EQ(scalar("select count(*) from Matches where PTXMatchKey='PK' and UploadedtoPTX is not null").toInt(), 4);
    EXPECT_EQ(scalar("select count(*) from Matches where Match_ID=1239 and UploadedtoPTX is null").toInt(), 1);
    EXPECT_EQ(scalar("select count(*) from Matches where Match_ID=1240 and UploadedtoPTX is null").toInt(), 1);
    EXPECT_TRUE(status.lines.contains("4 games have been successfully uploaded to Playtrace")) << "one VALIDATED";
    EXPECT_EQ(status.progress.value(0), "  1 of 5");
    // All five are requested, including the one whose upload was refused, so the download does not
    // depend on the upload's result.
    EXPECT_EQ(receivedBodies("GET").size(), 5);
    EXPECT_TRUE(status.lines.contains("0 games have been imported from Playtrace"));
    EXPECT_EQ(scalar("select count(*) from KBYUploaderProfiles where ProfileID=4 and LastSyncTime is not null").toInt(), 1);
    EXPECT_TRUE(dialogs.asked().isEmpty());
    // Disabled once at the start and enabled once at the end, with nothing in between.
    EXPECT_EQ(buttonsEnabled, (QList<bool>{false, true}));
    EXPECT_FALSE(synchronising);
    // The run's own subfolder is there although no game was imported.
    EXPECT_TRUE(QFile::exists(importFolder + "/Playtrace"));
}

// With nothing to send or fetch the run writes one line for each direction and leaves LastSyncTime
// empty. The Tallyboard run differs here: it stamps its profile even after an empty run.
TEST_F(LiveScoringTest, RunWithNothingFlaggedSaysSoAndKeepsTheSyncTime)
{
    RunPlaytraceExchange(ctx);
    EXPECT_EQ(status.lines, (QStringList{"There are no current flagged games to be uploaded to Playtrace",
                                         "There are no current flagged games to be download from Playtrace"}));
    EXPECT_TRUE(receivedBodies("SET").isEmpty());
    EXPECT_EQ(scalar("select count(*) from KBYUploaderProfiles where LastSyncTime is not null").toInt(), 0);
}

TEST_F(LiveScoringTest, CancellingDuringTheUploadSkipsTheDownload)
{
    flagFiveForToday();
    script("SET", "RESPONSE:VALID\r\nMATCHKEY:PK");
    // The hook compares the whole progress text, including its two leading spaces, so a change to
    // that format would mean the cancel never happens.
    status.onProgress = [this](const QString &text) {
        if (text == "  2 of 5") {
            synchronising = false; // the Close button answered Yes
            cancelled = true;
        }
    };
    RunPlaytraceExchange(ctx);
    EXPECT_EQ(receivedBodies("SET").size(), 2) << "the match being sent is finished first";
    EXPECT_TRUE(receivedBodies("GET").isEmpty());
    // A cancelled run must not look like a completed one, so its profile gets no time stamp.
    EXPECT_EQ(scalar("select count(*) from KBYUploaderProfiles where LastSyncTime is not null").toInt(), 0);
}

// Only the download matters here. The import itself is replaced by ctx.importGame, so the test
// sees which files are handed over, in which order, and with which play-by-play flag.
TEST_F(LiveScoringTest, DownloadImportsFetchedGamesAndRefreshesMissingPlayByPlay)
{
    // A date in the past: the game is still fetched, so the download is not limited to today's
    // matches.
    exec("update Matches set UploadtoPTX='T', Imported2='F', Match_Date=? where Match_ID=1235", {QDate(2025, 3, 7)});
    // Already imported but without play-by-play, so it is fetched again and handed over with
    // playByPlayOnly set.
    exec("update Matches set UploadtoPTX='T', Imported2='T' where Match_ID=1237");   // no play-by-play yet
    exec("update Matches set UploadtoPTX='T', Imported2='F', Locked='T' where Match_ID=1238"); // locked
    // One script answers both requests. The two games differ only in the file name the run gives
    // them.
    script("GET", "NumberMatches:1\r\n####Data_START####\r\n<ptxg no=\"1\"/>\r\n####Data_END####");
    QList<std::pair<QString, bool>> imports;
    ctx.importGame = [&](const QString &file, const QString &, const QString &added, bool playByPlayOnly) {
        imports << std::pair{QFileInfo(file).fileName(), playByPlayOnly};
        EXPECT_TRUE(readAll(added).startsWith("New Players added during Playtrace import on "));
        // Only game 1235 reports success. Two files are handed over, but the status line says "1
        // game", so the count follows this return value and not the number of files.
        return file.endsWith("Game_1235.xml");
    };
    // One answer for each of the two questions that the run asks at its end. The size check below
    // fails if a question is added or dropped.
    dialogs.answer(ui::Button::No);
    dialogs.answer(ui::Button::No);

    RunPlaytraceExchange(ctx);

    EXPECT_EQ(imports, (QList<std::pair<QString, bool>>{{"Game_1235.xml", false}, {"Game_1237.xml", true}}));
    EXPECT_TRUE(status.lines.contains("1 game has been imported from Playtrace"));
    EXPECT_EQ(dialogs.asked().size(), 2);
    EXPECT_EQ(QDir(importFolder + "/Playtrace").entryList({"PTXImportLog *.txt", "PTXNewRegLog *.txt"}).size(), 1)
        << "the import log is written by the import; the added-members log by the run";
}

// Matches are flagged so that there is work to do. The refusal leaves the run as an exception,
// with no dialog, no request and no call to enableButtons.
TEST_F(LiveScoringTest, AnIncompleteProfileStopsBeforeAnything)
{
    ctx.profile.SettingsComplete = false;
    flagFiveForToday();
    // refused for the window to show
    EXPECT_TRUE(refusalOf([&] { RunPlaytraceExchange(ctx); }).startsWith("Not all configuration values have been set."));
    EXPECT_TRUE(dialogs.asked().isEmpty());
    EXPECT_TRUE(receivedBodies("SET").isEmpty());
    EXPECT_TRUE(buttonsEnabled.isEmpty());
}

// The 3x3 upload sends one document for a whole season and stores the reply as a file. Each case
// checks where its message goes: failures to the window's error box through the sink, the cancel
// message to a dialog, a refused login to neither.
TEST_F(LiveScoringTest, Tavrix3on3SetKeepsACopyAndSavesAnAcceptedReply)
{
    // The digest expected in the request body at the end of the test is the one of this password.
    SyncProfile().UserName = "eastern";
    SyncProfile().Password = "s3cret!pw";
    const struct Case {
        const char *name;
        const char *reply;
        bool cancel;           // the user cancels while the peer says nothing
        bool accepted;
        const char *message;   // the message shown, if any
        // Defaults to false, so only the server error row has to state it.
        bool failure = false;  // handed to the window's error box
    } cases[] = {
        {"accepted", "<ImportData><AthleteList/></ImportData>", false, true, nullptr},
        {"refused", "<Error>Invalid login</Error>", false, false, nullptr},
        {"server error", "STATUS 500\n", false, false,
         "The Tavrix 3x3 Fieldhouse sync has failed to complete due to an unknown error. Please try again later.",
         true},
        {"cancelled", "STALL", true, false, "The Tavrix 3x3 Fieldhouse sync was cancelled at the user's request"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        dialogs.clear();
        status.failures.clear();
        script("3x3", c.reply);
        // The peer stays silent in the cancelled case, so the cancel can only come from a progress
        // call made while waiting. The hook is set anew for each case because it refers to that
        // loop's c.
        status.onProgress = [&](const QString &) {
            if (c.cancel) {
                synchronising = false;
                cancelled = true;
            }
        };
        // Removes what an earlier case saved. Otherwise the file of the accepted case would break
        // the isEmpty check of the refused one.
        for (const QString &f : QDir(importFolder).entryList({"Tavrix3x3Sync *"}))
            QFile::remove(importFolder + "/" + f);
        TLiveScoring live(ctx);
        QString replyFile;
        // The row is empty, as no single match is sent. For this kind the output argument receives
        // the path of the saved reply, where Playtrace puts the match key.
        EXPECT_EQ(live.SendLiveGame(Tavrix3on3Kind, {}, replyFile), c.accepted);
        EXPECT_FALSE(synchronising);
        const QStringList saved = QDir(importFolder).entryList({"Tavrix3x3Sync *.xml"});
        if (c.accepted) {
            ASSERT_EQ(saved.size(), 1);
            EXPECT_EQ(replyFile, importFolder + "/" + saved[0]);
            // The peer's reply has no XML declaration; the saved file has one put in front of it.
            EXPECT_EQ(readAll(replyFile), "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<ImportData><AthleteList/></ImportData>");
        } else {
            EXPECT_TRUE(saved.isEmpty());
            EXPECT_TRUE(replyFile.isEmpty());
        }
        // The three branches exclude one another, so a message that appears in both the error box
        // and a dialog fails the test.
        if (c.failure) {
            EXPECT_EQ(status.failures, QStringList{c.message});
            EXPECT_TRUE(dialogs.asked().isEmpty());
        } else if (c.message) {
            ASSERT_FALSE(dialogs.asked().isEmpty());
            EXPECT_EQ(dialogs.asked().last().text, c.message);
            EXPECT_TRUE(status.failures.isEmpty());
        } else {
            EXPECT_TRUE(dialogs.asked().isEmpty());
            EXPECT_TRUE(status.failures.isEmpty());
        }
        // the body is the one encoded field; the kept copy and the log show no digest
        const QByteArray copy = readAll(live.UploadFileName());
        // This runs for each case, so the copy of the sent document is kept after a refusal, an
        // error and a cancel as well. In the copy the digest is replaced by the mask, while the
        // body on the wire has to carry it.
        EXPECT_TRUE(copy.startsWith("<?xml"));
        EXPECT_TRUE(copy.contains("Password=\"********\""));
        EXPECT_FALSE(log().contains(MD5Text("s3cret!pw").toLower()));
    }
    const QList<QByteArray> bodies = receivedBodies("3x3");
    ASSERT_FALSE(bodies.isEmpty());
    // Spaces and equal signs are percent-encoded, while quotes and angle brackets stay as they
    // are. The comparison fixes exactly this form of encoding.
    EXPECT_TRUE(bodies[0].startsWith("data=<?xml%20version%3D\"1.0\"%20encoding%3D\"UTF-8\"?>"));
    EXPECT_TRUE(bodies[0].contains("Password%3D\"" + MD5Text("s3cret!pw").toLower().toLatin1() + "\""));
}

// ------------------------------------------------------------------ the Tallyboard run

namespace {

// Repoints the parent's context at a Tallyboard profile with its own row 13, and scripts the
// normal answers, so a test only needs to write the replies that differ.
class TallyboardRunTest : public LiveScoringTest
{
protected:
    TallyboardRunTest()
    {
        ctx.profile.Kind = TallyboardKind;
        ctx.profile.SetupKey = "KEY-7";
        ctx.profileId = 13;
        exec("insert into KBYUploaderProfiles (ProfileID, Description, UploaderType, IsActive) "
             "values (13, 'Stadium', 3, 'T')");
        // the fixture's registrations carry their own keys
        scalar("select gen_id(GEN_REGPLAY_ID, 1000) from rdb$database");
        // As with the registrations, moving the generator on by 1000 keeps new rows clear of key
        // values the fixture set itself.
        scalar("select gen_id(GEN_CAREERSTATS_ID, 1000) from rdb$database");
        script("CONFIG", "RESPONSE:VALID");
        script("SET", "RESPONSE:VALID\r\nMATCHKEY:TK");
        script("GET", "NumberMatches:0");
    }

    // The text in more is pasted into the SET list, so it has to start with a comma, as in ",
    // Team_2=0". The date and the match id are bound as parameters.
    void flagForTallyboard(int matchId, const QDate &date, const QString &more = {})
    {
        exec("update Matches set UploadtoTYX='T', Imported2='F', Match_Date=?" + more + " where Match_ID=?",
             {date, matchId});
    }

    QStringList sentMatchIds()
    {
        QStringList ids;
        for (const QByteArray &body : receivedBodies("SET")) {
            EXPECT_TRUE(body.contains("\r\nType:TYX\r\n"));
            // The marker is 10 characters long with its CRLF. If it is found at 100, the id starts
            // at 110; the search for the next CRLF starts at 102 to pass the marker's own. For
            // "1234" that CRLF is at 114, which gives a length of 114 - 100 - 10 = 4.
            const int at = body.indexOf("\r\nMatchID:");
            ids << QString::fromLatin1(body.mid(at + 10, body.indexOf("\r\n", at + 2) - at - 10));
        }
        return ids;
    }

    bool stamped()
    {
        return scalar("select count(*) from KBYUploaderProfiles where ProfileID=13 and LastSyncTime is not null").toInt() == 1;
    }

    // Match 1234's game as the stadium scoring sends it back.
    QByteArray gameReply()
    {
        import::test::LiveSample s;
        // Match number, competition, date and team ids have to agree with the rows of the fixture,
        // since the real import reads this game and stores it as match 1234.
        s.app = "TYX";
        s.matchNo = MatchID;
        s.compId = 880500;
        s.date = "10/03/2025";
        s.teams[0] = {11, 7011, "Northside Hawks", import::test::SamplePlayers(6, "Hawk"), false, false};
        s.teams[1] = {12, 7012, "Dynamo", import::test::SamplePlayers(6, "Dyn"), false, false};
        // Wraps the game in the same envelope as a GET reply. The rollback test cuts the XML out
        // of it again.
        return "NumberMatches:1\r\n####Data_START####\r\n" + import::test::LiveSampleXml(s) + "\r\n####Data_END####";
    }

    TStatsModule statsModule{conn()};
};

} // namespace

// Four games are flagged and three of them lack an online id, which is the 3 in the question. The
// buttons are already disabled when it is asked, so the No path has to enable them again.
TEST_F(TallyboardRunTest, GamesWithoutOnlineIdsAskFirstAndNoLeavesEverything)
{
    // team 13 has no online id: three games of the period lack one
    for (int id : {1235, 1236, 1238})
        flagForTallyboard(id, QDate::currentDate());
    flagForTallyboard(MatchID, QDate::currentDate());
    dialogs.answer(ui::Button::No);

    RunTallyboardSync(ctx);

    ASSERT_EQ(dialogs.asked().size(), 1);
    EXPECT_TRUE(dialogs.asked()[0].text.startsWith("A membership synchronisation must be done before uploading. "
                                                   "There are 3 selected games which do not contain"));
    // The pattern covers every action, so it also proves that the set-up key was not sent before
    // the question.
    EXPECT_TRUE(QDir(scenario).entryList({"received-*"}).isEmpty()) << "nothing sent, nothing fetched";
    EXPECT_TRUE(status.lines.isEmpty());
    EXPECT_FALSE(stamped());
    EXPECT_EQ(buttonsEnabled, (QList<bool>{false, true}));
    EXPECT_FALSE(synchronising);
}

// The selection rules in one run: sent before, on the last day of the period, deleted, beyond the
// period, and already imported. Only the first three are sent.
TEST_F(TallyboardRunTest, SendsTheGamesOfThePeriodAndTheDeletedOnesWithoutIds)
{
    const QDate today = QDate::currentDate();
    // The period includes its last day: 1237, two days ahead, is sent, and 1240, three days ahead,
    // is not.
    ctx.profile.DaysToUpload = 2;
    flagForTallyboard(MatchID, today, ", UploadedtoTYX='2025-01-01 10:00'"); // sent before: sent again
    flagForTallyboard(1237, today.addDays(2));
    // A deleted match does not raise the question about missing online ids, although it has no
    // known second team.
    flagForTallyboard(1239, today.addDays(1), ", Team_2=0");                   // deleted, no known team
    exec("insert into Matches (Match_ID, Comp_ID, GroupNo, RoundNo, Team_1, Team_2, Match_Date, Match_Time, "
         "Ground_ID, UploadtoTYX, Imported2, Recstatus) values (1240, 500, 1, 4, 11, 12, ?, '18:00', 71, 'T', 'F', 1)",
         {today.addDays(3)}); // beyond the period
    exec("update Matches set UploadtoTYX='T', Imported2='T', Match_Date=? where Match_ID=1238", {today}); // imported
    // The second SET is 1239, because the games go out by date: 1234 today, 1239 tomorrow, 1237
    // the day after.
    script("SET-2", "RESPONSE:INVALID");                                         // refused: not stamped

    RunTallyboardSync(ctx);

    EXPECT_TRUE(dialogs.asked().isEmpty());
    // Fewer than ten requests are made here, so sorting by name gives the same order as sorting by
    // number.
    const QStringList order = QDir(scenario).entryList({"received-*.txt"}, QDir::Files, QDir::Name);
    ASSERT_FALSE(order.isEmpty());
    EXPECT_TRUE(order[0].startsWith("received-1-CONFIG")) << "the set-up key goes first";
    EXPECT_TRUE(receivedBodies("CONFIG").value(0).contains("\r\nSetupKey:KEY-7\r\n"));
    // The order of the dates, not of the ids, and SET-2 depends on it.
    EXPECT_EQ(sentMatchIds(), (QStringList{"1234", "1239", "1237"}));
    EXPECT_TRUE(status.lines.contains("2 games have been successfully uploaded for Tallyboard"));
    // The old stamp was 2025-01-01, so a later value proves that this run wrote a new one.
    EXPECT_EQ(scalar("select count(*) from Matches where Match_ID=1234 and UploadedtoTYX > '2025-01-02'").toInt(), 1)
        << "stamped again";
    EXPECT_EQ(scalar("select count(*) from Matches where UploadedtoTYX is not null").toInt(), 2)
        << "1239 was refused";
    // Counts the games selected for sending, the refused one included.
    EXPECT_EQ(status.progress.value(0), "  1 of 3");
    // today's game is fetched as well; the service has not scored it
    EXPECT_EQ(receivedBodies("GET").size(), 1);
    // Only today's game is requested. The other two sent games lie in the future and cannot have a
    // result yet.
    EXPECT_TRUE(receivedBodies("GET").value(0).contains("\r\nMatchID:1234\r\n"));
    EXPECT_TRUE(status.lines.contains("0 games have been imported from Tallyboard"));
    EXPECT_EQ(status.lines.last(), "Tallyboard synchronisation is now complete...");
    EXPECT_TRUE(stamped());
}

// Fetches two games with the real import: the first reply is unusable, the second is complete. The
// bad one must not stop the good one, and the good one has to bring its ladder flag, the round's
// bye and the rebuild with it.
TEST_F(TallyboardRunTest, AFetchedGameIsImportedWithItsLadderFlagAndByesAndTheLaddersRebuilt)
{
    // Three days before 1234, so it is fetched first. That is why GET-1 is the reply for 1235 and
    // GET-2 the one for 1234.
    flagForTallyboard(1235, QDate(2025, 3, 7));          // its reply holds no XML game
    flagForTallyboard(MatchID, QDate(2025, 3, 10));
    exec("update Matches set UploadtoTYX='T', Locked='T' where Match_ID=1237"); // locked: never fetched
    // Team_2 of -1 marks the bye. It has the same competition, group and round as match 1234, so
    // importing that game must set it to played.
    exec("insert into Matches (Match_ID, Comp_ID, GroupNo, RoundNo, Team_1, Team_2, Match_Date, Ground_ID, Played, "
         "Recstatus) values (1241, 500, 1, 3, 13, -1, '2025-03-10', 71, 'F', 1)"); // the round's bye
    script("GET-1", "NumberMatches:1\r\n####Data_START####\r\nnot a game <\r\n####Data_END####");
    script("GET-2", gameReply());
    dialogs.answer(ui::Button::No);                       // the import log

    RunTallyboardSync(ctx);

    const QList<QByteArray> gets = receivedBodies("GET");
    ASSERT_EQ(gets.size(), 2);
    EXPECT_TRUE(gets[0].contains("\r\nMatchID:1235\r\n"));
    EXPECT_FALSE(status.lines.filter("The game data returned for match 1235 is not an XML document").isEmpty());
    EXPECT_TRUE(log().contains("The game data returned for match 1235 is not an XML document"));
    EXPECT_FALSE(QFile::exists(importFolder + "/Game_1235.xml"));
    // Joining the two flags checks both in one query: "TT" means played and imported.
    EXPECT_EQ(scalar("select Played || Imported2 from Matches where Match_ID=1234").toString(), "TT");
    EXPECT_EQ(scalar("select Imported2 from Matches where Match_ID=1235").toString(), "F") << "selected next time";
    EXPECT_EQ(scalar("select Played from Matches where Match_ID=1241").toString(), "T") << "the bye is processed";
    EXPECT_EQ(scalar("select Rebuilt from LadderStatus where Log_ID=-1 and Comp_ID=500 and RoundNo=3 and GroupNo=1")
                  .toString(),
              "T")
        << "flagged by the import, rebuilt by the run";
    EXPECT_TRUE(status.lines.contains("1 game has been imported from Tallyboard"));
    ASSERT_EQ(dialogs.asked().size(), 1);
    EXPECT_TRUE(dialogs.asked()[0].text.startsWith("Tallyboard processing is now complete."));
    EXPECT_EQ(QDir(importFolder + "/Tallyboard").entryList({"TYXImportLog *.txt"}).size(), 1);
    EXPECT_TRUE(stamped());
}

// Calls the import directly with a follow-up that fails. The follow-up gets the import's own
// transaction, so its exception has to undo the game, the player rows and the ladder flag
// together.
TEST_F(TallyboardRunTest, AFollowUpThatFailsUndoesTheWholeImport)
{
    const QString file = folder.filePath("Game_1234.xml");
    const QByteArray reply = gameReply();
    // Takes the XML from the first "<" up to the CRLF before the last "####", which opens the end
    // marker. Searching from the back matters, since the start marker also begins with CRLF and
    // "####".
    writeAll(file, reply.mid(reply.indexOf("<"), reply.lastIndexOf("\r\n####") - reply.indexOf("<")));
    const bool ok = import::ImportBasketballXmlGame(conn(), StatsModule(), file, folder.filePath("import.log"), {},
                                                    false, [this](db::Transaction &tr, int matchId) {
                                                        // The flag is written before the exception is
                                                        // thrown, so the empty LadderStatus below shows that
                                                        // a write already made was rolled back. The
                                                        // arguments are the log id, competition, round and
                                                        // group.
                                                        FlagLadderForRebuild(tr, -1, CompID, 3, 1);
                                                        EXPECT_EQ(matchId, MatchID);
                                                        throw std::runtime_error("the flag could not be kept");
                                                    });
    EXPECT_FALSE(ok);
    EXPECT_EQ(scalar("select Played || Imported2 from Matches where Match_ID=1234").toString(), "FF");
    EXPECT_EQ(scalar("select count(*) from GamePlayers where MatchID=1234").toInt(), 0);
    EXPECT_EQ(scalar("select count(*) from LadderStatus").toInt(), 0);
    // The text of the exception reaches the import log, so the user can see why the game was not
    // stored.
    EXPECT_TRUE(readAll(folder.filePath("import.log")).contains("the flag could not be kept"));
}

// Two runs on one profile. The first finds no games, sends nothing at all, not even the set-up
// key, and still stamps the profile. The second is refused and must leave no trace.
TEST_F(TallyboardRunTest, AnEmptyRunStillStampsAndAnIncompleteProfileOnlySaysSo)
{
    RunTallyboardSync(ctx);
    EXPECT_EQ(status.lines, (QStringList{"There are no current flagged games to be uploaded to Tallyboard",
                                         "There are no current flagged games to be download from Tallyboard",
                                         "Tallyboard synchronisation is now complete..."}));
    EXPECT_TRUE(QDir(scenario).entryList({"received-*"}).isEmpty());
    EXPECT_TRUE(dialogs.asked().isEmpty());
    EXPECT_TRUE(stamped());

    // Clears the stamp of the first run. Otherwise the last check could not tell whether the
    // refused run had written one.
    exec("update KBYUploaderProfiles set LastSyncTime=null");
    status.lines.clear();
    ctx.profile.SettingsComplete = false; // an empty set-up key
    flagForTallyboard(MatchID, QDate::currentDate());
    EXPECT_TRUE(refusalOf([&] { RunTallyboardSync(ctx); }).startsWith("Not all configuration values have been set."));
    EXPECT_TRUE(dialogs.asked().isEmpty());
    EXPECT_TRUE(status.lines.isEmpty());
    EXPECT_FALSE(stamped());
}

// ------------------------------------------------------------------ the 3x3 season run

namespace {

// The season upload works on whole competitions. The fixture flags 500 and leaves 501 unflagged,
// each with a round 7 that has no description, so a test can see that only the flagged one gets a
// description added.
class Tavrix3on3SeasonTest : public LiveScoringTest
{
protected:
    Tavrix3on3SeasonTest()
    {
        ctx.profile.Kind = Tavrix3on3Kind;
        ctx.profileId = 5;
        SyncProfile().UserName = "eastern";
        SyncProfile().Password = "s3cret!pw";
        exec("insert into KBYUploaderProfiles (ProfileID, Description, UploaderType, IsActive) "
             "values (5, '3x3', 5, 'T')");
        exec("update Comp set Uploadto3x3='T' where Comp_ID=500");
        // a finals round 7 without a description in the flagged competition and in another one
        exec("insert into Matches (Match_ID, Comp_ID, GroupNo, RoundNo, Team_1, Team_2, Match_Date, Ground_ID, "
             "Recstatus) values (1250, 500, 1001, 7, 11, 12, '2025-04-20', 71, 1)");
        insert("COMP", {{"COMP_ID", 501}, {"NAME", "Women's Division 1"}, {"LEAGUE_ID", 3}, {"RECSTATUS", 1}});
        exec("insert into Matches (Match_ID, Comp_ID, GroupNo, RoundNo, Team_1, Team_2, Match_Date, Ground_ID, "
             "Recstatus) values (1251, 501, 1, 7, 11, 12, '2025-04-20', 71, 1)");
        // The URL opener is replaced for the whole process, so no log file opens on the desktop
        // during a test. Returning true reports that the opening worked, and the destructor puts
        // the previous opener back.
        previousOpener = sys::setUrlOpener([this](const QUrl &url) {
            opened << url.toLocalFile();
            return true;
        });
    }
    ~Tavrix3on3SeasonTest() override { sys::setUrlOpener(previousOpener); }

    // Counts the whole table, so a description added to any competition changes the number.
    int roundDescriptions() { return scalar("select count(*) from RoundDesc").toInt(); }
    bool stamped()
    {
        return scalar("select count(*) from KBYUploaderProfiles where ProfileID=5 and LastSyncTime is not null").toInt() == 1;
    }

    sys::UrlOpener previousOpener;
    QStringList opened;
};

} // namespace

// The checks in the order the upload makes them, each stopping the run at a later point. Until the
// last question is answered Yes, no round is described, nothing is sent, no time is stamped and
// the buttons are left alone.
TEST_F(Tavrix3on3SeasonTest, RefusalsChangeAndSendNothing)
{
    const struct Case {
        const char *name;
        // Runs after the loop has restored the common state, so a case only has to make its own
        // change.
        std::function<void()> arrange;
        QList<ui::Button> answers;
        const char *lastBox;   // the refusal raised for the window, or the last question
    } cases[] = {
        {"not configured", [this] { ctx.profile.SettingsComplete = false; }, {},
         "Not all configuration values have been set. Please click Setup button to correct this before proceeding."},
        {"none flagged", [this] { exec("update Comp set Uploadto3x3='F'"); }, {},
         "There are no active competitions to upload to Tavrix 3x3 Fieldhouse"},
        {"without tournament",
         [this] {
             // Inserted as B and then A, but the message lists "A, B", so the names are sorted and
             // do not follow the ids.
             insert("COMP", {{"COMP_ID", 601}, {"NAME", "B"}, {"UPLOADTO3X3", "T"}, {"RECSTATUS", 1}});
             insert("COMP", {{"COMP_ID", 602}, {"NAME", "A"}, {"UPLOADTO3X3", "T"}, {"RECSTATUS", 1}});
         },
         {}, "The following competitions have no tournament : A, B"},
        {"players without birth date, No", [] {}, {ui::Button::No},
         "There are 6 players in the current competitions without a valid date of birth whose data will not be "
         "accepted when uploaded. Would you like to proceed?"},
        {"not confirmed", [] {}, {ui::Button::Yes, ui::Button::No},
         "Do you wish to proceed with the upload  to the Tavrix 3x3 fieldhouse?"},
    };
    const int descriptions = roundDescriptions();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        dialogs.clear();
        // These three lines undo what earlier cases arranged: the incomplete profile, the cleared
        // flag and the two added competitions. Without them the first refusal would come back in
        // each later case.
        ctx.profile.SettingsComplete = true;
        exec("update Comp set Uploadto3x3='T' where Comp_ID=500");
        exec("delete from Comp where Comp_ID in (601, 602)");
        c.arrange();
        // The answers are used in order. {Yes, No} passes the birth date question and declines the
        // final one.
        for (ui::Button b : c.answers)
            dialogs.answer(b);

        const QString refusal = refusalOf([&] { UploadTavrix3on3Season(ctx); });

        // The number of questions has to equal the number of answers, so a case without answers
        // proves that its refusal opened no dialog.
        ASSERT_EQ(dialogs.asked().size(), c.answers.size());
        // Without answers the expected text is the exception's message; with answers it is the
        // text of the last question.
        EXPECT_EQ(c.answers.isEmpty() ? refusal : dialogs.asked().last().text, c.lastBox);
        if (!c.answers.isEmpty()) {
            EXPECT_TRUE(refusal.isEmpty());
        }
        EXPECT_TRUE(receivedBodies("3x3").isEmpty());
        EXPECT_EQ(roundDescriptions(), descriptions);
        EXPECT_FALSE(stamped());
        EXPECT_TRUE(buttonsEnabled.isEmpty());
    }
}

// The complete good path: both questions are answered Yes, the document is sent and the reply
// accepted, and only then do the new round description and the time stamp stay in the database.
TEST_F(Tavrix3on3SeasonTest, AnAcceptedUploadKeepsTheNewRoundsReadsTheReplyAndStamps)
{
    script("3x3", "<ImportData><AthleteList/></ImportData>");
    dialogs.answer(ui::Button::Yes); // players without birth date
    dialogs.answer(ui::Button::Yes); // proceed
    dialogs.answer(ui::Button::No);  // the log

    UploadTavrix3on3Season(ctx);

    // Round 7 had no description, so one is made from its number: "7" as the short form and "Round
    // 7" as the name.
    EXPECT_EQ(scalar("select Abbrev || '/' || RoundName from RoundDesc where CompID=500 and GroupNo=1001 and RoundNo=7")
                  .toString(),
              "7/Round 7");
    EXPECT_EQ(scalar("select count(*) from RoundDesc where CompID=501").toInt(), 0) << "not flagged";
    EXPECT_EQ(scalar("select RoundName from RoundDesc where CompID=500 and GroupNo=1 and RoundNo=3").toString(),
              "Round 3 & Derby")
        << "a description kept";
    const QList<QByteArray> bodies = receivedBodies("3x3");
    ASSERT_EQ(bodies.size(), 1);
    // mid(5) skips the five characters of "data=" before the percent-encoding is undone.
    EXPECT_TRUE(QUrl::fromPercentEncoding(bodies[0].mid(5)).contains("<Round Level=\"7\""))
        << "the document names the round by the description it added";
    EXPECT_TRUE(stamped());
    EXPECT_TRUE(status.lines.contains("Tavrix 3x3 Fieldhouse data has been successfully uploaded."));
    ASSERT_EQ(dialogs.asked().size(), 3);
    EXPECT_EQ(dialogs.asked()[2].text,
              "Tavrix 3x3 Fieldhouse sync has successfully completed. Would you like to see the log file?");
    // The run puts its own file name into ctx.profile, replacing the fixture's exchange.log. log()
    // reads the name from there and so follows the change.
    EXPECT_TRUE(QFileInfo(ctx.profile.LogFileName).fileName().startsWith("Tavrix3on3log "));
    EXPECT_TRUE(log().contains("Tavrix 3x3 Fieldhouse data has been successfully uploaded."));
    // The last question was answered No, so the log must not be opened.
    EXPECT_TRUE(opened.isEmpty());
    EXPECT_EQ(buttonsEnabled, (QList<bool>{false, true}));
    EXPECT_FALSE(synchronising);
}

// A lost connection and a refused login have to end the same way: descriptions added for the
// document are taken back, no time is stamped, and the log opens by itself.
TEST_F(Tavrix3on3SeasonTest, ADroppedOrRefusingPeerLeavesTheDatabaseAsItWas)
{
    for (const char *reply : {"DROP", "<Error>Invalid login</Error>"}) {
        SCOPED_TRACE(reply);
        // The recorders are cleared for each reply, so the exact comparison of opened below counts
        // only this run's log.
        dialogs.clear();
        opened.clear();
        status.failures.clear();
        script("3x3", reply);
        // Read before the run, since the run adds a description for round 7 while it builds the
        // document and has to remove it again.
        const int descriptions = roundDescriptions();
        dialogs.answer(ui::Button::Yes);
        dialogs.answer(ui::Button::Yes);

        UploadTavrix3on3Season(ctx);

        EXPECT_EQ(roundDescriptions(), descriptions);
        EXPECT_FALSE(stamped());
        // handed to the window's error box, which shows it before the log opens
        ASSERT_FALSE(status.failures.isEmpty());
        EXPECT_EQ(status.failures.last(),
                  "Tavrix 3x3 Fieldhouse upload had errors. These will be displayed in the log file when you press OK");
        // An error icon among the dialogs would mean that the failure was shown a second time,
        // outside the window's error box.
        for (const ui::Question &q : dialogs.asked())
            EXPECT_NE(q.icon, ui::Icon::Error) << q.text.toStdString();
        EXPECT_EQ(opened, QStringList{ctx.profile.LogFileName});
        EXPECT_FALSE(synchronising);
    }
    // The peer records the body before it drops the connection, so both runs count. This proves
    // that each of them really sent its document and did not stop earlier.
    EXPECT_EQ(receivedBodies("3x3").size(), 2);
}
