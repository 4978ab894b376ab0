#pragma once

namespace pennant {

// Installs the windows of report running: the Report Centre command and what
// the report windows and routines need of higher floors (the message editor,
// the address book, the add-member wizard, the date dialog).
void InstallReportRunWindows();

} // namespace pennant
