#pragma once
// The windows the higher floor reaches through the program, with its base.
#include "high/HighRunHooks.h"

namespace high {
enum class MainCommand;

struct HighOuterWindows : HighRunHooks
{
    virtual ~HighOuterWindows() = default;
    virtual void showLow(int id) = 0;        // a lower floor's window, called by a window: a detour
    virtual void showHigh() = 0;             // its own window, called by a window: a detour
    virtual void showTop() = 0;              // a higher floor's window: what the interface is for
    virtual void showLowFromLogic(int id) = 0; // a window, called by logic alone: what the interface is for
    virtual void showUncalled() = 0;         // a window nobody calls through the interface
    virtual void showLowList() = 0;          // a lower floor's window by a main command: a detour
    virtual void runCommand(MainCommand command) = 0; // the command its caller names: a detour for the high list
    virtual void showLowThroughHelper(int id) = 0; // a lower floor's window through a routine of the program: a detour
    virtual int pickLowCode() = 0;           // called by logic that a window of the higher floor calls: a detour
    virtual void showLowAgain() = 0;         // called by a window that includes this header through another: a detour
    virtual int importTop() = 0;             // a lower floor's window serving a higher floor's work: what the interface is for
    virtual void showLowForCode() = 0;       // a lower floor's window beside logic its caller may call: a detour
    virtual int bounceLow() = 0;             // logic that calls another interface that opens it, two sources deep: a detour
};

// The installed windows.
HighOuterWindows &OuterWindows();
} // namespace high
