#include "app/SyncWindows.h"

#include "app/LiveScoringCommands.h"
#include "app/MembershipSyncCommands.h"
#include "app/OnlineResultsCommands.h"
#include "app/UploadImportCommands.h"
#include "app/WarehouseSyncCommands.h"
#include "core/GlobalState.h"
#include "core/MaindataModule.h"
#include "platform/dialogs/Dialogs.h"
#include "reports/forms/ParamExpertForm.h"
#include "sync/Tavrix3x3Files.h"
#include "sync/UploaderEvents.h"
#include "app/MainCommands.h"
#include "sync/UploaderSetup.h"
#include "sync/forms/EditUploaderProfilesForm.h"
#include "sync/forms/KestrelbyForm.h"
#include "sync/forms/KestrelbySetupForm.h"
#include "sync/forms/SyncOuterWindows.h"

#include <QApplication>
#include <QDir>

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
    SetUploaderWindow([](int profileId, bool autoRun) {
        sync::TKestrelbyForm form(MaindataModule().MainFIBDatabase, QApplication::activeWindow());
        form.SetRunMode(autoRun, profileId, false, false);
        form.exec();
    });
    // An offline synchronisation file: the window in import-file mode, shown
    // without blocking while the file is applied, then closed.
    SetSyncFileImportWindow([](const QString &file, int profileId) {
        sync::TKestrelbyForm form(MaindataModule().MainFIBDatabase, QApplication::activeWindow());
        form.SetRunMode(false, -1, true, false);
        form.show();
        QApplication::processEvents();
        form.ImportSyncFile(file, profileId);
    });
    SetTavrix3on3Export([](int seasonId) {
        const QString path = sync::ExportTavrix3on3Simple(MaindataModule().MainFIBDatabase, seasonId);
        ui::dialogs().message(QStringLiteral("The Tavrix 3on3 file has been written to %1").arg(QDir::toNativeSeparators(path)));
    });
    SetUploaderProfileChoiceWindow(chooseProfile);
    // The navigation centre's "Uploader Configuration" and the main menu's item.
    MainCommands().SetHandler(QStringLiteral("btnKestrelbySetupClick"), manageProfiles);
}

} // namespace pennant
