#pragma once
// The windows the higher floor reaches through the program.
namespace high {
struct HighOuterWindows
{
    virtual ~HighOuterWindows() = default;
    virtual void showLow(int id) = 0;  // a lower floor's window: a detour
    virtual void showHigh() = 0;       // its own window: a detour
    virtual void showTop() = 0;        // a higher floor's window: what the interface is for
};
} // namespace high
