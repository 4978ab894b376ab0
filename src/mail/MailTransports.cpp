/*
 * Sends mail through the desktop's own programs and gathers what that needs: recipients, SMTP
 * server choice, online state, stored addresses and zipped attachments. SendMapiMessage passes to
 * SendMapiMail, which, like SendOutlookMail, builds an argument list with DesktopMailCommand and
 * runs it through runDesktopMail. OpenPrivateDesktopMail takes another path: it writes the message
 * to a file only the user can read and opens that file, so the text never appears on a command
 * line. External programs are run by runProgram, which blocks the caller until they end or time
 * out. Lists of addresses and files travel as text with one entry per line, split again by
 * lines().
 */
#include "mail/MailTransports.h"

#include "mail/DesktopMailAccounts.h"

#include "core/EPYCException.h"
#include "core/ErrorBox.h"
#include "core/MailSettings.h"
#include "core/MaindataModule.h"
#include "core/WorkstationSettings.h"
#include "platform/db/Statements.h"
#include "platform/archive/Zip.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"
#include "platform/dialogs/Dialogs.h"
#include "platform/settings/SettingsStore.h"

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QNetworkInformation>
#include <QNetworkProxyFactory>
#include <QProcess>
#include <QStandardPaths>
#include <QTcpSocket>
#include <QUrl>
#include <QUuid>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace pennant::mail {

namespace {

// The pair \r\n is replaced before the single \r, otherwise each Windows line end would turn into
// two breaks. Empty text gives an empty list, where split() alone would give one empty line.
QStringList lines(const QString &text)
{
    QString t = text;
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    if (t.isEmpty())
        return {};
    return t.split(QLatin1Char('\n'));
}

// Blank entries, such as the one left by a trailing line break, are dropped here so that they do
// not become empty command arguments.
QStringList nonEmptyTrimmed(const QStringList &items)
{
    QStringList out;
    for (const QString &item : items)
        if (!item.trimmed().isEmpty())
            out << item.trimmed();
    return out;
}

// The one shared slot for the replacement test set by SetOnlineProbe; while it is empty, IsOnline
// asks the system.
std::function<bool()> &onlineProbe()
{
    static std::function<bool()> probe;
    return probe;
}

QString desktopMailProgram()
{
    return QStandardPaths::findExecutable(QStringLiteral("xdg-email"));
}

// Runs a program and waits for it; false (with Error) when it cannot be
// started, does not end in time or ends with a failure.
bool runProgram(const QString &program, const QStringList &arguments, QString *error, QByteArray *output = nullptr)
{
    QProcess p;
    p.setProgram(program);
    p.setArguments(arguments);
    // With the null device as its input, the program cannot hang waiting for something to be
    // typed.
    p.setStandardInputFile(QProcess::nullDevice());
    p.start();
    if (!p.waitForStarted(10000)) {
        *error = QStringLiteral("%1 could not be started: %2").arg(program, p.errorString());
        return false;
    }
    // The caller is blocked for up to 60 seconds here, after up to 10 seconds for the start.
    if (!p.waitForFinished(60000)) {
        p.kill();
        // The short wait lets the killed process end before the QProcess object is destroyed.
        p.waitForFinished(2000);
        *error = QStringLiteral("%1 did not finish").arg(program);
        return false;
    }
    // The output is handed over before the exit code is checked, so it may be filled even when the
    // result is false.
    if (output)
        *output = p.readAllStandardOutput();
    // A crash is tested separately because the exit code means nothing when the program did not
    // end normally.
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        // The program's own error text is added when there is some, as in "xdg-email ended with
        // code 3: no such file".
        const QString err = QString::fromLocal8Bit(p.readAllStandardError()).trimmed();
        *error = QStringLiteral("%1 ended with code %2%3")
                     .arg(program)
                     .arg(p.exitCode())
                     .arg(err.isEmpty() ? QString() : QStringLiteral(": ") + err);
        return false;
    }
    return true;
}

// Runs a select with the id bound to its single "?". No data module, no connection and a null
// value all give an empty text, so callers cannot tell these cases apart.
QString firstColumn(const QString &sql, int id)
{
    if (!MaindataModuleExists())
        return {};
    db::Connection &conn = MaindataModule().MainFIBDatabase;
    if (!conn.isConnected())
        return {};
    const QVariant value = db::scalar(conn, sql, {id});
    return value.isNull() ? QString() : value.toString();
}

} // namespace

