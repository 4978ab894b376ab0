/*
 * Builds a mail message as MIME text and hands it to an SMTP server through libcurl. sendMail
 * first has composeMessage turn the fields and attachments into one byte array, so a bad header
 * value or unreadable attachment ends the call before any connection is made. During the blocking
 * transfer libcurl calls back into readMessage for the bytes, onProgress for reporting and
 * stopping, and onTrace for the dialogue with the server. Those callbacks leave their findings in
 * an Upload and a Conversation on sendMail's stack. After a failure, sendMail turns these into a
 * stage and an error text.
 */
#include "platform/net/Smtp.h"

#include "platform/net/Curl.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QRegularExpression>
#include <QTimeZone>
#include <QUuid>

#include <algorithm>
#include <cstring>
#include <memory>

namespace pennant::net {

namespace {

const QByteArray CRLF = QByteArrayLiteral("\r\n");

// Tab and the codes 32 to 126 pass; line breaks, other control characters and 127 do not, so a
// text holding one gets encoded like a non-ASCII one. An empty text passes.
bool isAscii(const QString &text)
{
    for (const QChar c : text)
        if (c.unicode() > 126 || (c.unicode() < 32 && c != QLatin1Char('\t')))
            return false;
    return true;
}

// An RFC 2047 encoded word (or several, folded) for a header text that is not plain ASCII.
QByteArray headerText(const QString &text)
{
    if (isAscii(text))
        return text.toUtf8();
    QByteArray out;
    QString chunk;
    // Adjacent encoded words are separated by a fold (line break and blank), which a reader drops
    // when decoding, so the chunks join up again without a gap.
    auto flush = [&] {
        if (chunk.isEmpty())
            return;
        if (!out.isEmpty())
            out += "\r\n ";
        out += "=?UTF-8?B?" + chunk.toUtf8().toBase64() + "?=";
        chunk.clear();
    };
    for (int i = 0; i < text.size(); ++i) {
        chunk += text.at(i);
        // A surrogate pair stays in one chunk: each half converted to UTF-8 alone would become a
        // replacement character.
        if (text.at(i).isHighSurrogate() && i + 1 < text.size())
            chunk += text.at(++i);
        // Keeps an encoded word below the 75 characters RFC 2047 allows. A chunk of 38 bytes can
        // still take a 4-byte character; its 42 bytes become 56 in base64, and with the 12
        // characters around them make 68.
        if (chunk.toUtf8().size() >= 39)
            flush();
    }
    flush();
    return out;
}

// One address item for a header: a display name that is not ASCII is encoded.
QByteArray headerAddress(const QString &item)
{
    const QString trimmed = item.trimmed();
    const int lt = int(trimmed.lastIndexOf(QLatin1Char('<')));
    // An item that starts with "<" has no name to encode and goes out as it is, as does one
    // without brackets.
    if (lt > 0 && trimmed.endsWith(QLatin1Char('>'))) {
        QString name = trimmed.left(lt).trimmed();
        // The quotes are header syntax, not part of the name; inside an encoded word they would be
        // shown to the reader. An ASCII name keeps them, because the whole item is then returned
        // unchanged.
        if (name.size() >= 2 && name.startsWith(QLatin1Char('"')) && name.endsWith(QLatin1Char('"')))
            name = name.mid(1, name.size() - 2);
        if (!isAscii(name))
            return headerText(name) + " " + trimmed.mid(lt).toUtf8();
    }
    return trimmed.toUtf8();
}

// The From header: the sender's display name (quoted, or encoded when it is
// not ASCII; line breaks dropped) before the address, or the address alone.
QByteArray fromHeader(const QString &name, const QString &address)
{
    QString n = name;
    n.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
    n = n.simplified();
    if (n.isEmpty())
        return address.toUtf8();
    if (!isAscii(n))
        return headerText(n) + " <" + address.toUtf8() + '>';
    // Backslashes are doubled first; the other way round, the backslash put before a quote would
    // itself be doubled and the quote would end the string early.
    n.replace(QLatin1Char('\\'), QStringLiteral("\\\\")).replace(QLatin1Char('"'), QStringLiteral("\\\""));
    return '"' + n.toUtf8() + "\" <" + address.toUtf8() + '>';
}

// Puts each address on a line of its own, the blank after the line break marking it as a
// continuation of the header. An empty list gives empty text, so the caller leaves the header out
// in that case.
QByteArray addressList(const QStringList &items)
{
    QByteArray out;
    for (const QString &item : items) {
        if (!out.isEmpty())
            out += ",\r\n ";
        out += headerAddress(item);
    }
    return out;
}

QByteArray base64Lines(const QByteArray &data)
{
    const QByteArray encoded = data.toBase64();
    QByteArray out;
    // Room for the text plus two bytes per line break: 100 bytes encode to 136 characters, which
    // make lines of 76 and 60, and 136 + 2 + 2 = 140 is exactly what is written.
    out.reserve(encoded.size() + encoded.size() / 76 * 2 + 2);
    for (qsizetype at = 0; at < encoded.size(); at += 76)
        out += encoded.mid(at, 76) + CRLF;
    return out;
}

// Escapes as fromHeader does, backslashes before quotes for the same reason.
QByteArray quotedParameter(const QString &name)
{
    QString escaped = name;
    escaped.replace(QLatin1Char('\\'), QStringLiteral("\\\\")).replace(QLatin1Char('"'), QStringLiteral("\\\""));
    return '"' + escaped.toUtf8() + '"';
}

// name="..." and filename="..." of an attachment part (RFC 2231 for names that are not ASCII).
QByteArray fileParameters(const QString &baseName, bool forDisposition)
{
    if (isAscii(baseName))
        return (forDisposition ? "filename=" : "name=") + quotedParameter(baseName);
    // The two quote marks after the charset enclose an empty language tag; the name follows as
    // percent-encoded UTF-8 and needs no quoting.
    if (forDisposition)
        return "filename*=UTF-8''" + baseName.toUtf8().toPercentEncoding();
    // The folds headerText puts between encoded words become plain blanks here, so that the quoted
    // value stays on one line.
    return "name=\"" + headerText(baseName).replace("\r\n ", " ") + '"';
}

QByteArray dateHeader()
{
    const QDateTime now = QDateTime::currentDateTime();
    // The offset in minutes. The sign is written separately from the absolute value: -12600
    // seconds are -210 minutes and give "-0330", and for an offset of -30 minutes the hours alone
    // would be 0 and lose the sign.
    const int offset = now.offsetFromUtc() / 60;
    const QString zone = QStringLiteral("%1%2%3")
                             .arg(offset < 0 ? QLatin1Char('-') : QLatin1Char('+'))
                             .arg(qAbs(offset) / 60, 2, 10, QLatin1Char('0'))
                             .arg(qAbs(offset) % 60, 2, 10, QLatin1Char('0'));
    // The C locale gives the English day and month names the header requires, whatever language
    // the system uses.
    return QLocale::c().toString(now, QStringLiteral("ddd, dd MMM yyyy hh:mm:ss ")).toLatin1() + zone.toLatin1();
}

QByteArray textBody(const QString &body)
{
    QString text = body;
    // Every kind of line break is first reduced to "\n" and then expanded, so "a\r\nb\rc" becomes
    // "a\r\nb\r\nc" and an existing "\r\n" is not doubled.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    text.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    return base64Lines(text.toUtf8());
}

// The state readMessage and onProgress share during one transfer. The pointers are borrowed, so
// what they point to must outlive curl_easy_perform.
struct Upload
{
    const QByteArray *data = nullptr;
    qsizetype at = 0;
    const SmtpProgressCallback *progress = nullptr;
    const std::function<bool()> *stop = nullptr;
    // Lets sendMail tell a stop the caller asked for from a real failure.
    bool stopped = false;
};

// Copies the next piece of the message, at most size * count bytes, and moves the position on.
// Once nothing is left it returns 0, which libcurl takes as the end of the data.
size_t readMessage(char *buffer, size_t size, size_t count, void *user)
{
    auto *u = static_cast<Upload *>(user);
    const qsizetype left = u->data->size() - u->at;
    const qsizetype n = qMin<qsizetype>(left, qsizetype(size * count));
    if (n > 0) {
        std::memcpy(buffer, u->data->constData() + u->at, size_t(n));
        u->at += n;
    }
    return size_t(n);
}

int onProgress(void *user, curl_off_t, curl_off_t, curl_off_t, curl_off_t ulnow)
{
    auto *u = static_cast<Upload *>(user);
    // Both the pointer and the function behind it are tested, since calling an empty std::function
    // throws. The total reported is the message size, not the figure libcurl passes.
    if (u->progress && *u->progress)
        (*u->progress)(qint64(ulnow), qint64(u->data->size()));
    if (u->stop && *u->stop && (*u->stop)()) {
        u->stopped = true;
        return 1; // ends the transfer
    }
    return 0;
}

// How far the conversation with the server came: whether the server said
// anything, the stage of the last command sent (a line that is no command,
// as a login's encoded name, keeps the stage), that command, and the
// server's last reply (its lines, without what a login sends).
struct Conversation
{
    bool heard = false;
    // Starts at Greeting, so a server that accepts the connection and then stays silent is
    // reported as being waited for.
    SmtpResult::Stage stage = SmtpResult::Stage::Greeting;
    QByteArray verb;      // the last command: "EHLO", "RCPT", ...; "." the message's end; empty: none yet
    QString argument;     // MAIL and RCPT: the address
    QStringList reply;    // the lines of the last reply
    bool replyDone = false;
    bool quitting = false; // QUIT sent: its reply tells nothing of the failure
};

// The longest reply kept; a server that says more is cut there.
constexpr qsizetype LongestReply = 600;

// libcurl's debug callback, which keeps the Conversation current. The data has no terminating
// zero, so it is read by its size. Kinds of data not named here, such as the TLS bytes, are
// ignored; libcurl requires 0 as the return value.
int onTrace(CURL *, curl_infotype type, char *data, size_t size, void *user)
{
    auto *c = static_cast<Conversation *>(user);
    if (c->quitting)
        return 0;
    if (type == CURLINFO_HEADER_IN) {
        c->heard = true;
        // The old reply is dropped when the next one begins, not when it ends, so the last one is
        // still there after the transfer. Lines of one reply that arrive in several calls are
        // collected together.
        if (c->replyDone) {
            c->reply.clear();
            c->replyDone = false;
        }
        for (const QByteArray &part : QByteArray(data, qsizetype(std::min<size_t>(size, 4 * LongestReply))).split('\n')) {
            const QByteArray line = part.trimmed();
            if (line.isEmpty())
                continue;
            // The length is tested before adding, so the kept lines can together exceed the limit
            // by one line; serverRefusal cuts the final text again.
            if (c->reply.join(QString()).size() < LongestReply)
                c->reply << QString::fromUtf8(line.left(LongestReply));
            // "250-..." goes on; "250 ..." (or a bare code) ends the reply.
            c->replyDone = line.size() < 4 || line.at(3) != '-';
        }
    } else if (type == CURLINFO_HEADER_OUT) {
        const QByteArray text = QByteArray(data, qsizetype(std::min<size_t>(size, 600)));
        // Trimming removes the line end of a command without arguments, so "DATA\r\n" gives
        // "DATA".
        const QByteArray verb = text.left(16).split(' ').value(0).trimmed().toUpper();
        if (verb == "QUIT") {
            // From here on the trace is ignored, so the reply to QUIT cannot replace the refusal
            // that caused it.
            c->quitting = true;
            return 0;
        }
        const bool command = verb == "EHLO" || verb == "HELO" || verb == "STARTTLS" || verb == "AUTH" ||
                             verb == "MAIL" || verb == "RCPT" || verb == "DATA";
        if (verb == "EHLO" || verb == "HELO")
            c->stage = SmtpResult::Stage::Greeting;
        else if (verb == "STARTTLS")
            c->stage = SmtpResult::Stage::Connecting;
        else if (verb == "AUTH")
            c->stage = SmtpResult::Stage::Login;
        else if (verb == "MAIL" || verb == "RCPT" || verb == "DATA")
            c->stage = SmtpResult::Stage::Sending;
        if (command) {
            c->verb = verb;
            c->argument.clear();
            if (verb == "MAIL" || verb == "RCPT") {
                const int open = text.indexOf('<'), close = text.indexOf('>', open);
                if (open >= 0 && close > open)
                    c->argument = QString::fromUtf8(text.mid(open, close - open + 1));
            }
        }
        // Also done for a line that is no command. If the connection then breaks without an
        // answer, the reply to an earlier step is not taken for the reason.
        c->reply.clear();
        c->replyDone = false;
    } else if (type == CURLINFO_DATA_OUT) {
        // The message text has no command of its own, so "." stands for it and a later refusal is
        // put down to the message rather than to DATA. The reply to DATA may remain: its code,
        // 354, is below 400 and does not count as a refusal.
        c->stage = SmtpResult::Stage::Sending;
        c->verb = ".";
        c->argument.clear();
    }
    return 0;
}

// The server's refusal in its own words ("550 5.1.1 No such mailbox here"):
// the code once, then the text of every line; empty when its last reply was
// no refusal (a code below 400).
QString serverRefusal(const Conversation &c)
{
    if (c.reply.isEmpty())
        return {};
    const QString first = c.reply.first();
    bool number = false;
    const int code = first.left(3).toInt(&number);
    // Codes from 400 to 599 are the temporary and permanent refusals; a first line that does not
    // start with a number is treated as no refusal.
    if (!number || code < 400 || code > 599)
        return {};
    QStringList words;
    for (const QString &line : c.reply) {
        // Drops the code and the "-" or blank after it from each line, so "550-No such mailbox"
        // and "550 Check the name" become "550 No such mailbox Check the name".
        QString text = line.mid(4).trimmed();
        for (QChar &ch : text)
            if (ch.category() == QChar::Other_Control)
                ch = QLatin1Char(' ');
        if (!text.isEmpty())
            words << text;
    }
    QString reason = QString::number(code);
    if (!words.isEmpty())
        reason += QLatin1Char(' ') + words.join(QLatin1Char(' '));
    return reason.left(LongestReply);
}

// What the refused step was, by the last command sent.
QString refusedStep(const Conversation &c)
{
    // No command had been sent yet, so the refusal came in place of the greeting.
    if (c.verb.isEmpty())
        return QStringLiteral("the server refused the connection");
    if (c.verb == "EHLO" || c.verb == "HELO")
        return QStringLiteral("the server refused the hello");
    if (c.verb == "STARTTLS")
        return QStringLiteral("the server refused the secure connection (STARTTLS)");
    if (c.verb == "AUTH")
        return QStringLiteral("the server refused the login");
    if (c.verb == "MAIL")
        return QStringLiteral("the server refused the sender %1").arg(c.argument);
    if (c.verb == "RCPT")
        return QStringLiteral("the server refused the recipient %1").arg(c.argument);
    if (c.verb == "DATA")
        return QStringLiteral("the server refused to take the message");
    if (c.verb == ".")
        return QStringLiteral("the server refused the message once it was sent");
    return QStringLiteral("the server refused the %1 command").arg(QString::fromLatin1(c.verb));
}

QString stageWords(SmtpResult::Stage stage)
{
    switch (stage) {
    case SmtpResult::Stage::Connecting: return QStringLiteral("connecting");
    case SmtpResult::Stage::Greeting: return QStringLiteral("waiting for the server's greeting");
    case SmtpResult::Stage::Login: return QStringLiteral("logging in");
    // Leaves the switch for the text below, which also serves a value that no case names.
    case SmtpResult::Stage::Sending: break;
    }
    return QStringLiteral("sending the message");
}

// Frees the whole chain, so the unique_ptr needs to hold just its head.
struct SlistDeleter
{
    void operator()(curl_slist *list) const { curl_slist_free_all(list); }
};

} // namespace

QStringList splitAddresses(const QString &text)
{
    static const QRegularExpression separators(QStringLiteral("[,;\\r\\n]"));
    QStringList out;
    for (const QString &part : text.split(separators)) {
        const QString item = part.trimmed();
        if (!item.isEmpty())
            out << item;
    }
    return out;
}

QString bareAddress(const QString &item)
{
    const QString trimmed = item.trimmed();
    const int lt = int(trimmed.lastIndexOf(QLatin1Char('<')));
    const int gt = int(trimmed.lastIndexOf(QLatin1Char('>')));
    if (lt >= 0 && gt > lt)
        return trimmed.mid(lt + 1, gt - lt - 1).trimmed();
    return trimmed;
}

// Checks everything first, then reads the attachments, then builds the text. `out` is assigned at
// the very end, so a failure leaves it as it was; `error` may be null. Bcc recipients count as
// recipients and are checked, but no header names them.
bool composeMessage(const MailMessage &m, QByteArray *out, QString *error)
{
    if (m.to.isEmpty() && m.cc.isEmpty() && m.bcc.isEmpty()) {
        if (error)
            *error = QStringLiteral("The message has no recipients");
        return false;
    }
    // A line break in any header value would end that header and start
    // another of the caller's choosing: refused, whatever the caller passes.
    const auto breaks = [](const QString &v) { return v.contains(QLatin1Char('\r')) || v.contains(QLatin1Char('\n')); };
    const auto refuse = [error](const QString &what) {
        if (error)
            *error = QStringLiteral("The message's %1 holds a line break").arg(what);
        return false;
    };
    if (breaks(m.fromAddress))
        return refuse(QStringLiteral("sender address"));
    if (breaks(m.fromName))
        return refuse(QStringLiteral("sender name"));
    for (const auto &[list, what] : {std::pair{&m.to, "To"}, std::pair{&m.cc, "Cc"}, std::pair{&m.bcc, "Bcc"}})
        for (const QString &item : *list)
            if (breaks(item))
                return refuse(QStringLiteral("%1 address %2").arg(QLatin1String(what), item.simplified()));
    if (breaks(m.subject))
        return refuse(QStringLiteral("subject"));
    if (breaks(m.mailer))
        return refuse(QStringLiteral("mailer name"));
    // Just the file name goes into a header, so a line break in the folder part of the path does
    // no harm to the message.
    for (const QString &path : m.attachments)
        if (breaks(QFileInfo(path).fileName()))
            return refuse(QStringLiteral("attachment name %1").arg(path.simplified()));
    struct Part
    {
        QString name;
        QByteArray data;
    };
    QList<Part> parts;
    // The attachments are held in memory whole, and one that cannot be opened ends the call before
    // any text is built.
    for (const QString &path : m.attachments) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            if (error)
                *error = QStringLiteral("The attachment %1 cannot be read: %2").arg(path, file.errorString());
            return false;
        }
        parts.append({QFileInfo(path).fileName(), file.readAll()});
    }

    const QString from = bareAddress(m.fromAddress);
    // The part after the last "@" goes into the Message-ID, behind a random UUID that makes the ID
    // unique.
    const QString domain = from.contains(QLatin1Char('@')) ? from.section(QLatin1Char('@'), -1) : QStringLiteral("localhost");
    QByteArray msg;
    msg += "Date: " + dateHeader() + CRLF;
    msg += "From: " + fromHeader(m.fromName, from) + CRLF;
    if (!m.to.isEmpty())
        msg += "To: " + addressList(m.to) + CRLF;
    if (!m.cc.isEmpty())
        msg += "Cc: " + addressList(m.cc) + CRLF;
    msg += "Subject: " + headerText(m.subject) + CRLF;
    msg += "Message-ID: <" + QUuid::createUuid().toString(QUuid::WithoutBraces).toLatin1() + '@' + domain.toUtf8() + '>' + CRLF;
    if (!m.mailer.isEmpty())
        msg += "X-Mailer: " + headerText(m.mailer) + CRLF;
    {
        static const char *const names[] = {"Highest", "High", "Normal", "Low", "Lowest"};
        // The bounds keep the index inside the five names. The header counts from 1, so the value
        // 0 is written as "1 (Highest)".
        const int p = qBound(0, int(m.priority), 4);
        msg += "X-Priority: " + QByteArray::number(p + 1) + " (" + names[p] + ')' + CRLF;
        if (p != int(MailPriority::Normal))
            msg += QByteArray("Importance: ") + (p < int(MailPriority::Normal) ? "high" : "low") + CRLF;
    }
    if (m.returnReceipt)
        msg += "Disposition-Notification-To: " + fromHeader(m.fromName, from) + CRLF;
    msg += "MIME-Version: 1.0" + CRLF;
    // These headers end with one line break; both uses below add a second, the empty line that
    // separates headers from body.
    const QByteArray textHeaders = "Content-Type: text/plain; charset=UTF-8" + CRLF +
                                   "Content-Transfer-Encoding: base64" + CRLF;
    if (parts.isEmpty()) {
        msg += textHeaders + CRLF + textBody(m.body);
    } else {
        // The boundary cannot turn up inside a part: the text and the attachments are all base64,
        // which has no underscore.
        const QByteArray boundary = "=_part_" + QUuid::createUuid().toString(QUuid::Id128).toLatin1();
        msg += "Content-Type: multipart/mixed; boundary=\"" + boundary + '"' + CRLF + CRLF;
        msg += "This is a multi-part message in MIME format." + CRLF;
        msg += "--" + boundary + CRLF + textHeaders + CRLF + textBody(m.body);
        // A boundary must start a new line. base64Lines ends its output with a line break, and an
        // empty attachment still has the empty line after its headers.
        for (const Part &p : parts) {
            msg += "--" + boundary + CRLF;
            msg += "Content-Type: application/octet-stream; " + fileParameters(p.name, false) + CRLF;
            msg += "Content-Transfer-Encoding: base64" + CRLF;
            msg += "Content-Disposition: attachment; " + fileParameters(p.name, true) + CRLF + CRLF;
            msg += base64Lines(p.data);
        }
        msg += "--" + boundary + "--" + CRLF;
    }
    *out = msg;
    return true;
}

