#pragma once
// The federation edition's game-file and roster commands: the match picker's
// "Create a Tavrix Game File ", "Import a Tavrix Game File" and "Make a Tavrix
// 3x3 Match Export" (through the results' outer windows), the main menu's
// "Tavrix Roster", and the federation's points check after a result is saved
// in the full match entry.

#include <QString>

namespace pennant {

// Installs "Tavrix Roster" of the main menu.
void InstallTavrixCommands();

// The game file of a played match (none for match 0); false: the picker stays as it is.
bool MakeTavrixGameFile(int matchId);
// A game file the user chooses, imported; true when the picker sets itself up again.
bool ImportTavrixGameFileOfPicker();
// The 3x3 files of one match; a failure ends the picker's loop with its reason.
void ExportTavrix3x3Match(int matchId);
// The federation's points check of a saved match: its errors and warnings.
void CheckFederationGame(int matchId, QString &errors, QString &warnings);

} // namespace pennant
