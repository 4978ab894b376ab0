#pragma once
// Dates from texts, junior status, ages, shifted dates, playing-time texts,
// and conversions between local time and UTC under time-zone rules.
//
// Date-times here are wall-clock values: only the date and the time of day of
// an argument count, not its Qt::TimeSpec. UTC results carry Qt::UTC, local
// results Qt::LocalTime. A null QDate/QDateTime stands for "no date" (day 0,
// 30 December 1899, of the old data).

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QTimeZone>

namespace pennant {

// The date in Text. With Format (such as "yyyy-mm-dd") the text is first read
// in the format's order of day, month and year with its separator ("/" when
// the format holds "/", else "-" when it holds "-"). Otherwise, or when that
// fails, month names "jan".."dec" (any case) become "01".."12" and the text is
// tried, when it holds "/", as dd/mm/yyyy, mm/dd/yyyy, yyyy/mm/dd, else when
// it holds "-", as dd-mm-yyyy, yyyy-mm-dd, mm-dd-yyyy; the first that reads
// gives the date. Day and month take one or two digits, the year two or four
// (a two-digit year is the one within 50 years before now, or the years
// after). A null date when nothing reads. Never raises.
QDate ParseDateText(const QString &text, const QString &format = {});
// A birth date in Text, read as ParseDateText reads it, except that a birth
// date is never in the future: a two-digit year that would put it after
// today is the one a century earlier ("05/03/70" read in 2026 is 1970), the
// rule for birth dates a person types. A four-digit year stays as written.
QDate ParseBirthDateText(const QString &text, const QString &format = {});

// A date as shown to a person: dd/mm/yyyy ("05/03/2024"); empty for no date.
QString DisplayDate(const QDate &date);

// True when the member born on BirthDate is a junior: born on or after the
// cut-off, which is JuniorDate moved back JuniorAge whole years (same day and
// month). False when the cut-off does not exist (29 February).
bool IsJuniorByBirthDate(const QDate &birthDate, int juniorAge, const QDate &juniorDate);

// Whole years from BirthDate to AsAt (negative when AsAt comes first).
int WholeYearsBetween(const QDate &birthDate, const QDate &asAt);

// Count days (Part 0), months (1) or years (2) added to Date. For months and
// years the day of month is capped at 28 for the shift and the days above 28
// are added back afterwards (31 January + 1 month = 3 March in a common year).
QDate IncDatePart(int count, int part, const QDate &date);

// Minutes as "m:ss": 0 gives "0:00"; the fraction of a minute becomes seconds,
// rounded (halves to even); a fraction that rounds to 60 is written "60".
// Negative values get a leading "-".
QString MinutesToClockText(double minutes);

// One change rule of a time zone: with wYear 0 a weekday rule (in month
// wMonth, the wDay-th (1 to 4, 5 = last) weekday wDayOfWeek (0 = Sunday) at
// the rule's time); with a year an absolute date of that year only. wMonth 0:
// no change.
struct TransitionRule {
    int wYear = 0;
    int wMonth = 0;
    int wDayOfWeek = 0;
    int wDay = 0;
    int wHour = 0;
    int wMinute = 0;
    int wSecond = 0;
    int wMilliseconds = 0;
};

// The rules of a time zone: UTC = local time + Bias (minutes); StandardBias and
// DaylightBias are added to Bias in standard and daylight time. StandardDate
// is the change to standard time (in local daylight time), DaylightDate the
// change to daylight time (in local standard time).
struct TimeZoneRecord {
    int Bias = 0;
    int StandardBias = 0;
    int DaylightBias = 0;
    TransitionRule StandardDate;
    TransitionRule DaylightDate;
};

// The record of Zone as its rules stand in Year, built from the system's
// time-zone data: weekday rules from that year's changes, or none when the
// zone has no daylight saving that year.
TimeZoneRecord TimeZoneRecordFor(const QTimeZone &zone, int year);

QDateTime UtcToLocal(const TimeZoneRecord &zone, const QDateTime &utc);
// Under the computer's zone.
QDateTime UtcToLocalNow(const QDateTime &utc);
// UTC of a local time; a null QDateTime for a local time that does not exist
// (the hour skipped when clocks go forward). In the hour that repeats when
// clocks go back, PreferDaylight chooses the daylight reading.
QDateTime LocalToUtc(const TimeZoneRecord &zone, bool preferDaylight, const QDateTime &local);
QDateTime LocalToUtcNow(bool preferDaylight, const QDateTime &local);

// "YYYYMMDDHHNNSS" of the UTC time of a local time under the computer's zone
// (the standard reading in the repeated hour; a local time in the skipped hour
// is read with the standard offset).
QString UtcStampText(const QDateTime &local);
QString UtcStampText(const TimeZoneRecord &zone, const QDateTime &local);

// The date and time of a "YYYYMMDDHHNNSS" text; a part that is missing or not
// a number counts as 0. EConvertError for an impossible date or time. The
// result carries Qt::UTC so that no zone rule moves it.
QDateTime StampToDateTime(const QString &stamp);

// The offset of local time against UTC at UtcNow, "+hh:mm" or "-hh:mm".
QString UtcOffsetText(const TimeZoneRecord &zone, const QDateTime &utcNow);
// The same now, under the computer's zone.
QString UtcOffsetText();

} // namespace pennant
