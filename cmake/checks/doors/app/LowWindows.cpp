// The program's implementation of the lowest floor's windows: the number
// picker, which a window of the higher floor reaches through two sources of
// logic in two folders.
#include "low/LowOuterWindows.h"
#include "low/forms/LowForm.h"

namespace {

struct LowWindowsOfApp final : low::LowOuterWindows
{
    int pickLowNumber() override { return OpenLowForm(5); }
};

} // namespace
