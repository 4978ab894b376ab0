#pragma once
// Installs the match picker's "Make a Playtrace export file": the game set-up
// document of each selected match, with pictures, into the export folder.

namespace pennant {

void InstallPlaytraceExport();

} // namespace pennant
