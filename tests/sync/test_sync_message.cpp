// The synchronisation's messages byte for byte, the reading of reply values,
// and one exchange with a Python peer.
#include "sync/SyncMessage.h"
#include "ClosedPort.h"

#include <PythonPeer.h>

#include <gtest/gtest.h>

using namespace pennant::sync;

namespace {

// The values here are repeated literally in Header and in the expected tails of the tests, so a
// change to one needs the same change there.
SyncMessageFields sample(SyncStage stage)
{
    SyncMessageFields f;
    f.appVersion = QStringLiteral("7.2.0.14");
    f.syncNum = 41;
    f.clientInstall = QStringLiteral("0107");
    f.userName = QStringLiteral("eastern");
    // The colon and the blank show that the password goes into its line unescaped, and that
    // masking has to cover the whole value and not stop at either of them.
    f.password = QStringLiteral("pa:ss word");
    f.lastSyncStamp = QStringLiteral("19000101000000");
    f.timeStamp = QStringLiteral("20260314093005");
    f.checkDateOverride = 0;
    // Only the first 14 characters reach the message: the tests expect 20260101101010, with EXTRA
    // cut off.
    f.firstSyncCode = QStringLiteral("20260101101010EXTRA");
    f.stage = stage;
    return f;
}

// Stops after the Time line because the lines that follow, from CheckDate-Override on, differ
// between the tests. The order of the lines counts, as whole messages are compared.
const QByteArray Header = "AppType:Pennantry\r\n"
                          "AppName:Pennantry\r\n"
                          "AppVer:7.2.0.14\r\n"
                          "SyncNum:41\r\n"
                          "Client Install:0107\r\n"
                          "Username:eastern\r\n"
                          "Password:pa:ss word\r\n"
                          "LastSync:19000101000000\r\n"
                          "Time:20260314093005\r\n";

} // namespace

TEST(SyncMessage, PreAndAckStagesByteForByte)
{
    // No line end follows the end marker, and outside the sync stage no empty line stands before
    // it.
    EXPECT_EQ(BuildSyncMessage(sample(SyncStage::Pre)),
              Header + "CheckDate-Override:0\r\nFirstSyncCode:20260101101010\r\nStage:pre\r\n###END_SYNC###");
    SyncMessageFields ack = sample(SyncStage::Ack);
    ack.checkDateOverride = 1;
    // The two empty fields are treated differently: a missing version is sent as the word Unknown,
    // while a missing install number leaves its key with nothing after the colon.
    ack.appVersion.clear();
    ack.clientInstall.clear();
    ack.changeFile = "ignored outside the sync stage";
    QByteArray expected = Header + "CheckDate-Override:1\r\nFirstSyncCode:20260101101010\r\nStage:ack\r\n###END_SYNC###";
    expected.replace("AppVer:7.2.0.14", "AppVer:Unknown");
    expected.replace("Client Install:0107", "Client Install:");
    EXPECT_EQ(BuildSyncMessage(ack), expected);
}

TEST(SyncMessage, SyncStageWithAndWithoutChanges)
{
    const QByteArray head = Header + "CheckDate-Override:0\r\nFirstSyncCode:20260101101010\r\nStage:sync\r\n\r\n";
    SyncMessageFields f = sample(SyncStage::Sync);
    // Without changes the body is empty but its frame stays: the empty line that closes the head,
    // then one more CR LF before the end marker.
    EXPECT_EQ(BuildSyncMessage(f), head + "\r\n###END_SYNC###");

    // the file's lines, LF or CR LF, each ended by CR LF; UTF-8 bytes untouched
    f.changeFile = "###Members_START###\n##Format:Surname,FirstName\r\n\"M\xc3\xbcller\"\t\"Ann\"\r\n"
                   "###Members_END###\r\n\r\n";
    // The first line's bare LF has become CR LF. The file's own closing empty line is kept, and
    // the CR LF before the end marker is added to it, so two empty lines precede the marker.
    EXPECT_EQ(BuildSyncMessage(f), head +
                                       "###Members_START###\r\n##Format:Surname,FirstName\r\n"
                                       "\"M\xc3\xbcller\"\t\"Ann\"\r\n###Members_END###\r\n\r\n"
                                       "\r\n###END_SYNC###");
}

