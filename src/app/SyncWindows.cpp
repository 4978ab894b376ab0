#include "app/SyncWindows.h"

#include "app/LiveScoringCommands.h"
#include "app/MembershipSyncCommands.h"
#include "app/OnlineResultsCommands.h"
#include "app/UploadImportCommands.h"
#include "app/WarehouseSyncCommands.h"
#include "core/GlobalState.h"
#include "core/MaindataModule.h"
#include "reports/forms/ParamExpertForm.h"
#include "sync/UploaderEvents.h"
#include "app/MainCommands.h"
#include "sync/UploaderSetup.h"
#include "sync/forms/EditUploaderProfilesForm.h"
#include "sync/forms/KestrelbyForm.h"
#include "sync/forms/KestrelbySetupForm.h"
#include "sync/forms/SyncOuterWindows.h"

#include <QApplication>

namespace pennant {

namespace {

void manageProfiles()
{
    sync::TEditUploaderProfilesForm list(MaindataModule().MainFIBDatabase,
                                         sync::TEditUploaderProfilesForm::ManagementMode, QApplication::activeWindow());
    list.exec();
}

// What the uploader window has opened or run for it.
struct SyncOuterWindowsOfProgram final : sync::SyncOuterWindows
{
    // Several active profiles: the main menu's choice (the profile list).
    int chooseProfile() override { return PickUploaderProfile(); }
    void editProfileSetup(int profileId) override
    {
        sync::TKestrelbySetupForm form(MaindataModule().MainFIBDatabase, QApplication::activeWindow());
        form.SetMode(sync::SetupEditMode);
        if (form.OpenFormWith(profileId))
            form.exec();
    }
    // The synchronisation log of the open profile; the choice is not used.
    void showSyncHistory(int profileId) override
    {
        QString title = sync::SyncHistoryTitle();
        (void)PickFromSQLList(sync::SyncHistorySelect(Globals().InterfaceLanguage), QStringLiteral("1"),
                              sync::SyncHistoryCaptions(), title, {profileId});
    }
    void synchronise(int uploaderType, sync::TKestrelbyForm &form) override
    {
        switch (uploaderType) {
        case sync::MembershipUploader:
            RunMembershipSync(form);
            break;
        case sync::OnlineResultsUploader:
            RunOnlineResultsImport(form);
            break;
        case sync::TallyboardUploader:
            RunTallyboardInWindow(form);
            break;
        case sync::PlaytraceUploader:
            RunPlaytraceInWindow(form);
            break;
        case sync::Tavrix3on3Uploader:
            RunTavrix3on3InWindow(form);
            break;
        case sync::WarehouseUploader:
            RunWarehouseSynchronisation(form);
            break;
        default:
            break;
        }
    }
};

} // namespace

void InstallSyncWindows()
{
    static SyncOuterWindowsOfProgram outerWindows;
    sync::InstallSyncOuterWindows(&outerWindows);
    // The navigation centre's "Uploader Configuration" and the main menu's item.
    MainCommands().SetHandler(QStringLiteral("btnKestrelbySetupClick"), manageProfiles);
}

} // namespace pennant
