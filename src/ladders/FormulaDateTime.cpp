/*
 * Turns the date and time texts of the formula language into day-number stamps, and stamps back
 * into calendar fields and texts. Reading goes through datePart and timePart to a running day
 * count, which toStamp folds into the stamp form used before the epoch; decode unfolds it again,
 * and the text functions for stamps build on decode. Calendar arithmetic counts days from 1970 and
 * is shifted by EpochShift at the edges. Nothing here keeps state, and a bad date comes back as an
 * empty optional.
 */
#include "ladders/FormulaDateTime.h"

#include "ladders/FormulaValue.h"

#include <cmath>

namespace pennant {

namespace {

constexpr long long MsPerDay = 86'400'000;
// 30 December 1899 counted from 1 January 1970
constexpr long long EpochShift = -25569;

// Division rounding towards minus infinity, where C++ rounds towards zero: floorDiv(-1, 7) is -1,
// not 0. Days before 1970 and negative times need this to land in the right era or day.
long long floorDiv(long long a, long long b)
{
    long long q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0)))
        --q;
    return q;
}

// For a positive b the result lies in 0..b-1, also for a negative a: floorMod(-1, 12) is 11.
long long floorMod(long long a, long long b)
{
    return a - floorDiv(a, b) * b;
}

// Days since 1970-01-01 of a proleptic Gregorian date.
long long daysFromCivil(long long y, long long m, long long d)
{
    // The year is taken to begin in March, so that a leap day falls at its very end and the month
    // lengths before it follow one formula. January and February therefore count to the year
    // before.
    y -= m <= 2;
    const long long era = floorDiv(y, 400);
    const long long yoe = y - era * 400;
    const long long doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const long long doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

// The inverse of daysFromCivil, with the same March-based years inside 400-year eras of 146097
// days.
void civilFromDays(long long z, long long &y, int &m, int &d)
{
    z += 719468;
    const long long era = floorDiv(z, 146097);
    const long long doe = z - era * 146097;
    const long long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const long long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const long long mp = (5 * doy + 2) / 153;
    d = int(doy - (153 * mp + 2) / 5 + 1);
    m = int(mp < 10 ? mp + 3 : mp - 9);
    // January and February were counted to the previous March-based year, so the calendar year is
    // one higher for them.
    y = yoe + era * 400 + (m <= 2);
}

bool isLeap(long long y)
{
    return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}

int monthLength(long long y, int m)
{
    static const int lengths[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return m == 2 && isLeap(y) ? 29 : lengths[m - 1];
}

// 1 January 1970 is day 0 in daysFromCivil and becomes stamp 25569.
long long stampDay(long long y, long long m, long long d)
{
    return daysFromCivil(y, m, d) - EpochShift;
}

bool isDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

// An optional sign and up to nine digits; anything else is unreadable.
std::optional<long long> readInteger(QStringView text)
{
    qsizetype i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == u'+' || text[i] == u'-'))
        negative = text[i++] == u'-';
    // A lone sign fails here as well as an empty text. The limit of nine digits also keeps the
    // millisecond total in timePart well within a long long.
    if (i == text.size() || text.size() - i > 9)
        return std::nullopt;
    long long value = 0;
    for (; i < text.size(); ++i) {
        if (!isDigit(text[i]))
            return std::nullopt;
        value = value * 10 + (text[i].unicode() - u'0');
    }
    return negative ? -value : value;
}

// Drops blanks next to any of the separators.
QString withoutBlanksAround(const QString &text, QStringView separators)
{
    QString result;
    result.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        // A run of blanks is judged as a whole: "2024 / 5" becomes "2024/5", while the blank
        // between a date and a time stays. The callers cut at the first blank left, so a stray one
        // beside a separator would lose the rest of the date.
        if (text[i] == u' ') {
            qsizetype j = i;
            while (j < text.size() && text[j] == u' ')
                ++j;
            const bool beforeSeparator = j < text.size() && separators.contains(text[j]);
            const bool afterSeparator = !result.isEmpty() && separators.contains(result.back());
            if (beforeSeparator || afterSeparator) {
                i = j - 1;
                continue;
            }
        }
        result.append(text[i]);
    }
    return result;
}

