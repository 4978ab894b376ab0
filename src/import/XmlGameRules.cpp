/*
 * Turns short texts from game files into numbers, times, action descriptions and name searches.
 * The functions keep no state between calls, and bad text gives a fallback value instead of an
 * error: zero, midnight, the caller's time or an empty result. XmlInt underlies the clock, offset,
 * minutes and win-loss readings, so a part that isn't a whole number counts there as 0. The split
 * made by SplitPlayerName is the input of PlayerNamePatterns, and the "freethrow" type from
 * DescribeAction is the one FreeThrowSubtypes looks for.
 */
#include "import/XmlGameRules.h"
#include "platform/db/UpperCase.h"

#include <QLocale>

namespace pennant::import {

// Surrounding blanks are allowed. A number too large for int also fails the conversion and gives
// the default.
int XmlInt(const QString &text, int defaultValue)
{
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    return ok ? value : defaultValue;
}

double XmlDecimal(const QString &text)
{
    bool ok = false;
    const double value = QLocale::c().toDouble(text.trimmed(), &ok);
    return ok ? value : 0.0;
}

std::optional<GameClock> ParseGameClock(const QString &text)
{
    qsizetype at = text.indexOf(QLatin1Char(':'));
    if (at < 0)
        at = text.indexOf(QLatin1Char('.'));
    if (at < 0)
        return std::nullopt;
    GameClock clock;
    // Negative parts are raised to 0, so "-1:30" reads as 0 minutes 30 seconds.
    clock.minutes = qMax(0, XmlInt(text.left(at)));
    clock.seconds = qMax(0, XmlInt(text.mid(at + 1)));
    return clock;
}

namespace {

// The numbers of a text of plain numbers between Separator (each of one to
// two digits, the first of FirstDigits when given); empty for any other text.
QList<int> PlainNumbers(const QString &text, QChar separator, int firstDigits = 0)
{
    QList<int> numbers;
    int value = 0, digits = 0;
    // The loop runs one step past the last character so that the end of the text closes the last
    // field just as a separator does.
    for (qsizetype i = 0; i <= text.size(); ++i) {
        if (i == text.size() || text[i] == separator) {
            // The exact width applies to the first field only: with 4 given, "2012-5-01" yields
            // 2012, 5, 1, while "12-5-01" yields nothing. An empty field has no digits and rejects
            // the whole text.
            const bool fits = numbers.isEmpty() && firstDigits ? digits == firstDigits : digits >= 1 && digits <= 2;
            if (!fits)
                return {};
            numbers << value;
            value = digits = 0;
        } else if (text[i] >= QLatin1Char('0') && text[i] <= QLatin1Char('9')) {
            if (++digits > 4)   // no field has more: the rest is not read (nor overflows)
                return {};
            value = value * 10 + (text[i].unicode() - '0');
        } else {
            return {};
        }
    }
    return numbers;
}

} // namespace

// Splits the text at blanks into date, time and offset; a field that is absent reads as empty. For
// "2012-05-01 19:30:02.000 +1000" the fraction is cut, the shift is 10 * 3600 = 36000 seconds, and
// the result is 09:30:02 UTC on the same day.
QDateTime ActionTimeToUtc(const QString &text, const QDateTime &now)
{
    const QStringList fields = text.split(QLatin1Char(' '));
    const QString date = fields.value(0);
    QString time = fields.value(1);
    if (const qsizetype dot = time.indexOf(QLatin1Char('.')); dot >= 0)
        time.truncate(dot);
    // The date and the time read as they stand, never as local time (which
    // has no hour that a clock change skips).
    // Plain numbers are read as they are; anything else as the formats read it.
    const QList<int> ymd = PlainNumbers(date, QLatin1Char('-'), 4);
    QDate day = ymd.size() == 3 ? QDate(ymd[0], ymd[1], ymd[2]) : QDate();
    // Also reached when the numbers were plain but form no calendar date, such as month 13; the
    // format then fails too and the caller's time is returned.
    if (!day.isValid())
        day = QDate::fromString(date, QStringLiteral("yyyy-M-d"));
    const QList<int> hms = PlainNumbers(time, QLatin1Char(':'));
    QTime clock = hms.size() == 3 ? QTime(hms[0], hms[1], hms[2]) : hms.size() == 2 ? QTime(hms[0], hms[1]) : QTime();
    for (const char *format : {"H:m:s", "H:m"}) {
        if (clock.isValid())
            break;
        clock = QTime::fromString(time, QLatin1String(format));
    }
    if (!day.isValid() || !clock.isValid())
        return now;
    const QDateTime at(day, clock, Qt::UTC);
    const QString offset = fields.value(2);
    if (offset.isEmpty())
        return at;
    // The sign is at position 0, the hours at 1 and 2, the minutes at 3 and 4. Characters that are
    // not there read as 0.
    const int hours = XmlInt(offset.mid(1, 2));
    const int minutes = XmlInt(offset.mid(3, 2));
    const qint64 shift = (hours * 60 + minutes) * 60;
    return offset.startsWith(QLatin1Char('+')) ? at.addSecs(-shift) : at.addSecs(shift);
}

// Cuts the text into a first word, a second word and everything after it; the first word decides
// what the others mean. A single word becomes the type alone, with success left false.
ActionDescription DescribeAction(const QString &desc)
{
    ActionDescription d;
    const qsizetype blank = desc.indexOf(QLatin1Char(' '));
    if (blank < 0) {
        d.actionType = desc;
        return d;
    }
    const QString first = desc.left(blank);
    const QString rest = desc.mid(blank + 1);
    const qsizetype blank2 = rest.indexOf(QLatin1Char(' '));
    const QString word = blank2 < 0 ? rest : rest.left(blank2);
    const QString after = blank2 < 0 ? QString() : rest.mid(blank2 + 1);
    if (first == QLatin1String("shot")) {
        if (blank2 < 0) {
            d.actionType = QStringLiteral("shot");
        } else {
            // The second word replaces "shot" as the type: "shot layup made" gives type "layup"
            // with success true.
            d.actionType = word;
            d.success = after == QLatin1String("made");
        }
    } else if (first == QLatin1String("freethrow")) {
        d.actionType = first;
        // The outcome may follow directly or after one more word: "freethrow made" and "freethrow
        // 1of2 made" both succeed.
        d.success = (blank2 < 0 ? rest : after) == QLatin1String("made");
    } else if (first == QLatin1String("foulon") || first == QLatin1String("assist") || first == QLatin1String("steal")) {
        d.actionType = first;
        d.success = true;
    } else if (first == QLatin1String("period")) {
        d.success = true;
        if (blank2 < 0) {
            d.actionType = first;
            d.subtype = word;
        } else {
            // "period start game" becomes type "game" with subtype "start"; with any other ending
            // the type stays "period".
            d.actionType = after.toLower() == QLatin1String("game") ? QStringLiteral("game") : first;
            d.subtype = word.toLower();
        }
    } else {
        d.actionType = first;
        d.subtype = word;
        d.qualifier = after;
        d.success = true;
    }
    return d;
}

QStringList FreeThrowSubtypes(const QStringList &actionTypes)
{
    static const QString freeThrow = QStringLiteral("freethrow");
    // Created at full size with empty texts, so rows that are passed over need no write and
    // indexes match the input.
    QStringList subtypes(actionTypes.size());
    for (qsizetype i = 0; i < actionTypes.size();) {
        if (actionTypes[i] != freeThrow) {
            ++i;
            continue;
        }
        qsizetype n = 0;
        while (n < 3 && i + n < actionTypes.size() && actionTypes[i + n] == freeThrow)
            ++n;
        // The run is measured first because each label needs its length: freethrow, freethrow,
        // shot, freethrow gives "1of2", "2of2", empty, "1of1".
        for (qsizetype k = 0; k < n; ++k)
            subtypes[i + k] = QStringLiteral("%1of%2").arg(k + 1).arg(n);
        i += n + 1;
    }
    return subtypes;
}

// "12:30" gives 12 + 30 / 60 = 12.5.
double MinutesFromText(const QString &text)
{
    const qsizetype colon = text.indexOf(QLatin1Char(':'));
    if (colon < 0)
        return 0.0;
    QString seconds = text.mid(colon + 1, 2);
    if (seconds.startsWith(QLatin1Char('0')))
        seconds = seconds.mid(1);
    return XmlInt(text.left(colon)) + XmlInt(seconds) / 60.0;
}

QTime TimeOfDayOrMidnight(const QString &text)
{
    // The longer format goes first; "19:30" fails it and is read by the second. The fallback is a
    // valid time, so callers can't tell it from a real midnight.
    for (const char *format : {"H:m:s", "H:m"}) {
        const QTime t = QTime::fromString(text.trimmed(), QLatin1String(format));
        if (t.isValid())
            return t;
    }
    return QTime(0, 0);
}

SplitName SplitPlayerName(const QString &name)
{
    const QStringList words = name.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    SplitName s;
    if (words.isEmpty())
        return s;
    if (words.size() == 1) {
        s.surname = s.firstName = words[0];
        return s;
    }
    // Two words are taken as surname then first name whatever their case.
    if (words.size() == 2) {
        s.surname = words[0];
        s.firstName = words[1];
        return s;
    }
    QStringList surname{words[0]};
    qsizetype i = 1;
    // A word counts as upper case when upper-casing leaves it unchanged, so "J." joins the surname
    // too. "VAN DER BERG Jan Piet" stops at index 3, leaving "Jan" as first name and "Piet" as
    // middle.
    while (i < words.size() && words[i] == words[i].toUpper())
        surname << words[i++];
    s.surname = surname.join(QLatin1Char(' ')).remove(QLatin1Char('.'));
    s.firstName = i < words.size() ? words[i] : words.last();
    s.middle = i + 1 < words.size() ? words[i + 1] : QString();
    return s;
}

QList<NamePattern> PlayerNamePatterns(const SplitName &name)
{
    QList<NamePattern> tries;
    // Without this check an empty surname would become the bare pattern "%".
    if (name.surname.isEmpty() || name.firstName.isEmpty())
        return tries;
    QString surname = db::upperCase(name.surname);
    const QString first = db::upperCase(name.firstName);
    tries.append({surname + QLatin1Char('%'), first});
    if (const qsizetype blank = surname.indexOf(QLatin1Char(' ')); blank >= 0) {
        // The shortened surname stays in use for the middle-name search below. "VAN DER BERG Jan
        // Piet" gives "VAN DER BERG%" with "JAN", "VAN%" with "JAN", then "VAN%" with "JAN PIET".
        surname.truncate(blank);
        tries.append({surname + QLatin1Char('%'), first});
    }
    if (!name.middle.isEmpty())
        tries.append({surname + QLatin1Char('%'), first + QLatin1Char(' ') + db::upperCase(name.middle)});
    return tries;
}

std::pair<int, int> WinsLosses(const QString &text)
{
    const qsizetype dash = text.indexOf(QLatin1Char('-'));
    if (dash < 0)
        return {0, 0};
    return {XmlInt(text.left(dash)), XmlInt(text.mid(dash + 1))};
}

} // namespace pennant::import
