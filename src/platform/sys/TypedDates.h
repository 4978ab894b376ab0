#pragma once
// Dates and date-times typed by a person or kept as text: one reading of the
// day, month and year, and one rule for a two-digit year.

#include <QChar>
#include <QDate>
#include <QDateTime>
#include <QString>

namespace pennant::sys {

// The order of the day, month and year in a date text.
enum class DateOrder { DMY, MDY, YMD };

// The full year of a two-digit year: the one within 50 years before now, or
// the years after ("24" read in 2026 is 2024, "80" is 1980, "75" is 2075).
int ExpandTwoDigitYear(int twoDigitYear);

// The date in Text read in Order with Separator between the parts: day and
// month take one or two digits, the year two (see ExpandTwoDigitYear) or four;
// blanks round the parts are ignored. A null date when the text does not read
// or names no real day.
QDate ReadDateInOrder(const QString &text, DateOrder order, QChar separator);

// Whether a date text may also be written yyyy-mm-dd.
enum class IsoDates { Refused, Accepted };

// The date a person typed: dd/mm/yyyy (d/m/yy and the like), with Iso also
// yyyy-mm-dd. A null date when it does not read.
QDate ReadTypedDate(const QString &text, IsoDates iso = IsoDates::Refused);

// A birth date a person typed: read as ReadTypedDate, except that a birth
// date is never in the future: a two-digit year that would put it after
// today is the one a century earlier ("05/03/70" read in 2026 is 1970).
QDate ReadTypedBirthDate(const QString &text);
// True for the columns that hold a person's birth date (DATE_OF_BIRTH).
bool IsBirthDateField(const QString &fieldName);

// A typed date with a time of day: "dd/mm/yyyy hh:mm" or "dd/mm/yyyy
// hh:mm:ss" (the date as ReadTypedDate reads it). A null date-time when it
// does not read; a date alone is not a date-time.
QDateTime ReadTypedDateTime(const QString &text);

} // namespace pennant::sys
