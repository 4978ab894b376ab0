#pragma once
// Messages with "%s" places, filled in order.

#include <QString>
#include <QStringList>

namespace pennant::sys {

// Fills the "%s" places of a message in order; places beyond the values stay
// as they are, and "%s" inside a value is not filled again.
QString fillPlaces(const QString &pattern, const QStringList &values);

} // namespace pennant::sys
