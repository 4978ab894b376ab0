#pragma once
// The windows the lowest floor's logic reaches through the program.
namespace low {
struct LowOuterWindows
{
    virtual ~LowOuterWindows() = default;
    virtual int pickLowNumber() = 0; // reached by a higher window through logic of two floors: a detour
    virtual int peekLowNumber() = 0; // reached through the accessor that returns a pointer: a detour
};

// The installed windows.
LowOuterWindows &OuterWindows();
// The installed windows, or none.
LowOuterWindows *InstalledLowWindows();
} // namespace low