SmtpResult sendMail(const SmtpServer &server, const MailMessage &message, const SmtpProgressCallback &progress,
                    const std::function<bool()> &stop)
{
    SmtpResult result;
    const QString where = QStringLiteral("%1:%2").arg(server.host).arg(server.port);
    QByteArray data;
    QString composeError;
    // composeMessage does not test for a missing sender, so that is done here.
    if (bareAddress(message.fromAddress).isEmpty()) {
        result.error = QStringLiteral("The message has no sender address, so it was not sent");
        return result;
    }
    if (!composeMessage(message, &data, &composeError)) {
        result.error = composeError;
        return result;
    }
    if (server.host.trimmed().isEmpty()) {
        result.error = QStringLiteral("No outgoing mail server (SMTP) is set");
        result.stage = SmtpResult::Stage::Connecting;
        return result;
    }

    detail::Easy easy;
    if (!easy) {
        result.error = QStringLiteral("The mail connection could not be prepared");
        return result;
    }
    CURL *c = easy.get();
    const QByteArray url = QStringLiteral("smtp://%1:%2").arg(server.host.trimmed()).arg(server.port).toUtf8();
    const QByteArray from = '<' + bareAddress(message.fromAddress).toUtf8() + '>';
    std::unique_ptr<curl_slist, SlistDeleter> rcpt;
    // The envelope decides who receives the mail, and this is where the Bcc addresses go out. An
    // address given twice is added twice.
    for (const QStringList *list : {&message.to, &message.cc, &message.bcc})
        for (const QString &item : *list) {
            const QByteArray address = '<' + bareAddress(item).toUtf8() + '>';
            // The list is released before appending because libcurl returns the same head for a
            // list that has one; reset would otherwise free the list it is being given. libcurl
            // does not copy the list, so it has to live until the transfer is over.
            rcpt.reset(curl_slist_append(rcpt.release(), address.constData()));
        }
    const QByteArray user = server.userName.toUtf8();
    const QByteArray password = server.password.toUtf8();
    const QByteArray caFile = server.caFile.toLocal8Bit();

    Upload upload{&data, 0, &progress, &stop};
    curl_easy_setopt(c, CURLOPT_URL, url.constData());
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "smtp");
    // Keeps libcurl from using signals, which would affect the whole process when several threads
    // run.
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    // TLS whenever offered; a server that offers none gets a message only
    // when it is allowed and no password would go out in the clear.
    const bool plainAllowed = server.plainWithoutLogin && user.isEmpty();
    // With CURLUSESSL_ALL a server without TLS ends the transfer with CURLE_USE_SSL_FAILED, before
    // the login; with CURLUSESSL_TRY it goes on unencrypted. A user name forces the first even
    // when plainWithoutLogin is set.
    curl_easy_setopt(c, CURLOPT_USE_SSL, long(plainAllowed ? CURLUSESSL_TRY : CURLUSESSL_ALL));
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!caFile.isEmpty())
        curl_easy_setopt(c, CURLOPT_CAINFO, caFile.constData());
    if (!user.isEmpty()) {
        curl_easy_setopt(c, CURLOPT_USERNAME, user.constData());
        curl_easy_setopt(c, CURLOPT_PASSWORD, password.constData());
    }
    curl_easy_setopt(c, CURLOPT_MAIL_FROM, from.constData());
    curl_easy_setopt(c, CURLOPT_MAIL_RCPT, rcpt.get());
    curl_easy_setopt(c, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(c, CURLOPT_INFILESIZE_LARGE, curl_off_t(data.size()));
    curl_easy_setopt(c, CURLOPT_READFUNCTION, readMessage);
    curl_easy_setopt(c, CURLOPT_READDATA, &upload);
    curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, onProgress);
    curl_easy_setopt(c, CURLOPT_XFERINFODATA, &upload);
    // libcurl calls onProgress just when this is 0, so `stop` needs it as much as `progress` does.
    curl_easy_setopt(c, CURLOPT_NOPROGRESS, progress || stop ? 0L : 1L);
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, long(server.connectTimeoutMs));
    curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, long(server.timeoutMs));
    // The conversation is followed (commands and replies only; nothing is
    // kept or shown) so that a failure names its stage.
    Conversation conversation;
    curl_easy_setopt(c, CURLOPT_DEBUGFUNCTION, onTrace);
    curl_easy_setopt(c, CURLOPT_DEBUGDATA, &conversation);
    // Without this option libcurl does not call the debug function; with the function set, the
    // trace goes there instead of to stderr.
    curl_easy_setopt(c, CURLOPT_VERBOSE, 1L);

    const CURLcode code = curl_easy_perform(c);
    if (code != CURLE_OK) {
        long answer = 0;
        curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &answer);
        // Stays 0 when no connection was made, which tells a time limit that ran out while
        // connecting from one that ran out later.
        curl_off_t connectedAfter = 0;
        curl_easy_getinfo(c, CURLINFO_CONNECT_TIME_T, &connectedAfter);
        // A failure of the connection or its security comes before the
        // server said anything of its own; a refused login is the login's.
        switch (code) {
        case CURLE_COULDNT_RESOLVE_HOST:
        case CURLE_COULDNT_RESOLVE_PROXY:
        case CURLE_COULDNT_CONNECT:
        case CURLE_SSL_CONNECT_ERROR:
        case CURLE_PEER_FAILED_VERIFICATION:
        case CURLE_SSL_CACERT_BADFILE:
        case CURLE_USE_SSL_FAILED:
            result.stage = SmtpResult::Stage::Connecting;
            break;
        case CURLE_LOGIN_DENIED:
        case CURLE_AUTH_ERROR:
            result.stage = SmtpResult::Stage::Login;
            break;
        default:
            // For codes such as a timeout, the stage comes from the trace once there was a
            // connection: after RCPT it is Sending, without any connection Connecting.
            result.stage = connectedAfter > 0 || conversation.heard ? conversation.stage
                                                                    : SmtpResult::Stage::Connecting;
            break;
        }
        result.stopped = upload.stopped;
        // The server's own words where it refused a step; else the
        // transfer's account of what went wrong.
        const QString refusal = serverRefusal(conversation);
        // A stop comes first, since a reply kept from the server would not be the reason then.
        result.error = upload.stopped ? QStringLiteral("Sending mail through %1 was stopped").arg(where)
                       : !refusal.isEmpty()
                           ? QStringLiteral("Sending mail through %1 failed while %2: %3: \"%4\"")
                                 .arg(where, stageWords(result.stage), refusedStep(conversation), refusal)
                           : QStringLiteral("Sending mail through %1 failed while %2: %3")
                                 .arg(where, stageWords(result.stage), easy.errorText(code));
        // Adds the reply code when no refusal was kept, unless the text already holds the number.
        if (refusal.isEmpty() && answer >= 400 && !result.error.contains(QString::number(answer)))
            result.error += QStringLiteral(" (the server answered %1)").arg(answer);
        // The caller had allowed unencrypted sending, but the login made TLS compulsory; the text
        // explains that in place of the general error.
        if (code == CURLE_USE_SSL_FAILED && server.plainWithoutLogin && !user.isEmpty())
            result.error = QStringLiteral("The mail server %1 does not offer a secure (TLS) connection, so the "
                                          "password was not sent and nothing went out. Send without a login, or "
                                          "through a server that offers TLS.")
                               .arg(where);
        return result;
    }
    // A last report with the full size, so the caller sees the end even if libcurl's last call
    // came earlier.
    if (progress)
        progress(data.size(), data.size());
    result.ok = true;
    return result;
}

} // namespace pennant::net
