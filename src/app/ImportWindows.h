#pragma once
// The import windows' places in the program: "Members from Excel" opens the
// spreadsheet importer set to members, "Fixture from Excel" set to a fixture,
// and the postal-code list's Import set to postal codes; "Match Import File
// Administration" opens the game importer's window.

namespace pennant {

struct ImportOuterWindows;

void InstallImportWindows();
// The other subsystems' windows as the import windows open them.
ImportOuterWindows &AppImportWindows();
// The match picker's "Make a Match Import File" and "Make a Match Export
// File": the focused match's file written, then offered to open; false (the
// picker stays as it is).
bool MakeMatchImportFile(int matchId);
bool MakeMatchExportFile(int matchId);

} // namespace pennant
