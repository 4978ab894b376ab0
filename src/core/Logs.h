#pragma once
// Plain-text log files written line by line (synchronisation, import,
// federation exchange and upgrade logs). Each call opens the file for
// appending (creating it when it does not exist), writes one line, and closes
// it. A file that cannot be created or written raises EInOutError.
// Stamps use the program's date and time formats: dd/mm/yyyy and hh:nn:ss.

#include <QString>

namespace pennant {

// One line: with Stamp the current date and time, a blank, then Line;
// otherwise Line alone.
void AppendToLog(const QString &fileName, const QString &line, bool stamp);

// One line: the current time, a blank, today's date, a blank and Text.
void AppendStampedLogLine(const QString &fileName, const QString &text);

} // namespace pennant
