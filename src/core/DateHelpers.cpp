/*
 * Reads and shifts calendar dates, writes dates, minutes and offsets as text, and converts between
 * local time and UTC. The conversions work on plain millisecond counts: a zone record's two rules
 * become moments of one year, the count is compared with them to choose a bias, and the result
 * gets its Qt::TimeSpec at the end. Callers pass a record or let systemRecord build one from the
 * computer's zone for the year of the argument; nothing is kept between calls.
 */
#include "core/DateHelpers.h"

#include "platform/sys/Errors.h"
#include "platform/sys/TypedDates.h"

#include <cmath>
#include <optional>

namespace pennant {

namespace {

using Order = sys::DateOrder;

bool allDigits(const QString &s)
{
    if (s.isEmpty())
        return false;
    for (QChar c : s)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    return true;
}

// Dates are read by the platform's one reader, with its two-digit-year rule.
std::optional<QDate> readDate(const QString &text, Order order, QChar separator)
{
    const QDate date = sys::ReadDateInOrder(text, order, separator);
    if (!date.isValid())
        return std::nullopt;
    return date;
}

// Compares where the first d, m and y stand: in "yyyy-mm-dd" they are at 8, 5 and 0, which gives
// YMD. Year, day, month has no match, so ParseDateText goes on to its fixed orders.
std::optional<Order> orderOfFormat(const QString &format)
{
    const QString f = format.toLower();
    const qsizetype d = f.indexOf(QLatin1Char('d'));
    const qsizetype m = f.indexOf(QLatin1Char('m'));
    const qsizetype y = f.indexOf(QLatin1Char('y'));
    if (d < 0 || m < 0 || y < 0)
        return std::nullopt;
    if (y < m && m < d)
        return Order::YMD;
    if (m < d && d < y)
        return Order::MDY;
    if (d < m && m < y)
        return Order::DMY;
    return std::nullopt;
}

// Wall-clock values as milliseconds on a plain count (no zone rules apply).
qint64 wallMsecs(const QDateTime &dt)
{
    return QDateTime(dt.date(), dt.time(), Qt::UTC).toMSecsSinceEpoch();
}

QDateTime fromWallMsecs(qint64 ms, Qt::TimeSpec timeSpec)
{
    const QDateTime naive = QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC);
    return QDateTime(naive.date(), naive.time(), timeSpec);
}

constexpr qint64 MinuteMs = 60 * 1000;

// The moment a rule gives in Year, as a wall-clock count.
std::optional<qint64> ruleMoment(const TransitionRule &rule, int year)
{
    if (rule.wMonth < 1 || rule.wMonth > 12)
        return std::nullopt;
    QDate date;
    if (rule.wYear == 0) {
        const QDate first(year, rule.wMonth, 1);
        const int firstDow = first.dayOfWeek() % 7; // 0 = Sunday
        // Days from the 1st to the first wanted weekday. For the last Sunday of March 2024 (wDay
        // 5), the 1st is a Friday (5), so the offset is (0 - 5 + 7) % 7 = 2, the 3rd, and four
        // steps of a week reach the 31st.
        const int offset = ((rule.wDayOfWeek % 7) - firstDow + 7) % 7;
        date = first.addDays(offset);
        const int n = qBound(1, rule.wDay, 5);
        for (int k = 1; k < n; ++k) {
            const QDate next = date.addDays(7);
            if (next.month() != rule.wMonth)
                break; // "5" and any n beyond the month: the last such weekday
            date = next;
        }
    } else {
        if (rule.wYear != year)
            return std::nullopt;
        date = QDate(year, rule.wMonth, rule.wDay);
        if (!date.isValid())
            return std::nullopt;
    }
    const qint64 base = QDateTime(date, QTime(0, 0), Qt::UTC).toMSecsSinceEpoch();
    return base + ((rule.wHour * 60LL + rule.wMinute) * 60LL + rule.wSecond) * 1000LL + rule.wMilliseconds;
}

struct Changes {
    qint64 daylight; // DaylightDate, local standard time
    qint64 standard; // StandardDate, local daylight time
};

// Gives both changes or nothing: a zone with one usable rule counts as having no daylight saving.
std::optional<Changes> changesIn(const TimeZoneRecord &z, int year)
{
    if (z.DaylightDate.wMonth == 0 || z.StandardDate.wMonth == 0)
        return std::nullopt;
    const auto d = ruleMoment(z.DaylightDate, year);
    const auto s = ruleMoment(z.StandardDate, year);
    if (!d || !s)
        return std::nullopt;
    return Changes{*d, *s};
}

// Comparisons that count times within one millisecond of a change as at it.
bool atOrAfter(qint64 t, qint64 change) { return t >= change - 1; }
bool before(qint64 t, qint64 change) { return !atOrAfter(t, change); }

bool daylightAtUtc(const TimeZoneRecord &z, qint64 utc, int year)
{
    const auto c = changesIn(z, year);
    if (!c)
        return false;
    // Each rule is on the clock running just before its change, so it takes that clock's bias.
    // With London's rules, 01:00 with bias 0 and 02:00 with bias -60 both become 01:00 UTC.
    const qint64 daylightStart = c->daylight + (z.Bias + z.StandardBias) * MinuteMs;
    const qint64 standardStart = c->standard + (z.Bias + z.DaylightBias) * MinuteMs;
    // Daylight time then runs over the new year, so within one calendar year it is the two ends,
    // not the middle.
    if (daylightStart > standardStart) // southern hemisphere
        return before(utc, standardStart) || atOrAfter(utc, daylightStart);
    return atOrAfter(utc, daylightStart) && before(utc, standardStart);
}

TransitionRule ruleFromWallClock(const QDateTime &wall)
{
    TransitionRule r;
    const QDate d = wall.date();
    r.wYear = 0;
    r.wMonth = d.month();
    r.wDayOfWeek = d.dayOfWeek() % 7;
    // 31 March gives 31 + 7 > 31, hence 5, the last such weekday; 10 March gives (10 - 1) / 7 + 1
    // = 2. A fourth weekday that is also the last is written as 5 too.
    r.wDay = (d.day() + 7 > d.daysInMonth()) ? 5 : (d.day() - 1) / 7 + 1;
    r.wHour = wall.time().hour();
    r.wMinute = wall.time().minute();
    r.wSecond = wall.time().second();
    r.wMilliseconds = wall.time().msec();
    return r;
}

TimeZoneRecord systemRecord(int year) { return TimeZoneRecordFor(QTimeZone::systemTimeZone(), year); }

} // namespace

