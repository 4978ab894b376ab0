// The competition picker in the program: every picker command opens it with
// its mode, tag and caption (the windows its commands open are the program's
// competition outer windows, CompetitionWindows.cpp).
#include "app/CompetitionPickerWindows.h"

#include "app/MainCommands.h"

#include "competitions/forms/PickCompForm.h"
#include "core/MaindataModule.h"

#include <QApplication>

namespace pennant {

void InstallCompetitionPickerWindows()
{
    using namespace competitions;
    MainCommands().SetPickCompForm([](const TPickerCall &call) {
        TPickCompForm form(MaindataModule().MainFIBDatabase, QApplication::activeWindow());
        form.Mode = call.mode;
        form.Tag = call.tag;
        if (!call.caption.isEmpty())
            form.setWindowTitle(call.caption);
        form.exec();
    });
}

} // namespace pennant
