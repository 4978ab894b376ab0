#pragma once
// The System Configuration window in its three modes and the start-up wizard,
// installed as the main menu's commands.

class QWidget;

namespace pennant {

void InstallConfigurationWindows();

// The start-up wizard over the working database, modal; used by the menu
// command and by the opening of a database that asks for it.
void RunStartupWizard(QWidget *parent = nullptr);

} // namespace pennant
