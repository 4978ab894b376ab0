#pragma once
// Error classes of the platform layer that the rest of the program tests for by
// type: a text that is not a valid number or date (EConvertError) and a file
// that cannot be created, read or written (EInOutError). Both carry a message
// meant for a person and are shown by the ordinary error box.

#include <QString>
#include <stdexcept>

namespace pennant {

class EConvertError : public std::runtime_error {
public:
    explicit EConvertError(const QString &message)
        : std::runtime_error(message.toStdString()), message_(message) {}
    QString message() const { return message_; }

private:
    QString message_;
};

class EInOutError : public std::runtime_error {
public:
    explicit EInOutError(const QString &message)
        : std::runtime_error(message.toStdString()), message_(message) {}
    QString message() const { return message_; }

private:
    QString message_;
};

} // namespace pennant
