/*
 * Makes a throwaway certificate with openssl, answers SMTP clients on a background thread, and
 * takes a received message apart for checking. A test makes the certificate, sets the options,
 * starts the server, lets the program send, then reads copies of what arrived and may hand the
 * message bytes to the parser. The server thread accepts a connection, talks to it until it ends,
 * and only then takes the next. Both threads share the recorded messages and commands under a
 * mutex, while the options are read without one, so they must be set before the start. The
 * certificate files are read again for each connection and must outlive the server's use.
 */
#pragma once

// A small SMTP server for tests, on 127.0.0.1 on a free port, in a thread of its own:
// greeting, EHLO, STARTTLS (with a certificate the test makes; or, with offerTls off,
// none, as an older server), AUTH PLAIN after TLS,
// MAIL, RCPT (refused with a chosen code when asked), DATA and QUIT. It keeps what it
// received: the envelope, the login and the message text.
//
//     SmtpTestCertificate cert;                // made with openssl in a scratch folder
//     SmtpTestServer server;
//     server.options.user = "alice"; server.options.password = "pw";
//     ASSERT_TRUE(server.start(cert));
//     ... send to 127.0.0.1:server.port(), trusting cert.certFile() ...
//     SmtpTestServer::Received r = server.received().at(0);

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QList>
#include <QMap>
#include <QRegularExpression>
#include <QUrl>
#include <QProcess>
#include <QSslCertificate>
#include <QSslKey>
#include <QSslSocket>
#include <QStringList>
#include <QTcpServer>
#include <QTemporaryDir>

#include <atomic>
#include <future>
#include <mutex>
#include <thread>

namespace pennant::testing {

// A self-signed certificate for 127.0.0.1 and localhost.
class SmtpTestCertificate
{
public:
    // Blocks until openssl ends, for up to 60 seconds. Nothing is thrown on failure: a missing
    // program, a timeout or a non-zero exit code shows only in ok().
    SmtpTestCertificate()
    {
        QProcess openssl;
        openssl.setStandardOutputFile(QProcess::nullDevice());
        openssl.setStandardErrorFile(QProcess::nullDevice());
        openssl.start(
            QStringLiteral("openssl"),
            {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"), QStringLiteral("rsa:2048"),
             QStringLiteral("-nodes"), QStringLiteral("-keyout"), keyFile(), QStringLiteral("-out"), certFile(),
             QStringLiteral("-days"), QStringLiteral("2"), QStringLiteral("-subj"), QStringLiteral("/CN=127.0.0.1"),
             QStringLiteral("-addext"), QStringLiteral("subjectAltName=IP:127.0.0.1,DNS:localhost")});
        const bool finished = openssl.waitForFinished(60000);
        m_ok = finished && openssl.exitCode() == 0 && QFile::exists(certFile()) && QFile::exists(keyFile());
    }
    bool ok() const { return m_ok; }
    QString certFile() const { return m_dir.filePath(QStringLiteral("cert.pem")); }
    QString keyFile() const { return m_dir.filePath(QStringLiteral("key.pem")); }

private:
    // The folder and both PEM files go with this object, so the paths from certFile() and
    // keyFile() are valid only while it lives.
    QTemporaryDir m_dir;
    bool m_ok = false;
};

// A message as the test server received it, taken apart: its headers (names in
// lower case, folded lines joined), the text of its text part (decoded) and its
// attached files by name (decoded).
struct ParsedMail
{
    QMap<QString, QString> headers;
    QString text;
    QString textCharset;
    QMap<QString, QByteArray> files;

    // Names become lower case so that look-ups need not care how the sender wrote them. A header
    // that occurs twice keeps its last value.
    static QMap<QString, QString> parseHeaders(const QByteArray &block)
    {
        QMap<QString, QString> out;
        QString last;
        for (const QByteArray &raw : block.split('\n')) {
            QByteArray line = raw;
            if (line.endsWith('\r'))
                line.chop(1);
            // A folded line goes on with the header before it. Its leading blank is kept as the
            // separator: "a" followed by " b" gives "a b".
            if ((line.startsWith(' ') || line.startsWith('\t')) && !last.isEmpty()) {
                out[last] += QString::fromUtf8(line);
                continue;
            }
            const int colon = int(line.indexOf(':'));
            if (colon <= 0)
                continue;
            last = QString::fromUtf8(line.left(colon)).toLower();
            out[last] = QString::fromUtf8(line.mid(colon + 1)).trimmed();
        }
        return out;
    }

