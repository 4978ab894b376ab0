// The installed function, kept here and read by the count with progress.
#include "low/Progress.h"

namespace low {
namespace {
ProgressWindow &installed()
{
    static ProgressWindow window;
    return window;
}
} // namespace

void SetProgressWindow(ProgressWindow window)
{
    installed() = std::move(window);
}

int CountWithProgress()
{
    return installed() ? installed()() : 0;
}

int CountQuietly()
{
    return 1;
}
} // namespace low
