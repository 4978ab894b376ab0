#pragma once
// What the import windows open of the rest of the program, and the match
// picker's two files of a match.

namespace pennant {

struct ImportOuterWindows;

// The other subsystems' windows as the import windows open them.
ImportOuterWindows &AppImportWindows();
// The match picker's "Make a Match Import File" and "Make a Match Export
// File": the focused match's file written, then offered to open; false (the
// picker stays as it is).
bool MakeMatchImportFile(int matchId);
bool MakeMatchExportFile(int matchId);

} // namespace pennant
