#pragma once
// The small rules of the XML game files: the game clock, the action time to
// universal time, the action descriptions, free-throw runs, minutes played,
// numbers read the files' way and the name split of box-score players.
// Pure functions (QtCore only).

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTime>

#include <optional>

namespace pennant::import {

// A whole number, 0 when empty or not one (or Default when given and the
// text is empty or not a number).
int XmlInt(const QString &text, int defaultValue = 0);
// A decimal with '.' as separator on every locale; 0 when not a number.
double XmlDecimal(const QString &text);

// The game clock of a live-scored action ("9:45", "9.45"): minutes and
// seconds split at the first ':' or, without one, at the first '.'; a part
// that is not a number is 0. Without either separator there is no reading
// (the caller repeats the clock of the action before).
struct GameClock
{
    int minutes = 0, seconds = 0;
    QTime asTime() const { return QTime(0, 0).addSecs(minutes * 60 + seconds); }
    bool operator==(const GameClock &) const = default;
};
std::optional<GameClock> ParseGameClock(const QString &text);

// The "at" of an action ("2012-05-01 19:30:02.000 +1000") as universal time:
// date and time read year-month-day (fractions ignored), the offset's hours
// and minutes taken away when it starts with '+', added otherwise. Without a
// readable date and time, Now. A missing offset shifts nothing.
QDateTime ActionTimeToUtc(const QString &text, const QDateTime &now);

// What an action's "desc" says.
struct ActionDescription
{
    QString actionType, subtype, qualifier;
    bool success = false;
    bool operator==(const ActionDescription &) const = default;
};
ActionDescription DescribeAction(const QString &desc);

// The subtypes of a list of action types: each run of "freethrow" rows
// (at most three counted) gets "1ofN".."NofN"; the row right after a run is
// passed over; every other row gets an empty text.
QStringList FreeThrowSubtypes(const QStringList &actionTypes);

// Minutes played from "m:ss": the whole minutes plus the seconds (the two
// characters after the colon, or only the second when the first is '0') over
// 60. Without a colon, or empty, 0.
double MinutesFromText(const QString &text);

// A time of day "h:mm[:ss]", midnight when it does not read.
QTime TimeOfDayOrMidnight(const QString &text);

// A box-score player's "name" ("VAN DER BERG Jan Piet"): the surname the
// first word with every directly following word in upper case (dots
// removed), the first name the next word (the last when all are upper case),
// the middle part the word after it.
struct SplitName
{
    QString surname, firstName, middle;
    bool operator==(const SplitName &) const = default;
};
SplitName SplitPlayerName(const QString &name);

// The searches tried in order for a box-score player: a surname pattern
// (upper case, ending in '%') and an upper-case first name.
struct NamePattern
{
    QString surname, firstName;
    bool operator==(const NamePattern &) const = default;
};
QList<NamePattern> PlayerNamePatterns(const SplitName &name);

// The wins and losses of a pitcher's "win" ("2-1"); 0 and 0 without '-'.
std::pair<int, int> WinsLosses(const QString &text);

} // namespace pennant::import
