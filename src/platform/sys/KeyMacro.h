#pragma once
// Keystroke macros played into another program.
//
// A macro is a text of characters to type in which "+" (shift), "^" (control)
// and "%" (alt) hold their key down for the next character or for a group in
// round or curly brackets, and key names in braces stand for special keys
// ({ENTER}, {HOME}, {PGDN} ...). The program hands a macro and the started
// program's process id to one player. The player that really sends keys to a
// window is an adapter installed by the program; until one is installed a
// macro is not played. Tests install the recording player and check what was
// asked.

#include <QChar>
#include <QList>
#include <QString>
#include <QStringList>

namespace pennant::sys {

// One key event of a played macro. Keys are named by the virtual key codes of
// the macro language's key table (Tab 9, Enter 0x0D, F1 0x70 ...); a
// character key by the character itself, a letter by its capital (the "A"
// key types "a" and, with Shift, "A").
struct KeyEvent
{
    enum Kind { Press, Down, Up, Sleep };
    Kind kind = Press;
    int key = 0;          // virtual key code (modifiers: Shift 0x10, Ctrl 0x11, Alt 0x12)
    QChar character;      // a character key (key 0)
    int milliseconds = 0; // Sleep

    // "Tab", "A", "+Ctrl", "-Ctrl", "sleep 2000": for logs and tests.
    QString describe() const;
};

// Where a played macro's key events go: the real keyboard adapter, or a
// recording in tests. A Sleep event is the sink's to wait.
class KeySink
{
public:
    virtual ~KeySink() = default;
    virtual void send(const KeyEvent &event) = 0;
};

class RecordingKeySink : public KeySink
{
public:
    void send(const KeyEvent &event) override { events.append(event.describe()); }
    QStringList events;
};

// Plays the macro's keys into Sink, from left to right:
//   +c  c with Shift;  ^c  Ctrl+c;  %c  Alt+c;  +^c  Shift+Ctrl+c
//   a prefix before "(...)" holds its modifier(s) over the group (played as a
//   macro of its own), before "{...}" over one named key
//   {NAME} or {NAME n} a named key n times ({SLEEP n} pauses n seconds; a
//   name not in the table is played as a macro n times); {}} a "}"
//   ~ Enter; the characters ! # $ & ' ( ) * : < > ? @ A-Z _ | with Shift;
//   any other character as it is.
// A group or name that is not closed runs to the end of the macro.
void PlayKeyMacro(const QString &macro, KeySink &sink);

class KeyMacroPlayer {
public:
    virtual ~KeyMacroPlayer() = default;
    // Plays Macro into the program with process id Pid once that program is
    // ready for input (waiting at most two seconds for it).
    virtual void play(qint64 pid, const QString &macro) = 0;
};

// Records every macro it is asked to play, in order.
class RecordingKeyMacroPlayer : public KeyMacroPlayer {
public:
    struct Played {
        qint64 pid;
        QString macro;
    };
    void play(qint64 pid, const QString &macro) override { played_.append({pid, macro}); }
    const QList<Played> &played() const { return played_; }

private:
    QList<Played> played_;
};

// The installed player, or nullptr when none is installed. Not owned.
KeyMacroPlayer *keyMacroPlayer();
// Installs Player (nullptr: none) and returns the one installed before.
KeyMacroPlayer *setKeyMacroPlayer(KeyMacroPlayer *player);

} // namespace pennant::sys