// The day (an integer stamp) of the date part of a text.
std::optional<long long> datePart(const QString &text)
{
    QString t = FormulaValue::trimmed(text);
    if (t.startsWith(u'"'))
        t.remove(0, 1);
    if (t.endsWith(u'"'))
        t.chop(1);
    t = withoutBlanksAround(FormulaValue::trimmed(t), u"/");
    // Text that does not begin with a digit counts as day 0, 30 December 1899, not as a bad date.
    if (t.isEmpty() || !isDigit(t[0]))
        return 0;
    const qsizetype blank = t.indexOf(u' ');
    if (blank >= 0)
        t.truncate(blank);
    const QList<QStringView> fields = QStringView(t).split(u'/');
    // An unreadable year reads as 0 and so ends at the lowest day below; an unreadable or absent
    // month or day reads as 1.
    long long year = readInteger(fields[0]).value_or(0);
    long long month = fields.size() > 1 ? readInteger(fields[1]).value_or(1) : 1;
    const long long day = fields.size() > 2 ? readInteger(fields[2]).value_or(1) : 1;
    // Months are carried counting from 0: 2024/14 becomes February 2025 and 2024/0 becomes
    // December 2023.
    year += floorDiv(month - 1, 12);
    month = floorMod(month - 1, 12) + 1;
    if (year < 1)
        return FormulaDateTime::LowestDay;
    if (year > 9999)
        return std::nullopt;
    // Days are added to the first of the month, so 2024/2/30 is 1 March 2024.
    return stampDay(year, month, 1) + day - 1;
}

// The time part of a text as a (possibly negative) number of days.
double timePart(const QString &text)
{
    QString t = text;
    t.remove(u'"');
    t = withoutBlanksAround(t, u"/:.");
    // Blanks beside separators are gone, so what stands before the first blank left is the date
    // and is skipped.
    const qsizetype blank = t.indexOf(u' ');
    if (blank >= 0)
        t = t.mid(blank + 1);
    if (t.isEmpty() || !(t[0] == u'-' || isDigit(t[0])))
        return 0;
    const QList<QStringView> fields = QStringView(t).split(u':');
    const long long hours = readInteger(fields[0]).value_or(0);
    const long long minutes = fields.size() > 1 ? readInteger(fields[1]).value_or(0) : 0;
    long long seconds = 0;
    long long msecs = 0;
    if (fields.size() > 2) {
        const QList<QStringView> secondFields = fields[2].split(u'.');
        seconds = readInteger(secondFields[0]).value_or(0);
        if (secondFields.size() > 1)
            msecs = readInteger(secondFields[1]).value_or(0);
    }
    // "25:30" makes 91,800,000 ms, which is 1 whole day and 0.0625 of the next, so 1.0625. "-1:00"
    // borrows a day: -1 plus 23/24.
    const long long total = ((hours * 60 + minutes) * 60 + seconds) * 1000 + msecs;
    const long long days = floorDiv(total, MsPerDay);
    return double(days) + double(floorMod(total, MsPerDay)) / double(MsPerDay);
}

// A running count of days (time as the fraction) as a stamp: before the epoch
// the fraction is written on the other side of the day.
double toStamp(double running)
{
    // A running count of -0.75 is day -1 plus a quarter, so the stamp is -1.25.
    const double day = std::floor(running);
    return day >= 0 ? running : day - (running - day);
}

QString padded(long long value, int width)
{
    QString digits = QString::number(value);
    if (digits.size() < width)
        digits.prepend(QString(width - digits.size(), u'0'));
    return digits;
}

QString dateOf(long long y, int m, int d)
{
    return padded(y, 4) + u'/' + padded(m, 2) + u'/' + padded(d, 2);
}

