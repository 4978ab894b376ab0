/*
 * Ties two main menu commands to one modal window; the flag given to OpenFixtureGrid picks the
 * mode and is set before exec(), which returns only when the window closes.
 */
#include "app/FixtureGridWindows.h"

#include "app/MainCommands.h"

#include "fixtures/forms/FixtureGridForm.h"

#include "core/MaindataModule.h"

#include <QApplication>

namespace pennant {

namespace {

void OpenFixtureGrid(bool officialsMode)
{
    TFixtureGridForm form(MaindataModule().MainFIBDatabase, QApplication::activeWindow());
    form.OfficialsMode = officialsMode;
    form.exec();
}

} // namespace

void InstallFixtureGridWindows()
{
    MainCommands().SetHandler(MainCommand::FixtureGrid1Click, [] { OpenFixtureGrid(false); });
    MainCommands().SetHandler(MainCommand::UmpireAllocationByDate, [] { OpenFixtureGrid(true); });
}

} // namespace pennant
