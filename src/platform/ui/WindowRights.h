#pragma once
// The rights of a window that writes a command's data, where the writing is.
//
//     TLeaguesForm::TLeaguesForm(...) : TTabbedRecordForm(...)
//     {
//         ui::declareCommand(this, CommandWindowRights(MainCommand::Leagues1Click));
//         ...
//     }
//
// A window of the form foundation (ui::Form, FormWidget and what stands on
// them) declares the command whose data it writes, once, in its constructor
// before it reads or writes anything (or, when the command follows what it is
// opened on, before it shows). The rights layer fills WindowRights
// (CommandWindowRights in core/CommandWindowRights.h); the foundation asks it,
// whoever built or opened the window:
//   - showing it (exec, show) asks the opening first: refused, the refusal is
//     shown once and the window does not open (a modal one returns Rejected;
//     one shown without a loop closes at once);
//   - a record dialog's save (RecordDialog::save) asks the add or the edit of
//     its row, a list's Add, Edit, Delete and Post (ListEditor) theirs, before
//     the window's own checks and before anything is written; a window's own
//     write asks windowAllows itself.
// A window that declares nothing takes, for its writes, the rights of the
// nearest window it stands in (its parents) that declared some. An entrance
// adds only its own rules (asking Add before a quick-add, ...).
//
// Widget-free: the rights layer fills the struct without a window.

#include <QMap>
#include <QString>
#include <QStringList>
#include <functional>

class QWidget;

namespace pennant::ui {

// The kinds of write asked, or-ed (the values of core's TWriteKind).
enum WindowWrite : unsigned {
    WindowOpens = 0,
    WindowAdds = 1,
    WindowEdits = 2,
    WindowDeletes = 4,
};

struct WindowRights
{
    // The command whose data the window writes, by its handler's name.
    QString command;
    // The refusal of the window's opening (WindowOpens) or of a write of
    // those kinds, in the command's words; empty when the user may. Not set:
    // anyone may.
    std::function<QString(unsigned kinds)> refusal;
};

// Form (a window of the form foundation) writes the data of Rights' command.
void declareCommand(QWidget *form, WindowRights rights);

// Whether Form may open: refused, the refusal is shown (the first time only;
// a later asking is refused without a word). An entrance that must know
// before it prepares anything (a key taken for a new row) asks it.
bool windowMayOpen(QWidget *form);

// Whether the user may make a write of Kinds (WindowWrite, or-ed) in the
// window of Widget: asked of the nearest window at or above it that declared
// a command (none: allowed). Refused, the refusal is shown and false returned.
bool windowAllows(const QWidget *widget, unsigned kinds);
// The same question without a word: the refusal, empty when allowed.
QString windowRefusal(const QWidget *widget, unsigned kinds);

// Every window class that declared its command so far in this run (its class
// name), with the commands it declared.
QMap<QString, QStringList> declaredWindowCommands();

} // namespace pennant::ui
