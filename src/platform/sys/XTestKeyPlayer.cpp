/*
 * Plays a macro by finding a window of the given process, giving it the focus and feeding key
 * events to the X server through XTest. play() opens its own display connection, searches the
 * window tree by process id and hands PlayKeyMacro a sink, which turns each event into a keysym,
 * then a key code, then a press, a release or both. The sink checks the focus before each key and
 * latches stopped once it is lost, from which play() sets complete_. Built without XTest, create()
 * returns null.
 */
#include "platform/sys/XTestKeyPlayer.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QThread>

#ifdef PENNANT_HAVE_XTEST
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#endif

namespace pennant::sys {

#ifdef PENNANT_HAVE_XTEST

namespace {

// Xlib's default handler ends the program on an error such as a window that closed between two
// calls. With this one the failed call is simply passed over.
int ignoreXErrors(Display *, XErrorEvent *)
{
    return 0;
}

struct DisplayHandle
{
    Display *d = XOpenDisplay(nullptr);
    ~DisplayHandle()
    {
        if (d)
            XCloseDisplay(d);
    }
};

// The process id a window says it belongs to (_NET_WM_PID), 0 when none.
qint64 windowPid(Display *d, Window w)
{
    static Atom pidAtom = None;
    // True asks only for an existing atom. While no client has created it the result is None, and
    // the next call asks again; once found, it is kept.
    if (pidAtom == None)
        pidAtom = XInternAtom(d, "_NET_WM_PID", True);
    if (pidAtom == None)
        return 0;
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char *data = nullptr;
    qint64 pid = 0;
    if (XGetWindowProperty(d, w, pidAtom, 0, 1, False, XA_CARDINAL, &type, &format, &count, &after, &data) ==
            Success &&
        data) {
        // Xlib hands out 32-bit items as an array of long, also where long has 64 bits, hence the
        // cast.
        if (format == 32 && count == 1)
            pid = qint64(*reinterpret_cast<unsigned long *>(data));
        XFree(data);
    }
    return pid;
}

// A viewable window of the process below Root.
Window findWindow(Display *d, Window root, qint64 pid)
{
    Window parent = 0, rootReturn = 0, *children = nullptr;
    unsigned int n = 0;
    if (!XQueryTree(d, root, &rootReturn, &parent, &children, &n))
        return 0;
    Window found = 0;
    for (unsigned int i = 0; i < n && !found; ++i) {
        XWindowAttributes a;
        // X refuses the focus to a window that is not viewable. A window that does not qualify is
        // searched in turn, since window managers often put a program's window inside a frame of
        // their own.
        if (windowPid(d, children[i]) == pid && XGetWindowAttributes(d, children[i], &a) && a.map_state == IsViewable)
            found = children[i];
        else
            found = findWindow(d, children[i], pid);
    }
    if (children)
        XFree(children);
    return found;
}

// Whether the window with the focus is Target or lies inside it.
bool focusInside(Display *d, Window target)
{
    Window focus = 0;
    int revert = 0;
    XGetInputFocus(d, &focus, &revert);
    // The focus can also be None or PointerRoot, which are not windows. Otherwise climb from the
    // focused window, often a child of the target, until the target or a child of the root is
    // reached.
    while (focus && focus != PointerRoot) {
        if (focus == target)
            return true;
        Window root = 0, parent = 0, *children = nullptr;
        unsigned int n = 0;
        if (!XQueryTree(d, focus, &root, &parent, &children, &n))
            return false;
        if (children)
            XFree(children);
        if (parent == root)
            return false;
        focus = parent;
    }
    return false;
}

KeySym keySymOf(const KeyEvent &e)
{
    if (!e.key) {
        const ushort c = e.character.unicode();
        // Capitals and small letters share a key, so 'A' is sent as the key of 'a'; Shift has a
        // key code of its own below.
        if (c >= 'A' && c <= 'Z')
            return KeySym(c - 'A' + 'a');
        // Latin-1 characters are their own keysyms; others carry the Unicode flag, so U+20AC
        // becomes 0x010020AC.
        return c < 0x100 ? KeySym(c) : KeySym(0x01000000 | c);
    }
    switch (e.key) {
    case 0x10: return XK_Shift_L;
    case 0x11: return XK_Control_L;
    case 0x12: return XK_Alt_L;
    case 8: return XK_BackSpace;
    case 3: return XK_Break;
    case 0x14: return XK_Caps_Lock;
    case 0x2E: return XK_Delete;
    case 0x28: return XK_Down;
    case 0x23: return XK_End;
    case 0x0D: return XK_Return;
    case 0x1B: return XK_Escape;
    case 0x0C: return XK_Clear;
    case 0x2F: return XK_Help;
    case 0x24: return XK_Home;
    case 0x2D: return XK_Insert;
    case 0x25: return XK_Left;
    case 0x0A: return XK_Linefeed;
    case 0x90: return XK_Num_Lock;
    case 0x22: return XK_Next;
    case 0x21: return XK_Prior;
    case 0x2A: return XK_Print;
    case 0x27: return XK_Right;
    case 0x91: return XK_Scroll_Lock;
    case 9: return XK_Tab;
    case 0x26: return XK_Up;
    case 0x6A: return XK_KP_Multiply;
    case 0x6B: return XK_KP_Add;
    case 0x6D: return XK_KP_Subtract;
    case 0x6E: return XK_KP_Decimal;
    case 0x6F: return XK_KP_Divide;
    default: break;
    }
    // The codes run in step with the keysyms: 0x74 is XK_F1 + 4, the F5 key.
    if (e.key >= 0x70 && e.key <= 0x87)
        return XK_F1 + (e.key - 0x70);
    if (e.key >= 0x60 && e.key <= 0x69)
        return XK_KP_0 + (e.key - 0x60);
    return NoSymbol;  // the bell has no key
}

class XTestSink : public KeySink
{
public:
    XTestSink(Display *d, Window target) : d_(d), target_(target) {}
    bool stopped = false;

