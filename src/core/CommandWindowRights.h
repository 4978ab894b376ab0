#pragma once
// The rights of a main command's window wherever it is opened: what a window
// that writes a command's data declares to the form foundation
// (platform/ui/WindowRights.h), and the same question for an entrance that
// must know before it prepares anything.

#include "core/MainCommand.h"
#include "platform/ui/WindowRights.h"

#include <QList>
#include <functional>

namespace pennant {

// The rights of a window that writes Command's data: its opening needs what
// the command needs (its areas, then its kinds of write), and a write of a
// kind needs the command's areas and that kind too; refused, in the command's
// own words (those of the menu). Which, when given, names the command at
// each asking (a window whose command follows what it shows); Command is the
// one it is declared with.
ui::WindowRights CommandWindowRights(MainCommand command);
ui::WindowRights CommandWindowRights(MainCommand command, std::function<MainCommand()> which);

// The refusal of opening Command's window (Kinds wkNone) or of a write of
// Kinds in it; empty when the user may.
QString CommandRefusal(MainCommand command, unsigned kinds = wkNone);
// The same, thrown as EPYCException (logic's spelling, and an entrance's
// before it takes a key for the window's new row).
void CheckCommandWrite(MainCommand command, unsigned kinds = wkNone);

// The command whose window edits the system codes of CodeType: a master code
// type with a menu command of its own (sponsors, regions, venue types,
// competition types, seasons, match types) names it, every other type the
// system codes' command (Codes1Click).
MainCommand CodesCommand(int codeType);
struct TCodeTypeCommand {
    MainCommand command;
    int codeType;
};
// The code types that have a command of their own.
const QList<TCodeTypeCommand> &CodeTypeCommands();

} // namespace pennant
