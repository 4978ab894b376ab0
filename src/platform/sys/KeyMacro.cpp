#include "platform/sys/KeyMacro.h"

namespace pennant::sys {

namespace {
KeyMacroPlayer *installedPlayer = nullptr;
}

KeyMacroPlayer *keyMacroPlayer() { return installedPlayer; }

KeyMacroPlayer *setKeyMacroPlayer(KeyMacroPlayer *player)
{
    KeyMacroPlayer *old = installedPlayer;
    installedPlayer = player;
    return old;
}

} // namespace pennant::sys