bool ParseRecipientLine(const QString &line, TRecipient *recipient, int recipClass)
{
    QString name, address;
    // Only the first "=" divides the line: "Ann=a=b" gives the name "Ann" and the address "a=b". A
    // line without "=" serves as both name and address.
    const int eq = int(line.indexOf(QLatin1Char('=')));
    if (eq >= 0) {
        name = line.left(eq).trimmed();
        address = line.mid(eq + 1).trimmed();
    } else {
        name = address = line.trimmed();
    }
    // A blank line returns false and leaves the recipient untouched; one side alone is enough for
    // the line to be accepted.
    if (name.isEmpty() && address.isEmpty())
        return false;
    // The address always gets the five characters "SMTP:" in front. SendMapiMail cuts off exactly
    // five again, so the two must change together.
    recipient->Name = name;
    recipient->Address = QStringLiteral("SMTP:") + address;
    recipient->RecipClass = recipClass;
    return true;
}

QList<TRecipient> MapiRecipients(const QStringList &to, const QStringList &cc, const QStringList &bcc)
{
    QList<TRecipient> out;
    // The class follows the position of the list: 1 for to, 2 for cc, 3 for bcc. It goes up after
    // each list, even an empty one, so an empty cc list does not shift bcc.
    int recipClass = 1;
    for (const QStringList *list : {&to, &cc, &bcc}) {
        for (const QString &line : *list) {
            TRecipient r;
            if (ParseRecipientLine(line, &r, recipClass))
                out << r;
        }
        ++recipClass;
    }
    return out;
}

// A code that is not listed gives an empty text. SendMapiMail uses only 0, 2 and 11.
QString MapiResultText(int code)
{
    switch (code) {
    case 0: return QStringLiteral("The call succeeded and the message was sent.");
    case 1: return QStringLiteral("The user canceled one of the dialog boxes. No message was sent.");
    case 2: return QStringLiteral("One or more unspecified errors occurred. No message was sent.");
    case 3:
        return QStringLiteral("There was no default logon, and the user failed to log on successfully when the logon "
                              "dialog box was displayed. No message was sent.");
    case 5: return QStringLiteral("There was insufficient memory to proceed. No message was sent.");
    case 9: return QStringLiteral("There were too many file attachments. No message was sent.");
    case 10: return QStringLiteral("There were too many recipients. No message was sent.");
    case 11: return QStringLiteral("The specified attachment was not found. No message was sent.");
    case 12: return QStringLiteral("The specified attachment could not be opened. No message was sent.");
    case 14: return QStringLiteral("A recipient did not appear in the address list. No message was sent.");
    case 15:
        return QStringLiteral("The type of a recipient was not MAPI_TO, MAPI_CC, or MAPI_BCC. No message was sent.");
    case 18: return QStringLiteral("The text in the message was too large. No message was sent.");
    case 21:
        return QStringLiteral("A recipient matched more than one of the recipient descriptor structures and "
                              "MAPI_DIALOG was not set. No message was sent.");
    case 25: return QStringLiteral("One or more recipients were invalid or did not resolve to any address.");
    default: return {};
    }
}

QStringList DesktopMailCommand(const QString &to, const QString &cc, const QString &bcc, const QString &subject,
                               const QString &body, const QString &attachments)
{
    // When the program is not found its bare name is put in, so the list still has a program as
    // its first element; runDesktopMail makes the same search and reports the absence.
    QStringList cmd{desktopMailProgram().isEmpty() ? QStringLiteral("xdg-email") : desktopMailProgram(),
                    QStringLiteral("--utf8")};
    // The option is repeated for each address: two cc lines become --cc first --cc second. Each
    // value is an argument of its own and no shell is involved, so spaces and quotes need no
    // escaping.
    for (const QString &a : nonEmptyTrimmed(lines(cc)))
        cmd << QStringLiteral("--cc") << a;
    for (const QString &a : nonEmptyTrimmed(lines(bcc)))
        cmd << QStringLiteral("--bcc") << a;
    if (!subject.isEmpty())
        cmd << QStringLiteral("--subject") << subject;
    if (!body.isEmpty())
        cmd << QStringLiteral("--body") << body;
    for (const QString &f : nonEmptyTrimmed(lines(attachments)))
        cmd << QStringLiteral("--attach") << f;
    // The main recipients have no option name and go last, after all the options.
    cmd << nonEmptyTrimmed(lines(to));
    return cmd;
}

