#pragma once
// The windows the lowest floor's logic reaches through the program.
namespace low {
struct LowOuterWindows
{
    virtual ~LowOuterWindows() = default;
    virtual int pickLowNumber() = 0; // reached by a higher window through logic of two floors: a detour
};

// The installed windows.
LowOuterWindows &OuterWindows();
} // namespace low
