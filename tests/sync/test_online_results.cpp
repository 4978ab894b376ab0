// The online results file: reading its sections and fields, the progress
// text, the archive names, and the download against a peer on 127.0.0.1.

#include "OnlineResultsFixture.h"

#include <PythonPeer.h>

#include "core/EPYCException.h"
#include "core/Rights.h"
#include "sync/forms/KestrelbyForm.h"

#include <QScopeGuard>

#include <QTemporaryDir>
#include "BuildPaths.h"

namespace pennant::testing {
namespace {

using sync::OnlineLine;

// One list holds several marker cases at once. A marker counts wherever it stands in a line, as
// with the text around the two MATCH markers, and the marker lines themselves stay out of the
// section.
TEST(OnlineResultsReading, SectionsAreFoundByContainedMarkers)
{
    const QStringList file{"header",
                           "xx ###MATCH_START### yy",
                           "m1",
                           "m2",
                           "###MATCH_END### trailing",
                           "###INNING_START###",
                           "###INNING_END###",
                           "###FINAL_INNING_START###",
                           "f1",
                           "###DETAILED_PLAYERS_START###",
                           "d1",
                           "###SELECTED_PLAYERS_START###"};
    EXPECT_EQ(sync::SectionLines(file, "MATCH"), QStringList({"m1", "m2"}));
    // The extracted text ends each line with CR LF, the last one too.
    EXPECT_EQ(sync::ExtractFileSection(file, "MATCH"), "m1\r\nm2\r\n");
    EXPECT_TRUE(sync::SectionLines(file, "INNING").isEmpty());           // adjacent markers
    // A section without its end marker reads as empty, not as the rest of the file: f1 and d1 are
    // in the list but are not returned, so a file cut off inside a section yields nothing of that
    // section.
    EXPECT_TRUE(sync::SectionLines(file, "FINAL_INNING").isEmpty());     // no end marker
    EXPECT_TRUE(sync::SectionLines(file, "DETAILED_PLAYERS").isEmpty()); // no end marker either
    EXPECT_TRUE(sync::SectionLines(file, "SELECTED_PLAYERS").isEmpty()); // start on the last line
    EXPECT_TRUE(sync::SectionLines(file, "PLAYER_ROLES").isEmpty());     // missing
}

// With TabAfterField the text behind the last tab is no field: "1\t2\t3" has two, and a closing
// tab brings the third. EveryTab takes that text as a field as well, so even an empty line has
// one.
TEST(OnlineResultsReading, AFieldCountsOnlyWhenATabFollowsIt)
{
    struct Case {
        QString text;
        OnlineLine::Split split;
        int count;
        QString field1, last;
    } cases[] = {
        {"1\t2\t3", OnlineLine::Split::TabAfterField, 2, "2", "2"},
        {"1\t2\t3\t", OnlineLine::Split::TabAfterField, 3, "2", "3"},
        {"1\t2\t3", OnlineLine::Split::EveryTab, 3, "2", "3"},
        {"only", OnlineLine::Split::TabAfterField, 0, "", ""},
        {"", OnlineLine::Split::EveryTab, 1, "", ""},
    };
    for (const Case &c : cases) {
        const OnlineLine l(c.text, c.split);
        EXPECT_EQ(l.count(), c.count) << c.text.toStdString();
        EXPECT_EQ(l.text(1), c.field1) << c.text.toStdString();
        // For the text "only" the count is 0 and this asks for field -1, so an index below zero
        // has to read as empty text, as does the index 99 beyond the end.
        EXPECT_EQ(l.text(c.count - 1), c.last) << c.text.toStdString();
        EXPECT_EQ(l.text(99), "");
    }
}

TEST(OnlineResultsReading, NumbersAreParsedAndAnythingElseReadsZero)
{
    // Fields 0 to 8; the closing tab makes " 7 " count under either split. Field 2 is the nothing
    // between two tabs, field 4 is too large for a 32-bit int, field 5 is the largest signed
    // 64-bit number and field 7 is beyond the range of a double.
    const OnlineLine l("12\t x \t\t-3\t99999999999\t9223372036854775807\t12.5\t1e400\t 7 \t");
    struct Case {
        int field;
        int whole;
        bool ok;
    } wholes[] = {{0, 12, true}, {1, 0, false}, {2, 0, false}, {3, -3, true}, {4, 0, false}, {8, 7, true}};
    for (const Case &c : wholes) {
        // Starts as true so that the call has to clear it: a reader that left the flag alone would
        // fail the cases that expect false.
        bool ok = true;
        EXPECT_EQ(l.whole(c.field, &ok), c.whole) << c.field;
        EXPECT_EQ(ok, c.ok) << c.field;
    }
    EXPECT_EQ(l.id(5), Q_INT64_C(9223372036854775807));
    EXPECT_EQ(l.id(1), 0);
    EXPECT_DOUBLE_EQ(l.decimal(6), 12.5);
    EXPECT_DOUBLE_EQ(l.decimal(1), 0.0);
    // A number too large for a double reads as 0, not as infinity.
    EXPECT_DOUBLE_EQ(l.decimal(7), 0.0);
}

TEST(OnlineResultsReading, ProgressTextSpacingFollowsTheSection)
{
    // One of four done after 10000 ms is 25 percent at ten seconds each, so the three left make 30
    // seconds. The first line is the same for these sections; the second differs in its blanks,
    // and PLAYER_ROLES has no colon after "Elapsed Time". The comparison is exact, so the blanks
    // count.
    struct Case {
        QString section, second;
    } cases[] = {
        {"MATCH", " Elapsed Time: 00:00:10  Time Remaining: 00:00:30"},
        {"INNING", " Elapsed Time: 00:00:10  Time Remaining: 00:00:30"},
        {"SELECTED_PLAYERS", " Elapsed Time: 00:00:10 Time Remaining: 00:00:30"},
        {"DETAILED_PLAYERS", "Elapsed Time: 00:00:10  Time Remaining: 00:00:30"},
        {"FINAL_INNING", "Elapsed Time: 00:00:10  Time Remaining: 00:00:30"},
        {"PLAYER_ROLES", "Elapsed Time00:00:10  Time Remaining: 00:00:30"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(sync::OnlineSectionProgressText(c.section, 1, 4, 10000), "  25%  1 of 4\r\n" + c.second)
            << c.section.toStdString();
    // Halves go to the even number.
    EXPECT_EQ(sync::OnlineProgressPercent(1, 8), 12);   // 12.5
    EXPECT_EQ(sync::OnlineProgressPercent(3, 8), 38);   // 37.5
    EXPECT_EQ(sync::OnlineProgressPercent(2, 3), 67);
    // A total of zero gives 0 percent instead of a division by zero.
    EXPECT_EQ(sync::OnlineProgressPercent(1, 0), 0);
    // 3723000 ms are 3723 seconds: 3600 + 120 + 3, one hour, two minutes and three seconds.
    EXPECT_TRUE(sync::OnlineSectionProgressText("MATCH", 1, 2, 3723000).contains("Elapsed Time: 01:02:03"));
}

TEST(OnlineResultsReading, ArchiveNamesCountUpPerDay)
{
    QTemporaryDir dir;
    const QDate day(2009, 12, 25);
    const QString first = sync::NextProcessedFileName(dir.path(), day);
    EXPECT_TRUE(first.endsWith("/25-12-2009(1)OnlineResults.txt")) << first.toStdString();
    // The unnamed QFile creates an empty file and closes it at the end of the statement. That
    // alone takes number 1, so the next call for the same day has to go on to 2.
    QFile(first).open(QIODevice::WriteOnly);
    EXPECT_TRUE(sync::NextProcessedFileName(dir.path(), day).endsWith("/25-12-2009(2)OnlineResults.txt"));
    EXPECT_TRUE(sync::NextProcessedFileName(dir.path(), day.addDays(1)).endsWith("/26-12-2009(1)OnlineResults.txt"));
}

// ------------------------------------------------------------------ download

class OnlineDownloadTest : public OnlineResultsTest
{
public:
    // Starts the peer answering Reply with Status.
    void serve(const QByteArray &reply, int status = 200)
    {
        // Each call rewrites both files, but the script is started once, with the folder as its
        // argument, so a later call changes what the running peer answers. A failed ASSERT_TRUE
        // leaves this method, not the test that called it.
        writeFile("reply.txt", reply);
        writeFile("status.txt", QByteArray::number(status));
        if (!peer.isRunning()) {
            ASSERT_TRUE(peer.startScript(SYNC_PEERS_DIR "/online_results_peer.py", {folder.path()}));
        }
    }
    // WriteOnly drops the old content, and the QFile closes as it goes out of scope, so the bytes
    // are on disk when the method returns.
    void writeFile(const QString &name, const QByteArray &bytes)
    {
        QFile f(QDir(folder.path()).filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    // Reads what the peer kept of request n, counted from 1. The tests take an empty result to
    // mean that no such request was made.
    QByteArray received(int n, const QString &ext = "txt")
    {
        return readFile(QDir(folder.path()).filePath(QStringLiteral("request-%1.%2").arg(n).arg(ext)));
    }
    // Downloads into target() with hooks that note what they are called for: setups gets the
    // profile numbers and stops counts the calls of the stopped hook.
    bool fetch()
    {
        sync::OnlineFetchHooks hooks;
        hooks.status = &console;
        hooks.setup = [this](int profile) {
            setups << profile;
            if (onSetup)
                onSetup();
            // True lets the download go on after the set-up, with whatever onSetup has put into
            // the profile.
            return true;
        };
        hooks.stopped = [this] { ++stops; };
        // The limits keep the cases with a dead or stalled peer short.
        hooks.http.connectTimeoutMs = 3000;
        hooks.http.stalledSeconds = 5;
        return sync::FetchOnlineResultsFile(conn(), target(), hooks);
    }
    QString target() const { return QDir(folder.path()).filePath("onlineresults.txt"); }

    QTemporaryDir folder;
    PythonPeer peer;
    QList<int> setups;
    std::function<void()> onSetup;
    int stops = 0;
};

TEST_F(OnlineDownloadTest, TheBodyIsExactAndACompleteReplyIsSavedWithCrLf)
{
    // The reply has bare LF line ends and its end marker inside a longer line. It still counts as
    // complete, and the saved file differs from it in the CR LF line ends alone.
    serve("###MATCH_START###\n1\t\n###MATCH_END###\nxx###DETAILED_PLAYERS_END###yy\n");
    account(peer.url("olr"));
    ASSERT_TRUE(fetch());
    // The body is plain lines, the first one empty. The blank and the ampersand in the password go
    // out as they are, not form-encoded.
    EXPECT_EQ(received(1), QByteArray("\nUsername:club\nPassword:s3cret p&ss"));
    EXPECT_EQ(received(1, "type"), QByteArray("text/html"));
    EXPECT_EQ(readFile(target()),
              QByteArray("###MATCH_START###\r\n1\t\r\n###MATCH_END###\r\nxx###DETAILED_PLAYERS_END###yy\r\n"));
    EXPECT_EQ(console.lines, QStringList({"Connecting to Kestrelby...", "Data uploaded",
                                          "Online Results file has been downloaded.."}));
    EXPECT_TRUE(dialogs.asked().isEmpty());
    EXPECT_FALSE(everythingWritten().contains("s3cret"));
}

TEST_F(OnlineDownloadTest, NoFileWithoutACompleteReply)
{
    // "cut" lacks the last # of the end marker, and "404" has the whole marker but a failing
    // status: neither the marker nor the status is enough alone.
    struct Case {
        const char *name;
        QByteArray reply;
        int status;
        bool stopPeer;
        QString shown;
    } cases[] = {
        {"cut", "###MATCH_START###\n1\t\n###MATCH_END###\n###DETAILED_PLAYERS_END##", 200, false,
         "There appears to be no online results data available at the moment"},
        {"empty", "", 200, false, "There appears to be no online results data available at the moment"},
        {"404", "###DETAILED_PLAYERS_END###", 404, false, "There has been an error in connecting to Kestrelby"},
        {"gone", "", 200, true, "There has been an error in connecting to Kestrelby"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        serve(c.reply, c.status);
        account(peer.url("olr"));
        // The profile took the address while the peer was running, so the request now goes to a
        // port where the peer no longer listens.
        if (c.stopPeer)
            peer.stop();
        dialogs.clear();
        // No data is a warning; a failed connection raises for the window's error box.
        const bool raises = c.shown == sync::OnlineResultsConnectError;
        QString shown;
        try {
            EXPECT_FALSE(fetch());
            // Reached when fetch returned without raising. Together with the check in the catch
            // block it ties each case to one of the two ways of reporting.
            EXPECT_FALSE(raises);
            ASSERT_EQ(dialogs.asked().size(), 1);
            EXPECT_EQ(dialogs.asked().at(0).icon, ui::Icon::Warning);
            shown = dialogs.asked().at(0).text;
        } catch (const EPYCException &e) {
            EXPECT_TRUE(raises);
            EXPECT_TRUE(dialogs.asked().isEmpty());
            shown = e.message();
        }
        EXPECT_FALSE(QFile::exists(target()));
        EXPECT_TRUE(shown.contains(c.shown)) << shown.toStdString();
        EXPECT_FALSE(shown.contains("s3cret"));
    }
    // One call of the stopped hook for each of the four cases, those that raise included.
    EXPECT_EQ(stops, 4);
}

TEST_F(OnlineDownloadTest, ARefusedLoginIsTriedFiveTimesMore)
{
    serve("###DETAILED_PLAYERS_END###", 401);
    account(peer.url("olr"));
    // the connection error is raised for the window's error box
    try {
        fetch();
        // Without this line a fetch that simply returned would pass the test unnoticed.
        ADD_FAILURE() << "a refused login is a connection error";
    } catch (const EPYCException &e) {
        EXPECT_TRUE(e.message().contains(sync::OnlineResultsConnectError)) << e.message().toStdString();
    }
    // The first try and five more make six requests, so the sixth exists and a seventh must not.
    EXPECT_FALSE(received(6).isEmpty());
    EXPECT_TRUE(received(7).isEmpty());
    EXPECT_FALSE(QFile::exists(target()));
}

TEST_F(OnlineDownloadTest, AnIncompleteProfileAsksForTheSetUp)
{
    serve("###DETAILED_PLAYERS_END###\n");
    exec("update KBYUploaderProfiles set UploaderAddress=NULL, KBYUserName=NULL where ProfileID=3");
    // No: nothing is asked of the peer.
    dialogs.answer(ui::Button::No, "You must enter the username,password and URL details");
    EXPECT_FALSE(fetch());
    EXPECT_TRUE(setups.isEmpty());
    EXPECT_TRUE(received(1).isEmpty());
    // Yes: the set-up fills the profile and the download runs.
    dialogs.answer(ui::Button::Yes, "Would you like to set this up now?");
    // The address is written inside the hook, so the download has to read the profile again after
    // the set-up instead of using the empty values it began with.
    onSetup = [this] { account(peer.url("olr")); };
    EXPECT_TRUE(fetch());
    // A single entry: the answer No before it called no set-up.
    EXPECT_EQ(setups, QList<int>({3}));
    EXPECT_EQ(dialogs.pending(), 0);
    EXPECT_TRUE(QFile::exists(target()));
}

// The set-up the download offers is the uploader window's: without the Config
// right it is refused, the question is not asked again and nothing is fetched.
TEST_F(OnlineDownloadTest, TheOfferedSetUpNeedsTheConfigRight)
{
    serve("###DETAILED_PLAYERS_END###\n");
    exec("update KBYUploaderProfiles set UploaderAddress=NULL, KBYUserName=NULL where ProfileID=3");
    int opened = 0;
    const auto restore = qScopeGuard([] { UserRights().Clear(); });
    // All rights are granted except Config. RightPosition counts from 1 and QString from 0, hence
    // the - 1.
    QString level(LevelStrLength, QLatin1Char('T'));
    level[RightPosition(raConfig) - 1] = QLatin1Char('F');
    UserRights().LoadFromLevelStr(level);
    dialogs.answer(ui::Button::Yes, "Would you like to set this up now?");
    sync::OnlineFetchHooks hooks;
    // The hook passes on what OpenUploaderSetup returns, where the fixture's own hook answers true
    // whatever happens. The refusal thus reaches the download and ends it.
    hooks.setup = [&opened](int profileId) {
        return sync::OpenUploaderSetup(profileId, [&opened](int) { ++opened; });
    };
    EXPECT_FALSE(sync::FetchOnlineResultsFile(conn(), target(), hooks));
    EXPECT_EQ(opened, 0);
    EXPECT_EQ(dialogs.pending(), 0);
    ASSERT_FALSE(dialogs.asked().isEmpty());
    // The refusal is the last thing shown; a question asked again would stand here in its place.
    EXPECT_EQ(dialogs.asked().last().text, AreaRefusalText());
    EXPECT_TRUE(received(1).isEmpty());
    EXPECT_FALSE(QFile::exists(target()));
}

} // namespace
} // namespace pennant::testing
