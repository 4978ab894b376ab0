/*
 * Each function opens its own connection to the X server, reads or sets one kind of setting, and
 * closes the connection when its Connection object goes out of scope, so no connection is kept
 * between calls. Lamps and key repeat go through the keyboard extension; bell and screen saver
 * need only the core protocol. The setters of those two also hold an ErrorTrap, which collects a
 * refusal by the server. Built without X, the same functions answer as they do when there is no
 * display.
 */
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
    // A copy would close the same display twice.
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

// Catches the errors the server answers while it lives (after XSync), instead
// of Xlib's default handler, which ends the program.
int g_xError = 0;
int recordXError(Display *, XErrorEvent *event)
{
    g_xError = event->error_code;
    return 0;
}
struct ErrorTrap
{
    XErrorHandler previous;
    // Clears the earlier result before the handler goes in, as g_xError is shared by all traps.
    ErrorTrap() : previous((g_xError = 0, XSetErrorHandler(recordXError))) {}
    ~ErrorTrap() { XSetErrorHandler(previous); }
    ErrorTrap(const ErrorTrap &) = delete;
    ErrorTrap &operator=(const ErrorTrap &) = delete;
    bool failed() const { return g_xError != 0; }
};

bool lamp(Display *d, const char *name)
{
    Bool on = False;
    // True asks only for an atom that already exists. If the name is unknown to the server the
    // atom is None and the lamp counts as off.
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
    // Clamped while still signed, because a negative number cast to unsigned would become huge: -5
    // gives 1, 9000 gives 5000.
    const auto kept = [](int ms) { return unsigned(std::clamp(ms, 1, 5000)); };
    const bool done = XkbSetAutoRepeatRate(d, XkbUseCoreKbd, kept(repeat.delayMs), kept(repeat.intervalMs));
    XSync(d, False);
    return done;
}

std::optional<int> bellPercent()
{
    const Connection x;
    if (!x.d)
        return std::nullopt;
    XKeyboardState state{};
    XGetKeyboardControl(x.d, &state);
    return std::clamp(state.bell_percent, 0, 100);
}

bool setBellPercent(int percent)
{
    const Connection x;
    if (!x.d)
        return false;
    const ErrorTrap trap;
    XKeyboardControl control{};
    // Tested before the clamp, which would turn -1 into 0 and silence the bell instead of asking
    // for the default.
    control.bell_percent = percent == ServerDefault ? -1 : std::clamp(percent, 0, 100);
    XChangeKeyboardControl(x.d, KBBellPercent, &control);
    // Errors arrive asynchronously; without waiting here failed() could be read before the server
    // has answered.
    XSync(x.d, False);
    return !trap.failed();
}

std::optional<int> screenSaverTimeout()
{
    const Connection x;
    if (!x.d)
        return std::nullopt;
    int timeout = 0, interval = 0, blanking = 0, exposures = 0;
    XGetScreenSaver(x.d, &timeout, &interval, &blanking, &exposures);
    return std::max(timeout, 0);
}

bool setScreenSaverTimeout(int seconds)
{
    const Connection x;
    if (!x.d)
        return false;
    const ErrorTrap trap;
    int timeout = 0, interval = 0, blanking = 0, exposures = 0;
    // XSetScreenSaver sets all four values at once, so the other three are read first and handed
    // back unchanged.
    XGetScreenSaver(x.d, &timeout, &interval, &blanking, &exposures);
    XSetScreenSaver(x.d, seconds == ServerDefault ? -1 : std::clamp(seconds, 0, 32767), interval, blanking, exposures);
    XSync(x.d, False);
    return !trap.failed();
}

#else

std::optional<LockLamps> lockLamps() { return std::nullopt; }
std::optional<KeyRepeat> keyRepeat() { return std::nullopt; }
bool setKeyRepeat(const KeyRepeat &) { return false; }
std::optional<int> bellPercent() { return std::nullopt; }
bool setBellPercent(int) { return false; }
std::optional<int> screenSaverTimeout() { return std::nullopt; }
bool setScreenSaverTimeout(int) { return false; }

#endif

} // namespace pennant::sys