QString DisplayDate(const QDate &date)
{
    return date.isValid() ? date.toString(QStringLiteral("dd/MM/yyyy")) : QString();
}

QDate ParseDateText(const QString &text, const QString &format)
{
    if (!format.isEmpty()) {
        const QChar sep = format.contains(QLatin1Char('/'))   ? QLatin1Char('/')
                          : format.contains(QLatin1Char('-')) ? QLatin1Char('-')
                                                              : QLatin1Char('/');
        // A text that does not fit the format is not refused; it goes on to the readings below.
        if (const auto order = orderOfFormat(format))
            if (const auto d = readDate(text, *order, sep))
                return *d;
    }
    static const char *const months[] = {"jan", "feb", "mar", "apr", "may", "jun",
                                         "jul", "aug", "sep", "oct", "nov", "dec"};
    QString t = text.toLower();
    for (int i = 0; i < 12; ++i)
        t.replace(QLatin1String(months[i]), QStringLiteral("%1").arg(i + 1, 2, 10, QLatin1Char('0')));
    if (t.contains(QLatin1Char('/'))) {
        // The order settles ambiguous texts: "03/04/2024" is 3 April, while "03/25/2024" has no
        // month 25 and is read as 25 March by the second try.
        for (Order o : {Order::DMY, Order::MDY, Order::YMD})
            if (const auto d = readDate(t, o, QLatin1Char('/')))
                return *d;
    } else if (t.contains(QLatin1Char('-'))) {
        for (Order o : {Order::DMY, Order::YMD, Order::MDY})
            if (const auto d = readDate(t, o, QLatin1Char('-')))
                return *d;
    }
    return {};
}

QDate ParseBirthDateText(const QString &text, const QString &format)
{
    const QDate date = ParseDateText(text, format);
    // The year counts as written when its full number stands in the text. "01/02/40" read as 2040
    // does not hold "2040", so a future date moves back to 1940.
    const bool yearWritten = text.contains(QString::number(date.year()));
    return date.isValid() && !yearWritten && date > QDate::currentDate() ? date.addYears(-100) : date;
}

bool IsJuniorByBirthDate(const QDate &birthDate, int juniorAge, const QDate &juniorDate)
{
    if (!birthDate.isValid() || !juniorDate.isValid())
        return false;
    // With a junior age of 18 and a junior date of 1 September 2024, the cut-off is 1 September
    // 2006, and a member born that very day is a junior.
    const QDate cutOff(juniorDate.year() - juniorAge, juniorDate.month(), juniorDate.day());
    if (!cutOff.isValid())
        return false;
    return birthDate >= cutOff;
}

