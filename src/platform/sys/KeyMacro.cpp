/*
 * Turns a keystroke macro into key events for a KeySink, and separately holds the one installed
 * KeyMacroPlayer. PlayKeyMacro makes a short-lived Play, whose run scans the text from left to
 * right and sends each event as soon as it is recognised. Bracketed groups, and brace names that
 * are no known key, are played by a nested Play on the same sink, so their events land between the
 * Down and Up of the surrounding modifier. KeyEvent::describe turns an event back into text
 * through keyName.
 */
#include "platform/sys/KeyMacro.h"

namespace pennant::sys {

namespace {
KeyMacroPlayer *installedPlayer = nullptr;
}

KeyMacroPlayer *keyMacroPlayer() { return installedPlayer; }

// Swaps the pointer and deletes neither player, so an installed player has to stay alive until it
// is replaced. Passing the returned pointer back in restores the earlier state.
KeyMacroPlayer *setKeyMacroPlayer(KeyMacroPlayer *player)
{
    KeyMacroPlayer *old = installedPlayer;
    installedPlayer = player;
    return old;
}

} // namespace pennant::sys

namespace pennant::sys {

namespace {

constexpr int VkShift = 0x10, VkCtrl = 0x11, VkAlt = 0x12;

struct NamedKey
{
    const char *name;
    int vk;
};

// The key table of the macro language (names compared in capitals).
const NamedKey NamedKeys[] = {
    {"BACKSPACE", 8}, {"BS", 8}, {"BKSP", 8}, {"BELL", 7}, {"BREAK", 3}, {"CAPSLOCK", 0x14}, {"CAPS", 0x14},
    {"DELETE", 0x2E}, {"DEL", 0x2E}, {"DOWN", 0x28}, {"END", 0x23}, {"ENTER", 0x0D}, {"RETURN", 0x0D},
    {"ESCAPE", 0x1B}, {"ESC", 0x1B}, {"FORMFEED", 0x0C}, {"FF", 0x0C}, {"HELP", 0x2F}, {"HOME", 0x24},
    {"INSERT", 0x2D}, {"INS", 0x2D}, {"LEFT", 0x25}, {"LINEFEED", 0x0A}, {"LF", 0x0A}, {"NUMLOCK", 0x90},
    {"PGDN", 0x22}, {"PAGEDOWN", 0x22}, {"NEXT", 0x22}, {"PGUP", 0x21}, {"PAGEUP", 0x21}, {"PRIOR", 0x21},
    {"PRINTSCREEN", 0x2A}, {"PRTSC", 0x2A}, {"RIGHT", 0x27}, {"SCROLLLOCK", 0x91}, {"SCRLK", 0x91},
    {"TAB", 9}, {"UP", 0x26}, {"NUMPADMULTIPLY", 0x6A}, {"NUMPAD*", 0x6A}, {"NUMPADADD", 0x6B},
    {"NUMPAD+", 0x6B}, {"NUMPADSUBTRACT", 0x6D}, {"NUMPAD-", 0x6D}, {"NUMPADDECIMAL", 0x6E},
    {"NUMPAD.", 0x6E}, {"NUMPADDIVIDE", 0x6F}, {"NUMPAD/", 0x6F},
};

// Gives one name per code, so aliases meet again: BS, BKSP and BACKSPACE all read "Backspace".
// Ranges are counted from their first code: 0x74 gives 0x74 - 0x70 + 1, "F5". Other codes appear
// as a decimal number, 0x41 as "key 65".
QString keyName(int vk)
{
    switch (vk) {
    case VkShift: return QStringLiteral("Shift");
    case VkCtrl: return QStringLiteral("Ctrl");
    case VkAlt: return QStringLiteral("Alt");
    case 8: return QStringLiteral("Backspace");
    case 7: return QStringLiteral("Bell");
    case 3: return QStringLiteral("Break");
    case 0x14: return QStringLiteral("CapsLock");
    case 0x2E: return QStringLiteral("Delete");
    case 0x28: return QStringLiteral("Down");
    case 0x23: return QStringLiteral("End");
    case 0x0D: return QStringLiteral("Enter");
    case 0x1B: return QStringLiteral("Escape");
    case 0x0C: return QStringLiteral("FormFeed");
    case 0x2F: return QStringLiteral("Help");
    case 0x24: return QStringLiteral("Home");
    case 0x2D: return QStringLiteral("Insert");
    case 0x25: return QStringLiteral("Left");
    case 0x0A: return QStringLiteral("LineFeed");
    case 0x90: return QStringLiteral("NumLock");
    case 0x22: return QStringLiteral("PageDown");
    case 0x21: return QStringLiteral("PageUp");
    case 0x2A: return QStringLiteral("PrintScreen");
    case 0x27: return QStringLiteral("Right");
    case 0x91: return QStringLiteral("ScrollLock");
    case 9: return QStringLiteral("Tab");
    case 0x26: return QStringLiteral("Up");
    case 0x6A: return QStringLiteral("Numpad*");
    case 0x6B: return QStringLiteral("Numpad+");
    case 0x6D: return QStringLiteral("Numpad-");
    case 0x6E: return QStringLiteral("Numpad.");
    case 0x6F: return QStringLiteral("Numpad/");
    default: break;
    }
    if (vk >= 0x70 && vk <= 0x87)
        return QStringLiteral("F%1").arg(vk - 0x70 + 1);
    if (vk >= 0x60 && vk <= 0x69)
        return QStringLiteral("Numpad%1").arg(vk - 0x60);
    return QStringLiteral("key %1").arg(vk);
}

// Characters sent with Shift pressed.
bool isShifted(QChar c)
{
    static const QString shifted = QStringLiteral("!#$&'()*:<>?@_|");
    return (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) || shifted.contains(c);
}

// Parser and sender in one. The flags record modifiers pressed through hold, so that shiftedChar
// neither presses Shift again nor releases it early. A nested Play starts with its own flags
// cleared, and the recursion ends because the nested text is shorter than the bracketed text it
// came from.
class Play
{
public:
    explicit Play(KeySink &sink) : sink_(sink) {}