QString PrivateMailFolder(QString *error)
{
    const QString base = settings::userFolder();
    if (base.isEmpty()) {
        *error = QStringLiteral("The user's settings folder is not known");
        return {};
    }
    const QString folder = QDir(base).filePath(QStringLiteral("outgoing-mail"));
    // mkpath also succeeds when the folder is already there, perhaps made by something else, so
    // the owner and type are checked afterwards.
    if (!QDir().mkpath(folder)) {
        *error = QStringLiteral("The folder %1 cannot be made").arg(folder);
        return {};
    }
    const QFileInfo info(folder);
    // The link needs a test of its own because isDir() and ownerId() look at the target of a
    // symbolic link.
    if (info.isSymLink() || !info.isDir() || info.ownerId() != ::getuid()) {
        *error = QStringLiteral("The folder %1 is not a folder of this user's own").arg(folder);
        return {};
    }
    // Read, write and enter for the owner alone; this also narrows a folder that already existed
    // with wider permissions.
    if (!QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner)) {
        *error = QStringLiteral("The folder %1 cannot be made private").arg(folder);
        return {};
    }
    return folder;
}

bool OpenPrivateDesktopMail(const net::MailMessage &message, QString *error, QString *file)
{
    QString why;
    // The opener is looked up first, so that without it no message file is ever written.
    const QString opener = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    if (opener.isEmpty()) {
        *error = QStringLiteral("The message holds a password, so it is not handed to the mail program on a command "
                                "line, and no desktop program (xdg-open) was found to open it as a prepared message. "
                                "Nothing was sent.");
        return false;
    }
    QByteArray text;
    if (!net::composeMessage(message, &text, &why)) {
        *error = why;
        return false;
    }
    // Opened as a message still to be sent, not one received.
    text.prepend("X-Unsent: 1\r\n");
    const QString folder = PrivateMailFolder(&why);
    if (folder.isEmpty()) {
        *error = why;
        return false;
    }
    // A message that was opened stays on disk, because xdg-open can return before the mail program
    // has read it. Each call therefore clears out .eml files more than a day old, leaving recent
    // ones that may still be in use.
    const QDateTime dayAgo = QDateTime::currentDateTimeUtc().addDays(-1);
    for (const QFileInfo &old : QDir(folder).entryInfoList({QStringLiteral("*.eml")}, QDir::Files))
        if (old.lastModified().toUTC() < dayAgo)
            QFile::remove(old.filePath());
    // A fresh UUID gives each message its own name, and NewOnly below makes the open fail if
    // something by that name exists after all.
    const QString path = QDir(folder).filePath(QStringLiteral("message-%1.eml")
                                                   .arg(QUuid::createUuid().toString(QUuid::WithoutBraces)));
    {
        // The inner block closes the file before the opener is started, so the mail program finds
        // it complete.
        QFile out(path);
        // Made with owner-only permissions from the start, never shared.
        if (!out.open(QIODevice::WriteOnly | QIODevice::NewOnly, QFileDevice::ReadOwner | QFileDevice::WriteOwner)) {
            *error = QStringLiteral("The message file %1 cannot be written: %2").arg(path, out.errorString());
            return false;
        }
        // A short write or a failed flush, for instance on a full disk, removes the partial file
        // so that half a message is not left behind.
        if (out.write(text) != text.size() || !out.flush()) {
            *error = QStringLiteral("The message file %1 cannot be written: %2").arg(path, out.errorString());
            out.close();
            QFile::remove(path);
            return false;
        }
    }
    // The path is handed out before the opener runs. If that fails the file is removed again, so
    // the path is of use only when the result is true.
    if (file)
        *file = path;
    if (!runProgram(opener, {path}, error)) {
        QFile::remove(path);
        return false;
    }
    return true;
}

// The command must not be empty: its first element is the program and the rest are the arguments.
static bool runDesktopMail(const QStringList &command, QString *error)
{
    if (desktopMailProgram().isEmpty()) {
        *error = QStringLiteral("No desktop mail program (xdg-email) was found");
        return false;
    }
    return runProgram(command.first(), command.mid(1), error);
}

