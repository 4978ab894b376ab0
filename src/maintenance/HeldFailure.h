#pragma once
// A failure met by work that goes on after it: the work that is left is still
// done, and the failure is raised once it is (or handed to the window that
// shows it). Only named failures are held; anything else leaves at once.

#include "core/EPYCException.h"
#include "core/ErrorBox.h"

#include <exception>
#include <utility>

namespace pennant::maintenance {

class HeldFailure {
public:
    // Runs Work; a NamedFailure it raises is kept (the first one held wins)
    // instead of leaving. False when Work failed.
    template <typename Work>
    bool run(Work &&work)
    {
        try {
            std::forward<Work>(work)();
            return true;
        } catch (const NamedFailure &) {
            hold(std::current_exception());
            return false;
        }
    }
    void hold(std::exception_ptr failure)
    {
        if (!failure_)
            failure_ = std::move(failure);
    }
    // Holds a refusal in the words the user reads; nothing when Words is empty.
    void holdRefusal(const QString &words)
    {
        if (!words.isEmpty())
            hold(std::make_exception_ptr(EPYCException(words)));
    }
    explicit operator bool() const { return bool(failure_); }
    std::exception_ptr failure() const { return failure_; }
    // Raises the failure held, if any.
    void raise() const
    {
        if (failure_)
            std::rethrow_exception(failure_);
    }

private:
    std::exception_ptr failure_;
};

} // namespace pennant::maintenance
