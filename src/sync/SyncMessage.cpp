#include "sync/SyncMessage.h"

#include "core/DateHelpers.h"
#include "core/TextDecoding.h"

namespace pennant::sync {

namespace {

const QByteArray CrLf = QByteArrayLiteral("\r\n");

QByteArray text(const QString &value)
{
    return value.toUtf8();
}

QString stageName(SyncStage stage)
{
    switch (stage) {
    case SyncStage::Pre: return QStringLiteral("pre");
    case SyncStage::Sync: return QStringLiteral("sync");
    case SyncStage::Ack: return QStringLiteral("ack");
    }
    return QStringLiteral("pre");
}

} // namespace

QString LastSyncStampText(const QDateTime &lastSync)
{
    if (lastSync == QDateTime(QDate(1900, 1, 1), QTime(0, 0)) || !lastSync.isValid())
        return QStringLiteral("19000101000000");
    return SyncStampText(lastSync);
}

QString SyncStampText(const QDateTime &local)
{
    return UtcStampText(local);
}

QByteArray BuildSyncMessage(const SyncMessageFields &f)
{
    QByteArray m = "AppType:Pennantry";
    const auto line = [&m](const QByteArray &l) { m += CrLf + l; };
    line("AppName:Pennantry");
    line("AppVer:" + text(f.appVersion.isEmpty() ? QStringLiteral("Unknown") : f.appVersion));
    line("SyncNum:" + QByteArray::number(f.syncNum));
    line("Client Install:" + text(f.clientInstall));
    line("Username:" + text(f.userName));
    line("Password:" + text(f.password));
    line("LastSync:" + text(f.lastSyncStamp));
    line("Time:" + text(f.timeStamp));
    line("CheckDate-Override:" + QByteArray::number(f.checkDateOverride));
    line("FirstSyncCode:" + text(f.firstSyncCode.left(14)));
    line("Stage:" + text(stageName(f.stage)));
    if (f.stage == SyncStage::Sync) {
        m += CrLf;
        m += CrLf;
        if (!f.changeFile.isEmpty()) {
            QList<QByteArray> lines = f.changeFile.split('\n');
            if (lines.last().isEmpty())
                lines.removeLast();  // a file that ends with a line break has no further line
            for (QByteArray l : lines) {
                if (l.endsWith('\r'))
                    l.chop(1);
                m += l + CrLf;
            }
        }
    }
    line(text(SyncEndMarker));
    return m;
}

QByteArray MaskSyncPassword(const QByteArray &message)
{
    const QByteArray key = "\r\nPassword:";
    const qsizetype at = message.indexOf(key);
    if (at < 0)
        return message;
    const qsizetype from = at + key.size();
    qsizetype to = message.indexOf('\r', from);
    if (to < 0)
        to = message.size();
    QByteArray masked = message;
    masked.replace(from, to - from, to > from ? QByteArray("********") : QByteArray());
    return masked;
}

QStringList ReplyLines(const QString &replyText)
{
    QStringList lines = replyText.split(QLatin1Char('\n'));
    for (QString &l : lines)
        if (l.endsWith(QLatin1Char('\r')))
            l.chop(1);
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

QVariant ReadReplyValue(const QStringList &reply, const QString &key, QChar kind)
{
    const bool asText = kind == QLatin1Char('S');
    for (QString line : reply) {
        const qsizetype colon = line.indexOf(QLatin1Char(':'));
        if (colon >= 0)
            line[colon] = QLatin1Char('=');
        if (asText) {
            line.replace(QLatin1String(" ="), QLatin1String("="));
            line.replace(QLatin1String("= "), QLatin1String("="));
        } else {
            line.remove(QLatin1Char(' '));
            line = line.toUpper();
        }
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq < 0 || line.left(eq).compare(key, Qt::CaseInsensitive) != 0)
            continue;
        const QString value = line.mid(eq + 1);
        bool ok = false;
        switch (kind.toUpper().unicode()) {
        case 'S': return value;
        case 'L': {
            const qint64 n = value.toLongLong(&ok);
            return ok ? n : qint64(0);
        }
        default: {
            const int n = value.toInt(&ok);
            return ok ? n : 0;
        }
        }
    }
    switch (kind.toUpper().unicode()) {
    case 'S': return QString();
    case 'L': return qint64(0);
    default: return 0;
    }
}

int ReadReplyInt(const QStringList &reply, const QString &key)
{
    return ReadReplyValue(reply, key, QLatin1Char('I')).toInt();
}

qint64 ReadReplyInt64(const QStringList &reply, const QString &key)
{
    return ReadReplyValue(reply, key, QLatin1Char('L')).toLongLong();
}

QString ReadReplyText(const QStringList &reply, const QString &key)
{
    return ReadReplyValue(reply, key, QLatin1Char('S')).toString();
}

bool IsSyncReply(const QString &replyText)
{
    return replyText.contains(SyncEndMarker, Qt::CaseSensitive);
}

bool ReplyHasChanges(const QString &replyText)
{
    return replyText.contains(QLatin1String("###CHANGES"), Qt::CaseInsensitive);
}

QString ConnectionProblemText(const QString &receivedSoFar, const QString &error)
{
    return receivedSoFar + QStringLiteral("\r\n") +
           QStringLiteral("There is a problem connecting to Kestrelby, the error message is") + QLatin1Char('\n') +
           error + QLatin1Char('\n') + QStringLiteral("Please check your internet connection before retrying");
}

QString UnexpectedReplyText(const QString &replyText)
{
    if (replyText.contains(QLatin1String("error in connecting"), Qt::CaseSensitive))
        return replyText;
    return QStringLiteral("The correct response has not been received from the Kestrelby server, please try "
                          "synchronising again.") +
           QLatin1Char('\n') + QStringLiteral("The response received was as follows :") + QLatin1Char('\n') +
           replyText;
}

SyncExchange PostSyncMessage(const QString &url, const QByteArray &message, const net::HttpProxy &proxy,
                             int maxAuthRetries, const net::HttpOptions &options,
                             const net::PostProgressCallback &progress)
{
    net::HttpPost request;
    request.body = message;
    request.contentType = QStringLiteral("text/html");
    request.proxy = proxy;
    request.maxAuthRetries = maxAuthRetries;
    QByteArray received;
    const net::TransferResult r = net::post(url, request, &received, options, progress);
    SyncExchange exchange;
    exchange.replyText = DecodeText(received);
    if (!r.ok) {
        exchange.transportFailed = true;
        exchange.replyText = ConnectionProblemText(exchange.replyText, r.error);
    }
    exchange.ok = IsSyncReply(exchange.replyText);
    if (!exchange.ok)
        exchange.replyText = UnexpectedReplyText(exchange.replyText);
    return exchange;
}

} // namespace pennant::sync
