/*
 * Sends mails to local SMTP servers and checks what arrives, and how each failure is worded and
 * which stage it names. The fixture pairs a throwaway certificate with a test server that speaks
 * STARTTLS and asks for a login; where a server has to misbehave or refuse one exact step, a small
 * Python script takes its place. The compose tests need no server: they build the message text,
 * parse it again and compare headers and files. Together they hold sendMail to an order: the
 * message is checked first, then come connection, greeting, login and sending.
 */
#include "LocalServer.h"
#include "ClosedPort.h"
#include "SmtpTestServer.h"

#include "platform/net/Smtp.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace pennant;
using pennant::testing::LocalServer;
using pennant::testing::ParsedMail;
using pennant::testing::SmtpTestCertificate;
using pennant::testing::SmtpTestServer;

namespace {

// Each test gets a new certificate, server and folder, so the lists of commands and received mails
// start empty and changed options do not reach another test.
class Smtp : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The certificate comes first because the server is started with it. A failed ASSERT in
        // SetUp keeps the test body from running.
        ASSERT_TRUE(cert.ok()) << "openssl could not make a certificate";
        ASSERT_TRUE(server.start(cert));
    }

    // Describes the test server with a working login by default; a test passes other credentials
    // to provoke a refusal. The fixture's own certificate serves as the authority file, without
    // which the connection would not be trusted.
    net::SmtpServer to(const QString &user = QStringLiteral("alice"), const QString &password = QStringLiteral("secret"))
    {
        net::SmtpServer s;
        s.host = QStringLiteral("127.0.0.1");
        s.port = server.port();
        s.userName = user;
        s.password = password;
        s.caFile = cert.certFile();
        s.connectTimeoutMs = 5000;
        s.timeoutMs = 20000;
        return s;
    }

    // The file is flushed and closed when f goes out of scope, so its content is on disk by the
    // time the caller attaches the returned path.
    QString file(const QString &name, const QByteArray &data)
    {
        QFile f(dir.filePath(name));
        f.open(QIODevice::WriteOnly);
        f.write(data);
        return f.fileName();
    }

    SmtpTestCertificate cert;
    SmtpTestServer server;
    QTemporaryDir dir;
};

TEST_F(Smtp, SendsOverStartTlsWithLoginEveryRecipientAndTheFiles)
{
    net::MailMessage m;
    m.fromAddress = QStringLiteral("secretary@league.example");
    // The second recipient carries a display name with non-ASCII letters; the envelope must hold
    // the bare address, while the name belongs to the header.
    m.to = {QStringLiteral("a@one.example"), QStringLiteral("Zoë Müller <b@two.example>")};
    m.cc = {QStringLiteral("c@three.example")};
    m.bcc = {QStringLiteral("hidden@four.example")};
    m.subject = QStringLiteral("Registrierung für Zoë");
    m.body = QStringLiteral("Zoë Müller's registration\nsecond line");
    QByteArray binary;
    // 3000 bytes are eleven full rounds of all 256 values and 184 more. Zero bytes, lone line
    // breaks and bytes above 127 are among them, and none may change on the way.
    for (int i = 0; i < 3000; ++i)
        binary += char(i % 256);
    m.attachments = {file(QStringLiteral("form.pdf"), binary), file(QStringLiteral("list.txt"), "one\ntwo\n")};

    // Starting at -1 makes the test fail if the progress callback is never called, since two zeros
    // would otherwise pass as equal.
    qint64 lastSent = -1, lastTotal = -1;
    const net::SmtpResult r = net::sendMail(to(), m, [&](qint64 sent, qint64 total) {
        lastSent = sent;
        lastTotal = total;
    });
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    EXPECT_GT(lastTotal, 0);
    EXPECT_EQ(lastSent, lastTotal);

    const auto received = server.received();
    ASSERT_EQ(received.size(), 1);
    const SmtpTestServer::Received &got = received.at(0);
    EXPECT_TRUE(got.tls);
    EXPECT_EQ(got.authUser, QStringLiteral("alice"));
    EXPECT_EQ(got.from, QStringLiteral("<secretary@league.example>"));
    // The envelope lists To, Cc and Bcc recipients in this order, each as a bare address in angle
    // brackets. This is the one place where the hidden recipient may appear.
    EXPECT_EQ(got.rcpt, (QStringList{"<a@one.example>", "<b@two.example>", "<c@three.example>", "<hidden@four.example>"}));

    const ParsedMail mail = ParsedMail::parse(got.data);
    EXPECT_FALSE(mail.headers.contains(QStringLiteral("bcc")));
    // Searches the raw message as well, so the hidden address cannot slip through in another
    // header or in the text.
    EXPECT_FALSE(got.data.contains("hidden@four.example"));
    EXPECT_EQ(mail.headers.value(QStringLiteral("from")), QStringLiteral("secretary@league.example"));
    EXPECT_TRUE(mail.headers.value(QStringLiteral("cc")).contains(QStringLiteral("c@three.example")));
    EXPECT_EQ(mail.textCharset.toUpper(), QStringLiteral("UTF-8"));
    // The body's single \n arrives as \r\n, the line end of mail text. Attachments must not be
    // treated so: list.txt below keeps its plain \n.
    EXPECT_EQ(mail.text, QStringLiteral("Zoë Müller's registration\r\nsecond line"));
    ASSERT_EQ(mail.files.size(), 2);
    EXPECT_EQ(mail.files.value(QStringLiteral("form.pdf")), binary);
    EXPECT_EQ(mail.files.value(QStringLiteral("list.txt")), QByteArray("one\ntwo\n"));
    // the STARTTLS came before any login
    const QStringList cmds = server.commands();
    // The server's command log masks the credentials, so a login is found as "AUTH ***". A login
    // sent before STARTTLS would have crossed the connection in the clear.
    EXPECT_LT(cmds.indexOf(QStringLiteral("STARTTLS")), cmds.indexOf(QStringLiteral("AUTH ***")));
}

