#pragma once
// A typed reader for one line of a string list (template files, import
// files, configuration lists).
#include <QChar>
#include <QStringList>
#include <QVariant>

namespace pennant {

// Line Index of List, trimmed, read by Kind:
//   'D' a date written dd/mm/yyyy (d/m/yyyy too) or yyyy-mm-dd, Default when it is not one;
//   'I' an integer, Default (as an integer) when it is not one ("12ab" is not);
//   'N' a number written with "." (or in the locale's own form), Default when it is not one;
//   'S' the line with every character below 32 turned into a blank, trimmed;
//   any other letter: Value is left as it was.
// An index outside the list gives Default for every kind. Dates and numbers
// read the same whatever the locale.
void ReadListValue(const QStringList &list, int index, QChar kind, const QVariant &defaultValue, QVariant &value);

// Every character below 32 replaced by a blank.
QString ControlCharsToSpaces(const QString &text);

} // namespace pennant
