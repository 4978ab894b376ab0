// The program's implementation of the lowest floor's windows: the number
// picker, which a window of the higher floor reaches through two sources of
// logic in two folders; and the progress window installed as a function,
// which a window of the higher floor reaches through the routine that reads it;
// the count window installed as a named routine, and the tally's window
// installed through a static member of the logic's type.
#include "low/LowOuterWindows.h"
#include "low/Progress.h"
#include "low/forms/LowForm.h"

namespace {

struct LowWindowsOfApp final : low::LowOuterWindows
{
    int pickLowNumber() override { return OpenLowForm(5); }
    int peekLowNumber() override { return OpenLowForm(8); }
};

} // namespace

int OpenCountWindow()
{
    return OpenLowForm(9);
}

void InstallLowWindows()
{
    low::SetProgressWindow([] { return OpenLowForm(7); });
    low::SetCountWindow(&OpenCountWindow);
    low::Tally::SetWindow([] { return OpenLowForm(10); });
}
