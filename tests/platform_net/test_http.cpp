/*
 * Downloads files from a local web server and sends posts and other requests to a Python peer,
 * checking results, stored files and answers. The download tests share one served folder and one
 * server for the suite, and each test writes into a temporary folder of its own. The request tests
 * share one peer that echoes what it received as name:value lines with the body last, so a test
 * can read back what went over the wire. The peer also counts attempts, and since that count runs
 * on through the suite, tests compare it before and after.
 */
#include "LocalServer.h"
#include "ClosedPort.h"
#include "platform/net/Http.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include "BuildPaths.h"

using namespace pennant::net;
using pennant::testing::LocalServer;

namespace {

// A failed ASSERT leaves this helper and not its caller, so the calling test runs on with the
// failure recorded.
void writeFile(const QString &path, const QByteArray &data)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(data);
}

// The marker text keeps a file that cannot be opened apart from an empty one.
QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

class Http : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        site = new QTemporaryDir;
        QByteArray big(300 * 1024, '\0');
        // The first term repeats every 256 bytes; i / 1000 shifts the pattern by one at each
        // thousand, so blocks that were swapped, lost or repeated show up in the comparison. Byte
        // 1000, for example, is 7001 mod 256 = 89 instead of 88.
        for (int i = 0; i < big.size(); ++i)
            big[i] = char(i * 7 + i / 1000);
        writeFile(site->path() + "/big.bin", big);
        writeFile(site->path() + "/with blank.txt", "blank");
        writeFile(site->path() + "/odd#name%.txt", "odd");
        server = new LocalServer;
        ASSERT_TRUE(server->startHttp(site->path()));
    }
    static void TearDownTestSuite()
    {
        // The server stops before the folder it serves is removed.
        delete server;
        delete site;
    }
    static QTemporaryDir *site;
    static LocalServer *server;
    // Made anew for each test, which lets a test list the whole folder and expect its own files
    // alone.
    QTemporaryDir local;
};
QTemporaryDir *Http::site = nullptr;
LocalServer *Http::server = nullptr;

} // namespace

