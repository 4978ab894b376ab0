#pragma once
// The main window's commands, as the menus and the Navigation Centre run them.
//
// Each command names the rights it needs, checked first every time it runs:
// its areas in order, then its kinds of write (add, edit, delete; see
// core/Rights.h). A command with a Refusal text refuses with that text
// instead of the check's own. A refusal is shown
// through the dialogs service and nothing opens.
//
// After the rights a command may have a guard: the checks it makes on the
// open database before its window (only one user working, something to work
// on, ...). A guard shows its own message and returns false to stop, or
// throws EPYCException (shown as an error box).
//
// The subsystems install their windows with SetHandler; until then a command
// that opens a window says plainly that its window is not available yet. A
// command marked DoesNothing (the hidden commands kept for old menus) runs for
// everyone and does nothing.

#include "core/Rights.h"

#include <QList>
#include <QString>
#include <functional>

namespace pennant {

// "This process should only be attempted if there is only one active user of
// the software. There currently appears to be %s users" with the count.
QString MultiUserRefusal(int activeUsers);
// The refusal of those commands when the number of users cannot be read.
QString UnknownUsersRefusal();
// True when only one user works in the open database; otherwise the refusal
// above is shown in an error box (a count that cannot be read refuses too).
bool OnlyUserOrSay();

// A command that opens the competition picker in one of its modes: Mode and
// Tag as the picker knows them, and the window caption (empty: the picker's
// own; passed through the terminology unless Translate is false).
struct TPickerCall {
    int mode = -1; // -1: not a picker command
    int tag = 0;
    QString caption;
    bool translate = true;
};

struct TMainCommand {
    QString name;        // the handler's name, e.g. "Clubs1Click"
    QString caption;     // what it opens, for the "not available yet" message
    QList<TRightArea> areas; // each must be granted; empty: none
    unsigned kinds = wkNone; // the kinds of write it needs (TWriteKind, or-ed)
    QString refusal;     // the refusal when a right is missing; empty: the check's own
    std::function<bool()> guard;
    std::function<void()> handler;
    bool doesNothing = false;
    TPickerCall picker;  // the competition picker it opens, if any
    int codeType = 0;    // the master code type of the codes editor it opens; 0 none
};

class TMainCommands {
public:
    TMainCommands();
    // Back to the first state: every command without its window, no picker
    // and no codes editor (the composition starts from here).
    void Reset();
    const QList<TMainCommand> &commands() const { return commands_; }
    bool hasPicker() const { return bool(picker_); }
    bool hasCodesEditor() const { return bool(codesEditor_); }
    // True when running the command opens something: it does nothing by
    // design, or it has a handler, or the picker or codes editor it opens is installed.
    bool IsInstalled(const TMainCommand &command) const;
    const TMainCommand *find(const QString &name) const;
    // Installs the window of a command; false when there is no such command.
    bool SetHandler(const QString &name, std::function<void()> handler);
    // The competition picker and the system-code editor, as their subsystems
    // install them: the picker and codes commands without a handler of their
    // own open them.
    void SetPickCompForm(std::function<void(const TPickerCall &)> picker) { picker_ = std::move(picker); }
    void SetCodesEditor(std::function<void(int codeType)> editor) { codesEditor_ = std::move(editor); }
    // Runs a command: the rights, the guard, then its window. Returns true
    // when the command ran, false when refused, stopped or not available.
    bool Run(const QString &name);
    // Throws the refusal of the command when a right is missing.
    void CheckRights(const TMainCommand &command) const;

private:
    void define();
    QList<TMainCommand> commands_;
    std::function<void(const TPickerCall &)> picker_;
    std::function<void(int)> codesEditor_;
};

TMainCommands &MainCommands();

// The number of users working in the open database (ActiveUserCount of the
// main data module's connection; 0 when no database is open, -1 when the
// count cannot be read).
int CurrentActiveUsers();

} // namespace pennant
