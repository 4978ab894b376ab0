#pragma once
// The windows of main commands that the competition windows open themselves
// (their quick-add buttons, the seeding systems): each through the opener the
// menu's handler calls, after the command's checks (its rights and guard,
// OpenAsMainCommand in core/MainCommand.h), as from the menu, and modal over
// Parent.

#include "core/MainCommand.h"

class QWidget;

namespace pennant {
namespace db {
class Connection;
}

namespace competitions {

// Opens the window of Command (the seasons, age groups, competition types,
// leagues, grades, voting systems, seeding systems, ladder templates or
// statistics profiles, the profiles without "Apply"); true when it opened.
// std::logic_error for another command.
bool OpenCommandWindow(MainCommand command, db::Connection &conn, QWidget *parent);

// The ladder templates (LadderDesignClick) on the template LadderId; the
// template chosen there when they close, 0 when refused or failed.
int OpenLadderTemplatesCommand(db::Connection &conn, int ladderId, QWidget *parent);

} // namespace competitions
} // namespace pennant
