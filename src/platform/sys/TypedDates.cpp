/*
 * Turns typed text into dates by splitting it at a separator, checking the parts as plain digits
 * and letting QDate judge whether the day exists. ReadDateInOrder does this work; ReadTypedDate
 * picks the order and separator for it, and the birth date and date-time readers build on
 * ReadTypedDate. Failure is a null value at each step, which the callers pass on.
 */
#include "platform/sys/TypedDates.h"

#include <QStringList>
#include <QTime>

namespace pennant::sys {

namespace {

// Stricter than toInt, which would also take a sign such as "+5".
bool allDigits(const QString &s)
{
    if (s.isEmpty())
        return false;
    for (QChar c : s)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    return true;
}

} // namespace

int ExpandTwoDigitYear(int twoDigitYear)
{
    const int earliest = QDate::currentDate().year() - 50;
    // In 2026 earliest is 1976 and its century 1900: 80 gives 1980 and stays, while 24 gives 1924,
    // which is too early, and becomes 2024.
    int year = twoDigitYear + earliest / 100 * 100;
    if (year < earliest)
        year += 100;
    return year;
}

QDate ReadDateInOrder(const QString &text, DateOrder order, QChar separator)
{
    const QStringList parts = text.trimmed().split(separator);
    if (parts.size() != 3)
        return {};
    QString d, m, y;
    switch (order) {
    case DateOrder::DMY: d = parts[0]; m = parts[1]; y = parts[2]; break;
    case DateOrder::MDY: m = parts[0]; d = parts[1]; y = parts[2]; break;
    case DateOrder::YMD: y = parts[0]; m = parts[1]; d = parts[2]; break;
    }
    d = d.trimmed();
    m = m.trimmed();
    y = y.trimmed();
    if (!allDigits(d) || !allDigits(m) || !allDigits(y))
        return {};
    if (d.size() > 2 || m.size() > 2 || (y.size() != 2 && y.size() != 4))
        return {};
    int year = y.toInt();
    // The length decides, not the value: "0024" stays the year 24.
    if (y.size() == 2)
        year = ExpandTwoDigitYear(year);
    const QDate date(year, m.toInt(), d.toInt());
    return date.isValid() ? date : QDate();
}

QDate ReadTypedDate(const QString &text, IsoDates iso)
{
    const QString t = text.trimmed();
    if (t.contains(QLatin1Char('/')))
        return ReadDateInOrder(t, DateOrder::DMY, QLatin1Char('/'));
    if (iso == IsoDates::Refused)
        return {};
    const QStringList parts = t.split(QLatin1Char('-'));
    // Four characters are required first, so "24-01-05" is not read as a date.
    if (parts.size() == 3 && parts[0].trimmed().size() == 4)
        return ReadDateInOrder(t, DateOrder::YMD, QLatin1Char('-'));
    return {};
}

QDate ReadTypedBirthDate(const QString &text)
{
    const QDate date = ReadTypedDate(text);
    // "05/03/70" read in 2026 first becomes 2070 and is then moved to 1970. A future date typed
    // with four year digits is returned as it is.
    const bool twoDigitYear = text.trimmed().section(QLatin1Char('/'), -1).trimmed().size() == 2;
    return date.isValid() && twoDigitYear && date > QDate::currentDate() ? date.addYears(-100) : date;
}

bool IsBirthDateField(const QString &fieldName)
{
    return fieldName.compare(QLatin1String("DATE_OF_BIRTH"), Qt::CaseInsensitive) == 0;
}

QDateTime ReadTypedDateTime(const QString &text)
{
    const QString t = text.trimmed();
    // The date ends at the first blank, so blanks round the slashes make the text unreadable here.
    const qsizetype blank = t.indexOf(QLatin1Char(' '));
    if (blank < 0)
        return {};
    const QDate date = ReadTypedDate(t.left(blank));
    if (!date.isValid())
        return {};
    const QString timeText = t.mid(blank + 1).trimmed();
    // The whole text must match a format: "9:05:30" fails the first and is read by the second.
    for (const char *format : {"h:mm", "h:mm:ss"}) {
        const QTime time = QTime::fromString(timeText, QString::fromLatin1(format));
        if (time.isValid())
            return QDateTime(date, time);
    }
    return {};
}

} // namespace pennant::sys
