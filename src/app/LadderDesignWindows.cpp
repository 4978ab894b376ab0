// The ladder template windows in the program (see LadderDesignWindows.h).
#include "app/LadderDesignWindows.h"

#include "app/MainCommands.h"

#include "core/MaindataModule.h"
#include "ladders/forms/LadderDesignForms.h"

#include <QApplication>

namespace pennant {

void InstallLadderDesignWindows()
{
    MainCommands().SetHandler(MainCommand::LadderDesignClick, [] {
        OpenLadderTemplates(MaindataModule().MainFIBDatabase, QApplication::activeWindow());
    });
}

} // namespace pennant
