#pragma once
// The windows the higher floor reaches through the program.
namespace high {
struct HighOuterWindows
{
    virtual ~HighOuterWindows() = default;
    virtual void showLow(int id) = 0;        // a lower floor's window, called by a window: a detour
    virtual void showHigh() = 0;             // its own window, called by a window: a detour
    virtual void showTop() = 0;              // a higher floor's window: what the interface is for
    virtual void showLowFromLogic(int id) = 0; // a window, called by logic alone: what the interface is for
    virtual void showUncalled() = 0;         // a window nobody calls through the interface
};

// The installed windows.
HighOuterWindows &OuterWindows();
} // namespace high