    // The value ends at a quote or a semicolon: in "attachment; filename="a.txt"" the name
    // filename gives a.txt. The name is escaped because "filename*" holds a character special to
    // regular expressions. A missing parameter gives a null string.
    static QString parameter(const QString &header, const QString &name)
    {
        const QRegularExpression re(QStringLiteral("%1=\"?([^\";]*)\"?").arg(QRegularExpression::escape(name)),
                                    QRegularExpression::CaseInsensitiveOption);
        const auto m = re.match(header);
        return m.hasMatch() ? m.captured(1) : QString();
    }

    static ParsedMail parse(const QByteArray &data)
    {
        ParsedMail mail;
        const qsizetype split = data.indexOf("\r\n\r\n");
        mail.headers = parseHeaders(data.left(split));
        const QByteArray body = data.mid(split + 4);
        const QString type = mail.headers.value(QStringLiteral("content-type"));
        // Sorts one part by its headers: an attachment goes to files, other plain text to text,
        // and a part of neither kind is dropped. The disposition is tested first, so an attached
        // .txt file does not replace the message text.
        auto takePart = [&mail](const QMap<QString, QString> &h, const QByteArray &content) {
            const QString ct = h.value(QStringLiteral("content-type"));
            QByteArray decoded = content;
            if (h.value(QStringLiteral("content-transfer-encoding")).compare(QStringLiteral("base64"), Qt::CaseInsensitive) == 0)
                decoded = QByteArray::fromBase64(content);
            const QString disposition = h.value(QStringLiteral("content-disposition"));
            if (disposition.startsWith(QStringLiteral("attachment"))) {
                QString name = parameter(disposition, QStringLiteral("filename"));
                // The extended form carries a charset and percent encoding:
                // filename*=UTF-8''a%20b.txt is cut after the two quotes and decoded to "a b.txt".
                if (name.isEmpty())
                    name = QUrl::fromPercentEncoding(parameter(disposition, QStringLiteral("filename*")).section(QStringLiteral("''"), 1).toUtf8());
                mail.files[name] = decoded;
            } else if (ct.startsWith(QStringLiteral("text/plain"))) {
                mail.textCharset = parameter(ct, QStringLiteral("charset"));
                // The bytes are read as UTF-8 whatever the part declares; textCharset keeps the
                // declared name for the test to check.
                mail.text = QString::fromUtf8(decoded);
            }
        };
        if (type.startsWith(QStringLiteral("multipart/"))) {
            const QByteArray boundary = "--" + parameter(type, QStringLiteral("boundary")).toUtf8();
            const QList<QByteArray> pieces = body.split('\n');
            QByteArray current;
            bool inPart = false;
            // Hands over the part gathered so far. Before the first boundary inPart is false, so a
            // preamble yields no part.
            auto finish = [&] {
                if (!inPart)
                    return;
                const qsizetype at = current.indexOf("\r\n\r\n");
                takePart(parseHeaders(current.left(at)), current.mid(at + 4));
                current.clear();
            };
            for (QByteArray line : pieces) {
                if (line.endsWith('\r'))
                    line.chop(1);
                if (line.startsWith(boundary)) {
                    finish();
                    // With boundary "b", the line "--b" opens a part and "--b--" closes the last
                    // one, after which the remaining lines are ignored.
                    inPart = !line.endsWith("--");
                    continue;
                }
                // Lines are joined again with CR LF, so a part that is not base64 keeps the line
                // end that stood before the boundary.
                if (inPart)
                    current += line + "\r\n";
            }
        } else {
            takePart(mail.headers, body);
        }
        return mail;
    }
};

class SmtpTestServer
{
public:
    struct Options
    {
        QString user = QStringLiteral("alice");
        QString password = QStringLiteral("secret");
        bool requireAuth = true;
        int refuseRcpt = 0; // an answer code (e.g. 550) for every RCPT; 0 accepts
        bool offerTls = true; // false: no STARTTLS offered, and AUTH taken over the plain connection
    };
    struct Received
    {
        QString from;
        QStringList rcpt;
        QByteArray data; // the message text, dot-stuffing undone, lines ending in CR LF
        // The last login tried on the connection, filled in even when it was refused.
        QString authUser, authPassword;
        bool tls = false;
    };