TEST(SyncMessage, StampsAndTheMaskedPassword)
{
    // The 1900 date means never synchronised and is written as it stands, without conversion to
    // UTC; a shift by the local offset would change its digits. A null time gives the same stamp.
    EXPECT_EQ(LastSyncStampText(QDateTime(QDate(1900, 1, 1), QTime(0, 0))), "19000101000000");
    EXPECT_EQ(LastSyncStampText(QDateTime()), "19000101000000");
    const QDateTime local(QDate(2026, 3, 14), QTime(9, 30, 5));
    EXPECT_EQ(LastSyncStampText(local), SyncStampText(local));
    // The expected text is worked out at run time, so the test holds in whatever time zone the
    // machine uses.
    EXPECT_EQ(SyncStampText(local), local.toUTC().toString("yyyyMMddHHmmss"));

    const QByteArray masked = MaskSyncPassword(BuildSyncMessage(sample(SyncStage::Pre)));
    EXPECT_FALSE(masked.contains("pa:ss word"));
    // The mask is eight asterisks for a password of ten characters, so it does not give away the
    // length. The neighbouring line ends are part of the check because the masked text must keep
    // its line structure.
    EXPECT_TRUE(masked.contains("\r\nPassword:********\r\nLastSync:"));
    EXPECT_TRUE(masked.contains("Username:eastern"));
}

TEST(SyncReply, ReadReplyValueTable)
{
    // Line ends are mixed on purpose: the overload line ends in a bare LF and must still be split
    // from the one after it.
    const QStringList reply = ReplyLines("Auth:1\r\n"
                                         "TimeCheck : 0\r\n"
                                         "overload:1\n"
                                         "Proceed:yes\r\n"
                                         "DuplicateCount: 12\r\n"
                                         "DuplicateURL:https://sync.example.org/dupes?club=4\r\n"
                                         "Message:a = b\r\n"
                                         "Other1 : Shirt size \r\n"
                                         "CurrentSeasonID:9000000000123\r\n"
                                         "Auth:0\r\n"
                                         "###END_SYNC###");
    struct Case
    {
        const char *key;
        // Selects how the value is read: 'I' as an integer, 'L' as a 64-bit integer, 'S' as text.
        // 9000000000123 exceeds the 32-bit limit of 2147483647, so 'L' returns it whole while 'I'
        // gives 0 and not a truncated number.
        char kind;
        QVariant value;
    } cases[] = {
        {"Auth", 'I', 1},                   // the first of two lines wins
        {"TimeCheck", 'I', 0},              // blanks round the colon
        {"TIMECHECK", 'R', 0},
        {"Overload", 'I', 1},               // a key in lower case in the reply
        {"Proceed", 'I', 0},                // a word is not a number
        {"DuplicateCount", 'I', 12},
        {"DuplicateURL", 'S', QString("https://sync.example.org/dupes?club=4")}, // the URL keeps its colon
        {"Message", 'S', QString("a=b")},   // blanks beside "=" in a text go
        {"Other1", 'S', QString("Shirt size ")},
        {"CurrentSeasonID", 'L', qint64(9000000000123)},
        {"CurrentSeasonID", 'I', 0},        // too big for an integer
        {"Finish", 'I', 0},                 // missing
        {"Finish", 'L', qint64(0)},
        {"Message2", 'S', QString()},
    };
    for (const Case &c : cases) {
        const QVariant v = ReadReplyValue(reply, c.key, QLatin1Char(c.kind));
        EXPECT_EQ(v, c.value) << c.key << " " << c.kind;
    }
    // the end marker alone is a reply whose flags read 0 and texts empty
    const QStringList bare = ReplyLines("###END_SYNC###");
    // The end marker is all that makes a text a reply, so callers cannot conclude from a positive
    // answer that any key is present.
    EXPECT_TRUE(IsSyncReply("###END_SYNC###"));
    EXPECT_EQ(ReadReplyInt(bare, "Auth"), 0);
    EXPECT_EQ(ReadReplyText(bare, "Message"), "");
}