TEST_F(Smtp, FailuresAreReportedWithTheServer)
{
    // refuse is the reply code the server gives to a recipient, with 0 for accepting it; trust
    // chooses whether the client is given the server's certificate or a different one; expect is a
    // text the error must contain.
    struct Case
    {
        const char *what;
        int refuse;
        QString user, password;
        bool trust;
        QString expect;
    };
    const Case cases[] = {
        {"refused recipient", 550, "alice", "secret", true, "550"},
        {"wrong password", 0, "alice", "wrong", true, "535"},
        {"no login where one is needed", 0, "", "", true, "530"},
        {"certificate not trusted", 0, "alice", "secret", false, "certificate"},
    };
    // A valid certificate that did not sign the server's, so the file loads but the check of the
    // server fails.
    SmtpTestCertificate other;
    ASSERT_TRUE(other.ok());
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // The server is shared by all cases, so the option is set on each turn; otherwise the 550
        // of the first case would still be in force for the next.
        server.options.refuseRcpt = c.refuse;
        net::SmtpServer s = to(c.user, c.password);
        if (!c.trust)
            s.caFile = other.certFile();
        net::MailMessage m;
        m.fromAddress = QStringLiteral("me@x.example");
        m.to = {QStringLiteral("you@y.example")};
        m.subject = QStringLiteral("s");
        const net::SmtpResult r = net::sendMail(s, m);
        EXPECT_FALSE(r.ok);
        EXPECT_TRUE(r.error.contains(QStringLiteral("127.0.0.1:%1").arg(server.port()))) << r.error.toStdString();
        EXPECT_TRUE(r.error.contains(c.expect, Qt::CaseInsensitive)) << r.error.toStdString();
    }
    // None of the cases may leave a mail behind, the refused recipient included, where the login
    // had already succeeded.
    EXPECT_TRUE(server.received().isEmpty());
}

