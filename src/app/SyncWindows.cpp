#include "app/SyncWindows.h"

#include "app/UploadImportCommands.h"
#include "core/MaindataModule.h"
#include "app/MainCommands.h"
#include "sync/UploaderSetup.h"
#include "sync/forms/EditUploaderProfilesForm.h"
#include "sync/forms/KestrelbyForm.h"
#include "sync/forms/KestrelbySetupForm.h"

#include <QApplication>

namespace pennant {

namespace {

// The profile list: in selection mode the chosen profile (-1 when cancelled).
int chooseProfile()
{
    sync::TEditUploaderProfilesForm list(MaindataModule().MainFIBDatabase,
                                         sync::TEditUploaderProfilesForm::SelectionMode, QApplication::activeWindow());
    if (list.exec() != QDialog::Accepted || list.SelectedProfile() <= 0)
        return -1;
    return list.SelectedProfile();
}

void manageProfiles()
{
    sync::TEditUploaderProfilesForm list(MaindataModule().MainFIBDatabase,
                                         sync::TEditUploaderProfilesForm::ManagementMode, QApplication::activeWindow());
    list.exec();
}

} // namespace

void InstallSyncWindows()
{
    SetUploaderWindow([](int profileId, bool autoRun) {
        sync::TKestrelbyForm form(MaindataModule().MainFIBDatabase, QApplication::activeWindow());
        form.SetRunMode(autoRun, profileId, false, false);
        form.exec();
    });
    // Several active profiles: the main menu's choice (the profile list).
    sync::TKestrelbyForm::SetProfileChoiceWindow([] { return PickUploaderProfile(); });
    SetUploaderProfileChoiceWindow(chooseProfile);
    sync::TKestrelbyForm::SetSetupWindow([](int profileId) {
        sync::TKestrelbySetupForm form(MaindataModule().MainFIBDatabase, QApplication::activeWindow());
        form.SetMode(sync::SetupEditMode);
        if (form.OpenFormWith(profileId))
            form.exec();
    });
    // The navigation centre's "Uploader Configuration" and the main menu's item.
    MainCommands().SetHandler(QStringLiteral("btnKestrelbySetupClick"), manageProfiles);
}

} // namespace pennant