void SendOutlookMail(const QString &to, const QString &cc, const QString &bcc, const QString &subject,
                     const QString &body, const QString &attachments, bool returnReceipt, bool optionFlag)
{
    Q_UNUSED(returnReceipt)
    Q_UNUSED(optionFlag)
    QString error;
    // Any failure, from a missing program to a bad exit code, reaches the caller as an exception
    // carrying the error text.
    if (!runDesktopMail(DesktopMailCommand(to, cc, bcc, subject, body, attachments), &error))
        throw EPYCException(ErrorMessageText(error, QStringLiteral("sending outlook mail")));
}

bool SendMapiMail(const QString &subject, const QString &senderName, const QString &senderAddress,
                  const QStringList &to, const QStringList &cc, const QStringList &bcc, const QStringList &body,
                  const QStringList &attachments, QString *resultText)
{
    // Missing input is reported by throwing ESendSilentMail, while a missing attachment or a
    // failed program returns false with a text in resultText. Callers have to handle both ways.
    const QString s = subject.trimmed();
    const QString name = senderName.trimmed();
    const QString from = senderAddress.trimmed();
    Q_UNUSED(name)
    if (s.isEmpty())
        throw ESendSilentMail(QStringLiteral("Subject not defined"));
    if (from.isEmpty())
        throw ESendSilentMail(QStringLiteral("Sender address not defined"));
    // A list that holds only blank lines counts as having no recipients.
    if (to.isEmpty() || nonEmptyTrimmed(to).isEmpty())
        throw ESendSilentMail(QStringLiteral("No recipients defined"));
    const QList<TRecipient> recipients = MapiRecipients(to, cc, bcc);
    // Classes 1 to 3 become indexes 0 to 2. A cc line "Ann=ann1" arrives with class 2 and the
    // address "SMTP:ann1", and lands in byClass[1] as "ann1"; the display name is not passed on.
    QStringList byClass[3];
    for (const TRecipient &r : recipients)
        byClass[r.RecipClass - 1] << r.Address.mid(5);
    // Every attachment is checked before anything is started, so one missing file stops the whole
    // message with the text for code 11.
    for (const QString &path : attachments)
        if (!path.trimmed().isEmpty() && !QFileInfo::exists(path.trimmed())) {
            if (resultText)
                *resultText = MapiResultText(11);
            return false;
        }
    // The detailed error is not handed on; the caller sees only the text for 0 or for 2.
    QString error;
    // The lists are joined with line breaks because DesktopMailCommand takes text and splits it
    // into lines again.
    const bool ok = runDesktopMail(DesktopMailCommand(byClass[0].join(QLatin1Char('\n')),
                                                      byClass[1].join(QLatin1Char('\n')),
                                                      byClass[2].join(QLatin1Char('\n')), s, body.join(QStringLiteral("\r\n")),
                                                      attachments.join(QLatin1Char('\n'))),
                                   &error);
    if (resultText)
        *resultText = MapiResultText(ok ? 0 : 2);
    return ok;
}

void SendMapiMessage(const QString &subject, const QString &senderName, const QString &senderAddress,
                     const QString &to, const QString &cc, const QString &bcc, const QString &body,
                     const QString &attachments)
{
    // Splits the texts into lists and turns a false result into an exception with the result text.
    // An ESendSilentMail thrown for missing input passes straight through.
    QString result;
    const bool ok = SendMapiMail(subject, senderName, senderAddress, lines(to), lines(cc), lines(bcc), lines(body),
                                 nonEmptyTrimmed(lines(attachments)), &result);
    if (!ok)
        throw EPYCException(result);
}

// The answer depends on xdg-email being found, since that is the program SendOutlookMail runs.
bool OutlookInstalled()
{
    return !desktopMailProgram().isEmpty();
}

bool IsOutlookExpressInstalled()
{
    return false;
}

QString DefaultMailClient()
{
    const QString mime = QStandardPaths::findExecutable(QStringLiteral("xdg-mime"));
    if (mime.isEmpty())
        return {};
    QString error;
    QByteArray out;
    if (!runProgram(mime, {QStringLiteral("query"), QStringLiteral("default"), QStringLiteral("x-scheme-handler/mailto")},
                    &error, &out))
        return {};
    // The answer is the name of a desktop entry followed by a line break. Trimming comes first so
    // that the ending can match, and its 8 characters are then cut: "thunderbird.desktop" becomes
    // "thunderbird".
    QString name = QString::fromLocal8Bit(out).trimmed();
    if (name.endsWith(QStringLiteral(".desktop")))
        name.chop(8);
    return name;
}