    Options options;

    ~SmtpTestServer() { stop(); }

    // Waits until run() reports its port, so clients can connect as soon as this returns true;
    // port 0 means that listening failed. Call stop() before starting again, even after a failure,
    // because assigning over a joinable std::thread terminates the program. Earlier messages and
    // commands are kept across starts.
    bool start(const SmtpTestCertificate &cert)
    {
        m_cert = cert.certFile();
        m_key = cert.keyFile();
        std::promise<int> port;
        auto ready = port.get_future();
        m_stop = false;
        m_thread = std::thread([this, &port] { run(port); });
        m_port = ready.get();
        return m_port > 0;
    }

    // Blocks until the thread sees the flag: about 100 ms when idle, but up to 10 seconds when a
    // connected client stays silent.
    void stop()
    {
        m_stop = true;
        if (m_thread.joinable())
            m_thread.join();
    }

    int port() const { return m_port; }

    QList<Received> received() const
    {
        std::lock_guard lock(m_mutex);
        return m_received;
    }
    // Every command line the clients sent (AUTH lines masked).
    QStringList commands() const
    {
        std::lock_guard lock(m_mutex);
        return m_commands;
    }

private:
    class Listener : public QTcpServer
    {
    public:
        QList<qintptr> pending;

    protected:
        // Keeps the raw descriptor instead of letting QTcpServer make a plain QTcpSocket, so that
        // serve() can give it to a QSslSocket.
        void incomingConnection(qintptr handle) override { pending << handle; }
    };

    void run(std::promise<int> &port)
    {
        Listener listener;
        if (!listener.listen(QHostAddress::LocalHost, 0)) {
            port.set_value(0);
            return;
        }
        port.set_value(listener.serverPort());
        while (!m_stop) {
            // The short wait lets the loop look at m_stop again when nobody connects.
            if (listener.pending.isEmpty() && !listener.waitForNewConnection(100))
                continue;
            while (!listener.pending.isEmpty())
                serve(listener.pending.takeFirst());
        }
    }

    // Gives one line without its line end. False means that the client closed, stayed silent for
    // 10 seconds or the server is stopping; serve() then drops the connection.
    bool readLine(QSslSocket &s, QByteArray *line)
    {
        while (!s.canReadLine()) {
            if (m_stop || !s.waitForReadyRead(10000))
                return false;
        }
        *line = s.readLine();
        if (line->endsWith("\r\n"))
            line->chop(2);
        else if (line->endsWith('\n'))
            line->chop(1);
        return true;
    }

    static void reply(QSslSocket &s, const QByteArray &text)
    {
        s.write(text + "\r\n");
        s.flush();
        // This thread runs no event loop, so the bytes must be pushed out here.
        s.waitForBytesWritten(5000);
    }

    // Called for command lines only: message text and a login sent on a line of its own are read
    // directly in serve() and never recorded.
    void note(const QByteArray &line)
    {
        std::lock_guard lock(m_mutex);
        m_commands << (line.toUpper().startsWith("AUTH") ? QStringLiteral("AUTH ***") : QString::fromUtf8(line));
    }

