#include "app/SyncWindows.h"

#include "app/MainCommands.h"
#include "core/MaindataModule.h"
#include "sync/forms/EditUploaderProfilesForm.h"

#include <QApplication>

namespace pennant {

namespace {

void manageProfiles()
{
    sync::TEditUploaderProfilesForm list(MaindataModule().MainFIBDatabase,
                                         sync::TEditUploaderProfilesForm::ManagementMode, QApplication::activeWindow());
    list.exec();
}

} // namespace

void InstallSyncWindows()
{
    // The navigation centre's "Uploader Configuration" and the main menu's item.
    MainCommands().SetHandler(MainCommand::btnKestrelbySetupClick, manageProfiles);
}

} // namespace pennant
