#include "platform/sys/KeyboardState.h"

#include <algorithm>

#ifdef PENNANT_HAVE_X11
#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#endif

namespace pennant::sys {

#ifdef PENNANT_HAVE_X11

namespace {

// The display of DISPLAY for the time of one question; null without one.
struct Connection
{
    Display *d = XOpenDisplay(nullptr);
    Connection(const Connection &) = delete;
    Connection &operator=(const Connection &) = delete;
    Connection() = default;
    ~Connection()
    {
        if (d)
            XCloseDisplay(d);
    }
    // The display with the keyboard extension, null otherwise.
    Display *withXkb() const
    {
        if (!d)
            return nullptr;
        int opcode = 0, event = 0, error = 0, major = XkbMajorVersion, minor = XkbMinorVersion;
        return XkbQueryExtension(d, &opcode, &event, &error, &major, &minor) ? d : nullptr;
    }
};

bool lamp(Display *d, const char *name)
{
    Bool on = False;
    const Atom atom = XInternAtom(d, name, True);
    return atom != None && XkbGetNamedIndicator(d, atom, nullptr, &on, nullptr, nullptr) && on;
}

} // namespace

std::optional<LockLamps> lockLamps()
{
    const Connection x;
    Display *d = x.withXkb();
    if (!d)
        return std::nullopt;
    return LockLamps{lamp(d, "Num Lock"), lamp(d, "Caps Lock"), lamp(d, "Scroll Lock")};
}

std::optional<KeyRepeat> keyRepeat()
{
    const Connection x;
    Display *d = x.withXkb();
    unsigned int delay = 0, interval = 0;
    if (!d || !XkbGetAutoRepeatRate(d, XkbUseCoreKbd, &delay, &interval))
        return std::nullopt;
    return KeyRepeat{int(delay), int(interval)};
}

bool setKeyRepeat(const KeyRepeat &repeat)
{
    const Connection x;
    Display *d = x.withXkb();
    if (!d)
        return false;
    const auto kept = [](int ms) { return unsigned(std::clamp(ms, 1, 5000)); };
    const bool done = XkbSetAutoRepeatRate(d, XkbUseCoreKbd, kept(repeat.delayMs), kept(repeat.intervalMs));
    XSync(d, False);
    return done;
}

#else

std::optional<LockLamps> lockLamps() { return std::nullopt; }
std::optional<KeyRepeat> keyRepeat() { return std::nullopt; }
bool setKeyRepeat(const KeyRepeat &) { return false; }

#endif

} // namespace pennant::sys