QString timeOf(int h, int mi, int s, int ms)
{
    return padded(h, 2) + u':' + padded(mi, 2) + u':' + padded(s, 2) + u'.' + padded(ms, 3);
}

} // namespace

std::optional<double> FormulaDateTime::textToStamp(QStringView text)
{
    const QString t = FormulaValue::trimmed(text.toString());
    if (!t.contains(u'/')) {
        if (!t.contains(u':')) {
            const auto day = datePart(t);
            return day ? std::optional<double>(double(*day)) : std::nullopt;
        }
        return toStamp(timePart(t));
    }
    const auto day = datePart(t);
    if (!day)
        return std::nullopt;
    if (!t.contains(u':'))
        return double(*day);
    return toStamp(double(*day) + timePart(t));
}

std::optional<FormulaDateTime::Parts> FormulaDateTime::decode(double stamp)
{
    if (!std::isfinite(stamp))
        return std::nullopt;
    // A coarse check with a day to spare on both sides keeps the conversion to milliseconds within
    // range; the year check further down draws the exact limit.
    const double whole = std::trunc(stamp);
    if (whole < double(LowestDay - 1) || whole > double(HighestDay + 1))
        return std::nullopt;
    // Undoes toStamp: -1.25 becomes -1 + 0.25, so -0.75. Rounding the whole count to milliseconds,
    // not just the fraction, lets a time just short of midnight carry into the next day.
    const double running = whole + std::fabs(stamp - whole);
    const long long total = std::llround(running * double(MsPerDay));
    const long long day = floorDiv(total, MsPerDay);
    long long ms = floorMod(total, MsPerDay);
    Parts parts;
    long long year = 0;
    civilFromDays(day + EpochShift, year, parts.month, parts.day);
    if (year < 1 || year > 9999)
        return std::nullopt;
    parts.year = int(year);
    // Day 0 was a Saturday: (0 + 5) mod 7 + 1 gives 6, with Monday as 1.
    parts.weekday = int(floorMod(day + 5, 7)) + 1;
    parts.msec = int(ms % 1000);
    ms /= 1000;
    parts.second = int(ms % 60);
    ms /= 60;
    parts.minute = int(ms % 60);
    parts.hour = int(ms / 60);
    return parts;
}

std::optional<int> FormulaDateTime::daysInMonth(double stamp)
{
    if (!std::isfinite(stamp))
        return std::nullopt;
    // Cutting towards zero gives the right day on both sides of the epoch, because a negative
    // stamp writes its fraction away from zero.
    const double whole = std::trunc(stamp);
    if (whole <= double(LowestDay))
        return 0;
    if (whole > double(HighestDay))
        return std::nullopt;
    long long year = 0;
    int month = 0;
    int day = 0;
    civilFromDays((long long)whole + EpochShift, year, month, day);
    return monthLength(year, month);
}

std::optional<QString> FormulaDateTime::dateText(double stamp)
{
    const auto p = decode(stamp);
    if (!p)
        return std::nullopt;
    return dateOf(p->year, p->month, p->day);
}

std::optional<QString> FormulaDateTime::timeText(double stamp)
{
    const auto p = decode(stamp);
    if (!p)
        return std::nullopt;
    return timeOf(p->hour, p->minute, p->second, p->msec);
}

std::optional<QString> FormulaDateTime::dateTimeText(double stamp)
{
    const auto p = decode(stamp);
    if (!p)
        return std::nullopt;
    return dateOf(p->year, p->month, p->day) + u' ' + timeOf(p->hour, p->minute, p->second, p->msec);
}

QString FormulaDateTime::dateText(QDate date)
{
    return dateOf(date.year(), date.month(), date.day());
}

QString FormulaDateTime::timeText(QTime time)
{
    return timeOf(time.hour(), time.minute(), time.second(), time.msec());
}

} // namespace pennant
