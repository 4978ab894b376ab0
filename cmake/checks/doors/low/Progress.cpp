// The installed function, kept here and read by the count with progress.
#include "low/Progress.h"

namespace low {
namespace {
// Holds three separately installed window functions in function-local statics, each created empty
// on first use. The setters replace them and the matching counts call them, so a window has to be
// installed before its count can show it.
ProgressWindow &installed()
{
    static ProgressWindow window;
    return window;
}

ProgressWindow &countWindow()
{
    static ProgressWindow window;
    return window;
}

std::function<int()> &tallyWindow()
{
    static std::function<int()> window;
    return window;
}
} // namespace

void SetProgressWindow(ProgressWindow window)
{
    installed() = std::move(window);
}

int CountWithProgress()
{
    // Without an installed function the count is 0.
    return installed() ? installed()() : 0;
}

int CountQuietly()
{
    return 1;
}

void SetCountWindow(ProgressWindow window)
{
    countWindow() = std::move(window);
}

int CountWithWindow()
{
    return countWindow() ? countWindow()() : 0;
}

void Tally::SetWindow(std::function<int()> window)
{
    tallyWindow() = std::move(window);
}

int Tally::Count()
{
    return tallyWindow() ? tallyWindow()() : 0;
}
} // namespace low
