#pragma once
// A number for a whole-number column.

#include <QVariant>

namespace pennant::db {

// A number the program computed or read from a double or decimal column
// (a score, a total, an average), for a whole-number column: rounded half
// away from zero, as the engine rounds such a value when it stores it. A
// whole-number parameter refuses a value with a fraction, so a value that
// may have one goes through here when the column holds whole numbers.
// NULL stays NULL; a whole number or a text is returned as it is.
QVariant wholeNumber(const QVariant &value);

} // namespace pennant::db
