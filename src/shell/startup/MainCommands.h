#pragma once
// The main window's commands, as the menus and the Navigation Centre run them.
// Each command names the right it needs (checked first, every time: a refusal
// is shown through the dialogs service and nothing opens) and the window it
// opens. The subsystems install their windows with SetHandler; until then a
// command says plainly that its window is not available yet.

#include "shell/UserRights.h"

#include <QList>
#include <QString>
#include <functional>

namespace pennant {

struct TMainCommand {
    QString name;    // the handler's name, e.g. "Clubs1Click"
    QString menu;    // the menu it sits in
    QString caption; // its menu caption
    int right = -1;  // the right area it needs; -1 none
    std::function<void()> handler;
};

class TMainCommands {
public:
    TMainCommands();
    const QList<TMainCommand> &commands() const { return commands_; }
    const TMainCommand *find(const QString &name) const;
    // Installs the window of a command; false when there is no such command.
    bool SetHandler(const QString &name, std::function<void()> handler);
    // Runs a command: the right, then its window. Returns true when the window
    // was opened, false when refused or not available.
    bool Run(const QString &name);

private:
    QList<TMainCommand> commands_;
};

TMainCommands &MainCommands();

} // namespace pennant
