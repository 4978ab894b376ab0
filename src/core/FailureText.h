#pragma once
// A failure's message as a person reads it.

#include "platform/dialogs/StatementText.h"

namespace pennant {

// The engine's words without the statement that failed (the data layer adds
// it after a line starting "SQL:"): no message a person sees shows SQL. The
// dialogs service leaves it out of every text it shows; a text kept
// elsewhere (a log line) leaves it out through this.
using ui::MessageWithoutStatement;

} // namespace pennant
