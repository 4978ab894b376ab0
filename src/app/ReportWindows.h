#pragma once
// The report component of the main window and its windows: the component
// (owned by the main window, reached through ReportEngine()), the one
// preview window of the run, and the printer the component prints on.

namespace pennant {

class TPennantryMainForm;

void InstallReportWindows(TPennantryMainForm &mainForm);

} // namespace pennant
