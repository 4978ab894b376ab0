#include "platform/dialogs/WindowOpening.h"

namespace pennant::ui {

struct OpeningState {
    bool begun = false; // a window was built under the scope
    bool ended = false;
    std::exception_ptr failure;
};

namespace {

// The innermost runner's opening (windows open on the program's thread).
std::shared_ptr<OpeningState> &current()
{
    static std::shared_ptr<OpeningState> innermost;
    return innermost;
}

bool underWay(const std::shared_ptr<OpeningState> &opening)
{
    return opening && opening->begun && !opening->ended;
}

} // namespace

WindowOpening::WindowOpening() : state_(std::make_shared<OpeningState>()), outer_(current())
{
    current() = state_;
}

WindowOpening::~WindowOpening()
{
    state_->ended = true;
    current() = outer_;
}

void WindowOpening::rethrowKeptFailure() const
{
    // Kept all the same: a window shown without a loop of its own (beside
    // the main window) closes when its opening ends.
    if (state_->failure)
        std::rethrow_exception(state_->failure);
}

bool WindowOpening::windowShown() const
{
    return state_->ended && !state_->failure;
}

std::shared_ptr<OpeningState> openingOfNewWindow()
{
    const std::shared_ptr<OpeningState> &opening = current();
    if (!opening || opening->ended)
        return {};
    opening->begun = true;
    return opening;
}

bool endOpening(const std::shared_ptr<OpeningState> &opening)
{
    if (!opening)
        return false;
    opening->ended = true;
    return bool(opening->failure);
}

bool openingFailed(const std::shared_ptr<OpeningState> &opening)
{
    return opening && opening->failure;
}

bool keepOpeningFailure(const std::exception_ptr &failure)
{
    const std::shared_ptr<OpeningState> &opening = current();
    if (!underWay(opening) || !failure)
        return false;
    if (!opening->failure)
        opening->failure = failure;
    return true;
}

} // namespace pennant::ui