int WholeYearsBetween(const QDate &birthDate, const QDate &asAt)
{
    int years = asAt.year() - birthDate.year();
    // Takes a year off while the birthday is still to come: from 15 June 2000 to 14 June 2020 is
    // 20 - 1 = 19.
    if (asAt.month() < birthDate.month() ||
        (asAt.month() == birthDate.month() && asAt.day() < birthDate.day()))
        --years;
    return years;
}

QDate IncDatePart(int count, int part, const QDate &date)
{
    if (part == 0)
        return date.addDays(count);
    if (part != 1 && part != 2)
        return date;
    // 29 February 2024 plus one year: extra is 1, 28 February moves to 2025, and adding the day
    // back gives 1 March. Every month has a day 28, so Qt has nothing to clip in the shift itself.
    const int extra = date.day() > 28 ? date.day() - 28 : 0;
    const QDate capped(date.year(), date.month(), date.day() - extra);
    const QDate shifted = part == 1 ? capped.addMonths(count) : capped.addYears(count);
    return shifted.addDays(extra);
}

QString MinutesToClockText(double minutes)
{
    if (minutes == 0)
        return QStringLiteral("0:00");
    const bool negative = minutes < 0;
    const double a = std::fabs(minutes);
    const double whole = std::trunc(a);
    // The seconds come from the fraction alone and are not carried into the minutes: 2.1 splits
    // into 2 and 6 and is written "2:06".
    const long long seconds = std::llrint(std::nearbyint((a - whole) * 60.0));
    QString s = QString::number(static_cast<long long>(whole)) + QLatin1Char(':');
    if (seconds < 10)
        s += QLatin1Char('0');
    s += QString::number(seconds);
    return negative ? QLatin1Char('-') + s : s;
}

TimeZoneRecord TimeZoneRecordFor(const QTimeZone &zone, int year)
{
    TimeZoneRecord r;
    if (!zone.isValid())
        return r;
    const QDateTime from(QDate(year, 1, 1), QTime(0, 0), Qt::UTC);
    const QDateTime to(QDate(year + 1, 1, 1), QTime(0, 0), Qt::UTC);
    // Qt counts offsets in seconds east of UTC, the record in minutes to add to local time, so the
    // sign turns: 7200 seconds become -120. This value stands when the year has no pair of
    // changes.
    r.Bias = -zone.standardTimeOffset(from) / 60;
    if (!zone.hasTransitions())
        return r;
    const QTimeZone::OffsetDataList changes = zone.transitions(from, to);
    const QTimeZone::OffsetData *toDaylight = nullptr;
    const QTimeZone::OffsetData *toStandard = nullptr;
    for (const QTimeZone::OffsetData &c : changes) {
        if (c.daylightTimeOffset > 0 && !toDaylight)
            toDaylight = &c;
        else if (c.daylightTimeOffset == 0 && !toStandard)
            toStandard = &c;
    }
    if (!toDaylight || !toStandard)
        return r;
    const int standardSecs = toDaylight->standardTimeOffset;
    const int daylightSecs = toDaylight->daylightTimeOffset;
    r.Bias = -standardSecs / 60;
    r.StandardBias = 0;
    r.DaylightBias = -daylightSecs / 60;
    // The changes come in UTC, but each rule wants the clock running just before it. In London in
    // 2024, 01:00 UTC on 31 March stays 01:00, while 01:00 UTC on 27 October becomes 02:00.
    const QDateTime dWall = toDaylight->atUtc.toUTC().addSecs(standardSecs);
    const QDateTime sWall = toStandard->atUtc.toUTC().addSecs(standardSecs + daylightSecs);
    r.DaylightDate = ruleFromWallClock(dWall);
    r.StandardDate = ruleFromWallClock(sWall);
    return r;
}

QDateTime UtcToLocal(const TimeZoneRecord &z, const QDateTime &utc)
{
    const qint64 t = wallMsecs(utc);
    const int year = utc.date().year();
    if (!changesIn(z, year))
        return fromWallMsecs(t - z.Bias * MinuteMs, Qt::LocalTime);
    // A bias is UTC less local time, so it is subtracted here and added in LocalToUtc. With New
    // York's 300 and -60 in summer, 16:00 UTC less 240 minutes is 12:00.
    const int bias = daylightAtUtc(z, t, year) ? z.Bias + z.DaylightBias : z.Bias + z.StandardBias;
    return fromWallMsecs(t - bias * MinuteMs, Qt::LocalTime);
}

