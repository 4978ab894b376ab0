#pragma once
// The match picker's two files of a match.

namespace pennant {

// The match picker's "Make a Match Import File" and "Make a Match Export
// File": the focused match's file written, then offered to open; false (the
// picker stays as it is).
bool MakeMatchImportFile(int matchId);
bool MakeMatchExportFile(int matchId);

} // namespace pennant
