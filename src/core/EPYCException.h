#pragma once
// The system's own exception for refusals and errors that the user is meant to
// read ("You do not have access rights to add data", "Cannot find procedure
// ..."). It carries the message to show; the application's ordinary error box
// shows it, and it never produces a crash report.

#include <QString>
#include <stdexcept>

namespace pennant {

class EPYCException : public std::runtime_error {
public:
    explicit EPYCException(const QString &message)
        : std::runtime_error(message.toStdString()), message_(message) {}
    QString message() const { return message_; }

private:
    QString message_;
};

} // namespace pennant