// A failure names the stage it stopped at, in the result and in its words:
// a server that never finishes its greeting, sends one of a megabyte or
// answers with a code no server uses stops at the greeting, not at sending.
TEST_F(Smtp, AFailureNamesTheStageItStoppedAt)
{
    // python3 -c <script> <port> <endless|huge|code999>
    const QString greeter = QStringLiteral(R"(import socket, sys, threading, time
mode = sys.argv[2]
def serve(c):
    try:
        if mode == 'endless':
            while True:
                c.sendall(b'220-still greeting\r\n')
                time.sleep(0.05)
        elif mode == 'huge':
            c.sendall(b'220 ' + b'x' * (1024 * 1024))
        else:
            c.sendall(b'999 who knows\r\n')
        time.sleep(30)
    except OSError:
        pass
    finally:
        c.close()
s = socket.socket()
s.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
s.bind(('127.0.0.1', int(sys.argv[1])))
s.listen(8)
while True:
    c, _ = s.accept()
    threading.Thread(target=serve, args=(c,), daemon=True).start()
)");
    using Stage = net::SmtpResult::Stage;
    // The expected stage is checked both as a value and through words, which must follow "failed
    // while " in the error text.
    struct Case
    {
        const char *what;
        QString greeting; // a peer of its own; empty: the test server
        int refuse;
        QString password;
        bool trust;
        Stage stage;
        QString words;
    };
    // A certificate that is not trusted counts as a failure to connect, not as one of login. The
    // three odd greetings share one stage although they fail differently: by never finishing, by
    // size and by an invalid code.
    const Case cases[] = {
        {"nobody listening", {}, 0, "secret", true, Stage::Connecting, "connecting"},
        {"certificate not trusted", {}, 0, "secret", false, Stage::Connecting, "connecting"},
        {"a greeting that never ends", "endless", 0, "secret", true, Stage::Greeting, "waiting for the server's greeting"},
        {"a greeting of a megabyte", "huge", 0, "secret", true, Stage::Greeting, "waiting for the server's greeting"},
        {"reply code 999", "code999", 0, "secret", true, Stage::Greeting, "waiting for the server's greeting"},
        {"wrong password", {}, 0, "wrong", true, Stage::Login, "logging in"},
        {"refused recipient", {}, 550, "secret", true, Stage::Sending, "sending"},
    };
    SmtpTestCertificate other;
    ASSERT_TRUE(other.ok());
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        server.options.refuseRcpt = c.refuse;
        net::SmtpServer s = to(QStringLiteral("alice"), c.password);
        // Replaces the 20 seconds set by to(), since some cases have to wait for the limit. The
        // script stays connected for 30 seconds after a finished greeting, and its endless one
        // adds a line every 50 milliseconds, so the peer will not end the wait by itself.
        s.timeoutMs = 3000;
        if (!c.trust)
            s.caFile = other.certFile();
        // Started only for the cases that name a greeting, and gone at the end of each turn.
        pennant::testing::PythonPeer peer;
        const pennant::testing::ClosedPort closed;
        if (!c.greeting.isEmpty()) {
            ASSERT_TRUE(peer.startCode(greeter, {c.greeting}));
            s.port = peer.port();
        } else if (QLatin1String(c.what) == QLatin1String("nobody listening")) {
            // This case is picked by its label, so a change to the label in the table has to be
            // made here too. The remaining cases keep the port of the fixture's server.
            s.port = closed.port();
        }
        net::MailMessage m;
        m.fromAddress = QStringLiteral("me@x.example");
        m.to = {QStringLiteral("you@y.example")};
        const net::SmtpResult r = net::sendMail(s, m);
        EXPECT_FALSE(r.ok);
        // The stages are compared as numbers so that a mismatch prints readable values.
        EXPECT_EQ(int(r.stage), int(c.stage)) << r.error.toStdString();
        // The port is taken from s because it differs by case: the script's, the closed one or the
        // test server's.
        EXPECT_TRUE(r.error.contains(QStringLiteral("127.0.0.1:%1").arg(s.port))) << r.error.toStdString();
        EXPECT_TRUE(r.error.contains(QStringLiteral("failed while ") + c.words)) << r.error.toStdString();
    }
    EXPECT_TRUE(server.received().isEmpty());
}