    void run(const QString &macro)
    {
        shift_ = ctrl_ = alt_ = false;
        int i = 0;
        const int n = int(macro.size());
        while (i < n) {
            const QChar c = macro.at(i);
            if (c == QLatin1Char('+') || c == QLatin1Char('^') || c == QLatin1Char('%')) {
                QList<int> mods;
                // Only this order makes a pair. In "^+c" the "+" is simply the character played
                // with Ctrl, and "c" follows on its own.
                if (c == QLatin1Char('+') && i + 1 < n && macro.at(i + 1) == QLatin1Char('^')) {
                    mods = {VkShift, VkCtrl};
                    i += 2;
                } else {
                    mods = {c == QLatin1Char('+') ? VkShift : c == QLatin1Char('^') ? VkCtrl : VkAlt};
                    ++i;
                }
                // A prefix at the very end has nothing to modify and sends nothing.
                if (i >= n)
                    break;
                const QChar next = macro.at(i);
                if (next == QLatin1Char('(') || next == QLatin1Char('{')) {
                    const QChar close = next == QLatin1Char('(') ? QLatin1Char(')') : QLatin1Char('}');
                    // Counts nested brackets of the same kind to find the matching close: in
                    // "+(a(b)c)" the group is "a(b)c". Without a match j stops at n, the group is
                    // the rest of the text, and i = n + 1 ends the outer loop.
                    int depth = 1, j = i + 1;
                    for (; j < n; ++j) {
                        if (macro.at(j) == next)
                            ++depth;
                        else if (macro.at(j) == close && --depth == 0)
                            break;
                    }
                    const QString group = macro.mid(i + 1, j - i - 1);
                    for (int m : mods)
                        hold(m, true);
                    if (next == QLatin1Char('('))
                        Play(sink_).run(group);
                    else
                        namedKey(group);
                    // Released in the opposite order of pressing: for "+^(ab)" Shift and Ctrl go
                    // down, then Ctrl and Shift come up.
                    for (int k = int(mods.size()) - 1; k >= 0; --k)
                        hold(mods.at(k), false);
                    i = j + 1;
                } else if (mods.size() == 2) {
                    for (int m : mods)
                        sink_.send({KeyEvent::Down, m, {}, 0});
                    charKey(next);
                    sink_.send({KeyEvent::Up, VkCtrl, {}, 0});
                    sink_.send({KeyEvent::Up, VkShift, {}, 0});
                    ++i;
                } else if (mods.first() == VkShift) {
                    shiftedChar(next);
                    ++i;
                } else {
                    const bool held = mods.first() == VkCtrl ? ctrl_ : alt_;
                    if (!held)
                        sink_.send({KeyEvent::Down, mods.first(), {}, 0});
                    charKey(next);
                    if (!held)
                        sink_.send({KeyEvent::Up, mods.first(), {}, 0});
                    ++i;
                }
            } else if (c == QLatin1Char('{')) {
                // Has to be tested before the search for "}", which would stop at the brace in the
                // middle and yield an empty name.
                if (macro.mid(i, 3) == QLatin1String("{}}")) {
                    shiftedChar(QLatin1Char('}'));
                    i += 3;
                    continue;
                }
                int j = int(macro.indexOf(QLatin1Char('}'), i + 1));
                if (j < 0)
                    j = n;
                namedKey(macro.mid(i + 1, j - i - 1));
                i = j + 1;
            } else if (c == QLatin1Char('~')) {
                press(0x0D);
                ++i;
            } else {
                if (isShifted(c))
                    shiftedChar(c);
                else
                    charKey(c);
                ++i;
            }
        }
        for (auto [flag, vk] : {std::pair{shift_, VkShift}, std::pair{ctrl_, VkCtrl}, std::pair{alt_, VkAlt}})
            if (flag)
                sink_.send({KeyEvent::Up, vk, {}, 0});
    }

private:
    void hold(int vk, bool down)
    {
        sink_.send({down ? KeyEvent::Down : KeyEvent::Up, vk, {}, 0});
        (vk == VkShift ? shift_ : vk == VkCtrl ? ctrl_ : alt_) = down;
    }
    void press(int vk) { sink_.send({KeyEvent::Press, vk, {}, 0}); }
    void charKey(QChar c) { sink_.send({KeyEvent::Press, 0, c.isLower() ? c.toUpper() : c, 0}); }
    // Wraps the character in its own Shift press and release unless hold already has Shift down:
    // "!" gives three events, but in "+{!}" the prefix supplies the Shift and only the character
    // is sent here.
    void shiftedChar(QChar c)
    {
        const bool held = shift_;
        if (!held)
            sink_.send({KeyEvent::Down, VkShift, {}, 0});
        charKey(c);
        if (!held)
            sink_.send({KeyEvent::Up, VkShift, {}, 0});
    }

