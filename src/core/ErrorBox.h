#pragma once
// The standard error box that every database failure ends in.

#include <QString>

#include <exception>
#include <functional>

namespace pennant {

// With Where not empty shows "An error has occurred in " + Where + ". The
// error message was", a line break, then Msg; with Where empty Msg alone.
// The text passes through the terminology; error icon, one OK button; returns
// when the user has closed the box.
void ShowErrorMessage(const QString &msg, const QString &where = {});

// The text ShowErrorMessage shows (before terminology).
QString ErrorMessageText(const QString &msg, const QString &where);

// The text to show for a failure caught as std::exception: the message of a
// refusal or a database error, otherwise what() in the local encoding.
QString FailureMessage(const std::exception &e);

// Runs a command of a window: a refusal (EPYCException) is shown as the error
// box with its message, a database failure as the error "in <Where>". False
// when it failed.
bool RunCommand(const QString &where, const std::function<void()> &command);

// A rights check (CheckAddRight, CheckRight(raClubs) ...): its refusal shown
// in the error box; true when allowed.
bool Allowed(const std::function<void()> &check);

// The one way a write is asked and refused: true when the user may make a
// write of Kinds (TWriteKind) in Area (NoArea: the kinds alone); otherwise the
// refusal (WriteRefusal, or Refusal when given) is shown in the error box and
// false returned.
bool AllowedWrite(int area, unsigned kinds, const QString &refusal = {});
// Shows a refusal as every refusal is shown.
void ShowRefusal(const QString &refusal);

} // namespace pennant
