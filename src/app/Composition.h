#pragma once
// The program's composition: every window the program builds, installed into
// the main-menu commands and the hooks through which other windows open it,
// and the main window with the hooks of the working database's opening.
// BuildComposition is the only place that installs them; the program's
// main() and the tests call it.
//
// What is still awaited (a hook whose window is not built yet) is listed in
// one table, AwaitedWindows; CompositionGaps walks every main-menu command,
// every installable window hook and every opening hook and names each one
// that is empty without being in the table, and each table entry that is
// installed after all. The README's "What it does not do" follows the table.

#include "app/OpeningHooks.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

namespace pennant {

class TMaindataModule;
class TPennantryMainForm;
class TStatsModule;

struct TCompositionOptions
{
    // Install routines left out, by name ("InstallClubWindows"): the walk then
    // finds their hooks empty.
    QStringList leaveOut;
    // A change to the opening hooks before the main window takes them.
    std::function<void(OpeningHooks &)> adjustOpening;
};

// The names of the install routines, in the order BuildComposition runs them.
QStringList CompositionRoutines();

// Empties every hook the composition fills (the main-menu commands back to
// their first state), then installs every routine not left out, creates the
// main window with the program's opening hooks and installs the windows that
// live in it.
std::unique_ptr<TPennantryMainForm> BuildComposition(TMaindataModule &module, TStatsModule &stats,
                                                     const TCompositionOptions &options = {});

// The opening hooks the last BuildComposition gave the main window.
const OpeningHooks &ComposedOpeningHooks();

// One hook still waiting for its window: the hook as the walk names it and
// the window it waits for, in words.
struct TAwaitedWindow
{
    QString hook;
    QString window;
};
const QList<TAwaitedWindow> &AwaitedWindows();

// One installable window hook: its name as the walk reports it, whether a
// window is installed, and how it is emptied; where the hook's commands say
// "The <name> window is not available yet." while it is empty, those names.
struct THookProbe
{
    QString name;
    std::function<bool()> installed;
    std::function<void()> clear;
    QStringList windowNames = {};
};
const QList<THookProbe> &InstallableHooks();

// The faults of the composition: "<hook>: empty and not awaited" and
// "<hook>: awaited but installed". Empty when the composition and the table agree.
QStringList CompositionGaps();

} // namespace pennant