// A server's refusal reaches the person in the server's own words, with the
// stage and the step it refused: the recipient it does not know, the sender,
// the message, the login, the greeting; a reply of several lines is read whole.
TEST(SmtpRefusals, EachFailureNamesItsStepAndTheServersReason)
{
    // python3 -c <script> <port> <step> <reply>: a plain server that answers
    // every command with 250 (354 to DATA) except the step, which gets the reply.
    const QString peerScript = QStringLiteral(R"(import socket, sys, threading
step, answer = sys.argv[2], sys.argv[3].encode().replace(b'|', b'\r\n')
def serve(c):
    f = c.makefile('rb')
    try:
        if step == 'GREETING':
            c.sendall(answer + b'\r\n')
            f.readline()
            return
        c.sendall(b'220 peer ready\r\n')
        while True:
            line = f.readline()
            if not line:
                return
            verb = line.split(b' ')[0].strip().upper().split(b':')[0]
            if verb == b'QUIT':
                c.sendall(b'221 bye\r\n')
                return
            if verb == step.encode() or (step == 'EHLO' and verb == b'HELO'):
                c.sendall(answer + b'\r\n')
                continue
            if verb == b'DATA':
                c.sendall(b'354 go on\r\n')
                while True:
                    body = f.readline()
                    if not body or body in (b'.\r\n', b'.\n'):
                        break
                c.sendall((answer if step == 'END' else b'250 queued') + b'\r\n')
                continue
            c.sendall(b'250 ok\r\n')
    except OSError:
        pass
    finally:
        c.close()
s = socket.socket()
s.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
s.bind(('127.0.0.1', int(sys.argv[1])))
s.listen(8)
while True:
    c, _ = s.accept()
    threading.Thread(target=serve, args=(c,), daemon=True).start()
)");
    using Stage = net::SmtpResult::Stage;
    // step is the command the peer refuses, or one of two moments that are no command: GREETING,
    // right after connecting, and END, after the message's final dot. A '|' in reply stands for a
    // line break.
    struct Case
    {
        const char *step;
        const char *reply;
        Stage stage;
        QString expected; // after "failed while "
    };
    // Temporary refusals (450) are worded like permanent ones (550). The END reply has two lines:
    // the code 552 is kept from the first and dropped from the second, and the texts are joined
    // with a blank, which is why 5.3.4 appears twice. For EHLO the peer refuses HELO as well, so
    // falling back to the older command does not get past it, and the failure still belongs to the
    // greeting stage.
    const Case cases[] = {
        {"RCPT", "550 5.1.1 No such mailbox here", Stage::Sending,
         "sending the message: the server refused the recipient <you@y.example>: \"550 5.1.1 No such mailbox here\""},
        {"RCPT", "450 4.2.1 Mailbox busy, try later", Stage::Sending,
         "sending the message: the server refused the recipient <you@y.example>: \"450 4.2.1 Mailbox busy, try later\""},
        {"MAIL", "553 5.7.1 Sender address rejected: not owned by you", Stage::Sending,
         "sending the message: the server refused the sender <me@x.example>: \"553 5.7.1 Sender address rejected: not "
         "owned by you\""},
        {"DATA", "554 5.5.1 No valid recipients", Stage::Sending,
         "sending the message: the server refused to take the message: \"554 5.5.1 No valid recipients\""},
        {"END", "552-5.3.4 Message size exceeds fixed limit|552 5.3.4 of this server", Stage::Sending,
         "sending the message: the server refused the message once it was sent: \"552 5.3.4 Message size exceeds "
         "fixed limit 5.3.4 of this server\""},
        {"EHLO", "554 5.7.1 Client host blocked", Stage::Greeting, "waiting for the server's greeting: the server "
                                                                 "refused the hello: \"554 5.7.1 Client host blocked\""},
        {"GREETING", "554 5.3.2 No service here today", Stage::Greeting,
         "waiting for the server's greeting: the server refused the connection: \"554 5.3.2 No service here today\""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.reply);
        pennant::testing::PythonPeer peer;
        // A new peer for each case, since the step and its reply are fixed when the script starts.
        ASSERT_TRUE(peer.startCode(peerScript, {QString::fromLatin1(c.step), QString::fromLatin1(c.reply)}));
        net::SmtpServer s;
        s.host = QStringLiteral("127.0.0.1");
        s.port = peer.port();
        s.plainWithoutLogin = true; // the peer offers no TLS; nothing logs in
        s.connectTimeoutMs = 5000;
        s.timeoutMs = 20000;
        net::MailMessage m;
        m.fromAddress = QStringLiteral("me@x.example");
        m.to = {QStringLiteral("you@y.example")};
        m.subject = QStringLiteral("s");
        m.body = QStringLiteral("body");
        const net::SmtpResult r = net::sendMail(s, m);
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(int(r.stage), int(c.stage)) << r.error.toStdString();
        // The whole sentence is compared, so any change of wording, quoting or order in the error
        // has to be repeated in the table.
        EXPECT_EQ(r.error, QStringLiteral("Sending mail through 127.0.0.1:%1 failed while ").arg(s.port) + c.expected);
    }
}

