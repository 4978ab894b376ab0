/*
 * Builds the bytes sent to the service, masks them for a log, posts them and judges what comes
 * back. BuildSyncMessage assembles a message from its fields, with the stamps already turned into
 * text by the caller. PostSyncMessage sends the bytes unchanged and reduces the outcome to flags
 * and a text that can be shown. MaskSyncPassword relies on the line layout of BuildSyncMessage, so
 * the two must change together.
 */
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
    // Reached only for a value outside the enumeration, which then goes out as the pre stage.
    return QStringLiteral("pre");
}

} // namespace

QString LastSyncStampText(const QDateTime &lastSync)
{
    // An invalid time counts as never synchronised too. The stamp is fixed text that skips the UTC
    // conversion, so it is the same in every time zone.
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
        // line() puts its break in front, so the first break here ends "Stage:sync" and the second
        // leaves an empty line before the change file.
        m += CrLf;
        m += CrLf;
        if (!f.changeFile.isEmpty()) {
            QList<QByteArray> lines = f.changeFile.split('\n');
            if (lines.last().isEmpty())
                lines.removeLast();  // a file that ends with a line break has no further line
            for (QByteArray l : lines) {
                // Splitting at LF leaves the CR of a CR LF break on the line. It is dropped so
                // that "a\r\nb\n" and "a\nb" both go out as "a\r\nb\r\n".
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
    // The leading CR LF ties the match to the start of a line. In a message of BuildSyncMessage
    // the password line comes before the change file, so text in the file is not taken for it.
    const QByteArray key = "\r\nPassword:";
    const qsizetype at = message.indexOf(key);
    if (at < 0)
        return message;
    const qsizetype from = at + key.size();
    qsizetype to = message.indexOf('\r', from);
    if (to < 0)
        to = message.size();
    QByteArray masked = message;
    // Eight asterisks whatever the length, so the log does not give the length away; an empty
    // password stays visibly empty.
    masked.replace(from, to - from, to > from ? QByteArray("********") : QByteArray());
    return masked;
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
        // What had arrived stays in front of the explanation, and the joined text then goes
        // through the same check as a normal reply.
        exchange.replyText = ConnectionProblemText(exchange.replyText, r.error);
    }
    exchange.ok = IsSyncReply(exchange.replyText);
    if (!exchange.ok)
        exchange.replyText = UnexpectedReplyText(exchange.replyText);
    return exchange;
}

} // namespace pennant::sync