QDateTime UtcToLocalNow(const QDateTime &utc) { return UtcToLocal(systemRecord(utc.date().year()), utc); }

QDateTime LocalToUtc(const TimeZoneRecord &z, bool preferDaylight, const QDateTime &local)
{
    const qint64 t = wallMsecs(local);
    const auto c = changesIn(z, local.date().year());
    if (!c)
        return fromWallMsecs(t + z.Bias * MinuteMs, Qt::UTC);
    const qint64 daylightOffset = (z.Bias + z.DaylightBias) * MinuteMs;
    const qint64 standardOffset = (z.Bias + z.StandardBias) * MinuteMs;
    const qint64 h = (z.StandardBias - z.DaylightBias) * MinuteMs;
    // The clock reads the last stretch of length h before the change to standard time twice. In
    // London on 27 October 2024, 01:30 is 00:30 UTC when daylight is preferred and 01:30 UTC
    // otherwise. This test and the next must come before the plain choice below, which would give
    // such times a single reading.
    if (atOrAfter(t, c->standard - h) && before(t, c->standard))
        return fromWallMsecs(t + (preferDaylight ? daylightOffset : standardOffset), Qt::UTC);
    if (atOrAfter(t, c->daylight) && before(t, c->daylight + h))
        return {};
    bool daylight;
    if (c->daylight > c->standard) // southern hemisphere
        daylight = before(t, c->standard) || atOrAfter(t, c->daylight);
    else
        daylight = atOrAfter(t, c->daylight) && before(t, c->standard);
    return fromWallMsecs(t + (daylight ? daylightOffset : standardOffset), Qt::UTC);
}

QDateTime LocalToUtcNow(bool preferDaylight, const QDateTime &local)
{
    return LocalToUtc(systemRecord(local.date().year()), preferDaylight, local);
}

QString UtcStampText(const TimeZoneRecord &z, const QDateTime &local)
{
    QDateTime utc = LocalToUtc(z, false, local);
    // In London 01:30 on 31 March 2024 is skipped; with the standard bias of 0 it is stamped
    // "20240331013000".
    if (!utc.isValid()) // a local time the clocks skipped: read it in standard time
        utc = fromWallMsecs(wallMsecs(local) + (z.Bias + z.StandardBias) * MinuteMs, Qt::UTC);
    return utc.toString(QStringLiteral("yyyyMMddhhmmss"));
}

QString UtcStampText(const QDateTime &local) { return UtcStampText(systemRecord(local.date().year()), local); }

QDateTime StampToDateTime(const QString &stamp)
{
    // toInt alone would accept a sign, so allDigits is asked too. A stamp of "20240305" has empty
    // time parts, counted as 0, and gives midnight; a missing month or day becomes 0 as well and
    // fails the date check.
    auto part = [&stamp](int from, int length) {
        bool ok = false;
        const QString p = stamp.mid(from, length);
        const int v = p.toInt(&ok);
        return (ok && allDigits(p)) ? v : 0;
    };
    const QDate date(part(0, 4), part(4, 2), part(6, 2));
    if (!date.isValid())
        throw EConvertError(QStringLiteral("'%1' is not a valid date").arg(stamp));
    const QTime time(part(8, 2), part(10, 2), part(12, 2));
    if (!time.isValid())
        throw EConvertError(QStringLiteral("'%1' is not a valid time").arg(stamp));
    return QDateTime(date, time, Qt::UTC);
}

QString UtcOffsetText(const TimeZoneRecord &z, const QDateTime &utcNow)
{
    const qint64 t = wallMsecs(utcNow);
    const bool daylight = daylightAtUtc(z, t, utcNow.date().year());
    // Turned round from the record's sign to the written one: New York in summer has -(300 - 60) =
    // -240, written "-04:00". The sign goes in apart, so hours and minutes come from the absolute
    // value.
    const int total = -(z.Bias + (daylight ? z.DaylightBias : z.StandardBias));
    const int hours = std::abs(total) / 60;
    const int mins = std::abs(total) % 60;
    return QStringLiteral("%1%2:%3")
        .arg(total < 0 ? QLatin1Char('-') : QLatin1Char('+'))
        .arg(hours, 2, 10, QLatin1Char('0'))
        .arg(mins, 2, 10, QLatin1Char('0'));
}

QString UtcOffsetText()
{
    const QDateTime now = QDateTime::currentDateTimeUtc();
    return UtcOffsetText(systemRecord(now.date().year()), now);
}

} // namespace pennant