// The login's refusal in the server's words, over TLS.
TEST_F(Smtp, ARefusedLoginGivesTheServersWords)
{
    net::MailMessage m;
    m.fromAddress = QStringLiteral("me@x.example");
    m.to = {QStringLiteral("you@y.example")};
    // The login is refused after STARTTLS, so this also shows that a reply read over the encrypted
    // connection reaches the error text.
    const net::SmtpResult r = net::sendMail(to(QStringLiteral("alice"), QStringLiteral("wrong")), m);
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(r.error.endsWith(QStringLiteral("failed while logging in: the server refused the login: "
                                                "\"535 Authentication failed\"")))
        << r.error.toStdString();
    EXPECT_FALSE(r.error.contains(QStringLiteral("wrong"))) << "the password is never shown";
    // With the right password the same server now lets the client in and refuses one step later;
    // the error must then speak of the recipient and no longer of the login.
    server.options.refuseRcpt = 550;
    const net::SmtpResult refused = net::sendMail(to(), m);
    EXPECT_TRUE(refused.error.endsWith(QStringLiteral("the server refused the recipient <you@y.example>: \"550 Mailbox "
                                                      "unavailable\"")))
        << refused.error.toStdString();
}

TEST_F(Smtp, NoServerAndUnreadableAttachmentsFailBeforeSending)
{
    net::MailMessage m;
    m.fromAddress = QStringLiteral("me@x.example");
    m.to = {QStringLiteral("you@y.example")};
    net::SmtpServer gone = to();
    const pennant::testing::ClosedPort closed;
    // Everything but the port stays valid, so the missing server is the sole reason to fail.
    gone.port = closed.port();
    net::SmtpResult r = net::sendMail(gone, m);
    EXPECT_FALSE(r.ok);
    EXPECT_FALSE(r.error.isEmpty());

    // A path in the temporary folder at which no file was ever created.
    m.attachments = {dir.filePath(QStringLiteral("missing.pdf"))};
    r = net::sendMail(to(), m);
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(r.error.contains(QStringLiteral("missing.pdf")));
    // Holds for both sends: the first went to another port, and the second must find the
    // unreadable attachment before it says anything to the server, or the log would hold at least
    // a hello.
    EXPECT_TRUE(server.commands().isEmpty());
}

TEST(SmtpAddresses, SplitAndBare)
{
    // Commas, semicolons and line breaks all separate addresses. Blanks around them are trimmed
    // and empty pieces dropped, so the blank line and the last comma add nothing and three
    // addresses remain.
    EXPECT_EQ(net::splitAddresses(QStringLiteral(" a@x , b@y;\r\nc@z\n\n ,")), (QStringList{"a@x", "b@y", "c@z"}));
    EXPECT_TRUE(net::splitAddresses(QStringLiteral(" \r\n ")).isEmpty());
    // With angle brackets, what stands between them is the address; without them the text itself
    // is, less the blanks around it.
    EXPECT_EQ(net::bareAddress(QStringLiteral("Zoë <z@x.example>")), QStringLiteral("z@x.example"));
    EXPECT_EQ(net::bareAddress(QStringLiteral(" z@x.example ")), QStringLiteral("z@x.example"));
}

TEST(SmtpCompose, NonAsciiSubjectAndFileNamesAreEncoded)
{
    QTemporaryDir dir;
    QFile f(dir.filePath(QStringLiteral("Ergebnis Müller.txt")));
    f.open(QIODevice::WriteOnly);
    f.write("x");
    // Closing writes the byte out before composeMessage opens the file by its path.
    f.close();
    net::MailMessage m;
    m.fromAddress = QStringLiteral("me@x.example");
    m.to = {QStringLiteral("you@y.example")};
    m.subject = QStringLiteral("Zoë");
    m.attachments = {f.fileName()};
    QByteArray out;
    QString error;
    ASSERT_TRUE(net::composeMessage(m, &out, &error));
    const ParsedMail mail = ParsedMail::parse(out);
    // "Zoë" is the bytes 5a 6f c3 ab in UTF-8, in Base64 Wm/Dqw==, so the header reads
    // =?UTF-8?B?Wm/Dqw==?=. The parser leaves the subject encoded, so the test sees the form that
    // was written.
    EXPECT_EQ(mail.headers.value(QStringLiteral("subject")), QStringLiteral("=?UTF-8?B?") + QString::fromLatin1(QStringLiteral("Zoë").toUtf8().toBase64()) + QStringLiteral("?="));
    EXPECT_TRUE(mail.files.contains(QStringLiteral("Ergebnis Müller.txt")));
    // In UTF-8 both ë and ü begin with the byte c3, so its absence from the whole message shows
    // that neither the subject nor the file name went out raw.
    EXPECT_FALSE(out.contains(QByteArray("\xc3")));
}