    void send(const KeyEvent &e) override
    {
        if (stopped)
            return;
        if (e.kind == KeyEvent::Sleep) {
            QThread::msleep(ulong(e.milliseconds));
            return;
        }
        if (!focusInside(d_, target_)) {
            stopped = true;  // the focus went elsewhere: no key for another window
            return;
        }
        // The code is 0 for NoSymbol and for a keysym that the keyboard layout lacks.
        const KeyCode code = XKeysymToKeycode(d_, keySymOf(e));
        if (!code)
            return;
        // Down sends just the press and Up just the release; another kind of key event passes both
        // tests and sends the full stroke.
        if (e.kind != KeyEvent::Up)
            XTestFakeKeyEvent(d_, code, True, CurrentTime);
        if (e.kind != KeyEvent::Down)
            XTestFakeKeyEvent(d_, code, False, CurrentTime);
        XSync(d_, False);
        QThread::msleep(5);
    }

private:
    Display *d_;
    Window target_;
};

} // namespace

std::unique_ptr<XTestKeyMacroPlayer> XTestKeyMacroPlayer::create()
{
    if (qEnvironmentVariableIsEmpty("DISPLAY"))
        return {};
    // This connection only serves the test and closes on return; play() opens another.
    DisplayHandle display;
    int event = 0, error = 0, major = 0, minor = 0;
    if (!display.d || !XTestQueryExtension(display.d, &event, &error, &major, &minor))
        return {};
    return std::unique_ptr<XTestKeyMacroPlayer>(new XTestKeyMacroPlayer);
}

void XTestKeyMacroPlayer::play(qint64 pid, const QString &macro)
{
    // Cleared first, so that each early return leaves the play marked as not complete.
    complete_ = false;
    DisplayHandle display;
    if (!display.d || macro.isEmpty())
        return;
    XErrorHandler previous = XSetErrorHandler(ignoreXErrors);
    Window target = 0;
    QElapsedTimer waited;
    waited.start();
    // Searches at least once, then every 50 ms, as the program may still be starting.
    while (!(target = findWindow(display.d, DefaultRootWindow(display.d), pid)) && waited.elapsed() < 2000)
        QThread::msleep(50);
    if (target) {
        XRaiseWindow(display.d, target);
        XSetInputFocus(display.d, target, RevertToParent, CurrentTime);
        XSync(display.d, False);
        // The focus may take a while to arrive: wait up to 40 times 25 ms, one second in all. If
        // it has not come by then, the sink stops at the first key.
        for (int i = 0; i < 40 && !focusInside(display.d, target); ++i)
            QThread::msleep(25);
        XTestSink sink(display.d, target);
        PlayKeyMacro(macro, sink);
        complete_ = !sink.stopped;
    }
    // X errors arrive late. This brings in those still under way while they are ignored, before
    // the earlier handler returns.
    XSync(display.d, False);
    XSetErrorHandler(previous);
}

#else

std::unique_ptr<XTestKeyMacroPlayer> XTestKeyMacroPlayer::create()
{
    return {};
}

void XTestKeyMacroPlayer::play(qint64, const QString &)
{
    complete_ = false;
}

#endif

XTestKeyMacroPlayer::~XTestKeyMacroPlayer() = default;

} // namespace pennant::sys