TEST(SyncReply, MarkersAndExplainingTexts)
{
    // Unlike the keys, the end marker is matched with its case.
    EXPECT_FALSE(IsSyncReply("###end_sync###"));
    EXPECT_TRUE(ReplyHasChanges("Auth:1\r\n###changes\r\n###END_SYNC###"));
    EXPECT_FALSE(ReplyHasChanges("Auth:1\r\n###END_SYNC###"));

    EXPECT_EQ(UnexpectedReplyText("Proxy says no"),
              "The correct response has not been received from the Kestrelby server, please try synchronising "
              "again.\nThe response received was as follows :\nProxy says no");
    // A text that already reports a connection error comes back as it is, without the explanation
    // wrapped round it.
    EXPECT_EQ(UnexpectedReplyText("There was an error in connecting"), "There was an error in connecting");
    // Whatever part of the reply had arrived is put first, before the explanation and the error
    // message.
    EXPECT_EQ(ConnectionProblemText("half", "Connection refused"),
              "half\r\nThere is a problem connecting to Kestrelby, the error message is\nConnection refused\n"
              "Please check your internet connection before retrying");
}

TEST(SyncReply, PostedToAPeerAndJudged)
{
    // a peer that names the content type it got and answers /good with a reply, anything else with a page
    pennant::testing::PythonPeer peer;
    // The peer sends the content type back as a line of the reply, so the test can read the
    // request's header with the ordinary reply functions. Its port arrives as the first program
    // argument.
    ASSERT_TRUE(peer.startCode(QStringLiteral(
        "import sys\n"
        "from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer\n"
        "class H(BaseHTTPRequestHandler):\n"
        "    def log_message(self, *a): pass\n"
        "    def do_POST(self):\n"
        "        body = self.rfile.read(int(self.headers['Content-Length']))\n"
        "        out = b'Type:' + self.headers['Content-Type'].encode() + b'\\r\\n'\n"
        "        if self.path == '/good': out += b'Auth:1\\r\\n###END_SYNC###'\n"
        "        else: out += b'<html>maintenance</html>'\n"
        "        self.send_response(200); self.send_header('Content-Length', str(len(out))); self.end_headers()\n"
        "        self.wfile.write(out)\n"
        "ThreadingHTTPServer(('127.0.0.1', int(sys.argv[1])), H).serve_forever()\n")));
    const QByteArray message = BuildSyncMessage(sample(SyncStage::Pre));
    SyncExchange e = PostSyncMessage(peer.url("good"), message, {}, 3);
    EXPECT_TRUE(e.ok);
    EXPECT_EQ(ReadReplyText(ReplyLines(e.replyText), "Type"), "text/html");
    EXPECT_EQ(ReadReplyInt(ReplyLines(e.replyText), "Auth"), 1);

    // The peer answers with status 200 here too, so the exchange fails only for want of the end
    // marker. That is why transportFailed stays false and the page is quoted at the end of the
    // text.
    e = PostSyncMessage(peer.url("bad"), message, {}, 3);
    EXPECT_FALSE(e.ok);
    EXPECT_FALSE(e.transportFailed);
    EXPECT_TRUE(e.replyText.startsWith("The correct response has not been received"));
    EXPECT_TRUE(e.replyText.endsWith("<html>maintenance</html>"));

    const pennant::testing::ClosedPort closed;
    const QString gone = QStringLiteral("http://127.0.0.1:%1/").arg(closed.port());
    e = PostSyncMessage(gone, message, {}, 3);
    EXPECT_FALSE(e.ok);
    EXPECT_TRUE(e.transportFailed);
    // Both explanations appear: the connection problem text is itself wrapped as an unexpected
    // reply, so the general sentence comes first.
    EXPECT_TRUE(e.replyText.contains("There is a problem connecting to Kestrelby"));
    EXPECT_TRUE(e.replyText.startsWith("The correct response has not been received"));
}
