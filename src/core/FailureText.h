#pragma once
// A failure's message as a person reads it.

#include <QString>

namespace pennant {

// The engine's words without the statement that failed (the data layer adds
// it after a line starting "SQL:"): no message a person sees shows SQL.
QString MessageWithoutStatement(const QString &message);

} // namespace pennant
