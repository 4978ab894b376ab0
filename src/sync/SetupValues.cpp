/*
 * Turns database column values into attribute texts with fixed separators, without consulting a
 * locale. The functions that take a QVariant first settle the absent case, an invalid or null
 * variant, and then format what is left. Date and time variants are narrowed to QDate or QTime and
 * handed to the typed overloads, so a timestamp column can serve both. The decimal kinds go
 * through FixedDecimals, which rounds on written digits and not on the binary value. Nothing is
 * kept between calls.
 */
#include "sync/SetupValues.h"

#include "core/DateHelpers.h"

#include <QDateTime>

#include <cmath>

namespace pennant::sync {

namespace {

bool absent(const QVariant &value)
{
    return !value.isValid() || value.isNull();
}

QString twoDigits(int n)
{
    return QString::number(n).rightJustified(2, QLatin1Char('0'));
}

// A timestamp gives its own day. A value that cannot be read as a date comes back as an invalid
// QDate, which the date writers turn into their 1899 text.
QDate asDate(const QVariant &value)
{
    if (absent(value))
        return {};
    if (value.typeId() == QMetaType::QDateTime)
        return value.toDateTime().date();
    return value.toDate();
}

QTime asTime(const QVariant &value)
{
    if (absent(value))
        return {};
    if (value.typeId() == QMetaType::QDateTime)
        return value.toDateTime().time();
    return value.toTime();
}

// These types need shortest(), because QVariant's own text for a double can switch to an exponent,
// as in 1e+20.
bool isFloating(const QVariant &value)
{
    const int t = value.typeId();
    return t == QMetaType::Double || t == QMetaType::Float;
}

// The shortest decimal text that reads back as Value, without exponent.
QString shortest(double value)
{
    QString text = QString::number(value, 'f', QLocale::FloatingPointShortest);
    if (text == QLatin1String("-0"))
        text = QStringLiteral("0");
    return text;
}

} // namespace

QString FixedDecimals(double value, int decimals)
{
    // Infinity and NaN have no digits to round, so they are written as zero.
    if (!std::isfinite(value))
        value = 0;
    QString digits = shortest(std::fabs(value));
    const bool negative = value < 0;
    int point = digits.indexOf(QLatin1Char('.'));
    if (point < 0) {
        point = digits.size();
        digits += QLatin1Char('.');
    }
    QString whole = digits.left(point);
    QString fraction = digits.mid(point + 1);
    bool roundUp = false;
    if (fraction.size() > decimals) {
        roundUp = fraction.at(decimals) >= QLatin1Char('5');
        fraction.truncate(decimals);
    }
    fraction = fraction.leftJustified(decimals, QLatin1Char('0'));
    // The point is left out while carrying, so a carry runs from the fraction into the whole part:
    // 9.96 to one place gives "99", the carry makes it "00", and the 1 put in front makes "100",
    // read as 10.0.
    QString all = whole + fraction;
    if (roundUp) {
        int i = all.size() - 1;
        for (; i >= 0; --i) {
            if (all.at(i) == QLatin1Char('9')) {
                all[i] = QLatin1Char('0');
            } else {
                all[i] = QChar(all.at(i).unicode() + 1);
                break;
            }
        }
        if (i < 0)
            all.prepend(QLatin1Char('1'));
    }
    const int wholeDigits = all.size() - decimals;
    QString text = all.left(wholeDigits);
    if (decimals > 0)
        text += QLatin1Char('.') + all.mid(wholeDigits);
    // -0.04 to one place leaves only zeros, so the minus is dropped and the text is "0.0".
    const bool zero = all.count(QLatin1Char('0')) == all.size();
    return negative && !zero ? QLatin1Char('-') + text : text;
}

QString SetupText(const QVariant &value)
{
    if (absent(value))
        return {};
    QString text = value.toString();
    // The pair goes first; the other way round each CR LF would end as two line feeds.
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return text;
}

QString SetupPlain(const QVariant &value)
{
    if (absent(value))
        return {};
    if (isFloating(value))
        return shortest(value.toDouble());
    return value.toString();
}

QString SetupDate(const QDate &value)
{
    if (!value.isValid())
        return QStringLiteral("30/12/1899");
    return twoDigits(value.day()) + QLatin1Char('/') + twoDigits(value.month()) + QLatin1Char('/') +
           QString::number(value.year()).rightJustified(4, QLatin1Char('0'));
}

QString SetupDate(const QVariant &value)
{
    return SetupDate(asDate(value));
}

QString SetupIsoDate(const QDate &value)
{
    if (!value.isValid())
        return QStringLiteral("1899-12-30");
    return QString::number(value.year()).rightJustified(4, QLatin1Char('0')) + QLatin1Char('-') +
           twoDigits(value.month()) + QLatin1Char('-') + twoDigits(value.day());
}

QString SetupIsoDate(const QVariant &value)
{
    return SetupIsoDate(asDate(value));
}

QString SetupTime(const QTime &value)
{
    if (!value.isValid())
        return QStringLiteral("00:00");
    return twoDigits(value.hour()) + QLatin1Char(':') + twoDigits(value.minute());
}

QString SetupTime(const QVariant &value)
{
    return SetupTime(asTime(value));
}

QString SetupOneDecimal(const QVariant &value)
{
    return FixedDecimals(absent(value) ? 0.0 : value.toDouble(), 1);
}

QString SetupTwoDecimals(const QVariant &value)
{
    return FixedDecimals(absent(value) ? 0.0 : value.toDouble(), 2);
}

QString SetupCount(const QVariant &value)
{
    // Nothing is rounded here: a floating 3.5 stays "3.5".
    return absent(value) ? QStringLiteral("0") : SetupPlain(value);
}

QString SetupClock(const QVariant &value)
{
    return MinutesToClockText(absent(value) ? 0.0 : value.toDouble());
}

} // namespace pennant::sync