    void serve(qintptr handle)
    {
        QSslSocket s;
        if (!s.setSocketDescriptor(handle))
            return;
        s.setLocalCertificate(QSslCertificate::fromPath(m_cert).value(0));
        QFile keyFile(m_key);
        keyFile.open(QIODevice::ReadOnly);
        s.setPrivateKey(QSslKey(keyFile.readAll(), QSsl::Rsa));
        Received r;
        bool authed = false;
        reply(s, "220 127.0.0.1 test SMTP ready");
        QByteArray line;
        while (readLine(s, &line)) {
            note(line);
            const qsizetype space = line.indexOf(' ');
            const QByteArray verb = (space < 0 ? line : line.left(space)).toUpper();
            const QByteArray arg = space > 0 ? line.mid(space + 1) : QByteArray();
            if (verb == "EHLO" || verb == "HELO") {
                // AUTH is offered only once the connection is encrypted, or when TLS is off, so a
                // client has to send EHLO again after STARTTLS to see it.
                if (r.tls || !options.offerTls)
                    reply(s, "250-127.0.0.1\r\n250-AUTH PLAIN\r\n250 8BITMIME");
                else
                    reply(s, "250-127.0.0.1\r\n250-STARTTLS\r\n250 8BITMIME");
            } else if (verb == "STARTTLS") {
                // This answer must leave unencrypted, before the handshake begins, as the client
                // starts TLS only after reading it.
                reply(s, "220 Go ahead");
                s.startServerEncryption();
                if (!s.waitForEncrypted(10000))
                    return;
                r.tls = true;
            } else if (verb == "AUTH") {
                if (!r.tls && options.offerTls) {
                    reply(s, "530 Must issue a STARTTLS command first");
                    continue;
                }
                // "PLAIN xyz" gives "xyz". With "PLAIN" alone there is no response yet, and it is
                // asked for below with a 334 answer.
                QByteArray response = arg.mid(arg.indexOf(' ') + 1);
                if (!arg.toUpper().startsWith("PLAIN")) {
                    reply(s, "504 Unrecognized authentication type");
                    continue;
                }
                if (arg.indexOf(' ') < 0) {
                    reply(s, "334 ");
                    if (!readLine(s, &response))
                        return;
                }
                // The decoded form is identity, NUL, user, NUL, password: "\0alice\0secret" splits
                // into "", "alice" and "secret". value() gives an empty field where one is
                // missing, so a malformed login is compared like any other.
                const QList<QByteArray> fields = QByteArray::fromBase64(response).split('\0');
                r.authUser = QString::fromUtf8(fields.value(1));
                r.authPassword = QString::fromUtf8(fields.value(2));
                authed = r.authUser == options.user && r.authPassword == options.password;
                reply(s, authed ? "235 Authentication successful" : "535 Authentication failed");
            } else if (verb == "MAIL") {
                if (options.requireAuth && !authed) {
                    reply(s, "530 Authentication required");
                    continue;
                }
                // "FROM:<a@b>" is stored as "<a@b>": the angle brackets stay, and so do parameters
                // after the address.
                r.from = QString::fromUtf8(arg.mid(arg.indexOf(':') + 1)).trimmed();
                // A connection may carry several messages, so recipients of the previous one must
                // not remain.
                r.rcpt.clear();
                reply(s, "250 OK");
            } else if (verb == "RCPT") {
                if (options.refuseRcpt) {
                    reply(s, QByteArray::number(options.refuseRcpt) + " Mailbox unavailable");
                    continue;
                }
                r.rcpt << QString::fromUtf8(arg.mid(arg.indexOf(':') + 1)).trimmed();
                reply(s, "250 OK");
            } else if (verb == "DATA") {
                reply(s, "354 End data with <CR><LF>.<CR><LF>");
                QByteArray data;
                while (true) {
                    if (!readLine(s, &line))
                        return;
                    // The end mark is tested before the dot is removed: "." ends the message,
                    // while a stuffed ".." becomes a text line ".".
                    if (line == ".")
                        break;
                    if (line.startsWith('.'))
                        line.remove(0, 1);
                    data += line + "\r\n";
                }
                r.data = data;
                {
                    // Stored before the 250 answer, so a client that has seen its message accepted
                    // will find it in received(). The block releases the lock before the network
                    // write.
                    std::lock_guard lock(m_mutex);
                    m_received << r;
                }
                reply(s, "250 OK queued");
            } else if (verb == "RSET") {
                r.rcpt.clear();
                reply(s, "250 OK");
            } else if (verb == "QUIT") {
                reply(s, "221 Bye");
                s.disconnectFromHost();
                if (s.state() != QAbstractSocket::UnconnectedState)
                    s.waitForDisconnected(2000);
                return;
            } else if (verb == "NOOP") {
                reply(s, "250 OK");
            } else {
                reply(s, "502 Command not implemented");
            }
        }
    }

    QString m_cert, m_key;
    std::thread m_thread;
    // Set by the thread calling stop() and polled by the server thread, hence atomic.
    std::atomic<bool> m_stop{false};
    int m_port = 0;
    mutable std::mutex m_mutex;
    QList<Received> m_received;
    QStringList m_commands;
};

} // namespace pennant::testing
