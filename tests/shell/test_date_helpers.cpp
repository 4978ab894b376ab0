/*
 * Checks the conversion of typed text to dates, the arithmetic on dates and the conversion between
 * local time and UTC. Most tests run a table of inputs and expected values through one function.
 * The time-zone tests work on two hand-built records, one for each hemisphere, so their results do
 * not depend on the zone of the computer that runs them. Results are compared by date and time of
 * day, not as moments. One test builds its records from the system's time-zone data instead and is
 * skipped where the Melbourne or London data is missing.
 */
#include "../platform_sys/QtPrint.h"

#include "platform/sys/Errors.h"
#include "core/DateHelpers.h"

#include <gtest/gtest.h>

using namespace pennant;

namespace {

// No time spec is given, so Qt takes the value as local time of the computer. It serves as a bare
// set of date and time fields, for local and for UTC values alike.
QDateTime at(int y, int mo, int d, int h, int mi, int s = 0) { return QDateTime(QDate(y, mo, d), QTime(h, mi, s)); }

// Wall-clock comparison: the date and the time of day.
::testing::AssertionResult sameWallClock(const QDateTime &actual, const QDateTime &expected)
{
    // QDateTime's own == compares moments: a UTC result and an expected value from at() with the
    // same digits would differ on a computer that is not at UTC. Comparing the fields avoids this.
    if (actual.date() == expected.date() && actual.time() == expected.time())
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << actual.toString(Qt::ISODateWithMs).toStdString() << " instead of "
                                         << expected.toString(Qt::ISODateWithMs).toStdString();
}

// Ten hours ahead of UTC; daylight (one more hour) from the first Sunday of
// October at 2:00 to the first Sunday of April at 3:00 daylight time.
TimeZoneRecord southern()
{
    // The biases are minutes to add to local time to reach UTC, so a zone ahead of UTC has a
    // negative one. In summer both count: -600 - 60 = -660, and 12:00 local is 1:00 UTC.
    TimeZoneRecord z;
    z.Bias = -600;
    z.StandardBias = 0;
    z.DaylightBias = -60;
    // The order is year, month, day of week, day, hour. With year 0 the day is a count of
    // weekdays, not a date: 1 with weekday 0 is the first Sunday.
    z.DaylightDate = {0, 10, 0, 1, 2, 0, 0, 0};
    // The hour is in daylight time. At 3:00 the clock goes back to 2:00, which is why 2:00 to 3:00
    // comes twice.
    z.StandardDate = {0, 4, 0, 1, 3, 0, 0, 0};
    return z;
}

// UTC in winter; daylight from the last Sunday of March at 1:00 to the last
// Sunday of October at 2:00 daylight time.
TimeZoneRecord northern()
{
    TimeZoneRecord z;
    z.Bias = 0;
    z.DaylightBias = -60;
    // Day 5 means the last such weekday, even in a month with four of them: March 2010 has Sundays
    // on 7, 14, 21 and 28, and the rule gives the 28th.
    z.DaylightDate = {0, 3, 0, 5, 1, 0, 0, 0};
    z.StandardDate = {0, 10, 0, 5, 2, 0, 0, 0};
    return z;
}

TEST(ParseDateText, LayoutsAreTriedInTheirOrder)
{
    struct Case {
        const char *text;
        const char *format;
        // A null date means that the text must be rejected.
        QDate expected;
    };
    // A format sets which order is tried first but does not exclude the others. With mm/dd/yyyy,
    // 04/03/2009 is 3 April, while 15/03/2009 has no month 15 and falls back to day first, 15
    // March.
    const Case cases[] = {
        {"15-Mar-2009", "", QDate(2009, 3, 15)},
        {"15-MAR-2009", "", QDate(2009, 3, 15)},
        {"03/04/2009", "", QDate(2009, 4, 3)},       // day first
        {"2009-04-03", "", QDate(2009, 4, 3)},
        {"12/31/2009", "", QDate(2009, 12, 31)},     // month first when day first does not read
        {"2009/12/31", "", QDate(2009, 12, 31)},
        {"12-31-2009", "", QDate(2009, 12, 31)},
        {"1/2/09", "", QDate(2009, 2, 1)},
        {" 7/11/2010 ", "", QDate(2010, 11, 7)},
        {"31/12/2009", "yyyy-mm-dd", QDate(2009, 12, 31)}, // the format fails, the layouts read it
        {"2009-12-31", "yyyy-mm-dd", QDate(2009, 12, 31)},
        {"04/03/2009", "mm/dd/yyyy", QDate(2009, 4, 3)},   // the format's order first
        {"15/03/2009", "mm/dd/yyyy", QDate(2009, 3, 15)},
        {"20090403", "", QDate()},                      // neither "/" nor "-"
        {"3 March 2009", "", QDate()},
        {"31/02/2009", "", QDate()},
        {"1/2/3/4", "", QDate()},
        {"", "", QDate()},
        {"15-Mar-2009", "dd/mm/yyyy", QDate(2009, 3, 15)},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ParseDateText(c.text, c.format), c.expected) << c.text << " / " << c.format;
}

// A birth date is never in the future: a two-digit year that would put it
// there is the one a century earlier; a written four-digit year stays.
TEST(ParseBirthDateText, TwoDigitYearsNeverLandInTheFuture)
{
    const QDate today = QDate::currentDate();
    const int yy = today.year() % 100;
    // The remainder and the zero padding keep two digits across a century: a year ending in 99
    // plus one gives "00", and 2009 gives "09".
    const auto twoDigits = [](int year) { return QStringLiteral("%1").arg(year % 100, 2, 10, QLatin1Char('0')); };
    struct Case {
        QString text;
        // The expected years follow the current date, so the table stays right as time passes. Run
        // in 2025, "31/12/26" would lie ahead and has to read as 1926.
        QDate expected;
    } cases[] = {
        {"05/03/70", QDate(1970, 3, 5)},
        {"05/03/1970", QDate(1970, 3, 5)},
        {"70-03-05", QDate(1970, 3, 5)},
        {"5-Mar-70", QDate(1970, 3, 5)},
        {"01/01/" + twoDigits(yy), QDate(today.year(), 1, 1)},             // this year: not in the future
        {"31/12/" + twoDigits(yy + 1), QDate(today.year() + 1 - 100, 12, 31)}, // next year's: a century back
        {"05/03/2070", QDate(2070, 3, 5)},                                // as written
        {"not a date", QDate()},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ParseBirthDateText(c.text), c.expected) << c.text.toStdString();
    // The same text gives 1970 through ParseBirthDateText, so the shift by a century must not move
    // into ParseDateText.
    EXPECT_EQ(ParseDateText("05/03/70"), QDate(2070, 3, 5)); // other dates keep the rule of typed dates
}

TEST(JuniorsAndAges, CutOffAndWholeYears)
{
    // The cut-off is the junior date less the age, here 1 January 1992. A birth on that very day
    // still counts as junior, one a day earlier does not.
    const QDate juniorDate(2010, 1, 1);
    EXPECT_TRUE(IsJuniorByBirthDate(QDate(1992, 1, 1), 18, juniorDate));
    EXPECT_FALSE(IsJuniorByBirthDate(QDate(1991, 12, 31), 18, juniorDate));
    EXPECT_TRUE(IsJuniorByBirthDate(QDate(2000, 5, 5), 18, juniorDate));
    // One year before 29 February 2012 is a day that does not exist. The cut-off must fall after
    // 28 February 2011; clamping it to the 28th, as QDate::addYears does, would make this birth
    // date a junior's.
    EXPECT_FALSE(IsJuniorByBirthDate(QDate(2011, 2, 28), 1, QDate(2012, 2, 29))) << "no 29 February in 2011";

    EXPECT_EQ(WholeYearsBetween(QDate(2000, 6, 10), QDate(2010, 6, 9)), 9);
    EXPECT_EQ(WholeYearsBetween(QDate(2000, 6, 10), QDate(2010, 6, 10)), 10);
    // The month decides before the day: 30 is past 10, but May is before June, so the tenth year
    // is not complete.
    EXPECT_EQ(WholeYearsBetween(QDate(2000, 6, 10), QDate(2010, 5, 30)), 9);
    EXPECT_EQ(WholeYearsBetween(QDate(2010, 6, 10), QDate(2000, 6, 10)), -10);
}

TEST(IncDatePart, DaysAboveTwentyEightAreAddedBackAfterTheShift)
{
    struct Case {
        int count, part;
        // Part 0 is days, 1 is months and 2 is years. For months and years the day is held at 28
        // during the shift and the rest is added afterwards: 31 January 2009 becomes 28 February
        // plus 3 days, 3 March. In leap year 2008 the same steps end on 2 March.
        QDate from, expected;
    };
    const Case cases[] = {
        {1, 1, QDate(2009, 1, 31), QDate(2009, 3, 3)},
        {1, 1, QDate(2008, 1, 31), QDate(2008, 3, 2)},
        {1, 2, QDate(2008, 2, 29), QDate(2009, 3, 1)},
        {2, 1, QDate(2009, 1, 15), QDate(2009, 3, 15)},
        {-1, 1, QDate(2009, 3, 31), QDate(2009, 3, 3)},
        {2, 1, QDate(2009, 12, 30), QDate(2010, 3, 2)},
        {10, 0, QDate(2009, 12, 30), QDate(2010, 1, 9)},
        {-7, 0, QDate(2009, 3, 3), QDate(2009, 2, 24)},
    };
    for (const Case &c : cases)
        EXPECT_EQ(IncDatePart(c.count, c.part, c.from), c.expected) << c.from.toString().toStdString();
}

TEST(MinutesToClockText, MinutesAndRoundedSeconds)
{
    struct Case {
        double minutes;
        const char *text;
    };
    // The seconds are rounded apart from the minutes and do not carry: 12.999 leaves 59.94
    // seconds, shown as 12:60. Halves go to the even number, so 7.5 seconds give 08 and 22.5 give
    // 22.
    const Case cases[] = {
        {0, "0:00"}, {2.5, "2:30"}, {2.05, "2:03"}, {12.999, "12:60"}, {0.125, "0:08"},
        {0.375, "0:22"}, {40, "40:00"}, {-2.5, "-2:30"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(MinutesToClockText(c.minutes), c.text) << c.minutes;
}

TEST(LocalToUtc, SouthernZoneSkippedAndRepeatedHours)
{
    const TimeZoneRecord z = southern();
    // 3 October 2010 is the first Sunday of October: 2:00 to 3:00 does not exist.
    EXPECT_FALSE(LocalToUtc(z, false, at(2010, 10, 3, 2, 30)).isValid());
    // The flag cannot rescue a skipped time, and 2:00 itself already belongs to the gap.
    EXPECT_FALSE(LocalToUtc(z, true, at(2010, 10, 3, 2, 0)).isValid());
    EXPECT_TRUE(sameWallClock(LocalToUtc(z, false, at(2010, 10, 3, 1, 59, 59)), at(2010, 10, 2, 15, 59, 59)));
    // 3:00 is daylight time, eleven hours ahead, so its UTC is one second after that of 1:59:59
    // above.
    EXPECT_TRUE(sameWallClock(LocalToUtc(z, false, at(2010, 10, 3, 3, 0)), at(2010, 10, 2, 16, 0)));
    // 4 April 2010: 2:00 to 3:00 comes twice.
    EXPECT_TRUE(sameWallClock(LocalToUtc(z, true, at(2010, 4, 4, 2, 30)), at(2010, 4, 3, 15, 30)));
    // The flag chooses between the two passes of a repeated hour: true is the daylight pass (less
    // 11 hours, 15:30), false the later standard one (less 10 hours, 16:30).
    EXPECT_TRUE(sameWallClock(LocalToUtc(z, false, at(2010, 4, 4, 2, 30)), at(2010, 4, 3, 16, 30)));
    // Summer and winter.
    EXPECT_TRUE(sameWallClock(LocalToUtc(z, false, at(2010, 12, 1, 12, 0)), at(2010, 12, 1, 1, 0)));
    // Outside the repeated hour the date decides: with the same false flag, December loses 11
    // hours and July 10.
    EXPECT_TRUE(sameWallClock(LocalToUtc(z, false, at(2010, 7, 1, 12, 0)), at(2010, 7, 1, 2, 0)));
    EXPECT_EQ(LocalToUtc(z, false, at(2010, 7, 1, 12, 0)).timeSpec(), Qt::UTC);
}

TEST(LocalToUtc, NorthernZoneAndZonesWithoutDaylightSaving)
{
    const TimeZoneRecord z = northern();
    // 28 March and 31 October 2010 are the last Sundays.
    EXPECT_FALSE(LocalToUtc(z, false, at(2010, 3, 28, 1, 30)).isValid());
    EXPECT_TRUE(sameWallClock(LocalToUtc(z, true, at(2010, 10, 31, 1, 30)), at(2010, 10, 31, 0, 30)));
    EXPECT_TRUE(sameWallClock(LocalToUtc(z, false, at(2010, 10, 31, 1, 30)), at(2010, 10, 31, 1, 30)));
    EXPECT_TRUE(sameWallClock(LocalToUtc(z, false, at(2010, 6, 1, 12, 0)), at(2010, 6, 1, 11, 0)));
    EXPECT_TRUE(sameWallClock(LocalToUtc(z, false, at(2010, 12, 1, 12, 0)), at(2010, 12, 1, 12, 0)));

    TimeZoneRecord plain;
    // The change dates are left unset, so the bias holds all year: 12:00 plus 210 minutes is
    // 15:30.
    plain.Bias = 210; // three and a half hours behind
    EXPECT_TRUE(sameWallClock(LocalToUtc(plain, false, at(2010, 6, 1, 12, 0)), at(2010, 6, 1, 15, 30)));

    // An absolute rule holds in its own year only.
    TimeZoneRecord once = southern();
    // With a year set, the day is a day of the month, not a count of Sundays, hence 3 October and
    // 4 April instead of 1 and 1.
    once.DaylightDate.wYear = 2010;
    once.DaylightDate.wDay = 3;
    once.StandardDate.wYear = 2010;
    once.StandardDate.wDay = 4;
    EXPECT_TRUE(sameWallClock(LocalToUtc(once, false, at(2010, 12, 1, 12, 0)), at(2010, 12, 1, 1, 0)));
    // In 2011 the rule no longer applies, so December loses the standard 10 hours and gives 2:00
    // rather than 1:00.
    EXPECT_TRUE(sameWallClock(LocalToUtc(once, false, at(2011, 12, 1, 12, 0)), at(2011, 12, 1, 2, 0)));
}

TEST(UtcToLocal, ChangesAtTheirMomentInBothHemispheres)
{
    const TimeZoneRecord s = southern();
    EXPECT_TRUE(sameWallClock(UtcToLocal(s, at(2010, 10, 2, 15, 59, 59)), at(2010, 10, 3, 1, 59, 59)));
    // One second later in UTC, the local clock has jumped from 1:59:59 to 3:00.
    EXPECT_TRUE(sameWallClock(UtcToLocal(s, at(2010, 10, 2, 16, 0)), at(2010, 10, 3, 3, 0)));
    EXPECT_TRUE(sameWallClock(UtcToLocal(s, at(2010, 4, 3, 15, 59)), at(2010, 4, 4, 2, 59)));
    // One minute later in UTC, the local clock has gone back from 2:59 to 2:00.
    EXPECT_TRUE(sameWallClock(UtcToLocal(s, at(2010, 4, 3, 16, 0)), at(2010, 4, 4, 2, 0)));
    EXPECT_TRUE(sameWallClock(UtcToLocal(s, at(2010, 1, 15, 0, 0)), at(2010, 1, 15, 11, 0)));

    const TimeZoneRecord n = northern();
    EXPECT_TRUE(sameWallClock(UtcToLocal(n, at(2010, 3, 28, 0, 59)), at(2010, 3, 28, 0, 59)));
    EXPECT_TRUE(sameWallClock(UtcToLocal(n, at(2010, 3, 28, 1, 0)), at(2010, 3, 28, 2, 0)));
    EXPECT_TRUE(sameWallClock(UtcToLocal(n, at(2010, 10, 31, 0, 59)), at(2010, 10, 31, 1, 59)));
    // Both northern changes fall at 1:00 UTC: 2:00 daylight time in October is 1:00 UTC.
    EXPECT_TRUE(sameWallClock(UtcToLocal(n, at(2010, 10, 31, 1, 0)), at(2010, 10, 31, 1, 0)));
}

TEST(UtcOffsetText, SignHoursAndMinutes)
{
    TimeZoneRecord ahead;
    ahead.Bias = -600;
    TimeZoneRecord behind;
    behind.Bias = 210;
    TimeZoneRecord halfHour;
    halfHour.Bias = 30;
    EXPECT_EQ(UtcOffsetText(ahead, at(2010, 6, 1, 0, 0)), "+10:00");
    EXPECT_EQ(UtcOffsetText(behind, at(2010, 6, 1, 0, 0)), "-03:30");
    // The sign must come from the whole bias. Taken from the hours, which are 0 here, the minus
    // would be lost.
    EXPECT_EQ(UtcOffsetText(halfHour, at(2010, 6, 1, 0, 0)), "-00:30");
    EXPECT_EQ(UtcOffsetText(southern(), at(2010, 1, 1, 0, 0)), "+11:00");
    EXPECT_EQ(UtcOffsetText(southern(), at(2010, 7, 1, 0, 0)), "+10:00");
    EXPECT_EQ(UtcOffsetText(TimeZoneRecord{}, at(2010, 7, 1, 0, 0)), "+00:00");
}

TEST(Stamps, UtcStampAndItsReading)
{
    EXPECT_EQ(UtcStampText(southern(), at(2010, 7, 1, 12, 5, 9)), "20100701020509");
    EXPECT_EQ(UtcStampText(southern(), at(2010, 4, 4, 2, 30)), "20100403163000"); // repeated hour: standard
    // LocalToUtc gives an invalid value for this time, but a stamp is still wanted, so the
    // standard bias is used: 2:30 less 10 hours is 16:30 the day before.
    EXPECT_EQ(UtcStampText(southern(), at(2010, 10, 3, 2, 30)), "20101002163000"); // skipped hour: standard

    EXPECT_TRUE(sameWallClock(StampToDateTime("20100315123456"), at(2010, 3, 15, 12, 34, 56)));
    EXPECT_TRUE(sameWallClock(StampToDateTime("20100315"), at(2010, 3, 15, 0, 0)));
    // A minute pair that is not a number counts as 00, while an impossible date, a text too short
    // for a date or an hour of 25 raises an error.
    EXPECT_TRUE(sameWallClock(StampToDateTime("2010031512xx56"), at(2010, 3, 15, 12, 0, 56)));
    EXPECT_THROW(StampToDateTime("20100230120000"), EConvertError);
    EXPECT_THROW(StampToDateTime("2010"), EConvertError);
    EXPECT_THROW(StampToDateTime("20100315256000"), EConvertError);
}

TEST(TimeZoneRecordFor, RulesComeFromTheSystemTimeZoneData)
{
    const QTimeZone melbourne("Australia/Melbourne");
    const QTimeZone london("Europe/London");
    if (!melbourne.isValid() || !london.isValid())
        GTEST_SKIP() << "no time-zone data on this computer";
    const TimeZoneRecord m = TimeZoneRecordFor(melbourne, 2010);
    EXPECT_EQ(m.Bias, -600);
    EXPECT_EQ(m.DaylightBias, -60);
    EXPECT_EQ(m.DaylightDate.wMonth, 10);
    EXPECT_EQ(m.DaylightDate.wDay, 1);
    EXPECT_EQ(m.DaylightDate.wDayOfWeek, 0);
    EXPECT_EQ(m.DaylightDate.wHour, 2);
    EXPECT_EQ(m.StandardDate.wMonth, 4);
    EXPECT_EQ(m.StandardDate.wDay, 1);
    EXPECT_EQ(m.StandardDate.wHour, 3);
    EXPECT_FALSE(LocalToUtc(m, false, at(2010, 10, 3, 2, 30)).isValid());

    const TimeZoneRecord l = TimeZoneRecordFor(london, 2010);
    EXPECT_EQ(l.Bias, 0);
    EXPECT_EQ(l.DaylightDate.wMonth, 3);
    // 28 March 2010 is the fourth Sunday, but it is also the last, and the record must say 5 for
    // the rule to suit other years.
    EXPECT_EQ(l.DaylightDate.wDay, 5);
    EXPECT_EQ(l.StandardDate.wMonth, 10);
    EXPECT_EQ(l.StandardDate.wDay, 5);
    // The record agrees with the system's own conversion.
    const QDateTime utc(QDate(2010, 7, 1), QTime(12, 0), Qt::UTC);
    // The two sides carry different time specs; both must read 13:00, an hour ahead in July.
    EXPECT_TRUE(sameWallClock(UtcToLocal(l, utc), utc.toTimeZone(london)));

    const TimeZoneRecord brisbane = TimeZoneRecordFor(QTimeZone("Australia/Brisbane"), 2010);
    EXPECT_EQ(brisbane.Bias, -600);
    // Month 0 marks a zone without daylight saving.
    EXPECT_EQ(brisbane.DaylightDate.wMonth, 0);
    EXPECT_EQ(UtcOffsetText(brisbane, utc), "+10:00");
}

} // namespace

// Dates shown to a person: dd/mm/yyyy, nothing for no date.
TEST(DisplayDate, DayMonthYear)
{
    EXPECT_EQ(DisplayDate(QDate(2024, 3, 5)), QStringLiteral("05/03/2024"));
    EXPECT_EQ(DisplayDate(QDate(1999, 12, 31)), QStringLiteral("31/12/1999"));
    EXPECT_EQ(DisplayDate(QDate()), QString());
}
