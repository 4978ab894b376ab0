#pragma once

#include <QDate>
#include <QString>
#include <QStringView>
#include <QTime>

#include <optional>

namespace pennant {

// Date-time stamps and texts of the formula language.
//
// A stamp is a number of days since 30 December 1899 with the time of day as
// its fraction; before that day the fraction still counts forwards from the
// start of the day, so -1.25 is 29 December 1899 06:00. Texts are
// yyyy/mm/dd, hh:mm:ss.zzz and the two joined by one blank. Years run from 1
// to 9999; a stamp or text outside them gives nothing (a bad date).
class FormulaDateTime
{
public:
    static constexpr long long LowestDay = -693593;  // 0001/01/01
    static constexpr long long HighestDay = 2958465; // 9999/12/31

    struct Parts
    {
        int year = 0, month = 0, day = 0;
        int hour = 0, minute = 0, second = 0, msec = 0;
        int weekday = 0; // Monday 1 to Sunday 7
    };

    // Reads a date, a time or a date and a time. Without "/" a text is a date
    // when it has no ":" and a time otherwise. Months outside 1..12 carry into
    // the year and days roll over from the first of the month; years below 1
    // give 0001/01/01. Time parts carry into the next larger one (negative
    // parts borrow) and whole days into the date.
    static std::optional<double> textToStamp(QStringView text);

    static std::optional<Parts> decode(double stamp);
    // Days in the month of the stamp's day; 0 for 0001/01/01 and before.
    static std::optional<int> daysInMonth(double stamp);

    static std::optional<QString> dateText(double stamp);
    static std::optional<QString> timeText(double stamp);
    static std::optional<QString> dateTimeText(double stamp);

    static QString dateText(QDate date);
    static QString timeText(QTime time);
};

} // namespace pennant
