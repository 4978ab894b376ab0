#pragma once
// What the higher floor's logic has done by windows, the base of its window
// interface under a name of its own, with an accessor of its own.
namespace high {
struct HighRunHooks
{
    virtual ~HighRunHooks() = default;
    virtual int waitLow() = 0; // reached through the base's accessor by logic a window calls: a detour
};

// The installed hooks (the interface's, installed with it).
HighRunHooks &RunHooks();
} // namespace high
