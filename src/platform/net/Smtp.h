#pragma once

// Sending one e-mail through an SMTP server over libcurl.
//
//     net::SmtpServer server{"mail.example.org", 587, "me", "secret"};
//     net::MailMessage m;
//     m.fromAddress = "me@example.org";
//     m.to = net::splitAddresses("a@x, b@y");
//     m.subject = "Fixtures"; m.body = "..."; m.attachments = {"/tmp/round1.pdf"};
//     net::SmtpResult r = net::sendMail(server, m, [](qint64 sent, qint64 total) { ... });
//
// The connection asks for TLS with the STARTTLS command after the greeting
// and refuses to go on without it (unless plainWithoutLogin allows a server
// that offers none, for a message sent without a login); the server's certificate is
// checked against the system's trusted authorities (or the file caFile names)
// and its name against the host. A user name logs in (the mechanisms the
// server offers); without one no login is tried.
//
// The message: From is the sender's address, To and Cc carry their lists,
// every address of To, Cc and Bcc goes into the envelope and Bcc into no
// header. The body is plain text in UTF-8; each attachment is one part named
// by its file's base name. The message is composed in full before the
// connection is made: an attachment that cannot be read fails the send before
// anything goes out.

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>

namespace pennant::net {

struct SmtpServer
{
    QString host;
    int port = 25;
    QString userName; // empty: no login
    QString password;
    QString caFile;   // trusted certificates (PEM); empty: the system's
    // False (the default): no mail without TLS. True: TLS whenever the server
    // offers STARTTLS, else the message goes over the plain connection, but
    // only without a login: a password never goes out without TLS.
    bool plainWithoutLogin = false;
    int connectTimeoutMs = 30000;
    int timeoutMs = 300000; // for the whole conversation
};

// The message's priority, highest first, as the X-Priority header numbers
// them 1 to 5 (3 is normal).
enum class MailPriority { Highest = 0, High, Normal, Low, Lowest };

struct MailMessage
{
    QString fromAddress;
    QString fromName;
    QStringList to, cc, bcc; // one address an item ("Name <addr>" or "addr")
    QString subject;
    QString body;
    QStringList attachments; // file paths
    QString mailer = QStringLiteral("Pennantry");
    MailPriority priority = MailPriority::Normal; // X-Priority and Importance
    bool returnReceipt = false; // a read receipt to the sender (Disposition-Notification-To)
};

struct [[nodiscard]] SmtpResult
{
    bool ok = false;
    QString error; // what went wrong, naming the server; empty on success
    // Where it went wrong: connecting (no server set, the connection, TLS,
    // the certificate), the server's greeting and hello (a reply that never
    // ends, one too long, an unknown code), the login, or while the message
    // was composed or went out. The error names it too.
    enum class Stage { Connecting, Greeting, Login, Sending };
    Stage stage = Stage::Sending;
    bool stopped = false; // the caller's Stop asked to end it
};

// Bytes of the message sent so far and its size.
using SmtpProgressCallback = std::function<void(qint64 sent, qint64 total)>;

// The addresses of a free-text list: items separated by ",", ";" or line
// breaks, each trimmed; empty items are left out.
QStringList splitAddresses(const QString &text);

// The bare address of an item: the text between "<" and ">" when it has
// them, else the trimmed item.
QString bareAddress(const QString &item);

// The message as it goes over the wire (lines ending in CR LF). False with
// Error when an attachment cannot be read, there is no recipient, or a header
// value (address, name, subject, mailer, attachment name) holds CR or LF.
bool composeMessage(const MailMessage &message, QByteArray *out, QString *error);

// Sends Message; one without a sender address is refused before any
// connection. Progress, when given, is called as the message goes out.
// Stop, when given, is asked as the conversation goes on (also while it
// connects); true ends it at once, the connection dropped.
SmtpResult sendMail(const SmtpServer &server, const MailMessage &message,
                    const SmtpProgressCallback &progress = {}, const std::function<bool()> &stop = {});

} // namespace pennant::net
