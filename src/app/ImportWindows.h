#pragma once
// The spreadsheet importer's place in the program: "Members from Excel" opens
// it set to members, "Fixture from Excel" set to a fixture, and the postal-code
// list's Import set to postal codes.

namespace pennant {

void InstallImportWindows();

} // namespace pennant