// The workstation's sender name heads the From header; quotes in it stay
// inside it (a line break is refused: see below).
TEST(SmtpCompose, TheSenderNameGoesIntoFrom)
{
    // Without a name the address stands alone, with no angle brackets. An ASCII name is put in
    // quotes, which keeps the comma in "Smith, ..." from splitting the header into two addresses,
    // and quotes inside it get a backslash. A name with other letters becomes an encoded word,
    // which takes no quotes.
    struct Case {
        QString name;
        QString from;
    } cases[] = {
        {QString(), QStringLiteral("me@x.example")},
        {QStringLiteral("Hills Netball"), QStringLiteral("\"Hills Netball\" <me@x.example>")},
        {QStringLiteral("Smith, \"Jo\""), QStringLiteral("\"Smith, \\\"Jo\\\"\" <me@x.example>")},
        {QStringLiteral("Zoë"), QStringLiteral("=?UTF-8?B?") + QString::fromLatin1(QStringLiteral("Zoë").toUtf8().toBase64()) +
                                    QStringLiteral("?= <me@x.example>")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        net::MailMessage m;
        m.fromAddress = QStringLiteral("me@x.example");
        m.fromName = c.name;
        m.to = {QStringLiteral("you@y.example")};
        QByteArray out;
        QString error;
        ASSERT_TRUE(net::composeMessage(m, &out, &error));
        const ParsedMail mail = ParsedMail::parse(out);
        EXPECT_EQ(mail.headers.value(QStringLiteral("from")), c.from);
        EXPECT_FALSE(mail.headers.contains(QStringLiteral("bcc")));
    }
}

TEST(SmtpCompose, LineBreaksInAnyHeaderValueAreRefused)
{
    using Setter = void (*)(net::MailMessage &, const QString &);
    // Each entry puts a value into one field and gives the words by which the error must name that
    // field. The To entry places the bad address second, behind a good one, so checking just the
    // first of a list would not be enough.
    const std::pair<Setter, const char *> fields[] = {
        {[](net::MailMessage &m, const QString &v) { m.fromAddress = v; }, "sender address"},
        {[](net::MailMessage &m, const QString &v) { m.fromName = v; }, "sender name"},
        {[](net::MailMessage &m, const QString &v) { m.to = {QStringLiteral("a@x.example"), v}; }, "To address"},
        {[](net::MailMessage &m, const QString &v) { m.cc = {v}; }, "Cc address"},
        {[](net::MailMessage &m, const QString &v) { m.bcc = {v}; }, "Bcc address"},
        {[](net::MailMessage &m, const QString &v) { m.subject = v; }, "subject"},
        {[](net::MailMessage &m, const QString &v) { m.mailer = v; }, "mailer name"},
    };
    // CR LF, LF alone and CR alone all count as line breaks. Any of them would end the header
    // early and let the rest of the value pass as a header of its own, such as an additional Bcc.
    for (const QString &value : {QStringLiteral("b@y.example\r\nBcc: evil@z.example"),
                                 QStringLiteral("b@y.example\nX-Injected: 1"), QStringLiteral("b@y.example\rX: 1")}) {
        for (const auto &[set, what] : fields) {
            net::MailMessage m;
            // A valid sender and recipient are set first and one field is then overwritten, so the
            // refusal can be due to that field alone.
            m.fromAddress = QStringLiteral("me@x.example");
            m.to = {QStringLiteral("you@y.example")};
            set(m, value);
            // Filled beforehand to show that a refusal leaves the caller's buffer as it was,
            // without a half-built message in it.
            QByteArray out("untouched");
            QString error;
            EXPECT_FALSE(net::composeMessage(m, &out, &error)) << what;
            EXPECT_TRUE(error.contains(QLatin1String(what)) && error.contains("line break")) << error.toStdString();
            EXPECT_EQ(out, "untouched");
        }
    }
    // The send refuses it before any connection is tried.
    net::MailMessage m;
    m.fromAddress = QStringLiteral("me@x.example");
    m.to = {QStringLiteral("you@y.example")};
    m.subject = QStringLiteral("Hi\r\nBcc: evil@z.example");
    net::SmtpServer nowhere;
    nowhere.host = QStringLiteral("127.0.0.1");
    // No server is expected at this port. If the connection were tried first, the error would be
    // about connecting and would not mention a line break.
    nowhere.port = 1;
    const net::SmtpResult r = net::sendMail(nowhere, m);
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(r.error.contains("line break")) << r.error.toStdString();
}

} // namespace
