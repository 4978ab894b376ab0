/*
 * Checks how typed text becomes dates, date-times and birth dates, and which texts must give a
 * null value. Two-digit years depend on the current year, so expected values are worked out from
 * today's date by windowYear and not written as constants. The ordinary reader, the one told its
 * order and separator, and the date-time reader share that hundred-year window; the birth date
 * reader differs where the result would lie after today.
 */
#include "platform/sys/TypedDates.h"

#include <gtest/gtest.h>

using namespace pennant::sys;

namespace {

// The year that a two-digit year must give: within 50 years before now, or after.
int windowYear(int twoDigits)
{
    // In 2024 the window runs from 1974 to 2073, so 24 gives 2024, 80 gives 1980 and 73 gives
    // 2073.
    const int earliest = QDate::currentDate().year() - 50;
    for (int year = earliest; year < earliest + 100; ++year)
        if (year % 100 == twoDigits)
            return year;
    // Reached only for a value outside 0 to 99, as a hundred years in a row hold each two-digit
    // ending once.
    return 0;
}

} // namespace

TEST(TypedDates, TwoDigitYearsFallInTheHundredYearsFromFiftyBeforeNow)
{
    const int thisYear = QDate::currentDate().year();
    const int earliest = thisYear - 50;
    for (int yy = 0; yy < 100; ++yy) {
        const int year = ExpandTwoDigitYear(yy);
        EXPECT_EQ(year % 100, yy);
        EXPECT_GE(year, earliest) << yy;
        EXPECT_LT(year, earliest + 100) << yy;
    }
    // The edges of the window: this year, its first year, and the year just before it, which wraps
    // to the last. In 2024 that year is 1973, and 73 must give 2073, which is 1974 + 99.
    EXPECT_EQ(ExpandTwoDigitYear(thisYear % 100), thisYear);
    EXPECT_EQ(ExpandTwoDigitYear(earliest % 100), earliest);
    EXPECT_EQ(ExpandTwoDigitYear((earliest - 1) % 100), earliest + 99);
}

TEST(TypedDates, TypedDatesReadDayFirst)
{
    struct Case {
        const char *text;
        QDate expected; // null: must not read
    };
    const Case cases[] = {
        {"05/03/2024", QDate(2024, 3, 5)},
        {"5/3/2024", QDate(2024, 3, 5)},
        {" 31/12/1999 ", QDate(1999, 12, 31)},
        {"5 / 3 / 2024", QDate(2024, 3, 5)},
        {"29/02/2024", QDate(2024, 2, 29)},
        {"05/03/24", QDate(windowYear(24), 3, 5)},
        {"1/1/80", QDate(windowYear(80), 1, 1)},
        {"1/1/30", QDate(windowYear(30), 1, 1)},
        // Not dates: no day first, no real day, wrong part sizes, words.
        {"", QDate()},
        {"   ", QDate()},
        {"12/25/2024", QDate()},
        {"29/02/2023", QDate()},
        {"31/04/2024", QDate()},
        {"5/3/024", QDate()},
        {"5/3/20245", QDate()},
        {"123/3/2024", QDate()},
        {"5/3", QDate()},
        {"5/3/2024/1", QDate()},
        {"05-03-2024", QDate()},
        {"a/b/cccc", QDate()},
        {"+5/3/2024", QDate()},
        {"yesterday", QDate()},
    };
    // Both modes must agree on each text: accepting ISO dates adds a layout and neither changes
    // day-first reading nor lets a wrong date through. 05-03-2024 stays unread even then, since
    // its year is not first. Two null dates compare equal, so rejected texts need no separate
    // check.
    for (const Case &c : cases) {
        EXPECT_EQ(ReadTypedDate(QString::fromLatin1(c.text)), c.expected) << c.text;
        EXPECT_EQ(ReadTypedDate(QString::fromLatin1(c.text), IsoDates::Accepted), c.expected) << c.text;
    }
}

TEST(TypedDates, IsoDatesOnlyWhereAccepted)
{
    struct Case {
        const char *text;
        QDate accepted;
    };
    // One-digit months and days are read, but the year needs four digits, so 24-03-05 gives
    // nothing. 2024-02-30 has the right layout but is no real day.
    const Case cases[] = {
        {"2024-03-05", QDate(2024, 3, 5)},
        {" 2024-3-5 ", QDate(2024, 3, 5)},
        {"2024-02-30", QDate()},
        {"24-03-05", QDate()},
        {"2024-03", QDate()},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(ReadTypedDate(QString::fromLatin1(c.text), IsoDates::Accepted), c.accepted) << c.text;
        // Without the second argument even the well-formed ISO dates are refused.
        EXPECT_FALSE(ReadTypedDate(QString::fromLatin1(c.text)).isValid()) << c.text;
    }
}