// The list is emptied first and gets at most one entry, the default handler. The result is true
// even when the list stays empty.
bool ListMailClients(QStringList &list)
{
    list.clear();
    const QString handler = DefaultMailClient();
    if (!handler.isEmpty())
        list << handler;
    return true;
}

bool IsOnline()
{
    // A probe that has been set decides alone, and the network is not asked.
    if (onlineProbe())
        return onlineProbe()();
    // The backend is loaded only while there is no instance, so later calls reuse the one already
    // loaded.
    if (!QNetworkInformation::instance())
        QNetworkInformation::loadBackendByFeatures(QNetworkInformation::Feature::Reachability);
    const QNetworkInformation *info = QNetworkInformation::instance();
    // Without a backend the state cannot be known, and it is taken as online so that mail is not
    // held back.
    if (!info)
        return true;
    // Only a state known to lack a way out counts as offline. An unknown state, like Site and
    // Online, falls under the default and counts as online.
    switch (info->reachability()) {
    case QNetworkInformation::Reachability::Disconnected:
    case QNetworkInformation::Reachability::Local:
        return false;
    default:
        return true;
    }
}

bool ForceAutodial()
{
    return IsOnline();
}

// Setting an empty function brings back the system's own check.
void SetOnlineProbe(std::function<bool()> probe)
{
    onlineProbe() = std::move(probe);
}

// Later tests overwrite earlier ones, so the highest bit set gives the text: 6 (2 + 4) gives
// "Proxy", 3 (1 + 2) gives "LAN", and 0 gives an empty text.
QString ConnectionKindText(int flags)
{
    QString kind;
    if (flags & 1)
        kind = QStringLiteral("Modem");
    if (flags & 2)
        kind = QStringLiteral("LAN");
    if (flags & 4)
        kind = QStringLiteral("Proxy");
    if (flags & 8)
        kind = QStringLiteral("Busy");
    return kind;
}

bool CheckInternetConnection(QString *kind, QString *detail, const QString &host)
{
    // Both texts are emptied first. After a failed connection kind is already filled while detail
    // is still empty; when offline, both are empty.
    kind->clear();
    detail->clear();
    if (!IsOnline())
        return false;
    QString target = host;
    if (const int at = int(target.indexOf(QStringLiteral("://"))); at >= 0)
        target = target.mid(at + 3);
    target = target.section(QLatin1Char('/'), 0, 0);
    // The flags start as 2, "LAN"; a system proxy for the target makes them 6, which reads
    // "Proxy".
    int flags = 2;
    const QList<QNetworkProxy> proxies =
        QNetworkProxyFactory::systemProxyForQuery(QNetworkProxyQuery(QUrl(QStringLiteral("http://") + target)));
    if (!proxies.isEmpty() && proxies.first().type() != QNetworkProxy::NoProxy)
        flags |= 4;
    *kind = ConnectionKindText(flags);
    QString hostName = target;
    int port = 80;
    // "host1:8080" is split into "host1" and 8080. An address ending in "]" has no port after it,
    // so its inner colons are left alone. When the part after the colon is not a number, the whole
    // text stays the host and port 80 is used.
    if (const int colon = int(target.lastIndexOf(QLatin1Char(':'))); colon > 0 && !target.endsWith(QLatin1Char(']'))) {
        bool ok = false;
        const int p = target.mid(colon + 1).toInt(&ok);
        if (ok) {
            hostName = target.left(colon);
            port = p;
        }
    }
    QTcpSocket socket;
    // The test connects directly even when a system proxy was found, so the result says whether
    // the host can be reached without it.
    socket.setProxy(QNetworkProxy::NoProxy);
    QElapsedTimer timer;
    timer.start();
    socket.connectToHost(hostName, quint16(port));
    // Blocks the caller for up to five seconds.
    if (!socket.waitForConnected(5000))
        return false;
    *detail = QStringLiteral("0 bytes from %1 in %2 msecs").arg(socket.peerAddress().toString()).arg(timer.elapsed());
    // No data was exchanged, so the connection is dropped at once without an orderly close.
    socket.abort();
    return true;
}

// The stored setting and the value in memory are changed together, so the running program and its
// next start agree.
void SaveLastMailClient(int route)
{
    WriteSetting(QStringLiteral("Last Mail Client"), route, QStringLiteral("I"), true, LauncherKey);
    LastChoices().LastMailClient = route;
}

