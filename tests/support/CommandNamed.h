#pragma once
// The tests' tables name the main commands by their handlers' names: the
// command of such a name is looked up in the program's command table, as the
// menus' items carry it.

#include "app/MainCommands.h"

#include <QString>
#include <optional>

namespace pennant::test {

// The command whose handler's name is Name in the command table; nothing when
// the table holds none.
inline std::optional<MainCommand> CommandNamed(const QString &name)
{
    for (const TMainCommand &c : MainCommands().commands())
        if (c.name == name)
            return c.id;
    return std::nullopt;
}

} // namespace pennant::test
