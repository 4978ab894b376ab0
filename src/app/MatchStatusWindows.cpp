/*
 * Ties the clash resolution command to a modal form, built anew at each run and destroyed when it
 * closes.
 */
#include "app/MatchStatusWindows.h"

#include "app/MainCommands.h"

#include "results/forms/ClashResolutionForm.h"

#include "core/MaindataModule.h"

#include <QApplication>

namespace pennant {

void InstallMatchStatusWindows()
{
    MainCommands().SetHandler(MainCommand::ClashResolution1Click, [] {
        results::TClashResolutionForm form(MaindataModule().MainFIBDatabase, QApplication::activeWindow());
        form.exec();
    });
}

} // namespace pennant
