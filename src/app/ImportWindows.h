#pragma once
// The spreadsheet importer's place in the program: "Members from Excel" opens
// it set to members.

namespace pennant {

void InstallImportWindows();

} // namespace pennant
