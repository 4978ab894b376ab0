#pragma once
// Messages with "%s" places, filled in order; counts with their nouns.

#include <QString>
#include <QStringList>

namespace pennant::sys {

// Fills the "%s" places of a message in order; places beyond the values stay
// as they are, and "%s" inside a value is not filled again.
QString fillPlaces(const QString &pattern, const QStringList &values);

// A count and its noun, singular for one: countOf(1, "clubs") is "1 club",
// countOf(3, "clubs") "3 clubs", countOf(1, "postal codes") "1 postal code".
// Plural is the English plural; its last word loses "s" ("ies" becomes "y";
// "ches", "shes", "sses" and "xes" lose "es"). A noun written with "(s)"
// ("league(s)") is "league" for one and "leagues" for any other count; a
// noun without a plural ending ("selected") stays as it is.
QString countOf(qint64 count, const QString &plural);
// The noun alone, as countOf gives it.
QString nounFor(qint64 count, const QString &plural);

} // namespace pennant::sys