int ListSmtpServers(QStringList &list)
{
    // Servers are added to what the list already holds, and the result is the size of the whole
    // list, not the number added.
    for (const QString &server : DesktopSmtpServers())
        if (!list.contains(server, Qt::CaseInsensitive))
            list << server;
    return int(list.size());
}

QString ChooseSmtpServer(const QStringList &list, const QString &defaultServer)
{
    // An answer outside the list, a negative one included, gives the default server.
    const int at = ui::dialogs().chooseFromList(QStringLiteral("SMTP Server Selection"),
                                                QStringLiteral("Select the SMTP server to use"), list, 0);
    return at >= 0 && at < list.size() ? list.at(at) : defaultServer;
}

bool DetectSmtpServer(const QString &currentServer, const std::function<int(QStringList &)> &lister)
{
    QStringList servers;
    // Without a lister the server list stays empty and the warning below is shown. The lister's
    // return value is not used; only the list counts.
    if (lister)
        lister(servers);
    // Updates the settings in memory and the stored value in one place, for both the single and
    // the multiple case.
    auto store = [](const QString &server) {
        SmtpSettings().SmtpServer = server;
        WriteSetting(QStringLiteral("SMTP Server"), server, QStringLiteral("S"), true, LauncherKey);
    };
    if (servers.isEmpty()) {
        ui::dialogs().message(QStringLiteral("No SMTP server data found, please ask your internet provider for assistance"),
                              ui::Icon::Warning);
        return false;
    }
    // A single server is only proposed: if the user declines, nothing is stored and the result is
    // false.
    if (servers.size() == 1) {
        const QString server = servers.first().trimmed();
        if (!ui::dialogs().confirm(
                QStringLiteral("The mail server %1 has been detected. Do you wish to use this server?").arg(server)))
            return false;
        store(server);
        ui::dialogs().message(QStringLiteral("Mail Server has been updated to %1").arg(server));
        return true;
    }
    // With several servers the choice itself is the confirmation. When none is picked,
    // currentServer comes back and is stored again, and the result is still true.
    store(ChooseSmtpServer(servers, currentServer));
    return true;
}

QString EntityEmailAddress(int entityId, int entityKind, int variant)
{
    // The kind picks the table and its key column. The variant matters only for kind 3, where 1
    // reads Internet and any other value reads Email2. An unknown kind gives an empty text without
    // a query.
    switch (entityKind) {
    case 1: return firstColumn(QStringLiteral("Select Internet from Playraw where Player_ID=?"), entityId);
    case 2: return firstColumn(QStringLiteral("Select Internet from Teams where Team_ID=?"), entityId);
    case 3:
        return variant == 1 ? firstColumn(QStringLiteral("Select Internet from Clubs where Club_ID=?"), entityId)
                            : firstColumn(QStringLiteral("Select Email2 from Clubs where Club_ID=?"), entityId);
    case 4: return firstColumn(QStringLiteral("Select Internet from League where ID=?"), entityId);
    case 5: return firstColumn(QStringLiteral("Select Internet from Grounds where Ground_ID=?"), entityId);
    case 6: return firstColumn(QStringLiteral("Select Internet from TransferLeagues where ID=?"), entityId);
    case 7: return firstColumn(QStringLiteral("Select Internet from TransferClubs where Club_ID=?"), entityId);
    default: return {};
    }
}

QString EntityFaxNumber(int entityId, int entityKind)
{
    // Only kinds 3, 6 and 7 have a fax column to read; the numbers mean the same tables as in
    // EntityEmailAddress.
    switch (entityKind) {
    case 3: return firstColumn(QStringLiteral("Select Facsimile from Clubs where Club_ID=?"), entityId);
    case 6: return firstColumn(QStringLiteral("Select Facsimile from TransferLeagues where ID=?"), entityId);
    case 7: return firstColumn(QStringLiteral("Select Facsimile from TransferClubs where Club_ID=?"), entityId);
    default: return {};
    }
}

