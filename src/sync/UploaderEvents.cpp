/*
 * Builds the texts an uploader window shows: progress cells for a running transfer, waiting advice
 * scaled to the request size, and the select, captions and title of the synchronisation log. Every
 * function works from its arguments alone and keeps no state. SyncHistorySelect only returns SQL
 * and leaves :PID to be bound by whoever runs it.
 */
#include "sync/UploaderEvents.h"

#include "core/Language.h"

namespace pennant::sync {

// Works in integers so that ties are exact: 1 of 8 is 12.5, giving whole 12 and rest 4, and stays
// 12 because 12 is even; 3 of 8 is 37.5 and becomes 38.
int TransferPercent(qint64 count, qint64 total)
{
    // Guards the division below against a zero total; a negative one also counts as no progress.
    if (total <= 0)
        return 0;
    const qint64 scaled = count * 100;
    qint64 whole = scaled / total;
    const qint64 rest = scaled % total;
    if (2 * rest > total || (2 * rest == total && whole % 2 != 0))
        ++whole;
    return int(whole);
}

QString SendProgressText(qint64 sent, qint64 requestBytes)
{
    return QStringLiteral(" %1%  (%2 of %3 bytes)").arg(TransferPercent(sent, requestBytes)).arg(sent).arg(requestBytes);
}

QString ReceiveProgressText(qint64 received)
{
    return QStringLiteral("%1 bytes").arg(received);
}

QString WaitAdviceText(qint64 requestBytes)
{
    if (requestBytes < 1000000)
        return QStringLiteral("This should be less than 10 minutes");
    if (requestBytes < 3000000)
        return QStringLiteral("This may take 10 to 20 minutes");
    if (requestBytes < 6000000)
        return QStringLiteral("This may take 20 minutes or more");
    return QStringLiteral("This may take up to an hour");
}

QStringList WaitNoticeLines(qint64 requestBytes, const QString &applicationTitle)
{
    return {QString(),
            QStringLiteral("Please standby while your changes are processed by the online system..."),
            WaitAdviceText(requestBytes),
            QString(),
            QStringLiteral("Please wait until this process is complete, even if nothing appears to be happening or if "
                           "%1 appears to stop responding")
                .arg(applicationTitle),
            QString()};
}

QString YesWord(const QString &languageCode)
{
    const QString code = LanguageCode(languageCode);
    if (code == QLatin1String("FR"))
        return QStringLiteral("Oui");
    if (code == QLatin1String("ES"))
        return QStringLiteral("S\u00ed");
    return QStringLiteral("Yes");
}

// Spanish needs no branch, since its word is also "No".
QString NoWord(const QString &languageCode)
{
    return LanguageCode(languageCode) == QLatin1String("FR") ? QStringLiteral("Non") : QStringLiteral("No");
}

QString SyncHistorySelect(const QString &languageCode)
{
    // Doubles single quotes so that a word can stand inside an SQL literal.
    const auto quoted = [](QString word) { return QLatin1Char('\'') + word.replace(QLatin1Char('\''), QStringLiteral("''")) + QLatin1Char('\''); };
    const QString yes = quoted(YesWord(languageCode)), no = quoted(NoWord(languageCode));
    // A stage column that is NULL does not match 'T' and so shows the else word.
    const auto stage = [&](const char *column, const char *alias) {
        return QStringLiteral("Case %1 when 'T' then %2 else %3 end %4")
            .arg(QLatin1String(column), yes, no, QLatin1String(alias));
    };
    return QStringLiteral("Select SyncID,") + stage("Pre", "PreSync") + QLatin1Char(',') + stage("Sync", "Sync") +
           QLatin1Char(',') + stage("Ack", "Ack") + QStringLiteral(",SyncTime from SyncLog where ProfileID=:PID");
}

// Same order as the columns of SyncHistorySelect, so a change to one needs the other.
QString SyncHistoryCaptions()
{
    return QStringLiteral("Log ID\nPre-Sync\nSync\nSync Complete\nSync Time");
}

QString SyncHistoryTitle()
{
    return QStringLiteral("Synchronisation Log");
}

} // namespace pennant::sync
