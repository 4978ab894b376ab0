#pragma once
// Hooks that the shell installs at start-up and that the platform's windows
// and dialogs call.
//
// Terminology: every caption and message shown passes through one function
// that turns the program's words into the customer's. Until the shell
// installs it, texts are shown unchanged.
//
// Help: the Help buttons of the platform's dialogs open the help centre
// through one function; until one is installed Help does nothing.

#include <QString>
#include <functional>

namespace pennant::ui {

using TerminologyHook = std::function<QString(const QString &)>;
using HelpHook = std::function<void()>;

// The text in the customer's words (the text unchanged when no hook is
// installed).
QString applyTerminology(const QString &text);
// Installs Hook (an empty function: none) and returns the one installed before.
TerminologyHook setTerminologyHook(TerminologyHook hook);

void showHelp();
bool hasHelp();
HelpHook setHelpHook(HelpHook hook);

} // namespace pennant::ui