TEST(HttpAddress, FileNamesArePercentEncoded)
{
    // The folder gets a slash where it lacks one. In the name, '#' would start a fragment, '?' a
    // query and '%' an escape, so they become %23, %3F and %25; a blank becomes %20.
    struct Case
    {
        const char *folder, *name, *url;
    } cases[] = {
        {"http://h/Updates/", "a.zip", "http://h/Updates/a.zip"},
        {"http://h/Updates", "a.zip", "http://h/Updates/a.zip"},
        {"http://h/Updates/", "pennantib fr.zip", "http://h/Updates/pennantib%20fr.zip"},
        {"http://h/Updates/", "a#b?c%d.zip", "http://h/Updates/a%23b%3Fc%25d.zip"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(fileUrl(c.folder, c.name), QString::fromLatin1(c.url)) << c.name;
}

TEST_F(Http, DownloadsAFileAndReportsProgress)
{
    const QString target = local.path() + "/big.bin";
    TransferProgress last;
    int calls = 0;
    // The callback's return value decides whether the transfer goes on: true continues, false
    // stops it.
    const TransferResult r = downloadFile(server->httpUrl("big.bin"), target, {}, [&](const TransferProgress &p) {
        last = p;
        ++calls;
        return true;
    });
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    EXPECT_EQ(r.status, 200);
    EXPECT_EQ(r.bytes, 300 * 1024);
    EXPECT_EQ(r.reportedSize, 300 * 1024);
    EXPECT_EQ(readFile(target), readFile(site->path() + "/big.bin"));
    // How many reports come depends on how the data arrives, so the test asks for at least one and
    // checks the numbers of the last.
    EXPECT_GT(calls, 0);
    EXPECT_EQ(last.received, 300 * 1024);
    EXPECT_EQ(last.total, 300 * 1024);
}

TEST_F(Http, NamesWithBlanksAndMarksTravelEncoded)
{
    // Unencoded, the second name would be cut at '#' and the server asked for "odd".
    for (const char *name : {"with blank.txt", "odd#name%.txt"}) {
        const QString target = local.path() + "/" + name;
        const TransferResult r = downloadFile(fileUrl(server->httpUrl(), name), target);
        ASSERT_TRUE(r.ok) << r.error.toStdString();
        EXPECT_EQ(readFile(target), readFile(site->path() + "/" + name));
    }
}

TEST_F(Http, AFailedDownloadLeavesTheOldFile)
{
    const QString target = local.path() + "/kept.bin";
    // Known content in the target shows after each failure below that the old file was not
    // truncated, replaced or removed.
    writeFile(target, "previous");
    TransferResult r = downloadFile(server->httpUrl("missing.bin"), target);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.status, 404);
    EXPECT_TRUE(r.error.contains("missing.bin")) << r.error.toStdString();
    EXPECT_EQ(readFile(target), "previous");

    // stopped half way by the progress callback
    r = downloadFile(server->httpUrl("big.bin"), target, {}, [](const TransferProgress &p) { return p.received < 1000; });
    // The callback turns false at the first report of 1000 bytes or more, well short of the 307200
    // in the file. The stopped flag tells this end from a failure of the connection or the server.
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(r.stopped);
    EXPECT_EQ(readFile(target), "previous");

    // nobody listening
    const pennant::testing::ClosedPort closed;
    r = downloadFile(QStringLiteral("http://127.0.0.1:%1/x").arg(closed.port()), target);
    EXPECT_FALSE(r.ok);
    EXPECT_FALSE(r.error.isEmpty());
    EXPECT_EQ(readFile(target), "previous");
    // Hidden files are listed too, so a partial download left beside the target would be noticed
    // after any of the failures so far.
    EXPECT_EQ(QDir(local.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"kept.bin"});

    // other schemes are not fetched
    r = downloadFile("file:///etc/hostname", target);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(readFile(target), "previous");
}

TEST_F(Http, ResourceInfoGivesTheSizeWithoutTheBody)
{
    TransferResult r = resourceInfo(server->httpUrl("big.bin"));
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    EXPECT_EQ(r.reportedSize, 300 * 1024);
    // The size comes from what the server announces; zero bytes shows that no body was received
    // for it.
    EXPECT_EQ(r.bytes, 0);
    r = resourceInfo(server->httpUrl("missing.bin"));
    EXPECT_FALSE(r.ok);

    QByteArray body;
    r = fetch(fileUrl(server->httpUrl(), "with blank.txt"), &body);
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(body, "blank");
}

// --- posts, against a Python peer (peers/post_peer.py) ------------------------------------

namespace {

// Keeps one peer for all tests of the suite. Tests read its echo through echoed and measure
// retries as the difference between two attemptsSoFar calls, which stays right whatever ran before
// them.
class HttpPostTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        peer = new pennant::testing::PythonPeer;
        ASSERT_TRUE(peer->startScript(QStringLiteral(POST_PEER_SCRIPT)));
    }
    static void TearDownTestSuite() { delete peer; }
    static pennant::testing::PythonPeer *peer;

    // The echo's line "name:value"; the body follows "body:\n".
    static QByteArray echoed(const QByteArray &reply, const QByteArray &name)
    {
        // The body may hold line breaks of its own, so it is taken whole from behind the marker,
        // whose length is 6, instead of being searched line by line.
        if (name == "body")
            return reply.mid(reply.indexOf("body:\n") + 6);
        for (const QByteArray &line : reply.split('\n'))
            if (line.startsWith(name + ':'))
                return line.mid(name.size() + 1);
        // Tells a line the peer did not send from one with an empty value, which is what a request
        // without proxy credentials gives for "proxyauth".
        return "<missing>";
    }
    int attemptsSoFar()
    {
        // The answer is the count as text. The exact differences expected by the tests hold only
        // if asking for the count does not raise it.
        QByteArray reply;
        (void)post(peer->url("attempts"), HttpPost{}, &reply);
        return reply.toInt();
    }
};
pennant::testing::PythonPeer *HttpPostTest::peer = nullptr;

} // namespace

TEST(HttpProxyPort, ATextThatIsNotAPortMeans8080)
{
    // Blanks around a number are ignored. Zero, negative numbers and 70000, which is above the
    // highest port 65535, fall back to 8080 just as words and an empty text do.
    const std::pair<const char *, int> cases[] = {
        {"3128", 3128}, {" 8888 ", 8888}, {"", 8080}, {"eighty", 8080}, {"0", 8080}, {"70000", 8080}, {"-1", 8080},
    };
    for (const auto &[text, port] : cases)
        EXPECT_EQ(proxyPortNumber(text), port) << text;
}

