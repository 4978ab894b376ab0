#pragma once
// The windows of main commands that the competition windows' quick-add
// buttons open themselves: each through the opener the menu's handler calls,
// after the command's checks (its rights and guard, OpenAsMainCommand in
// core/MainCommand.h), as from the menu, and modal over Parent.

#include "core/MainCommand.h"

class QWidget;

namespace pennant {
namespace db {
class Connection;
}

namespace competitions {

// Opens the window of Command (the seasons, age groups, competition types,
// ladder templates or statistics profiles, the profiles without "Apply");
// true when it opened. std::logic_error for another command.
bool OpenCommandWindow(MainCommand command, db::Connection &conn, QWidget *parent);

} // namespace competitions
} // namespace pennant
