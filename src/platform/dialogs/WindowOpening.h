#pragma once
// A command's window opens whole or not at all, with one box for a failure.
//
// While a command's runner opens a window (from the construction of the first
// window under the runner until that window has been shown and its event loop
// runs), a failure that a window's work would show on its own (a window's
// command reading a list as its rows are filled, the list editor's reading)
// is kept instead, the first one only. The window it met is closed as soon as
// it shows, or never shown, and the runner raises the kept failure, which it
// shows once, under the command's caption. Once the window is open, or
// without a runner, every failure is shown where it happens, as before.

#include <exception>
#include <memory>

namespace pennant::ui {

struct OpeningState;

// The runner's scope (innermost wins). Its destruction ends the opening.
class WindowOpening {
public:
    WindowOpening();
    ~WindowOpening();
    WindowOpening(const WindowOpening &) = delete;
    WindowOpening &operator=(const WindowOpening &) = delete;

    // Raises the failure kept during the opening, if any.
    void rethrowKeptFailure() const;
    // True once the window has been shown whole and its event loop ran (the
    // opening ended before the scope did, with no failure kept).
    bool windowShown() const;

private:
    std::shared_ptr<OpeningState> state_;
    std::shared_ptr<OpeningState> outer_;
};

// The form foundation's part: a window built under a runner's scope begins
// its opening (the first one) or joins it; empty when no opening is under way.
std::shared_ptr<OpeningState> openingOfNewWindow();
// The window of Opening has been shown and its event loop runs: the opening
// ends. True when a failure was kept meanwhile (the window is to close).
bool endOpening(const std::shared_ptr<OpeningState> &opening);
// True when a failure was kept during Opening.
bool openingFailed(const std::shared_ptr<OpeningState> &opening);

// Keeps Failure when an opening is under way and returns true (the caller
// shows nothing); false otherwise (the caller shows it as usual).
bool keepOpeningFailure(const std::exception_ptr &failure);

} // namespace pennant::ui
