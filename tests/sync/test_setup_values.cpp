// The value kinds of the game set-up document, under a German locale: the
// separators stay "/", ":" and ".".

#include "sync/SetupValues.h"

#include <gtest/gtest.h>

#include <QLocale>

#include <clocale>

using namespace pennant::sync;

namespace {

// Compares the texts the Setup functions return with fixed expectations while both the Qt default
// locale and the C locale are German. German uses a decimal comma and points in dates, so a
// conversion that follows the locale comes out with a wrong separator and fails its row. The tests
// hand tables of Case rows to check(), and SetUp and TearDown switch the locales around them.
class SetupValuesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A default-constructed QLocale copies the current default, so it has to be taken before
        // setDefault. The default belongs to the whole process; without the restore in TearDown,
        // later tests would run in German.
        saved_ = QLocale();
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        std::setlocale(LC_ALL, "de_DE.UTF-8");
    }
    void TearDown() override
    {
        QLocale::setDefault(saved_);
        std::setlocale(LC_ALL, "C");
    }
    QLocale saved_;
};

struct Case
{
    const char *what;
    QString actual, expected;
};

void check(const std::initializer_list<Case> &cases)
{
    // EXPECT_EQ goes on after a mismatch, so one run reports all the wrong rows, told apart by
    // their label.
    for (const Case &c : cases)
        EXPECT_EQ(c.actual, c.expected) << c.what;
}

TEST_F(SetupValuesTest, DatesAndTimesKeepTheirSeparators)
{
    // The 42 seconds of 19:05:42 are dropped: rounding would give 19:06.
    check({
        {"date", SetupDate(QDate(2024, 3, 10)), "10/03/2024"},
        {"date of a QDateTime", SetupDate(QVariant(QDateTime(QDate(2024, 3, 7), QTime(9, 5)))), "07/03/2024"},
        {"absent date", SetupDate(QVariant()), "30/12/1899"},
        {"invalid date", SetupDate(QDate()), "30/12/1899"},
        {"iso date", SetupIsoDate(QVariant(QDate(2024, 3, 10))), "2024-03-10"},
        {"absent iso date", SetupIsoDate(QVariant()), "1899-12-30"},
        {"time", SetupTime(QVariant(QTime(19, 5, 42))), "19:05"},
        {"midnight", SetupTime(QTime(0, 0)), "00:00"},
        {"absent time", SetupTime(QVariant()), "00:00"},
    });
}

TEST_F(SetupValuesTest, DecimalsUseAPointAndRoundHalvesAway)
{
    // 2.25 is exact in binary, so rounding halves to even would give 2.2. 1.005 is stored slightly
    // below its decimal value, so rounding the stored number would give 1.00. A negative that
    // rounds to zero loses its sign.
    check({
        {"one decimal", SetupOneDecimal(12.0), "12.0"},
        {"one decimal of an integer", SetupOneDecimal(12), "12.0"},
        {"one decimal rounds", SetupOneDecimal(3.46), "3.5"},
        {"one decimal half up", SetupOneDecimal(2.25), "2.3"},
        {"one decimal half of a negative", SetupOneDecimal(-0.05), "-0.1"},
        {"tiny negative rounds to zero", SetupOneDecimal(-0.04), "0.0"},
        {"carry into the whole", SetupOneDecimal(9.96), "10.0"},
        {"absent one decimal", SetupOneDecimal(QVariant()), "0.0"},
        {"two decimals", SetupTwoDecimals(18.5), "18.50"},
        {"two decimals half up", SetupTwoDecimals(1.005), "1.01"},
        {"two decimals of a third", SetupTwoDecimals(10.0 / 3.0), "3.33"},
        {"large", SetupTwoDecimals(1234567.891), "1234567.89"},
        {"absent two decimals", SetupTwoDecimals(QVariant()), "0.00"},
    });
}

TEST_F(SetupValuesTest, PlainCountClockAndText)
{
    // 9007199254740993 is 2^53 + 1, which a double cannot hold; a detour through double would end
    // in 992. The clock takes hours and does not wrap at a day: 24.5 is 24 hours and 0.5 * 60 = 30
    // minutes.
    check({
        {"integer", SetupPlain(1234), "1234"},
        {"64-bit", SetupPlain(QVariant(qlonglong(9007199254740993LL))), "9007199254740993"},
        {"whole double", SetupPlain(185.0), "185"},
        {"fractional double", SetupPlain(185.5), "185.5"},
        {"flag", SetupPlain(QStringLiteral("T")), "T"},
        {"absent plain", SetupPlain(QVariant()), ""},
        {"count", SetupCount(7), "7"},
        {"absent count", SetupCount(QVariant()), "0"},
        {"clock", SetupClock(24.5), "24:30"},
        {"clock of a fraction", SetupClock(0.25), "0:15"},
        {"clock of zero", SetupClock(0), "0:00"},
        {"absent clock", SetupClock(QVariant()), "0:00"},
        {"text", SetupText(QStringLiteral("Zo\u00eb N\u00fa\u00f1ez")), "Zo\u00eb N\u00fa\u00f1ez"},
        {"CR LF and CR", SetupText(QStringLiteral("a\r\nb\rc\nd")), "a\nb\nc\nd"},
        {"absent text", SetupText(QVariant()), ""},
    });
}

} // namespace
