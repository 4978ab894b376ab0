#pragma once
// Gives the form foundation of the platform (ui::Form, ListEditForm,
// WizardBase) the shell's behaviour. The program calls it once at start-up,
// before any window is shown:
//   - the form set-up: SetupForm (terminology, colours, key preview with F12);
//   - the data sets a form registers go to AttachFormDataSet (F12 copies them).
// The help hook is InstallShellHooks' and the terminology InstallTerminology's.

namespace pennant {

void InstallFormHooks();

} // namespace pennant
