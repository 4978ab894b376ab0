#pragma once
// Text in the case the database's Upper() gives it.
//
//     q.setParam("Surname", db::upperCase(surname));   // "... where UpperSurname=:Surname"

#include <QString>

namespace pennant::db {

// Each character becomes its own single upper-case letter ("Großmann" ->
// "GROßMANN", "ışık" -> "IŞIK", the ligature "ﬁ" stays one letter), as the
// engine's Upper() does. A value compared with Upper(column) or with the
// stored upper-case copies of names is folded with this, never with
// QString::toUpper (which writes "ß" as "SS" and "ﬁ" as "FI").
QString upperCase(const QString &text);

} // namespace pennant::db
