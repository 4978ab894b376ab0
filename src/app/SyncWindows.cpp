#include "app/SyncWindows.h"

#include "app/UploadImportCommands.h"
#include "core/MaindataModule.h"
#include "sync/forms/KestrelbyForm.h"

#include <QApplication>

namespace pennant {

void InstallSyncWindows()
{
    SetUploaderWindow([](int profileId, bool autoRun) {
        sync::TKestrelbyForm form(MaindataModule().MainFIBDatabase, QApplication::activeWindow());
        form.SetRunMode(autoRun, profileId, false, false);
        form.exec();
    });
    // Several active profiles: the main menu's choice (the profile list).
    sync::TKestrelbyForm::SetProfileChoiceWindow([] { return PickUploaderProfile(); });
}

} // namespace pennant