QString ZipAttachmentPath(const QString &fileMask, const QString &zipName)
{
    const QFileInfo mask(fileMask);
    const QDir folder = mask.dir();
    // The name "Files.zip", compared with regard to case, stands for "name it after the mask". Any
    // other name is used as given, in the mask's folder.
    if (zipName != QStringLiteral("Files.zip"))
        return folder.filePath(zipName);
    QString name = mask.fileName();
    const int dot = int(name.lastIndexOf(QLatin1Char('.')));
    // Only the last ending is replaced, so "a.b.txt" gives "a.b.zip". A dot at the very start is
    // not an ending: ".log" gives ".log.zip".
    if (dot > 0)
        name.truncate(dot);
    return folder.filePath(name + QStringLiteral(".zip"));
}

// Mode "new", in any case, starts from an empty archive; any other mode adds to an existing one.
// An old archive that cannot be removed returns false, while failures in reading or writing throw.
bool ZipAttachmentFiles(const QString &fileMask, const QString &mode, const QString &zipName)
{
    const QString path = ZipAttachmentPath(fileMask, zipName);
    const bool fresh = mode.compare(QStringLiteral("new"), Qt::CaseInsensitive) == 0;
    if (fresh && QFileInfo::exists(path)) {
        QFile::setPermissions(path, QFile::permissions(path) | QFileDevice::WriteOwner);
        if (!QFile::remove(path))
            return false;
    }
    // A file from the existing archive, held in memory while the archive is written anew.
    struct Entry
    {
        QString name;
        QByteArray data;
    };
    QList<Entry> kept;
    archive::ZipError error;
    // The old contents are read in full before the writer is created on the same path. All of them
    // are in memory at once, so a large archive needs as much room.
    if (!fresh && QFileInfo::exists(path)) {
        archive::ZipReader reader;
        if (!reader.open(path, &error))
            throw EPYCException(QStringLiteral("%1: %2").arg(path, error.text()));
        for (const archive::ZipEntry &e : reader.entries()) {
            // Folder entries are not carried over; the files in them keep their full entry names.
            if (e.isDirectory)
                continue;
            QByteArray data;
            if (!reader.read(e.index, &data, &error))
                throw EPYCException(QStringLiteral("%1: %2").arg(path, error.text()));
            kept.append({e.name, data});
        }
    }
    const QFileInfo mask(fileMask);
    const QFileInfoList files =
        mask.dir().entryInfoList(QStringList{mask.fileName()}, QDir::Files | QDir::Readable, QDir::Name);
    archive::ZipWriter writer;
    if (!writer.create(path, &error))
        throw EPYCException(QStringLiteral("%1: %2").arg(path, error.text()));
    QStringList added;
    for (const QFileInfo &f : files) {
        // The archive lies in the same folder as the files, so a mask such as "*" can match it
        // too; it must not be packed into itself.
        if (f.absoluteFilePath() == QFileInfo(path).absoluteFilePath())
            continue;
        if (!writer.addFile(f.fileName(), f.absoluteFilePath(), &error))
            throw EPYCException(QStringLiteral("%1: %2").arg(path, error.text()));
        // Names are kept in lower case so that the comparison below ignores case.
        added << f.fileName().toLower();
    }
    // A file on disk replaces the old entry of the same name: an archive with "A.txt" and "b.txt"
    // and a mask that matches "a.txt" ends up with "a.txt" and "b.txt".
    for (const Entry &e : kept)
        if (!added.contains(e.name.toLower()) && !writer.addData(e.name, e.data, &error))
            throw EPYCException(QStringLiteral("%1: %2").arg(path, error.text()));
    // The archive is finished only by this call, so a failure here is reported like any other.
    if (!writer.commit(&error))
        throw EPYCException(QStringLiteral("%1: %2").arg(path, error.text()));
    return true;
}

bool IsFileInUse(const QString &fileName)
{
    // A file that does not exist is not in use; without this test the failed open below would
    // report it as such.
    if (!QFileInfo::exists(fileName))
        return false;
    const int fd = ::open(QFile::encodeName(fileName).constData(), O_RDWR | O_CLOEXEC);
    // A file that cannot be opened for both reading and writing counts as in use, which includes
    // one the user may only read.
    if (fd < 0)
        return true;
    // LOCK_NB makes the call return at once instead of waiting for the holder. These locks are
    // advisory, so a program that has the file open without locking it is not noticed.
    const bool locked = ::flock(fd, LOCK_EX | LOCK_NB) != 0;
    if (!locked)
        ::flock(fd, LOCK_UN);
    ::close(fd);
    return locked;
}

bool ClassesRootKeyExists(const QString &key)
{
    Q_UNUSED(key)
    return false;
}

} // namespace pennant::mail
