#pragma once
// The keyboard as the X server keeps it: the lamps of the lock keys and the
// repeat of a held key (the delay before it repeats and the interval between
// repeats). Read and written through the X display named by DISPLAY; where
// there is none (a Wayland desktop without X, a terminal, a program built
// without X) nothing is known and nothing is written.

#include <optional>

namespace pennant::sys {

struct LockLamps
{
    bool numLock = false, capsLock = false, scrollLock = false;
};

struct KeyRepeat
{
    int delayMs = 0;     // from the press to the first repeat
    int intervalMs = 0;  // between two repeats

    bool operator==(const KeyRepeat &) const = default;
};

// The lamps as they are lit now; nothing without an X display.
std::optional<LockLamps> lockLamps();
// The repeat of the core keyboard; nothing without an X display.
std::optional<KeyRepeat> keyRepeat();
// Sets the repeat of the core keyboard (values kept to 1..5000 ms); false
// without an X display or when the server refused it.
bool setKeyRepeat(const KeyRepeat &repeat);

} // namespace pennant::sys
