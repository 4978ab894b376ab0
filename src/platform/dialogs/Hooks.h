#pragma once
// Hooks that the shell installs at start-up and that the platform's windows
// and dialogs call. Each setter installs a function (an empty one: none) and
// returns the one installed before, so a test can put it back.
//
// Terminology: every caption and message shown passes through one function
// that turns the program's words into the customer's. Until the shell
// installs it, texts are shown unchanged.
//
// Help: the Help buttons of the platform's dialogs and forms (and F1 on a
// form) open the help centre through one function; until one is installed
// Help does nothing.
//
// Form set-up: what every window gets when it is first shown (the customer's
// words on its captions, the form colour, the key preview that hands F12 and
// the other program keys to the main window). Until installed, nothing.
//
// Data-set registration: a form names the data sets it reads, so that support
// can see them (F12 copies their select texts). Until installed, nothing.

#include <QString>
#include <functional>

class QWidget;

namespace pennant::db {
class DataSet;
}

namespace pennant::ui {

using TerminologyHook = std::function<QString(const QString &)>;
using HelpHook = std::function<void()>;
using FormSetupHook = std::function<void(QWidget *form)>;
using DataSetRegistrationHook = std::function<void(QWidget *form, const QString &name, const db::DataSet &dataSet)>;

// The text in the customer's words (the text unchanged when no hook is
// installed).
QString applyTerminology(const QString &text);
TerminologyHook setTerminologyHook(TerminologyHook hook);

void showHelp();
bool hasHelp();
HelpHook setHelpHook(HelpHook hook);

// Prepares a form as every window is prepared (nothing when no hook). A form
// whose property WordsAppliedProperty is true was given its texts in the
// customer's words already (the dialogs service's own windows): the set-up
// leaves its texts as they are and does the rest.
inline constexpr char WordsAppliedProperty[] = "pennantWordsApplied";
void setupForm(QWidget *form);
FormSetupHook setFormSetupHook(FormSetupHook hook);

// Registers a data set of a form under a name (nothing when no hook).
void registerFormDataSet(QWidget *form, const QString &name, const db::DataSet &dataSet);
DataSetRegistrationHook setDataSetRegistrationHook(DataSetRegistrationHook hook);

} // namespace pennant::ui
