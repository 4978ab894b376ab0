#pragma once
// The System Configuration window in its three modes and the start-up wizard,
// installed as the main menu's commands.

#include <QString>

class QWidget;

namespace pennant {

void InstallConfigurationWindows();

// The start-up wizard over the working database, modal; used by the menu
// command and by the opening of a database that asks for it (Due). It writes
// the settings row: without the Config and Edit rights the refusal is shown
// (at the opening, saying the wizard is due) and the wizard is not.
void RunStartupWizard(QWidget *parent = nullptr, bool due = false);
// The refusal shown at the opening of a database whose wizard is due.
QString StartupWizardDueRefusal(const QString &refusal);

} // namespace pennant
