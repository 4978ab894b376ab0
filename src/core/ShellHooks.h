#pragma once
// Ties the platform layer to the shell's services; the program calls it once
// at start-up, before any window is shown:
//   - the settings store reports damaged files and the machine store's access
//     error through ShowErrorMessage;
//   - a failure of work after a commit (db::AfterCommit) is shown in the
//     error box, as a command's failure is;
//   - the Help buttons of the platform's dialogs open the help centre
//     (ShowHelpTopic).
// (The terminology hook is installed by the form set-up when the terminology
// list is loaded.)

namespace pennant {

void InstallShellHooks();

} // namespace pennant