TEST(TypedDates, EachOrderReadsItsOwnLayout)
{
    const QDate expected(2024, 3, 5);
    EXPECT_EQ(ReadDateInOrder(QStringLiteral("05/03/2024"), DateOrder::DMY, u'/'), expected);
    EXPECT_EQ(ReadDateInOrder(QStringLiteral("03/05/2024"), DateOrder::MDY, u'/'), expected);
    EXPECT_EQ(ReadDateInOrder(QStringLiteral("2024-03-05"), DateOrder::YMD, u'-'), expected);
    EXPECT_EQ(ReadDateInOrder(QStringLiteral("05-03-24"), DateOrder::DMY, u'-'), QDate(windowYear(24), 3, 5));
    // The separator must be the one given, and a month of 13 is refused; day and month are not
    // swapped to make a date of it.
    EXPECT_FALSE(ReadDateInOrder(QStringLiteral("05/03/2024"), DateOrder::DMY, u'-').isValid());
    EXPECT_FALSE(ReadDateInOrder(QStringLiteral("05/13/2024"), DateOrder::DMY, u'/').isValid());
}

TEST(TypedDates, DateTimesNeedADateAndATimeOfDay)
{
    struct Case {
        const char *text;
        QDateTime expected;
    };
    // Seconds may be left out and extra blanks are allowed around and between the parts. Both
    // halves must be valid: a good date with hour 25, or a good time on 31 February, gives a null
    // value and not half a result.
    const Case cases[] = {
        {"05/03/2024 14:30", QDateTime(QDate(2024, 3, 5), QTime(14, 30))},
        {"5/3/2024 9:05:07", QDateTime(QDate(2024, 3, 5), QTime(9, 5, 7))},
        {" 05/03/24   14:30 ", QDateTime(QDate(windowYear(24), 3, 5), QTime(14, 30))},
        {"05/03/2024", QDateTime()},
        {"05/03/2024 25:00", QDateTime()},
        {"31/02/2024 10:00", QDateTime()},
        {"14:30", QDateTime()},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ReadTypedDateTime(QString::fromLatin1(c.text)), c.expected) << c.text;
}

// A birth date is never in the future: a two-digit year that would put it
// after today is the one a century earlier; a four-digit year is as typed.
TEST(TypedDates, BirthDatesWithTwoDigitYearsAreNeverInTheFuture)
{
    const QDate today = QDate::currentDate();
    const QDate tomorrow = today.addDays(1);
    // Padded to two digits, because a year such as 2005 would otherwise give 5 where 05 is meant.
    const QString yy = QString::number(today.year() % 100).rightJustified(2, QLatin1Char('0'));
    struct Case {
        QString text;
        // birth is what the birth date reader must give, other what the ordinary reader gives for
        // the same text. In 2024 the text 05/03/70 is 1970 for the first and 2070 for the second.
        // Today and tomorrow test the limit: today stays as it is, while tomorrow as a birth date
        // goes back a hundred years.
        QDate birth, other;
    } cases[] = {
        {QStringLiteral("05/03/70"), QDate(1970, 3, 5), QDate(windowYear(70), 3, 5)},
        {QStringLiteral("5/3/2070"), QDate(2070, 3, 5), QDate(2070, 3, 5)},
        {today.toString(QStringLiteral("dd/MM/")) + yy, today, today},
        {tomorrow.toString(QStringLiteral("dd/MM/")) + QString::number(tomorrow.year() % 100).rightJustified(2, u'0'),
         tomorrow.addYears(-100), tomorrow},
        {QStringLiteral("31/02/70"), QDate(), QDate()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        EXPECT_EQ(ReadTypedBirthDate(c.text), c.birth);
        EXPECT_EQ(ReadTypedDate(c.text), c.other);
    }
    EXPECT_TRUE(IsBirthDateField(QStringLiteral("Date_of_Birth")));
    // Beginning with DOB is not enough to make a field a birth date.
    EXPECT_FALSE(IsBirthDateField(QStringLiteral("DOBSTART")));
}
