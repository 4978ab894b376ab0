/*
 * Builds message texts: places filled from a list of values, and counts joined to a noun whose
 * singular is derived from the ending of its plural.
 */
#include "platform/sys/MessageText.h"

namespace pennant::sys {

QString fillPlaces(const QString &pattern, const QStringList &values)
{
    QString out;
    qsizetype from = 0;
    int next = 0;
    for (;;) {
        const qsizetype at = pattern.indexOf(QLatin1String("%s"), from);
        // With too few values the rest of the pattern is copied as it stands: "%s of %s" with only
        // "3" gives "3 of %s".
        if (at < 0 || next >= values.size())
            break;
        out += pattern.mid(from, at - from) + values.at(next++);
        from = at + 2;
    }
    return out + pattern.mid(from);
}

QString nounFor(qint64 count, const QString &plural)
{
    if (plural.contains(QLatin1String("(s)")))
        return QString(plural).replace(QLatin1String("(s)"), count == 1 ? QString() : QStringLiteral("s"));
    if (count != 1)
        return plural;
    const auto ends = [&plural](const char *ending) { return plural.endsWith(QLatin1String(ending), Qt::CaseInsensitive); };
    const bool upper = !plural.isEmpty() && plural.back().isUpper();
    // The longer endings must come before the plain "s" rule: "countries" gives "country" and
    // "boxes" gives "box", where dropping one letter would leave "countrie" and "boxe".
    if (ends("ies"))
        return plural.chopped(3) + (upper ? QStringLiteral("Y") : QStringLiteral("y"));
    if (ends("ches") || ends("shes") || ends("sses") || ends("xes"))
        return plural.chopped(2);
    if (ends("s") && !ends("ss"))
        return plural.chopped(1);
    return plural;
}

QString countOf(qint64 count, const QString &plural)
{
    return QString::number(count) + QLatin1Char(' ') + nounFor(count, plural);
}

} // namespace pennant::sys
