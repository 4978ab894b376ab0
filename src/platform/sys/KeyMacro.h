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

#include <QList>
#include <QString>

namespace pennant::sys {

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
