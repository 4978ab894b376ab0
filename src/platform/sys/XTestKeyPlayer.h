#pragma once
// The key player of the X Window System: plays a macro with the XTest
// extension, and only into a window of the started program. It waits up to
// two seconds for that program to show a window, gives it the keyboard focus
// and sends the keys while the focus stays there; keys never go to another
// program's window (the play stops instead). Without a display, or without
// the XTest extension, nothing can be played.
#include "platform/sys/KeyMacro.h"

#include <memory>

namespace pennant::sys {

class XTestKeyMacroPlayer : public KeyMacroPlayer
{
public:
    // Nullptr when there is no X display with the XTest extension (DISPLAY
    // unset, another windowing system, or the program built without X).
    static std::unique_ptr<XTestKeyMacroPlayer> create();
    ~XTestKeyMacroPlayer() override;

    void play(qint64 pid, const QString &macro) override;
    // Whether the last play reached the program's window and sent every key.
    bool lastPlayComplete() const { return complete_; }

private:
    XTestKeyMacroPlayer() = default;
    bool complete_ = false;
};

} // namespace pennant::sys
