#pragma once
// Installs the federation edition's game-file and roster commands: the match
// picker's "Create a Tavrix Game File " and "Import a Tavrix Game File", the
// main menu's "Tavrix Roster", and the federation's points check after a
// result is saved in the full match entry.

namespace pennant {

void InstallTavrixCommands();

} // namespace pennant
