#pragma once
// The keyboard and the screen saver as the X server keeps them: the lamps of
// the lock keys, the repeat of a held key (the delay before it repeats and the
// interval between repeats), the warning bell's volume, and the screen saver's
// delay. Read and written through the X display named by DISPLAY; where there
// is none (a Wayland desktop without X, a terminal, a program built without
// X) nothing is known and nothing is written. The server keeps what is
// written until it ends.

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

// The volume of the keyboard's bell in percent (0: the bell is off); nothing
// without an X display.
std::optional<int> bellPercent();
// Sets the bell's volume (kept to 0..100; ServerDefault: the server's own
// volume); false without an X display.
bool setBellPercent(int percent);

// The screen saver's delay in seconds (0: the screen saver is off); nothing
// without an X display.
std::optional<int> screenSaverTimeout();
// Sets the screen saver's delay (kept to 0..32767 seconds; ServerDefault: the
// server's own delay); the interval, the blanking and the exposures stay as
// they are. False without an X display.
bool setScreenSaverTimeout(int seconds);

// Asks the X server for its own value (volume or delay).
inline constexpr int ServerDefault = -1;

} // namespace pennant::sys
