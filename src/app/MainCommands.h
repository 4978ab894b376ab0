#pragma once
// The main window's commands, as the menus and the Navigation Centre run them,
// each named by its MainCommand (core/MainCommand.h).
//
// Each command's rights (core/MainCommand.h) are checked first every time it
// runs, then its guard; a refusal is shown through the dialogs service and
// nothing opens. A window that opens a command's window itself passes the
// same checks (OpenAsMainCommand).
//
// The subsystems install their windows with SetHandler; until then a command
// that opens a window says plainly that its window is not available yet. A
// command marked DoesNothing (the hidden commands kept for old menus) runs for
// everyone and does nothing.

#include "core/MainCommand.h"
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
    MainCommand id = MainCommand::Exit1Click;
    QString name;        // the handler's name, e.g. "Clubs1Click"
    QString caption;     // what it opens (MainCommandCaption), for the "not available yet" message
    // Its rights, as MainCommandRights gives them (copied for reading).
    QList<TRightArea> areas;
    unsigned kinds = wkNone;
    QString refusal;
    std::function<void()> handler;
    bool doesNothing = false;
    TPickerCall picker;  // the competition picker it opens, if any
    int codeType = 0;    // the master code type of the codes editor it opens; 0 none
};

class TMainCommands {
public:
    TMainCommands();
    // Back to the first state: every command without its window and no
    // picker (the composition starts from here).
    void Reset();
    const QList<TMainCommand> &commands() const { return commands_; }
    bool hasPicker() const { return bool(picker_); }
    // True when running the command opens something: it does nothing by
    // design, or it has a handler, or it opens the codes window, or the picker
    // it opens is installed.
    bool IsInstalled(const TMainCommand &command) const;
    const TMainCommand *find(MainCommand id) const;
    // Installs the window of a command; false when there is no such command.
    bool SetHandler(MainCommand id, std::function<void()> handler);
    // The competition picker, as its subsystem installs it: the picker
    // commands without a handler of their own open it (the codes commands
    // without one open the codes window on their code type).
    void SetPickCompForm(std::function<void(const TPickerCall &)> picker) { picker_ = std::move(picker); }
    // Runs a command: the rights, the guard, then its window. Returns true
    // when the command ran, false when refused, stopped or not available.
    bool Run(MainCommand id);

private:
    void define();
    QList<TMainCommand> commands_;
    std::function<void(const TPickerCall &)> picker_;
};

TMainCommands &MainCommands();

// The number of users working in the open database (ActiveUserCount of the
// main data module's connection; 0 when no database is open, -1 when the
// count cannot be read).
int CurrentActiveUsers();

} // namespace pennant
