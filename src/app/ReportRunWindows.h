#pragma once

namespace pennant {

// Installs the windows of report running: the Report Centre command, the
// pick-list dialog behind the other subsystems' pick lists, the information
// viewer behind ShowInfoText, and the message editor a mailed export opens.
void InstallReportRunWindows();

} // namespace pennant
