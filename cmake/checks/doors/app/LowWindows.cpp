// The program's implementation of the lowest floor's windows: the number
// picker, which a window of the higher floor reaches through two sources of
// logic in two folders; and the progress window installed as a function,
// which a window of the higher floor reaches through the routine that reads it.
#include "low/LowOuterWindows.h"
#include "low/Progress.h"
#include "low/forms/LowForm.h"

namespace {

struct LowWindowsOfApp final : low::LowOuterWindows
{
    int pickLowNumber() override { return OpenLowForm(5); }
};

} // namespace

void InstallLowWindows()
{
    low::SetProgressWindow([] { return OpenLowForm(7); });
}
