#pragma once
// The value kinds of the live-statistics game set-up document: how a column
// of the database is written as an attribute value. Pure and independent of
// the workstation's regional settings: dates always with "/", times with ":"
// and decimals with ".".
//
// A null QVariant (an absent value, also a statement that gave no row) is
// written as each kind says.

#include <QDate>
#include <QString>
#include <QTime>
#include <QVariant>

namespace pennant::sync {

// A text column: CR LF and a lone CR inside the value become LF; absent gives "".
QString SetupText(const QVariant &value);
// The value's ordinary text form: integers in decimal, numbers in their
// shortest form ("185", "185.5"), texts unchanged; absent gives "".
QString SetupPlain(const QVariant &value);
// "dd/mm/yyyy"; an absent date gives "30/12/1899".
QString SetupDate(const QDate &value);
QString SetupDate(const QVariant &value);
// "yyyy-mm-dd"; an absent date gives "1899-12-30".
QString SetupIsoDate(const QDate &value);
QString SetupIsoDate(const QVariant &value);
// 24-hour "hh:nn"; an absent time gives "00:00".
QString SetupTime(const QTime &value);
QString SetupTime(const QVariant &value);
// Exactly one decimal ("0.0"); absent gives "0.0".
QString SetupOneDecimal(const QVariant &value);
// Exactly two decimals ("0.00"); absent gives "0.00".
QString SetupTwoDecimals(const QVariant &value);
// Absent becomes 0, then plain.
QString SetupCount(const QVariant &value);
// Minutes as a clock text "m:ss" ("0:00" for zero or absent).
QString SetupClock(const QVariant &value);

// A number with exactly Decimals places, halves rounded away from zero on the
// number as written in its shortest form (2.25 -> "2.3", -0.05 -> "-0.1").
QString FixedDecimals(double value, int decimals);

} // namespace pennant::sync