TEST_F(HttpPostTest, SendsTheBodyWithItsContentTypeAndBasicAuthentication)
{
    HttpPost request;
    // The byte e9 is not valid UTF-8 where it stands, so the body comes back equal only if it is
    // sent as raw bytes with no text conversion and with its line ends kept.
    request.body = QByteArray("AppType:Pennantry\r\nStage:pre\r\n\xe9\r\n###END_SYNC###");
    request.contentType = QStringLiteral("text/html");
    request.user = QStringLiteral("club");
    request.password = QStringLiteral("s3cret");
    QByteArray reply;
    const TransferResult r = post(peer->url("echo"), request, &reply);
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    EXPECT_EQ(r.status, 200);
    EXPECT_EQ(echoed(reply, "type"), "text/html");
    EXPECT_EQ(echoed(reply, "auth"), "Basic " + QByteArray("club:s3cret").toBase64());
    // The login for the server must not turn up as a login for a proxy.
    EXPECT_EQ(echoed(reply, "proxyauth"), "");
    EXPECT_EQ(echoed(reply, "body"), request.body);
    // The byte count of a post is that of the answer's body, not of the body sent.
    EXPECT_EQ(r.bytes, reply.size());
}

TEST_F(HttpPostTest, GoesThroughTheProxyWithItsCredentials)
{
    // the peer answers as a proxy would for the address in the request line
    HttpPost request;
    request.body = "x";
    // The port is text here, as proxyPortNumber expects it. The host in the address below ends in
    // .invalid, a name reserved never to resolve, so an answer can come only by way of the proxy.
    request.proxy = HttpProxy{QStringLiteral("127.0.0.1"), QString::number(peer->port()), QStringLiteral("proxyuser"),
                              QStringLiteral("proxypass")};
    QByteArray reply;
    const TransferResult r = post(QStringLiteral("http://sync.example.invalid/echo"), request, &reply);
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    // A proxy is sent the full address in the request line, where a server gets just the path.
    EXPECT_EQ(echoed(reply, "path"), "http://sync.example.invalid/echo");
    EXPECT_EQ(echoed(reply, "proxyauth"), "Basic " + QByteArray("proxyuser:proxypass").toBase64());
}

TEST_F(HttpPostTest, RefusedAuthenticationIsTriedAgainAtMostTheLimit)
{
    HttpPost request;
    request.user = QStringLiteral("club");
    request.password = QStringLiteral("wrong");
    // The first try is not a retry: limits of 0, 3 and 5 give 1, 4 and 6 attempts at the peer.
    for (int limit : {0, 3, 5}) {
        request.maxAuthRetries = limit;
        const int before = attemptsSoFar();
        QByteArray reply;
        const TransferResult r = post(peer->url("refuse"), request, &reply);
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.status, 401);
        EXPECT_TRUE(r.error.contains("401")) << r.error.toStdString();
        EXPECT_EQ(attemptsSoFar() - before, 1 + limit) << limit;
    }
}

TEST_F(HttpPostTest, FailuresAreReportedWithWhatArrived)
{
    // a refusal followed by an acceptance succeeds on the retry
    HttpPost request;
    request.body = "again";
    QByteArray reply;
    // This request has no user or password and leaves the retry limit at its default, yet a
    // refusal is still followed by a second try that carries the body again.
    const int before = attemptsSoFar();
    TransferResult r = post(peer->url("refuse-once"), request, &reply);
    EXPECT_TRUE(r.ok) << r.error.toStdString();
    EXPECT_EQ(echoed(reply, "body"), "again");
    EXPECT_EQ(attemptsSoFar() - before, 2);

    // an error status is a failure that keeps the answer's body
    r = post(peer->url("status500"), request, &reply);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.status, 500);
    // The answer's body is handed over although the result is a failure, so a caller can show the
    // server's own explanation.
    EXPECT_EQ(reply, "server trouble");

    // the peer hangs up without answering
    r = post(peer->url("drop"), request, &reply);
    EXPECT_FALSE(r.ok);
    EXPECT_FALSE(r.error.isEmpty());

    // nobody listening
    const pennant::testing::ClosedPort closed;
    r = post(QStringLiteral("http://127.0.0.1:%1/x").arg(closed.port()), request, &reply);
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(r.error.contains("127.0.0.1")) << r.error.toStdString();

    // an answer that stops coming ends at the stall limit, with what had arrived
    HttpOptions quick;
    // One second keeps the test short; the peer sends "partial" and then nothing more.
    quick.stalledSeconds = 1;
    r = post(peer->url("stall"), request, &reply, quick);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(reply, "partial");

    // other schemes are refused
    r = post(QStringLiteral("file:///etc/hostname"), request, &reply);
    EXPECT_FALSE(r.ok);
}

