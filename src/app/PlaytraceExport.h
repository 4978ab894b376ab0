#pragma once
// The match picker's Playtrace commands (through the results' outer windows):
// "Make a Playtrace export file" writes the game set-up document of a match,
// with pictures, into the export folder; "Import Match from Playtrace" reads
// a live-statistics export file.

namespace pennant {

// The export of one match; a failure ends the picker's loop with its reason.
void ExportPlaytraceMatch(int matchId);
// The import of a file the user chooses: true when a game was imported (a
// refusal or failure is shown; the players of the file it went on without
// are told after its commit).
bool ImportPlaytraceMatch();

} // namespace pennant
