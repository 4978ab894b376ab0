// The program's implementation of the higher floor's windows, with the
// planted detours: the lower floor's window and the higher floor's own, both
// called by a window of the higher floor, directly, by a main command (named
// here or by the caller), through a routine of the program, through a logic
// routine a window calls, from a window that includes the interface through
// another header, beside logic of the caller's own floor, and through the
// accessor of the interface's base, and through logic that calls another
// interface that opens it. The window the
// top floor's import shows its progress in is none.
#include "app/Helpers.h"
#include "high/Codes.h"
#include "high/HighOuterWindows.h"
#include "high/Movement.h"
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
    void showLowList() override { MainCommands().Run(MainCommand::LowList); }
    void runCommand(high::MainCommand command) override { MainCommands().Run(command); }
    void showLowThroughHelper(int id) override { OpenLowThroughHelper(id); }
    int pickLowCode() override { return OpenLowForm(0); }
    void showLowAgain() override { OpenLowForm(2); }
    int importTop() override { return ImportThroughTop(); }
    void showLowForCode() override { OpenLowForm(high::PickCode()); }
    int waitLow() override { return OpenLowForm(6); }
    int bounceLow() override { return high::Withdraw(); }
};

} // namespace

// Not an interface: the program opens what it likes.
void OpenFromMenu() { OpenLowForm(1); }