    // Splits off a count after the last blank, then tries pauses, key names and single shifted
    // characters, and at last plays the name as a macro. "PGDN 3" presses 0x22 three times; "TAB"
    // has no blank and is pressed once.
    void namedKey(const QString &item)
    {
        QString name = item;
        int count = 1;
        const int blank = int(item.lastIndexOf(QLatin1Char(' ')));
        if (blank >= 0) {
            bool ok = false;
            const int n = item.mid(blank + 1).toInt(&ok);
            count = ok ? n : 1;
            name = item.left(blank);
        }
        // A count of zero or less sends nothing, not even a pause.
        if (count <= 0)
            return;
        const QString upper = name.toUpper();
        if (upper == QLatin1String("SLEEP")) {
            // The count means seconds here, not repeats: "SLEEP 2" sends one event of 2000 ms, and
            // plain "SLEEP" one of 1000.
            sink_.send({KeyEvent::Sleep, 0, {}, count * 1000});
            return;
        }
        int vk = 0;
        for (const NamedKey &k : NamedKeys)
            if (upper == QLatin1String(k.name))
                vk = k.vk;
        if (upper == QLatin1String("NEWLINE") || upper == QLatin1String("NL")) {
            for (int r = 0; r < count; ++r) {
                press(0x0D);
                press(0x0A);
            }
            return;
        }
        bool ok = false;
        // Tried only while vk is 0, so table names starting with F, such as "FF", keep their code.
        // "F5" becomes 0x70 + 5 - 1 = 0x74; "F25" is out of range and ends up typed as F, 2 and 5.
        if (!vk && upper.startsWith(QLatin1Char('F'))) {
            const int f = upper.mid(1).toInt(&ok);
            if (ok && f >= 1 && f <= 24)
                vk = 0x70 + f - 1;
        }
        if (!vk && upper.startsWith(QLatin1String("NUMPAD")) && upper.size() == 7 && upper.at(6).isDigit())
            vk = 0x60 + upper.at(6).digitValue();
        if (vk) {
            for (int r = 0; r < count; ++r)
                press(vk);
            return;
        }
        // Braces take the special meaning from characters that run would interpret: "{+ 3}" sends
        // the plus sign three times, and "{~}" a tilde instead of Enter.
        if (name.size() == 1 && QStringLiteral("~!@#$%^&*()_+|{}':?><").contains(name.at(0))) {
            for (int r = 0; r < count; ++r)
                shiftedChar(name.at(0));
            return;
        }
        // The name keeps its original case, unlike the upper-case copy used for comparing, so "{a
        // 2}" plays without Shift and "{A 2}" with it.
        for (int r = 0; r < count; ++r)
            Play(sink_).run(name);
    }

    KeySink &sink_;
    bool shift_ = false, ctrl_ = false, alt_ = false;
};

} // namespace

QString KeyEvent::describe() const
{
    switch (kind) {
    case Sleep:
        return QStringLiteral("sleep %1").arg(milliseconds);
    case Down:
        return QLatin1Char('+') + keyName(key);
    case Up:
        return QLatin1Char('-') + keyName(key);
    case Press:
        break;
    }
    return key ? keyName(key) : QString(character);
}

void PlayKeyMacro(const QString &macro, KeySink &sink)
{
    Play(sink).run(macro);
}

} // namespace pennant::sys