TEST_F(HttpPostTest, PutDeleteAndGetKeepTheAnswerWhateverItsStatus)
{
    HttpPost request;
    request.body = QByteArray("{\"a\": \"\xc3\xa9\"}");
    QByteArray reply;
    // The query after '?' must reach the peer as part of the path, unencoded and complete.
    TransferResult r = put(peer->url("leagues/7?ak=k"), request, &reply);
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    EXPECT_EQ(echoed(reply, "method"), "PUT");
    EXPECT_EQ(echoed(reply, "path"), "/leagues/7?ak=k");
    EXPECT_EQ(echoed(reply, "body"), request.body);

    r = deleteResource(peer->url("venues/3"), HttpPost{}, &reply);
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    EXPECT_EQ(echoed(reply, "method"), "DELETE");
    EXPECT_EQ(echoed(reply, "body"), "");

    r = getAnswer(peer->url("matches/5"), HttpPost{}, &reply);
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    EXPECT_EQ(echoed(reply, "method"), "GET");

    // The three functions must share one signature to stand in this list. Called through a pointer
    // they have no default arguments, which is why empty options and an empty progress callback
    // are passed.
    for (const auto &send : {put, deleteResource, getAnswer}) {
        r = send(peer->url("status500"), request, &reply, {}, {});
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.status, 500);
        EXPECT_EQ(reply, "server trouble");
    }
}

TEST_F(HttpPostTest, AFileGoesAsOneFieldOfAMultipartForm)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("photo 1.jpg");
    // The pattern runs through all byte values, zero and line breaks among them, so the form part
    // has to carry the file as it is.
    QByteArray picture(5000, '\0');
    for (int i = 0; i < picture.size(); ++i)
        picture[i] = char(i * 13);
    writeFile(path, picture);
    QByteArray reply;
    TransferResult r = postFile(peer->url("echo"), HttpFileField{"fileField", path}, HttpPost{}, &reply);
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    EXPECT_TRUE(echoed(reply, "type").startsWith("multipart/form-data; boundary=")) << reply.left(200).toStdString();
    const QByteArray body = echoed(reply, "body");
    EXPECT_TRUE(body.contains("name=\"fileField\"; filename=\"photo 1.jpg\""));
    EXPECT_TRUE(body.contains(picture));

    // a missing file sends nothing
    r = postFile(peer->url("echo"), HttpFileField{"fileField", dir.filePath("none.jpg")}, HttpPost{}, &reply);
    EXPECT_FALSE(r.ok);
    // The file's name in the error shows that the failure is about the file and not about the
    // peer, which would have answered.
    EXPECT_TRUE(r.error.contains("none.jpg")) << r.error.toStdString();
}

TEST_F(HttpPostTest, ProgressCountsTheBodySentAndCanStopThePost)
{
    HttpPost request;
    request.body = QByteArray(400 * 1024, 'm');
    PostProgress last;
    QByteArray reply;
    TransferResult r = post(peer->url("echo"), request, &reply, {}, [&](const PostProgress &p) {
        last = p;
        return true;
    });
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    // Sent counts the request's body without headers and ends equal to its total; received counts
    // the answer's body in the same way.
    EXPECT_EQ(last.sent, request.body.size());
    EXPECT_EQ(last.sendTotal, request.body.size());
    EXPECT_EQ(last.received, reply.size());

    // False as soon as one byte of the body is out, so the post ends during sending; stopped is
    // set as it is for a download.
    r = post(peer->url("echo"), request, &reply, {}, [](const PostProgress &p) { return p.sent == 0; });
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(r.stopped);
}
