/*
 * Turns the text lines of the court allocation dialog into venue ids and start times.
 * ParseCourtAllocation walks both lists by the same index, so entry i of each result belongs to
 * the same pair, and ParseCourtTime reads the time half. It gives all the pairs or throws at the
 * first bad line.
 */
#include "core/CourtAllocation.h"

#include "core/EPYCException.h"

#include <QLocale>

namespace pennant {

QTime ParseCourtTime(const QString &text)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return {};
    // The workstation's own formats come first, so its reading wins where a text would also fit a
    // fixed format below.
    const QLocale workstation;
    for (QLocale::FormatType f : {QLocale::LongFormat, QLocale::ShortFormat}) {
        const QTime time = workstation.toTime(t, f);
        if (time.isValid())
            return time;
    }
    static const char *const formats[] = {"H:mm:ss", "H:mm", "h:mm:ss AP", "h:mm AP", "h:mm:ssAP", "h:mmAP",
                                          "H:mm:ss.zzz"};
    // The C locale keeps AM/PM and digits independent of the workstation: "2:30 PM" reads as 14:30
    // on any of them.
    const QLocale c = QLocale::c();
    for (const char *f : formats) {
        const QTime time = c.toTime(t, QString::fromLatin1(f));
        if (time.isValid())
            return time;
    }
    return {};
}

TCourtAllocation ParseCourtAllocation(int count, const QStringList &venueLines, const QStringList &timeLines)
{
    // A negative count is treated as zero and gives two empty lists.
    if (count < 0)
        count = 0;
    // Checked before the loop so that at(i) stays in range; lines beyond count are ignored.
    if (venueLines.size() < count || timeLines.size() < count)
        throw EPYCException(QStringLiteral("The court allocation holds %1 venues and %2 times, but %3 are required.")
                                .arg(venueLines.size())
                                .arg(timeLines.size())
                                .arg(count));
    TCourtAllocation result;
    for (int i = 0; i < count; ++i) {
        const QString &line = venueLines.at(i);
        const qsizetype comma = line.indexOf(QLatin1Char(','));
        bool ok = false;
        // "12, C1 (Court 1)" gives 12, and so does "12" alone; "12a, C1" is refused because toInt
        // wants the whole piece to be a number.
        const int id = (comma < 0 ? line : line.left(comma)).trimmed().toInt(&ok);
        if (!ok)
            throw EPYCException(QStringLiteral("Line %1 of the allocated venues (\"%2\") does not begin with a "
                                               "venue number.")
                                    .arg(i + 1)
                                    .arg(line));
        const QTime time = ParseCourtTime(timeLines.at(i));
        if (!time.isValid())
            throw EPYCException(QStringLiteral("Line %1 of the allocated times (\"%2\") is not a valid time.")
                                    .arg(i + 1)
                                    .arg(timeLines.at(i)));
        result.VenueIDs << id;
        result.StartTimes << time;
    }
    return result;
}

} // namespace pennant
