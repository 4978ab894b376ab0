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

} // namespace pennant
