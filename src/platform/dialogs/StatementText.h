#pragma once
// A failure's text without the statement that failed.

#include <QString>

namespace pennant::ui {

// The text without the statement that failed: the data layer ends a database
// failure's message with a line starting "SQL:", which is left out up to the
// next empty line (or to the end). No message or question a person sees shows
// SQL; the dialogs service applies it to every text it shows.
QString MessageWithoutStatement(const QString &text);

} // namespace pennant::ui
