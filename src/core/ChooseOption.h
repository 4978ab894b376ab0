#pragma once
// The program's one generic dialog for picking one of several options: a group
// of radio buttons under the question, OK, Cancel and Help. It goes through
// the dialogs service (ui::dialogs().chooseFromList), so tests answer it with
// ScriptedDialogs::answerChoice / answerCancel.

#include <QString>
#include <QStringList>

namespace pennant {

// Caption is the window's caption; Choice on entry is the question (the
// group's caption); Options the options in order; Default the one-based option
// selected at first (0: none; beyond the last option: the first). Captions
// and options pass through the terminology. OK returns the one-based number
// of the chosen option and leaves its text (as shown) in Choice; Cancel, or
// closing the window, returns 0 and empties Choice. OK can be pressed only
// once an option is selected.
int ChooseOption(const QString &caption, QString &choice, const QStringList &options, int defaultOption);

// The same with the options as a text of lines.
int ChooseOption(const QString &caption, QString &choice, const QString &optionLines, int defaultOption);

} // namespace pennant
