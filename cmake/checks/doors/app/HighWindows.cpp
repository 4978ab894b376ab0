// The program's implementation of the higher floor's windows, with two
// planted detours: the lower floor's window and the higher floor's own, both
// called by a window of the higher floor.
#include "high/HighOuterWindows.h"
#include "high/forms/HighForm.h"
#include "low/forms/LowForm.h"
#include "top/forms/TopForm.h"

namespace {

struct HighWindowsOfApp final : high::HighOuterWindows
{
    void showLow(int id) override { OpenLowForm(id); }
    void showHigh() override { THighForm form; }
    void showTop() override { TTopForm form; }
    void showLowFromLogic(int id) override
    {
        OpenLowForm(id);
    }
    void showUncalled() override { THighForm form; }
};

} // namespace

// Not an interface: the program opens what it likes.
void OpenFromMenu() { OpenLowForm(1); }
